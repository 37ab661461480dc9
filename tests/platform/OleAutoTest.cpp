/*
 * Checks conversions and arithmetic on currency, a 64-bit count of ten-thousandths, and on
 * decimals, a 96-bit mantissa with a scale and a sign. Small helpers build and take apart both
 * types, and tables of cases feed tests that compare the result code and the output together.
 * Outputs are filled with a marker before calls that may fail, so a failing call that writes to
 * them is noticed. Conversion from double is also compared, over many generated values, with a
 * second calculation that works on the number's text.
 */
#include "platform/win/OleAuto.h"

#include <gtest/gtest.h>

#include <ostream>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using u128 = unsigned __int128;

// As currency these limits are 922337203685477.5807 and -922337203685477.5808.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kUntouched = 777;   // what an output holds before a failing call

// Takes the raw count, not whole units: Cy(12345) is 1.2345.
CY Cy(std::int64_t v) { return CY{.int64 = v}; }

// Builds mantissa / 10^scale, with bits 64 to 95 of the mantissa in Hi32 and the rest in Lo64;
// higher bits would be cut off. The scale is not checked, which lets a test build a malformed
// decimal with scale 29.
DECIMAL Dec(u128 mantissa, int scale, bool negative = false)
{
    DECIMAL d{};
    d.scale = static_cast<std::uint8_t>(scale);
    d.sign = negative ? DECIMAL_NEG : 0;
    d.Hi32 = static_cast<std::uint32_t>(mantissa >> 64);
    d.Lo64 = static_cast<std::uint64_t>(mantissa);
    return d;
}

// Hi32 is widened before the shift, since shifting a 32-bit value by 64 is undefined.
u128 Mantissa(const DECIMAL& d) { return (u128(d.Hi32) << 64) | d.Lo64; }

