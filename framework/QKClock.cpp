/*
 * Supplies the current date and time, displaced by a shift set in the registry, and converts times
 * of day between minutes, seconds, HHMM and HHMMSS. Every reading of the clock passes through
 * QKShiftedLocalFileTime, which applies the shift to local time; the UTC readings are derived from
 * that result, so they are displaced too. The texts and day numbers are built on those readings.
 * The conversions take no clock reading: they split a value into hours, minutes and seconds and
 * join the parts in another form. A failed system time conversion throws a CQKException pointer.
 */
#include "framework/QKClock.h"

#include "framework/DiaMesAno.h"
#include "framework/QKException.h"
#include "framework/QKRegistry.h"
#include "platform/win/Errors.h"
#include "platform/win/OleAuto.h"
#include "platform/win/Records.h"
#include "platform/win/SystemTime.h"

#include <cstdio>
#include <ctime>

namespace {

// Product whose messages title the clock's exceptions.
constexpr LONG kProdutoRelogio = 1;

[[noreturn]] void FalhaConversao(const char* texto)
{
    // Thrown as a pointer, so handlers must catch CQKException*. GetLastError is read only here,
    // so no other system call may come between the failed conversion and this function.
    throw new CQKException(texto, kProdutoRelogio, GetLastError());
}

ULONGLONG ParaFileTime(const SYSTEMTIME& tempo)
{
    FILETIME ft{};
    // The result needs no test, because the helper either fills ft or throws. The value returned
    // counts 100-nanosecond steps since 1601, so one second is 10000000.
    Helper_SystemTimeToFileTime(tempo, ft);
    return qk::platform::FileTimeValue(ft);
}

// FileTimeToSystemTime; throws with the caller's text on failure.
SYSTEMTIME& ParaSystemTime(ULONGLONG valor, SYSTEMTIME& tempo, const char* textoFalha)
{
    const FILETIME ft = qk::platform::FileTimeOf(valor);
    if (!FileTimeToSystemTime(&ft, &tempo))
        FalhaConversao(textoFalha);
    return tempo;
}

// "%02d/%02d/%04d", or with the year modulo 100, of a local time.
std::string TextoDoDia(const CTime& tempo, BOOL anoCompleto)
{
    char texto[32];
    if (anoCompleto)
        std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", tempo.GetDay(), tempo.GetMonth(), tempo.GetYear());
    else
        std::snprintf(texto, sizeof texto, "%02d/%02d/%02d", tempo.GetDay(), tempo.GetMonth(), tempo.GetYear() % 100);
    return texto;
}

UINT SegundosDoDia(const COleDateTime& tempo)
{
    // Unpacked with seconds: 14:30:05 gives 14 * 3600 + 30 * 60 + 5 = 52205.
    return QKJoinTime(FALSE, TRUE, static_cast<UINT>(tempo.GetHour()), static_cast<UINT>(tempo.GetMinute()),
                      static_cast<UINT>(tempo.GetSecond()));
}

void Entrega(UINT* destino, UINT valor)
{
    // Null means that the caller does not want this part.
    if (destino)
        *destino = valor;
}

}   // namespace

BOOL Helper_SystemTimeToFileTime(const SYSTEMTIME& systemTime, FILETIME& fileTime)
{
    if (!SystemTimeToFileTime(&systemTime, &fileTime))
        FalhaConversao("Helper_SystemTimeToFileTime: SystemTimeToFileTime");
    // FALSE is never returned; failure leaves by exception.
    return TRUE;
}

std::string QKReadDateTimeShift()
{
    return QKReadRegistryString(HKEY_LOCAL_MACHINE, QK_DATETIME_KEY, QK_DATETIME_VALUE, "", FALSE, nullptr);
}

