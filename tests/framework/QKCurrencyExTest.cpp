/*
 * Tests the arithmetic of CQKCurrencyEx and of the plain CY operators, largely through raw counts
 * of ten-thousandths, so that formatting cannot hide a difference. A CY operation gives a result
 * to four places, or 0 where it overflows, divides by zero or meets a double that cannot be
 * converted. CQKCurrencyEx adds a number of places and a mode, and rounds again when a value is
 * stored or a setting changes. AplicaOperador joins the two: it combines at four places and lets
 * the target round.
 */
#include "framework/QKCurrencyEx.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The count is in ten-thousandths: 12345 stands for 1.2345.
CY CyBruto(std::int64_t v) { return CY{.int64 = v}; }

// A value with the given places (through DefineCasasCodigo) and mode, set before rounding.
CQKCurrencyEx Valor(std::int64_t dezMilesimos, int casas, LONG modo)
{
    CQKCurrencyEx v(CyBruto(dezMilesimos));   // four places: nothing rounds yet
    // The mode goes first: under the default mode 1 a value of 12350 would already be cut to 12300
    // by the change of places, and mode 0 could no longer make it 12400.
    v.DefineModo(modo);
    v.DefineCasasCodigo(casas == 0 ? 0 : casas == 2 ? 2 : 4);
    return v;
}

TEST(QKCurrencyEx, Defaults)
{
    const CQKCurrencyEx v;
    EXPECT_EQ(v.Cy().int64, 0);
    EXPECT_EQ(v.Casas(), 4);
    EXPECT_EQ(v.Modo(), 1);
    EXPECT_TRUE(v.QuatroCasas());
    EXPECT_FALSE(v.Arredondando());
}

// ---- Arredonda ----

