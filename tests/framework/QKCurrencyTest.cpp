/*
 * Checks fixed-point money arithmetic in which a value is a count of ten-thousandths, so 12345
 * stands for 1.2345. Valor builds an operand with its number of places and its rounding choice,
 * and Cy reads the raw count back, so the tests compare exact integers. In the operator table the
 * left operand's settings shape the result; in the AplicaOperador tests the target passed in
 * supplies both the settings and the status. The table also fixes 0 as the outcome of a division
 * by zero or of a result outside the 64-bit range.
 */
#include "framework/QKCurrency.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// One more than this overflows. The lowest value is -kMaxCY - 1, so the difference row must
// subtract 2, not 1, to leave the range.
constexpr std::int64_t kMaxCY = std::numeric_limits<std::int64_t>::max();

CQKCurrency Valor(std::int64_t dezMilesimos, int casas = 4, bool arredonda = false)
{
    CQKCurrency c;
    // The count is passed as its low 32 bits and its signed high half. The shift carries the sign
    // into the high half: -1 becomes 0xFFFFFFFF and -1.
    DefineCy(static_cast<ULONG>(dezMilesimos), static_cast<LONG>(dezMilesimos >> 32), c);
    c.DefineCasas(casas);
    c.DefineArredonda(arredonda);
    return c;
}

std::int64_t Cy(const CQKCurrency& c)
{
    CY cy;
    ObtemCy(c, cy);
    return cy.int64;
}

TEST(QKCurrency, DefaultIsZeroWithFourPlacesAndNoRounding)
{
    const CQKCurrency c;
    EXPECT_EQ(Cy(c), 0);
    EXPECT_EQ(c.GetStatus(), COleCurrency::valid);
    EXPECT_EQ(c.Casas(), 4);
    EXPECT_FALSE(c.Arredondando());
}

TEST(QKCurrency, DefineCyFromHalvesKeepsStatusAndSettings)
{
    CQKCurrency c = Valor(0, 2, true);
    c.SetStatus(COleCurrency::invalid);
    // The low half is unsigned and the high half signed, so all bits set in both must join into -1
    // and not into 4294967295.
    DefineCy(0xFFFFFFFFu, -1, c);
    EXPECT_EQ(Cy(c), -1);
    DefineCy(0x00000005u, 1, c);
    EXPECT_EQ(Cy(c), (std::int64_t(1) << 32) + 5);
    // Both DefineCy calls replace only the amount; the status, places and rounding set before them
    // must survive.
    EXPECT_EQ(c.GetStatus(), COleCurrency::invalid);
    EXPECT_EQ(c.Casas(), 2);
    EXPECT_TRUE(c.Arredondando());
}

// One row per operation: left value and settings, operator, right value, expected value.
struct Caso {
    const char* nome;
    // Both operands and the expected value are in ten-thousandths; places and rounding belong to
    // the left operand and must reappear in the result.
    std::int64_t esquerdo;
    char operador;
    std::int64_t direito;
    int casas;
    bool arredonda;
    std::int64_t esperado;
};

// GoogleTest finds this by argument lookup when it prints a parameter, so a failure shows the
// row's name rather than the raw bytes of the struct.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class QKCurrencyOperador : public testing::TestWithParam<Caso> {};

TEST_P(QKCurrencyOperador, ResultAdjustedToTheLeftSettings)
{
    const auto& c = GetParam();
    const CQKCurrency esquerdo = Valor(c.esquerdo, c.casas, c.arredonda);
    // The right operand keeps the defaults of four places and no rounding, so a two-place row
    // shows that its settings do not win over the left ones.
    const CQKCurrency direito = Valor(c.direito);
    CQKCurrency r;
    switch (c.operador) {
    case '+': r = esquerdo + direito; break;
    case '-': r = esquerdo - direito; break;
    case '*': r = esquerdo * direito; break;
    case '/': r = esquerdo / direito; break;
    }
    EXPECT_EQ(Cy(r), c.esperado) << c.nome;
    EXPECT_EQ(r.Casas(), c.casas) << c.nome;
    EXPECT_EQ(r.Arredondando(), c.arredonda) << c.nome;
}