ULONGLONG QKShiftedLocalFileTime()
{
    // Applies the registry shift, which pairs a moment to show with a real moment. With
    // "1;10/03/2020;08:00:00:000;12/03/2020;09:30:00:000", a real clock at 12/03/2020 10:30 is one
    // hour past the real mark and reads 10/03/2020 09:00.
    SYSTEMTIME local{};
    GetLocalTime(&local);
    ULONGLONG agora = ParaFileTime(local);

    const std::string deslocamento = QKReadDateTimeShift();
    unsigned chave = 0;
    unsigned d1 = 0, m1 = 0, a1 = 0, h1 = 0, n1 = 0, s1 = 0, ms1 = 0;
    unsigned d2 = 0, m2 = 0, a2 = 0, h2 = 0, n2 = 0, s2 = 0, ms2 = 0;
    // Fewer than 15 numbers, from a missing or malformed text, leaves the clock unshifted, and so
    // does a first number of 0. The first date and time are the moment shown, the second the real
    // one.
    const int lidos = std::sscanf(deslocamento.c_str(), "%u;%u/%u/%u;%u:%u:%u:%u;%u/%u/%u;%u:%u:%u:%u", &chave, &d1,
                                  &m1, &a1, &h1, &n1, &s1, &ms1, &d2, &m2, &a2, &h2, &n2, &s2, &ms2);
    if (lidos == 15 && chave != 0) {
        // The numbers go into the 16-bit fields of a system time as the system stores them.
        const auto campo = [](unsigned n) { return static_cast<WORD>(n); };
        // The third field is the day of the week, which SystemTimeToFileTime ignores. A date that
        // does not exist, such as 31/02, makes the conversion below throw.
        const SYSTEMTIME t2{campo(a2), campo(m2), 0, campo(d2), campo(h2), campo(n2), campo(s2), campo(ms2)};
        const SYSTEMTIME t1{campo(a1), campo(m1), 0, campo(d1), campo(h1), campo(n1), campo(s1), campo(ms1)};
        const ULONGLONG marcoReal = ParaFileTime(t2);
        const ULONGLONG marcoMostrado = ParaFileTime(t1);
        // Unsigned arithmetic: a result before 1601 wraps past 2^63 and the conversion
        // that reads it fails.
        agora = agora - marcoReal + marcoMostrado;
    }
    return agora;
}

SYSTEMTIME& GetCurrentTime_LocalTime(SYSTEMTIME& systemTime)
{
    // Returns the caller's own structure, so the call can be nested in a CTime or COleDateTime
    // constructor.
    return ParaSystemTime(QKShiftedLocalFileTime(), systemTime, "GetCurrentTime_LocalTime: FileTimeToSystemTime");
}

ULONGLONG GetCurrentTime_SystemTimeAsFileTime()
{
    const FILETIME local = qk::platform::FileTimeOf(QKShiftedLocalFileTime());
    FILETIME utc{};
    if (!LocalFileTimeToFileTime(&local, &utc))
        FalhaConversao("GetCurrentTime_SystemTimeAsFileTime: LocalFileTimeToFileTime");
    return qk::platform::FileTimeValue(utc);
}

SYSTEMTIME& GetCurrentTime_SystemTime(SYSTEMTIME& systemTime)
{
    return ParaSystemTime(GetCurrentTime_SystemTimeAsFileTime(), systemTime,
                          "GetCurrentTime_SystemTime: FileTimeToSystemTime");
}

CTime QKNowAsCTime()
{
    SYSTEMTIME agora{};
    return CTime(GetCurrentTime_LocalTime(agora));
}

COleDateTime QKNowAsOleDate()
{
    SYSTEMTIME agora{};
    return COleDateTime(GetCurrentTime_LocalTime(agora));
}

LONG QKNowAsTime32()
{
    LONG segundos = 0;
    // Seconds since 1970 exceed 32 bits after January 2038; the result is then 0.
    VarI4FromI8(QKNowAsCTime().GetTime(), &segundos);   // left 0 when it does not fit
    return segundos;
}

char* QKNowTimeChars(char* buffer)
{
    SYSTEMTIME agora{};
    GetCurrentTime_LocalTime(agora);
    char texto[32];
    std::snprintf(texto, sizeof texto, "%02d:%02d:%02d", agora.wHour, agora.wMinute, agora.wSecond);
    qk::CopyFixedText(buffer, QK_TIME_CHARS, texto);
    return buffer;
}

char* QKNowTimeMsChars(char* buffer)
{
    SYSTEMTIME agora{};
    GetCurrentTime_LocalTime(agora);
    char texto[32];
    std::snprintf(texto, sizeof texto, "%02d:%02d:%02d.%03d", agora.wHour, agora.wMinute, agora.wSecond,
                  agora.wMilliseconds);
    qk::CopyFixedText(buffer, QK_TIME_MS_CHARS, texto);
    return buffer;
}

std::string QKNowTimeText()
{
    // Exactly the size that QKNowTimeChars fills, terminator included.
    char texto[QK_TIME_CHARS];
    return QKNowTimeChars(texto);
}

std::string QKTodayText(BOOL fullYear) { return TextoDoDia(QKNowAsCTime(), fullYear); }

