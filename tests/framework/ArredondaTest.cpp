/*
 * Holds decimal rounding, truncation, rounded arithmetic, currency conversions and a few text
 * helpers to literal expected results. The tests share no state: a typical one walks a local table
 * and names the row with SCOPED_TRACE, so a failing row is reported and the rows after it still
 * run. Outputs that a failed conversion must leave alone are preset to a marker such as 99 or 7
 * and compared afterwards. Table results in floating point are compared with a tolerance of four
 * units in the last place, while cases that depend on one exact value use EXPECT_EQ.
 */
#include "framework/Arredonda.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Builds a CY from its raw count of ten-thousandths, so Cy(12345) stands for 1.2345 and no
// floating-point step can disturb the input.
CY Cy(std::int64_t decimosMilesimos)
{
    CY valor {};
    valor.int64 = decimosMilesimos;
    return valor;
}

struct CasoArredonda {
    double x;
    SHORT n;
    double esperado;
};

TEST(Arredonda, HalfAwayFromZeroOnTheTwelveDecimalText)
{
    // Traced: 2.675 prints as 2.675000000000, its third decimal is 5, so two decimals give 2.68.
    // For 1.2349 the third decimal is 4 and the 9 behind it has no say, giving 1.23. The
    // comparison treats 0.0 and -0.0 as equal, so the row for -0.004 does not fix the sign of the
    // zero.
    const CasoArredonda casos[] = {
        {2.675, 2, 2.68},     // the double is below 2.675 but prints 2.675000000000
        {-2.675, 2, -2.68},
        {1.005, 2, 1.01},
        {0.125, 2, 0.13},     // an exact tie goes away from zero, not to the even digit
        {2.5, 0, 3.0},
        {0.5, 0, 1.0},
        {-0.5, 0, -1.0},
        {1.2349, 2, 1.23},    // only the digit after the kept ones decides
        {1.2344999, 3, 1.234},
        {-0.004, 2, 0.0},
        {123456.789, 1, 123456.8},
        {1e15 + 0.5, 0, 1e15 + 1},
        {0.0000000000004, 12, 0.0},
        {3.14159, 12, 3.14159},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.x << " to " << caso.n);
        EXPECT_DOUBLE_EQ(Arredonda(caso.x, caso.n), caso.esperado);
    }
}

TEST(Arredonda, DecimalsOutsideZeroToTwelveLeaveTheValue)
{
    // The value has more than twelve decimals, so even a trip through the twelve-decimal text
    // would change it. EXPECT_EQ therefore proves that the value comes back untouched.
    const double x = 2.67512345678901234;
    for (SHORT n : {SHORT(-1), SHORT(13), SHORT(-32768), SHORT(32767)}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Arredonda(x, n), x);
        EXPECT_EQ(Trunca(x, n), x);
    }
}

