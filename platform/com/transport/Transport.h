// The transport of out-of-process COM, as the COM layer sees it: requests and replies
// between a client process and a server process. The proxies and stubs never see what
// carries them: two transports carry the same requests.
//
// Locally (LocalTransport.cpp) a server listens on a Unix-domain socket in the user's
// runtime folder (RuntimeFolder), named after the class: "{CLSID}.sock", beside the lock
// file "{CLSID}.lock" that the serving process holds while it serves the class, so only one
// process serves a class. The folder is the user's alone (mode 0700) and the server checks
// each connecting peer's user id: another user's connection is refused. Requests and replies
// are length-prefixed frames on the socket, read and answered by the serving thread's own
// message loop (MessageQueue.h), so a call costs one socket round trip.
//
// Remotely (GrpcTransport.cpp) a server listens on TCP with TLS, over gRPC; both ends present
// a certificate signed by the configured authority, so a call has packet integrity and the
// caller an identity. A server that listens only locally does not start gRPC.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Result codes of the transport (the values Windows gives them).
constexpr HRESULT CO_E_OBJISREG = MAKE_HRESULT_CODE(0x800401FBu);           // the class is served already
constexpr HRESULT CO_E_SERVER_STOPPING = MAKE_HRESULT_CODE(0x80080008u);    // the server is ending
constexpr HRESULT RPC_E_REMOTE_DISABLED = MAKE_HRESULT_CODE(0x8001011Cu);   // remote calls not configured
constexpr HRESULT RPC_E_SERVERFAULT = MAKE_HRESULT_CODE(0x80010105u);       // the server's method failed hard
constexpr HRESULT RPC_E_INVALID_OBJECT = MAKE_HRESULT_CODE(0x80010084u);    // no such object in the server
constexpr HRESULT RPC_S_DUPLICATE_ENDPOINT_HR = MAKE_HRESULT_CODE(0x800706CCu);   // the TCP port is taken
// The server refused a session: this client (its certificate, from its address) holds every
// session the server gives one client (ERROR_TOO_MANY_SESS).
constexpr HRESULT ERROR_TOO_MANY_SESS_HR = MAKE_HRESULT_CODE(0x80070045u);
// Why a connection to another machine failed over TLS.
constexpr HRESULT SEC_E_WRONG_PRINCIPAL_HR = MAKE_HRESULT_CODE(0x80090322u);   // the server's certificate names another host
constexpr HRESULT SEC_E_UNTRUSTED_ROOT_HR = MAKE_HRESULT_CODE(0x80090325u);    // the server's certificate was not accepted here
constexpr HRESULT SEC_E_CERT_UNKNOWN_HR = MAKE_HRESULT_CODE(0x80090327u);      // the server did not accept this machine's
// This machine's certificate, private key or authority file cannot be used (TlsFault says why).
constexpr HRESULT SEC_E_NO_CREDENTIALS_HR = MAKE_HRESULT_CODE(0x8009030Eu);

