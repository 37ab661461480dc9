// The transport between machines, over gRPC: a bidirectional stream per client session, on
// gRPC's own TCP listener with TLS that requires and verifies the client's certificate.
// Built as a module (RemoteModule.cpp loads it): its two entry points are the extern "C"
// functions at the end.
#include "platform/com/transport/Transport.h"

#include "platform/com/transport/ComTransport.grpc.pb.h"

#include <grpc/support/log.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/resource_quota.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace qk::com::transport {
namespace {

namespace pb = qk::transport;

constexpr int kMaxMessage = static_cast<int>(kMaxMessageBytes);
// A server that stopped answering is noticed by a client within about a minute and a half
// (the server's own settings are RemoteLimits).
constexpr int kKeepaliveMs = 60000;
constexpr int kKeepaliveTimeoutMs = 20000;
// The threads of the sync server that wait for calls: they count among RemoteLimits'
// maxThreads, which always leaves some to serve sessions (kFewestRemoteThreads).
constexpr int kMaxPollers = 2;
static_assert(kFewestRemoteThreads >= kMaxPollers + 2);
// How often the server gives the memory of ended sessions back to the system, and looks
// for sessions idle past their time.
constexpr auto kGiveBackEvery = std::chrono::seconds(1);
// What the server's status says to a client past its share of sessions, which the client
// tells apart from a server that has no thread left.
constexpr const char* kClientShareWord = "MaxSessionsPerClient";
// How often a call's wait looks whether its caller is gone.
constexpr int kCallerLookMs = 20;

// ---- gRPC's own log lines ----------------------------------------------------------------

// Whether this process serves other machines: only a server keeps gRPC's lines (a client's
// failure is told by the program, in its words).
std::atomic<bool> gServing{false};

// gRPC's errors (a client's failed handshake, a broken connection) in the server's log, its
// standard error, as one line of the program's; nothing at a client, nor its debug lines.
void LogLine(gpr_log_func_args* line)
{
    if (!gServing.load() || line->severity < GPR_LOG_SEVERITY_ERROR || !line->message)
        return;
    std::fprintf(stderr, "%s: transporte remoto: %s\n", program_invocation_short_name, line->message);
}

void RouteLogLines()
{
    static std::once_flag routed;
    std::call_once(routed, [] { gpr_set_log_function(LogLine); });
}

// ---- The PEM texts ------------------------------------------------------------------------

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

std::unique_ptr<BIO, BioFree> Reading(const std::string& text)
{
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

// A key with a passphrase is not asked for one: it cannot be used unattended.
int NoPassphrase(char*, int, int, void*)
{
    return -1;
}

TlsFault CheckTexts(const TlsSettings& tls)
{
    const auto firstCertificate = [](const std::string& text) {
        auto bio = Reading(text);
        return std::unique_ptr<X509, X509Free>(bio ? PEM_read_bio_X509(bio.get(), nullptr, NoPassphrase, nullptr)
                                                   : nullptr);
    };
    if (!firstCertificate(tls.caCertificate))
        return TlsFault::Authority;
    const auto certificate = firstCertificate(tls.certificate);
    if (!certificate)
        return TlsFault::Certificate;
    auto bio = Reading(tls.privateKey);
    const std::unique_ptr<EVP_PKEY, KeyFree> key(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr) : nullptr);
    if (!key)
        return TlsFault::PrivateKey;
    if (X509_check_private_key(certificate.get(), key.get()) != 1)
        return TlsFault::KeyMismatch;
    return TlsFault::None;
}

std::string GuidBytes(const GUID& guid)
{
    return std::string(reinterpret_cast<const char*>(&guid), sizeof(guid));
}

bool BytesToGuid(const std::string& bytes, GUID& guid)
{
    if (bytes.size() != sizeof(GUID))
        return false;
    std::memcpy(&guid, bytes.data(), sizeof(GUID));
    return true;
}

std::string ToString(const std::vector<std::uint8_t>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::uint8_t> ToBytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

grpc::ChannelArguments ClientArguments()
{
    grpc::ChannelArguments args;
    args.SetMaxReceiveMessageSize(kMaxMessage);
    args.SetMaxSendMessageSize(kMaxMessage);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, kKeepaliveMs);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, kKeepaliveTimeoutMs);
    return args;
}

