/*
 * Checks clock readings, the registry-driven date shift and the conversions between time-of-day
 * forms against tables of worked cases. A fixture test picks a time zone, freezes the platform
 * clock through a hook and stores or deletes the shift text. It then takes readings and compares
 * them with expected values, converted to Hora where a SYSTEMTIME is involved. Failing conversions
 * go through FalhaDe, which turns a thrown CQKException into a comparable value. The tests of the
 * time-of-day forms need no fixture, as they set neither clock nor registry.
 */
#include "framework/QKClock.h"

#include "framework/QKException.h"
#include "framework/QKRegistry.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

using namespace std::chrono;

namespace {

constexpr ULONGLONG kTicks1970 = 116444736000000000ULL;   // file time of 1 January 1970
constexpr UINT kIntocado = 777;                            // an out that must stay as it was

ULONGLONG FileTimeDe(sys_time<milliseconds> utc)
{
    // A file time counts units of 100 nanoseconds, so one millisecond is 10000 of them. For a
    // moment before 1970 the count is negative and the cast wraps, but the unsigned sum wraps back
    // to the right value.
    return kTicks1970 + static_cast<ULONGLONG>(utc.time_since_epoch().count()) * 10000;
}

// Each test has a registry of its own, the clock in its hands and a zone of its choice.
class QKClock : public ::testing::Test {
protected:
    void Relogio(sys_time<milliseconds> utc)
    {
        // The moment is captured by value because the hook is called after this method has
        // returned. Time stands still between readings, so many forms can be compared with one
        // expected moment; a test that needs time to pass calls this again.
        qk::platform::SetClockHook([utc] { return system_clock::time_point(utc); });
    }
    void Deslocamento(const char* texto)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on and reports
        // its own mismatches too. A null text means no value at all, which is a different case
        // from an empty text; the result of the deletion is not checked.
        if (texto)
            ASSERT_EQ(QKWriteRegistryString(HKEY_LOCAL_MACHINE, QK_DATETIME_KEY, QK_DATETIME_VALUE, texto, nullptr),
                      ERROR_SUCCESS);
        else
            QKDeleteRegistryValue(HKEY_LOCAL_MACHINE, QK_DATETIME_KEY, QK_DATETIME_VALUE, nullptr);
    }

    // Members are destroyed in reverse order, so the registry fixture goes first, while this guard
    // still exists.
    qk::test::HookGuard ganchos_;
    qk::test::RegistryFixture registro_;
};

struct Hora {
    // Seven fields of the same 16-bit type leave no padding between them, which the byte
    // comparison below relies on. Adding a field of another size could bring in bytes with no set
    // value.
    WORD ano, mes, dia, hora, minuto, segundo, milesimos;
};

