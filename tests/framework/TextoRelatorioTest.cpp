/*
 * Checks the text helpers behind reports and typed fields: filling a template from lines and
 * arguments, reading amounts with a decimal comma, filtering digits, computing check digits and
 * packing two characters into a byte. The tests are independent and mostly table driven. Several
 * fill the output with '#' first, so that a missing terminator or a write past the limit shows up.
 * Buffers that hold NUL bytes are compared by length, since a C string comparison would stop at
 * the first one.
 */
#include "framework/TextoRelatorio.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// A null argument means it was not given; an empty one is treated alike for *D, and the tag then
// stays in the text.
struct CasoModelo {
    const char* nome;
    const char* modelo;
    const char* linhas;
    const char* a1;
    const char* a2;
    const char* a3;
    const char* a4;
    const char* esperado;
};

TEST(ExpandeTextoRelatorio, TagsTakeLinesAndArguments)
{
    // The longest tag wins: *Dma takes the next line, while *D before anything else takes argument
    // 1, so "*Dm" gives "umm". *C, *GD and *GC take arguments 2 to 4. A '*' before a blank, a
    // comma or the end also takes a line. CR and LF each end a line, so "a\r\nb" counts as "a", an
    // empty line and "b". Line tags left without a line vanish.
    const CasoModelo casos[] = {
        {"line tags", "Nota *Dma *n", "L1\nL2", nullptr, nullptr, nullptr, nullptr, "Nota L1 L2"},
        {"final star", "Pago *", "L1", nullptr, nullptr, nullptr, nullptr, "Pago L1 "},
        {"blank and comma stay", "*, *Ma x", "a\nb", nullptr, nullptr, nullptr, nullptr, "a, b x"},
        {"any case", "*N-*dMA-*mA", "1\n2\n3", nullptr, nullptr, nullptr, nullptr, "1-2-3"},
        {"CR LF leaves an empty line", "*n|*n|*n", "a\r\nb", nullptr, nullptr, nullptr, nullptr, "a||b"},
        {"surplus line tags", "*n.*n.*n", "a", nullptr, nullptr, nullptr, nullptr, "a.."},
        {"no line list", "*n!", nullptr, nullptr, nullptr, nullptr, nullptr, "!"},
        {"argument absent", "*D", "L", nullptr, nullptr, nullptr, nullptr, "*D"},
        {"argument empty", "*D", "L", "", nullptr, nullptr, nullptr, "*D"},
        {"argument 1", "*D", "L", "um", nullptr, nullptr, nullptr, "um"},
        {"D not followed by ma", "*Dm", "L", "um", nullptr, nullptr, nullptr, "umm"},
        {"arguments 2 to 4", "*C/*GD/*gc", "L", "1", "2", "3", "4", "2/3/4"},
        {"absent argument keeps its letters", "*GD/*C", "L", nullptr, "dois", nullptr, nullptr, "*GD/dois"},
        {"star and no tag", "x*9y*G", "L", "1", "2", "3", "4", "x*9y*G"},
        {"empty template gives the lines", "", "a\r\nb\n", nullptr, nullptr, nullptr, nullptr, "a\r\nb\n"},
        {"absent template", nullptr, "a\nb", nullptr, nullptr, nullptr, nullptr, "a\nb"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        char saida[256];
        std::memset(saida, '#', sizeof saida);
        ExpandeTextoRelatorio(caso.modelo, caso.linhas, saida, caso.a1, caso.a2, caso.a3, caso.a4);
        EXPECT_STREQ(saida, caso.esperado);
    }
}

TEST(ExpandeTextoRelatorio, OnlyTheFirst500CharactersOfTheTemplateCount)
{
    // The template has 503 characters, and the cut falls between the first '*' and its 'n'. The
    // limit is not on the output, which grows to 505 characters here.
    const std::string modelo = std::string(499, 'x') + "*n" + "*n";
    char saida[1024];
    ExpandeTextoRelatorio(modelo.c_str(), "LINHA", saida);
    // The 500th character is a '*' at the end of the working template: a line and a blank.
    EXPECT_EQ(std::string(saida), std::string(499, 'x') + "LINHA ");
}

TEST(ExpandeTextoRelatorio, TheOutputIsCutToItsBuffer)
{
    const std::string complemento(186, 'c');
    // The 8 bytes past the stated size of 64 are there only to show an overrun. At most 63
    // characters and the terminator may be written.
    char saida[64 + 8];
    std::memset(saida, '#', sizeof saida);
    ExpandeTextoRelatorio("*n *n", complemento.c_str(), saida, 64);
    EXPECT_EQ(std::strlen(saida), 63u);
    for (std::size_t i = 64; i < sizeof saida; ++i)
        EXPECT_EQ(saida[i], '#') << "written past the buffer at " << i;

    // An empty template hands over the line list as it is, and the same limit has to hold on that
    // way too.
    std::memset(saida, '#', sizeof saida);
    ExpandeTextoRelatorio("", complemento.c_str(), saida, 64);
    EXPECT_EQ(std::strlen(saida), 63u);
    EXPECT_EQ(saida[64], '#');
}

// The output buffer may be the template or the line list it expands, and one expansion
// leaves nothing behind for the next.
TEST(ExpandeTextoRelatorio, TheOutputMayBeATextItReadsAndCallsAreIndependent)
{
    char texto[64] = "Nota *n de *C";
    // Output and template are the same array, so the template must have been read before the first
    // write reaches it. The unused second line "456" is dropped.
    ExpandeTextoRelatorio(texto, "123\n456", texto, "x", "Joao");
    EXPECT_STREQ(texto, "Nota 123 de Joao");

    char linhas[64] = "ab\ncd";
    ExpandeTextoRelatorio("[*n|*n]", linhas, linhas);
    EXPECT_STREQ(linhas, "[ab|cd]");

    const std::string longo(300, 'z');
    char saida[512];
    ExpandeTextoRelatorio("*n*n", longo.c_str(), saida);
    // The second *n finds no line and adds nothing. The shorter text that follows must not show
    // any rest of these 300 characters.
    EXPECT_EQ(std::string(saida), longo);
    ExpandeTextoRelatorio("a*", "b", saida);
    EXPECT_STREQ(saida, "ab ");
}

TEST(TextoParaCy, DecimalRulesOfTypedAmounts)
{
    const struct {
        const char* texto;
        // Results are in ten-thousandths: "1.234,5" is 1234.5 and so 12345000. The four decimal
        // places are counted in characters, not digits: "R$ 10,5x" gives "10" and "5x" filled up
        // to "5x00", whose digits make 10500. A '-' counts at the end too.
        std::int64_t esperado;
    } casos[] = {
        {"1.234,5", 12345000},
        {"-12,345678", -123456},
        {"7", 70000},
        {"", 0},
        {nullptr, 0},
        {"1.234.567", 1234},        // no comma: the leftmost '.' decides
        {"12,3456789", 123456},     // truncated, not rounded
        {"-0,5", -5000},
        {"1234.5", 12345000},
        {"1,2,3", 123000},          // the rightmost ',' decides
        {"R$ 10,5x", 10500},        // the decimals are the characters after the ','
        {"5-", -50000},
        {"abc", 0},
        {"1,", 10000},
        {"                        0,5", 0},   // only 25 characters count: the ',' is cut off
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto ? caso.texto : "(null)");
        EXPECT_EQ(TextoParaCy(caso.texto).int64, caso.esperado);
    }
}

