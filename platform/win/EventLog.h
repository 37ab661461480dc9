// The Windows event log, as the system reports into it: a source is registered, events are
// reported through its handle, and the source is deregistered.
//
// Every event goes to qk::platform::ReportEventText (Hooks.h) with the source's name, the
// type, the event identifier and one text: the insertion strings one after the other (the
// system's strings carry their own line breaks). Category, user identifier and raw data are
// not kept.
//
// Without a test hook, an event is written to syslog (error, warning or information by its
// type) and appended to the event-log file that the caller names through
// SetEventLogFileLookup (the programs name the registry's, platform/registry/EventLogFile.h).
// No lookup, or an empty name: syslog only. Each event appends one
// record in a single write (several processes may share the file):
//   <local time "YYYY-MM-DD HH:MM:SS"> <source>[<process id>] <type> <event id in hex>
//   followed by each line of the text indented by a tab,
// converted from Latin-1 to UTF-8, so that the file reads well on a terminal.
#pragma once

#include "platform/win/WinTypes.h"

#include <functional>
#include <string>

// Event types
constexpr WORD EVENTLOG_SUCCESS = 0x0000;
constexpr WORD EVENTLOG_ERROR_TYPE = 0x0001;
constexpr WORD EVENTLOG_WARNING_TYPE = 0x0002;
constexpr WORD EVENTLOG_INFORMATION_TYPE = 0x0004;
constexpr WORD EVENTLOG_AUDIT_SUCCESS = 0x0008;
constexpr WORD EVENTLOG_AUDIT_FAILURE = 0x0010;

// A handle for reporting events of `sourceName` on the local machine (a null or empty server
// name); null for another machine or no source name. Closed with DeregisterEventSource.
HANDLE RegisterEventSource(LPCSTR uncServerName, LPCSTR sourceName);

// Reports one event with numStrings insertion strings (a null string counts as empty).
// FALSE for a handle that RegisterEventSource did not give or that was deregistered.
BOOL ReportEvent(HANDLE eventLog, WORD type, WORD category, DWORD eventId, void* userSid, WORD numStrings,
                 DWORD dataSize, LPCSTR* strings, void* rawData);

// FALSE for a handle that is not open.
BOOL DeregisterEventSource(HANDLE eventLog);

namespace qk::platform {

// The file the default writer appends each event to: `lookup` is asked at every event (so a
// changed setting takes effect at once); null or an empty answer: syslog only.
void SetEventLogFileLookup(std::function<std::string()> lookup);

// What ReportEventText does without a hook: syslog and the event-log file.
void WriteEventLogDefault(const std::string& source, WORD type, DWORD eventId, const std::string& text);

}   // namespace qk::platform