namespace qk::com::transport {

// The largest request or reply: well above the largest argument of the interfaces served.
constexpr std::size_t kMaxMessageBytes = std::size_t{256} << 20;

enum class RequestKind : std::uint8_t { Create, QueryInterface, Call, Release };

struct Request {
    RequestKind kind = RequestKind::Call;
    GUID clsid{};
    GUID iid{};
    std::uint64_t object = 0;
    std::uint32_t slot = 0;
    std::vector<std::uint8_t> args;
    // In the server: whether the caller has gone meanwhile (the remote transport sets it;
    // the handler runs the request inside a CallerScope of it). Empty for local callers,
    // whose socket the transport watches itself.
    std::function<bool()> callerGone;
};

struct Reply {
    HRESULT hr = S_OK;
    std::uint64_t object = 0;
    std::vector<std::uint8_t> result;   // empty when the method did not run
};

// The PEM texts of TLS: the authority that signs every machine's certificate, and this
// machine's certificate and private key (used as the server's and as the client's).
struct TlsSettings {
    std::string caCertificate;
    std::string certificate;
    std::string privateKey;
};

// What makes TLS settings unusable: a text that holds no PEM certificate (the authority's,
// this machine's) or no private key that can be read without a passphrase, or a key that is
// not the certificate's.
enum class TlsFault { None, Authority, Certificate, PrivateKey, KeyMismatch };
// None also when the remote transport's module cannot be loaded (nothing to use them with).
TlsFault CheckTls(const TlsSettings& tls);

// ---- Client ----------------------------------------------------------------------------

// One client process's session with one server. Requests of several threads are sent one
// at a time. Once broken (the server ended, the connection failed) every request answers
// RPC_S_SERVER_UNAVAILABLE (0x800706BA), or for a remote server that TLS refused, the
// SEC_E_ code of the refusal, and the session stays broken. Destroying it ends the
// session: the server releases every object the session still holds.
class Session {
public:
    virtual ~Session() = default;
    virtual Reply Send(const Request& request) = 0;
    virtual bool Broken() const = 0;
};

// Connects to the local server of the class. RPC_S_SERVER_UNAVAILABLE when none listens,
// E_ACCESSDENIED when the server or the runtime folder refuses this user.
HRESULT ConnectLocal(const CLSID& clsid, std::unique_ptr<Session>& session);

// Connects to host:port over TLS. The connection is made at the first request: a server
// that cannot be reached answers it RPC_S_SERVER_UNAVAILABLE. RPC_E_REMOTE_DISABLED when the
// remote transport's module cannot be loaded ($QK_COM_GRPC_MODULE, else the one built).
// SEC_E_NO_CREDENTIALS when `tls` cannot be used (CheckTls).
HRESULT ConnectRemote(const std::string& host, std::uint16_t port, const TlsSettings& tls,
                      std::unique_ptr<Session>& session);

// ---- Server ----------------------------------------------------------------------------

// The server side of one client session. Its requests come one at a time, in order; for
// each, Handle must call `done` exactly once, on any thread. Local sessions call Handle on
// the serving thread (see Listen), and the reply is sent when `done` is called. Ended comes once, after the
// last request, when the session is over (the client ended it, exited or was cut off, or
// the listener stopped).
class SessionHandler {
public:
    virtual ~SessionHandler() = default;
    virtual void Handle(Request request, std::function<void(Reply)> done) = 0;
    virtual void Ended() = 0;
};
using SessionFactory = std::function<std::shared_ptr<SessionHandler>()>;

// The fewest threads a server for other machines runs with: gRPC's two that wait for calls
// and two that serve sessions.
constexpr std::uint32_t kFewestRemoteThreads = 4;

// A connection whose sessions end without a call this many times within kCallLessWindow is
// closed: a client's process opens one session per server and calls at once on it, so only
// a flood of streams opened and reset (or refused) does that.
constexpr std::uint32_t kCallLessSessions = 16;
constexpr std::uint32_t kCallLessWindowSeconds = 10;

// What one remote client may make the server hold, and when a connection is closed. Each
// is a value of the transport's registry key (ServerRegistry.h); these are the defaults.
struct RemoteLimits {
    // Streams (client sessions) open at once on one connection; a client asks one. The
    // server counts them itself: one past them is refused at once, whatever the client
    // made of the limit the server announced.
    std::uint32_t maxStreamsPerConnection = 16;
    // Sessions one client (one certificate's subject, from one address) holds at once, on
    // all its connections together; one past them is refused at once.
    std::uint32_t maxSessionsPerClient = 16;
    // A session with no call for this long is ended (seconds).
    std::uint32_t sessionIdleSeconds = 300;
    // Threads that serve calls, all connections together: a session holds one while it
    // lasts; a session past them is refused at once (RESOURCE_EXHAUSTED), never queued on
    // a new thread. Never below kFewestRemoteThreads.
    std::uint32_t maxThreads = 128;
    // Memory of the connections' buffers (gRPC's resource quota), all together, in MB.
    std::uint32_t memoryQuotaMb = 256;
    // A connection with no session open for this long is closed (seconds).
    std::uint32_t connectionIdleSeconds = 120;
    // A ping after this long with nothing received, and the connection closed when it is
    // not answered within the timeout (seconds).
    std::uint32_t keepaliveSeconds = 60;
    std::uint32_t keepaliveTimeoutSeconds = 20;
    // The shortest interval between a client's pings that is not held against it, and how
    // many pings held against a client close its connection (a ping flood).
    std::uint32_t minPingIntervalSeconds = 30;
    std::uint32_t maxPingStrikes = 2;
    // Seconds a connection has to finish its TLS and HTTP/2 set-up.
    std::uint32_t handshakeTimeoutSeconds = 120;
};

struct RemoteListen {
    std::uint16_t port = 0;
    TlsSettings tls;
    // The address to listen on: an IPv4 or IPv6 address (with or without brackets) or a host
    // name; empty: every interface, IPv6 and IPv4 ("[::]").
    std::string address;
    RemoteLimits limits;
};

// A class's endpoint while its server serves it. Destroying it stops listening and ends
// every session (each handler's Ended comes before the destructor returns).
class Listener {
public:
    virtual ~Listener() = default;
    // Stops taking new local connections and gives the class up (socket and lock file), so
    // that a new server process may take it; the sessions already open go on.
    virtual void Suspend() = 0;
    // Takes the class back: CO_E_OBJISREG when another process serves it meanwhile.
    virtual HRESULT Resume() = 0;
};

// Starts serving the class: CO_E_OBJISREG when another live process serves it,
// E_ACCESSDENIED when the runtime folder is not the user's alone, RPC_S_DUPLICATE_ENDPOINT
// when the TCP port of `remote` cannot be taken. SEC_E_NO_CREDENTIALS when its TLS settings cannot
// be used (CheckTls). Local connections are accepted and their
// requests read on thread `serveThread`, whose message loop must run (it gets a queue here);
// 0: on a thread of the listener's own.
HRESULT Listen(const CLSID& clsid, const std::optional<RemoteListen>& remote, SessionFactory factory,
               std::unique_ptr<Listener>& listener, DWORD serveThread = 0);

// ---- The two transports (used by Listen and the activation) ---------------------------

HRESULT ListenLocal(const CLSID& clsid, const SessionFactory& factory, DWORD serveThread,
                    std::unique_ptr<Listener>& listener);
// Serves other machines over TLS (nothing local); Suspend and Resume do nothing to it.
// RPC_E_REMOTE_DISABLED when the remote transport's module cannot be loaded.
HRESULT ListenRemote(const RemoteListen& remote, const SessionFactory& factory, std::unique_ptr<Listener>& listener);

// Within a call that this thread runs for a client: true once that client's session has
// ended meanwhile (its process exited or closed the connection, or a remote caller's call
// was cancelled or its connection ended), so the reply will go to no one. False outside
// such a call.
bool CallerHungUp();
// Whether this thread is running a call of a client.
bool InCall();
// Whether the call this thread runs came from another machine (the remote transport's).
bool CallerIsRemote();

// While it lives, the thread runs a call whose caller's end `gone` tells (a request's
// callerGone, when the call runs on another thread than the transport's); an empty `gone`
// changes nothing.
class CallerScope {
public:
    explicit CallerScope(const std::function<bool()>& gone);
    ~CallerScope();
    CallerScope(const CallerScope&) = delete;
    CallerScope& operator=(const CallerScope&) = delete;

private:
    const std::function<bool()>* before_;
    bool set_;
};

// ---- Server start ----------------------------------------------------------------------

// The environment variable that hands a started server the descriptor on which it says
// that it serves its classes (one byte, then the descriptor is closed).
constexpr const char* kReadyVariable = "QK_COM_READY_FD";
// Takes the descriptor named by kReadyVariable out of the environment (once per process):
// -1 when there is none.
int TakeReadyDescriptor();
// Writes the byte on `fd` and closes it.
void SignalReady(int fd);

// ---- Where ---------------------------------------------------------------------------

// The user's runtime folder: $QK_RUNTIME_DIR when set, else $XDG_RUNTIME_DIR/qk, else
// /tmp/qk-<uid>.
std::string RuntimeFolder();

}   // namespace qk::com::transport