// Gives 1 when k is zero or less. The largest power that fits in 128 bits is 10^38, so callers
// must stay at or below that.
u128 Pow10(int k)
{
    u128 p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

// A mantissa written in decimal digits.
u128 U(const char* digits)
{
    // C++ has no 128-bit literals, so mantissas beyond 64 bits are written as text. The characters
    // are not checked and must all be digits.
    u128 v = 0;
    for (; *digits; ++digits)
        v = v * 10 + static_cast<unsigned>(*digits - '0');
    return v;
}

// The largest decimal mantissa, 79228162514264337593543950335: 29 digits, though not every
// 29-digit number fits.
const u128 kMaxMantissa = (u128(1) << 96) - 1;

// ---- Double and float to currency ----

struct FromDoubleCase {
    double in;
    HRESULT hr;
    std::int64_t out;   // ten-thousandths when hr is S_OK
};

// GoogleTest finds this overload by the argument's type and uses it to show the case in its
// output, in place of the raw bytes of the structure.
void PrintTo(const FromDoubleCase& c, std::ostream* os) { *os << c.in; }

class CyFromR8 : public testing::TestWithParam<FromDoubleCase> {};

TEST_P(CyFromR8, RoundsToFourPlacesHalfToEven)
{
    const auto& c = GetParam();
    CY cy = Cy(kUntouched);
    EXPECT_EQ(VarCyFromR8(c.in, &cy), c.hr) << c.in;
    // On failure the output must still hold the marker, so the out column of an overflow row is
    // not looked at.
    EXPECT_EQ(cy.int64, c.hr == S_OK ? c.out : kUntouched) << c.in;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CyFromR8,
    testing::Values(
        // Ties at the fifth place go to the even fourth place.
        FromDoubleCase{0.00005, S_OK, 0}, FromDoubleCase{0.00015, S_OK, 2}, FromDoubleCase{0.00025, S_OK, 2},
        FromDoubleCase{0.00035, S_OK, 4}, FromDoubleCase{-0.00025, S_OK, -2}, FromDoubleCase{-0.00015, S_OK, -2},
        FromDoubleCase{1.00005, S_OK, 10000}, FromDoubleCase{1.00015, S_OK, 10002},
        FromDoubleCase{1.03125, S_OK, 10312},   // an exact binary tie
        FromDoubleCase{1.09375, S_OK, 10938},
        // Not ties: the nearest place.
        FromDoubleCase{0.000051, S_OK, 1}, FromDoubleCase{0.000049, S_OK, 0}, FromDoubleCase{1.23456, S_OK, 12346},
        FromDoubleCase{-1.23454, S_OK, -12345}, FromDoubleCase{10.0 / 3.0, S_OK, 33333},
        FromDoubleCase{-2.0 / 3.0, S_OK, -6667}, FromDoubleCase{0.1 * 3, S_OK, 3000}, FromDoubleCase{1e-300, S_OK, 0},
        FromDoubleCase{0.0, S_OK, 0}, FromDoubleCase{-0.0, S_OK, 0}, FromDoubleCase{123456789012.3456, S_OK, 1234567890123456},
        // The edges of the range (doubles there are 0.125 apart).
        FromDoubleCase{922337203685477.5, S_OK, 9223372036854775000},
        FromDoubleCase{-922337203685477.5, S_OK, -9223372036854775000},
        FromDoubleCase{922337203685477.625, DISP_E_OVERFLOW, 0},
        FromDoubleCase{-922337203685477.625, DISP_E_OVERFLOW, 0}, FromDoubleCase{1e15, DISP_E_OVERFLOW, 0},
        FromDoubleCase{-1e300, DISP_E_OVERFLOW, 0},
        FromDoubleCase{std::numeric_limits<double>::infinity(), DISP_E_OVERFLOW, 0},
        FromDoubleCase{std::numeric_limits<double>::quiet_NaN(), DISP_E_OVERFLOW, 0}));

// The count of ten-thousandths of a double's shortest decimal, half to even, read from its
// text digit by digit: the oracle of the test below.
std::int64_t CountOfShortestText(double value)
{
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // for example "1.5e-04" for 0.00015.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, written.ptr);
    const bool negative = text[0] == '-';
    const std::size_t e = text.find('e');
    u128 digits = 0;
    int count = 0;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.') {
            digits = digits * 10 + static_cast<unsigned>(text[i] - '0');
            ++count;
        }
    // The power of ten that turns the collected digits into ten-thousandths. "1.5e-04" gives
    // digits 15 and count 2, so -4 - 1 + 4 = -1: divide by 10. "1.234e+01" gives 1 - 3 + 4 = 2:
    // multiply 1234 by 100 to get 123400.
    const int shift = std::atoi(text.c_str() + e + 1) - (count - 1) + 4;
    u128 result = digits;
    if (shift >= 0) {
        result = digits * Pow10(shift);
    } else if (-shift > 38) {
        // A divisor above 10^38 would not fit in 128 bits. A double's shortest text has at most 17
        // digits, so the quotient would be zero anyway.
        result = 0;
    } else {
        const u128 divisor = Pow10(-shift);
        result = digits / divisor;
        const u128 rest = digits % divisor;
        // Rounds up when the rest is over half of the divisor, or exactly half with an odd
        // quotient. For 15 / 10 the quotient is 1 and the rest 5, a tie, so it becomes 2; for 25 /
        // 10 it stays 2.
        if (2 * rest > divisor || (2 * rest == divisor && (result & 1) != 0))
            ++result;
    }
    // Fits because the caller passes only values below 10^14 in size, whose counts stay within
    // about 10^18.
    const auto magnitude = static_cast<std::int64_t>(result);
    return negative ? -magnitude : magnitude;
}

// Many doubles as the currency operators make them (products and quotients of amounts of four
// places), halves of the fourth place and their neighbours, and doubles of every size up to
// 10^14: each gives the count of its shortest decimal.
TEST(CyFromR8, AgreesWithItsShortestDecimalOverManyValues)
{
    // The fixed seed makes each run draw the same numbers, so a reported difference can be
    // reproduced.
    std::mt19937_64 random(20261215);
    // Draws an amount of four places below ten million in size, with either sign, so a product of
    // two of them stays around 10^14 at most.
    const auto amount = [&] {
        const auto digits = static_cast<std::int64_t>(random() % 100000000000ull);
        return static_cast<double>((random() & 1) ? -digits : digits) / 1e4;
    };
    std::vector<double> values;
    for (int i = 0; i < 50000; ++i) {
        const double a = amount();
        const double b = amount();
        values.push_back(a * b);
        values.push_back(b != 0 ? a / b : a);
        values.push_back(a * 100 / (b != 0 ? b : 1));
        // A whole count plus one half, scaled to currency, lands on a rounding tie. The doubles
        // just below and just above it are added too, because there the result must go to the
        // nearer side and not to the even one.
        const double half = (static_cast<double>(random() % 10000000000ull) + 0.5) / 1e4;
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
        // Up to 53 random bits scaled by 2^-103 to 2^-4, which reaches from tiny values to about
        // 5.6 * 10^14; the larger ones are skipped below.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 100) - 103));
    }
    int differ = 0;
    for (const double value : values) {
        if (std::fabs(value) >= 1e14)
            continue;
        CY cy{};
        ASSERT_EQ(VarCyFromR8(value, &cy), S_OK) << value;
        // Counts each difference but describes only the first five, so a broad failure does not
        // flood the output.
        if (cy.int64 != CountOfShortestText(value) && ++differ <= 5)
            ADD_FAILURE() << std::setprecision(17) << value << " gives " << cy.int64 << ", its text "
                          << CountOfShortestText(value);
    }
    EXPECT_EQ(differ, 0);
}