struct Arredondamento {
    // valor and esperado are in ten-thousandths, so the step is 100 for two places and 10000 for
    // none.
    std::int64_t valor;
    int casas;
    LONG modo;
    std::int64_t esperado;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case shows as raw bytes.
void PrintTo(const Arredondamento& c, std::ostream* os)
{
    *os << c.valor << " to " << c.casas << " places, mode " << c.modo;
}

class QKCurrencyExArredonda : public testing::TestWithParam<Arredondamento> {};

TEST_P(QKCurrencyExArredonda, RoundsUnderPlacesAndMode)
{
    const auto& c = GetParam();
    const CQKCurrencyEx v = Valor(c.valor, c.casas, c.modo);
    EXPECT_EQ(v.Cy().int64, c.esperado) << c.valor << " casas " << c.casas << " modo " << c.modo;
    EXPECT_EQ(v.Casas(), c.casas);
}

// Mode 0 takes a half away from zero, mode 1 cuts toward zero and mode 2 takes a half to the even
// neighbour: 12250 is halfway between 12200 and 12300 and goes to 12200, while 12251 is past the
// half and goes to 12300. At the top, kMax ends in 5807 within its step of 10000, so mode 0 would
// go up to 9223372036854780000, which does not fit in a signed 64-bit integer; 9223372036854770000
// is kept instead.
INSTANTIATE_TEST_SUITE_P(
    Tabela, QKCurrencyExArredonda,
    testing::Values(
        // Two places
        Arredondamento{12350, 2, 0, 12400}, Arredondamento{-12350, 2, 0, -12400},
        Arredondamento{12349, 2, 0, 12300}, Arredondamento{12399, 2, 1, 12300},
        Arredondamento{-12399, 2, 1, -12300}, Arredondamento{12350, 2, 2, 12400},
        Arredondamento{12250, 2, 2, 12200}, Arredondamento{12251, 2, 2, 12300},
        Arredondamento{-12350, 2, 2, -12400}, Arredondamento{-12250, 2, 2, -12200},
        Arredondamento{12249, 2, 2, 12200},
        // No places
        Arredondamento{25000, 0, 2, 20000}, Arredondamento{35000, 0, 2, 40000},
        Arredondamento{-25000, 0, 2, -20000}, Arredondamento{25001, 0, 2, 30000},
        Arredondamento{25000, 0, 0, 30000}, Arredondamento{-25000, 0, 0, -30000},
        Arredondamento{29999, 0, 1, 20000}, Arredondamento{-29999, 0, 1, -20000},
        // Four places and unknown modes change nothing
        Arredondamento{12351, 4, 0, 12351}, Arredondamento{12351, 4, 2, 12351},
        Arredondamento{12351, 2, 3, 12351}, Arredondamento{12351, 2, -1, 12351},
        // At the ends of the range a value rounded outward stays one step nearer zero
        Arredondamento{kMax, 2, 0, 9223372036854775800}, Arredondamento{kMax, 0, 0, 9223372036854770000}, Arredondamento{kMax, 2, 1, 9223372036854775800},
        Arredondamento{kMin, 0, 2, -9223372036854770000}, Arredondamento{kMin, 2, 0, -9223372036854775800}));

TEST(QKCurrencyEx, DefineCasasCodigo)
{
    CQKCurrencyEx v(CyBruto(12399));
    v.DefineCasasCodigo(7);
    EXPECT_EQ(v.Casas(), 4);
    EXPECT_EQ(v.Cy().int64, 12399);
    // Code 0 is no places and 1 is two, while 7 falls back to four. The default mode 1 cuts, hence
    // 12399 to 12300.
    v.DefineCasasCodigo(1);
    EXPECT_EQ(v.Casas(), 2);
    EXPECT_EQ(v.Cy().int64, 12300);
    v.DefineCasasCodigo(7);   // the lost places do not come back
    EXPECT_EQ(v.Casas(), 4);
    EXPECT_EQ(v.Cy().int64, 12300);
    v.DefineCasasCodigo(0);
    EXPECT_TRUE(v.SemCasas());
    EXPECT_EQ(v.Cy().int64, 10000);
}

TEST(QKCurrencyEx, SettersReRound)
{
    CQKCurrencyEx v(CyBruto(12350));
    v.DefineCasas(true, true);
    EXPECT_TRUE(v.DuasCasas());
    EXPECT_TRUE(v.Arredondando());
    EXPECT_EQ(v.Cy().int64, 12400);

    CQKCurrencyEx w(CyBruto(12350));
    w.DefineDuasCasas();   // mode 1 by default
    EXPECT_EQ(w.Cy().int64, 12300);

    CQKCurrencyEx x(CyBruto(25000));
    x.DefineSemCasas();
    EXPECT_EQ(x.Cy().int64, 20000);

    CQKCurrencyEx y(CyBruto(25000));
    y.DefineArredonda(true);   // four places: nothing yet
    EXPECT_EQ(y.Cy().int64, 25000);
    y.DefineSemCasas();
    EXPECT_EQ(y.Cy().int64, 30000);
    // Going back to four places first keeps the 2.5 that follows intact; without places it would
    // be stored as 3.
    y.DefineQuatroCasas();
    y = 2.5;
    EXPECT_EQ(y.Cy().int64, 25000);
}

// ---- Construction and assignment ----

TEST(QKCurrencyEx, ConstructorsWithFlagsAndMode)
{
    const CQKCurrencyEx fonte(CyBruto(12350));
    // The type of the second argument matters: the bool true selects mode 0, while a LONG 1 is
    // taken as the mode itself and cuts.
    const CQKCurrencyEx arredonda(true, true, fonte);
    EXPECT_EQ(arredonda.Cy().int64, 12400);
    EXPECT_EQ(arredonda.Modo(), 0);
    const CQKCurrencyEx trunca(true, false, fonte);
    EXPECT_EQ(trunca.Cy().int64, 12300);
    const CQKCurrencyEx quatro(false, true, fonte);
    EXPECT_EQ(quatro.Cy().int64, 12350);
    EXPECT_EQ(quatro.Casas(), 4);
    const CQKCurrencyEx par(true, CQKCurrencyEx::ModoPar, CQKCurrencyEx(CyBruto(12250)));
    EXPECT_EQ(par.Cy().int64, 12200);
    EXPECT_EQ(par.Modo(), 2);
}

TEST(QKCurrencyEx, CopyTakesSettingsAssignmentOnlyTheValue)
{
    const CQKCurrencyEx duas(true, CQKCurrencyEx::ModoArredonda, CQKCurrencyEx(CyBruto(12350)));
    const CQKCurrencyEx copia(duas);
    EXPECT_EQ(copia.Casas(), 2);
    EXPECT_EQ(copia.Modo(), 0);
    EXPECT_EQ(copia.Cy().int64, 12400);

    CQKCurrencyEx alvo(true, false, CQKCurrencyEx());
    // The source has four places and the target two: the value arrives as 12399 and is cut by the
    // target's own mode 1.
    alvo = CQKCurrencyEx(CyBruto(12399));
    EXPECT_EQ(alvo.Casas(), 2);
    EXPECT_EQ(alvo.Modo(), 1);
    EXPECT_EQ(alvo.Cy().int64, 12300);

    COleCurrency ole(CyBruto(-12399));
    alvo = ole;
    EXPECT_EQ(alvo.Cy().int64, -12300);
}

TEST(QKCurrencyEx, AssignmentFromDouble)
{
    struct Linha {
        double valor;
        std::int64_t esperado;
    };
    const Linha linhas[] = {{1.5, 15000}, {0.00015, 2}, {10.0 / 3.0, 33333}, {1e300, 0}, {kNaN, 0}};
    for (const auto& l : linhas) {
        const CQKCurrencyEx v(l.valor);
        EXPECT_EQ(v.Cy().int64, l.esperado) << l.valor;
    }
}

TEST(QKCurrencyEx, TenThirdsIntoTwoPlacesTruncated)
{
    CQKCurrencyEx v(true, false, CQKCurrencyEx());
    v = CyBruto(100000) / CyBruto(30000);
    EXPECT_EQ(v.Cy().int64, 33300);
}

// ---- Compound operations ----

TEST(QKCurrencyEx, CompoundOperationsReRound)
{
    struct Linha {
        const char* nome;
        std::int64_t inicial;
        char operador;
        bool comDouble;
        double direito;   // a double, or a count of ten-thousandths
        std::int64_t esperado;
    };
    // Target: two places, half away from zero.
    const Linha linhas[] = {
        {"+= currency", 10000, '+', false, 2350, 12400},
        {"-= currency", 10000, '-', false, 2350, 7700},
        {"*= currency", 20000, '*', false, 6175, 12400},   // 2 * 0.6175
        {"/= currency", 20000, '/', false, 30000, 6700},
        {"/= zero currency", 50000, '/', false, 0, 0},
        {"+= double", 10000, '+', true, 0.235, 12400},
        {"-= double", 10000, '-', true, 0.235, 7700},
        {"*= double", 20000, '*', true, 0.6175, 12400},
        {"/= double", 20000, '/', true, 3.0, 6700},
        {"/= zero double", 50000, '/', true, 0.0, 0},
        {"/= negative zero", 50000, '/', true, -0.0, 0},
        {"+= beyond the range", kMax - 5000, '+', false, 10000, 0},
        {"*= beyond the range", kMax - 5000, '*', false, 20000, 0},
        {"+= unconvertible double", 10000, '+', true, 1e300, 0},
        {"*= NaN", 10000, '*', true, kNaN, 0},
    };
    for (const auto& l : linhas) {
        CQKCurrencyEx v(true, true, CQKCurrencyEx());
        // The starting count is assigned with four places so that it enters unchanged, and the
        // switch to two rounds it. Mode 0 comes from the constructor and survives both changes.
        v.DefineQuatroCasas();
        v = CyBruto(l.inicial);
        v.DefineDuasCasas();
        // Converted only for the currency rows: casting 1e300 or NaN to an integer is undefined
        // behaviour.
        const CY cy = CyBruto(l.comDouble ? 0 : static_cast<std::int64_t>(l.direito));
        switch (l.operador) {
        case '+': l.comDouble ? v += l.direito : v += cy; break;
        case '-': l.comDouble ? v -= l.direito : v -= cy; break;
        case '*': l.comDouble ? v *= l.direito : v *= cy; break;
        case '/': l.comDouble ? v /= l.direito : v /= cy; break;
        }
        // The operation gives four places first: 2 / 3 is 6667, which the target turns into 6700.
        EXPECT_EQ(v.Cy().int64, l.esperado) << l.nome;
    }
}

// ---- Readers ----

TEST(QKCurrencyEx, CentesimosAndDouble)
{
    struct Linha {
        std::int64_t valor;
        SHORT centesimos;
    };
    // Places past the hundredths are cut toward zero, 123499 to 1234, and a count outside SHORT
    // stops at its limit: 10000000 is 100000 hundredths and gives 32767.
    const Linha linhas[] = {{155000, 1550}, {123499, 1234}, {-123499, -1234},
                            {3276700, 32767}, {10000000, 32767}, {-10000000, -32768}};
    for (const auto& l : linhas)
        EXPECT_EQ(CQKCurrencyEx(CyBruto(l.valor)).Centesimos(), l.centesimos) << l.valor;
    EXPECT_EQ(CQKCurrencyEx(CyBruto(-12345)).Double(), -1.2345);
    CY cy;
    CQKCurrencyEx(CyBruto(42)).ObtemCy(cy);
    EXPECT_EQ(cy.int64, 42);
}

TEST(QKCurrencyEx, Percentual)
{
    const CQKCurrencyEx duzentos(CyBruto(2000000));
    // A USHORT is read as hundredths of a percent, so 1550 and a CY of 15.5 mean the same rate:
    // 200 * 15.5 / 100 = 31. The cast is what selects that overload.
    EXPECT_EQ(duzentos.Percentual(USHORT(1550)).int64, 310000);
    EXPECT_EQ(duzentos.Percentual(CyBruto(155000)).int64, 310000);
    EXPECT_EQ(duzentos.Percentual(CQKCurrencyEx(15.5)).int64, 310000);
    EXPECT_EQ(CQKCurrencyEx(CyBruto(1)).Percentual(CyBruto(5000)).int64, 0);   // 0.0001 * 0.5 is 0 before the division
    EXPECT_EQ(CQKCurrencyEx(CyBruto(kMax)).Percentual(CyBruto(2000000)).int64, 0);
}

TEST(QKCurrencyEx, Formata)
{
    struct Linha {
        std::int64_t valor;
        int casas;
        LONG modo;
        const char* texto;
    };
    // Valor has already rounded under the mode, so 12349900 reaches the formatter as 12340000.
    // Mode 3 rounds nothing and leaves 25000 to the formatter. A value that shows as zero loses
    // its minus sign, as -4000 does.
    const Linha linhas[] = {
        {12345678910, 2, 1, "1.234.567,89"},
        {12345678910, 4, 1, "1.234.567,8910"},
        {12349900, 0, 1, "1.234"},
        {-5000, 2, 1, "-0,50"},
        {0, 2, 1, "0,00"},
        {25000, 0, 3, "3"},    // not rounded by the mode: the formatter rounds half away
        {-4000, 0, 3, "0"},
        {kMin, 4, 1, "-922.337.203.685.477,5808"},
    };
    for (const auto& l : linhas)
        EXPECT_EQ(Valor(l.valor, l.casas, l.modo).Formata(), l.texto) << l.valor;
}

// ---- Raw currency values ----

TEST(CurrencyOperators, ArithmeticOnRawValues)
{
    struct Linha {
        const char* nome;
        CY resultado;
        std::int64_t esperado;
    };
    // In a sum the double is brought to four places: 1.00005 lies halfway and goes to the even
    // 10000, so 12345 + 10000 = 22345. The negative of kMin is one more than kMax and so counts as
    // overflow. The initializers do the arithmetic; the loop below only compares.
    const Linha linhas[] = {
        {"CY + CY", CyBruto(12345) + CyBruto(10000), 22345},
        {"CY + double", CyBruto(12345) + 1.00005, 22345},
        {"double + CY", 0.00015 + CyBruto(0), 2},
        {"CY - CY", CyBruto(10000) - CyBruto(25000), -15000},
        {"CY - double", CyBruto(10000) - 2.5, -15000},
        {"double - CY", 2.5 - CyBruto(10000), 15000},
        {"-CY", -CyBruto(12345), -12345},
        {"+CY", +CyBruto(12345), 12345},
        {"-minimum", -CyBruto(kMin), 0},
        {"CY * CY", CyBruto(15000) * CyBruto(25000), 37500},
        {"CY * double", CyBruto(100000) * 0.1, 10000},
        {"double * CY", 0.00005 * CyBruto(10000), 0},   // 0.00005: a tie, to even
        {"CY * double, tie up", CyBruto(10000) * 0.00015, 2},
        {"CY / CY", CyBruto(100000) / CyBruto(30000), 33333},
        {"CY / double", CyBruto(100000) / 4.0, 25000},
        {"double / CY", 2.0 / CyBruto(30000), 6667},
        {"5 / 0", CyBruto(50000) / CyBruto(0), 0},
        {"5 / 0.0", CyBruto(50000) / 0.0, 0},
        {"5.0 / 0", 5.0 / CyBruto(0), 0},
        {"CY + CY beyond the range", CyBruto(kMax) + CyBruto(1), 0},
        {"CY - CY beyond the range", CyBruto(kMin) - CyBruto(1), 0},
        {"CY * CY beyond the range", CyBruto(kMax) * CyBruto(20000), 0},
        {"CY * double beyond the range", CyBruto(kMax) * 2.0, 0},
        {"CY / double beyond the range", CyBruto(kMax) / 0.5, 0},
        {"CY + unconvertible double", CyBruto(10000) + 1e300, 0},
        {"CY * NaN", CyBruto(10000) * kNaN, 0},
    };
    for (const auto& l : linhas)
        EXPECT_EQ(l.resultado.int64, l.esperado) << l.nome;
}

TEST(CurrencyOperators, CompoundOnAVariableDoesNotRound)
{
    CY v = CyBruto(12345);
    v += CyBruto(1);
    EXPECT_EQ(v.int64, 12346);
    v -= 0.0001;
    EXPECT_EQ(v.int64, 12345);
    v *= CyBruto(20000);
    EXPECT_EQ(v.int64, 24690);
    v *= 0.5;
    EXPECT_EQ(v.int64, 12345);
    // 6172.5 ten-thousandths is a tie and goes to the even 6172.
    v /= 2.0;   // 0.61725
    EXPECT_EQ(v.int64, 6172);
    v /= CyBruto(0);
    EXPECT_EQ(v.int64, 0);
}

TEST(CurrencyOperators, Comparisons)
{
    struct Linha {
        const char* nome;
        bool resultado;
    };
    // A double beyond the range must not turn into 0 here as it does in arithmetic, or kMax <
    // 1e300 would be false; it compares as larger or smaller than the currency limits. NaN is
    // unequal to a value, and the orderings tried with it are false.
    const Linha linhas[] = {
        {"CY == CY", CyBruto(5) == CyBruto(5)},
        {"CY != CY", CyBruto(5) != CyBruto(6)},
        {"CY < CY", CyBruto(-6) < CyBruto(5)},
        {"CY > CY", CyBruto(kMax) > CyBruto(kMin)},
        {"CY <= CY", CyBruto(5) <= CyBruto(5)},
        {"CY >= CY", CyBruto(6) >= CyBruto(5)},
        {"CY == double (rounded to four places)", CyBruto(10000) == 1.00005},
        {"CY < double", CyBruto(10000) < 1.0001},
        {"double > CY", 1.0001 > CyBruto(10000)},
        {"double <= CY", 1.0 <= CyBruto(10000)},
        {"double != CY", 1.0 != CyBruto(10001)},
        {"CY < huge double", CyBruto(kMax) < 1e300},
        {"CY > huge negative double", CyBruto(kMin) > -1e300},
        {"huge double >= CY", 1e300 >= CyBruto(kMax)},
        {"CY != NaN", CyBruto(0) != kNaN},
        {"not CY == NaN", !(CyBruto(0) == kNaN)},
        {"not CY < NaN", !(CyBruto(0) < kNaN)},
        {"not CY >= NaN", !(CyBruto(0) >= kNaN)},
        {"not NaN > CY", !(kNaN > CyBruto(0))},
    };
    for (const auto& l : linhas)
        EXPECT_TRUE(l.resultado) << l.nome;
}

// ---- AplicaOperador ----

TEST(AplicaOperadorEx, CombinesExactlyThenTheTargetRounds)
{
    struct Linha {
        char operador;
        std::int64_t esquerdo, direito;
        LONG modo;
        std::int64_t esperado;
    };
    // Target: two places.
    const Linha linhas[] = {
        {'/', 200000, 30000, 0, 66700},   // 6.6667
        {'/', 200000, 30000, 1, 66600},
        {'/', 200000, 30000, 2, 66700},
        {'*', 12345, 10000, 2, 12300},
        {'+', 12250, 0, 2, 12200},
        {'-', 0, 12350, 0, -12400},
        {'/', 50000, 0, 0, 0},
    };
    for (const auto& l : linhas) {
        CQKCurrencyEx alvo(true, l.modo, CQKCurrencyEx());
        AplicaOperador(CQKCurrencyEx(CyBruto(l.esquerdo)), l.operador, CQKCurrencyEx(CyBruto(l.direito)), alvo);
        EXPECT_EQ(alvo.Cy().int64, l.esperado) << l.operador << " modo " << l.modo;
        EXPECT_EQ(alvo.Casas(), 2);
    }
}

TEST(AplicaOperadorEx, OtherCharactersLeaveTheTarget)
{
    for (char operador : {'%', ' ', 'x'}) {
        CQKCurrencyEx alvo(CyBruto(12345));
        // None of the four operations on 1 and 2 gives 1.2345, so an unchanged target means that
        // nothing was stored.
        AplicaOperador(CQKCurrencyEx(CyBruto(10000)), operador, CQKCurrencyEx(CyBruto(20000)), alvo);
        EXPECT_EQ(alvo.Cy().int64, 12345) << operador;
    }
}

TEST(AplicaOperadorEx, Inteiro)
{
    CQKCurrencyEx alvo(true, false, CQKCurrencyEx());
    // The integer is a plain number, not a count of ten-thousandths: 12355 * 3 = 37065, cut to
    // 37000. Had the operand been cut first, the result would be 36900.
    AplicaOperadorInteiro(CQKCurrencyEx(CyBruto(12355)), '*', 3, alvo);
    EXPECT_EQ(alvo.Cy().int64, 37000);
    AplicaOperadorInteiro(CQKCurrencyEx(CyBruto(100000)), '/', 3, alvo);
    EXPECT_EQ(alvo.Cy().int64, 33300);
    AplicaOperadorInteiro(CQKCurrencyEx(CyBruto(100000)), '/', 0, alvo);
    EXPECT_EQ(alvo.Cy().int64, 0);
}

}   // namespace
