#include "platform/com/OutOfProcess.h"

#include "platform/com/Activation.h"
#include "platform/com/ClassObjects.h"
#include "platform/com/Proxy.h"
#include "platform/com/ServerCommandLine.h"
#include "platform/com/ServerRegistry.h"
#include "platform/com/transport/LocalSocket.h"
#include "platform/com/transport/Transport.h"
#include "platform/win/Bstr.h"
#include "platform/win/Guid.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace qk::com {
namespace {

using transport::Reply;
using transport::Request;
using transport::RequestKind;
using Clock = std::chrono::steady_clock;

std::atomic<std::chrono::milliseconds::rep> gStartTimeoutMs{-1};   // -1: the environment's, else 30 s
std::atomic<std::uint64_t> gRemoteCalls{0};

// Between two looks for a server that is starting and did not say when it serves.
constexpr auto kStartPoll = std::chrono::milliseconds(10);
// How long a started server that was given up on has to end after SIGTERM (and after SIGKILL).
constexpr auto kEndGrace = std::chrono::milliseconds(2000);

// ---- Proxy manager -------------------------------------------------------------------------

// Stands for one object of a server in this process: its identity (IUnknown), one proxy
// per interface asked for, and the object's reference on the server, let go at the last
// Release.
class ProxyManager final : public ProxyOwner {
public:
    ProxyManager(std::shared_ptr<transport::Session> session, std::uint64_t object)
        : session_(std::move(session)), object_(object)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown) {
            AddRef();
            *ppv = static_cast<IUnknown*>(this);
            return S_OK;
        }
        if (IUnknown* known = Known(riid)) {
            AddRef();
            *ppv = known;
            return S_OK;
        }
        const auto marshaler = FindInterfaceMarshaler(riid);
        if (!marshaler)
            return E_NOINTERFACE;
        Request request;
        request.kind = RequestKind::QueryInterface;
        request.object = object_;
        request.iid = riid;
        if (const HRESULT hr = session_->Send(request).hr; FAILED(hr))
            return hr;
        auto proxy = marshaler->makeProxy(*this);
        IUnknown* itf = nullptr;
        {
            std::lock_guard lock(mutex_);
            auto& slot = proxies_[riid];
            if (!slot)
                slot = std::move(proxy);
            itf = slot->Interface();
        }
        AddRef();
        *ppv = itf;
        return S_OK;
    }

    ULONG AddRef() override { return ++refs_; }

    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CallRemote(const IID& iid, std::uint32_t slot, const std::vector<std::uint8_t>& args,
                       std::vector<std::uint8_t>& results) override
    {
        Request request;
        request.kind = RequestKind::Call;
        request.object = object_;
        request.iid = iid;
        request.slot = slot;
        request.args = args;
        ++gRemoteCalls;
        Reply reply = session_->Send(request);
        results = std::move(reply.result);
        return reply.hr;
    }

private:
    ~ProxyManager()
    {
        if (session_->Broken())
            return;
        Request request;
        request.kind = RequestKind::Release;
        request.object = object_;
        session_->Send(request);
    }

    IUnknown* Known(const IID& iid)
    {
        std::lock_guard lock(mutex_);
        const auto it = proxies_.find(iid);
        return it == proxies_.end() ? nullptr : it->second->Interface();
    }

    std::atomic<ULONG> refs_{0};
    std::shared_ptr<transport::Session> session_;
    const std::uint64_t object_;
    std::mutex mutex_;
    std::unordered_map<IID, std::unique_ptr<InterfaceProxyBase>> proxies_;
};

// ---- Sessions --------------------------------------------------------------------------

// One session per server, shared by every proxy of its objects; it ends with the last one.
struct Sessions {
    std::mutex mutex;   // held while a server is found or started, so a process starts one
    std::map<std::string, std::weak_ptr<transport::Session>> byServer;

    std::shared_ptr<transport::Session> Find(const std::string& key)
    {
        const auto it = byServer.find(key);
        if (it == byServer.end())
            return nullptr;
        auto session = it->second.lock();
        return session && !session->Broken() ? session : nullptr;
    }

