/*
 * Checks the framework's small helpers: opening a file by a mode letter, laying digits into a
 * mask, reading digits, growing an array, computing a check digit, converting a time of day and
 * splitting text into lines. Tests with several inputs keep them in a local table and run one
 * loop, with a scoped trace naming the case that fails. The file tests work on real descriptors in
 * temporary folders, and the clock test replaces the platform's clock through a hook. Output
 * parameters mostly start with odd values, so a function that forgets to write one is noticed.
 */
#include "framework/FuncoesDiversas.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using qk::test::ReadFile;
using qk::test::TempDir;
using qk::test::WriteFile;

struct CasoAbertura {
    char modo;
    bool existe;
    bool esperado;
    std::string conteudoDepois;   // what the file holds after opening
    bool nomeFica;                // the name is still in the folder while open
};

TEST(AbreArquivoModo, ModesOnMissingAndExistingFiles)
{
    // 'T' empties an existing file while 'A' and 'X' keep its five bytes, and 'T', 'X' and 'D'
    // create a missing one. 'A' on a missing file fails, so that case is in the next test.
    const CasoAbertura casos[] = {
        {'A', true, true, "dados", true},
        {'T', true, true, "", true},
        {'T', false, true, "", true},
        {'X', true, true, "dados", true},
        {'X', false, true, "", true},
        {'D', true, true, "", false},
        {'D', false, true, "", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.modo << (caso.existe ? " existing" : " missing"));
        TempDir pasta;
        if (caso.existe)
            WriteFile(pasta / "arq.dat", "dados");
        WORD codigo = 99;
        // Starts at 99 so that the 0 expected after a successful opening must have been written by
        // the call.
        DWORD erro = 99;
        int fd = -1;
        ASSERT_EQ(AbreArquivoModo(&codigo, &erro, &fd, (pasta.str() + "/").c_str(), "arq.dat", caso.modo),
                  caso.esperado);
        EXPECT_EQ(erro, 0u);
        ASSERT_GE(fd, 0);
        // For 'D' the name is already gone here, yet the size and the write below still work,
        // because the open descriptor keeps the file alive.
        EXPECT_EQ(std::filesystem::exists(pasta / "arq.dat"), caso.nomeFica);
        EXPECT_EQ(TamanhoArquivo(&codigo, &erro, fd), caso.conteudoDepois.size());
        // Opened for writing as well as reading.
        EXPECT_EQ(::write(fd, "xy", 2), 2);
        ::close(fd);
        if (caso.nomeFica) {
            // The two bytes go to offset 0 and overwrite: "dados" becomes "xydos" and an empty
            // file becomes "xy". The size test is needed because substr(2) throws on an empty
            // string.
            const std::string depois = caso.conteudoDepois.size() > 2 ? caso.conteudoDepois.substr(2) : "";
            EXPECT_EQ(ReadFile(pasta / "arq.dat"), "xy" + depois);
        }
    }
}

TEST(AbreArquivoModo, FailuresGiveCode2AndTheSystemError)
{
    TempDir pasta;
    // A missing file and a missing folder give different errors. 'T' could create the file, but
    // not the folder it should be in.
    const struct {
        std::string pasta;
        char modo;
        DWORD erro;
    } casos[] = {
        {pasta.str() + "/", 'A', DWORD(ERROR_FILE_NOT_FOUND)},
        {pasta.str() + "/falta/", 'A', DWORD(ERROR_PATH_NOT_FOUND)},
        {pasta.str() + "/falta/", 'T', DWORD(ERROR_PATH_NOT_FOUND)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.pasta + caso.modo);
        WORD codigo = 0;
        DWORD erro = 0;
        // Any value but -1 will do here: it shows that a failed opening resets the descriptor.
        int fd = 123;
        EXPECT_FALSE(AbreArquivoModo(&codigo, &erro, &fd, caso.pasta.c_str(), "nada.dat", caso.modo));
        EXPECT_EQ(codigo, CODIGO_ERRO_ABERTURA);
        EXPECT_EQ(erro, caso.erro);
        EXPECT_EQ(fd, -1);
    }
}

