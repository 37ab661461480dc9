/*
 * Finds the running program's path by reading the /proc/self/exe link and copies as much as fits
 * into the caller's buffer.
 */
#include "platform/win/Module.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unistd.h>

DWORD GetModuleFileName(HANDLE module, LPSTR fileName, DWORD size)
{
    if (module != nullptr || !fileName || size == 0)
        return 0;
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink cuts silently, so a completely filled buffer counts as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return 0;
    const DWORD copied = std::min(static_cast<DWORD>(length), size - 1);
    std::memcpy(fileName, path, copied);
    fileName[copied] = '\0';
    return copied < static_cast<DWORD>(length) ? size : copied;
}
