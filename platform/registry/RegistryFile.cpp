/*
 * Serves a registry file as an immutable parsed tree and swaps in a new file when a writer alters
 * it. A load compares a stat of the path with a process-wide cache and parses only on a mismatch.
 * A change is tried on a copy of the loaded tree, then repeated under the lock file on a tree read
 * directly from disk, and the result is renamed into place. The writer leaves the cache alone: the
 * renamed file has another identity, so the next load parses it.
 */
#include "platform/registry/RegistryFile.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qk::registry {

namespace {

// Sole owner of a descriptor; -1 means none, and 0 counts as a real one. Declaring the moves
// removes the copies, so two objects cannot close the same number.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        // On a self-move, reset() would close the descriptor that is about to be taken.
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// What tells one version of the file from another.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    explicit FileId(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim)
    {
    }
    bool operator==(const FileId& o) const
    {
        // The change time catches what the modification time can hide: a write followed by setting
        // the old mtime back still moves ctime.
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

struct CacheEntry {
    FileId id;
    UniqueFd file;   // held open so that the inode stays this version's
    std::shared_ptr<const RegTree> tree;
};

// The mutex covers the map only. Reading and parsing happen outside it, so two threads that miss
// together both parse, and the later insert stays.
struct Cache {
    std::mutex mutex;
    std::map<std::string, CacheEntry> entries;
};

Cache& TheCache()
{
    static Cache* cache = new Cache;   // never destroyed: keys may be closed by late destructors
    return *cache;
}

const std::shared_ptr<const RegTree>& EmptyTree()
{
    static const auto* empty = new std::shared_ptr<const RegTree>(std::make_shared<const RegTree>());
    return *empty;
}

LONG ReadError(int error)
{
    return error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
}

LONG WriteError(int error)
{
    return error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
}

// A missing file, or a missing folder on its way.
bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

bool ReadAll(int fd, std::string& bytes)
{
    bytes.clear();
    char buffer[65536];
    while (true) {
        // A read interrupted by a signal is retried. On any other failure errno is left for the
        // caller to translate.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered: if 4 of 10 went out, the next call starts at
        // offset 4 with 6 left. A result of 0 ends the loop, which otherwise could spin.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::filesystem::path Folder(const std::string& path)
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent path; "." makes it usable with open and access.
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Opens and parses the file. file is left closed when the file is missing.
LONG ReadRegistryFile(const std::string& path, UniqueFd& file, struct stat& st, RegTree& tree)
{
    file = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // Success with an empty descriptor is how a missing file is reported, so callers must test
    // file before trusting st or the tree.
    if (!file)
        return IsMissing(errno) ? ERROR_SUCCESS : ReadError(errno);
    std::string bytes;
    // fstat describes the file that was opened, even if the path has been renamed over since.
    // Taken before the read, it is never newer than the bytes parsed.
    if (::fstat(file.get(), &st) != 0 || !ReadAll(file.get(), bytes))
        return ReadError(errno);
    tree = ParseRegistryText(bytes);
    return ERROR_SUCCESS;
}

// Writes text beside path and renames it over path.
LONG ReplaceFile(const std::string& path, const std::string& text, mode_t mode)
{
    // The same folder means the same file system, which rename needs to be atomic. mkostemp writes
    // the chosen name over the X's, so the string must be mutable.
    std::string temporary = path + ".XXXXXX";
    UniqueFd out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out)
        return WriteError(errno);
    // mkostemp creates the file for its owner only, hence the fchmod, which the umask does not
    // affect. The fsync must precede the rename, or a crash could leave the new name on contents
    // that never reached the disk.
    if (::fchmod(out.get(), mode) != 0 || !WriteAll(out.get(), text) || ::fsync(out.get()) != 0) {
        // Translated before unlink, which may overwrite errno.
        const LONG error = WriteError(errno);
        ::unlink(temporary.c_str());
        return error;
    }
    out.reset();
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const LONG error = WriteError(errno);
        ::unlink(temporary.c_str());
        return error;
    }
    // The rename itself is made durable with the folder.
    UniqueFd folder(::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        ::fsync(folder.get());
    return ERROR_SUCCESS;
}

}   // namespace

LONG LoadRegistry(const std::string& path, bool mustExist, std::shared_ptr<const RegTree>& tree)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (!IsMissing(errno))
            return ReadError(errno);
        if (mustExist)
            return ERROR_BAD_NETPATH;
        tree = EmptyTree();
        return ERROR_SUCCESS;
    }

    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.entries.find(path);
        if (it != cache.entries.end() && it->second.id == FileId(st)) {
            tree = it->second.tree;
            return ERROR_SUCCESS;
        }
    }

    UniqueFd file;
    auto parsed = std::make_shared<RegTree>();
    // st is refilled from the opened file, so the cache entry below is keyed to what was parsed
    // and not to the earlier stat.
    if (LONG error = ReadRegistryFile(path, file, st, *parsed))
        return error;
    if (!file) {   // gone since the stat
        if (mustExist)
            return ERROR_BAD_NETPATH;
        tree = EmptyTree();
        return ERROR_SUCCESS;
    }
    // Must come before the move of parsed below. Replacing an older entry closes its descriptor,
    // but readers still holding the old tree keep it alive.
    tree = parsed;
    std::lock_guard lock(cache.mutex);
    cache.entries.insert_or_assign(path, CacheEntry{FileId(st), std::move(file), std::move(parsed)});
    return ERROR_SUCCESS;
}

