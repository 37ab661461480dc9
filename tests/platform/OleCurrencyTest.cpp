/*
 * Checks the raw 64-bit amount and the status that COleCurrency gives by default and after adding
 * or subtracting, with Currency() building the operands for a table of valid, null, invalid and
 * overflowing pairs.
 */
#include "platform/win/OleCurrency.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

COleCurrency Currency(std::int64_t v, COleCurrency::CurrencyStatus status = COleCurrency::valid)
{
    COleCurrency c(CY{.int64 = v});
    c.SetStatus(status);
    return c;
}

TEST(OleCurrency, DefaultIsValidZero)
{
    const COleCurrency c;
    EXPECT_EQ(c.m_cur.int64, 0);
    EXPECT_EQ(c.GetStatus(), COleCurrency::valid);
}

TEST(OleCurrency, SumAndDifferenceWithStatus)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        COleCurrency left, right;
        bool add;
        COleCurrency::CurrencyStatus status;
        std::int64_t value;
    };
    // Amounts count ten-thousandths, so 15000 less -5000 is 1.5 + 0.5 and gives 20000. With an
    // invalid left and a null right the result is null. A result that is not valid holds 0, also
    // when kMax + 1 or kMin - 1 does not fit.
    const Case cases[] = {
        {Currency(15000), Currency(-5000), true, COleCurrency::valid, 10000},
        {Currency(15000), Currency(-5000), false, COleCurrency::valid, 20000},
        {Currency(1, COleCurrency::null), Currency(2), true, COleCurrency::null, 0},
        {Currency(1), Currency(2, COleCurrency::invalid), true, COleCurrency::invalid, 0},
        {Currency(1, COleCurrency::invalid), Currency(2, COleCurrency::null), false, COleCurrency::null, 0},
        {Currency(kMax), Currency(1), true, COleCurrency::invalid, 0},
        {Currency(kMin), Currency(1), false, COleCurrency::invalid, 0},
    };
    for (const auto& c : cases) {
        const COleCurrency r = c.add ? c.left + c.right : c.left - c.right;
        EXPECT_EQ(r.GetStatus(), c.status);
        EXPECT_EQ(r.m_cur.int64, c.value);
    }
}

}   // namespace