// The quotient is first rounded to four places and then adjusted: 2 / 3 gives 6667, which two
// places cut to 6600 or round to 6700. Cutting goes toward zero, so -12399 becomes -12300. A tie
// goes to the even digit: 12250 rounds to 12200, but 12350 to 12400. Test names may hold only
// letters, digits and underscores, so the generator uses the row's index instead of its text.
INSTANTIATE_TEST_SUITE_P(
    Tabela, QKCurrencyOperador,
    testing::Values(
        Caso{"10 / 3, four places", 100000, '/', 30000, 4, false, 33333},
        Caso{"10 / 3, two places", 100000, '/', 30000, 2, false, 33300},
        Caso{"2 / 3, two places, cut", 20000, '/', 30000, 2, false, 6600},
        Caso{"2 / 3, two places, rounded", 20000, '/', 30000, 2, true, 6700},
        Caso{"2 / 3, four places", 20000, '/', 30000, 4, false, 6667},
        Caso{"-2 / 3, two places, cut", -20000, '/', 30000, 2, false, -6600},
        Caso{"-2 / 3, two places, rounded", -20000, '/', 30000, 2, true, -6700},
        Caso{"1.2399 + 0, two places", 12399, '+', 0, 2, false, 12300},
        Caso{"-1.2399 + 0, two places", -12399, '+', 0, 2, false, -12300},
        Caso{"1.2399 + 0, two places, rounded", 12399, '+', 0, 2, true, 12400},
        Caso{"1.2351 - 0.0001, two places, rounded", 12351, '-', 1, 2, true, 12400},
        Caso{"1.2251 - 0.0001, two places, rounded, a tie to even", 12251, '-', 1, 2, true, 12200},
        Caso{"sum, four places", 12345, '+', 20000, 4, false, 32345},
        Caso{"difference, four places", 50000, '-', 75000, 4, false, -25000},
        Caso{"1.5 * 2.5", 15000, '*', 25000, 4, false, 37500},
        Caso{"0.0003 * 0.5, a tie", 3, '*', 5000, 4, false, 2},
        Caso{"1.2355 * 3, two places, cut", 12355, '*', 30000, 2, false, 37000},
        Caso{"1.2355 * 3, two places, rounded", 12355, '*', 30000, 2, true, 37100},
        Caso{"1.2355 * 3, four places, rounded", 12355, '*', 30000, 4, true, 37065},
        Caso{"other places keep every place", 12399, '+', 0, 3, true, 12399},
        // Results that no currency holds give 0.
        Caso{"division by zero", 50000, '/', 0, 4, false, 0},
        Caso{"zero by zero", 0, '/', 0, 2, true, 0},
        Caso{"product beyond the range", 10000000000000, '*', 10000000000000, 4, false, 0},
        Caso{"sum beyond the range", kMaxCY, '+', 1, 4, false, 0},
        Caso{"difference beyond the range", -kMaxCY, '-', 2, 4, false, 0}),
    [](const testing::TestParamInfo<Caso>& info) { return "Caso" + std::to_string(info.index); });

TEST(QKCurrency, ResultKeepsTheStatusOfTheLeftObject)
{
    CQKCurrency esquerdo = Valor(10000);
    esquerdo.SetStatus(COleCurrency::null);
    // A null status on the left does not stop the calculation: 1 * 2 still gives 20000, and the
    // status is carried along with it.
    const CQKCurrency r = esquerdo * Valor(20000);
    EXPECT_EQ(r.GetStatus(), COleCurrency::null);
    EXPECT_EQ(Cy(r), 20000);

    // The right operand's status reaches only the library's sum, whose value is taken.
    CQKCurrency direito = Valor(20000);
    direito.SetStatus(COleCurrency::invalid);
    const CQKCurrency s = Valor(10000) + direito;
    EXPECT_EQ(s.GetStatus(), COleCurrency::valid);
    // The sum of 1 and 2 is lost to the invalid right operand and reads as 0, although the
    // result's own status stays valid.
    EXPECT_EQ(Cy(s), 0);
}

