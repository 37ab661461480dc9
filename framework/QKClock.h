// The framework's clock: the current date and time in every form the suite's programs use.
//
// Every reading goes through the local time of the machine, which an installation can shift
// by a fixed amount so that all its programs run at another date: the string value
// "QK_DATETIME" of the system environment's key (QK_DATETIME_KEY below, HKEY_LOCAL_MACHINE),
// read again at every reading, in the form
//
//   switch;d/m/y;h:m:s:ms;d/m/y;h:m:s:ms        e.g. "1;1/1/2010;0:0:0:0;5/7/2024;14:30:0:0"
//
// (fifteen unsigned decimal numbers). With all fifteen read and the switch not 0, the clock
// shows the first time (T1) at the moment the machine's local clock shows the second (T2),
// and runs on from there: every reading is the local time plus T1 - T2. A missing value,
// fewer numbers or switch 0 leave the local time as it is.
//
// Time-of-day forms, all unsigned: seconds of the day (h * 3600 + m * 60 + s), minutes of
// the day (h * 60 + m), hhmmss (h * 10000 + m * 100 + s) and hhmm (h * 100 + m).
//
// A system conversion that fails (a shift whose times are not calendar times, a shifted
// time outside the file-time range) throws a CQKException allocated with new, product 1,
// the system's last error as its osError; the catcher reports it or calls Delete. Nothing
// here catches. No state is kept: any thread may call.
#pragma once

#include "platform/win/CTime.h"
#include "platform/win/OleDateTime.h"
#include "platform/win/WinTypes.h"

#include <string>

// Where the shift is kept.
inline constexpr const char* QK_DATETIME_KEY = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr const char* QK_DATETIME_VALUE = "QK_DATETIME";

// SystemTimeToFileTime; throws on failure. TRUE.
BOOL Helper_SystemTimeToFileTime(const SYSTEMTIME& systemTime, FILETIME& fileTime);

// The shift setting as stored (not expanded); empty when missing.
std::string QKReadDateTimeShift();

// The local time with the shift applied, as a file time (100 ns since 1 January 1601).
ULONGLONG QKShiftedLocalFileTime();

// The shifted local time as a system time; the same as UTC, as a file time and as a system
// time. Each returns its result (the argument, for the system times).
SYSTEMTIME& GetCurrentTime_LocalTime(SYSTEMTIME& systemTime);
ULONGLONG GetCurrentTime_SystemTimeAsFileTime();
SYSTEMTIME& GetCurrentTime_SystemTime(SYSTEMTIME& systemTime);

// The shifted local time as the class library's time (daylight saving decided by the zone)
// and as an OLE date (to the second).
CTime QKNowAsCTime();
COleDateTime QKNowAsOleDate();

// Seconds since 1 January 1970 (UTC) of QKNowAsCTime; 0 when the moment does not fit in
// 32 bits (from 19 January 2038 03:14:08 UTC on).
LONG QKNowAsTime32();

// "hh:mm:ss" and "hh:mm:ss.mmm" of the shifted local time, NUL-terminated, into buffers of
// the sizes below; each returns its buffer.
inline constexpr int QK_TIME_CHARS = 9;
inline constexpr int QK_TIME_MS_CHARS = 13;
char* QKNowTimeChars(char* buffer);
char* QKNowTimeMsChars(char* buffer);
std::string QKNowTimeText();

// Today as "dd/mm/yyyy", or "dd/mm/yy" with fullYear FALSE; the month as "mm/yyyy" or
// "mm/yy" (the date text from its fourth character).
std::string QKTodayText(BOOL fullYear);
std::string QKTodayMonthText(BOOL fullYear);
// Today's day and month numbers: with fullYear TRUE on the old 1850 scale (day 1 =
// 1 January 1850, TextoParaDmaBase1850 / TextoParaMaBase1850), with FALSE in the compact
// form (TextoParaDma / TextoParaMa).
WORD QKTodayDayNumber(BOOL fullYear);
WORD QKTodayMonthNumber(BOOL fullYear);

// The current time of day in its forms.
UINT QKNowMinutes();
WORD QKNowHhmm();
std::string QKNowHhmmText();   // "%d" of QKNowHhmm: 09:05 gives "905"
UINT QKNowHhmmss();
UINT QKNowSeconds();

// "hh:mm:ss" of a count of seconds of the day (hours may pass 23 and take more digits);
// the parts also go to the outs that are given.
std::string QKSecondsToText(UINT seconds, UINT* hours = nullptr, UINT* minutes = nullptr,
                            UINT* secondsOut = nullptr);
std::string QKNowSecondsText();
// "dd/mm/yyyy hh:mm:ss" (or "dd/mm/yy hh:mm:ss"), both parts from one reading of the clock.
std::string QKNowDateTimeText(BOOL fullYear);

// The zone's offset from UTC at the current (shifted) time as hhmm, negative west of UTC:
// three hours west gives -300, five and a half hours east 530.
SHORT QKUtcOffsetHhmm();

// Splits a time-of-day value: packed FALSE, withSeconds FALSE: minutes of the day; FALSE,
// TRUE: seconds of the day; TRUE, FALSE: hhmm; TRUE, TRUE: hhmmss. The outs the form does
// not produce (the seconds of a form without them) are left as they are, as are all of them
// when a flag is neither TRUE nor FALSE. Any out may be null.
void QKSplitTime(UINT value, BOOL packed, BOOL withSeconds, UINT* hours, UINT* minutes, UINT* seconds);
// Joins the parts into the form the flags name (as QKSplitTime); 0 for other flag values.
UINT QKJoinTime(BOOL packed, BOOL withSeconds, UINT hours, UINT minutes, UINT seconds);

// Conversions between the forms; the parts also go to the outs that are given. Where a
// second count is added, counts above 59 are taken as 59.
UINT QKHhmmssToHhmm(UINT hhmmss, UINT* hours = nullptr, UINT* minutes = nullptr, UINT* seconds = nullptr);
UINT QKHhmmToHhmmss(UINT hhmm, UINT seconds, UINT* hours = nullptr, UINT* minutes = nullptr);
UINT QKSecondsToMinutes(UINT secondsOfDay, UINT* hours = nullptr, UINT* minutes = nullptr, UINT* seconds = nullptr);
UINT QKMinutesToSeconds(UINT minutesOfDay, UINT seconds, UINT* hours = nullptr, UINT* minutes = nullptr);
UINT QKSecondsToHhmmss(UINT secondsOfDay, UINT* hours = nullptr, UINT* minutes = nullptr, UINT* seconds = nullptr);
UINT QKHhmmssToSeconds(UINT hhmmss, UINT* hours = nullptr, UINT* minutes = nullptr, UINT* seconds = nullptr);
UINT QKMinutesToHhmm(UINT minutesOfDay, UINT* hours = nullptr, UINT* minutes = nullptr);
UINT QKHhmmToMinutes(UINT hhmm, UINT* hours = nullptr, UINT* minutes = nullptr);
