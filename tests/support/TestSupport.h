// Helpers shared by the tests: a temporary folder removed at the end, a guard that puts
// every platform hook back to its default when a test ends, and a registry of its own.
#pragma once

#include "platform/win/Hooks.h"

#include <csignal>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace qk::test {

// How long a test lets a server take to come to serve once started: a sanitized server on two
// cores beside two busy programs took longer than the 30 s a user's client waits by default.
// Every test program sets it as QK_COM_START_MS when that is not set (TestSupport.cpp), for the
// clients it runs and the activations it makes itself; a test of the wait sets its own.
inline constexpr std::chrono::milliseconds kEsperaPeloServidor{90000};

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Restores every hook of qk::platform to its default on destruction.
struct HookGuard {
    HookGuard() = default;
    ~HookGuard();
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;
};

// A full disk for this process while it lives: no file grows past `bytes` (a write past it
// fails with EFBIG instead of raising SIGXFSZ); the limit and the signal's handling are put
// back on destruction.
class DiscoCheio {
public:
    explicit DiscoCheio(rlim_t bytes);
    ~DiscoCheio();
    DiscoCheio(const DiscoCheio&) = delete;
    DiscoCheio& operator=(const DiscoCheio&) = delete;

private:
    struct sigaction sinalAntes_ {};
    rlimit limiteAntes_{};
};

// A registry of the test's own: QK_REGISTRY points at "registry.reg" in a temporary folder
// (no file yet: an empty registry) until the fixture ends, then is put back as it was.
// Another machine's registry is the file machinePath(name) in the same folder.
class RegistryFixture {
public:
    RegistryFixture();
    ~RegistryFixture();
    RegistryFixture(const RegistryFixture&) = delete;
    RegistryFixture& operator=(const RegistryFixture&) = delete;
    const std::filesystem::path& folder() const { return dir_.path(); }
    std::filesystem::path path() const { return dir_ / "registry.reg"; }
    std::filesystem::path machinePath(const std::string& machine) const { return dir_ / (machine + ".reg"); }

private:
    TempDir dir_;
    bool hadPrevious_ = false;
    std::string previous_;
};

// TZ set to the given zone (a POSIX zone text such as "<-03>3" or "EST5EDT,M3.2.0,M11.1.0")
// until the guard ends, then put back as it was; tzset is called both times.
class TimeZone {
public:
    explicit TimeZone(const char* zone);
    ~TimeZone();
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// An instant given in local time (month 1 to 12), for the clock hook of qk::platform.
std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second,
                                                int milliseconds = 0);

// Makes a folder unwritable even for root (immutable), or by its mode for anyone else; with
// `desfaz`, writable again. False when neither can be done here.
bool PastaSemGravacao(const std::filesystem::path& pasta, bool desfaz = false);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The names at the top of `pasta` that the lines of a .gitignore (`gitignore`, its text) do
// not ignore, those of `deles` aside (sorted). A name is ignored by a line "name" or "/name",
// a folder by "name/" or "/name/" too; other patterns are not read.
std::vector<std::string> NaoIgnorados(const std::filesystem::path& pasta, const std::string& gitignore,
                                      const std::vector<std::string>& deles);

}   // namespace qk::test