TEST(CyFromR4, FloatReadsAsItsOwnShortestDecimal)
{
    struct Case {
        float in;
        HRESULT hr;
        std::int64_t out;
    };
    // The 0.00025f row tells the two readings apart: widened to double it is about
    // 0.0002500000119, which would round up to 3, while as a float it reads 0.00025, a tie that
    // goes to 2.
    const Case cases[] = {
        {12.34f, S_OK, 123400},   // 12.340000152... as a double, 12.34 as a float
        {1234.0f / 100.0f, S_OK, 123400},
        {0.00025f, S_OK, 2},      // a tie as a float
        {-0.00015f, S_OK, -2},
        {1e20f, DISP_E_OVERFLOW, 0},
    };
    for (const auto& c : cases) {
        CY cy = Cy(kUntouched);
        EXPECT_EQ(VarCyFromR4(c.in, &cy), c.hr) << c.in;
        EXPECT_EQ(cy.int64, c.hr == S_OK ? c.out : kUntouched) << c.in;
    }
}

TEST(CyFromInteger, WholeUnits)
{
    CY cy;
    ASSERT_EQ(VarCyFromI2(-32768, &cy), S_OK);
    EXPECT_EQ(cy.int64, -327680000);
    ASSERT_EQ(VarCyFromI4(std::numeric_limits<LONG>::min(), &cy), S_OK);
    // The smallest LONG is widened before it is multiplied, since the product, -21474836480000,
    // needs more than 32 bits.
    EXPECT_EQ(cy.int64, std::int64_t(std::numeric_limits<LONG>::min()) * 10000);
    ASSERT_EQ(VarCyFromI4(3, &cy), S_OK);
    EXPECT_EQ(cy.int64, 30000);
}

// ---- Currency to double, float and integers ----

TEST(R8FromCy, NearestDouble)
{
    // Each count pairs with the text at the same index below. The last one is 2^53 + 1, which no
    // double holds exactly, so turning the count into a double before dividing by 10000 would
    // round twice.
    const std::int64_t cases[] = {12345, -1, 0, 33333, kMax, kMin, 9007199254740993};
    const char* texts[] = {"1.2345", "-0.0001", "0", "3.3333", "922337203685477.5807",
                           "-922337203685477.5808", "900719925474.0993"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        double d = 0;
        ASSERT_EQ(VarR8FromCy(Cy(cases[i]), &d), S_OK);
        // strtod reads the exact decimal text and rounds once, so exact equality is the right
        // comparison here; strtof does the same for float below.
        EXPECT_EQ(d, std::strtod(texts[i], nullptr)) << texts[i];
        float f = 0;
        ASSERT_EQ(VarR4FromCy(Cy(cases[i]), &f), S_OK);
        EXPECT_EQ(f, std::strtof(texts[i], nullptr)) << texts[i];
    }
}

struct ToIntegerCase {
    std::int64_t in;
    HRESULT hr;
    LONG out;
};

void PrintTo(const ToIntegerCase& c, std::ostream* os) { *os << c.in; }

class I4FromCy : public testing::TestWithParam<ToIntegerCase> {};

TEST_P(I4FromCy, RoundsHalfToEven)
{
    const auto& c = GetParam();
    // The marker 777 fits in a LONG as well, so it serves here too.
    LONG l = kUntouched;
    EXPECT_EQ(VarI4FromCy(Cy(c.in), &l), c.hr) << c.in;
    EXPECT_EQ(l, c.hr == S_OK ? c.out : kUntouched) << c.in;
}