LONG ChangeRegistry(const std::string& path, bool mustExist, const RegistryChange& change)
{
    // A change that fails or changes nothing on the file as it is now needs no lock.
    {
        std::shared_ptr<const RegTree> current;
        if (LONG error = LoadRegistry(path, mustExist, current))
            return error;
        if (current->damaged)
            return ERROR_BADDB;
        // The cached tree is shared with other readers, so the trial works on its own copy.
        RegTree trial = *current;
        bool changed = false;
        if (LONG error = change(trial, changed); error != ERROR_SUCCESS || !changed)
            return error;
    }

    std::error_code ec;
    // The folder has to exist before the lock file can be created in it.
    std::filesystem::create_directories(Folder(path), ec);
    if (ec)
        return WriteError(ec.value());
    // The lock is a separate file because a rename replaces the registry file's inode: a lock on
    // that would stay with the old one. It is held until this descriptor closes on return, after
    // the replacement is finished.
    UniqueFd lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!lock)
        return WriteError(errno);
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return WriteError(errno);
    }

    UniqueFd file;
    struct stat st {};
    RegTree tree;
    if (LONG error = ReadRegistryFile(path, file, st, tree))
        return error;
    if (!file && mustExist)
        return ERROR_BAD_NETPATH;
    if (tree.damaged)
        return ERROR_BADDB;
    bool changed = false;
    if (LONG error = change(tree, changed); error != ERROR_SUCCESS || !changed)
        return error;
    // Keeps the permission bits and drops the file type: 0100640 becomes 0640.
    const mode_t mode = file ? (st.st_mode & 07777) : 0644;
    return ReplaceFile(path, WriteRegistryText(tree), mode);
}

bool CanWriteRegistry(const std::string& path)
{
    if (::access(path.c_str(), F_OK) == 0)
        return ::access(path.c_str(), W_OK) == 0 && ::access(Folder(path).c_str(), W_OK) == 0;
    // The file will be created: the nearest folder that exists must let us.
    std::filesystem::path folder = Folder(path);
    std::error_code ec;
    // With only /a present, /a/b/c goes to /a/b and then /a. The walk ends at the root, or at an
    // empty path for a relative name, which then becomes ".".
    while (!std::filesystem::exists(folder, ec) && folder.has_relative_path() && folder != folder.parent_path())
        folder = folder.parent_path();
    if (folder.empty())
        folder = ".";
    return std::filesystem::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
}

}   // namespace qk::registry
