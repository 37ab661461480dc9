/*
 * Routes message boxes, event reports, process end, sleep, the clock and tracing through
 * replaceable functions. The setters swap a function under one mutex; a call takes a copy under
 * that mutex and runs it unlocked. A replacement therefore counts from the next call on, while a
 * call already under way finishes with the copy it took.
 */
#include "platform/win/Hooks.h"

#include "platform/win/EventLog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace qk::platform {
namespace {

std::mutex g_hooksMutex;
MessageBoxHook g_messageBox;
EventLogHook g_eventLog;
ProcessEndHook g_processEnd;
SleepHook g_sleep;
ClockHook g_clock;
TraceHook g_trace;

// Returns a copy so that the lock is released before the hook runs: a hook may then install
// another hook or raise a message box itself, which would deadlock if this non-recursive mutex
// were still held.
template <typename Hook>
Hook Current(const Hook& hook)
{
    std::lock_guard lock(g_hooksMutex);
    return hook;
}

}   // namespace

std::string Latin1ToUtf8(const std::string& latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Values 0x80 to 0xFF take two bytes, the top two bits in the first and the low six in
            // the second: 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard lock(g_hooksMutex);
    g_messageBox = std::move(hook);
}

MessageBoxHook GetMessageBoxHook()
{
    return Current(g_messageBox);
}

int DefaultMessageBox(const std::string& caption, const std::string& text, UINT)
{
    std::fprintf(stderr, "[%s] %s\n", Latin1ToUtf8(caption).c_str(), Latin1ToUtf8(text).c_str());
    return IDOK;
}

void SetEventLogHook(EventLogHook hook)
{
    std::lock_guard lock(g_hooksMutex);
    g_eventLog = std::move(hook);
}

void ReportEventText(const std::string& source, WORD type, DWORD eventId, const std::string& text)
{
    if (auto hook = Current(g_eventLog)) {
        hook(source, type, eventId, text);
        return;
    }
    WriteEventLogDefault(source, type, eventId, text);
}

void SetProcessEndHook(ProcessEndHook hook)
{
    std::lock_guard lock(g_hooksMutex);
    g_processEnd = std::move(hook);
}

ProcessEndHook GetProcessEndHook()
{
    return Current(g_processEnd);
}

void EndProcess(int exitCode)
{
    EndProcess(exitCode, std::string());
}

void EndProcess(int exitCode, const std::string& reason)
{
    if (auto hook = Current(g_processEnd)) {
        hook(exitCode);
        // Reached only when the hook returns; a hook that throws ends the call with its own
        // exception, which has to do without the reason, as hooks receive just the code.
        throw ProcessEnded{exitCode, reason};
    }
    // Buffered output is written out before std::exit starts the exit handlers and static
    // destructors.
    std::fflush(nullptr);
    std::exit(exitCode);
}

void SetSleepHook(SleepHook hook)
{
    std::lock_guard lock(g_hooksMutex);
    g_sleep = std::move(hook);
}

void SetClockHook(ClockHook hook)
{
    std::lock_guard lock(g_hooksMutex);
    g_clock = std::move(hook);
}

std::chrono::system_clock::time_point Now()
{
    if (auto hook = Current(g_clock))
        return hook();
    return std::chrono::system_clock::now();
}

void SetTraceHook(TraceHook hook)
{
    std::lock_guard lock(g_hooksMutex);
    g_trace = std::move(hook);
}

void Trace(const std::string& text)
{
    if (auto hook = Current(g_trace))
        hook(text);
}

}   // namespace qk::platform

int MessageBox(void*, LPCSTR text, LPCSTR caption, UINT style)
{
    using namespace qk::platform;
    const std::string captionText = caption ? caption : "";
    const std::string bodyText = text ? text : "";
    if (auto hook = Current(g_messageBox))
        return hook(captionText, bodyText, style);
    return DefaultMessageBox(captionText, bodyText, style);
}

int AfxMessageBox(LPCSTR text, UINT style)
{
    // With the empty caption the default box prints "[] " before the text.
    return MessageBox(nullptr, text, "", style);
}

void Sleep(DWORD milliseconds)
{
    using namespace qk::platform;
    if (auto hook = Current(g_sleep)) {
        hook(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void ExitProcess(UINT exitCode)
{
    // The code turns signed here: 0xFFFFFFFF reaches the hook as -1.
    qk::platform::EndProcess(static_cast<int>(exitCode));
}