// The range is checked after rounding. 2147483647.4999 rounds down and fits, while 2147483647.5 is
// a tie whose even neighbour, 2147483648, overflows. On the negative side the even neighbour of
// -2147483648.5 is the minimum itself, so that tie is accepted and only a value beyond it fails.
INSTANTIATE_TEST_SUITE_P(
    Table, I4FromCy,
    testing::Values(ToIntegerCase{25000, S_OK, 2}, ToIntegerCase{35000, S_OK, 4}, ToIntegerCase{-25000, S_OK, -2},
                    ToIntegerCase{-35000, S_OK, -4}, ToIntegerCase{5000, S_OK, 0}, ToIntegerCase{15000, S_OK, 2},
                    ToIntegerCase{25001, S_OK, 3}, ToIntegerCase{24999, S_OK, 2}, ToIntegerCase{-5001, S_OK, -1},
                    ToIntegerCase{21474836474999, S_OK, 2147483647},
                    ToIntegerCase{21474836475000, DISP_E_OVERFLOW, 0},
                    ToIntegerCase{-21474836485000, S_OK, std::numeric_limits<LONG>::min()},   // even: stays in
                    ToIntegerCase{-21474836485001, DISP_E_OVERFLOW, 0}, ToIntegerCase{kMax, DISP_E_OVERFLOW, 0},
                    ToIntegerCase{kMin, DISP_E_OVERFLOW, 0}));

TEST(I2FromCy, RoundsHalfToEvenWithinSixteenBits)
{
    struct Case {
        std::int64_t in;
        HRESULT hr;
        SHORT out;
    };
    // The limits are not symmetric: 32767.5 goes to the even 32768 and overflows, while -32768.5
    // goes to the even -32768 and fits.
    const Case cases[] = {
        {327665000, S_OK, 32766},   // 32766.5
        {327675000, DISP_E_OVERFLOW, 0},
        {-327685000, S_OK, -32768},
        {-327695000, DISP_E_OVERFLOW, 0},
        {-15000, S_OK, -2},
    };
    for (const auto& c : cases) {
        SHORT s = 77;
        EXPECT_EQ(VarI2FromCy(Cy(c.in), &s), c.hr) << c.in;
        EXPECT_EQ(s, c.hr == S_OK ? c.out : 77) << c.in;
    }
}

TEST(UI2FromCy, RoundsHalfToEvenWithinSixteenUnsignedBits)
{
    struct Case {
        std::int64_t in;
        HRESULT hr;
        USHORT out;
    };
    // Small negatives are accepted when they round to zero: -0.5 is a tie that goes to 0, but
    // -0.5001 rounds to -1 and overflows. At the top, 65534.5 goes to the even 65534, and 65535.5
    // would become 65536.
    const Case cases[] = {
        {25000, S_OK, 2},         {35000, S_OK, 4},        {14999, S_OK, 1},     {15000, S_OK, 2},
        {-5000, S_OK, 0},         {-5001, DISP_E_OVERFLOW, 0}, {-10000, DISP_E_OVERFLOW, 0},
        {655345000, S_OK, 65534}, {655354999, S_OK, 65535}, {655355000, DISP_E_OVERFLOW, 0},
        {kMax, DISP_E_OVERFLOW, 0}, {kMin, DISP_E_OVERFLOW, 0},
    };
    for (const auto& c : cases) {
        USHORT us = 77;
        EXPECT_EQ(VarUI2FromCy(Cy(c.in), &us), c.hr) << c.in;
        EXPECT_EQ(us, c.hr == S_OK ? c.out : 77) << c.in;
    }
    EXPECT_EQ(VarUI2FromCy(Cy(1), nullptr), E_INVALIDARG);
}

TEST(UI2FromR4, RoundsHalfToEvenWithinSixteenUnsignedBits)
{
    struct Case {
        float in;
        HRESULT hr;
        USHORT out;
    };
    // 2.4999998f and -0.50000006f are the floats next to 2.5 and -0.5. They check that a value one
    // step from a tie is not treated as one: the first gives 2 by being nearer, the second gives
    // -1 and overflows.
    const Case cases[] = {
        {2.5f, S_OK, 2},
        {3.5f, S_OK, 4},
        {2.4999998f, S_OK, 2},
        {0.5f, S_OK, 0},
        {-0.5f, S_OK, 0},
        {-0.0f, S_OK, 0},
        {-0.50000006f, DISP_E_OVERFLOW, 0},
        {65534.5f, S_OK, 65534},
        {65535.4f, S_OK, 65535},
        {65535.5f, DISP_E_OVERFLOW, 0},
        {1e10f, DISP_E_OVERFLOW, 0},
        {std::numeric_limits<float>::infinity(), DISP_E_OVERFLOW, 0},
        {std::numeric_limits<float>::quiet_NaN(), DISP_E_OVERFLOW, 0},
    };
    for (const auto& c : cases) {
        USHORT us = 77;
        EXPECT_EQ(VarUI2FromR4(c.in, &us), c.hr) << c.in;
        EXPECT_EQ(us, c.hr == S_OK ? c.out : 77) << c.in;
    }
    EXPECT_EQ(VarUI2FromR4(1.0f, nullptr), E_INVALIDARG);
}

