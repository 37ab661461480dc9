/*
 * Builds an OLE date from calendar parts and reads the time of day back. The constructor goes
 * through SetDateTime, which lets SetDate settle the day and then adds the time as a fraction. The
 * getters share one rounding helper, so hour, minute and second agree.
 */
#include "platform/win/OleDateTime.h"

#include <chrono>
#include <cmath>

COleDateTime::COleDateTime() noexcept : m_dt(0), m_status(valid) {}

COleDateTime::COleDateTime(const SYSTEMTIME& st) noexcept : m_dt(0), m_status(valid)
{
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

int COleDateTime::SetDate(int nYear, int nMonth, int nDay)
{
    using namespace std::chrono;
    // Set before the checks, so each early return leaves 0 and invalid.
    m_dt = 0;
    m_status = invalid;
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31)
        return 1;
    const year_month_day data{year{nYear}, month{static_cast<unsigned>(nMonth)},
                              day{static_cast<unsigned>(nDay)}};
    // Catches days the range test lets through, such as 30 February.
    if (!data.ok())
        return 1;
    constexpr sys_days kOrigem = 1899y / December / 30;
    // 1 January 1900 gives 2, 29 December 1899 gives -1.
    m_dt = static_cast<DATE>((sys_days{data} - kOrigem).count());
    m_status = valid;
    return 0;
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    if (SetDate(nYear, nMonth, nDay) != 0)
        return 1;
    if (nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    // Before 30 December 1899 the day counts down while the time of day still counts up:
    // the fraction is added to the magnitude.
    const double fracao = (nHour * 3600 + nMin * 60 + nSec) / 86400.0;
    // 29 December 1899 at 06:00 is -1.25, not -0.75.
    m_dt = m_dt < 0 ? m_dt - fracao : m_dt + fracao;
    return 0;
}

namespace {

// Seconds since midnight of an OLE date, to the nearest second.
int SegundosDoDia(DATE dt)
{
    // Dropping the sign undoes that mirroring: -1.25 gives 0.25, 21600 seconds, hour 6.
    const double fracao = std::fabs(dt - std::trunc(dt));
    const auto segundos = static_cast<int>(std::lround(fracao * 86400.0));
    // A fraction that rounds up to a full day reads as midnight, never as hour 24.
    return segundos >= 86400 ? 0 : segundos;
}

}   // namespace

int COleDateTime::GetHour() const { return m_status == valid ? SegundosDoDia(m_dt) / 3600 : -1; }

int COleDateTime::GetMinute() const { return m_status == valid ? SegundosDoDia(m_dt) % 3600 / 60 : -1; }

int COleDateTime::GetSecond() const { return m_status == valid ? SegundosDoDia(m_dt) % 60 : -1; }
