// One entry in the event log under the source "QK Sistemas": the caller's text and a detail
// block with the result code, its system text, the class and the program
// ("\nHR: 0x%X (%s)\nCLSID: %s\nPrograma: %s\n"). The event identifier is the result code.
#pragma once

#include "platform/win/EventLog.h"
#include "platform/win/WinTypes.h"

#include <string>

// The event source of the suite's reports; its registration (message file, categories) is
// the installation's business.
inline constexpr const char* QK_EVENT_SOURCE = "QK Sistemas";

// Writes one event of type `tipo` (EVENTLOG_*); nothing when the source cannot be registered.
void QKReportEvent(REFCLSID clsid, HRESULT hr, WORD tipo, const std::string& texto);

// The detail block of an event (the second insertion string).
std::string QKEventDetail(REFCLSID clsid, HRESULT hr);