TEST(I4FromI8, WithinThirtyTwoBitsOrOverflow)
{
    struct Case {
        LONGLONG in;
        HRESULT hr;
    };
    const Case cases[] = {
        {0, S_OK},
        {2147483647, S_OK},
        {-2147483647 - 1, S_OK},
        {2147483648, DISP_E_OVERFLOW},
        {-2147483649, DISP_E_OVERFLOW},
        {kMax, DISP_E_OVERFLOW},
        {kMin, DISP_E_OVERFLOW},
    };
    for (const auto& c : cases) {
        LONG out = 77;
        EXPECT_EQ(VarI4FromI8(c.in, &out), c.hr) << c.in;
        // Nothing is rounded in this conversion, so a successful result equals the input and the
        // table needs no column for it.
        EXPECT_EQ(out, c.hr == S_OK ? c.in : 77) << c.in;
    }
    EXPECT_EQ(VarI4FromI8(1, nullptr), E_INVALIDARG);
}

// ---- Currency arithmetic ----

struct CyOperationCase {
    // The operation is a function pointer, so a single test body can drive addition, subtraction
    // and multiplication. Operands and result are raw counts of ten-thousandths.
    const char* name;
    HRESULT (*operation)(CY, CY, CY*);
    std::int64_t left, right;
    HRESULT hr;
    std::int64_t out;
};
void PrintTo(const CyOperationCase& c, std::ostream* os) { *os << c.name; }


class CyArithmetic : public testing::TestWithParam<CyOperationCase> {};

TEST_P(CyArithmetic, ExactOrOverflow)
{
    const auto& c = GetParam();
    CY cy = Cy(kUntouched);
    EXPECT_EQ(c.operation(Cy(c.left), Cy(c.right), &cy), c.hr) << c.name;
    EXPECT_EQ(cy.int64, c.hr == S_OK ? c.out : kUntouched) << c.name;
}

// Multiplying two counts gives eight places, so the product is divided by 10000 and rounded: 12345
// * 12345 = 152399025 becomes 15239.9025, then 15240. The product needs more than 64 bits even
// when the result fits, as in the minimum times one. The minimum times minus one, and zero minus
// the minimum, would both be 2^63, one above the maximum.
INSTANTIATE_TEST_SUITE_P(
    Table, CyArithmetic,
    testing::Values(
        CyOperationCase{"add", VarCyAdd, 12345, -345, S_OK, 12000},
        CyOperationCase{"add to the maximum", VarCyAdd, kMax - 1, 1, S_OK, kMax},
        CyOperationCase{"add beyond the maximum", VarCyAdd, kMax, 1, DISP_E_OVERFLOW, 0},
        CyOperationCase{"add below the minimum", VarCyAdd, kMin, -1, DISP_E_OVERFLOW, 0},
        CyOperationCase{"subtract", VarCySub, 10000, 25000, S_OK, -15000},
        CyOperationCase{"subtract to the minimum", VarCySub, -1, kMax, S_OK, kMin},
        CyOperationCase{"subtract below the minimum", VarCySub, kMin, 1, DISP_E_OVERFLOW, 0},
        CyOperationCase{"subtract the minimum", VarCySub, 0, kMin, DISP_E_OVERFLOW, 0},
        CyOperationCase{"multiply", VarCyMul, 15000, 25000, S_OK, 37500},             // 1.5 * 2.5
        CyOperationCase{"multiply, rounded", VarCyMul, 12345, 12345, S_OK, 15240},    // 1.52399025
        CyOperationCase{"multiply, tie down", VarCyMul, 1, 5000, S_OK, 0},            // 0.00005
        CyOperationCase{"multiply, tie up", VarCyMul, 3, 5000, S_OK, 2},              // 0.00015
        CyOperationCase{"multiply, negative tie", VarCyMul, -5, 5000, S_OK, -2},      // -0.00025
        CyOperationCase{"multiply, signs", VarCyMul, -20000, -30000, S_OK, 60000},
        CyOperationCase{"multiply the maximum by one", VarCyMul, kMax, 10000, S_OK, kMax},
        CyOperationCase{"multiply the minimum by one", VarCyMul, kMin, 10000, S_OK, kMin},
        CyOperationCase{"multiply the minimum by minus one", VarCyMul, kMin, -10000, DISP_E_OVERFLOW, 0},
        CyOperationCase{"multiply beyond the range", VarCyMul, 1000000000000, 1000000000000, DISP_E_OVERFLOW, 0}),
    [](const testing::TestParamInfo<CyOperationCase>& info) { return "Case" + std::to_string(info.index); });

