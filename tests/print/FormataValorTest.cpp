/*
 * Pins down, character by character, how numbers become printed text in four numbered forms, with
 * decimals, thousands groups and zero fill. Tables of inputs go through Formata, which hands
 * FormataValor a buffer already holding a marker word, so a call that writes nothing is told apart
 * from one that writes. Form 0 is also compared with a second implementation built on
 * std::to_chars over a large set of generated values. Further tests measure the text against its
 * buffer size and exercise the float variant, the digit, grouping and padding helpers, month
 * names, check digits and hundredths. The tests share no state and can run in any order.
 */
#include "ZTCPGeradorS/print/FormataValor.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

namespace {

// One call and its expected text. The first five fields are in the order Formata passes them on,
// apart from the buffer; esperado is null in rows where just the length matters.
struct CasoValor {
    int formato;
    double valor;
    SHORT decimais;
    bool zeros;
    USHORT largura;
    const char* esperado;
};

std::string Formata(const CasoValor& caso)
{
    // The marker goes in before the call, so a refused form or count returns "intocado" instead of
    // uninitialised bytes.
    char destino[TAMANHO_TEXTO_VALOR];
    std::strcpy(destino, "intocado");
    FormataValor(caso.formato, destino, caso.valor, caso.decimais, caso.zeros, caso.largura);
    return destino;
}

TEST(FormataValor, TheFourForms)
{
    // Rounding depends on the form. With n 2, form 0 gives 2,67 for 2.675 because the stored
    // double lies slightly below the tie, whereas form 3 gives 1,15 for 1.15, although its scaled
    // value is just under 115. In the row 999.999 the rounding carries into a fourth integer
    // digit, so the separator has to be placed after rounding: 1.000,00.
    const CasoValor casos[] = {
        {0, 1234567.891, 2, false, 0, "1.234.567,89"},
        {0, -1234567.891, 2, false, 0, "-1.234.567,89"},
        {0, 999.999, 2, false, 0, "1.000,00"},
        {0, 999999.4, 0, false, 0, "999.999"},
        {0, 0.5, 0, false, 0, "1"},          // n 0 rounds half away from zero first
        {0, 2.5, 0, false, 0, "3"},
        {0, 2.675, 2, false, 0, "2,67"},     // form 0 rounds as fixed notation does
        {0, 0.0, 3, false, 0, "0,000"},
        {0, 100.0, 0, false, 0, "100"},
        {0, 1000.0, 1, false, 0, "1.000,0"},
        {0, 12345678901234.5, 1, false, 0, "12.345.678.901.234,5"},
        {1, 12.5, 2, false, 0, "1250"},
        {2, 1.239, 2, false, 0, "1.23"},     // truncated, not rounded
        {3, 1.15, 2, false, 0, "1,15"},      // 1.15 * 100 is 114.99999999999999
        {3, 3000000000.5, 1, false, 0, "3000000000,5"},
        {3, 0.07, 4, false, 0, "0,0700"},
        {2, 7.0, 0, false, 0, "7"},          // no separator without decimals
        {1, 2.5, 0, false, 0, "3"},
        {3, -1.5, 2, false, 0, "-1,50"},
        {3, 12.3456789, 9, false, 0, "12,345678900"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << "form " << caso.formato << " value " << caso.valor << " n " << caso.decimais);
        EXPECT_EQ(Formata(caso), caso.esperado);
    }
}

// Form 0 of many values (amounts, their products and quotients, halves of the last place and
// their neighbours, exact binary ties) against the fixed notation grouped by hand.
TEST(FormataValor, FormZeroIsTheFixedNotationGroupedOverManyValues)
{
    // Reference implementation: prints the magnitude in fixed notation, groups its integer digits
    // and adds the sign last. The sign comes from the input and not from the rounded digits, so
    // -0.001 with 2 decimals is "-0,00".
    const auto esperado = [](double valor, int decimais) {
        // The largest finite double has 309 integer digits; with the point and 8 decimals that is
        // 318 characters, so the conversion fits and its error code need not be looked at.
        char impresso[400];
        const auto fim = std::to_chars(impresso, impresso + sizeof impresso, std::fabs(valor),
                                       std::chars_format::fixed, decimais).ptr;
        const std::string texto(impresso, fim);
        // Without a point in the text, find returns npos and substr takes the whole of it, which
        // is the right integer part.
        const std::string inteiro = texto.substr(0, texto.find('.'));
        std::string agrupado;
        for (std::size_t i = 0; i < inteiro.size(); ++i) {
            // A separator goes in wherever a multiple of three digits is left. For 1234567 that is
            // before index 1 (six left) and index 4 (three left): 1.234.567. The test on i keeps
            // 123 from starting with a separator.
            if (i > 0 && (inteiro.size() - i) % 3 == 0)
                agrupado += '.';
            agrupado += inteiro[i];
        }
        if (decimais > 0)
            agrupado += ',' + texto.substr(texto.find('.') + 1);
        return (valor < 0 ? "-" : "") + agrupado;
    };
    // The seed is fixed so that a mismatch comes back on the next run.
    std::mt19937_64 aleatorio(15122026);
    std::vector<double> valores = {0.125, 2.675, 1.005, 0.5, 1e15 + 0.5, 4503599627370495.5, 123.45678949999};
    for (int i = 0; i < 20000; ++i) {
        // Draws an amount in cents of up to ten digits, from -99999999.99 to 99999999.99; the low
        // bit of a second draw picks the sign.
        const auto quantia = [&] {
            const auto digitos = static_cast<std::int64_t>(aleatorio() % 10000000000ull);
            return static_cast<double>((aleatorio() & 1) ? -digitos : digitos) / 100.0;
        };
        const double a = quantia();
        const double b = quantia();
        valores.push_back(a);
        valores.push_back(a * b / 1e4);
        // A zero divisor would put an infinity or a NaN in the list, so a stands in for the
        // quotient.
        valores.push_back(b != 0 ? a / b : a);
        // Builds a tie at the third decimal, for example 1234.5 / 1000 = 1.2345. The quotient may
        // itself be off by a fraction of the last bit, so the nearest doubles on both sides are
        // added as well; a formatter that nudges values before rounding would differ on them.
        const double meio = (static_cast<double>(aleatorio() % 100000000ull) + 0.5) / 1000.0;
        valores.push_back(meio);
        valores.push_back(std::nextafter(meio, 0.0));
        valores.push_back(std::nextafter(meio, 1e300));
    }
    int diferentes = 0;
    // Zero decimals are left out on purpose: there form 0 turns 2.5 into 3, while fixed notation
    // ties to even and gives 2.
    for (const double valor : valores)
        for (const SHORT decimais : {SHORT{1}, SHORT{2}, SHORT{3}, SHORT{4}, SHORT{8}}) {
            char destino[TAMANHO_TEXTO_VALOR];
            FormataValor(0, destino, valor, decimais, false, 0);
            // The counter grows on every mismatch, but just the first five are printed, which
            // keeps a broad failure readable while the final check still reports the total.
            if (destino != esperado(valor, decimais) && ++diferentes <= 5)
                ADD_FAILURE() << std::setprecision(17) << valor << " with " << decimais << ": " << destino << ", not "
                              << esperado(valor, decimais);
        }
    EXPECT_EQ(diferentes, 0);
}

TEST(FormataValor, ZeroFillPutsTheSignFirst)
{
    // The width counts the sign. "-1.234,50" has nine characters: at width 12 three zeros go
    // between sign and digits, at width 9 the single '0' that pads the eight unsigned characters
    // turns into the sign, and at width 8 there is no padding, so the sign is put in front and the
    // text ends up longer than the width.
    const CasoValor casos[] = {
        {0, -1234.5, 2, true, 12, "-0001.234,50"},
        {0, 1234.5, 2, true, 12, "00001.234,50"},
        {0, -1234.5, 2, true, 8, "-1.234,50"},   // no padding: the sign is kept all the same
        {0, -1234.5, 2, true, 9, "-1.234,50"},   // one '0' of padding becomes the sign
        {0, -1234.5, 2, true, 0, "-1.234,50"},
        {3, -1.5, 2, true, 3, "-1,50"},
        {3, -1.5, 2, true, 6, "-01,50"},
        {1, 42.0, 0, true, 5, "00042"},
        {2, 0.5, 1, true, 4, "00.5"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << "form " << caso.formato << " value " << caso.valor << " width " << caso.largura);
        EXPECT_EQ(Formata(caso), caso.esperado);
    }
}

TEST(FormataValor, NothingWrittenForANegativeCountOrAnUnknownForm)
{
    // Refused calls must leave the buffer as it was. For the last row, 10^18 still fits a signed
    // 64-bit integer (maximum about 9.22 * 10^18) and 10^19 does not.
    const CasoValor casos[] = {
        {0, 12.5, -1, false, 0, "intocado"},
        {2, 12.5, -1, false, 0, "intocado"},
        {4, 12.5, 2, false, 0, "intocado"},
        {-1, 12.5, 2, false, 0, "intocado"},
        {1, 12.5, 19, false, 0, "intocado"},   // beyond 18 decimals the scale leaves 64 bits
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << "form " << caso.formato << " n " << caso.decimais);
        EXPECT_EQ(Formata(caso), caso.esperado);
    }
}

