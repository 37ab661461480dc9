// Arredonda, Trunca and the value functions built on them compared with the reference
// implementation they replaced (ArredondaReferencia.h: the twelve-decimal text printed once
// by Trunca and once more by Arredonda, read back with the C library's strtod), over a
// million values of every kind: bit for bit the same results.
#include "framework/Arredonda.h"
#include "tests/framework/ArredondaReferencia.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>

namespace {

using qk::test::ArredondaReferencia;
using qk::test::TruncaReferencia;

// ---- The values ------------------------------------------------------------------------

// Amounts as reports hold them (cents and fractions, ties of every decimal), values around
// the powers of ten, tiny and huge magnitudes, exact ties of the twelve-decimal text, and any
// bit pattern at all.
double Valor(std::mt19937_64& gerador, int tipo)
{
    std::uniform_int_distribution<std::int64_t> centavos(-10'000'000'000'000, 10'000'000'000'000);
    std::uniform_int_distribution<int> casas(0, 12);
    std::uniform_real_distribution<double> expoente(-20.0, 20.0);
    switch (tipo) {
    case 0: return static_cast<double>(centavos(gerador)) / 100.0;
    case 1: {
        // A tie at some decimal: ...5 at the position after the kept digits.
        const int c = casas(gerador);
        return (static_cast<double>(centavos(gerador) % 1'000'000'000) * 10.0 + 5.0) / std::pow(10.0, c + 1);
    }
    case 2: {
        const double base = std::pow(10.0, casas(gerador));
        return std::nextafter(base, gerador() & 1 ? 0.0 : 1e300) * (gerador() & 1 ? -1.0 : 1.0);
    }
    case 3: return std::pow(10.0, expoente(gerador)) * (gerador() & 1 ? -1.0 : 1.0);
    case 4: return std::pow(10.0, expoente(gerador) * 15.0);
    case 5: {
        // An odd number over a power of two: its thirteenth decimal may be an exact tie.
        const auto impar = static_cast<double>(2 * (gerador() % 1'000'000) + 1);
        return impar / static_cast<double>(std::uint64_t{1} << (gerador() % 48)) * (gerador() & 1 ? -1.0 : 1.0);
    }
    default: return std::bit_cast<double>(gerador());
    }
}

bool Iguais(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(ArredondaReferencia, AMillionValuesRoundAndCutAsTheReferenceDoes)
{
    std::mt19937_64 gerador(20261214);
    std::uniform_int_distribution<int> tipos(0, 6);
    std::uniform_int_distribution<int> decimais(-1, 13);
    int diferencas = 0;
    for (int i = 0; i < 1'000'000 && diferencas < 10; ++i) {
        const double x = Valor(gerador, tipos(gerador));
        const auto n = static_cast<SHORT>(decimais(gerador));
        const double arredondado = Arredonda(x, n);
        const double cortado = Trunca(x, n);
        if (!Iguais(arredondado, ArredondaReferencia(x, n)) || !Iguais(cortado, TruncaReferencia(x, n))) {
            ++diferencas;
            ADD_FAILURE() << "x=" << std::hexfloat << x << " n=" << n;
        }
    }
    EXPECT_EQ(diferencas, 0);
}

TEST(ArredondaReferencia, TheValueFunctionsMatchOnSumsProductsAndQuotients)
{
    std::mt19937_64 gerador(7);
    std::uniform_int_distribution<int> tipos(0, 4);
    std::uniform_int_distribution<int> decimais(0, 12);
    for (int i = 0; i < 100'000; ++i) {
        const double a = Valor(gerador, tipos(gerador));
        const double b = Valor(gerador, tipos(gerador));
        const auto n = static_cast<SHORT>(decimais(gerador));
        ASSERT_TRUE(Iguais(SomaArredondada(a, b, n), ArredondaReferencia(a + b, n))) << a << " " << b << " " << n;
        ASSERT_TRUE(Iguais(MultiplicaArredondada(a, b, n), ArredondaReferencia(a * b, n))) << a << " " << b;
        if (b != 0.0) {
            ASSERT_TRUE(Iguais(DivideArredondada(a, b, n), ArredondaReferencia(a / b, n))) << a << " " << b;
        }
    }
}

TEST(ArredondaReferencia, InfinitiesAndNansMatch)
{
    for (const double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), -0.0})
        for (SHORT n = 0; n <= 12; ++n) {
            EXPECT_TRUE(Iguais(Arredonda(x, n), ArredondaReferencia(x, n))) << x << " " << n;
            EXPECT_TRUE(Iguais(Trunca(x, n), TruncaReferencia(x, n))) << x << " " << n;
        }
}

}   // namespace
