#include "platform/win/OleDateTime.h"

#include <chrono>

COleDateTime::COleDateTime() noexcept : m_dt(0), m_status(valid) {}

int COleDateTime::SetDate(int nYear, int nMonth, int nDay)
{
    using namespace std::chrono;
    m_dt = 0;
    m_status = invalid;
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31)
        return 1;
    const year_month_day data{year{nYear}, month{static_cast<unsigned>(nMonth)},
                              day{static_cast<unsigned>(nDay)}};
    if (!data.ok())
        return 1;
    constexpr sys_days kOrigem = 1899y / December / 30;
    m_dt = static_cast<DATE>((sys_days{data} - kOrigem).count());
    m_status = valid;
    return 0;
}
