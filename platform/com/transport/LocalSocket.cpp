/*
 * Sets up both ends of a class's Unix socket in a folder private to the user. On the server side
 * the folder is prepared and the class lock taken before ListenAt, because ListenAt unlinks
 * whatever is at the socket's path. On the client side ConnectAt hands over a socket only once the
 * greeting byte admits it. Descriptors are held in UniqueFd throughout, so an early return closes
 * what was opened.
 */
#include "platform/com/transport/LocalSocket.h"

#include "platform/com/transport/Transport.h"
#include "platform/win/Guid.h"

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace qk::com::transport {
namespace {

// How long a client waits for the greeting of a server that accepted its connection.
constexpr int kGreetingTimeoutMs = 10000;

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too: with Linux's 108-byte sun_path, 107 characters pass and
    // 108 are refused.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}   // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

int UniqueFd::Release()
{
    return std::exchange(fd_, -1);
}

void UniqueFd::Reset(int fd)
{
    // Descriptor 0 is valid, so only negative values mean empty.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

std::string RuntimeFolder()
{
    // A variable set to an empty string counts as unset.
    if (const char* own = std::getenv("QK_RUNTIME_DIR"); own && *own)
        return own;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg) + "/qk";
    // The uid keeps users apart in the shared /tmp: uid 1000 gets /tmp/qk-1000.
    return "/tmp/qk-" + std::to_string(::geteuid());
}

HRESULT PrepareRuntimeFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return E_ACCESSDENIED;
    struct stat info{};
    // An existing folder keeps its own mode and owner, so both are checked even after EEXIST.
    // lstat does not follow a link, so a link to a folder is refused; mode 0750 is too, as 0750 &
    // 077 is 050.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0)
        return E_ACCESSDENIED;
    return S_OK;
}

std::string RuntimeFolderProblem(const std::string& folder)
{
    // Same tests in the same order as PrepareRuntimeFolder, including making the folder, so the
    // first failure is the reason given.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string("não pôde ser criada (") + std::strerror(errno) + ")";
    struct stat info{};
    if (::lstat(folder.c_str(), &info) != 0)
        return std::string("não pôde ser examinada (") + std::strerror(errno) + ")";
    if (!S_ISDIR(info.st_mode))
        return "não é uma pasta (um link ou arquivo está no lugar dela)";
    if (info.st_uid != ::geteuid())
        return "pertence a outro usuário (uid " + std::to_string(info.st_uid) + ")";
    if ((info.st_mode & 077) != 0) {
        char modo[8];
        std::snprintf(modo, sizeof modo, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return std::string("outros usuários podem entrar nela (modo ") + modo + "; deve ser 0700)";
    }
    return {};
}

std::string SocketPath(const std::string& folder, const CLSID& clsid)
{
    return folder + "/" + qk::GuidToString(clsid) + ".sock";
}

std::string LockPath(const std::string& folder, const CLSID& clsid)
{
    return folder + "/" + qk::GuidToString(clsid) + ".lock";
}

UniqueFd TakeClassLock(const std::string& lockPath, HRESULT& hr)
{
    UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        hr = E_ACCESSDENIED;
        return {};
    }
    // The kernel drops the lock when the descriptor closes, even at a crash, so a leftover lock
    // file blocks nobody.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        hr = CO_E_OBJISREG;
        return {};
    }
    hr = S_OK;
    return fd;
}

UniqueFd ListenAt(const std::string& path, HRESULT& hr)
{
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        hr = E_INVALIDARG;
        return {};
    }
    ::unlink(path.c_str());   // a stale socket of a server that ended without removing it
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // bind creates the file that chmod changes; listen comes last, so no client connects before
    // the mode is set.
    if (!fd || ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd.Get(), 64) != 0) {
        hr = E_ACCESSDENIED;
        return {};
    }
    hr = S_OK;
    return fd;
}

bool PeerIsSameUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

HRESULT ConnectAt(const std::string& path, UniqueFd& fd)
{
    // Emptied first, so every failure leaves the caller without a socket.
    fd.Reset();
    sockaddr_un address{};
    if (!FillAddress(path, address))
        return E_INVALIDARG;
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return RPC_S_SERVER_UNAVAILABLE_HR;
    int rc;
    do {
        rc = ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return (errno == EACCES || errno == EPERM) ? E_ACCESSDENIED : RPC_S_SERVER_UNAVAILABLE_HR;

    // connect can succeed while the connection still sits in the server's queue, so only the
    // greeting shows it was accepted. A signal restarts the full wait.
    pollfd waitFor{socket.Get(), POLLIN, 0};
    do {
        rc = ::poll(&waitFor, 1, kGreetingTimeoutMs);
    } while (rc < 0 && errno == EINTR);
    char greeting = 0;
    // poll gives 0 on timeout; recv gives 0 if the server closed without greeting.
    if (rc != 1 || ::recv(socket.Get(), &greeting, 1, 0) != 1)
        return RPC_S_SERVER_UNAVAILABLE_HR;
    if (greeting != kAdmitted)
        return E_ACCESSDENIED;
    fd = std::move(socket);
    return S_OK;
}

}   // namespace qk::com::transport