TEST(TamanhoArquivo, ABadHandleGivesCode12)
{
    WORD codigo = 0;
    DWORD erro = 0;
    EXPECT_EQ(TamanhoArquivo(&codigo, &erro, -1), TAMANHO_ARQUIVO_INVALIDO);
    EXPECT_EQ(codigo, CODIGO_ERRO_TAMANHO);
    EXPECT_EQ(erro, DWORD(ERROR_INVALID_HANDLE));
}

TEST(FormataComMascara, DigitsLaidIntoTheMask)
{
    // Digits are laid from the left and not aligned to the right, so 12 in "9.999.999" gives "1.2"
    // and not "12". The output ends when either the digits or the mask run out. LLONG_MIN is there
    // because its positive value does not fit in 64 bits.
    const struct {
        LONGLONG valor;
        const char* mascara;
        const char* esperado;
    } casos[] = {
        {1234567, "9.999.999", "1.234.567"},
        {12, "9.999.999", "1.2"},
        {-5, "99", "-5"},
        {-1234, "9.999", "-.123"},   // the sign takes a place of the mask like a digit
        {123456, "999", "123"},      // the mask runs out first
        {123, "9.", "1.2"},          // a '.' at the end of the mask reads nothing past it
        {5, "", ""},
        {5, nullptr, ""},
        {LLONG_MIN, "9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9.9", "-.9.2.2.3.3.7.2.0.3.6.8.5.4.7.7.5.8.0.8"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        char saida[TAMANHO_TEXTO_MASCARA];
        EXPECT_EQ(FormataComMascara(saida, caso.valor, caso.mascara), saida);
        EXPECT_STREQ(saida, caso.esperado);
    }
}

TEST(LeNumeroDigitos, OnlyTheDigitsCount)
{
    // The sign is dropped with the other characters, so "-12" reads as 12, and a number too large
    // stops at LLONG_MAX instead of wrapping.
    const struct {
        const char* texto;
        LONGLONG esperado;
    } casos[] = {
        {"12.345-6", 123456},
        {"-12", 12},
        {"abc", 0},
        {"", 0},
        {nullptr, 0},
        {"0001", 1},
        {"99.999.999.999.999.999.999", LLONG_MAX},   // more than 64 bits hold
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto ? caso.texto : "(null)");
        EXPECT_EQ(LeNumeroDigitos(caso.texto), caso.esperado);
    }
}

TEST(AumentaVetor, GrowsKeepingTheOldElementsAndZeroingTheNew)
{
    // A null vector with a count of 0 is the valid starting state: the first growth makes the
    // array.
    void* vetor = nullptr;
    WORD quantidade = 0;
    ASSERT_TRUE(AumentaVetor(&vetor, sizeof(int), 3, &quantidade));
    EXPECT_EQ(quantidade, 3);
    auto* inteiros = static_cast<int*>(vetor);
    // The OR of the three is 0 only when each of them is 0.
    EXPECT_EQ(inteiros[0] | inteiros[1] | inteiros[2], 0);
    inteiros[0] = 10;
    inteiros[2] = 30;

    ASSERT_TRUE(AumentaVetor(&vetor, sizeof(int), 2, &quantidade));
    EXPECT_EQ(quantidade, 5);
    // Growing may move the array, so the typed pointer has to be taken again from vetor.
    inteiros = static_cast<int*>(vetor);
    EXPECT_EQ(inteiros[0], 10);
    EXPECT_EQ(inteiros[2], 30);
    EXPECT_EQ(inteiros[3], 0);
    EXPECT_EQ(inteiros[4], 0);

    // A count past 16 bits would wrap: refused, nothing changed.
    void* antes = vetor;
    // 5 + 65535 = 65540, which a WORD would hold as 4.
    EXPECT_FALSE(AumentaVetor(&vetor, sizeof(int), 65535, &quantidade));
    EXPECT_EQ(vetor, antes);
    EXPECT_EQ(quantidade, 5);
    std::free(vetor);
}