// ---- Client ------------------------------------------------------------------------------

// Whether something still listens on host:port: false only when every address of the name
// refuses a TCP connection (nothing listens there any more). A name that cannot be resolved,
// or an address that does not answer within a second, is taken as listening.
bool StillListens(const std::string& host, std::uint16_t port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string bare = host.size() > 1 && host.front() == '[' ? host.substr(1, host.size() - 2) : host;
    if (::getaddrinfo(bare.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return true;
    bool listens = false;
    for (const addrinfo* address = found; address && !listens; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            listens = true;
            break;
        }
        if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
            listens = true;
        } else if (errno == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof(error);
            listens = ::poll(&wait, 1, 1000) <= 0 || (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                                                      error != ECONNREFUSED);
        } else {
            listens = errno != ECONNREFUSED;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return listens;
}

// What a failed call's status says about the connection: the server's certificate not
// naming the host called, not signed by the authority (or out of date), this machine's
// certificate refused by the server, the server past its limits (or this client past its
// share), or no server reached at all. gRPC tells the TLS failure only in its text, in
// BoringSSL's or OpenSSL's words.
HRESULT FailureOf(const grpc::Status& status, const std::string& host, std::uint16_t port)
{
    // The server refused the session: it serves as many as its limits allow, or as many
    // of this client's as it gives one client.
    if (status.error_code() == grpc::StatusCode::RESOURCE_EXHAUSTED)
        return status.error_message().find(kClientShareWord) != std::string::npos ? ERROR_TOO_MANY_SESS_HR
                                                                                  : RPC_S_SERVER_TOO_BUSY_HR;
    const std::string& text = status.error_message();
    const auto says = [&text](const char* words) { return text.find(words) != std::string::npos; };
    if (says("Peer name") || says("not in peer certificate") || says("hostname mismatch"))
        return SEC_E_WRONG_PRINCIPAL_HR;
    if (says("CERTIFICATE_VERIFY_FAILED") || says("certificate verify failed"))
        return SEC_E_UNTRUSTED_ROOT_HR;
    // The server refused this machine's certificate (unknown authority, bad or out of
    // date): with TLS 1.3 it closes the connection right after the handshake, and gRPC
    // tells of no more than that; with TLS 1.2 its alert comes.
    if (says("alert") && (says("certificate") || says("unknown ca") || says("UNKNOWN_CA") || says("CERTIFICATE")))
        return SEC_E_CERT_UNKNOWN_HR;
    // A server killed during the handshake closes the connection the same way: it is the
    // certificate only when the server still listens (asked twice, a moment apart, so that
    // a dying process has let its port go).
    if (says("failed to connect") && says("Socket closed")) {
        if (!StillListens(host, port))
            return RPC_S_SERVER_UNAVAILABLE_HR;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return StillListens(host, port) ? SEC_E_CERT_UNKNOWN_HR : RPC_S_SERVER_UNAVAILABLE_HR;
    }
    return RPC_S_SERVER_UNAVAILABLE_HR;
}

class GrpcSession final : public Session {
public:
    GrpcSession(std::shared_ptr<grpc::Channel> channel, std::string host, std::uint16_t port)
        : channel_(std::move(channel)), stub_(pb::ComServer::NewStub(channel_)), host_(std::move(host)), port_(port)
    {
        stream_ = stub_->Session(&context_);
    }

    ~GrpcSession() override
    {
        std::lock_guard lock(mutex_);
        if (finished_)
            return;
        if (!broken_)
            stream_->WritesDone();
        else
            context_.TryCancel();
        stream_->Finish();
    }

    Reply Send(const Request& request) override
    {
        pb::Request message;
        message.set_kind(static_cast<pb::Request::Kind>(request.kind));
        message.set_clsid(GuidBytes(request.clsid));
        message.set_iid(GuidBytes(request.iid));
        message.set_object(request.object);
        message.set_slot(request.slot);
        message.set_args(ToString(request.args));

        std::lock_guard lock(mutex_);
        pb::Reply answer;
        if (broken_)
            return Reply{failure_, 0, {}};
        if (!stream_->Write(message) || !stream_->Read(&answer)) {
            broken_ = true;
            // The call is over: its status tells why (a first call that never reached the
            // server, a TLS refusal, the server's end).
            finished_ = true;
            const grpc::Status status = stream_->Finish();
            // A session that was answered before broke: its server ended or the network
            // failed, whatever the words.
            failure_ = answered_ ? RPC_S_SERVER_UNAVAILABLE_HR : FailureOf(status, host_, port_);
            return Reply{failure_, 0, {}};
        }
        answered_ = true;
        return Reply{answer.hr(), answer.object(), ToBytes(answer.result())};
    }

    bool Broken() const override
    {
        std::lock_guard lock(mutex_);
        return broken_;
    }

private:
    std::shared_ptr<grpc::Channel> channel_;
    std::unique_ptr<pb::ComServer::Stub> stub_;
    std::string host_;
    std::uint16_t port_;
    grpc::ClientContext context_;
    std::unique_ptr<grpc::ClientReaderWriter<pb::Request, pb::Reply>> stream_;
    mutable std::mutex mutex_;
    bool broken_ = false;
    bool finished_ = false;
    bool answered_ = false;
    HRESULT failure_ = RPC_S_SERVER_UNAVAILABLE_HR;
};

// "host:port" as gRPC takes it: an IPv6 address within brackets.
std::string Target(const std::string& host, std::uint16_t port)
{
    const bool ipv6 = host.find(':') != std::string::npos && host.front() != '[';
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// ---- Server ------------------------------------------------------------------------------

// What the session threads wait on: a handler's reply, or the listener's stop.
struct Waits {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    // Sessions ended so far (their memory is free again).
    std::atomic<std::uint64_t> ended{0};
};

// A text of this module (its literals are Latin-1) as the log shows it: UTF-8.
std::string Utf8(const char* latin1)
{
    std::string text;
    for (const char* c = latin1; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x80) {
            text += *c;
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

// One of the server's own lines in its log (standard error), in UTF-8.
void Say(const std::string& utf8)
{
    std::fprintf(stderr, "%s: transporte remoto: %s\n", program_invocation_short_name, utf8.c_str());
}

// gRPC's name of a connection's other end, "ipv4:192.0.2.7:50312" or "ipv6:[2001:db8::7]:50312"
// (the brackets may come as %5B and %5D), as an address: false when it is none of those.
bool PeerAddress(std::string peer, sockaddr_storage& address)
{
    for (const auto& [coded, plain] : {std::pair<const char*, const char*>{"%5B", "["}, {"%5D", "]"}})
        for (std::size_t at; (at = peer.find(coded)) != std::string::npos;)
            peer.replace(at, 3, plain);
    const std::size_t colon = peer.rfind(':');
    if (colon == std::string::npos)
        return false;
    const int port = std::atoi(peer.c_str() + colon + 1);
    address = {};
    if (peer.starts_with("ipv4:")) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        return ::inet_pton(AF_INET, peer.substr(5, colon - 5).c_str(), &v4->sin_addr) == 1;
    }
    if (peer.starts_with("ipv6:[") && colon > 6 && peer[colon - 1] == ']') {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        std::string host = peer.substr(6, colon - 7);
        if (const std::size_t zone = host.find('%'); zone != std::string::npos)
            host.resize(zone);
        return ::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1;
    }
    return false;
}

// The connection's address without its port: the client's machine.
std::string MachineOf(const std::string& peer)
{
    const std::size_t colon = peer.rfind(':');
    const std::size_t kind = peer.find(':');
    return colon == std::string::npos || kind == colon ? peer : peer.substr(kind + 1, colon - kind - 1);
}

// An address as IPv4 when it is an IPv4 address mapped into IPv6 (gRPC listens on IPv6
// sockets that take IPv4 too, and names their peers as IPv4).
sockaddr_storage Unmapped(const sockaddr_storage& address)
{
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    if (address.ss_family != AF_INET6 || !IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
        return address;
    sockaddr_storage plain{};
    auto& v4 = reinterpret_cast<sockaddr_in&>(plain);
    v4.sin_family = AF_INET;
    v4.sin_port = v6.sin6_port;
    std::memcpy(&v4.sin_addr, &v6.sin6_addr.s6_addr[12], sizeof(v4.sin_addr));
    return plain;
}

bool SameAddress(const sockaddr_storage& one, const sockaddr_storage& other)
{
    if (one.ss_family != other.ss_family)
        return false;
    if (one.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(one);
        const auto& b = reinterpret_cast<const sockaddr_in&>(other);
        return a.sin_port == b.sin_port && std::memcmp(&a.sin_addr, &b.sin_addr, sizeof(in_addr)) == 0;
    }
    const auto& a = reinterpret_cast<const sockaddr_in6&>(one);
    const auto& b = reinterpret_cast<const sockaddr_in6&>(other);
    return a.sin6_port == b.sin6_port && std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof(in6_addr)) == 0;
}

// Closes the TCP connection whose other end is `peer` and whose end here is the port
// `listening`, as a network failure would: gRPC sees it end and cancels its streams. gRPC
// has no call of its own that closes one connection of a server.
void CloseConnection(const std::string& peer, std::uint16_t listening)
{
    sockaddr_storage wanted{};
    if (!PeerAddress(peer, wanted))
        return;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        struct stat info{};
        if (entry->d_name[0] == '.' || ::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_storage other{};
        socklen_t size = sizeof(other);
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&other), &size) != 0 ||
            !SameAddress(Unmapped(other), wanted))
            continue;
        sockaddr_storage here{};
        size = sizeof(here);
        if (listening != 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&here), &size) == 0) {
            const std::uint16_t port = here.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(here).sin_port
                                                                 : reinterpret_cast<sockaddr_in6&>(here).sin6_port;
            if (ntohs(port) != listening)
                continue;
        }
        ::shutdown(fd, SHUT_RDWR);
    }
    ::closedir(folder);
}

