// The transport on one machine: length-prefixed frames on the class's Unix socket.
//
// A client connects the socket, reads the one-byte greeting (LocalSocket.h) and then sends
// one request at a time, reading each reply before the next:
//
//   request: u32 length of what follows, u8 kind, clsid (16 bytes), iid (16 bytes),
//            u64 object, u32 slot, the argument bytes
//   reply:   u32 length of what follows, i32 hr, u64 object, the result bytes
//
// (native byte order: both ends run on this machine). Each side takes a whole message of the
// usual size in one reading. The server accepts on a thread of the listener's own (so a new
// client is greeted at once even while a long call runs) and hands each admitted connection
// to the serving thread's message loop, which reads what the socket holds without waiting
// for more, keeps each connection's bytes apart and runs a request there once its frame is
// whole: a call costs one round trip on the socket and no thread hop, and a client that
// stops in the middle of a frame holds up no other. The reply is written as far as the
// socket takes it at once; what it does not take waits apart, per connection, and is written
// as the socket takes more, so a client that does not read its replies holds up no other
// either. A frame longer than kMaxMessageBytes ends the session; so do a frame not whole
// kIncompleteFrameMs after its first bytes came, replies of which the socket took nothing for
// kReplyNotTakenMs, a request that finds more than kMaxUnsentBytes of replies waiting, and
// any socket error. Ending a session releases the client's objects (SessionHandler::Ended).
// A serving process raises its soft limit of open descriptors to the hard one; at the limit
// the acceptor takes no connection until a descriptor is freed.
#include "platform/com/transport/LocalSocket.h"
#include "platform/com/transport/Transport.h"

#include "platform/win/Hooks.h"
#include "platform/win/MessageQueue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <future>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qk::com::transport {

namespace {

// The socket of the local client whose call this thread is running (-1: none).
thread_local int tCallerFd = -1;
// What tells the end of the call's caller when another transport runs it (null: none).
thread_local const std::function<bool()>* tCallerGone = nullptr;

}   // namespace

