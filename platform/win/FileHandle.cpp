/*
 * Gives a POSIX descriptor the behaviour of a Windows file handle, with Win32 codes as results.
 * Open takes the descriptor, then a lock that stands for the share mode, and truncates only after
 * that. The operations on an open file need fd_ to be 0 or more and otherwise return
 * ERROR_INVALID_HANDLE. Close removes the file if that was asked for and releases the descriptor,
 * and with it the lock; the destructor, move assignment and Open all go through it.
 */
#include "platform/win/FileHandle.h"
#include "platform/win/Errors.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qk::platform {
namespace {

// Seconds between 1 January 1601 and 1 January 1970.
constexpr ULONGLONG kEpochDifference = 11644473600ULL;

// Windows tells a missing file from a missing folder on the way to it.
DWORD MissingFileError(const std::string& path)
{
    // For "dir/a.txt" without a folder "dir" the path is reported missing; a bare "a.txt" has no
    // parent to check, so the file is. A failed check counts as a missing folder.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
        return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

}   // namespace


FileHandle::~FileHandle()
{
    Close();
}

// The source is left with -1, so its destructor neither closes the descriptor nor deletes the
// file.
FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), deleteOnClosePath_(std::move(other.deleteOnClosePath_))
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this test a self-assignment would close the very file it is meant to keep.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        deleteOnClosePath_ = std::move(other.deleteOnClosePath_);
    }
    return *this;
}

DWORD FileHandle::Open(const std::string& path, FileDisposition disposition, FileShare share,
                       FileOptions options)
{
    // A handle already open is closed first, even if the new open then fails.
    Close();
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;

    // Never truncate at open: a file that another process holds exclusively must come out
    // of a failed open untouched, so truncation waits for the share check below.
    int flags = O_RDWR | O_CLOEXEC;
    if (disposition != FileDisposition::OpenExisting)
        flags |= O_CREAT;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT ? MissingFileError(path) : Win32ErrorFromErrno(errno);

    // LOCK_NB makes a conflict fail at once, which comes out as ERROR_SHARING_VIOLATION. flock
    // locks belong to the open file, so two handles in one process conflict just as two processes
    // do. They are advisory: a program that does not call flock is not held back.
    const int lockMode = (share == FileShare::None ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do {
        rc = ::flock(fd, lockMode);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Translated before the close, which could change errno.
        const DWORD error = Win32ErrorFromErrno(errno);
        ::close(fd);
        return error;
    }
    if (disposition == FileDisposition::CreateAlways && ::ftruncate(fd, 0) != 0) {
        const DWORD error = Win32ErrorFromErrno(errno);
        ::close(fd);
        return error;
    }
    if (options.sequential)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Stored only once every step has succeeded, so a failed Open leaves the handle closed and
    // does not mark the file for deletion.
    fd_ = fd;
    if (options.deleteOnClose)
        deleteOnClosePath_ = path;
    return ERROR_SUCCESS;
}

DWORD FileHandle::Close()
{
    if (fd_ < 0)
        return ERROR_SUCCESS;
    // The name goes before the descriptor does, while the lock is still held.
    if (!deleteOnClosePath_.empty()) {
        ::unlink(deleteOnClosePath_.c_str());
        deleteOnClosePath_.clear();
    }
    // The descriptor is released even when close reports an error; it must not be retried.
    const int rc = ::close(std::exchange(fd_, -1));
    // An interrupted close counts as success because the descriptor is already gone.
    return rc == 0 || errno == EINTR ? ERROR_SUCCESS : Win32ErrorFromErrno(errno);
}

DWORD FileHandle::Seek(LONGLONG distance, FileOrigin origin, LONGLONG* newPosition)
{
    if (fd_ < 0)
        return ERROR_INVALID_HANDLE;
    LONGLONG base = 0;
    if (origin != FileOrigin::Begin) {
        const off_t at = origin == FileOrigin::Current ? ::lseek(fd_, 0, SEEK_CUR) : ::lseek(fd_, 0, SEEK_END);
        if (at < 0)
            return Win32ErrorFromErrno(errno);
        base = at;
    }
    // Checked before adding so that the sum cannot overflow upwards. From base 10, a distance of
    // -10 gives 0, while -11 gives ERROR_NEGATIVE_SEEK.
    if ((distance < 0 && base < -distance) || (distance > 0 && base > INT64_MAX - distance))
        return distance < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER;
    const off_t at = ::lseek(fd_, base + distance, SEEK_SET);
    if (at < 0)
        return Win32ErrorFromErrno(errno);
    if (newPosition)
        *newPosition = at;
    return ERROR_SUCCESS;
}

DWORD FileHandle::Read(void* buffer, DWORD count, DWORD& done)
{
    done = 0;
    if (fd_ < 0)
        return ERROR_INVALID_HANDLE;
    auto* out = static_cast<char*>(buffer);
    // Short reads are continued until count is reached or the file ends. The end is not an error:
    // asking for 100 bytes with 60 left gives ERROR_SUCCESS and done = 60. After an error, done
    // still tells how much arrived.
    while (done < count) {
        const ssize_t n = ::read(fd_, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Win32ErrorFromErrno(errno);
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    return ERROR_SUCCESS;
}

DWORD FileHandle::Write(const void* buffer, DWORD count, DWORD& done)
{
    done = 0;
    if (fd_ < 0)
        return ERROR_INVALID_HANDLE;
    const auto* in = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd_, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Win32ErrorFromErrno(errno);
        }
        // A write that makes no progress is treated as a full disk; going on would loop without
        // end.
        if (n == 0)
            return ERROR_DISK_FULL;
        done += static_cast<DWORD>(n);
    }
    return ERROR_SUCCESS;
}

DWORD FileHandle::Flush()
{
    if (fd_ < 0)
        return ERROR_INVALID_HANDLE;
    // Devices and pipes cannot be synchronised and have nothing to flush.
    if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        return Win32ErrorFromErrno(errno);
    return ERROR_SUCCESS;
}

DWORD FileHandle::Status(struct stat& st) const
{
    if (fd_ < 0)
        return ERROR_INVALID_HANDLE;
    return ::fstat(fd_, &st) == 0 ? ERROR_SUCCESS : Win32ErrorFromErrno(errno);
}

DWORD FileHandle::Size(ULONGLONG& size) const
{
    struct stat st {};
    const DWORD error = Status(st);
    // The size is set to 0 on failure, so only the returned code tells an error from an empty
    // file.
    size = error ? 0 : static_cast<ULONGLONG>(st.st_size);
    return error;
}

DWORD FileHandle::LastWriteTime(ULONGLONG& time) const
{
    struct stat st {};
    const DWORD error = Status(st);
    // Counts 100-nanosecond steps since 1601. One second and 500 ns after the start of 1970 gives
    // (1 + 11644473600) × 10000000 + 5 = 116444736010000005.
    time = error ? 0
                 : (static_cast<ULONGLONG>(st.st_mtim.tv_sec) + kEpochDifference) * 10000000ULL +
                       static_cast<ULONGLONG>(st.st_mtim.tv_nsec) / 100;
    return error;
}

}   // namespace qk::platform