    // The next creation makes a new session (its server is ending).
    void Forget(const std::shared_ptr<transport::Session>& session)
    {
        std::lock_guard lock(mutex);
        std::erase_if(byServer, [&](const auto& entry) { return entry.second.lock() == session; });
    }
};

Sessions& TheSessions()
{
    static Sessions* sessions = new Sessions;
    return *sessions;
}

// The environment of a started server: this process's, with the descriptor on which the
// server says it is ready (a stale one of this process's own start left out), and without
// QK_COM_START_MS: that is this process's wait for the server to start, and a server that
// took it in would wait no longer for the servers it starts itself (a client's short wait
// would make the report server give up on the formula server).
std::vector<std::string> ServerEnvironment(int readyFd)
{
    std::vector<std::string> environment;
    const std::string prefix = std::string(transport::kReadyVariable) + "=";
    const std::string startWait = std::string(kStartWaitVariable) + "=";
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0 &&
            std::strncmp(*entry, startWait.c_str(), startWait.size()) != 0)
            environment.emplace_back(*entry);
    if (readyFd > 2)
        environment.push_back(prefix + std::to_string(readyFd));
    return environment;
}

// A server program this process started: its process id and a descriptor of the process
// (pidfd), taken while the process could not yet have been reaped, so that it names that
// process and no other that later gets its id.
struct StartedServer {
    pid_t pid = -1;
    transport::UniqueFd process;
};

// Reads exactly `size` bytes (false at the end of the pipe or an error).
bool ReadWhole(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Starts the program in its own session, not as this process's child (a grandchild that is
// handed to init), so no one has to wait for it. S_OK once it was executed; `ready` is the
// end of the socket on which the server says that it serves (ClassObjects.cpp): readable
// once it did, or once it ended. `started` names the process, so that a start given up on
// can end it.
HRESULT StartServer(const std::string& command, transport::UniqueFd& ready, StartedServer& started)
{
    std::vector<std::string> words = SplitServerCommand(command);
    if (words.empty() || words[0].empty())
        return CO_E_SERVER_EXEC_FAILURE;
    words.push_back("-Embedding");
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const char* log = std::getenv("QK_COM_SERVER_LOG");

    int readyPair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, readyPair) != 0)
        return CO_E_SERVER_EXEC_FAILURE;
    transport::UniqueFd readyOurs(readyPair[0]);
    transport::UniqueFd readyTheirs(readyPair[1]);
    std::vector<std::string> environment = ServerEnvironment(readyTheirs.Get());
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int theirs = readyTheirs.Get();

    // failure: the errno of an exec that failed. pidPipe: the server's process id, from the
    // intermediate process, which then waits on `hold` until this process has taken a
    // descriptor of the server (an unreaped child of the intermediate until then).
    int failure[2];
    if (::pipe2(failure, O_CLOEXEC) != 0)
        return CO_E_SERVER_EXEC_FAILURE;
    transport::UniqueFd failureRead(failure[0]);
    transport::UniqueFd failureWrite(failure[1]);
    int pidPipe[2];
    if (::pipe2(pidPipe, O_CLOEXEC) != 0)
        return CO_E_SERVER_EXEC_FAILURE;
    transport::UniqueFd pidRead(pidPipe[0]);
    transport::UniqueFd pidWrite(pidPipe[1]);
    int hold[2];
    if (::pipe2(hold, O_CLOEXEC) != 0)
        return CO_E_SERVER_EXEC_FAILURE;
    transport::UniqueFd holdRead(hold[0]);
    transport::UniqueFd holdWrite(hold[1]);

    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::close(failure[0]);
        ::close(readyPair[0]);
        ::close(pidPipe[0]);
        ::close(hold[1]);
        const pid_t server = ::fork();
        if (server != 0) {
            if (server > 0) {
                [[maybe_unused]] const auto told = ::write(pidPipe[1], &server, sizeof(server));
                char none = 0;
                while (::read(hold[0], &none, 1) < 0 && errno == EINTR) {
                }
            }
            ::_exit(server < 0 ? 1 : 0);
        }
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        const int out = log && *log ? ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0600) : null;
        ::dup2(null, 0);
        ::dup2(out >= 0 ? out : null, 1);
        ::dup2(out >= 0 ? out : null, 2);
        if (theirs > 2)
            ::fcntl(theirs, F_SETFD, 0);   // the server inherits its end
        ::execve(argv[0], argv.data(), envp.data());
        const int error = errno;
        [[maybe_unused]] const auto written = ::write(failure[1], &error, sizeof(error));
        ::_exit(127);
    }
    failureWrite.Reset();
    pidWrite.Reset();
    holdRead.Reset();
    readyTheirs.Reset();
    if (child < 0)
        return CO_E_SERVER_EXEC_FAILURE;
    pid_t server = -1;
    if (ReadWhole(pidRead.Get(), &server, sizeof(server)) && server > 0) {
        started.pid = server;
        started.process.Reset(static_cast<int>(::syscall(SYS_pidfd_open, server, 0)));
    }
    holdWrite.Reset();   // the intermediate process ends
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = ::read(failureRead.Get(), &error, sizeof(error));
    } while (got < 0 && errno == EINTR);
    if (got != 0)
        return CO_E_SERVER_EXEC_FAILURE;
    ready = std::move(readyOurs);
    return S_OK;
}