// What the server knows of the remote sessions it serves: each one's connection (the other
// end's address and port) and client (its certificate's subject, from its address), and
// when it last made a call. It admits a session within MaxStreamsPerConnection and
// MaxSessionsPerClient, ends those with no call for SessionIdleTime, and closes a
// connection whose sessions end without a call kCallLessSessions times within
// kCallLessWindowSeconds.
class SessionBook {
public:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        grpc::ServerContext* context = nullptr;
        std::string connection;
        std::string client;
        Clock::time_point lastCall;
        bool inCall = false;
        bool called = false;
        bool admitted = false;
        bool idleEnded = false;
    };
    enum class Refusal { None, Connection, Client };

    explicit SessionBook(const RemoteLimits& limits) : limits_(limits) {}

    void SetPort(std::uint16_t port) { port_ = port; }

    static std::string ClientOf(const grpc::ServerContext& context, const std::string& peer)
    {
        std::string subject;
        if (const auto auth = context.auth_context()) {
            for (const char* property : {GRPC_X509_SUBJECT_PROPERTY_NAME, GRPC_X509_CN_PROPERTY_NAME}) {
                const auto values = auth->FindPropertyValues(property);
                if (!values.empty()) {
                    subject.assign(values.front().data(), values.front().size());
                    break;
                }
            }
        }
        return (subject.empty() ? std::string("(sem certificado)") : subject) + " de " + MachineOf(peer);
    }

    Refusal Admit(Entry& entry)
    {
        std::lock_guard lock(mutex_);
        if (connections_[entry.connection] >= limits_.maxStreamsPerConnection)
            return Refusal::Connection;
        if (clients_[entry.client] >= limits_.maxSessionsPerClient) {
            const Clock::time_point now = Clock::now();
            if (auto& said = refusalSaid_[entry.client]; now - said > std::chrono::minutes(1) || said == Clock::time_point{}) {
                said = now;
                Say("o cliente " + entry.client + Utf8(" já tem as ") + std::to_string(limits_.maxSessionsPerClient) +
                    Utf8(" sessões que o servidor dá a um cliente (MaxSessionsPerClient): as que ele abrir a mais "
                         "são recusadas."));
            }
            return Refusal::Client;
        }
        ++connections_[entry.connection];
        ++clients_[entry.client];
        entry.admitted = true;
        entry.lastCall = Clock::now();
        entries_.insert(&entry);
        return Refusal::None;
    }

    void CallStarts(Entry& entry)
    {
        std::lock_guard lock(mutex_);
        entry.inCall = true;
        entry.called = true;
    }

    void CallEnds(Entry& entry)
    {
        std::lock_guard lock(mutex_);
        entry.inCall = false;
        entry.lastCall = Clock::now();
    }

    // The session is over (refused, or ended): the connection is closed when it is one more
    // session of it that ended without a call, past the rate of a real client.
    void Leave(Entry& entry)
    {
        bool close = false;
        {
            std::lock_guard lock(mutex_);
            if (entry.admitted) {
                entries_.erase(&entry);
                Drop(connections_, entry.connection);
                Drop(clients_, entry.client);
            }
            if (!entry.called) {
                const Clock::time_point now = Clock::now();
                auto& ends = callLess_[entry.connection];
                ends.push_back(now);
                while (!ends.empty() && now - ends.front() > std::chrono::seconds(kCallLessWindowSeconds))
                    ends.pop_front();
                if (ends.size() >= kCallLessSessions && closed_.emplace(entry.connection, now).second) {
                    close = true;
                    Say(Utf8("a conexão ") + entry.connection + " do cliente " + entry.client + " foi fechada: " +
                        std::to_string(ends.size()) + Utf8(" sessões terminaram sem nenhuma chamada em menos de ") +
                        std::to_string(kCallLessWindowSeconds) + " s.");
                }
            }
        }
        if (close)
            CloseConnection(entry.connection, port_.load());
    }

    // Ends the sessions that made no call for SessionIdleTime; forgets what is older than
    // the call-less window.
    void Sweep()
    {
        std::lock_guard lock(mutex_);
        const Clock::time_point now = Clock::now();
        for (Entry* entry : entries_) {
            if (entry->inCall || entry->idleEnded ||
                now - entry->lastCall < std::chrono::seconds(limits_.sessionIdleSeconds))
                continue;
            entry->idleEnded = true;
            entry->context->TryCancel();
            Say(Utf8("uma sessão do cliente ") + entry->client + " foi encerrada: nenhuma chamada em " +
                std::to_string(limits_.sessionIdleSeconds) + " s (SessionIdleTime).");
        }
        const auto old = [&](Clock::time_point when) { return now - when > std::chrono::seconds(kCallLessWindowSeconds); };
        for (auto it = callLess_.begin(); it != callLess_.end();)
            it = it->second.empty() || old(it->second.back()) ? callLess_.erase(it) : std::next(it);
        for (auto it = closed_.begin(); it != closed_.end();)
            it = old(it->second) ? closed_.erase(it) : std::next(it);
        for (auto it = refusalSaid_.begin(); it != refusalSaid_.end();)
            it = now - it->second > std::chrono::minutes(1) ? refusalSaid_.erase(it) : std::next(it);
    }