bool CallerHungUp()
{
    if (tCallerGone)
        return (*tCallerGone)();
    if (tCallerFd < 0)
        return false;
    // A client sends nothing while it waits for its reply: the only news its socket can
    // bring during the call is the end of the session (the peer's shutdown or exit).
    pollfd watch{tCallerFd, POLLIN | POLLRDHUP, 0};
    return ::poll(&watch, 1, 0) == 1 && (watch.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool InCall()
{
    return tCallerFd >= 0 || tCallerGone != nullptr;
}

bool CallerIsRemote()
{
    return tCallerGone != nullptr;
}

CallerScope::CallerScope(const std::function<bool()>& gone) : before_(tCallerGone), set_(static_cast<bool>(gone))
{
    if (set_)
        tCallerGone = &gone;
}

CallerScope::~CallerScope()
{
    if (set_)
        tCallerGone = before_;
}

namespace {

std::atomic<std::int64_t> gIncompleteFrameMs{kIncompleteFrameMs.count()};
std::atomic<std::int64_t> gReplyNotTakenMs{kReplyNotTakenMs.count()};
// At the limit of open descriptors, how soon the acceptor tries again when no session of its
// own has ended (a descriptor freed elsewhere in the process).
constexpr std::chrono::milliseconds kDescriptorRetry{250};

constexpr std::size_t kRequestHead = 1 + sizeof(GUID) + sizeof(GUID) + 8 + 4;
// What the server asks of a client's socket in one reading: a whole request of the usual size.
constexpr std::size_t kReading = 65536;
constexpr std::size_t kReplyHead = 4 + 8;

// Writes every byte of the buffers (the client's blocking socket). False on any error.
bool WriteAll(int fd, iovec* parts, int count)
{
    while (count > 0) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        auto left = static_cast<std::size_t>(sent);
        while (count > 0 && left >= parts->iov_len) {
            left -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + left;
            parts->iov_len -= left;
        }
    }
    return true;
}

// Reads exactly `size` bytes (the client's blocking socket). False on end of stream or error.
bool ReadAll(int fd, void* data, std::size_t size)
{
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::recv(fd, at, size, MSG_WAITALL);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

template <class T>
void Put(std::uint8_t*& at, const T& value)
{
    std::memcpy(at, &value, sizeof(T));
    at += sizeof(T);
}

template <class T>
T Take(const std::uint8_t*& at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}

// ---- Client ------------------------------------------------------------------------------

class LocalSession final : public Session {
public:
    explicit LocalSession(UniqueFd fd) : fd_(std::move(fd)) {}

    // Closing the socket ends the session: the server releases this session's objects.
    ~LocalSession() override = default;

    Reply Send(const Request& request) override
    {
        if (request.args.size() > kMaxMessageBytes - kRequestHead)
            return Reply{E_OUTOFMEMORY, 0, {}};
        std::uint8_t head[4 + kRequestHead];
        std::uint8_t* at = head;
        Put(at, static_cast<std::uint32_t>(kRequestHead + request.args.size()));
        Put(at, static_cast<std::uint8_t>(request.kind));
        Put(at, request.clsid);
        Put(at, request.iid);
        Put(at, request.object);
        Put(at, request.slot);
        iovec parts[2] = {{head, sizeof(head)},
                          {const_cast<std::uint8_t*>(request.args.data()), request.args.size()}};

        std::lock_guard lock(mutex_);
        if (broken_ || !WriteAll(fd_.Get(), parts, request.args.empty() ? 1 : 2))
            return Broke();
        // One read takes a whole reply of the usual size; the rest of a larger one follows.
        std::size_t have = 0;
        while (have < 4 + kReplyHead) {
            const ssize_t got = ::recv(fd_.Get(), inbox_.data() + have, inbox_.size() - have, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return Broke();
            have += static_cast<std::size_t>(got);
        }
        const std::uint8_t* from = inbox_.data();
        const auto length = Take<std::uint32_t>(from);
        if (length < kReplyHead || length - kReplyHead > kMaxMessageBytes || have > 4 + std::size_t{length})
            return Broke();   // more than one reply: the server does not keep to the protocol
        Reply reply;
        reply.hr = Take<std::int32_t>(from);
        reply.object = Take<std::uint64_t>(from);
        reply.result.resize(length - kReplyHead);
        const std::size_t already = have - 4 - kReplyHead;
        if (already > 0)
            std::memcpy(reply.result.data(), from, already);
        if (already < reply.result.size() &&
            !ReadAll(fd_.Get(), reply.result.data() + already, reply.result.size() - already))
            return Broke();
        return reply;
    }

    bool Broken() const override
    {
        std::lock_guard lock(mutex_);
        return broken_;
    }

private:
    // With the lock held.
    Reply Broke()
    {
        broken_ = true;
        ::shutdown(fd_.Get(), SHUT_RDWR);
        return Reply{RPC_S_SERVER_UNAVAILABLE_HR, 0, {}};
    }

    UniqueFd fd_;
    mutable std::mutex mutex_;
    bool broken_ = false;
    std::array<std::uint8_t, 16384> inbox_{};
};

// ---- Server ------------------------------------------------------------------------------

// One admitted client. Its socket is closed when the last reference goes (a read under way
// on the serving thread keeps it); ending the session shuts it down at once.
// Its bytes, its unsent replies and its timer are the serving thread's alone.
struct Connection {
    using Clock = std::chrono::steady_clock;

    ~Connection()
    {
        fd.Reset();
        timer.Reset();
        if (closed)
            closed();
    }

    UniqueFd fd;
    std::shared_ptr<SessionHandler> handler;
    std::uint64_t watch = 0;
    std::atomic<bool> ended{false};
    std::vector<std::uint8_t> frame;   // what was read and not yet answered; kept between requests
    std::size_t pending = 0;           // its bytes
    // The replies that the socket has not taken yet: the bytes of `unsent` from `unsentAt` on,
    // written as the socket takes them (the watch reports it writable while some are left).
    std::vector<std::uint8_t> unsent;
    std::size_t unsentAt = 0;
    bool writeWatched = false;
    Clock::time_point lastTaken;   // when the socket last took bytes of replies that waited
    // The connection's timer (a timerfd the serving thread watches): set to the nearest of the
    // incomplete frame's deadline and the waiting replies', stopped when there is neither.
    UniqueFd timer;
    std::uint64_t timerWatch = 0;
    bool incomplete = false;      // a frame has begun and is not whole yet
    bool timerSet = false;
    Clock::time_point timerAt;
    Clock::time_point deadline;
    Clock::time_point lastRead;   // when bytes last came in
    std::function<void()> closed;   // told once its descriptors are closed

    bool Unsent() const { return unsentAt < unsent.size(); }
};

// The acceptor's wait at the limit of open descriptors: a connection's descriptors closed, or
// the listener stopping, end it.
struct DescriptorWait {
    std::mutex mutex;
    std::condition_variable changed;
    bool freed = false;
    bool stop = false;

    void Freed()
    {
        {
            std::lock_guard lock(mutex);
            freed = true;
        }
        changed.notify_all();
    }
};

// The class's local endpoint; shared by the listener, its acceptor thread and the watches.
class Endpoint : public std::enable_shared_from_this<Endpoint> {
public:
    Endpoint(const CLSID& clsid, SessionFactory factory, DWORD serveThread)
        : clsid_(clsid), folder_(RuntimeFolder()), factory_(std::move(factory)), serveThread_(serveThread)
    {
    }

    HRESULT Start()
    {
        if (const HRESULT hr = PrepareRuntimeFolder(folder_); FAILED(hr))
            return hr;
        std::lock_guard lock(mutex_);
        return TakeEndpointLocked();
    }

    void Suspend()
    {
        std::thread acceptor;
        {
            std::lock_guard lock(mutex_);
            if (!listenFd_)
                return;
            accepting_ = false;
            ::shutdown(listenFd_.Get(), SHUT_RDWR);   // wakes the accept
            acceptor = std::move(acceptor_);
        }
        {
            std::lock_guard lock(descriptors_->mutex);   // and a wait for a free descriptor
            descriptors_->stop = true;
        }
        descriptors_->changed.notify_all();
        if (acceptor.joinable())
            acceptor.join();
        std::lock_guard lock(mutex_);
        // The socket is removed before the lock is let go, so it is never a new server's.
        ::unlink(SocketPath(folder_, clsid_).c_str());
        listenFd_.Reset();
        lockFd_.Reset();
    }

    HRESULT Resume()
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return CO_E_SERVER_STOPPING;
        return listenFd_ ? S_OK : TakeEndpointLocked();
    }

    // Stops listening and ends every session.
    void Stop()
    {
        Suspend();
        std::vector<std::shared_ptr<Connection>> connections;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            connections.swap(connections_);
        }
        for (const auto& connection : connections)
            End(connection);
    }

private:
    // With the lock held: the class's lock file, then its socket, then the acceptor.
    HRESULT TakeEndpointLocked()
    {
        HRESULT hr = S_OK;
        lockFd_ = TakeClassLock(LockPath(folder_, clsid_), hr);
        if (FAILED(hr))
            return hr;
        listenFd_ = ListenAt(SocketPath(folder_, clsid_), hr);
        if (FAILED(hr)) {
            lockFd_.Reset();
            return hr;
        }
        accepting_ = true;
        {
            std::lock_guard lock(descriptors_->mutex);
            descriptors_->stop = false;
        }
        acceptor_ = std::thread([self = shared_from_this(), fd = listenFd_.Get()] { self->AcceptLoop(fd); });
        return S_OK;
    }

    // A connection takes two descriptors, its socket and its timer: the timer is made first,
    // so that a connection is taken only when both can be had. At the limit the connections
    // wait in the socket's queue until a descriptor is freed.
    void AcceptLoop(int listenFd)
    {
        UniqueFd timer;
        for (;;) {
            if (!timer) {
                timer.Reset(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
                if (!timer) {
                    if (!WaitForDescriptor(errno))
                        return;
                    continue;
                }
            }
            UniqueFd peer(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
            if (!peer) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    if (!WaitForDescriptor(errno))
                        return;
                    continue;
                }
                return;   // the socket was shut down
            }
            const bool admitted = PeerIsSameUser(peer.Get());
            const char greeting = admitted ? kAdmitted : kRefused;
            if (::send(peer.Get(), &greeting, 1, MSG_NOSIGNAL) != 1 || !admitted)
                continue;
            Admit(std::move(peer), std::move(timer));
        }
    }

    // At the limit of open descriptors (`error`, the process's or the system's): no connection
    // is taken until one is freed. A session's end tells it at once; a descriptor freed
    // elsewhere in the process is noticed within kDescriptorRetry. The first time, the
    // server's log says so (once in the process's life: the limit reached again says nothing
    // more). False when the listener stops meanwhile.
    bool WaitForDescriptor(int error)
    {
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) {
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            const std::string which =
                error == EMFILE ? "limite de arquivos abertos do processo (" + std::to_string(limit.rlim_cur) + ")"
                                : std::string("limite de arquivos abertos do sistema");
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                         qk::platform::Latin1ToUtf8("atingido o " + which +
                                                    ": as novas conexões locais esperam até que um arquivo "
                                                    "seja fechado (o fim de uma sessão fecha dois).")
                             .c_str());
        }
        std::unique_lock lock(descriptors_->mutex);
        descriptors_->changed.wait_for(lock, kDescriptorRetry, [&] { return descriptors_->freed || descriptors_->stop; });
        descriptors_->freed = false;
        return !descriptors_->stop;
    }

    void Admit(UniqueFd peer, UniqueFd timer)
    {
        auto connection = std::make_shared<Connection>();
        connection->fd = std::move(peer);
        connection->timer = std::move(timer);
        connection->closed = [descriptors = descriptors_] { descriptors->Freed(); };
        std::lock_guard lock(mutex_);
        if (!accepting_ || stopped_)
            return;
        connection->handler = factory_();
        const std::weak_ptr<Endpoint> endpoint = weak_from_this();
        connection->watch = qk::platform::WatchDescriptor(serveThread_, connection->fd.Get(), [endpoint, connection] {
            if (const auto self = endpoint.lock())
                self->Serve(connection);
        });
        connection->timerWatch =
            qk::platform::WatchDescriptor(serveThread_, connection->timer.Get(), [endpoint, connection] {
                if (const auto self = endpoint.lock())
                    self->TimeUp(connection);
            });
        if (connection->watch == 0 || connection->timerWatch == 0) {
            qk::platform::UnwatchDescriptor(serveThread_, connection->watch);
            qk::platform::UnwatchDescriptor(serveThread_, connection->timerWatch);
            connection->handler->Ended();
            return;
        }
        connections_.push_back(std::move(connection));
    }

    // On the serving thread, when the client's socket can be read or, while replies wait
    // unsent, written: first what the socket takes of those replies, then what the client
    // sent, without waiting for more, and the reply to a request whose frame is whole. One
    // request is run a turn: a client that sent more than one waits for the next turn of the
    // loop, behind the others. A frame that is not whole waits for its next bytes, until its
    // deadline; replies that the client does not take wait apart, until theirs.
    void Serve(const std::shared_ptr<Connection>& connection)
    {
        if (connection->ended)
            return;
        if (connection->Unsent() && !Flush(*connection)) {
            End(connection);
            return;
        }
        auto& buffer = connection->frame;
        std::size_t& have = connection->pending;
        bool answered = false;
        bool drained = false;   // a reading came short: the socket held no more then
        while (!connection->ended) {
            std::size_t whole = 0;   // the size of the frame under way, once its length came
            if (have >= 4) {
                std::uint32_t length = 0;
                std::memcpy(&length, buffer.data(), sizeof(length));
                if (length < kRequestHead || length > kMaxMessageBytes) {
                    End(connection);
                    return;
                }
                whole = 4 + std::size_t{length};
                if (have >= whole) {
                    if (answered) {   // the next turn, from the bytes kept
                        qk::platform::PostThreadTask(serveThread_, [self = shared_from_this(), connection] {
                            self->Serve(connection);
                        });
                        ArmTimer(*connection);
                        return;
                    }
                    if (!Answer(*connection, buffer.data() + 4, length)) {
                        End(connection);
                        return;
                    }
                    std::memmove(buffer.data(), buffer.data() + whole, have - whole);
                    have -= whole;
                    connection->incomplete = false;
                    answered = true;
                    continue;
                }
            }
            // The loop reports new bytes only: this reads until a reading comes short (bytes
            // that come after it are reported anew) or would wait. The room for a large frame
            // grows with what came of it, not with what its length claims.
            if (drained)
                break;
            const std::size_t room = whole > have ? std::min(whole - have, std::max(kReading, have)) : kReading;
            if (buffer.size() < have + room)
                buffer.resize(have + room);
            const std::size_t asked = buffer.size() - have;
            ssize_t got;
            do {
                got = ::recv(connection->fd.Get(), buffer.data() + have, asked, MSG_DONTWAIT);
            } while (got < 0 && errno == EINTR);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (got <= 0) {
                End(connection);
                return;
            }
            have += static_cast<std::size_t>(got);
            drained = static_cast<std::size_t>(got) < asked;
            connection->lastRead = Connection::Clock::now();
        }
        if (connection->ended)
            return;
        if (have == 0) {
            connection->incomplete = false;
        } else if (!connection->incomplete) {   // a frame begun: its own period
            connection->incomplete = true;
            connection->deadline = Connection::Clock::now() + frameBound_;
        }
        ArmTimer(*connection);
        if (buffer.size() > (std::size_t{1} << 20) && have < kReading) {
            buffer.resize(kReading);   // a large argument's room is not kept for the session's life
            buffer.shrink_to_fit();
        }
    }

    // On the serving thread, when a connection's timer went off: what came meanwhile is read
    // and what the socket takes now is written first. A frame still incomplete at its deadline
    // ends the session, unless bytes of it came after the deadline: then this thread was busy
    // at the deadline (with another client's call) rather than the client stalled, and the
    // frame gets another period. Replies of which the socket took nothing for the reply bound
    // end it too.
    void TimeUp(const std::shared_ptr<Connection>& connection)
    {
        std::uint64_t expirations = 0;
        if (::read(connection->timer.Get(), &expirations, sizeof(expirations)) != sizeof(expirations))
            return;   // stopped or set anew meanwhile
        connection->timerSet = false;
        Serve(connection);
        if (connection->ended)
            return;
        const auto now = Connection::Clock::now();
        if (connection->incomplete && now >= connection->deadline) {
            if (connection->lastRead < connection->deadline) {
                End(connection);
                return;
            }
            connection->deadline = now + frameBound_;
        }
        if (connection->Unsent() && now >= connection->lastTaken + replyBound_) {
            End(connection);
            return;
        }
        ArmTimer(*connection);
    }

    // Sets the connection's timer to the nearest of its deadlines (the incomplete frame's, the
    // waiting replies'); stops it when it has neither.
    void ArmTimer(Connection& connection)
    {
        std::optional<Connection::Clock::time_point> at;
        if (connection.incomplete)
            at = connection.deadline;
        if (connection.Unsent()) {
            const auto replies = connection.lastTaken + replyBound_;
            if (!at || replies < *at)
                at = replies;
        }
        if (!at) {
            if (connection.timerSet) {
                const itimerspec stop{};
                ::timerfd_settime(connection.timer.Get(), 0, &stop, nullptr);
                connection.timerSet = false;
            }
            return;
        }
        if (connection.timerSet && connection.timerAt == *at)
            return;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - Connection::Clock::now());
        const itimerspec when = TimerAt(std::max(left, std::chrono::milliseconds(0)));
        ::timerfd_settime(connection.timer.Get(), 0, &when, nullptr);
        connection.timerSet = true;
        connection.timerAt = *at;
    }

    static itimerspec TimerAt(std::chrono::milliseconds after)
    {
        itimerspec at{};
        at.it_value.tv_sec = static_cast<time_t>(after.count() / 1000);
        at.it_value.tv_nsec = static_cast<long>(after.count() % 1000) * 1000000L;
        if (at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0)
            at.it_value.tv_nsec = 1;   // zero would stop it
        return at;
    }

    // Writes what the socket takes of the connection's waiting replies, without waiting; while
    // some are left, the watch reports the socket when it can take more. False when the socket
    // failed (the client went).
    bool Flush(Connection& connection)
    {
        auto& unsent = connection.unsent;
        while (connection.Unsent()) {
            const ssize_t sent = ::send(connection.fd.Get(), unsent.data() + connection.unsentAt,
                                        unsent.size() - connection.unsentAt, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (sent <= 0)
                return false;
            connection.unsentAt += static_cast<std::size_t>(sent);
            connection.lastTaken = Connection::Clock::now();
        }
        const bool left = connection.Unsent();
        if (!left) {
            unsent.clear();
            connection.unsentAt = 0;
            if (unsent.capacity() > (std::size_t{1} << 20))
                unsent.shrink_to_fit();   // a large reply's room is not kept for the session's life
        } else if (connection.unsentAt >= kReading && connection.unsentAt > unsent.size() / 2) {
            unsent.erase(unsent.begin(), unsent.begin() + static_cast<std::ptrdiff_t>(connection.unsentAt));
            connection.unsentAt = 0;
        }
        if (left != connection.writeWatched) {
            connection.writeWatched = left;
            qk::platform::WatchWritable(serveThread_, connection.watch, left);
        }
        return true;
    }

    // One request of `length` bytes at `frame`: its reply written as far as the socket takes it
    // now, the rest kept to be written as it takes more. False when the session must end: the
    // client went, or it asks again while more than kMaxUnsentBytes of its replies wait.
    bool Answer(Connection& connection, const std::uint8_t* frame, std::size_t length)
    {
        Request request;
        const std::uint8_t* at = frame;
        const auto kind = Take<std::uint8_t>(at);
        request.clsid = Take<GUID>(at);
        request.iid = Take<GUID>(at);
        request.object = Take<std::uint64_t>(at);
        request.slot = Take<std::uint32_t>(at);
        request.args.assign(at, frame + length);

        Reply reply;
        if (kind > static_cast<std::uint8_t>(RequestKind::Release)) {
            reply.hr = E_INVALIDARG;
        } else {
            request.kind = static_cast<RequestKind>(kind);
            const int before = std::exchange(tCallerFd, connection.fd.Get());
            const auto* goneBefore = std::exchange(tCallerGone, nullptr);
            reply = Run(*connection.handler, std::move(request));
            tCallerFd = before;
            tCallerGone = goneBefore;
        }
        if (connection.ended)
            return false;
        if (reply.result.size() > kMaxMessageBytes - kReplyHead) {
            reply.result.clear();
            reply.hr = E_OUTOFMEMORY;
        }
        std::uint8_t head[4 + kReplyHead];
        std::uint8_t* put = head;
        Put(put, static_cast<std::uint32_t>(kReplyHead + reply.result.size()));
        Put(put, static_cast<std::int32_t>(reply.hr));
        Put(put, reply.object);
        const std::size_t size = sizeof(head) + reply.result.size();

        std::size_t written = 0;
        if (!connection.Unsent()) {
            // Nothing waits before it: the socket takes what it can now.
            iovec parts[2] = {{head, sizeof(head)}, {reply.result.data(), reply.result.size()}};
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = reply.result.empty() ? 1 : 2;
            ssize_t sent;
            do {
                sent = ::sendmsg(connection.fd.Get(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
            } while (sent < 0 && errno == EINTR);
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            written = sent > 0 ? static_cast<std::size_t>(sent) : 0;
            if (written == size)
                return true;
            connection.lastTaken = Connection::Clock::now();   // the reply's wait begins
        } else if (connection.unsent.size() - connection.unsentAt + size > kMaxUnsentBytes) {
            return false;   // a client that asks on without taking its replies
        }
        auto& unsent = connection.unsent;
        if (written < sizeof(head))
            unsent.insert(unsent.end(), head + written, head + sizeof(head));
        const std::size_t fromResult = written > sizeof(head) ? written - sizeof(head) : 0;
        unsent.insert(unsent.end(), reply.result.begin() + static_cast<std::ptrdiff_t>(fromResult), reply.result.end());
        return Flush(connection);
    }

    // The handler answers on this thread (the stubs run the call here); a handler that answers
    // later, on another thread, is waited for.
    static Reply Run(SessionHandler& handler, Request request)
    {
        struct Pending {
            std::mutex mutex;
            std::condition_variable done;
            bool answered = false;
            Reply reply;
        };
        auto pending = std::make_shared<Pending>();
        handler.Handle(std::move(request), [pending](Reply answer) {
            {
                std::lock_guard lock(pending->mutex);
                pending->reply = std::move(answer);
                pending->answered = true;
            }
            pending->done.notify_all();
        });
        std::unique_lock lock(pending->mutex);
        pending->done.wait(lock, [&] { return pending->answered; });
        return std::move(pending->reply);
    }

    // Ends a session once: no more requests, its socket shut down, its objects released.
    void End(const std::shared_ptr<Connection>& connection)
    {
        if (connection->ended.exchange(true))
            return;
        qk::platform::UnwatchDescriptor(serveThread_, connection->watch);
        qk::platform::UnwatchDescriptor(serveThread_, connection->timerWatch);
        ::shutdown(connection->fd.Get(), SHUT_RDWR);
        {
            std::lock_guard lock(mutex_);
            std::erase(connections_, connection);
        }
        connection->handler->Ended();
    }

    const CLSID clsid_;
    const std::string folder_;
    const SessionFactory factory_;
    const DWORD serveThread_;
    const std::chrono::milliseconds frameBound_ = IncompleteFrameBound();
    const std::chrono::milliseconds replyBound_ = ReplyNotTakenBound();
    const std::shared_ptr<DescriptorWait> descriptors_ = std::make_shared<DescriptorWait>();
    std::mutex mutex_;
    UniqueFd lockFd_;
    UniqueFd listenFd_;
    std::thread acceptor_;
    bool accepting_ = false;
    bool stopped_ = false;
    std::vector<std::shared_ptr<Connection>> connections_;
};

// A thread that runs a message loop for a listener registered without one of its own.
class LoopThread {
public:
    LoopThread()
    {
        std::promise<DWORD> started;
        auto id = started.get_future();
        thread_ = std::thread([&started] {
            qk::platform::EnsureMessageQueue();
            started.set_value(GetCurrentThreadId());
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0) > 0)
                DispatchMessage(&msg);
        });
        id_ = id.get();
    }
    ~LoopThread()
    {
        PostThreadMessage(id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    DWORD Id() const { return id_; }

private:
    std::thread thread_;
    DWORD id_ = 0;
};

class LocalListener final : public Listener {
public:
    LocalListener(std::unique_ptr<LoopThread> loop, std::shared_ptr<Endpoint> endpoint)
        : loop_(std::move(loop)), endpoint_(std::move(endpoint))
    {
    }
    ~LocalListener() override { endpoint_->Stop(); }   // before the loop thread ends
    void Suspend() override { endpoint_->Suspend(); }
    HRESULT Resume() override { return endpoint_->Resume(); }

private:
    std::unique_ptr<LoopThread> loop_;
    std::shared_ptr<Endpoint> endpoint_;
};

// Both endpoints of a class that other machines reach as well.
class PairListener final : public Listener {
public:
    PairListener(std::unique_ptr<Listener> local, std::unique_ptr<Listener> remote)
        : local_(std::move(local)), remote_(std::move(remote))
    {
    }
    void Suspend() override { local_->Suspend(); }
    HRESULT Resume() override { return local_->Resume(); }

private:
    std::unique_ptr<Listener> local_;
    std::unique_ptr<Listener> remote_;
};

}   // namespace

void SetIncompleteFrameBound(std::chrono::milliseconds bound)
{
    gIncompleteFrameMs = bound.count();
}

std::chrono::milliseconds IncompleteFrameBound()
{
    return std::chrono::milliseconds(gIncompleteFrameMs.load());
}

void SetReplyNotTakenBound(std::chrono::milliseconds bound)
{
    gReplyNotTakenMs = bound.count();
}

std::chrono::milliseconds ReplyNotTakenBound()
{
    return std::chrono::milliseconds(gReplyNotTakenMs.load());
}

HRESULT ConnectLocal(const CLSID& clsid, std::unique_ptr<Session>& session)
{
    session.reset();
    // Only a folder of this user's alone: a socket elsewhere may be anyone's.
    const std::string folder = RuntimeFolder();
    if (const HRESULT hr = PrepareRuntimeFolder(folder); FAILED(hr))
        return hr;
    UniqueFd fd;
    if (const HRESULT hr = ConnectAt(SocketPath(folder, clsid), fd); FAILED(hr))
        return hr;
    session = std::make_unique<LocalSession>(std::move(fd));
    return S_OK;
}

HRESULT ListenLocal(const CLSID& clsid, const SessionFactory& factory, DWORD serveThread,
                    std::unique_ptr<Listener>& listener)
{
    listener.reset();
    // Each session holds descriptors: a serving process may open as many as its hard limit
    // lets it, not only the soft limit it was started with (often 1024).
    static std::once_flag raised;
    std::call_once(raised, [] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
    std::unique_ptr<LoopThread> loop;
    if (serveThread == 0) {
        loop = std::make_unique<LoopThread>();
        serveThread = loop->Id();
    }
    auto endpoint = std::make_shared<Endpoint>(clsid, factory, serveThread);
    if (const HRESULT hr = endpoint->Start(); FAILED(hr)) {
        endpoint->Stop();
        return hr;
    }
    listener = std::make_unique<LocalListener>(std::move(loop), std::move(endpoint));
    return S_OK;
}

HRESULT Listen(const CLSID& clsid, const std::optional<RemoteListen>& remote, SessionFactory factory,
               std::unique_ptr<Listener>& listener, DWORD serveThread)
{
    listener.reset();
    std::unique_ptr<Listener> local;
    if (const HRESULT hr = ListenLocal(clsid, factory, serveThread, local); FAILED(hr))
        return hr;
    if (!remote) {
        listener = std::move(local);
        return S_OK;
    }
    std::unique_ptr<Listener> other;
    if (const HRESULT hr = ListenRemote(*remote, factory, other); FAILED(hr))
        return hr;
    listener = std::make_unique<PairListener>(std::move(local), std::move(other));
    return S_OK;
}

int TakeReadyDescriptor()
{
    static std::atomic<bool> taken{false};
    if (taken.exchange(true))
        return -1;
    const char* text = std::getenv(kReadyVariable);
    if (!text)
        return -1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    const bool number = *text && *end == '\0' && value > 2 && value < (1L << 20);
    ::unsetenv(kReadyVariable);   // not for this server's own children
    struct stat info{};
    if (!number || ::fstat(static_cast<int>(value), &info) != 0 || !S_ISSOCK(info.st_mode))
        return -1;
    const int fd = static_cast<int>(value);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

void SignalReady(int fd)
{
    if (fd < 0)
        return;
    const char ready = 1;
    [[maybe_unused]] const auto sent = ::send(fd, &ready, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

}   // namespace qk::com::transport
