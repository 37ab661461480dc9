/*
 * Writes small message files and checks what is read back from them, both as plain text and as the
 * body of a message box. A lookup picks the file from the product, finds the line by its leading
 * number and returns the rest of it. Boxes that would be shown end up in caixas_, which the cases
 * inspect for count, title, text and style.
 */
#include "framework/QKMensagem.h"
#include "framework/QKProduct.h"

#include "MensagensTeste.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qk::test::Mensagens;

// A doubled backslash and n here is a two-character escape in the file, which the lookup turns
// into a line break; \r\n and \n are real line ends, and both kinds occur. The number takes the
// first eight characters: "   -5   " is exactly eight, so the text starts at "Negativo".
const std::string kArquivoCP = "00001234Primeira parte\\nsegunda parte\r\n"
                               "00000010Termina com quebra\\n\r\n"
                               "00000020Cita 00000099 no meio\r\n"
                               "00000030Primeira\n"
                               "00000030Segunda\n"
                               "   -5   Negativo\n"
                               "sem numero na frente\n"
                               "00000040\n"
                               "0000050\n"
                               "00000060Barra \\\\n e barra \\t\n"
                               "00000070Acentuação\n"
                               "00000080Última linha sem quebra";

TEST_F(Mensagens, LoadMessageReadsTheLineOfTheNumber)
{
    Arquivo("QKCPMens.txt", kArquivoCP);
    // Of two lines numbered 30 the first wins. In row 60 the file holds two backslashes before the
    // n: the first stays and the second joins the n as a line break, while \t is left alone.
    const struct {
        int numero;
        const char* texto;
    } casos[] = {
        {1234, "Primeira parte\nsegunda parte"},
        {10, "Termina com quebra\n"},
        {20, "Cita 00000099 no meio"},
        {99, ""},   // only the leading number counts
        {30, "Primeira"},
        {-5, "Negativo"},
        {0, "ro na frente"},   // no number reads as 0; the text is from the ninth character
        {40, ""},
        {50, ""},
        {60, "Barra \\\n e barra \\t"},
        {70, "Acentuação"},
        {80, "Última linha sem quebra"},
        {12345, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.numero);
        EXPECT_EQ(QKLoadMessage(caso.numero, kProdutoPatrimonial), caso.texto);
    }
    // A number that is not in the file, such as 12345, gives an empty text without a box.
    EXPECT_TRUE(caixas_.empty());
}

TEST_F(Mensagens, EachProductHasItsFileAndEachLookupReadsItAgain)
{
    Arquivo("QKCPMens.txt", "00000001Patrimonial\n");
    Arquivo("QKEFMens.txt", "00000001Fiscal\n");
    Arquivo("QKMens.txt", "00000001Sem produto\n");
    // Products 15 and 6 have the codes CP and EF, which go into the file name; 0 and 28 have no
    // code, so both read QKMens.txt.
    EXPECT_EQ(QKLoadMessage(1, 15), "Patrimonial");
    EXPECT_EQ(QKLoadMessage(1, 6), "Fiscal");
    EXPECT_EQ(QKLoadMessage(1, 0), "Sem produto");
    EXPECT_EQ(QKLoadMessage(1, 28), "Sem produto");
    Arquivo("QKCPMens.txt", "00000001Mudou\n");
    EXPECT_EQ(QKLoadMessage(1, 15), "Mudou");
}

TEST_F(Mensagens, ALongLineIsReadInPiecesOf1023Characters)
{
    // 8 digits and 1015 letters make 1023 characters, so the second piece starts exactly at
    // "00000002".
    const std::string longa = "00000001" + std::string(1015, 'a') + "00000002" + std::string(20, 'b');
    Arquivo("QKCPMens.txt", longa + "\n00000003fim\n");
    EXPECT_EQ(QKLoadMessage(1, 15), std::string(1015, 'a'));
    EXPECT_EQ(QKLoadMessage(2, 15), std::string(20, 'b'));   // the rest of the line reads as a line
    EXPECT_EQ(QKLoadMessage(3, 15), "fim");
}

TEST_F(Mensagens, AMissingFileShowsTheBoxAndGivesAnEmptyText)
{
    const std::string caminho = pasta_.str() + "/QKCPMens.txt";
    EXPECT_EQ(QKLoadMessage(1, kProdutoPatrimonial), "");
    ASSERT_EQ(caixas_.size(), 1u);
    EXPECT_EQ(caixas_[0].titulo, "Erro");
    EXPECT_EQ(caixas_[0].texto, "Não foi possível abrir o arquivo texto de Mensagens " + caminho +
                                    ". Caso o caminho esteja correto, atualize o arquivo.");
    EXPECT_EQ(caixas_[0].estilo, MB_ICONWARNING);
    // Once per lookup.
    EXPECT_EQ(QKLoadMessage(1, kProdutoPatrimonial), "");
    EXPECT_EQ(caixas_.size(), 2u);
}

TEST_F(Mensagens, ShowMessageBoxesTheTextUnderTheProductsName)
{
    Arquivo("QKCPMens.txt", "00000007Falha ao gravar\\no arquivo\n");
    // An erroSO of 0 adds no line. Number 8 is not in the file, so the box gives the number
    // itself.
    const struct {
        int numero;
        int produto;
        DWORD erroSO;
        const char* titulo;
        const char* texto;
    } casos[] = {
        {7, 15, 0, "ZT Patrimonial", "Falha ao gravar\no arquivo"},
        {7, 15, 5, "ZT Patrimonial", "Falha ao gravar\no arquivo\nErro do SO: 5 - Acesso negado."},
        {7, 15, 99999, "ZT Patrimonial", "Falha ao gravar\no arquivo\nErro do SO: 99999 - "},
        {8, 15, 0, "ZT Patrimonial", "Erro desconhecido encontrado. Código (8)"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.numero << " " << caso.erroSO);
        // Boxes pile up from row to row, and the count of one below needs an empty list.
        caixas_.clear();
        QKShowMessage(caso.numero, caso.produto, caso.erroSO, MB_YESNO);
        ASSERT_EQ(caixas_.size(), 1u);
        EXPECT_EQ(caixas_[0].titulo, caso.titulo);
        EXPECT_EQ(caixas_[0].texto, caso.texto);
        EXPECT_EQ(caixas_[0].estilo, MB_YESNO);   // as given: no icon added
    }
}

TEST(QKMensagem, SystemErrorTextEndsWithTheSystemsLineBreak)
{
    // The box text above has no such line break after "Acesso negado.", so it is gone by the time
    // the box is shown.
    EXPECT_EQ(QKGetSystemErrorText(5), "Acesso negado.\r\n");
    EXPECT_EQ(QKGetSystemErrorText(2), "O sistema não pode encontrar o arquivo especificado.\r\n");
    EXPECT_EQ(QKGetSystemErrorText(99999), "");
}

}   // namespace
