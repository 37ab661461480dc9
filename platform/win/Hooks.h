// The places where the system meets the user and the machine, each replaceable by tests:
// message boxes, event-log reports, process end, sleep, the clock and the trace of the
// report classes. Default behaviour is told at each setter.
#pragma once

#include "platform/win/WinTypes.h"

#include <chrono>
#include <functional>
#include <string>

namespace qk::platform {

// Message box: caption, text, style -> answer. Default: caption and text to standard
// error (converted from Latin-1 to UTF-8), answer IDOK.
using MessageBoxHook = std::function<int(const std::string& caption, const std::string& text, UINT style)>;
void SetMessageBoxHook(MessageBoxHook hook);   // empty function restores the default
// The hook in place (empty: the default), so that code can put its own in place for a while,
// pass the boxes on to the earlier one and restore it.
MessageBoxHook GetMessageBoxHook();
// What a message box does when no hook is in place.
int DefaultMessageBox(const std::string& caption, const std::string& text, UINT style);

// Event-log report: source, type, event id and the report's strings. Default: written to
// syslog and appended to the event-log file the registry names (EventLog.h).
using EventLogHook = std::function<void(const std::string& source, WORD type, DWORD eventId,
                                        const std::string& text)>;
void SetEventLogHook(EventLogHook hook);
void ReportEventText(const std::string& source, WORD type, DWORD eventId, const std::string& text);

// Process end with an exit code. Default: std::exit. A program that serves many clients
// (the report server) installs a hook that ends the current request instead. When the hook
// returns, EndProcess throws ProcessEnded, so the code after the call never runs.
using ProcessEndHook = std::function<void(int exitCode)>;
void SetProcessEndHook(ProcessEndHook hook);
ProcessEndHook GetProcessEndHook();   // the hook in place (empty: the default)
struct ProcessEnded {
    int exitCode;
    std::string reason;   // text of an end that shows no message box, or empty
};
[[noreturn]] void EndProcess(int exitCode);
// The same for an end that shows no message box but has a text of its own (a fatal error
// written to a log file, a server that could not be created): ProcessEnded carries it, so
// that whoever ends only the current request can answer with it.
[[noreturn]] void EndProcess(int exitCode, const std::string& reason);

// Sleep. Default: real sleep of the calling thread.
using SleepHook = std::function<void(DWORD milliseconds)>;
void SetSleepHook(SleepHook hook);

// Clock: the system time. Default: std::chrono::system_clock::now().
using ClockHook = std::function<std::chrono::system_clock::time_point()>;
void SetClockHook(ClockHook hook);
std::chrono::system_clock::time_point Now();

// Trace hook of the report classes. Default: nothing.
using TraceHook = std::function<void(const std::string& text)>;
void SetTraceHook(TraceHook hook);
void Trace(const std::string& text);

// Latin-1 text to UTF-8, for what is shown on a terminal.
std::string Latin1ToUtf8(const std::string& latin1);

}   // namespace qk::platform

// The Windows names, as the system calls them.
int MessageBox(void* hwnd, LPCSTR text, LPCSTR caption, UINT style);
int AfxMessageBox(LPCSTR text, UINT style = MB_OK);
void Sleep(DWORD milliseconds);
[[noreturn]] void ExitProcess(UINT exitCode);