private:
    static void Drop(std::map<std::string, std::uint32_t>& counts, const std::string& key)
    {
        if (auto it = counts.find(key); it != counts.end() && --it->second == 0)
            counts.erase(it);
    }

    const RemoteLimits limits_;
    std::atomic<std::uint16_t> port_{0};
    std::mutex mutex_;
    std::set<Entry*> entries_;
    std::map<std::string, std::uint32_t> connections_;
    std::map<std::string, std::uint32_t> clients_;
    std::map<std::string, std::deque<Clock::time_point>> callLess_;
    std::map<std::string, Clock::time_point> closed_;
    std::map<std::string, Clock::time_point> refusalSaid_;
};

class Service final : public pb::ComServer::Service {
public:
    Service(SessionFactory factory, std::shared_ptr<Waits> waits, std::shared_ptr<SessionBook> book)
        : factory_(std::move(factory)), waits_(std::move(waits)), book_(std::move(book))
    {
    }

    grpc::Status Session(grpc::ServerContext* context,
                         grpc::ServerReaderWriter<pb::Reply, pb::Request>* stream) override
    {
        SessionBook::Entry entry;
        entry.context = context;
        entry.connection = context->peer();
        entry.client = SessionBook::ClientOf(*context, entry.connection);
        struct Leave {
            SessionBook& book;
            SessionBook::Entry& entry;
            ~Leave() { book.Leave(entry); }
        } leave{*book_, entry};
        switch (book_->Admit(entry)) {
        case SessionBook::Refusal::Connection:
            return grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED,
                                "MaxStreamsPerConnection: this connection has every session the server allows one");
        case SessionBook::Refusal::Client:
            return grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED,
                                std::string(kClientShareWord) + ": this client holds every session the server gives one");
        case SessionBook::Refusal::None:
            break;
        }
        const std::shared_ptr<SessionHandler> handler = factory_();
        pb::Request message;
        while (stream->Read(&message)) {
            book_->CallStarts(entry);
            Request request;
            request.kind = static_cast<RequestKind>(message.kind());
            request.object = message.object();
            request.slot = message.slot();
            request.args = ToBytes(message.args());
            Reply reply;
            if ((message.kind() == pb::Request::CREATE && !BytesToGuid(message.clsid(), request.clsid)) ||
                (message.kind() != pb::Request::RELEASE && message.kind() != pb::Request::CREATE &&
                 !BytesToGuid(message.iid(), request.iid))) {
                reply.hr = E_INVALIDARG;
            } else if (!Run(*context, *handler, std::move(request), reply)) {
                break;   // the listener is stopping
            }
            pb::Reply answer;
            answer.set_hr(reply.hr);
            answer.set_object(reply.object);
            answer.set_result(ToString(reply.result));
            const bool written = stream->Write(answer);
            book_->CallEnds(entry);
            if (!written)
                break;
        }
        handler->Ended();
        waits_->ended.fetch_add(1, std::memory_order_relaxed);
        return grpc::Status::OK;
    }