TEST(QKCurrency, CopyKeepsEverySetting)
{
    CQKCurrency original = Valor(12345, 2, true);
    original.SetStatus(COleCurrency::invalid);
    const CQKCurrency copia(original);
    EXPECT_EQ(Cy(copia), 12345);
    EXPECT_EQ(copia.GetStatus(), COleCurrency::invalid);
    EXPECT_EQ(copia.Casas(), 2);
    EXPECT_TRUE(copia.Arredondando());
}

// ---- AplicaOperador ----

TEST(AplicaOperador, EachCharacterUnderTheTargetSettings)
{
    struct Linha {
        char operador;
        std::int64_t esperado;
    };
    // 2.0000 with 3.0000, into a target of two places that rounds.
    const Linha linhas[] = {{'+', 50000}, {'-', -10000}, {'*', 60000}, {'/', 6700}};
    for (const auto& l : linhas) {
        // The target starts at 999, a value no row expects, so a call that writes nothing fails.
        CQKCurrency alvo = Valor(999, 2, true);
        // The left operand asks for four places without rounding, the opposite of the target. 2 /
        // 3 must therefore end as 6700; under the left settings it would be 6667.
        AplicaOperador(Valor(20000, 4, false), l.operador, Valor(30000), alvo);
        EXPECT_EQ(Cy(alvo), l.esperado) << l.operador;
        EXPECT_EQ(alvo.Casas(), 2);
        EXPECT_TRUE(alvo.Arredondando());
    }
}

TEST(AplicaOperador, OtherCharactersLeaveTheTarget)
{
    for (char operador : {'%', ' ', '\0', 'x'}) {
        CQKCurrency alvo = Valor(12345, 2, true);
        // An unusual status makes it visible if an unknown character resets the target instead of
        // leaving it alone.
        alvo.SetStatus(COleCurrency::invalid);
        AplicaOperador(Valor(10000), operador, Valor(20000), alvo);
        EXPECT_EQ(Cy(alvo), 12345) << int(operador);
        EXPECT_EQ(alvo.GetStatus(), COleCurrency::invalid);
        EXPECT_EQ(alvo.Casas(), 2);
    }
}

TEST(AplicaOperador, TargetStatusNotTheLeftOne)
{
    CQKCurrency esquerdo = Valor(10000);
    esquerdo.SetStatus(COleCurrency::invalid);
    CQKCurrency alvo;
    AplicaOperador(esquerdo, '*', Valor(20000), alvo);
    // This differs from the plain operators, where the result takes the left operand's status.
    EXPECT_EQ(alvo.GetStatus(), COleCurrency::valid);
    EXPECT_EQ(Cy(alvo), 20000);
}

TEST(AplicaOperadorInteiro, WholeNumberAsRightOperand)
{
    struct Linha {
        const char* nome;
        char operador;
        // A whole number and not a count of ten-thousandths: 3 means 3.0000, so 12355 times 3
        // gives 37065.
        LONG direito;
        int casas;
        bool arredonda;
        std::int64_t esperado;
    };
    // Left: 1.2355 with four places; the target's settings decide the adjustment.
    const Linha linhas[] = {
        {"triples", '*', 3, 4, false, 37065},
        {"triples, two places", '*', 3, 2, false, 37000},
        {"triples, two places, rounded", '*', 3, 2, true, 37100},
        {"by 100", '/', 100, 4, false, 124},   // 0.012355
        {"plus -2", '+', -2, 4, false, -7645},
        {"by zero", '/', 0, 4, false, 0},
    };
    for (const auto& l : linhas) {
        CQKCurrency alvo = Valor(0, l.casas, l.arredonda);
        // The left operand carries two places and rounding, yet 1.2355 enters the calculation
        // uncut; the first row would otherwise not reach 37065.
        AplicaOperadorInteiro(Valor(12355, 2, true), l.operador, l.direito, alvo);
        EXPECT_EQ(Cy(alvo), l.esperado) << l.nome;
    }
}

}   // namespace