TEST(FormataValor, EveryTextStaysInsideItsBuffer)
{
    // Here esperado is null, so these rows must not go through Formata and its comparison. They
    // push the length up by width, by magnitude (1e300 has 301 integer digits) and by number of
    // decimals.
    const CasoValor casos[] = {
        {0, 1.0, 2, true, 200, nullptr},
        {0, -1.0, 2, true, 60000, nullptr},
        {0, 1e300, 2, false, 0, nullptr},
        {0, -1e300, 2, true, 10, nullptr},
        {0, 1.0, 300, false, 0, nullptr},
        {3, 1e30, 2, false, 0, nullptr},
        {3, -1e30, 18, true, 100, nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << "form " << caso.formato << " value " << caso.valor);
        // Sixteen bytes follow the size FormataValor is meant to respect. They stay '#' unless it
        // writes beyond its limit.
        char destino[TAMANHO_TEXTO_VALOR + 16];
        std::memset(destino, '#', sizeof destino);
        FormataValor(caso.formato, destino, caso.valor, caso.decimais, caso.zeros, caso.largura);
        EXPECT_LE(std::strlen(destino), std::size_t(TAMANHO_TEXTO_VALOR - 1));
        for (std::size_t i = TAMANHO_TEXTO_VALOR; i < sizeof destino; ++i)
            ASSERT_EQ(destino[i], '#') << "written past the buffer at " << i;
    }
    char destino[TAMANHO_TEXTO_VALOR];
    FormataValor(0, destino, 1.0, 2, true, 200);
    // The requested width of 200 is cut to what fits: 47 zeros and the four characters of 1,00.
    // The zeros are dropped, not the digits.
    EXPECT_EQ(std::string(destino), std::string(47, '0') + "1,00");
}

