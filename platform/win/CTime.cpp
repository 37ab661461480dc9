/*
 * Turns calendar fields into a count of seconds and back, using the C library's local time zone.
 * Construction goes through mktime once; after that the object holds just the count. The getters
 * break the count down afresh on each call through GetLocalTm and the helper ParteLocal.
 */
#include "platform/win/CTime.h"

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) noexcept
{
    std::tm partes{};
    // std::tm counts years from 1900 and months from 0, so March 2024 goes in as 124 and 2.
    partes.tm_year = nYear - 1900;
    partes.tm_mon = nMonth - 1;
    partes.tm_mday = nDay;
    partes.tm_hour = nHour;
    partes.tm_min = nMin;
    partes.tm_sec = nSec;
    partes.tm_isdst = nDST < 0 ? -1 : (nDST > 0 ? 1 : 0);
    // mktime normalises the fields: 31 April becomes 1 May. Its failure value, -1, is also the
    // count for one second before the epoch.
    m_time = static_cast<LONGLONG>(std::mktime(&partes));
}

CTime::CTime(const SYSTEMTIME& st, int nDST) noexcept
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)
{
}

std::tm* CTime::GetLocalTm(std::tm* ptm) const
{
    if (!ptm)
        return nullptr;
    const auto t = static_cast<std::time_t>(m_time);
    return localtime_r(&t, ptm);
}

std::tm* CTime::GetGmtTm(std::tm* ptm) const
{
    if (!ptm)
        return nullptr;
    const auto t = static_cast<std::time_t>(m_time);
    return gmtime_r(&t, ptm);
}

namespace {

// One field of the local broken-down time plus `ajuste`; -1 when it cannot be broken down.
int ParteLocal(const CTime& tempo, int std::tm::*campo, int ajuste)
{
    std::tm partes{};
    return tempo.GetLocalTm(&partes) ? partes.*campo + ajuste : -1;
}

}   // namespace

int CTime::GetYear() const { return ParteLocal(*this, &std::tm::tm_year, 1900); }

int CTime::GetMonth() const { return ParteLocal(*this, &std::tm::tm_mon, 1); }

int CTime::GetDay() const { return ParteLocal(*this, &std::tm::tm_mday, 0); }

int CTime::GetHour() const { return ParteLocal(*this, &std::tm::tm_hour, 0); }

int CTime::GetMinute() const { return ParteLocal(*this, &std::tm::tm_min, 0); }

int CTime::GetSecond() const { return ParteLocal(*this, &std::tm::tm_sec, 0); }
