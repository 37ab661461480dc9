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

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <mutex>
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
// maxThreads, which always leaves some to serve sessions.
constexpr int kMaxPollers = 2;
constexpr std::uint32_t kFewestThreads = kMaxPollers + 2;
// How often the server gives the memory of ended sessions back to the system.
constexpr auto kGiveBackEvery = std::chrono::seconds(1);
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

// What a failed call's status says about the connection: the server's certificate not
// naming the host called, not signed by the authority (or out of date), this machine's
// certificate refused by the server, or no server reached at all. gRPC tells the TLS
// failure only in its text, in BoringSSL's or OpenSSL's words.
HRESULT FailureOf(const grpc::Status& status)
{
    // The server refused the session: it serves as many as its limits allow.
    if (status.error_code() == grpc::StatusCode::RESOURCE_EXHAUSTED)
        return RPC_S_SERVER_TOO_BUSY_HR;
    const std::string& text = status.error_message();
    const auto says = [&text](const char* words) { return text.find(words) != std::string::npos; };
    if (says("Peer name") || says("not in peer certificate") || says("hostname mismatch"))
        return SEC_E_WRONG_PRINCIPAL_HR;
    if (says("CERTIFICATE_VERIFY_FAILED") || says("certificate verify failed"))
        return SEC_E_UNTRUSTED_ROOT_HR;
    // The server refused this machine's certificate (unknown authority, bad or out of
    // date): with TLS 1.3 it closes the connection right after the handshake, and gRPC
    // tells of no more than that; with TLS 1.2 its alert comes.
    if ((says("alert") && (says("certificate") || says("unknown ca") || says("UNKNOWN_CA") || says("CERTIFICATE"))) ||
        (says("failed to connect") && says("Socket closed")))
        return SEC_E_CERT_UNKNOWN_HR;
    return RPC_S_SERVER_UNAVAILABLE_HR;
}

class GrpcSession final : public Session {
public:
    explicit GrpcSession(std::shared_ptr<grpc::Channel> channel)
        : channel_(std::move(channel)), stub_(pb::ComServer::NewStub(channel_))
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
            failure_ = answered_ ? RPC_S_SERVER_UNAVAILABLE_HR : FailureOf(status);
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

class Service final : public pb::ComServer::Service {
public:
    Service(SessionFactory factory, std::shared_ptr<Waits> waits)
        : factory_(std::move(factory)), waits_(std::move(waits))
    {
    }

    grpc::Status Session(grpc::ServerContext* context,
                         grpc::ServerReaderWriter<pb::Reply, pb::Request>* stream) override
    {
        const std::shared_ptr<SessionHandler> handler = factory_();
        pb::Request message;
        while (stream->Read(&message)) {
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
            if (!stream->Write(answer))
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
};

class GrpcListener final : public Listener {
public:
    explicit GrpcListener(SessionFactory factory)
        : waits_(std::make_shared<Waits>()), service_(std::move(factory), waits_)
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
        gServing = true;
        giver_ = std::thread([this] { GiveMemoryBack(); });
        return S_OK;
    }

    // What one client may make the server hold. Sessions run on the sync server's threads,
    // one each while it lasts: the quota's thread limit refuses a session past it at once
    // (RESOURCE_EXHAUSTED) instead of starting a thread, and streams per connection bound
    // what one connection takes of them (a client that opens more than the server allows
    // has its connection closed). Streams reset as soon as opened free their place on the
    // connection at once, so only the thread limit bounds them (this gRPC has no setting of
    // its own for them); the memory of their calls goes back once they end (GiveMemoryBack).
    // The memory quota is the one gRPC charges its connections' buffers to.
    static void Bound(grpc::ServerBuilder& builder, const RemoteLimits& limits)
    {
        const auto ms = [](std::uint32_t seconds) {
            return static_cast<int>(std::min<std::uint64_t>(std::uint64_t{seconds} * 1000, INT32_MAX));
        };
        const auto capped = [](std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, INT32_MAX)); };
        grpc::ResourceQuota quota("qk-remoto");
        quota.SetMaxThreads(capped(std::max(limits.maxThreads, kFewestThreads)));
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
    // A flood of sessions (thousands opened and reset at once) leaves the memory of their
    // calls free but kept by the allocator, scattered between what is still in use, so that
    // the process would stay at its peak: once a second after sessions ended, the free pages
    // go back to the system.
    void GiveMemoryBack()
    {
        std::uint64_t seen = 0;
        bool again = false;   // once more a second after the last ones: their calls end after them
        std::unique_lock lock(giverMutex_);
        while (!giverStop_.wait_for(lock, kGiveBackEvery, [this] { return giverStopping_; })) {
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
    session = std::make_unique<GrpcSession>(std::move(channel));
    return S_OK;
}

HRESULT GrpcListenRemote(const RemoteListen& remote, const SessionFactory& factory, std::unique_ptr<Listener>& listener)
{
    listener.reset();
    RouteLogLines();
    if (CheckTexts(remote.tls) != TlsFault::None)
        return SEC_E_NO_CREDENTIALS_HR;
    auto made = std::make_unique<GrpcListener>(factory);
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