Hora HoraDe(const SYSTEMTIME& st)
{
    // SYSTEMTIME also holds the day of the week, between month and day. It is left out here, so
    // these tests do not check it.
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

bool operator==(const Hora& a, const Hora& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// GoogleTest uses this to print both sides of a failed comparison. Numbers are not padded: 5 March
// 2009, 09:05:09.045 comes out as 5/3/2009 9:5:9.45, where the last part is 45 milliseconds, not a
// decimal fraction.
std::ostream& operator<<(std::ostream& out, const Hora& h)
{
    return out << h.dia << '/' << h.mes << '/' << h.ano << ' ' << h.hora << ':' << h.minuto << ':' << h.segundo << '.'
               << h.milesimos;
}

// The exception a reading throws: its text, product and system error; the text
// "<nenhuma>" when nothing is thrown.
struct Falha {
    std::string texto = "<nenhuma>";
    LONG produto = 0;
    DWORD erroSO = 0;
};

// CQKException is thrown by pointer, so the handler must release it with Delete, and only after
// its text and codes have been taken out. An exception of another type is not caught here and
// fails the test in GoogleTest.
Falha FalhaDe(const std::function<void()>& leitura)
{
    Falha falha;
    try {
        leitura();
    } catch (CQKException* e) {
        falha = {e->GetMessage(), e->GetProduct(), e->GetOsError()};
        e->Delete();
    }
    return falha;
}

}   // namespace

// ---- Every form at one moment, without a shift ----

TEST_F(QKClock, EveryFormOfTheCurrentTime)
{
    struct Caso {
        const char* fuso;
        sys_time<milliseconds> utc;
        Hora local;
        // Minutes east of UTC, negative to the west. The sign in a POSIX zone string is the
        // opposite: "<-03>3" means three hours behind UTC, so -180 here.
        int minutosLeste;
        // Whole days since 30 December 1899, with the time of day added separately in the check: 5
        // March 2009 is 39877.
        double serialOle;   // OLE date of the local day
        const char* hora;
        const char* horaMs;
        const char* hoje;
        const char* hojeCurto;
        // The month number for March 2009 is (2009 - 1850) * 12 + 3 = 1911. In these rows the
        // compact forms run higher by a fixed amount, 24 for months and 731 for days, so 1911
        // pairs with 1935 and 58139 with 58870.
        WORD dia1850, diaCompacto, mes1850, mesCompacto;
        UINT minutos;
        // Hours times 100 plus minutes, so 09:05 is 905. The text form has no leading zeros:
        // "905", and "0" at midnight.
        WORD hhmm;
        const char* hhmmTexto;
        UINT hhmmss, segundos;
        // Signed hours and minutes, not a count of minutes: 5:30 east is 530, while minutosLeste
        // for the same zone is 330.
        SHORT utcHhmm;
    };
    // The rows cover a zone west of UTC, one with a half-hour offset, UTC itself and one in
    // daylight time. In the second, 18:30 UTC on 29 February plus 5:30 lands exactly on local
    // midnight of 1 March, so day, month and all the time forms roll over together.
    const Caso casos[] = {
        {"<-03>3", sys_days{2009y / March / 5} + 12h + 5min + 9s + 45ms, {2009, 3, 5, 9, 5, 9, 45}, -180, 39877,
         "09:05:09", "09:05:09.045", "05/03/2009", "05/03/09", 58139, 58870, 1911, 1935, 545, 905, "905", 90509,
         32709, -300},
        {"<+0530>-5:30", sys_days{2024y / February / 29} + 18h + 30min, {2024, 3, 1, 0, 0, 0, 0}, 330, 45352,
         "00:00:00", "00:00:00.000", "01/03/2024", "01/03/24", 63614, 64345, 2091, 2115, 0, 0, "0", 0, 0, 530},
        {"UTC0", sys_days{1999y / December / 31} + 23h + 59min + 59s + 999ms, {1999, 12, 31, 23, 59, 59, 999}, 0,
         36525, "23:59:59", "23:59:59.999", "31/12/1999", "31/12/99", 54787, 55518, 1800, 1824, 1439, 2359, "2359",
         235959, 86399, 0},
        {"EST5EDT,M3.2.0,M11.1.0", sys_days{2024y / July / 4} + 16h + 7min + 8s + 100ms, {2024, 7, 4, 12, 7, 8, 100},
         -240, 45477, "12:07:08", "12:07:08.100", "04/07/2024", "04/07/24", 63739, 64470, 2095, 2119, 727, 1207,
         "1207", 120708, 43628, -400},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.hoje);
        qk::test::TimeZone fuso(c.fuso);
        Relogio(c.utc);
        const ULONGLONG utcFt = FileTimeDe(c.utc);
        // One minute is 600000000 file time units. The product is worked out signed and then cast,
        // so for -180 the unsigned addition wraps and in effect subtracts 108000000000.
        const ULONGLONG localFt = utcFt + static_cast<ULONGLONG>(static_cast<LONGLONG>(c.minutosLeste) * 600000000);

        EXPECT_EQ(QKShiftedLocalFileTime(), localFt);
        EXPECT_EQ(GetCurrentTime_SystemTimeAsFileTime(), utcFt);
        SYSTEMTIME st{};
        // The reading fills the caller's structure and returns a reference to that same object,
        // which lets later checks nest the call inside HoraDe.
        EXPECT_EQ(&GetCurrentTime_LocalTime(st), &st);
        EXPECT_EQ(HoraDe(st), c.local);
        const year_month_day utcDia{floor<days>(c.utc)};
        const hh_mm_ss<milliseconds> utcHora{c.utc - floor<days>(c.utc)};
        GetCurrentTime_SystemTime(st);
        // The expected UTC fields come from the chrono calendar, not from the functions under
        // test. The parentheses around Hora{...} are required: the preprocessor would otherwise
        // take the commas inside the braces as separators of macro arguments.
        EXPECT_EQ(HoraDe(st), (Hora{static_cast<WORD>(int(utcDia.year())), static_cast<WORD>(unsigned(utcDia.month())),
                                    static_cast<WORD>(unsigned(utcDia.day())),
                                    static_cast<WORD>(utcHora.hours().count()),
                                    static_cast<WORD>(utcHora.minutes().count()),
                                    static_cast<WORD>(utcHora.seconds().count()),
                                    static_cast<WORD>(utcHora.subseconds().count())}));

        // Milliseconds are dropped, not rounded: 23:59:59.999 must still count as second 59 and
        // not as the next day.
        const LONGLONG segundos1970 = floor<seconds>(c.utc).time_since_epoch().count();
        EXPECT_EQ(QKNowAsCTime().GetTime(), segundos1970);
        EXPECT_EQ(QKNowAsTime32(), segundos1970);
        const COleDateTime ole = QKNowAsOleDate();
        EXPECT_EQ(ole.GetStatus(), COleDateTime::valid);
        // The tolerance of 1e-9 days is under a tenth of a millisecond, so a date that kept the 45
        // ms of the first row would fail. The time part is seconds over 86400.
        EXPECT_NEAR(ole.m_dt, c.serialOle + c.segundos / 86400.0, 1e-9);

        char hora[QK_TIME_CHARS];
        // Filling the buffer with a visible character makes a missing terminator show up as
        // trailing garbage; a zeroed buffer would hide it.
        std::memset(hora, '#', sizeof hora);
        EXPECT_STREQ(QKNowTimeChars(hora), c.hora);
        char horaMs[QK_TIME_MS_CHARS];
        std::memset(horaMs, '#', sizeof horaMs);
        EXPECT_STREQ(QKNowTimeMsChars(horaMs), c.horaMs);
        EXPECT_EQ(QKNowTimeText(), c.hora);

        EXPECT_EQ(QKTodayText(TRUE), c.hoje);
        EXPECT_EQ(QKTodayText(FALSE), c.hojeCurto);
        // Dropping the first three characters removes the day and its slash: "05/03/2009" leaves
        // "03/2009".
        EXPECT_EQ(QKTodayMonthText(TRUE), std::string(c.hoje).substr(3));
        EXPECT_EQ(QKTodayMonthText(FALSE), std::string(c.hojeCurto).substr(3));
        EXPECT_EQ(QKTodayDayNumber(TRUE), c.dia1850);
        EXPECT_EQ(QKTodayDayNumber(FALSE), c.diaCompacto);
        EXPECT_EQ(QKTodayMonthNumber(TRUE), c.mes1850);
        EXPECT_EQ(QKTodayMonthNumber(FALSE), c.mesCompacto);

        EXPECT_EQ(QKNowMinutes(), c.minutos);
        EXPECT_EQ(QKNowHhmm(), c.hhmm);
        EXPECT_EQ(QKNowHhmmText(), c.hhmmTexto);
        EXPECT_EQ(QKNowHhmmss(), c.hhmmss);
        EXPECT_EQ(QKNowSeconds(), c.segundos);
        EXPECT_EQ(QKNowSecondsText(), c.hora);
        EXPECT_EQ(QKNowDateTimeText(TRUE), std::string(c.hoje) + " " + c.hora);
        EXPECT_EQ(QKNowDateTimeText(FALSE), std::string(c.hojeCurto) + " " + c.hora);
        EXPECT_EQ(QKUtcOffsetHhmm(), c.utcHhmm);
    }
}

