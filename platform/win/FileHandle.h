// A binary file opened the way the system opens its data files on Windows: a creation
// disposition, a share mode that other processes must respect, a file pointer, and every
// failure reported as the Win32 error code that the system's code shows its callers.
//
// Share modes are carried by advisory locks of the whole file (flock): an open that shares
// reading and writing takes a shared lock, an exclusive open an exclusive one, both without
// waiting. So an exclusive open fails with ERROR_SHARING_VIOLATION while any other open of
// the file lives, in this process or another, and an open that shares fails while another
// holds the file exclusively: what the system's exclusive opens rely on. The locks belong to
// the open file, so two opens in one process exclude each other as well.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

struct stat;

namespace qk::platform {

enum class FileDisposition {
    OpenAlways,     // open, create when missing
    OpenExisting,   // open; ERROR_FILE_NOT_FOUND when missing
    CreateAlways,   // create, or truncate an existing file once the share check passed
};

enum class FileShare {
    ReadWrite,   // other opens that share may read and write meanwhile
    None,        // exclusive: no other open of the file while this one lives
};

struct FileOptions {
    bool deleteOnClose = false;   // the file is removed when this handle closes it
    bool sequential = false;      // hint: the file is read from start to end
};

enum class FileOrigin { Begin, Current, End };

class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Every operation returns 0 on success, else the Win32 error code of the failure.
    // Opening closes a file this handle still holds first; reading and writing is allowed.
    DWORD Open(const std::string& path, FileDisposition disposition, FileShare share,
               FileOptions options = {});
    bool IsOpen() const { return fd_ >= 0; }
    // Releases the file whatever the result.
    DWORD Close();

    // A position before the start of the file fails with ERROR_NEGATIVE_SEEK and leaves
    // the file pointer where it was.
    DWORD Seek(LONGLONG distance, FileOrigin origin, LONGLONG* newPosition = nullptr);
    // Reads up to `count` bytes at the file pointer; fewer only at the end of the file.
    DWORD Read(void* buffer, DWORD count, DWORD& done);
    // Writes `count` bytes at the file pointer; `done` tells how many reached the file.
    DWORD Write(const void* buffer, DWORD count, DWORD& done);
    DWORD Flush();
    DWORD Size(ULONGLONG& size) const;
    // Last-write time in 100-nanosecond intervals since 1 January 1601 (the FILETIME scale).
    DWORD LastWriteTime(ULONGLONG& time) const;

private:
    DWORD Status(struct stat& st) const;

    int fd_ = -1;
    std::string deleteOnClosePath_;
};

}   // namespace qk::platform
