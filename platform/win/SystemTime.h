// Local time and the conversions between system times (broken-down calendar times) and file
// times (100-nanosecond intervals since 1 January 1601), with the Win32 names and results:
// TRUE on success; FALSE with the last error ERROR_INVALID_PARAMETER (Errors.h) on failure,
// the output then left as it was.
#pragma once

#include "platform/win/WinTypes.h"

// The local time of the platform clock (qk::platform::Now(), Hooks.h) in the zone of TZ, to
// the millisecond. A clock reading that the calendar cannot hold gives all fields 0.
void GetLocalTime(SYSTEMTIME* lpSystemTime);

// Fails for a field out of its range: year 1601 to 30827, month 1 to 12, a day of that month,
// hour 0 to 23, minute and second 0 to 59, milliseconds 0 to 999. The day of the week is not
// read.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime);

// Fails for a file time of 2^63 or more; the day of the week is filled in (0 = Sunday).
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime);

// A local file time as UTC, by the zone's offset at that local moment (the daylight saving
// rule of that date, not of today). Fails when the result would leave 0 to 2^63 - 1.
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, FILETIME* lpFileTime);

namespace qk::platform {

inline ULONGLONG FileTimeValue(const FILETIME& ft)
{
    return (ULONGLONG{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
}

inline FILETIME FileTimeOf(ULONGLONG value)
{
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

}   // namespace qk::platform
