/*
 * Looks up the file name of the Application event log in the registry and hands that lookup to the
 * event log's writer. The lookup asks for the value's type and size first, then for its bytes, and
 * closes the key before expanding the text.
 */
#include "platform/registry/EventLogFile.h"

#include "platform/registry/Registry.h"
#include "platform/win/EventLog.h"

#include <algorithm>

namespace qk::platform {
namespace {

constexpr const char* kEventLogKey = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application";
constexpr const char* kEventLogFileValue = "File";

}   // namespace

std::string EventLogFilePath()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kEventLogKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    DWORD type = REG_NONE;
    DWORD size = 0;
    std::string value;
    if (RegQueryValueEx(key, kEventLogFileValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        value.resize(size);
        if (RegQueryValueEx(key, kEventLogFileValue, nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size) ==
            ERROR_SUCCESS) {
            // The value may have shrunk between the two queries; the second size tells how much
            // was really stored.
            value.resize(std::min<std::size_t>(size, value.size()));
            value = value.substr(0, value.find('\0'));   // the stored NUL, if any, ends it
        } else {
            value.clear();
        }
    }
    RegCloseKey(key);
    return type == REG_EXPAND_SZ ? qk::registry::ExpandEnvironment(value) : value;
}

void UseRegistryEventLogFile()
{
    SetEventLogFileLookup(EventLogFilePath);
}

}   // namespace qk::platform
