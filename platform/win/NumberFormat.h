// Number text formatting with an explicit format, as the platform's GetNumberFormat does it
// when the caller gives every setting (the system never leans on the user's locale here).
#pragma once

#include "platform/win/OleAuto.h"
#include "platform/win/WinTypes.h"

struct NUMBERFMTA {
    UINT NumDigits;        // places after the decimal separator, 0..9
    UINT LeadingZero;      // 1: "0,5"; 0: ",5"
    UINT Grouping;         // digits per group, least significant group first: 3, 32, 30, 0 (none)
    LPSTR lpDecimalSep;
    LPSTR lpThousandSep;
    UINT NegativeOrder;    // 0 "(1,1)", 1 "-1,1", 2 "- 1,1", 3 "1,1-", 4 "1,1 -"
};

// Formats lpValue (an optional '-', digits and at most one '.') with lpFormat; places beyond
// NumDigits are rounded half away from zero on the text, and a value that rounds to zero
// loses its minus sign. Returns the characters written including the final NUL; with
// cchNumber 0 returns the size needed and writes nothing. Returns 0 when the value is not a
// number, a setting is out of range, lpFormat is null (no locale defaults here) or the
// buffer is too small.
int GetNumberFormatA(LCID Locale, DWORD dwFlags, LPCSTR lpValue, const NUMBERFMTA* lpFormat,
                     LPSTR lpNumberStr, int cchNumber);
