// The local endpoint of a class: the user's runtime folder, the class's socket and lock
// file, the peer check and the one-byte greeting that tells a connecting client whether it
// was let in (before the connection is handed to gRPC).
#pragma once

#include "platform/win/WinTypes.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace qk::com::transport {

// How long a local client's frame may stay incomplete after its first bytes came before the
// server ends that client's session (the other clients are served meanwhile).
constexpr std::chrono::milliseconds kIncompleteFrameMs{10000};
// The bound for the listeners started from now on (kIncompleteFrameMs unless changed): tests
// shorten it.
void SetIncompleteFrameBound(std::chrono::milliseconds bound);
std::chrono::milliseconds IncompleteFrameBound();

// How long a local client may leave the server's replies untaken (none of their bytes taken
// by its socket) before the server ends its session; and how many bytes of replies one
// session may hold unsent besides the one reply under way: a client that goes on asking
// without reading passes it, and its session ends. Meanwhile the other clients are served.
constexpr std::chrono::milliseconds kReplyNotTakenMs{30000};
constexpr std::size_t kMaxUnsentBytes = std::size_t{1} << 20;
// The reply bound for the listeners started from now on (kReplyNotTakenMs unless changed):
// tests shorten it.
void SetReplyNotTakenBound(std::chrono::milliseconds bound);
std::chrono::milliseconds ReplyNotTakenBound();

// The greeting bytes.
constexpr char kAdmitted = 'Y';
constexpr char kRefused = 'N';

// A file descriptor, closed at the end of its life.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    ~UniqueFd() { Reset(); }
    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

// Makes the runtime folder when missing (mode 0700) and checks that it is a folder of the
// calling user that nobody else can enter: S_OK or E_ACCESSDENIED.
HRESULT PrepareRuntimeFolder(const std::string& folder);
// Why PrepareRuntimeFolder refuses the folder, in words a user can act on (Latin-1); empty
// when it does not.
std::string RuntimeFolderProblem(const std::string& folder);

std::string SocketPath(const std::string& folder, const CLSID& clsid);
std::string LockPath(const std::string& folder, const CLSID& clsid);

// Takes the class's lock file without waiting: the held descriptor, or none when another
// process holds it (or it cannot be made).
UniqueFd TakeClassLock(const std::string& lockPath, HRESULT& hr);

// A listening socket at `path` (a stale one is replaced; the caller holds the class lock),
// mode 0600.
UniqueFd ListenAt(const std::string& path, HRESULT& hr);

// True when the peer of a connected Unix socket runs as the calling process's user.
bool PeerIsSameUser(int fd);

// Connects to the socket at `path` and reads the greeting. S_OK with the connected socket;
// RPC_S_SERVER_UNAVAILABLE when nothing listens there; E_ACCESSDENIED when refused (by the
// server, or by the folder's or socket's permissions).
HRESULT ConnectAt(const std::string& path, UniqueFd& fd);

}   // namespace qk::com::transport
