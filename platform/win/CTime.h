// The class library's time value: a count of seconds since 1 January 1970 (UTC), built from
// and broken down into the local calendar of TZ.
#pragma once

#include "platform/win/WinTypes.h"

#include <ctime>

class CTime {
public:
    CTime() noexcept : m_time(0) {}
    explicit CTime(LONGLONG time) noexcept : m_time(time) {}
    // A local calendar time; nDST < 0 lets the zone decide whether daylight saving applies,
    // 0 says standard time, > 0 daylight time. Out-of-range fields carry over as the C
    // library's mktime carries them; a time it cannot represent gives -1.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1) noexcept;
    // The date and time of a system time (milliseconds and day of the week not read).
    explicit CTime(const SYSTEMTIME& st, int nDST = -1) noexcept;

    LONGLONG GetTime() const { return m_time; }

    // The broken-down local / UTC time into *ptm; null when it cannot be broken down.
    std::tm* GetLocalTm(std::tm* ptm) const;
    std::tm* GetGmtTm(std::tm* ptm) const;

    // Parts of the local time (month 1 to 12); -1 when it cannot be broken down.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

private:
    LONGLONG m_time;
};