TEST(DigitoModulo11, FiveDigitsAndTheirCheckDigit)
{
    // The weights are 8, 7, 6, 5, 4 from the left over five digits, and the digit is 11 - s mod
    // 11. For 12345, s = 8 + 14 + 18 + 20 + 20 = 80, r = 3 and the digit is 8. Zero and negative
    // values give 0 directly; by the formula, 0 would end in 1.
    const struct {
        LONG valor;
        LONG esperado;
    } casos[] = {
        {12345, 123458},
        {1, 17},
        {10, 106},
        {99999, 999995},   // s = 270, r = 6
        {11, 112},         // s = 9, r = 9
        {3, 30},           // s = 12, r = 1: 10 becomes 0
        {23, 231},         // s = 22, r = 0: 11 becomes 1
        {0, 0},
        {1234567, 123458},   // only the first five digits
        {-5, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        EXPECT_EQ(DigitoModulo11(caso.valor), caso.esperado);
    }
}

TEST(SegundosDoDia, FromTheLocalClock)
{
    qk::test::HookGuard guard;
    const auto instante = qk::test::LocalTime(2024, 5, 17, 13, 45, 30);
    // The extra 900 ms must be cut off, not rounded up: the answer stays 49530.
    qk::platform::SetClockHook([instante] { return instante + std::chrono::milliseconds(900); });
    EXPECT_EQ(SegundosDoDia(), (13 * 60 + 45) * 60 + 30);
}

TEST(SegundosParaTexto, TimeOfDayText)
{
    // The result counts the terminator, 8 characters and 1, and is 0 when the value is refused.
    const struct {
        LONG segundos;
        const char* texto;
        int resultado;
    } casos[] = {
        {3723, "01:02:03", 9},
        {0, "00:00:00", 9},
        {86399, "23:59:59", 9},
        {86400, "", 0},   // 24 hours is no time of a day
        {-1, "", 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.segundos);
        // Filled beforehand so that a refused value must be seen to empty the text.
        char texto[TAMANHO_TEXTO_HORA] = "lixo";
        EXPECT_EQ(SegundosParaTexto(caso.segundos, texto), caso.resultado);
        EXPECT_STREQ(texto, caso.texto);
    }
}

TEST(TextoParaSegundos, ReadsTheThreeFields)
{
    const struct {
        const char* texto;
        LONG esperado;
    } casos[] = {
        {"01:02:03", 3723},
        {"23:59:59", 86399},
        {"1", 3600},   // a short text reads 0 in the missing fields
        {"", 0},
        {nullptr, 0},
        {"ab:cd:ef", 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto ? caso.texto : "(null)");
        // Starts at -1, so the cases that expect 0 still prove that the output was written.
        LONG segundos = -1;
        EXPECT_EQ(TextoParaSegundos(caso.texto, &segundos), caso.esperado);
        EXPECT_EQ(segundos, caso.esperado);
    }
}

TEST(SeparaLinhas, FirstSecondAndTheRestJoined)
{
    // A '\r' is dropped, and everything after the second line is joined without a separator. In
    // the last case the 46 letters past the 254th are lost; they do not move on to the second
    // line.
    const struct {
        std::string texto;
        std::string l1, l2, l3;
    } casos[] = {
        {"a\r\nb\nc\nd", "a", "b", "cd"},
        {"uma", "uma", "", ""},
        {"", "", "", ""},
        {"\n\nx\ny\r", "", "", "xy"},
        {std::string(300, 'a') + "\nb", std::string(254, 'a'), "b", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        char l1[TAMANHO_LINHA_SEPARADA + 1], l2[TAMANHO_LINHA_SEPARADA + 1], l3[TAMANHO_LINHA_SEPARADA + 1];
        // One place more than the function may use, marked with '#'. The line of 300 letters is
        // the case that would overwrite the mark.
        l1[TAMANHO_LINHA_SEPARADA] = l2[TAMANHO_LINHA_SEPARADA] = l3[TAMANHO_LINHA_SEPARADA] = '#';
        SeparaLinhas(caso.texto.c_str(), l1, l2, l3);
        EXPECT_EQ(std::string(l1), caso.l1);
        EXPECT_EQ(std::string(l2), caso.l2);
        EXPECT_EQ(std::string(l3), caso.l3);
        EXPECT_EQ(l1[TAMANHO_LINHA_SEPARADA], '#') << "written past the first buffer";
    }
}

}   // namespace
