/*
 * Answers resolution queries from a context's two stored values and scales integers with rounding.
 */
#include "platform/win/DeviceContext.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

int GetDeviceCaps(HDC hdc, int index)
{
    static const DeviceContext screen;
    const DeviceContext& device = hdc ? *hdc : screen;
    switch (index) {
    case LOGPIXELSX:
        return device.logPixelsX;
    case LOGPIXELSY:
        return device.logPixelsY;
    default:
        return 0;
    }
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product of two 32-bit values fits in 64 bits, so nothing overflows before the division.
    const std::int64_t product = std::int64_t{number} * numerator;
    // Adding half the divisor rounds the truncating division: 7 × 1 ÷ 2 gives (7 + 1) / 2 = 4. The
    // sign is put back afterwards, so -7 gives -4.
    const std::int64_t magnitude = (std::llabs(product) + std::llabs(std::int64_t{denominator}) / 2) /
                                   std::llabs(std::int64_t{denominator});
    const std::int64_t result = (product < 0) != (denominator < 0) ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}
