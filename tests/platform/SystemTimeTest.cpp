/*
 * Tests the platform layer's versions of the Windows date and time calls, and CTime on top of
 * them, mostly by walking tables of cases. The conversions between calendar time and file time are
 * checked against literal numbers first; the local time test then uses SystemTimeToFileTime to
 * build its inputs and expected values, so a fault there shows up in both. Tests that depend on a
 * zone set it per case before converting. Failing calls are checked for their error code and for
 * leaving the output as it was.
 */
#include "platform/win/CTime.h"
#include "platform/win/Errors.h"
#include "platform/win/SystemTime.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace std::chrono;

namespace {

// 1 January 1970 in file time units, 100 ns counted from 1601: 11644473600 seconds times
// 10,000,000.
constexpr ULONGLONG kTicks1970 = 116444736000000000ULL;
// The largest value that fits a signed 64-bit count. The tests below expect it to convert and the
// next one up to be refused.
constexpr ULONGLONG kUltimoFileTime = 0x7FFFFFFFFFFFFFFFULL;

// The 0 in third place is wDayOfWeek, which SYSTEMTIME keeps between month and day. Tests that
// compare whole structures must fill it in themselves.
SYSTEMTIME Sistema(WORD ano, WORD mes, WORD dia, WORD hora = 0, WORD minuto = 0, WORD segundo = 0, WORD ms = 0)
{
    return SYSTEMTIME{ano, mes, 0, dia, hora, minuto, segundo, ms};
}

// A byte comparison is exact here because SYSTEMTIME is eight WORDs with no padding. It includes
// wDayOfWeek.
bool Iguais(const SYSTEMTIME& a, const SYSTEMTIME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}   // namespace

TEST(SystemTime, FileTimesOfCalendarTimesBothWays)
{
    struct Caso {
        SYSTEMTIME tempo;
        WORD diaDaSemana;
        ULONGLONG fileTime;
    };
    // The input's weekday is 0 in all rows, so diaDaSemana holds what the way back must compute:
    // 29 February 2024 is a Thursday, 4. Its milliseconds become 789 * 10,000 = 7890000 units at
    // the end of the file time.
    const Caso casos[] = {
        {Sistema(1601, 1, 1), 1, 0},
        {Sistema(1970, 1, 1), 4, kTicks1970},
        {Sistema(2024, 2, 29, 12, 34, 56, 789), 4, 133536836967890000ULL},
        {Sistema(1999, 12, 31, 23, 59, 59, 999), 5, 125911583999990000ULL},
        {Sistema(30827, 12, 31, 23, 59, 59, 999), 5, 0x7FFF35F4F06C58F0ULL},
    };
    for (const Caso& c : casos) {
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.tempo, &ft)) << c.tempo.wYear;
        EXPECT_EQ(qk::platform::FileTimeValue(ft), c.fileTime) << c.tempo.wYear;
        SYSTEMTIME deVolta{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &deVolta));
        SYSTEMTIME esperado = c.tempo;
        esperado.wDayOfWeek = c.diaDaSemana;
        EXPECT_TRUE(Iguais(deVolta, esperado)) << c.tempo.wYear;
    }
    // The last file time: 14 September 30828, 02:48:05.477.
    const FILETIME ultimo = qk::platform::FileTimeOf(kUltimoFileTime);
    SYSTEMTIME st{};
    // Only this direction reaches into the year 30828; the next test expects SystemTimeToFileTime
    // to refuse 1 January of that year.
    ASSERT_TRUE(FileTimeToSystemTime(&ultimo, &st));
    EXPECT_TRUE(Iguais(st, SYSTEMTIME{30828, 9, 4, 14, 2, 48, 5, 477}));
}