TEST_F(QKClock, NowAsTime32CountsSecondsSince1970)
{
    qk::test::TimeZone fuso("<-03>3");
    struct Caso {
        sys_seconds agora;
        LONG esperado;
    };
    // 2147483647 is the largest value a signed 32-bit count can hold. One second later the reading
    // must give 0 rather than wrap to a negative number.
    const Caso casos[] = {
        {sys_days{2024y / July / 5} + 12h, 1720180800},
        {sys_days{2038y / January / 19} + 3h + 14min + 7s, 2147483647},
        {sys_days{2038y / January / 19} + 3h + 14min + 8s, 0},   // past 32 bits
        {sys_days{2040y / January / 1}, 0},
    };
    for (const Caso& c : casos) {
        // The hook holds a reference into casos, so it is valid only while the table lives. It is
        // replaced on the next pass, and after the loop by Relogio.
        qk::platform::SetClockHook([&] { return c.agora; });
        EXPECT_EQ(QKNowAsTime32(), c.esperado) << c.agora.time_since_epoch().count();
    }
    // Shifted to midnight of 1 January 2010, local.
    Relogio(sys_days{2024y / July / 5} + 12h);   // 09:00 local
    // The second moment equals the local clock, so the shifted time is exactly the first one.
    // Midnight of 1 January 2010 in this zone is 03:00 UTC, hence 1262304000 + 10800 = 1262314800.
    Deslocamento("1;1/1/2010;0:0:0:0;5/7/2024;9:0:0:0");
    EXPECT_EQ(QKNowAsTime32(), 1262314800);
}