TEST(CyArithmetic, NullResultIsRefused)
{
    EXPECT_EQ(VarCyAdd(Cy(1), Cy(1), nullptr), E_INVALIDARG);
    EXPECT_EQ(VarCyMul(Cy(1), Cy(1), nullptr), E_INVALIDARG);
    EXPECT_EQ(VarCyFromR8(1.0, nullptr), E_INVALIDARG);
    EXPECT_EQ(VarR8FromCy(Cy(1), nullptr), E_INVALIDARG);
    // The decimal call is given null operands as well as a null result, and still answers with an
    // error code.
    EXPECT_EQ(VarDecMul(nullptr, nullptr, nullptr), E_INVALIDARG);
}

// ---- Decimal ----

TEST(DecFromR8, FifteenSignificantDigits)
{
    struct Case {
        double in;
        u128 mantissa;
        int scale;
        bool negative;
    };
    // The value is rounded to 15 significant digits and trailing zeros are dropped, so -2.5 is 25
    // with scale 1. 123456789.123456789 keeps nine whole digits and six places. 1e-30 lies below
    // the 28th place and becomes a plain zero, while 1.5e-27 just fits as 15 with scale 28.
    const Case cases[] = {
        {0.1, 1, 1, false},
        {1.0 / 3.0, 333333333333333, 15, false},
        {-2.5, 25, 1, true},
        {123456789.123456789, 123456789123457, 6, false},
        {1e20, Pow10(20), 0, false},
        {0.0, 0, 0, false},
        {1e-30, 0, 0, false},
        {1.5e-27, 15, 28, false},
        {7.9e28, 79 * Pow10(27), 0, false},
    };
    for (const auto& c : cases) {
        DECIMAL d;
        ASSERT_EQ(VarDecFromR8(c.in, &d), S_OK) << c.in;
        EXPECT_TRUE(Mantissa(d) == c.mantissa) << c.in;
        EXPECT_EQ(d.scale, c.scale) << c.in;
        EXPECT_EQ(d.sign, c.negative ? DECIMAL_NEG : 0) << c.in;
    }
    // The mantissa 5 marks the output, which both failing calls must leave as it is. The limit is
    // about 7.92e28, so 7.9e28 passes above and 8e28 overflows.
    DECIMAL d = Dec(5, 0);
    EXPECT_EQ(VarDecFromR8(8e28, &d), DISP_E_OVERFLOW);
    EXPECT_EQ(VarDecFromR8(std::numeric_limits<double>::quiet_NaN(), &d), DISP_E_OVERFLOW);
    EXPECT_TRUE(Mantissa(d) == 5);
}

TEST(DecFromCy, FourPlaces)
{
    DECIMAL d;
    ASSERT_EQ(VarDecFromCy(Cy(kMin), &d), S_OK);
    // The size of the minimum is 2^63, which a signed 64-bit number cannot hold; the sign is kept
    // apart, so the mantissa can.
    EXPECT_TRUE(Mantissa(d) == u128(1) << 63);
    EXPECT_EQ(d.scale, 4);
    EXPECT_EQ(d.sign, DECIMAL_NEG);
}

struct CyFromDecCase {
    u128 mantissa;
    int scale;
    bool negative;
    HRESULT hr;
    std::int64_t out;
};

// The stream has no 128-bit output, so only the low 64 bits of the mantissa are shown. This
// affects the label of a wide case, not its comparison.
void PrintTo(const CyFromDecCase& c, std::ostream* os)
{
    *os << (c.negative ? "-" : "") << static_cast<unsigned long long>(c.mantissa) << "e-" << c.scale;
}

class CyFromDec : public testing::TestWithParam<CyFromDecCase> {};