TEST(SystemTime, FieldsOutOfRangeFailWithInvalidParameter)
{
    // The rows step just past a limit: the years on both sides of 1601 to 30827, month 0 and 13,
    // 29 February in a common year, hour 24, second 60, millisecond 1000. The last row has year,
    // month and day far out at once.
    const SYSTEMTIME casos[] = {
        Sistema(1600, 12, 31),   Sistema(30828, 1, 1),       Sistema(2024, 0, 1),  Sistema(2024, 13, 1),
        Sistema(2024, 1, 0),     Sistema(2023, 2, 29),       Sistema(2024, 4, 31), Sistema(2024, 1, 1, 24),
        Sistema(2024, 1, 1, 0, 60), Sistema(2024, 1, 1, 0, 0, 60), Sistema(2024, 1, 1, 0, 0, 0, 1000),
        Sistema(65535, 65535, 65535),
    };
    for (const SYSTEMTIME& c : casos) {
        // Cleared first, so that a code left by the previous case can't pass for this one's. The 1
        // and 2 in ft are markers that a failed call must not overwrite.
        SetLastError(0);
        FILETIME ft{1, 2};
        EXPECT_FALSE(SystemTimeToFileTime(&c, &ft)) << c.wDay << '/' << c.wMonth << '/' << c.wYear;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(ft.dwLowDateTime, 1u);
        EXPECT_EQ(ft.dwHighDateTime, 2u);
    }
    // This is 0x8000000000000000, the first value with the top bit set.
    const FILETIME alem = qk::platform::FileTimeOf(kUltimoFileTime + 1);
    SYSTEMTIME st = Sistema(2000, 1, 1);
    SetLastError(0);
    EXPECT_FALSE(FileTimeToSystemTime(&alem, &st));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(st.wYear, 2000);
}

TEST(SystemTime, LocalFileTimeToUtcByTheOffsetOfThatDate)
{
    struct Caso {
        const char* fuso;
        SYSTEMTIME local;
        SYSTEMTIME utc;
    };
    // POSIX zone strings count hours west of UTC as positive: "<-03>3" adds 3 hours to local time,
    // so 22:00 on 31 July becomes 01:00 on 1 August. The EST5EDT rows show that the offset is the
    // date's own: noon is 16:00 UTC in July, 17:00 in January.
    const Caso casos[] = {
        {"<-03>3", Sistema(2024, 7, 31, 22, 0, 0, 5), Sistema(2024, 8, 1, 1, 0, 0, 5)},
        {"<+0530>-5:30", Sistema(2024, 3, 1, 1, 0), Sistema(2024, 2, 29, 19, 30)},
        {"EST5EDT,M3.2.0,M11.1.0", Sistema(2024, 7, 1, 12), Sistema(2024, 7, 1, 16)},
        {"EST5EDT,M3.2.0,M11.1.0", Sistema(2024, 1, 15, 12), Sistema(2024, 1, 15, 17)},
        {"UTC0", Sistema(1601, 1, 1), Sistema(1601, 1, 1)},
    };
    for (const Caso& c : casos) {
        qk::test::TimeZone fuso(c.fuso);
        FILETIME local{}, utc{}, esperado{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.local, &local));
        ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &esperado));
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc)) << c.fuso;
        EXPECT_EQ(qk::platform::FileTimeValue(utc), qk::platform::FileTimeValue(esperado)) << c.fuso;
    }
    // East of UTC the first local moments have no UTC file time; west, the last ones.
    struct Falha {
        const char* fuso;
        ULONGLONG local;
    };
    // Local 0 at +03 would need a UTC time 3 hours before the first file time, and the last one at
    // -03 would pass the upper limit. The third case is out of range before any offset is applied.
    const Falha falhas[] = {{"<+03>-3", 0}, {"<-03>3", kUltimoFileTime}, {"UTC0", kUltimoFileTime + 1}};
    for (const Falha& f : falhas) {
        qk::test::TimeZone fuso(f.fuso);
        const FILETIME local = qk::platform::FileTimeOf(f.local);
        FILETIME utc{7, 7};
        SetLastError(0);
        EXPECT_FALSE(LocalFileTimeToFileTime(&local, &utc)) << f.fuso;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(utc.dwLowDateTime, 7u);
    }
}