// Dropping three characters turns 12/03/2020 into 03/2020; it relies on the day always having two
// digits.
std::string QKTodayMonthText(BOOL fullYear) { return QKTodayText(fullYear).substr(3); }

WORD QKTodayDayNumber(BOOL fullYear)
{
    const std::string hoje = QKTodayText(fullYear);
    // The text and its converter must agree: four-digit years go to the base-1850 function,
    // two-digit years to the other.
    return fullYear ? TextoParaDmaBase1850(hoje.c_str()) : TextoParaDma(hoje.c_str());
}

WORD QKTodayMonthNumber(BOOL fullYear)
{
    const std::string mes = QKTodayMonthText(fullYear);
    return fullYear ? TextoParaMaBase1850(mes.c_str()) : TextoParaMa(mes.c_str());
}

UINT QKNowMinutes()
{
    const COleDateTime agora = QKNowAsOleDate();
    // Seconds are dropped, not rounded: 14:30:59 gives 870.
    return QKJoinTime(FALSE, FALSE, static_cast<UINT>(agora.GetHour()), static_cast<UINT>(agora.GetMinute()), 0);
}

// The largest value, 2359, fits a WORD.
WORD QKNowHhmm() { return static_cast<WORD>(QKMinutesToHhmm(QKNowMinutes())); }

// No leading zeros: 08:05 gives "805" and 00:05 gives "5".
std::string QKNowHhmmText() { return std::to_string(QKNowHhmm()); }

UINT QKNowHhmmss() { return QKSecondsToHhmmss(QKNowSeconds()); }

UINT QKNowSeconds() { return SegundosDoDia(QKNowAsOleDate()); }

std::string QKSecondsToText(UINT seconds, UINT* hours, UINT* minutes, UINT* secondsOut)
{
    UINT h = 0, m = 0, s = 0;
    // Split into locals first, because the caller's pointers may be null while the text needs all
    // three parts. Hours are not limited to a day: 90000 seconds gives "25:00:00".
    QKSplitTime(seconds, FALSE, TRUE, &h, &m, &s);
    Entrega(hours, h);
    Entrega(minutes, m);
    Entrega(secondsOut, s);
    char texto[32];
    std::snprintf(texto, sizeof texto, "%02u:%02u:%02u", h, m, s);
    return texto;
}

std::string QKNowSecondsText() { return QKSecondsToText(QKNowSeconds()); }

std::string QKNowDateTimeText(BOOL fullYear)
{
    // One reading for both parts, so that the date and the time agree across midnight.
    SYSTEMTIME agora{};
    GetCurrentTime_LocalTime(agora);
    return TextoDoDia(CTime(agora), fullYear) + " " + QKSecondsToText(SegundosDoDia(COleDateTime(agora)));
}

SHORT QKUtcOffsetHhmm()
{
    // The zone's own offset at that moment; comparing the local and UTC clock readings part
    // by part would go wrong at a month's end, where the two days of the month differ by
    // the month's length.
    std::tm local{};
    // On failure the result is 0, the same as for a zone on UTC.
    if (!QKNowAsCTime().GetLocalTm(&local))
        return 0;
    const long deslocamento = local.tm_gmtoff;   // seconds east of UTC
    const long horas = deslocamento / 3600;
    const long minutos = deslocamento % 3600 / 60;
    // Division and remainder both keep the sign, so west of Greenwich the parts add up correctly:
    // -12600 seconds gives -3 hours and -30 minutes, hence -330; 19800 gives 530.
    return static_cast<SHORT>(horas * 100 + minutos);
}

void QKSplitTime(UINT value, BOOL packed, BOOL withSeconds, UINT* hours, UINT* minutes, UINT* seconds)
{
    // The flags are compared with FALSE and TRUE exactly. Any other nonzero value matches no
    // branch and leaves the outputs untouched, as seconds is in the forms without them.
    if (packed == FALSE && withSeconds == FALSE) {
        Entrega(hours, value / 60);
        Entrega(minutes, value % 60);
    } else if (packed == FALSE && withSeconds == TRUE) {
        Entrega(hours, value / 3600);
        Entrega(minutes, value % 3600 / 60);
        Entrega(seconds, value % 60);
    } else if (packed == TRUE && withSeconds == FALSE) {
        const UINT h = value / 100;
        Entrega(hours, h);
        Entrega(minutes, value - h * 100);
    } else if (packed == TRUE && withSeconds == TRUE) {
        // For 143005: 143005 / 10000 = 14, then 3005 / 100 = 30, and 5 remains.
        const UINT h = value / 10000;
        const UINT m = (value - h * 10000) / 100;
        Entrega(hours, h);
        Entrega(minutes, m);
        Entrega(seconds, value - h * 10000 - m * 100);
    }
}