private:
    // Hands the request to the handler and waits for its reply; false when the listener
    // stops first. While it waits, it looks every kCallerLookMs whether the caller is gone
    // (the call cancelled, its connection ended): what CallerHungUp answers the call.
    bool Run(grpc::ServerContext& context, SessionHandler& handler, Request request, Reply& reply)
    {
        struct Pending {
            bool done = false;
            Reply reply;
        };
        auto pending = std::make_shared<Pending>();
        auto gone = std::make_shared<std::atomic<bool>>(false);
        request.callerGone = [gone] { return gone->load(std::memory_order_relaxed); };
        handler.Handle(std::move(request), [pending, waits = waits_](Reply answer) {
            {
                std::lock_guard lock(waits->mutex);
                pending->reply = std::move(answer);
                pending->done = true;
            }
            waits->changed.notify_all();
        });
        std::unique_lock lock(waits_->mutex);
        const auto over = [&] { return pending->done || waits_->stopping; };
        while (!waits_->changed.wait_for(lock, std::chrono::milliseconds(kCallerLookMs), over)) {
            if (gone->load())
                continue;
            lock.unlock();
            if (context.IsCancelled())
                gone->store(true);
            lock.lock();
        }
        if (!pending->done)
            return false;
        reply = std::move(pending->reply);
        return true;
    }

    SessionFactory factory_;
    std::shared_ptr<Waits> waits_;
    std::shared_ptr<SessionBook> book_;
};

