// Helpers shared by the tests: a temporary folder removed at the end, and a guard that
// puts every platform hook back to its default when a test ends.
#pragma once

#include "platform/win/Hooks.h"

#include <filesystem>
#include <string>

namespace qk::test {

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

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}   // namespace qk::test