// ---- The shift ----

TEST_F(QKClock, ShiftMovesEveryReadingByT1MinusT2)
{
    qk::test::TimeZone fuso("<-03>3");
    Relogio(sys_days{2024y / July / 5} + 17h + 30min + 250ms);   // 14:30:00.250 local
    const Hora local{2024, 7, 5, 14, 30, 0, 250};
    struct Caso {
        // Fifteen numbers: a switch, then T1 and T2, each as
        // day/month/year;hour:minute:second:millisecond. A reading becomes now + T1 - T2.
        const char* deslocamento;   // null: no value
        Hora esperada;
    };
    // Text that does not fit the form, or a switch of 0, leaves the clock unshifted instead of
    // raising an error; switch 2 works like 1, and text after the fifteenth number is ignored.
    // With T2 an hour before the clock, the result is one hour after T1, so 01:00 on 1 January
    // 2010. With T2 at 14:00:00.000, the remaining 30 minutes and 250 ms carry over to T1.
    const Caso casos[] = {
        {nullptr, local},
        {"", local},
        {"0;1/1/2010;0:0:0:0;5/7/2024;13:30:0:250", local},    // switch 0
        {"1;1/1/2010;0:0:0:0;5/7/2024;13:30:0", local},        // fourteen numbers
        {"1;1/1/2010;0:0:0:0", local},
        {"x;1/1/2010;0:0:0:0;5/7/2024;13:30:0:250", local},
        {"1,1/1/2010,0:0:0:0,5/7/2024,13:30:0:250", local},    // not the separators of the form
        {"1;1/1/2010;0:0:0:0;5/7/2024;13:30:0:250", {2010, 1, 1, 1, 0, 0, 0}},
        {"2;31/12/2030;23:59:59:999;5/7/2024;14:30:0:250", {2030, 12, 31, 23, 59, 59, 999}},
        {"1;1/6/2024;8:0:0:0;5/7/2024;14:30:0:250", {2024, 6, 1, 8, 0, 0, 0}},   // backwards
        {"1;29/2/2024;0:0:0:0;5/7/2024;14:0:0:0", {2024, 2, 29, 0, 30, 0, 250}},
        {"1;1/1/2010;0:0:0:0;5/7/2024;13:30:0:250;anything after", {2010, 1, 1, 1, 0, 0, 0}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.deslocamento ? c.deslocamento : "(no value)");
        Deslocamento(c.deslocamento);
        // The stored text comes back as it is, even when it is malformed, and a missing value
        // reads as empty text.
        EXPECT_EQ(QKReadDateTimeShift(), c.deslocamento ? c.deslocamento : "");
        SYSTEMTIME st{};
        EXPECT_EQ(HoraDe(GetCurrentTime_LocalTime(st)), c.esperada);
        // UTC runs by the same shift.
        const Hora e = c.esperada;
        // This zone is three hours behind UTC, so three hours are added to the local result. The
        // sum may pass 23 because it is a duration: 31 December 2030 at 23:59 becomes 02:59 on 1
        // January 2031.
        EXPECT_EQ(GetCurrentTime_SystemTimeAsFileTime(),
                  FileTimeDe(sys_days{year{e.ano} / e.mes / e.dia} + hours{e.hora + 3} + minutes{e.minuto} +
                             seconds{e.segundo} + milliseconds{e.milesimos}));
    }
}

