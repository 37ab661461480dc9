// The class library's date-time value: an OLE Automation date (days since 30 December 1899,
// the time of day as the fraction) with a validity status.
#pragma once

#include "platform/win/WinTypes.h"

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() noexcept;   // 0 (30 December 1899, midnight), valid
    // The date and time of a system time, to the second (milliseconds are not kept).
    explicit COleDateTime(const SYSTEMTIME& st) noexcept;

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    // Midnight of the given day. A day that is not a calendar date of the years 100 to 9999
    // (the range of the OLE date) leaves the value invalid. Returns 0 when the value is valid,
    // 1 otherwise.
    int SetDate(int nYear, int nMonth, int nDay);
    // The given day at the given time; a time outside 00:00:00 to 23:59:59 also leaves the
    // value invalid.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);

    // Parts of the time of day, read to the nearest second; -1 when the value is not valid.
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    DATE m_dt;
    DateTimeStatus m_status;
};