UINT QKJoinTime(BOOL packed, BOOL withSeconds, UINT hours, UINT minutes, UINT seconds)
{
    // Parts are not checked or carried: 14 hours and 75 minutes give 915 here but 1475 in packed
    // form.
    if (packed == FALSE && withSeconds == FALSE)
        return hours * 60 + minutes;
    if (packed == FALSE && withSeconds == TRUE)
        return hours * 3600 + minutes * 60 + seconds;
    if (packed == TRUE && withSeconds == FALSE)
        return hours * 100 + minutes;
    if (packed == TRUE && withSeconds == TRUE)
        return hours * 10000 + minutes * 100 + seconds;
    return 0;
}

namespace {

// One conversion: split by the first form, hand the parts out, join by the second. A
// second count given by the caller (above 59 taken as 59) replaces the split's seconds.
struct Forma {
    BOOL packed;
    BOOL withSeconds;
};
// The same moment, 14:30:05, in these four forms is 870, 52205, 1430 and 143005.
constexpr Forma kMinutos{FALSE, FALSE};
constexpr Forma kSegundos{FALSE, TRUE};
constexpr Forma kHhmm{TRUE, FALSE};
constexpr Forma kHhmmss{TRUE, TRUE};

UINT Converte(UINT valor, Forma de, Forma para, UINT* hours, UINT* minutes, UINT* seconds)
{
    // Starting at zero matters: a form without seconds leaves s unset by the split, yet s is
    // handed out and joined.
    UINT h = 0, m = 0, s = 0;
    QKSplitTime(valor, de.packed, de.withSeconds, &h, &m, &s);
    Entrega(hours, h);
    Entrega(minutes, m);
    Entrega(seconds, s);
    return QKJoinTime(para.packed, para.withSeconds, h, m, s);
}

UINT ConverteComSegundos(UINT valor, UINT segundos, Forma de, Forma para, UINT* hours, UINT* minutes)
{
    UINT h = 0, m = 0;
    QKSplitTime(valor, de.packed, de.withSeconds, &h, &m, nullptr);
    Entrega(hours, h);
    Entrega(minutes, m);
    // 1430 with 75 seconds becomes 143059.
    return QKJoinTime(para.packed, para.withSeconds, h, m, segundos > 59 ? 59 : segundos);
}

}   // namespace

UINT QKHhmmssToHhmm(UINT hhmmss, UINT* hours, UINT* minutes, UINT* seconds)
{
    // Seconds are cut off, not rounded: 143059 gives 1430.
    return Converte(hhmmss, kHhmmss, kHhmm, hours, minutes, seconds);
}

UINT QKHhmmToHhmmss(UINT hhmm, UINT seconds, UINT* hours, UINT* minutes)
{
    return ConverteComSegundos(hhmm, seconds, kHhmm, kHhmmss, hours, minutes);
}

UINT QKSecondsToMinutes(UINT secondsOfDay, UINT* hours, UINT* minutes, UINT* seconds)
{
    return Converte(secondsOfDay, kSegundos, kMinutos, hours, minutes, seconds);
}

UINT QKMinutesToSeconds(UINT minutesOfDay, UINT seconds, UINT* hours, UINT* minutes)
{
    return ConverteComSegundos(minutesOfDay, seconds, kMinutos, kSegundos, hours, minutes);
}

UINT QKSecondsToHhmmss(UINT secondsOfDay, UINT* hours, UINT* minutes, UINT* seconds)
{
    // 86399, the last second of a day, gives 235959.
    return Converte(secondsOfDay, kSegundos, kHhmmss, hours, minutes, seconds);
}

UINT QKHhmmssToSeconds(UINT hhmmss, UINT* hours, UINT* minutes, UINT* seconds)
{
    return Converte(hhmmss, kHhmmss, kSegundos, hours, minutes, seconds);
}

UINT QKMinutesToHhmm(UINT minutesOfDay, UINT* hours, UINT* minutes)
{
    return Converte(minutesOfDay, kMinutos, kHhmm, hours, minutes, nullptr);
}

UINT QKHhmmToMinutes(UINT hhmm, UINT* hours, UINT* minutes)
{
    // 1430 gives 14 * 60 + 30 = 870.
    return Converte(hhmm, kHhmm, kMinutos, hours, minutes, nullptr);
}