class GrpcListener final : public Listener {
public:
    GrpcListener(SessionFactory factory, const RemoteLimits& limits)
        : waits_(std::make_shared<Waits>()), book_(std::make_shared<SessionBook>(limits)),
          service_(std::move(factory), waits_, book_)
    {
    }

    HRESULT Start(const RemoteListen& remote)
    {
        grpc::ServerBuilder builder;
        builder.RegisterService(&service_);
        builder.SetMaxReceiveMessageSize(kMaxMessage);
        builder.SetMaxSendMessageSize(kMaxMessage);
        Bound(builder, remote.limits);
        // The port is this server's alone: gRPC would otherwise share it (SO_REUSEPORT) with
        // another process listening there, which would then get some of the clients.
        builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
        int boundPort = 0;
        grpc::SslServerCredentialsOptions options(GRPC_SSL_REQUEST_AND_REQUIRE_CLIENT_CERTIFICATE_AND_VERIFY);
        options.pem_root_certs = remote.tls.caCertificate;
        options.pem_key_cert_pairs.push_back({remote.tls.privateKey, remote.tls.certificate});
        const std::string address = remote.address.empty() ? "::" : remote.address;
        builder.AddListeningPort(Target(address, remote.port), grpc::SslServerCredentials(options), &boundPort);
        server_ = builder.BuildAndStart();
        if (!server_ || boundPort == 0)
            return RPC_S_DUPLICATE_ENDPOINT_HR;
        book_->SetPort(static_cast<std::uint16_t>(boundPort));
        gServing = true;
        giver_ = std::thread([this] { Housekeeping(); });
        return S_OK;
    }