TEST_F(QKClock, ShiftIsReadAtEveryReading)
{
    qk::test::TimeZone fuso("UTC0");
    const sys_time<milliseconds> ajuste = sys_days{2024y / July / 5} + 14h + 30min;
    Relogio(ajuste);
    // T2 is the clock's moment at the time of setting, so the shifted clock starts at T1 and runs
    // on from there.
    Deslocamento("1;1/1/2010;0:0:0:0;5/7/2024;14:30:0:0");
    Relogio(ajuste + 1h);   // an hour after the setting
    SYSTEMTIME st{};
    EXPECT_EQ(HoraDe(GetCurrentTime_LocalTime(st)), (Hora{2010, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(QKTodayText(TRUE), "01/01/2010");
    EXPECT_EQ(QKNowHhmm(), 100);

    // Only the registry value changes between these readings. A shift kept in memory from an
    // earlier reading would still give 2010 here.
    Deslocamento("0;1/1/2010;0:0:0:0;5/7/2024;14:30:0:0");   // switched off
    EXPECT_EQ(HoraDe(GetCurrentTime_LocalTime(st)), (Hora{2024, 7, 5, 15, 30, 0, 0}));
    Deslocamento(nullptr);
    EXPECT_EQ(QKTodayText(TRUE), "05/07/2024");
}

TEST_F(QKClock, ConversionFailuresThrowTheirTexts)
{
    // Three hours east of UTC, so that local times near the start of 1601 have no UTC file time.
    // The last two rows of the table depend on this.
    qk::test::TimeZone fuso("<+03>-3");
    Relogio(sys_days{2024y / July / 5} + 11h + 30min + 250ms);   // 14:30:00.250 local
    const std::function<void()> local = [] {
        SYSTEMTIME st{};
        GetCurrentTime_LocalTime(st);
    };
    const std::function<void()> utcFt = [] { GetCurrentTime_SystemTimeAsFileTime(); };
    const std::function<void()> utc = [] {
        SYSTEMTIME st{};
        GetCurrentTime_SystemTime(st);
    };
    // The text names the step that failed: turning T1 or T2 into a file time, turning the shifted
    // local time into calendar fields, or turning it into UTC.
    const char* const kHelper = "Helper_SystemTimeToFileTime: SystemTimeToFileTime";
    const char* const kLocal = "GetCurrentTime_LocalTime: FileTimeToSystemTime";
    const char* const kUtc = "GetCurrentTime_SystemTimeAsFileTime: LocalFileTimeToFileTime";
    struct Caso {
        const char* deslocamento;
        // Refers to one of the three functions above, which outlive the table.
        const std::function<void()>& leitura;
        const char* texto;
    };
    // Bad fields in T1 and in T2 are both refused, whichever reading is taken. With T1 at the
    // start of 1601 and T2 one hour after the clock, the result falls an hour before the first
    // file time. Starting from year 30827, adding the centuries between 1601 and 2024 passes the
    // upper end. Both UTC readings expect the same text, that of
    // GetCurrentTime_SystemTimeAsFileTime.
    const Caso casos[] = {
        // Fifteen numbers that are not calendar times.
        {"1;1/13/2010;0:0:0:0;5/7/2024;14:30:0:250", local, kHelper},
        {"1;1/1/2010;0:0:0:0;32/7/2024;14:30:0:250", local, kHelper},
        {"1;29/2/2023;0:0:0:0;5/7/2024;14:30:0:250", local, kHelper},
        {"1;1/1/2010;24:0:0:0;5/7/2024;14:30:0:250", utc, kHelper},
        {"1;1/1/2010;0:0:0:1000;5/7/2024;14:30:0:250", utcFt, kHelper},
        {"1;1/1/1600;0:0:0:0;5/7/2024;14:30:0:250", local, kHelper},
        {"1;1/1/2010;0:0:0:0;5/7/65537;14:30:0:250", local, kHelper},   // the year taken to 16 bits: 1
        // Shifted before 1601 or past the last file time.
        {"1;1/1/1601;0:0:0:0;5/7/2024;15:30:0:250", local, kLocal},
        {"1;1/1/30827;0:0:0:0;1/1/1601;0:0:0:0", local, kLocal},
        {"1;1/1/1601;0:0:0:0;5/7/2024;15:30:0:250", utcFt, kUtc},
        {"1;1/1/1601;0:0:0:0;5/7/2024;15:30:0:250", utc, kUtc},
        // 1 January 1601 at midnight local is three hours before the first UTC file time.
        {"1;1/1/1601;0:0:0:0;5/7/2024;14:30:0:250", utcFt, kUtc},
        {"1;1/1/1601;0:0:0:0;5/7/2024;14:30:0:250", local, "<nenhuma>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.deslocamento);
        Deslocamento(c.deslocamento);
        const Falha falha = FalhaDe(c.leitura);
        EXPECT_EQ(falha.texto, c.texto);
        // The row that expects no exception leaves product and system error at their defaults, so
        // the codes are compared only when something was thrown.
        if (falha.texto != "<nenhuma>") {
            EXPECT_EQ(falha.produto, 1);
            EXPECT_EQ(falha.erroSO, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
    }
    // Every form reads through the same conversions.
    Deslocamento("1;1/13/2010;0:0:0:0;5/7/2024;14:30:0:250");
    // One bad T1 is enough for a text form, a time-of-day count and the 32-bit form: each must let
    // the exception through instead of returning a default.
    EXPECT_EQ(FalhaDe([] { QKTodayText(TRUE); }).texto, kHelper);
    EXPECT_EQ(FalhaDe([] { QKNowSeconds(); }).texto, kHelper);
    EXPECT_EQ(FalhaDe([] { QKNowAsTime32(); }).texto, kHelper);
}

// ---- The zone's offset ----

TEST_F(QKClock, UtcOffsetHoldsAcrossTheMonthsEnd)
{
    struct Caso {
        const char* fuso;
        sys_time<minutes> utc;
        const char* deslocamento;
        SHORT esperado;
    };
    // Local and UTC fall on different days in most of these rows, often in different months or
    // years, where comparing day numbers alone would mislead. In the first, local day 31 is
    // greater than UTC day 1, yet local time is behind, so the offset is -300. In the last, the
    // clock reads 22:00 on 30 June in daylight time, but the shift moves it to 15 January, where
    // standard time gives -500.
    const Caso casos[] = {
        {"<-03>3", sys_days{2024y / August / 1} + 1h, nullptr, -300},              // 31 July, 22:00 local
        {"<+03>-3", sys_days{2024y / July / 31} + 22h, nullptr, 300},              // 1 August, 01:00 local
        {"<+0530>-5:30", sys_days{2024y / February / 29} + 20h, nullptr, 530},     // 1 March, 01:30 local
        {"<-0330>3:30", sys_days{2024y / March / 1} + 1h, nullptr, -330},          // 29 February, 21:30 local
        {"<+1345>-13:45", sys_days{2024y / December / 31} + 11h, nullptr, 1345},   // 1 January, 00:45 local
        {"<-12>12", sys_days{2024y / January / 1} + 11h, nullptr, -1200},          // 31 December, 23:00 local
        {"UTC0", sys_days{2024y / January / 31} + 23h + 59min, nullptr, 0},
        {"EST5EDT,M3.2.0,M11.1.0", sys_days{2024y / July / 1} + 2h, nullptr, -400},
        {"EST5EDT,M3.2.0,M11.1.0", sys_days{2025y / January / 1} + 3h, nullptr, -500},
        // The offset of the shifted date, not of the machine's.
        {"EST5EDT,M3.2.0,M11.1.0", sys_days{2024y / July / 1} + 2h, "1;15/1/2024;12:0:0:0;30/6/2024;22:0:0:0", -500},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fuso);
        qk::test::TimeZone fuso(c.fuso);
        Relogio(c.utc);
        Deslocamento(c.deslocamento);
        EXPECT_EQ(QKUtcOffsetHhmm(), c.esperado);
    }
}

// ---- Time-of-day forms ----

TEST(QKClockForms, SplitTimeTable)
{
    struct Caso {
        UINT valor;
        // BOOL is an int, so values other than TRUE and FALSE can be passed; the table includes 2
        // and -1.
        BOOL compacto, comSegundos;
        UINT h, m, s;
    };
    // Compact values are split by decimal digits, 93059 into 9, 30 and 59; the others are counts,
    // so 545 minutes is 9:05. Hours are not wrapped at 24: 90061 seconds gives 25:01:01. Without
    // seconds the third out is left alone, and a flag that is neither TRUE nor FALSE leaves all
    // three untouched.
    const Caso casos[] = {
        {13, FALSE, TRUE, 0, 0, 13},
        {3599, FALSE, TRUE, 0, 59, 59},
        {86399, FALSE, TRUE, 23, 59, 59},
        {90061, FALSE, TRUE, 25, 1, 1},
        {545, FALSE, FALSE, 9, 5, kIntocado},
        {1439, FALSE, FALSE, 23, 59, kIntocado},
        {905, TRUE, FALSE, 9, 5, kIntocado},
        {975, TRUE, FALSE, 9, 75, kIntocado},   // not a time, split as given
        {93059, TRUE, TRUE, 9, 30, 59},
        {235959, TRUE, TRUE, 23, 59, 59},
        {0, TRUE, TRUE, 0, 0, 0},
        {100, 2, TRUE, kIntocado, kIntocado, kIntocado},
        {100, FALSE, 2, kIntocado, kIntocado, kIntocado},
        {100, -1, FALSE, kIntocado, kIntocado, kIntocado},
    };
    for (const Caso& c : casos) {
        // Starting from a value that no row expects as a result tells an out that was written with
        // 0 from one that was not written.
        UINT h = kIntocado, m = kIntocado, s = kIntocado;
        QKSplitTime(c.valor, c.compacto, c.comSegundos, &h, &m, &s);
        EXPECT_EQ(h, c.h) << c.valor << ' ' << c.compacto << ' ' << c.comSegundos;
        EXPECT_EQ(m, c.m) << c.valor << ' ' << c.compacto << ' ' << c.comSegundos;
        EXPECT_EQ(s, c.s) << c.valor << ' ' << c.compacto << ' ' << c.comSegundos;
        QKSplitTime(c.valor, c.compacto, c.comSegundos, nullptr, nullptr, nullptr);   // outs may be absent
    }
}

TEST(QKClockForms, JoinTimeTable)
{
    struct Caso {
        BOOL compacto, comSegundos;
        UINT h, m, s, esperado;
    };
    // The reverse of the split: 9:30:59 is 32400 + 1800 + 59 = 34259 as a count and 93059 as
    // digits. Without seconds the 30 passed in is ignored. An invalid flag gives 0, which is also
    // the result for midnight, so the return value alone cannot tell the two apart.
    const Caso casos[] = {
        {FALSE, FALSE, 9, 5, 30, 545},     {FALSE, TRUE, 9, 30, 59, 34259}, {TRUE, FALSE, 9, 5, 30, 905},
        {TRUE, TRUE, 9, 30, 59, 93059},    {TRUE, TRUE, 0, 0, 0, 0},        {FALSE, TRUE, 23, 59, 59, 86399},
        {2, TRUE, 9, 30, 59, 0},           {TRUE, -1, 9, 30, 59, 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(QKJoinTime(c.compacto, c.comSegundos, c.h, c.m, c.s), c.esperado)
            << c.compacto << ' ' << c.comSegundos << ' ' << c.h << ':' << c.m << ':' << c.s;
}

TEST(QKClockForms, ConversionsBetweenTheForms)
{
    struct Caso {
        const char* nome;
        // One signature for all the conversions. Those with no seconds out get a wrapper that
        // ignores the third pointer, so their rows expect kIntocado there.
        std::function<UINT(UINT*, UINT*, UINT*)> converte;
        UINT esperado, h, m, s;
    };
    // Going to a form with seconds, the seconds are passed separately and limited to 59: 570
    // minutes with 75 gives 570 * 60 + 59 = 34259. Going to a form without them, they are cut off,
    // not rounded, but still reach the out: 34259 gives 570 and s = 59.
    const Caso casos[] = {
        {"HhmmssToHhmm 93059", [](UINT* h, UINT* m, UINT* s) { return QKHhmmssToHhmm(93059, h, m, s); }, 930, 9, 30, 59},
        {"HhmmssToHhmm 235959", [](UINT* h, UINT* m, UINT* s) { return QKHhmmssToHhmm(235959, h, m, s); }, 2359, 23, 59,
         59},
        {"HhmmToHhmmss 930 75", [](UINT* h, UINT* m, UINT*) { return QKHhmmToHhmmss(930, 75, h, m); }, 93059, 9, 30,
         kIntocado},
        {"HhmmToHhmmss 930 7", [](UINT* h, UINT* m, UINT*) { return QKHhmmToHhmmss(930, 7, h, m); }, 93007, 9, 30,
         kIntocado},
        {"SecondsToMinutes 34259", [](UINT* h, UINT* m, UINT* s) { return QKSecondsToMinutes(34259, h, m, s); }, 570,
         9, 30, 59},
        {"MinutesToSeconds 570 75", [](UINT* h, UINT* m, UINT*) { return QKMinutesToSeconds(570, 75, h, m); }, 34259,
         9, 30, kIntocado},
        {"MinutesToSeconds 570 0", [](UINT* h, UINT* m, UINT*) { return QKMinutesToSeconds(570, 0, h, m); }, 34200, 9,
         30, kIntocado},
        {"SecondsToHhmmss 34259", [](UINT* h, UINT* m, UINT* s) { return QKSecondsToHhmmss(34259, h, m, s); }, 93059,
         9, 30, 59},
        {"SecondsToHhmmss 86399", [](UINT* h, UINT* m, UINT* s) { return QKSecondsToHhmmss(86399, h, m, s); }, 235959,
         23, 59, 59},
        {"HhmmssToSeconds 93059", [](UINT* h, UINT* m, UINT* s) { return QKHhmmssToSeconds(93059, h, m, s); }, 34259,
         9, 30, 59},
        {"HhmmssToSeconds 0", [](UINT* h, UINT* m, UINT* s) { return QKHhmmssToSeconds(0, h, m, s); }, 0, 0, 0, 0},
        {"MinutesToHhmm 1439", [](UINT* h, UINT* m, UINT*) { return QKMinutesToHhmm(1439, h, m); }, 2359, 23, 59,
         kIntocado},
        {"MinutesToHhmm 65", [](UINT* h, UINT* m, UINT*) { return QKMinutesToHhmm(65, h, m); }, 105, 1, 5, kIntocado},
        {"HhmmToMinutes 905", [](UINT* h, UINT* m, UINT*) { return QKHhmmToMinutes(905, h, m); }, 545, 9, 5,
         kIntocado},
        {"HhmmToMinutes 2359", [](UINT* h, UINT* m, UINT*) { return QKHhmmToMinutes(2359, h, m); }, 1439, 23, 59,
         kIntocado},
    };
    for (const Caso& c : casos) {
        UINT h = kIntocado, m = kIntocado, s = kIntocado;
        EXPECT_EQ(c.converte(&h, &m, &s), c.esperado) << c.nome;
        EXPECT_EQ(h, c.h) << c.nome;
        EXPECT_EQ(m, c.m) << c.nome;
        EXPECT_EQ(s, c.s) << c.nome;
        // The outs are optional, and leaving them out must not change the result.
        EXPECT_EQ(c.converte(nullptr, nullptr, nullptr), c.esperado) << c.nome << " without outs";
    }
}

TEST(QKClockForms, SecondsToTextTable)
{
    struct Caso {
        UINT segundos;
        const char* texto;
        UINT h, m, s;
    };
    // Hours take at least two digits and are not wrapped at a day: 90061 gives "25:01:01" and
    // 360000 gives "100:00:00", one character longer than a time of day.
    const Caso casos[] = {
        {13, "00:00:13", 0, 0, 13},  {3599, "00:59:59", 0, 59, 59},   {86399, "23:59:59", 23, 59, 59},
        {0, "00:00:00", 0, 0, 0},    {90061, "25:01:01", 25, 1, 1},   {360000, "100:00:00", 100, 0, 0},
    };
    for (const Caso& c : casos) {
        UINT h = kIntocado, m = kIntocado, s = kIntocado;
        EXPECT_EQ(QKSecondsToText(c.segundos, &h, &m, &s), c.texto);
        EXPECT_EQ(h, c.h) << c.segundos;
        EXPECT_EQ(m, c.m) << c.segundos;
        EXPECT_EQ(s, c.s) << c.segundos;
        // The same text is expected when the out arguments are omitted from the call.
        EXPECT_EQ(QKSecondsToText(c.segundos), c.texto);
    }
}