TEST(Arredonda, ExtremeValuesPassThrough)
{
    // NaN differs from itself, so this needs isnan instead of an equality check.
    EXPECT_TRUE(std::isnan(Arredonda(std::nan(""), 2)));
    EXPECT_EQ(Arredonda(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
    // The widest twelve-decimal texts still fit their buffer.
    EXPECT_EQ(Arredonda(std::numeric_limits<double>::max(), 2), std::numeric_limits<double>::max());
    // The longest case: a sign, 309 integer digits, the point and twelve decimals make 323
    // characters before the terminator.
    EXPECT_EQ(Trunca(-std::numeric_limits<double>::max(), 0), -std::numeric_limits<double>::max());
}

TEST(Trunca, CutsTowardZeroAfterTheTwelveDecimalRounding)
{
    // The sum 0.1 + 0.2 is 0.30000000000000004, prints as 0.300000000000 and is cut to 0.3. For
    // 2.679 the 9 is dropped, giving 2.67 where rounding would give 2.68, and -9.99 moves up to
    // -9, toward zero.
    const CasoArredonda casos[] = {
        {2.679, 2, 2.67},
        {-2.679, 2, -2.67},
        {0.1 + 0.2, 1, 0.3},
        {2.9999999999999996, 0, 3.0},   // the text already reads 3.000000000000
        {9.99, 0, 9.0},
        {-9.99, 0, -9.0},
        {1.23456789012345, 12, 1.234567890123},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.x << " to " << caso.n);
        EXPECT_DOUBLE_EQ(Trunca(caso.x, caso.n), caso.esperado);
    }
}

TEST(ArredondaArithmetic, ValueFunctionsRoundTheirResult)
{
    struct Caso {
        const char* nome;
        double (*funcao)(double, double, SHORT);
        double a, b;
        SHORT n;
        double esperado;
    };
    // The product 1.15 * 3.0 falls just under 3.45 in binary, but its text reads 3.450000000000
    // and so rounds to 3.5. A zero divisor of either sign gives 1.0 whatever the dividend, even
    // for zero by zero, and not an infinity or a NaN.
    const Caso casos[] = {
        {"soma", SomaArredondada, 0.1, 0.2, 2, 0.3},
        {"subtrai", SubtraiArredondada, 1.0, 0.335, 2, 0.67},
        {"multiplica", MultiplicaArredondada, 1.15, 3.0, 1, 3.5},
        {"divide", DivideArredondada, 10.0, 4.0, 0, 3.0},
        {"divide por zero", DivideArredondada, 5.0, 0.0, 2, 1.0},
        {"divide por zero negativo", DivideArredondada, 5.0, -0.0, 2, 1.0},
        {"zero por zero", DivideArredondada, 0.0, 0.0, 2, 1.0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_DOUBLE_EQ(caso.funcao(caso.a, caso.b, caso.n), caso.esperado);
    }
}

TEST(ArredondaArithmetic, InPlaceFunctionsRoundTheVariable)
{
    struct Caso {
        const char* nome;
        void (*funcao)(double*, double, SHORT);
        double x, v;
        SHORT n;
        double esperado;
    };
    // Here the result replaces the first operand: 1.004 + 0.001 is stored as 1.01. Division by
    // zero stores 1.0 too; it does not keep the old 7.25.
    const Caso casos[] = {
        {"soma", SomaArredondado, 1.004, 0.001, 2, 1.01},
        {"subtrai", SubtraiArredondado, -1.0, 0.995, 2, -2.0},
        {"multiplica", MultiplicaArredondado, 2.5, 0.5, 1, 1.3},
        {"divide", DivideArredondado, 1.0, 3.0, 4, 0.3333},
        {"divide por zero", DivideArredondado, 7.25, 0.0, 2, 1.0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The table is const and the function writes through its pointer, so it works on a copy.
        double x = caso.x;
        caso.funcao(&x, caso.v, caso.n);
        EXPECT_DOUBLE_EQ(x, caso.esperado);
        caso.funcao(nullptr, caso.v, caso.n);   // a missing variable is left alone
    }
}

TEST(ArredondaArithmetic, IncrementAndDecrementRoundAfterTheStep)
{
    // The step of one and the rounding combine: 1.995 becomes 2.995 and then 3.00, and -0.995
    // becomes -1.995 and then -2.00.
    double x = 1.995;
    IncrementaArredondado(&x, 2);
    EXPECT_DOUBLE_EQ(x, 3.0);
    x = -0.995;
    DecrementaArredondado(&x, 2);
    EXPECT_DOUBLE_EQ(x, -2.0);
    IncrementaArredondado(nullptr, 2);
}

TEST(FormataErro, CodeInHexadecimalAndTheSystemText)
{
    // The code is printed in lowercase hexadecimal without padding, so 2 reads 0x2. 0x80070005
    // carries Win32 error 5 in its low sixteen bits, hence the access denied text. A code without
    // a text still gets the heading and its line break.
    const struct {
        DWORD codigo;
        const char* esperado;
    } casos[] = {
        {2, "Erro nr : 0x2\nO sistema não pode encontrar o arquivo especificado."},
        {0x80070005u, "Erro nr : 0x80070005\nAcesso negado."},   // a Win32 code as a result code
        {0x800706BAu, "Erro nr : 0x800706ba\nO servidor RPC não está disponível."},
        {0x80040154u, "Erro nr : 0x80040154\nClasse não registrada"},
        {0x12345678u, "Erro nr : 0x12345678\n"},   // no text for it
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        EXPECT_EQ(FormataErro(caso.codigo), caso.esperado);
    }
}

TEST(FormataDoubleVirgula, SixDecimalsWithADecimalComma)
{
    const struct {
        double x;
        const char* esperado;
    } casos[] = {
        {-3.5, "-3,500000"},
        {1234.5, "1234,500000"},
        {0.0000004, "0,000000"},
        {0.0000005, "0,000000"},   // the C library's rounding of the exact binary value
        {2.0000015, "2,000002"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.x);
        // Two functions with opposite parameter order must write the same text and both return 0.
        // Keep the order in mind when replacing one with the other.
        char texto[TAMANHO_TEXTO_DOUBLE];
        EXPECT_EQ(FormataDoubleVirgula(caso.x, texto), 0);
        EXPECT_STREQ(texto, caso.esperado);
        char outro[TAMANHO_TEXTO_DOUBLE];
        EXPECT_EQ(DoubleParaTexto(outro, caso.x), 0);
        EXPECT_STREQ(outro, caso.esperado);
    }
}

TEST(FormataDoubleVirgula, AHugeValueIsCutToTheBuffer)
{
    // 2^200 has 61 integer digits, so with the comma and six decimals the full text takes 68
    // characters. The eight extra bytes filled with '#' lie beyond the size the function may use
    // and reveal an overrun.
    char texto[TAMANHO_TEXTO_DOUBLE + 8];
    std::memset(texto, '#', sizeof texto);
    FormataDoubleVirgula(std::ldexp(1.0, 200), texto);   // 1606938044258990275541962...
    // The terminator has to fall exactly on the last permitted byte, so the cut wastes no room.
    EXPECT_EQ(std::strlen(texto), std::size_t(TAMANHO_TEXTO_DOUBLE - 1));
    EXPECT_EQ(std::string(texto, 10), "1606938044");
    for (std::size_t i = TAMANHO_TEXTO_DOUBLE; i < sizeof texto; ++i)
        EXPECT_EQ(texto[i], '#') << "written past the buffer at " << i;
}

TEST(ConversoesCy, CurrencyToDoubleAndFloat)
{
    EXPECT_DOUBLE_EQ(CurrencyParaDouble(Cy(12345)), 1.2345);
    EXPECT_DOUBLE_EQ(CurrencyParaDouble(Cy(-50000)), -5.0);
    double d = 0;
    EXPECT_EQ(CyParaDouble(Cy(922337203685477LL), &d), S_OK);
    EXPECT_DOUBLE_EQ(d, 92233720368.5477);
    float f = 0;
    EXPECT_EQ(CyParaFloat(Cy(-12500), &f), S_OK);
    EXPECT_FLOAT_EQ(f, -1.25f);

    // The nearest double / float of the exact value, rounded once: beyond 2^53 ten-thousandths
    // the count itself is not a double, and a float from the double could round twice.
    EXPECT_EQ(CyParaDouble(Cy(5258986265376043509LL), &d), S_OK);
    // Doubles are 0.0625 apart here. The exact 525898626537604.3509 is nearest to .375, which is
    // also what the literal .4 becomes. Converting the count to double first would give ...043008,
    // that is .3008, and end at .3125.
    EXPECT_EQ(d, 525898626537604.4);
    EXPECT_EQ(CurrencyParaDouble(Cy(5258986265376043509LL)), 525898626537604.4);
    EXPECT_EQ(CyParaFloat(Cy(10995116933120001LL), &f), S_OK);   // just above 2^40 + 2^16
    // Floats are 2^17 apart here, so 2^40 + 2^16 is the midpoint. The input lies 0.0001 above it
    // and must go up; as a double it would collapse onto the midpoint and then go to the even
    // 2^40.
    EXPECT_EQ(f, 1099511758848.0f);                               // 2^40 + 2^17
    EXPECT_EQ(CyParaFloat(Cy(10995116933119999LL), &f), S_OK);   // just below
    EXPECT_EQ(f, 1099511627776.0f);                               // 2^40

    // A null output is an invalid argument, as in Automation.
    EXPECT_EQ(CyParaDouble(Cy(1), nullptr), E_INVALIDARG);
    EXPECT_EQ(CyParaFloat(Cy(1), nullptr), E_INVALIDARG);
    EXPECT_EQ(FloatParaCy(1.0f, nullptr), E_INVALIDARG);
    EXPECT_EQ(FloatParaWord(1.0f, nullptr), E_INVALIDARG);
    EXPECT_EQ(CyParaWord(Cy(1), nullptr), E_INVALIDARG);
}

TEST(ConversoesCy, FloatToCurrency)
{
    CY cy = Cy(99);
    EXPECT_EQ(FloatParaCy(1.5f, &cy), S_OK);
    EXPECT_EQ(cy.int64, 15000);
    EXPECT_EQ(FloatParaCy(-0.25f, &cy), S_OK);
    EXPECT_EQ(cy.int64, -2500);
    // The float's own decimal, 0.00025, is a tie at four places: to the even 0.0002.
    EXPECT_EQ(FloatParaCy(0.00025f, &cy), S_OK);
    EXPECT_EQ(cy.int64, 2);
    EXPECT_EQ(FloatParaCy(12.34f, &cy), S_OK);
    EXPECT_EQ(cy.int64, 123400);
    // Restores the marker, since the successful calls above have overwritten it. The single check
    // at the end then covers all three overflowing calls.
    cy = Cy(99);
    EXPECT_EQ(FloatParaCy(1e20f, &cy), DISP_E_OVERFLOW);
    EXPECT_EQ(FloatParaCy(-1e20f, &cy), DISP_E_OVERFLOW);
    EXPECT_EQ(FloatParaCy(std::nanf(""), &cy), DISP_E_OVERFLOW);
    EXPECT_EQ(cy.int64, 99) << "an overflow leaves the output";
}

TEST(ConversoesCy, ToWordRoundsTiesToEvenAndChecksTheRange)
{
    // The range is checked after rounding: -0.5 goes to the even 0 and is accepted, while -0.5001
    // goes to -1 and overflows. Likewise 65535.4999 still fits, but the tie 65535.5 goes to 65536.
    const struct {
        std::int64_t cy;
        HRESULT hr;
        WORD esperado;
    } casosCy[] = {
        {25000, S_OK, 2},     {35000, S_OK, 4},      {14999, S_OK, 1},
        {-5000, S_OK, 0},     {-5001, DISP_E_OVERFLOW, 7},
        {655354999, S_OK, 65535}, {655355000, DISP_E_OVERFLOW, 7},
    };
    for (const auto& caso : casosCy) {
        SCOPED_TRACE(caso.cy);
        // The 7 is a marker: rows that overflow expect to find it unchanged.
        WORD w = 7;
        EXPECT_EQ(CyParaWord(Cy(caso.cy), &w), caso.hr);
        EXPECT_EQ(w, caso.esperado);
    }
    const struct {
        float f;
        HRESULT hr;
        WORD esperado;
    } casosFloat[] = {
        {2.5f, S_OK, 2},      {3.5f, S_OK, 4},        {-0.5f, S_OK, 0},
        {65535.4f, S_OK, 65535}, {65535.5f, DISP_E_OVERFLOW, 7},
        {-0.75f, DISP_E_OVERFLOW, 7}, {std::nanf(""), DISP_E_OVERFLOW, 7},
    };
    for (const auto& caso : casosFloat) {
        SCOPED_TRACE(caso.f);
        WORD w = 7;
        EXPECT_EQ(FloatParaWord(caso.f, &w), caso.hr);
        EXPECT_EQ(w, caso.esperado);
    }
}

TEST(ArredondaFloat, PrintsWithTheDecimalsAndReadsBack)
{
    // The tie rule differs from Arredonda's: 2.5 with no decimals gives 2 here and 3 there, so the
    // two cannot be exchanged.
    const struct {
        float x;
        SHORT n;
        float esperado;
    } casos[] = {
        {1.23456f, 3, 1.235f},
        {2.675f, 2, 2.67f},    // 2.675f is below 2.675 and the C library rounds that value
        {2.5f, 0, 2.0f},       // an exact tie goes to the even digit here
        {-1.5f, 0, -2.0f},
        {3.14159f, -1, 3.141590f},   // a negative count prints six decimals
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.x);
        EXPECT_FLOAT_EQ(ArredondaFloat(caso.x, caso.n), caso.esperado);
    }
}

TEST(MontaCodigoValor, JoinsTheTwoPartsOfTheCode)
{
    // The first part becomes the high byte: 0x12 and 0x34 make 0x1234. The function returns the
    // pointer it was given, so a null target comes back as null.
    CodigoValor par {};
    EXPECT_EQ(MontaCodigoValor(&par, 0x12, 0x34, 7), &par);
    EXPECT_EQ(par.codigo, 0x1234u);
    EXPECT_EQ(par.valor, 7);
    EXPECT_EQ(MontaCodigoValor(nullptr, 1, 2, 3), nullptr);
}

}   // namespace