TEST_P(CyFromDec, RoundsToFourPlacesHalfToEven)
{
    const auto& c = GetParam();
    const DECIMAL d = Dec(c.mantissa, c.scale, c.negative);
    CY cy = Cy(kUntouched);
    EXPECT_EQ(VarCyFromDec(&d, &cy), c.hr);
    EXPECT_EQ(cy.int64, c.hr == S_OK ? c.out : kUntouched);
}

// The last kept place is decided by the digits after it: ...5807.49 ten-thousandths rounds down to
// the maximum, while ...5807.50 is a tie whose even neighbour is one too large. For the same
// reason a mantissa of 2^63 with four places is accepted only with a minus sign.
INSTANTIATE_TEST_SUITE_P(
    Table, CyFromDec,
    testing::Values(CyFromDecCase{5, 5, false, S_OK, 0},        // 0.00005
                    CyFromDecCase{15, 5, false, S_OK, 2},       // 0.00015
                    CyFromDecCase{25, 5, true, S_OK, -2},       // -0.00025
                    CyFromDecCase{250001, 9, false, S_OK, 3},   // 0.000250001
                    CyFromDecCase{12, 0, false, S_OK, 120000},
                    CyFromDecCase{U("3333333333333333333333333333"), 28, false, S_OK, 3333},
                    CyFromDecCase{U("6666666666666666666666666667"), 28, true, S_OK, -6667},
                    CyFromDecCase{u128(1) << 63, 4, true, S_OK, kMin},
                    CyFromDecCase{u128(1) << 63, 4, false, DISP_E_OVERFLOW, 0},
                    CyFromDecCase{U("922337203685477580749"), 6, false, S_OK, kMax},
                    CyFromDecCase{U("922337203685477580750"), 6, false, DISP_E_OVERFLOW, 0},
                    CyFromDecCase{kMaxMantissa, 0, false, DISP_E_OVERFLOW, 0}));

TEST(CyFromDec, MalformedDecimalIsRefused)
{
    CY cy = Cy(kUntouched);
    // A decimal has at most 28 places, so scale 29 is malformed. The sign byte below is neither 0
    // nor DECIMAL_NEG, which is refused as well.
    DECIMAL d = Dec(1, 29);
    EXPECT_EQ(VarCyFromDec(&d, &cy), E_INVALIDARG);
    d = Dec(1, 0);
    d.sign = 0x01;
    EXPECT_EQ(VarCyFromDec(&d, &cy), E_INVALIDARG);
    EXPECT_EQ(VarCyFromDec(nullptr, &cy), E_INVALIDARG);
    EXPECT_EQ(cy.int64, kUntouched);
}

// Expected results give mantissa and scale apart, because 30 with scale 1 and 3 with scale 0 are
// equal in value but differ as stored decimals, and the tests tell them apart.
struct DecOperationCase {
    const char* name;
    DECIMAL left, right;
    HRESULT hr;
    u128 mantissa;
    int scale;
    bool negative;
};
void PrintTo(const DecOperationCase& c, std::ostream* os) { *os << c.name; }


void ExpectDecimal(const DECIMAL& d, const DecOperationCase& c)
{
    EXPECT_TRUE(Mantissa(d) == c.mantissa) << c.name;
    EXPECT_EQ(d.scale, c.scale) << c.name;
    EXPECT_EQ(d.sign, c.negative ? DECIMAL_NEG : 0) << c.name;
}

class DecMul : public testing::TestWithParam<DecOperationCase> {};

TEST_P(DecMul, KeepsThePlacesThatFit)
{
    const auto& c = GetParam();
    // The marker goes in as a mantissa with scale 0, so a call that fails can be checked for
    // leaving its output alone.
    DECIMAL d = Dec(kUntouched, 0);
    EXPECT_EQ(VarDecMul(&c.left, &c.right, &d), c.hr) << c.name;
    if (c.hr == S_OK)
        ExpectDecimal(d, c);
    else
        EXPECT_TRUE(Mantissa(d) == kUntouched) << c.name;
}

