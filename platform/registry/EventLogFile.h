// Where the Application event log is kept: the file the registry names under
//   HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\EventLog\Application, value "File"
// (REG_SZ, or REG_EXPAND_SZ with %NAME% references to the environment), where Windows keeps
// the Application log's file.
#pragma once

#include <string>

namespace qk::platform {

// The event-log file the registry names ("File" above, expanded); empty when none.
std::string EventLogFilePath();

// Makes the event log's default writer append to EventLogFilePath() (asked at each event).
void UseRegistryEventLogFile();

}   // namespace qk::platform
