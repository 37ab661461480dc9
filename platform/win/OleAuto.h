// OLE Automation arithmetic on the currency (CY) and decimal (DECIMAL) types, with the
// rounding and result codes that the system's money code relies on.
//
// Rounding:
// - A double or float becomes currency as the decimal number it reads as (the shortest
//   decimal text that gives back the same double or float), rounded to four places half
//   to even: 0.00005 gives 0.0000, 0.00015 gives 0.0002, -0.00025 gives -0.0002.
// - Currency becomes an integer rounded half to even (2.5 gives 2, 3.5 gives 4).
// - A float becomes an integer rounded half to even (ties are exact in binary, so its
//   binary value and its decimal text round alike).
// - A decimal becomes currency rounded to four places half to even.
// - A double becomes a decimal with 15 significant digits (0.1 gives exactly 0.1).
// - Products and quotients of decimals keep as many places as 96 bits hold (at most 28),
//   the last one rounded half to even; products of currencies are rounded to four places
//   half to even.
//
// Results: S_OK; DISP_E_OVERFLOW when the result does not fit its type (also for NaN and
// infinities); DISP_E_DIVBYZERO for a zero divisor; E_INVALIDARG for a null output or a
// malformed decimal (scale above 28, sign other than 0 or DECIMAL_NEG). On failure the
// output is left as it was.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

using LCID = DWORD;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr DWORD LOCALE_NOUSEROVERRIDE = 0x80000000u;

// Conversions to and from currency
HRESULT VarCyFromR8(double dblIn, CY* pcyOut);
HRESULT VarCyFromR4(float fltIn, CY* pcyOut);
HRESULT VarCyFromI2(SHORT sIn, CY* pcyOut);
HRESULT VarCyFromI4(LONG lIn, CY* pcyOut);
HRESULT VarR8FromCy(CY cyIn, double* pdblOut);
HRESULT VarR4FromCy(CY cyIn, float* pfltOut);
HRESULT VarI2FromCy(CY cyIn, SHORT* psOut);
HRESULT VarI4FromCy(CY cyIn, LONG* plOut);
HRESULT VarUI2FromCy(CY cyIn, USHORT* puiOut);

// Between integer and floating types
HRESULT VarI4FromI8(LONGLONG i64In, LONG* plOut);
HRESULT VarUI2FromR4(float fltIn, USHORT* puiOut);

// Currency arithmetic
HRESULT VarCyAdd(CY cyLeft, CY cyRight, CY* pcyResult);
HRESULT VarCySub(CY cyLeft, CY cyRight, CY* pcyResult);
HRESULT VarCyMul(CY cyLeft, CY cyRight, CY* pcyResult);

// Decimal conversions and arithmetic
HRESULT VarDecFromCy(CY cyIn, DECIMAL* pdecOut);
HRESULT VarDecFromR8(double dblIn, DECIMAL* pdecOut);
HRESULT VarCyFromDec(const DECIMAL* pdecIn, CY* pcyOut);
HRESULT VarDecMul(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult);
HRESULT VarDecDiv(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult);

// Text of a currency value in the US English form ("-1234.5", "0.0001", "0"): a '.' before
// the places that are not zero, no grouping. The text is single-byte here; the locale is
// taken as US English whatever `lcid` says, which is the only one the system asks for.
HRESULT VarBstrFromCy(CY cyIn, LCID lcid, ULONG dwFlags, std::string& out);