    // What gRPC itself bounds. Sessions run on the sync server's threads, one each while it
    // lasts: the quota's thread limit refuses a session past it at once (RESOURCE_EXHAUSTED)
    // instead of starting a thread. The streams per connection are announced to the client
    // (the SessionBook counts them itself, whatever the client acknowledged). Streams reset
    // as soon as opened free their place on the connection at once: this gRPC has no setting
    // of its own for them, so the SessionBook closes their connection, and the memory of
    // their calls goes back once they end (Housekeeping). The memory quota is the one gRPC
    // charges its connections' buffers to.
    static void Bound(grpc::ServerBuilder& builder, const RemoteLimits& limits)
    {
        const auto ms = [](std::uint32_t seconds) {
            return static_cast<int>(std::min<std::uint64_t>(std::uint64_t{seconds} * 1000, INT32_MAX));
        };
        const auto capped = [](std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, INT32_MAX)); };
        grpc::ResourceQuota quota("qk-remoto");
        quota.SetMaxThreads(capped(std::max(limits.maxThreads, kFewestRemoteThreads)));
        quota.Resize(static_cast<std::size_t>(limits.memoryQuotaMb) << 20);
        builder.SetResourceQuota(quota);
        builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::MIN_POLLERS, 1);
        builder.SetSyncServerOption(grpc::ServerBuilder::SyncServerOption::MAX_POLLERS, kMaxPollers);
        builder.AddChannelArgument(GRPC_ARG_MAX_CONCURRENT_STREAMS, capped(limits.maxStreamsPerConnection));
        builder.AddChannelArgument(GRPC_ARG_MAX_CONNECTION_IDLE_MS, ms(limits.connectionIdleSeconds));
        builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, ms(limits.keepaliveSeconds));
        builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, ms(limits.keepaliveTimeoutSeconds));
        // A client pings only while it has a session; pings without one, or more often than
        // the interval, are held against it, and past the strikes its connection is closed.
        builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 0);
        builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS,
                                   ms(limits.minPingIntervalSeconds));
        builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, capped(limits.maxPingStrikes));
        builder.AddChannelArgument(GRPC_ARG_SERVER_HANDSHAKE_TIMEOUT_MS, ms(limits.handshakeTimeoutSeconds));
    }

    ~GrpcListener() override
    {
        {
            std::lock_guard lock(waits_->mutex);
            waits_->stopping = true;
        }
        waits_->changed.notify_all();
        if (server_)
            server_->Shutdown(std::chrono::system_clock::now());
        {
            std::lock_guard lock(giverMutex_);
            giverStopping_ = true;
        }
        giverStop_.notify_all();
        if (giver_.joinable())
            giver_.join();
    }

    // Other machines reach the process on its TCP port whatever the local endpoint does.
    void Suspend() override {}
    HRESULT Resume() override { return S_OK; }

