/*
 * Converts between calendar fields and 64-bit counts of 100-ns ticks since 1601, and breaks the
 * platform clock down into local time. Both conversions out of a file time take their count from
 * ReadFileTime, which turns away null and oversized values, so the arithmetic after it works on
 * non-negative signed numbers. Results go to the caller's structure after the last check has
 * passed, and refusals leave through Fail. GetLocalTime has no result to return, so it clears its
 * output first and leaves it zeroed when the date cannot be represented.
 */
#include "platform/win/SystemTime.h"

#include "platform/win/Errors.h"
#include "platform/win/Hooks.h"

#include <cerrno>
#include <chrono>
#include <ctime>

namespace {

using namespace std::chrono;

constexpr LONGLONG kTicksPerSecond = 10'000'000;
constexpr LONGLONG kTicksPerMillisecond = 10'000;
constexpr sys_days kFileTimeOrigin = 1601y / January / 1;
// Seconds from 1 January 1601 to 1 January 1970.
constexpr LONGLONG kSecondsTo1970 = (sys_days{1970y / January / 1} - kFileTimeOrigin).count() * 86400LL;
// A count below 2^63 keeps its value when cast to LONGLONG, so quotients and remainders taken from
// it are never negative.
constexpr ULONGLONG kFirstInvalidFileTime = ULONGLONG{1} << 63;

BOOL Fail()
{
    SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    return FALSE;
}

// The 100-ns count of a file time, when there is one and it lies below 2^63.
bool ReadFileTime(const FILETIME* fileTime, LONGLONG& ticks)
{
    if (!fileTime)
        return false;
    const ULONGLONG value = qk::platform::FileTimeValue(*fileTime);
    if (value >= kFirstInvalidFileTime)
        return false;
    ticks = static_cast<LONGLONG>(value);
    return true;
}

}   // namespace

void GetLocalTime(SYSTEMTIME* lpSystemTime)
{
    if (!lpSystemTime)
        return;
    *lpSystemTime = SYSTEMTIME{};
    // Rounding down, not toward zero, keeps the milliseconds in 0 to 999 before 1970 too: -1 ms
    // gives second -1 and 999 ms.
    const auto agora = floor<milliseconds>(qk::platform::Now());
    const auto segundos = floor<seconds>(agora);
    const std::time_t momento = system_clock::to_time_t(segundos);
    std::tm local{};
    // The year must fit an unsigned 16-bit field; tm_year counts from 1900, hence the addition.
    if (!localtime_r(&momento, &local) || local.tm_year + 1900 < 1 || local.tm_year + 1900 > 65535)
        return;
    lpSystemTime->wYear = static_cast<WORD>(local.tm_year + 1900);
    lpSystemTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
    lpSystemTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    lpSystemTime->wDay = static_cast<WORD>(local.tm_mday);
    lpSystemTime->wHour = static_cast<WORD>(local.tm_hour);
    lpSystemTime->wMinute = static_cast<WORD>(local.tm_min);
    lpSystemTime->wSecond = static_cast<WORD>(local.tm_sec);
    lpSystemTime->wMilliseconds = static_cast<WORD>((agora - segundos).count());
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime)
{
    if (!lpSystemTime || !lpFileTime)
        return Fail();
    const SYSTEMTIME& st = *lpSystemTime;
    // Checked before the chrono types are built, as they cannot hold every WORD: a year of 65535
    // is beyond std::chrono::year.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wDay > 31)
        return Fail();
    const year_month_day data{year{st.wYear}, month{st.wMonth}, day{st.wDay}};
    // ok() catches days that the month lacks, such as 31 April or 29 February 1900.
    if (!data.ok() || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999)
        return Fail();
    const LONGLONG dias = (sys_days{data} - kFileTimeOrigin).count();
    // 2 January 1601, 00:00:01.500 gives 1 day and 86401 seconds, then 864,015,000,000 ticks.
    const LONGLONG segundos = dias * 86400 + st.wHour * 3600LL + st.wMinute * 60LL + st.wSecond;
    *lpFileTime = qk::platform::FileTimeOf(
        static_cast<ULONGLONG>(segundos * kTicksPerSecond + st.wMilliseconds * kTicksPerMillisecond));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime)
{
    LONGLONG ticks = 0;
    if (!lpSystemTime || !ReadFileTime(lpFileTime, ticks))
        return Fail();
    const LONGLONG segundos = ticks / kTicksPerSecond;
    const sys_days dia = kFileTimeOrigin + days{segundos / 86400};
    const year_month_day data{dia};
    const LONGLONG doDia = segundos % 86400;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(static_cast<int>(data.year()));
    st.wMonth = static_cast<WORD>(static_cast<unsigned>(data.month()));
    st.wDayOfWeek = static_cast<WORD>(weekday{dia}.c_encoding());
    st.wDay = static_cast<WORD>(static_cast<unsigned>(data.day()));
    st.wHour = static_cast<WORD>(doDia / 3600);
    st.wMinute = static_cast<WORD>(doDia % 3600 / 60);
    st.wSecond = static_cast<WORD>(doDia % 60);
    // Ticks below a millisecond are dropped: 15,009,999 ticks give second 1 and 500 ms.
    st.wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / kTicksPerMillisecond);
    *lpSystemTime = st;
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, FILETIME* lpFileTime)
{
    LONGLONG valor = 0;
    if (!lpFileTime || !ReadFileTime(lpLocalFileTime, valor))
        return Fail();
    // The local wall time read as if it were UTC, then handed to the zone as a local time:
    // the difference of the two is the zone's offset at that moment.
    const LONGLONG segundosLocais = valor / kTicksPerSecond - kSecondsTo1970;
    const std::time_t comoUtc = static_cast<std::time_t>(segundosLocais);
    std::tm partes{};
    if (!gmtime_r(&comoUtc, &partes))
        return Fail();
    // A negative flag lets mktime decide whether daylight saving applies at that date.
    partes.tm_isdst = -1;
    // mktime's -1 is also the valid moment one second before 1970, so errno, cleared here, tells
    // the two apart.
    errno = 0;
    const std::time_t utc = std::mktime(&partes);
    if (utc == static_cast<std::time_t>(-1) && errno != 0)
        return Fail();
    const LONGLONG deslocamento = segundosLocais - static_cast<LONGLONG>(utc);   // local - UTC
    // Subtracting from the full count keeps the fraction of a second. At UTC-3 the offset is
    // -10800 seconds, so 108,000,000,000 ticks are added. The 128-bit type lets a result outside
    // the range be seen and refused instead of overflowing.
    const __int128 resultado = static_cast<__int128>(valor) - static_cast<__int128>(deslocamento) * kTicksPerSecond;
    if (resultado < 0 || resultado >= static_cast<__int128>(kFirstInvalidFileTime))
        return Fail();
    *lpFileTime = qk::platform::FileTimeOf(static_cast<ULONGLONG>(resultado));
    return TRUE;
}