// A product has the sum of both scales and keeps its trailing zeros: 1.5 * -2 is -30 with scale 1.
// A zero result loses both scale and sign. The wide product could not keep 28 places, since
// 62.77... would need a mantissa near 6.3 * 10^29, so it keeps 27.
INSTANTIATE_TEST_SUITE_P(
    Table, DecMul,
    testing::Values(
        DecOperationCase{"plain", Dec(15, 1), Dec(25, 1), S_OK, 375, 2, false},
        DecOperationCase{"signs", Dec(15, 1), Dec(2, 0, true), S_OK, 30, 1, true},
        DecOperationCase{"zero", Dec(0, 3), Dec(7, 2, true), S_OK, 0, 0, false},
        // 7.9228162514264337593543950335 squared is 62.771017353866807638357894230492...
        DecOperationCase{"wide product", Dec(kMaxMantissa, 28), Dec(kMaxMantissa, 28), S_OK,
                         U("62771017353866807638357894230"), 27, false},
        // Scale above 28: the last places go, rounded half to even (0.5E-28 is a tie).
        DecOperationCase{"tie beyond 28 places", Dec(5, 14), Dec(1, 15), S_OK, 0, 0, false},
        DecOperationCase{"beyond 28 places", Dec(15, 14), Dec(1, 15), S_OK, 2, 28, false},
        DecOperationCase{"overflow", Dec(kMaxMantissa, 0), Dec(2, 0), DISP_E_OVERFLOW, 0, 0, false}),
    [](const testing::TestParamInfo<DecOperationCase>& info) { return "Case" + std::to_string(info.index); });

class DecDiv : public testing::TestWithParam<DecOperationCase> {};

// Follows the same pattern as the multiplication test: the full decimal is compared on success,
// and only the untouched marker on failure.
TEST_P(DecDiv, KeepsThePlacesThatFit)
{
    const auto& c = GetParam();
    DECIMAL d = Dec(kUntouched, 0);
    EXPECT_EQ(VarDecDiv(&c.left, &c.right, &d), c.hr) << c.name;
    if (c.hr == S_OK)
        ExpectDecimal(d, c);
    else
        EXPECT_TRUE(Mantissa(d) == kUntouched) << c.name;
}

// A quotient keeps as many places as fit, up to 28: 1 / 3 gets all 28, but 100 / 3 only 27, as one
// more would exceed 96 bits. Exact quotients come out short: 10.0000 / 4.0000 is 25 with scale 1,
// unlike a product, which keeps its zeros. The largest mantissa divided by 0.1 is ten times too
// large even without places.
INSTANTIATE_TEST_SUITE_P(
    Table, DecDiv,
    testing::Values(
        DecOperationCase{"one third", Dec(1, 0), Dec(3, 0), S_OK, U("3333333333333333333333333333"), 28, false},
        DecOperationCase{"two thirds", Dec(2, 0), Dec(3, 0), S_OK, U("6666666666666666666666666667"), 28, false},
        DecOperationCase{"hundred thirds", Dec(100, 0), Dec(3, 0), S_OK, U("33333333333333333333333333333"), 27,
                         false},
        DecOperationCase{"exact", Dec(100000, 4), Dec(40000, 4), S_OK, 25, 1, false},
        DecOperationCase{"signs", Dec(7, 0, true), Dec(2, 0), S_OK, 35, 1, true},
        DecOperationCase{"by a fraction", Dec(1, 0), Dec(1, 28), S_OK, Pow10(28), 0, false},
        DecOperationCase{"zero dividend", Dec(0, 5), Dec(3, 0), S_OK, 0, 0, false},
        DecOperationCase{"by zero", Dec(5, 0), Dec(0, 4), DISP_E_DIVBYZERO, 0, 0, false},
        DecOperationCase{"overflow", Dec(kMaxMantissa, 0), Dec(1, 1), DISP_E_OVERFLOW, 0, 0, false}),
    [](const testing::TestParamInfo<DecOperationCase>& info) { return "Case" + std::to_string(info.index); });

// ---- Text ----

TEST(BstrFromCy, UsEnglishText)
{
    struct Case {
        std::int64_t in;
        const char* text;
    };
    // Trailing zeros and an unneeded decimal point are dropped, so 100000 is "10" and -12345000 is
    // "-1234.5". A zero is written before the point, and thousands are not grouped.
    const Case cases[] = {
        {0, "0"},           {12345, "1.2345"},   {-12345000, "-1234.5"}, {1, "0.0001"},
        {-1, "-0.0001"},    {100000, "10"},      {12345678910, "1234567.891"},
        {kMax, "922337203685477.5807"},          {kMin, "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        // Starts with other text to show that the result replaces the string and is not appended
        // to it.
        std::string text = "x";
        ASSERT_EQ(VarBstrFromCy(Cy(c.in), 1033, LOCALE_NOUSEROVERRIDE, text), S_OK);
        EXPECT_EQ(text, c.text);
    }
}

}   // namespace
