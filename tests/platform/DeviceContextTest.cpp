/*
 * Checks the rounding and failure values of MulDiv and the resolution answers of GetDeviceCaps,
 * calling both directly with fixed numbers.
 */
#include "platform/win/DeviceContext.h"

#include <gtest/gtest.h>

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroAndFailsWithMinusOne)
{
    struct Case {
        int numero, numerador, denominador, resultado;
    };
    // Worked as numero * numerador / denominador, so 10 * 120 / 72 is 16.67 and gives 17. In the
    // fifth row -1 is a true result, -0.5 rounded away from zero, though it equals the failure
    // value.
    const Case cases[] = {
        {12, 96, 72, 16},
        {10, 96, 72, 13},            // 13.33
        {10, 120, 72, 17},           // 16.67
        {1, 1, 2, 1},                // half: away from zero
        {-1, 1, 2, -1},
        {1, -3, 2, -2},              // -1.5
        {-3, 1, -2, 2},              // both negative
        {2147483647, 2, 2, 2147483647},   // the 64-bit intermediate
        {2147483647, 2, 1, -1},      // beyond 32 bits
        {5, 5, 0, -1},               // no denominator
        {0, 7, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.numero, c.numerador, c.denominador), c.resultado)
            << c.numero << " " << c.numerador << " " << c.denominador;
}

TEST(GetDeviceCaps, GivesTheDevicesPixelsPerInchAndTheScreensForNoDevice)
{
    // The two axes differ so that a swapped index would show.
    DeviceContext impressora{300, 600};
    EXPECT_EQ(GetDeviceCaps(&impressora, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(&impressora, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(&impressora, 12345), 0);
}

}   // namespace
