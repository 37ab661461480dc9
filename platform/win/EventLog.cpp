/*
 * Keeps a table of registered event sources and writes reported events to syslog and, if a file is
 * named, to a log file. ReportEvent finds the source's name by handle, joins the strings and hands
 * the result to ReportEventText. WriteEventLogDefault does the writing: syslog first, then the
 * file whose path the installed lookup returns. The source table and the lookup each have their
 * own mutex, and neither is held while an event is written.
 */
#include "platform/win/EventLog.h"

#include "platform/win/Hooks.h"

#include <cstring>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <syslog.h>
#include <unistd.h>

namespace qk::platform {
namespace {

// Open event sources by handle value: a handle is checked before use, so a stale or foreign
// one is refused instead of followed.
std::mutex g_sourcesMutex;
std::map<std::uintptr_t, std::string> g_sources;
// Starts at 1 because a zero handle would equal the null that RegisterEventSource returns on
// failure.
std::uintptr_t g_nextSource = 1;

// Copies the name out under the lock, so the caller can go on using it even if another thread
// deregisters the source meanwhile.
bool SourceOf(HANDLE handle, std::string& source)
{
    std::lock_guard lock(g_sourcesMutex);
    const auto found = g_sources.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == g_sources.end())
        return false;
    source = found->second;
    return true;
}


int SyslogPriority(WORD type)
{
    switch (type) {
    case EVENTLOG_ERROR_TYPE:
    case EVENTLOG_AUDIT_FAILURE: return LOG_ERR;
    case EVENTLOG_WARNING_TYPE: return LOG_WARNING;
    // Success, information and audit success end here, as does a type with no case of its own.
    default: return LOG_INFO;
    }
}

const char* TypeName(WORD type)
{
    switch (type) {
    case EVENTLOG_ERROR_TYPE: return "error";
    case EVENTLOG_WARNING_TYPE: return "warning";
    case EVENTLOG_INFORMATION_TYPE: return "information";
    case EVENTLOG_AUDIT_SUCCESS: return "audit-success";
    case EVENTLOG_AUDIT_FAILURE: return "audit-failure";
    default: return "success";
    }
}

std::string LocalTimeText()
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(Now());
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// One record of the event-log file: a heading line, then the text's lines indented.
std::string FileRecord(const std::string& source, WORD type, DWORD eventId, const std::string& text)
{
    // The longest heading, with a 20-digit process id and "audit-failure", takes 48 characters and
    // the NUL, so it is not cut.
    char heading[64];
    std::snprintf(heading, sizeof heading, "[%ld] %s 0x%08X\n", static_cast<long>(::getpid()), TypeName(type),
                  static_cast<unsigned>(eventId));
    std::string record = LocalTimeText() + " " + Latin1ToUtf8(source) + heading;
    const std::string body = Latin1ToUtf8(text);
    std::size_t start = 0;
    // The test is <= so that an empty text still gives one line holding just a tab. "a\nb" gives
    // two tabbed lines; after the last one start is size + 1, which ends the loop.
    while (start <= body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        record += '\t';
        record.append(body, start, end - start);
        record += '\n';
        start = end + 1;
    }
    return record;
}

// Appends the record to the log file; false with errno set when it could not be written whole.
// Only a regular file is written: a pipe or device under the log's name would hold the
// program in the open or the write.
bool AppendToFile(const std::string& path, const std::string& record)
{
    // O_APPEND places each write at the current end of the file, so processes sharing the log do
    // not overwrite one another's records.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0640);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after the close, which could itself change errno; the caller reads errno to report
        // the reason.
        errno = EINVAL;
        return false;
    }
    std::size_t written = 0;
    while (written < record.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from the first byte not yet
        // written.
        const ssize_t n = ::write(fd, record.data() + written, record.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO stands in for it. The code is saved
            // before the close can replace it.
            const int error = n == 0 ? EIO : errno;
            ::close(fd);
            errno = error;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so a failing close counts as a failed
    // append.
    return ::close(fd) == 0;
}

}   // namespace

namespace {
std::mutex g_lookupMutex;
std::function<std::string()> g_fileLookup;
}   // namespace

void SetEventLogFileLookup(std::function<std::string()> lookup)
{
    std::lock_guard lock(g_lookupMutex);
    g_fileLookup = std::move(lookup);
}

void WriteEventLogDefault(const std::string& source, WORD type, DWORD eventId, const std::string& text)
{
    // openlog may keep the pointer instead of a copy, so the source's string has to outlive the
    // matching closelog.
    openlog(source.c_str(), LOG_PID, LOG_USER);
    syslog(SyslogPriority(type), "event 0x%08X: %s", static_cast<unsigned>(eventId), Latin1ToUtf8(text).c_str());
    closelog();
    std::function<std::string()> lookup;
    {
        // The lookup is copied under the lock and called outside it, so it may take its time, or
        // even call SetEventLogFileLookup, without a deadlock.
        std::lock_guard lock(g_lookupMutex);
        lookup = g_fileLookup;
    }
    const std::string path = lookup ? lookup() : std::string();
    if (!path.empty() && !AppendToFile(path, FileRecord(source, type, eventId, text))) {
        // The event reached syslog; the log file's failure must not pass unseen.
        const std::string reason = std::strerror(errno);
        // The reason was turned into text before this point because the syslog calls may change
        // errno.
        openlog(source.c_str(), LOG_PID, LOG_USER);
        syslog(LOG_WARNING, "could not append to the log file %s: %s", path.c_str(), reason.c_str());
        closelog();
        std::fprintf(stderr, "%s: could not append to the log file %s: %s\n", source.c_str(), path.c_str(),
                     reason.c_str());
    }
}

}   // namespace qk::platform

HANDLE RegisterEventSource(LPCSTR uncServerName, LPCSTR sourceName)
{
    using namespace qk::platform;
    if ((uncServerName && *uncServerName) || !sourceName)
        return nullptr;
    std::lock_guard lock(g_sourcesMutex);
    // Numbers are handed out in sequence and not returned to use on deregistration, so an old
    // handle does not come to name a newer source.
    const std::uintptr_t handle = g_nextSource++;
    g_sources.emplace(handle, sourceName);
    return reinterpret_cast<HANDLE>(handle);
}

BOOL ReportEvent(HANDLE eventLog, WORD type, WORD, DWORD eventId, void*, WORD numStrings, DWORD, LPCSTR* strings,
                 void*)
{
    std::string source;
    if (!qk::platform::SourceOf(eventLog, source))
        return FALSE;
    std::string text;
    // A null array counts as no strings, whatever numStrings says. "a", null, "b" gives "ab", with
    // no separator added.
    for (WORD i = 0; strings && i < numStrings; ++i)
        if (strings[i])
            text += strings[i];
    qk::platform::ReportEventText(source, type, eventId, text);
    return TRUE;
}

BOOL DeregisterEventSource(HANDLE eventLog)
{
    using namespace qk::platform;
    std::lock_guard lock(g_sourcesMutex);
    // erase returns the number of entries removed, so deregistering the same handle twice gives
    // FALSE the second time.
    return g_sources.erase(reinterpret_cast<std::uintptr_t>(eventLog)) == 1 ? TRUE : FALSE;
}