TEST(SystemTime, LocalTimeOfThePlatformClock)
{
    qk::test::HookGuard ganchos;
    struct Caso {
        const char* fuso;
        sys_time<milliseconds> agora;
        SYSTEMTIME local;
    };
    // The second case is one millisecond before 1970, a negative count: it must round down to
    // 23:59:59.999, not towards zero. In the third, 18:30 plus 5:30 is exactly midnight, which
    // moves the date from 29 February to 1 March.
    const Caso casos[] = {
        {"<-03>3", sys_days{2024y / August / 1} + 1h + 2min + 3s + 456ms, SYSTEMTIME{2024, 7, 3, 31, 22, 2, 3, 456}},
        {"UTC0", sys_days{1969y / December / 31} + 23h + 59min + 59s + 999ms,
         SYSTEMTIME{1969, 12, 3, 31, 23, 59, 59, 999}},
        {"<+0530>-5:30", sys_days{2024y / February / 29} + 18h + 30min, SYSTEMTIME{2024, 3, 5, 1, 0, 0, 0, 0}},
    };
    for (const Caso& c : casos) {
        qk::test::TimeZone fuso(c.fuso);
        qk::platform::SetClockHook([&c] { return system_clock::time_point(c.agora); });
        SYSTEMTIME st{};
        GetLocalTime(&st);
        EXPECT_TRUE(Iguais(st, c.local)) << c.fuso << ' ' << st.wDay << '/' << st.wMonth << '/' << st.wYear << ' '
                                         << st.wHour << ':' << st.wMinute << ':' << st.wSecond << '.'
                                         << st.wMilliseconds;
    }
    // The last lambda refers to an element of casos, which dies with this test, so an empty hook
    // takes its place.
    qk::platform::SetClockHook({});
}

TEST(SystemTime, LastErrorBelongsToTheThread)
{
    SetLastError(1234);
    DWORD outra = 99;
    // The join comes before outra is read, and its starting 99 shows that the 0 really came from
    // the new thread.
    std::thread([&] { outra = GetLastError(); }).join();
    EXPECT_EQ(outra, 0u);
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST(CTime, LocalCalendarTimeAndItsParts)
{
    struct Caso {
        const char* fuso;
        SYSTEMTIME local;
        LONGLONG segundos;
        int utcDia, utcHora;
    };
    // The 999 ms of the first row are dropped, not rounded up into the next second. The last row
    // gives -2, two seconds before 1970, so times before the epoch must work too.
    const Caso casos[] = {
        {"<-03>3", Sistema(2024, 7, 31, 22, 5, 9, 999), 1722474309, 1, 1},
        {"EST5EDT,M3.2.0,M11.1.0", Sistema(2024, 7, 4, 12, 7, 8), 1720109228, 4, 16},
        {"EST5EDT,M3.2.0,M11.1.0", Sistema(2024, 1, 4, 12, 7, 8), 1704388028, 4, 17},
        {"UTC0", Sistema(1969, 12, 31, 23, 59, 58), -2, 31, 23},
    };
    for (const Caso& c : casos) {
        qk::test::TimeZone fuso(c.fuso);
        const CTime tempo(c.local);
        EXPECT_EQ(tempo.GetTime(), c.segundos) << c.fuso;
        EXPECT_EQ(tempo.GetYear(), c.local.wYear);
        EXPECT_EQ(tempo.GetMonth(), c.local.wMonth);
        EXPECT_EQ(tempo.GetDay(), c.local.wDay);
        EXPECT_EQ(tempo.GetHour(), c.local.wHour);
        EXPECT_EQ(tempo.GetMinute(), c.local.wMinute);
        EXPECT_EQ(tempo.GetSecond(), c.local.wSecond);
        std::tm utc{};
        ASSERT_NE(tempo.GetGmtTm(&utc), nullptr);
        EXPECT_EQ(utc.tm_mday, c.utcDia) << c.fuso;
        EXPECT_EQ(utc.tm_hour, c.utcHora) << c.fuso;
    }
    const CTime tempo(0);
    EXPECT_EQ(tempo.GetLocalTm(nullptr), nullptr);
}