TEST(TextoParaCy, ManyDigitsSaturate)
{
    EXPECT_EQ(TextoParaCy("99999999999999999999").int64, LLONG_MAX);
    // The negative limit is -LLONG_MAX, not LLONG_MIN: both signs saturate at the same magnitude.
    EXPECT_EQ(TextoParaCy("-99999999999999999999").int64, -LLONG_MAX);
}

TEST(TextoParaUShort, ThroughCurrencyWithTiesToEven)
{
    const struct {
        const char* texto;
        HRESULT hr;
        USHORT esperado;
    } casos[] = {
        {"123", S_OK, 123},     {"2,5", S_OK, 2},       {"3,5", S_OK, 4},
        {"1.234,49", S_OK, 1234}, {"65535", S_OK, 65535}, {"", S_OK, 0},
        {"65536", DISP_E_OVERFLOW, 77}, {"-1", DISP_E_OVERFLOW, 77},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        // The 77 is a mark: on overflow the target must keep it. Halves go to the even neighbour,
        // so 2,5 gives 2 but 3,5 gives 4.
        USHORT valor = 77;
        EXPECT_EQ(TextoParaUShort(caso.texto, &valor), caso.hr);
        EXPECT_EQ(valor, caso.esperado);
    }
}

TEST(TextoParaDouble, ThroughCurrency)
{
    double valor = 0;
    EXPECT_EQ(TextoParaDouble("-1.234,56789", &valor), S_OK);
    // The fifth decimal is lost on the way through currency, which holds four: -1234.56789 becomes
    // -1234.5678.
    EXPECT_DOUBLE_EQ(valor, -1234.5678);
}

