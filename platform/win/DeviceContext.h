// Device contexts, as far as the system measures them: the logical pixels per inch of a
// device. There is no drawing here.
#pragma once

#include "platform/win/WinTypes.h"

struct DeviceContext {
    int logPixelsX = 96;
    int logPixelsY = 96;
};
using HDC = DeviceContext*;

constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// A capability of the device; a null context is the screen (96 pixels per inch both ways).
// An index this layer does not know gives 0.
int GetDeviceCaps(HDC hdc, int index);

// number × numerator ÷ denominator with a 64-bit intermediate, rounded half away from zero;
// -1 for a zero denominator or a result beyond 32 bits.
int MulDiv(int number, int numerator, int denominator);