private:
    // Once a second: the sessions idle past their time are ended, and, after sessions
    // ended, their memory goes back to the system. A flood of sessions (thousands opened and
    // reset at once) leaves the memory of their calls free but kept by the allocator,
    // scattered between what is still in use, so that the process would stay at its peak.
    void Housekeeping()
    {
        std::uint64_t seen = 0;
        bool again = false;   // once more a second after the last ones: their calls end after them
        std::unique_lock lock(giverMutex_);
        while (!giverStop_.wait_for(lock, kGiveBackEvery, [this] { return giverStopping_; })) {
            lock.unlock();
            book_->Sweep();
            lock.lock();
            const std::uint64_t ended = waits_->ended.load(std::memory_order_relaxed);
            if (ended == seen && !again)
                continue;
            again = ended != seen;
            seen = ended;
            lock.unlock();
            ::malloc_trim(0);
            lock.lock();
        }
    }

    std::shared_ptr<Waits> waits_;
    std::shared_ptr<SessionBook> book_;
    Service service_;
    std::unique_ptr<grpc::Server> server_;
    std::thread giver_;
    std::mutex giverMutex_;
    std::condition_variable giverStop_;
    bool giverStopping_ = false;
};

}   // namespace

HRESULT GrpcConnectRemote(const std::string& host, std::uint16_t port, const TlsSettings& tls,
                          std::unique_ptr<Session>& session)
{
    session.reset();
    RouteLogLines();
    if (CheckTexts(tls) != TlsFault::None)
        return SEC_E_NO_CREDENTIALS_HR;
    grpc::SslCredentialsOptions options;
    options.pem_root_certs = tls.caCertificate;
    options.pem_private_key = tls.privateKey;
    options.pem_cert_chain = tls.certificate;
    auto channel = grpc::CreateCustomChannel(Target(host, port), grpc::SslCredentials(options),
                                             ClientArguments());
    session = std::make_unique<GrpcSession>(std::move(channel), host, port);
    return S_OK;
}

HRESULT GrpcListenRemote(const RemoteListen& remote, const SessionFactory& factory, std::unique_ptr<Listener>& listener)
{
    listener.reset();
    RouteLogLines();
    if (CheckTexts(remote.tls) != TlsFault::None)
        return SEC_E_NO_CREDENTIALS_HR;
    auto made = std::make_unique<GrpcListener>(factory, remote.limits);
    if (const HRESULT hr = made->Start(remote); FAILED(hr))
        return hr;
    listener = std::move(made);
    return S_OK;
}

}   // namespace qk::com::transport

extern "C" HRESULT qk_com_grpc_connect_remote(const std::string* host, std::uint16_t port,
                                              const qk::com::transport::TlsSettings* tls,
                                              std::unique_ptr<qk::com::transport::Session>* session)
{
    return qk::com::transport::GrpcConnectRemote(*host, port, *tls, *session);
}

extern "C" HRESULT qk_com_grpc_listen_remote(const qk::com::transport::RemoteListen* remote,
                                             const qk::com::transport::SessionFactory* factory,
                                             std::unique_ptr<qk::com::transport::Listener>* listener)
{
    return qk::com::transport::GrpcListenRemote(*remote, *factory, *listener);
}

extern "C" int qk_com_grpc_check_tls(const qk::com::transport::TlsSettings* tls)
{
    return static_cast<int>(qk::com::transport::CheckTexts(*tls));
}
