/*
 * Checks the small system helpers of the framework: GUID texts, host and user names, font heights,
 * the test for typed numbers and the weight conversion. Most tests walk a table of inputs and
 * exact results. Host, user and new GUID texts differ by machine or call, so those are checked by
 * their form and against what the system itself reports. The tests share no state, and a table row
 * can be added without touching the others.
 */
#include "framework/SysUtil.h"

#include "TestSupport.h"
#include "platform/win/Guid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The letters come out in upper case even where the GUID was written in lower case, and the null
// GUID gives a full text of zeros, not an empty one.
TEST(QKGetStringFromCLSID, GivesTheRegistryFormWithBraces)
{
    struct Case {
        GUID clsid;
        const char* text;
    };
    const Case cases[] = {
        {qk::MakeGuid("{a7975e90-693b-11d4-b05b-00a0c99213ac}"), "{A7975E90-693B-11D4-B05B-00A0C99213AC}"},
        {qk::MakeGuid("{18717CFD-DFA3-11D3-B103-00D0092E5740}"), "{18717CFD-DFA3-11D3-B103-00D0092E5740}"},
        {GUID_NULL, "{00000000-0000-0000-0000-000000000000}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QKGetStringFromCLSID(c.clsid), c.text);
}

// ---- Identity texts -------------------------------------------------------------------

// Four numbers of 0 to 255 in decimal joined by '.'.
bool EnderecoDecimal(const std::string& texto)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    char resto = 0;
    if (std::sscanf(texto.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &resto) != 4)
        return false;
    return a < 256 && b < 256 && c < 256 && d < 256 &&
           texto == std::to_string(a) + '.' + std::to_string(b) + '.' + std::to_string(c) + '.' + std::to_string(d);
}

TEST(QKGetHostAddresses, GivesTheHostNameAndItsAddressesInDottedDecimal)
{
    char esperado[256] = {};
    // One byte is held back because a name that is cut may come without a terminator; the zeroed
    // last byte then ends it.
    ASSERT_EQ(gethostname(esperado, sizeof(esperado) - 1), 0);
    std::string nome = "antes";
    const std::string enderecos = QKGetHostAddresses(&nome);
    EXPECT_EQ(nome, esperado);
    // Each address as four bytes in decimal; two or more joined by "  ,  ".
    std::size_t inicio = 0;
    while (inicio < enderecos.size()) {
        // After the last separator find gives npos, which min turns into the end of the text. The
        // step of 5 below is the length of the separator and carries the last round past the end,
        // which stops the loop. A host without addresses gives an empty text and no round at all.
        const std::size_t fim = std::min(enderecos.find("  ,  ", inicio), enderecos.size());
        EXPECT_TRUE(EnderecoDecimal(enderecos.substr(inicio, fim - inicio))) << enderecos;
        inicio = fim + 5;
    }
    EXPECT_EQ(QKGetHostAddresses(), enderecos) << "the host name out text may be absent";
}

TEST(QKGetUserName, IsTheNameOfTheProcessUser)
{
    const std::string nome = QKGetUserName();
    ASSERT_FALSE(nome.empty());
    EXPECT_LT(nome.size(), 260u);
    // USER is only an environment variable: under root it may still name the account that started
    // the process, so it is compared for other users only.
    if (const char* usuario = std::getenv("USER"); usuario && geteuid() != 0) {
        EXPECT_EQ(nome, usuario);
    }
}

TEST(QKNewGuidText, IsARegistryFormGuidWithoutBracesAndNewEachTime)
{
    const std::string a = QKNewGuidText();
    const std::string b = QKNewGuidText();
    ASSERT_EQ(a.size(), 36u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The 36 characters are 32 hex digits in groups of 8, 4, 4, 4 and 12, which puts the
        // dashes at 8, 13, 18 and 23. Lower case letters fail the check.
        const bool traco = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hexa = std::isdigit(static_cast<unsigned char>(a[i])) || (a[i] >= 'A' && a[i] <= 'F');
        EXPECT_TRUE(traco ? a[i] == '-' : hexa) << a;
    }
    EXPECT_TRUE(qk::ParseGuid("{" + a + "}").has_value());
    EXPECT_NE(a, b);
}

TEST(QKPointsToHeight, IsMinusThePointsScaledToTheDevicesPixelsPerInch)
{
    struct Case {
        int pixelsPorPolegada;
        int pontos;
        int altura;
    };
    // The height is -(points * pixels per inch / 72), rounded to the nearest: 10 points at 96 give
    // 13.33 and so -13, at 120 they give 16.67 and so -17. Negative points turn the sign round.
    const Case cases[] = {
        {96, 12, -16}, {96, 10, -13},   // 13.33 rounds down
        {96, 9, -12},  {120, 10, -17},  // 16.67 rounds up
        {72, 8, -8},   {300, 0, 0},     {96, -12, 16},
    };
    for (const Case& c : cases) {
        DeviceContext dispositivo;
        dispositivo.logPixelsY = c.pixelsPorPolegada;
        dispositivo.logPixelsX = 1;   // the horizontal resolution plays no part
        EXPECT_EQ(QKPointsToHeight(&dispositivo, c.pontos), c.altura) << c.pixelsPorPolegada << " " << c.pontos;
    }
    // A null device stands for the screen, and the -16 holds for one of 96 pixels per inch.
    EXPECT_EQ(QKPointsToHeight(nullptr, 12), -16) << "the screen";
}

// ---- Typed numeric text ---------------------------------------------------------------

TEST(QKNumberCharClass, SortsCharactersIntoTheFourClasses)
{
    struct Case {
        char c;
        int classe;
    };
    // The comma shares class 3 with letters and blanks, so a caller that accepts decimals has to
    // look for it separately. Characters with the high bit set are negative where char is signed
    // and must still land in class 3.
    const Case cases[] = {
        {'0', 0}, {'5', 0}, {'9', 0}, {'.', 1}, {'+', 2}, {'-', 2}, {',', 3},
        {' ', 3}, {'a', 3}, {'/', 3}, {':', 3}, {'\0', 3}, {'\xE9', 3}, {'\xB2', 3},   // é, superscript two
    };
    for (const Case& c : cases)
        EXPECT_EQ(QKNumberCharClass(c.c), c.classe) << static_cast<int>(static_cast<unsigned char>(c.c));
}

TEST(QKIsNumericText, AcceptsTypedNumbersAndRejectsTheRest)
{
    struct Case {
        const char* texto;
        BOOL aceito;
    };
    // With a comma, the part before it must be plain digits or groups of exactly three after the
    // first: "1.234.567,89" passes, "1.23,4" does not. The comparison is with TRUE itself, so
    // another nonzero answer would fail.
    const Case cases[] = {
        {"", TRUE},
        {"   ", TRUE},                 // nothing typed yet
        {nullptr, TRUE},
        {"7", TRUE},
        {"+7", TRUE},
        {"-12,5", TRUE},
        {"1.234", TRUE},               // read as 1 and the decimals 234
        {"1.234.567,89", TRUE},
        {"1.234.567", TRUE},
        {"1234.567", TRUE},            // 1234 and the decimals 567
        {"12345678", TRUE},            // four digits or more without separators
        {"0,5", TRUE},
        {"-1.234,0000001", TRUE},      // any number of decimals
        {"1234.567,8", FALSE},         // a group after four digits
        {"1.23,4", FALSE},             // a short group
        {"1.2345.678", FALSE},         // a long group
        {"12,", FALSE},                // a comma at the end
        {"12.", FALSE},
        {" 1", FALSE},                 // blanks count once something is typed
        {"1 ", FALSE},
        {"12a", FALSE},
        {"1,2a", FALSE},
        {"1,-2", FALSE},               // no sign among the decimals
        {"-", FALSE},
        {"+-1", FALSE},
        {"1-", FALSE},
        {".5", FALSE},                 // a separator first spoils the integer part
        {",5", FALSE},
        {"1,2,3", FALSE},
        {"12\xE9", FALSE},             // a character with the high bit set
    };
    for (const Case& c : cases)
        EXPECT_EQ(QKIsNumericText(c.texto), c.aceito) << (c.texto ? c.texto : "(null)");
}

// ---- Weight units ---------------------------------------------------------------------

CY ValorSysUtil(std::int64_t decimilesimos)
{
    // A CY counts ten-thousandths in int64, so 1.5 is 15000. Setting the field directly keeps
    // floating point out of the test values.
    CY valor{};
    valor.int64 = decimilesimos;
    return valor;
}

TEST(QKConvertWeight, ConvertsThroughMilligramsWithFourDecimals)
{
    constexpr int kQuilo = 1;   // any unit without a number of its own
    struct Case {
        std::int64_t valor;   // ten-thousandths
        int de;
        int para;
        std::int64_t resultado;
    };
    // The digit separator marks the decimal point: 453'5924 is 453.5924. A unit number without a
    // meaning of its own, such as 0, 1 or 99, counts as the kilogram. 5 milligrams are 0.05
    // decigrams, hence 500. In the last row 10^9 kilograms would be 10^15 milligrams, above the
    // currency limit of about 9.22 * 10^14, and the result is 0 instead of a wrapped number.
    const Case cases[] = {
        {1'0000, kQuilo, QKPESO_GRAMA, 1000'0000},
        {1500'0000, QKPESO_GRAMA, kQuilo, 1'5000},
        {1'0000, 0, QKPESO_GRAMA, 1000'0000},
        {1'0000, 99, QKPESO_MILIGRAMA, 1000000'0000},
        {1'0000, QKPESO_DECIGRAMA, QKPESO_MILIGRAMA, 100'0000},
        {250'0000, QKPESO_MILIGRAMA, QKPESO_CENTIGRAMA, 25'0000},
        {5'0000, QKPESO_MILIGRAMA, QKPESO_DECIGRAMA, 500},
        {3'0000, QKPESO_CENTIGRAMA, QKPESO_DECIGRAMA, 3000},
        {1'0000, QKPESO_LIBRA, QKPESO_GRAMA, 453'5924},      // 453.59237
        {1000'0000, QKPESO_GRAMA, QKPESO_LIBRA, 2'2046},
        {1'0000, kQuilo, QKPESO_LIBRA, 2'2046},
        {1'0000, QKPESO_LIBRA, QKPESO_LIBRA, 1'0000},        // 0.9999897389
        {-2'0000, kQuilo, QKPESO_GRAMA, -2000'0000},
        {1'0000, QKPESO_MILIGRAMA, kQuilo, 0},               // a millionth: below four decimals
        {1000000000'0000, kQuilo, QKPESO_MILIGRAMA, 0},      // beyond the currency range
    };
    for (const Case& c : cases)
        EXPECT_EQ(QKConvertWeight(ValorSysUtil(c.valor), c.de, c.para).int64, c.resultado)
            << c.valor << " from " << c.de << " to " << c.para;
}

}   // namespace