TEST(QKRemoveTrailingBlanks, OnlyBlanksAtTheEnd)
{
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"ab  ", "ab"}, {"ab\t ", "ab\t"}, {"   ", ""}, {"", ""}, {" a b", " a b"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(QKRemoveTrailingBlanks(caso.texto), caso.esperado) << '"' << caso.texto << '"';
}

TEST(QKDigitsOnly, CopiesTheDigits)
{
    char destino[16] = "lixo";
    EXPECT_EQ(QKDigitsOnly("12.345.678/0001-90", destino), 14);
    EXPECT_STREQ(destino, "12345678000190");

    char buffer[] = "(11) 5555-1234";
    // Source and target may be the same array.
    EXPECT_EQ(QKDigitsOnly(buffer, buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, "1155551234");

    char pequeno[4 + 4];
    std::memset(pequeno, '#', sizeof pequeno);
    // The result counts the digits written, not those found: of six digits a field of 4 takes
    // three and the terminator.
    EXPECT_EQ(QKDigitsOnly("123456", pequeno, 4), 3);
    EXPECT_STREQ(pequeno, "123");
    EXPECT_EQ(pequeno[4], '#');

    EXPECT_EQ(QKDigitsOnly(nullptr, destino), 0);
    EXPECT_STREQ(destino, "12345678000190") << "an absent source writes nothing";

    char inplace[] = "a1b2c3";
    EXPECT_STREQ(QKDigitsOnlyInPlace(inplace), "123");
    EXPECT_EQ(QKDigitsOnlyText("CEP 01310-100"), "01310100");
}

TEST(QKRemoveQuotes, RemovesEveryDoubleQuote)
{
    // The text is edited in place, so it has to be a writable array and not a literal. The
    // apostrophe stays, and a null pointer comes back as null.
    char texto[] = "\"a\"b\"\"c'";
    EXPECT_STREQ(QKRemoveQuotes(texto), "abc'");
    EXPECT_EQ(QKRemoveQuotes(nullptr), nullptr);
}

TEST(QKPadWithNul, ClearsTheRestOfTheField)
{
    char campo[8];
    // The bytes after the first NUL are leftovers that a fixed-size field would otherwise carry
    // along. They must become NUL while "ab" stays.
    std::memcpy(campo, "ab\0defgh", 8);
    QKPadWithNul(campo, 8);
    EXPECT_EQ(std::string(campo, 8), std::string("ab\0\0\0\0\0\0", 8));

    char cheio[4] = {'w', 'x', 'y', 'z'};   // no terminator inside the field
    // Without a terminator there is no rest to clear, and the search must stop at the given size.
    QKPadWithNul(cheio, 4);
    EXPECT_EQ(std::string(cheio, 4), "wxyz");
}

TEST(QKCheckDigits, CnpjAndCpf)
{
    const struct {
        const char* nome;
        int (*funcao)(int, const char*);
        int qual;
        const char* digitos;
        int esperado;
    } casos[] = {
        {"cpf first", QKCheckDigitCPF, 1, "111444777", 3},
        {"cpf second", QKCheckDigitCPF, 2, "1114447773", 5},
        {"cpf other selector is the first", QKCheckDigitCPF, 0, "111444777", 3},
        {"cpf only the first 9 count", QKCheckDigitCPF, 1, "11144477735", 3},
        {"cpf remainder 0", QKCheckDigitCPF, 1, "000000000", 0},
        {"cnpj first", QKCheckDigitCNPJ, 1, "112223330001", 8},
        {"cnpj second", QKCheckDigitCNPJ, 2, "1122233300018", 1},
        {"cnpj remainder 0 or 1 gives 0", QKCheckDigitCNPJ, 7, "603701220001", 0},
        {"cnpj second of it", QKCheckDigitCNPJ, 2, "6037012200010", 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(caso.funcao(caso.qual, caso.digitos), caso.esperado);
    }
}

TEST(QKCheckDigits, MalformedTextStaysWithinZeroToNine)
{
    // '.' and '/' stand just before '0' in ASCII, so subtracting '0' gives -2 and -1 and can make
    // the remainder negative. Short and null texts must also give a single digit.
    for (const char* texto : {"..........", "///////////////", "1", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(texto ? texto : "(null)");
        for (int qual : {1, 2}) {
            const int cpf = QKCheckDigitCPF(qual, texto);
            const int cnpj = QKCheckDigitCNPJ(qual, texto);
            EXPECT_GE(cpf, 0);
            EXPECT_LE(cpf, 9);
            EXPECT_GE(cnpj, 0);
            EXPECT_LE(cnpj, 9);
        }
    }
}

TEST(QKPackDigits, TwoCharactersAByte)
{
    const struct {
        const char* texto;
        USHORT n;
        std::string bytes;
        const char* visivel;   // what unpacking shows
    } casos[] = {
        {"12-3", 3, "\x12\xD3\xAA", "12-3"},
        {"01.2/", 3, "\x01\xE2\xFA", "01.2/"},
        {"1 2", 2, "\x1A\x2A", "1"},   // the blank ends the visible text
        {"", 1, "\xAA", ""},
        {"987654", 2, "\x98\x76", "9876"},   // only 2n characters are packed
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        BYTE bytes[8] = {};
        QKPackDigits(caso.texto, bytes, caso.n);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), caso.n), caso.bytes);
        char texto[2 * 8 + 1];
        std::memset(texto, '#', sizeof texto);
        QKUnpackDigits(texto, bytes, caso.n);
        EXPECT_STREQ(texto, caso.visivel);
        // Unpacking writes 2n characters and a terminator, and the '#' after it must survive. The
        // text may end earlier, because an A unpacks to NUL.
        EXPECT_EQ(texto[2 * caso.n], '\0');
        EXPECT_EQ(texto[2 * caso.n + 1], '#');
    }
}

TEST(QKUnpackDigits, NibblesElevenAndTwelve)
{
    // B and C have no character of their own in packing, and unpacking adds them to '0': 48 + 11
    // is ';' and 48 + 12 is '<'. The final A gives a NUL just before the terminator.
    const BYTE bytes[] = {0xBC, 0x5A};
    char texto[5];
    QKUnpackDigits(texto, bytes, 2);
    EXPECT_EQ(std::string(texto, 5), std::string(";<5\0\0", 5));
}

}   // namespace