// Whether the started server said that it serves (its byte waits on `ready`).
bool SaidReady(const transport::UniqueFd& ready)
{
    char byte = 0;
    return ready && ::recv(ready.Get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
}

// Whether the process ended within `wait` (its descriptor becomes readable when it does).
bool EndsWithin(const transport::UniqueFd& process, std::chrono::milliseconds wait)
{
    const Clock::time_point until = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd waitFor{process.Get(), POLLIN, 0};
        const int rc = ::poll(&waitFor, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

// Ends a server program that was started and given up on, which never said that it serves,
// with what it started in its session: SIGTERM, and SIGKILL when it has not ended after a
// short grace. It is no child of this process: init reaps it.
void EndStartedServer(const StartedServer& started, const transport::UniqueFd& ready)
{
    if (started.pid <= 0 || !started.process || SaidReady(ready))
        return;
    const auto signalWhileAlive = [&](int number) {
        // While the process lives its id is its own, and so is the process group it leads.
        if (EndsWithin(started.process, std::chrono::milliseconds(0)))
            return false;
        ::syscall(SYS_pidfd_send_signal, started.process.Get(), number, nullptr, 0);
        ::kill(-started.pid, number);
        return true;
    };
    if (!signalWhileAlive(SIGTERM) || EndsWithin(started.process, kEndGrace))
        return;
    if (signalWhileAlive(SIGKILL))
        EndsWithin(started.process, kEndGrace);
}

// Waits until the started server says it serves (or ended), or the deadline.
void WaitForReady(const transport::UniqueFd& ready, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        pollfd waitFor{ready.Get(), POLLIN, 0};
        const int rc = ::poll(&waitFor, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (rc != 0 && !(rc < 0 && errno == EINTR))
            return;
    }
}

// The session with the class's local server, started when none listens.
HRESULT LocalSession(const CLSID& clsid, const std::string& command, Clock::time_point deadline,
                     std::shared_ptr<transport::Session>& session)
{
    const std::string key = "local:" + transport::RuntimeFolder() + "/" + qk::GuidToString(clsid);
    std::lock_guard lock(TheSessions().mutex);
    if ((session = TheSessions().Find(key)))
        return S_OK;
    std::unique_ptr<transport::Session> made;
    HRESULT hr = transport::ConnectLocal(clsid, made);
    if (hr == RPC_S_SERVER_UNAVAILABLE_HR) {
        transport::UniqueFd ready;
        StartedServer started;
        if (FAILED(StartServer(command, ready, started)))
            return CO_E_SERVER_EXEC_FAILURE;
        WaitForReady(ready, deadline);
        // A server that did not say so (another program, one that serves several classes or
        // one that ended because another serves the class) is looked for until the deadline.
        while ((hr = transport::ConnectLocal(clsid, made)) == RPC_S_SERVER_UNAVAILABLE_HR) {
            if (Clock::now() >= deadline) {
                // What was started and never came to serve would hold the class's lock, or
                // just run on, when the next creation starts a server again.
                EndStartedServer(started, ready);
                return CO_E_SERVER_EXEC_FAILURE;
            }
            std::this_thread::sleep_for(kStartPoll);
        }
    }
    if (FAILED(hr))
        return hr;
    session = std::move(made);
    TheSessions().byServer[key] = session;
    return S_OK;
}

HRESULT RemoteSession(const std::string& host, std::uint16_t port, std::shared_ptr<transport::Session>& session)
{
    const auto tls = ReadTlsSettings();
    if (!tls)
        return RPC_E_REMOTE_DISABLED;
    const std::string key = "remote:" + host + ":" + std::to_string(port);
    std::lock_guard lock(TheSessions().mutex);
    if ((session = TheSessions().Find(key)))
        return S_OK;
    std::unique_ptr<transport::Session> made;
    if (const HRESULT hr = transport::ConnectRemote(host, port, *tls, made); FAILED(hr))
        return hr;
    session = std::move(made);
    TheSessions().byServer[key] = session;
    return S_OK;
}

HRESULT CreateOn(const std::shared_ptr<transport::Session>& session, const CLSID& clsid, REFIID riid, void** ppv)
{
    Request request;
    request.kind = RequestKind::Create;
    request.clsid = clsid;
    const Reply reply = session->Send(request);
    if (FAILED(reply.hr))
        return reply.hr;
    ComPtr<IUnknown> object(new ProxyManager(session, reply.object));
    return object->QueryInterface(riid, ppv);
}

}   // namespace

void SetServerStartTimeout(std::chrono::milliseconds timeout)
{
    gStartTimeoutMs = timeout.count();
}

std::chrono::milliseconds ServerStartTimeout()
{
    if (const auto set = gStartTimeoutMs.load(); set >= 0)
        return std::chrono::milliseconds(set);
    static const std::chrono::milliseconds fromEnvironment =
        TimeFromEnvironment(kStartWaitVariable, kDefaultStartWait);
    return fromEnvironment;
}

std::uint64_t RemoteCallsSent()
{
    return gRemoteCalls.load();
}

HRESULT ActivateOutOfProcess(REFCLSID clsid, IUnknown* outer, DWORD clsctx, const COSERVERINFO* server, REFIID riid,
                             void** ppv)
{
    *ppv = nullptr;
    if (const ComPtr<IClassFactory> factory = FindRegisteredClassObject(clsid))
        return factory->CreateInstance(outer, riid, ppv);
    if (!(clsctx & (CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)))
        return REGDB_E_CLASSNOTREG;
    const ClassServerInfo info = ReadClassServerInfo(clsid);
    const std::string machine =
        server && server->pwszName ? qk::WideToLatin1(server->pwszName) : info.remoteServerName;
    std::string host;
    std::optional<std::uint16_t> port;
    SplitMachineName(machine, host, port);
    const bool remote = !IsLocalMachine(host);
    if (!remote && (info.localServer.empty() || !(clsctx & CLSCTX_LOCAL_SERVER)))
        return REGDB_E_CLASSNOTREG;
    if (outer)
        return CLASS_E_NOAGGREGATION;

    try {
        if (remote) {
            if (!port)
                port = info.tcpPort;
            if (!port)
                return RPC_E_REMOTE_DISABLED;
            std::shared_ptr<transport::Session> session;
            if (const HRESULT hr = RemoteSession(host, *port, session); FAILED(hr))
                return hr;
            return CreateOn(session, clsid, riid, ppv);
        }
        // A server that is ending, or a session that broke since it was last used: again
        // with a new session (and a new server), as long as the start timeout allows.
        const Clock::time_point deadline = Clock::now() + ServerStartTimeout();
        for (;;) {
            std::shared_ptr<transport::Session> session;
            if (const HRESULT hr = LocalSession(clsid, info.localServer, deadline, session); FAILED(hr))
                return hr;
            const HRESULT hr = CreateOn(session, clsid, riid, ppv);
            if (hr == CO_E_SERVER_STOPPING)
                TheSessions().Forget(session);
            if ((hr != CO_E_SERVER_STOPPING && hr != RPC_S_SERVER_UNAVAILABLE_HR) || Clock::now() >= deadline)
                return hr == CO_E_SERVER_STOPPING ? CO_E_SERVER_EXEC_FAILURE : hr;
            std::this_thread::sleep_for(kStartPoll);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}   // namespace qk::com