// No particular text is required for a NaN; in all four forms the result just has to be terminated
// within the buffer.
TEST(FormataValor, NotANumberDoesNotCrash)
{
    char destino[TAMANHO_TEXTO_VALOR];
    for (int formato = 0; formato < 4; ++formato) {
        FormataValor(formato, destino, std::nan(""), 2, true, 10);
        EXPECT_LT(std::strlen(destino), std::size_t(TAMANHO_TEXTO_VALOR));
    }
}

TEST(FormataValorFloat, FloatsFollowTheirOwnRounding)
{
    // Floats take the same arguments but not the same rounding: 2.5 with n 0 is 2 here and 3 for a
    // double, and the exact tie -0.25 with one decimal gives -0,2. Keep the two tables apart when
    // changing either function.
    const struct {
        int formato;
        float valor;
        SHORT decimais;
        bool zeros;
        USHORT largura;
        const char* esperado;
    } casos[] = {
        {0, 1234.5f, 2, false, 0, "1.234,50"},
        {0, 2.5f, 0, false, 0, "2"},       // no rounding step for floats: the C library's tie to even
        {0, -1234.5f, 2, true, 8, "-1.234,50"},
        {1, 12.5f, 2, false, 0, "1250"},
        {2, 1.239f, 2, false, 0, "1.23"},
        {3, 1.15f, 2, false, 0, "1,15"},
        {3, -0.25f, 1, true, 4, "-0,2"},
        {5, 1.0f, 2, false, 0, "intocado"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << "form " << caso.formato << " value " << caso.valor);
        char destino[TAMANHO_TEXTO_VALOR] = "intocado";
        FormataValorFloat(caso.formato, destino, caso.valor, caso.decimais, caso.zeros, caso.largura);
        EXPECT_STREQ(destino, caso.esperado);
    }
}

TEST(FormataValorParts, DigitosDecimaisAgrupaMilharPreencheZeros)
{
    char texto[TAMANHO_TEXTO_VALOR];
    // The fraction is rounded and comes without a separator: .14159 to three places is 142. Zero
    // decimals give an empty text.
    DigitosDecimais(texto, 3.14159, 3);
    EXPECT_STREQ(texto, "142");
    DigitosDecimais(texto, 3.14159, 0);
    EXPECT_STREQ(texto, "");
    DigitosDecimaisFloat(texto, 0.5f, 2);
    EXPECT_STREQ(texto, "50");

    // The second argument is the number of separators to place, not a limit worked out from the
    // value. One separator in 1234567 gives 1234.567, and one in 5 forces zeros up to a full
    // group, 0.005. The largest 64-bit value has 19 digits and takes six.
    const struct {
        LONGLONG valor;
        int grupos;
        const char* esperado;
    } grupos[] = {
        {1234567, 2, "1.234.567"}, {999, 0, "999"}, {5, 1, "0.005"},
        {1234567, 1, "1234.567"},  {-1234567, 2, "-1.234.567"},
        {9223372036854775807LL, 6, "9.223.372.036.854.775.807"},
    };
    for (const auto& caso : grupos) {
        AgrupaMilhar(texto, caso.valor, caso.grupos);
        EXPECT_STREQ(texto, caso.esperado) << caso.valor;
    }

    std::strcpy(texto, "1,5");
    // True means that zeros were added. A text already as long as the width, or longer, gives
    // false and stays as it is.
    EXPECT_TRUE(PreencheZeros(6, texto));
    EXPECT_STREQ(texto, "0001,5");
    EXPECT_FALSE(PreencheZeros(6, texto));
    EXPECT_FALSE(PreencheZeros(3, texto));
    EXPECT_STREQ(texto, "0001,5");
}

TEST(NomeDoMes, ByTheMonthOfTheDate)
{
    const struct {
        const char* data;
        const char* nome;
    } casos[] = {
        {"15/12/2003", "Dezembro"}, {"01/01/1999", "Janeiro"}, {"28/02/2024", "Fevereiro"},
        {"10/03/2010", "Março"},    {"30/09/1950", "Setembro"}, {"05/11/2026", "Novembro"},
    };
    for (const auto& caso : casos) {
        // The old content must be replaced completely, even by a name longer than it.
        char nome[TAMANHO_NOME_MES] = "lixo";
        NomeDoMes(caso.data, nome);
        EXPECT_STREQ(nome, caso.nome) << caso.data;
    }
    // A text too short for a month reads as no month, without reading past it.
    char nome[TAMANHO_NOME_MES];
    NomeDoMes("1", nome);
    EXPECT_STREQ(nome, "Dezembro");
    NomeDoMes(nullptr, nome);
    EXPECT_STREQ(nome, "Dezembro");
}

TEST(FormataValorHelpers, DigitoModulo11LongoAndCentesimos)
{
    // With weights 9 down to 2 from the left, 12345678 sums to 9+16+21+24+25+24+21+16 = 156; 156
    // mod 11 is 2 and 11 - 2 = 9 is appended. For 4000000000 the digits used are 40000000, so s =
    // 36, r = 3 and the digit is 8.
    EXPECT_EQ(DigitoModulo11Longo(12345678), 123456789);   // s = 156, r = 2, check digit 9
    EXPECT_EQ(DigitoModulo11Longo(0), 1);                  // s = 0: 11 becomes 1
    EXPECT_EQ(DigitoModulo11Longo(1), 19);
    EXPECT_EQ(DigitoModulo11Longo(4000000000u), 400000008);  // only the first eight digits

    const struct {
        USHORT valor;
        // Values below 100 come back undivided: 99 stays 99.0, while 100 becomes 1.0.
        float esperado;
    } centesimos[] = {{12345, 123.45f}, {100, 1.0f}, {99, 99.0f}, {0, 0.0f}, {65535, 655.35f}};
    for (const auto& caso : centesimos) {
        // Starting from -1 shows that the zero row was really written.
        float resultado = -1;
        CentesimosParaFloat(caso.valor, &resultado);
        EXPECT_FLOAT_EQ(resultado, caso.esperado) << caso.valor;
    }
}

}   // namespace
