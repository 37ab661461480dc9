// The transport over gRPC: a bidirectional stream per client session.
//
// Local connections are accepted by our own loop on the class's Unix socket, checked
// (peer user id), greeted and then handed to the gRPC server; a client connects the socket
// itself, reads the greeting and builds its channel on the connected descriptor. Remote
// connections are gRPC's own TCP listener with TLS that requires and verifies the client's
// certificate.
#include "platform/com/transport/LocalSocket.h"
#include "platform/com/transport/Transport.h"

#include "platform/com/transport/ComTransport.grpc.pb.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/create_channel_posix.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/server_posix.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qk::com::transport {
namespace {

namespace pb = qk::transport;

constexpr int kMaxMessage = static_cast<int>(kMaxMessageBytes);
// A remote peer that stopped answering is noticed within about a minute and a half.
constexpr int kKeepaliveMs = 60000;
constexpr int kKeepaliveTimeoutMs = 20000;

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

// gRPC polls the descriptors it is handed: they must not block.
bool SetNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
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
        if (broken_ || !stream_->Write(message) || !stream_->Read(&answer)) {
            broken_ = true;
            return Reply{RPC_S_SERVER_UNAVAILABLE_HR, 0, {}};
        }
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
};

// ---- Server ------------------------------------------------------------------------------

// What the session threads wait on: a handler's reply, or the listener's stop.
struct Waits {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
};

class Service final : public pb::ComServer::Service {
public:
    Service(SessionFactory factory, std::shared_ptr<Waits> waits)
        : factory_(std::move(factory)), waits_(std::move(waits))
    {
    }

    grpc::Status Session(grpc::ServerContext* /*context*/,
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
            } else if (!Run(*handler, std::move(request), reply)) {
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
        return grpc::Status::OK;
    }

private:
    // Hands the request to the handler and waits for its reply; false when the listener
    // stops first.
    bool Run(SessionHandler& handler, Request request, Reply& reply)
    {
        struct Pending {
            bool done = false;
            Reply reply;
        };
        auto pending = std::make_shared<Pending>();
        handler.Handle(std::move(request), [pending, waits = waits_](Reply answer) {
            {
                std::lock_guard lock(waits->mutex);
                pending->reply = std::move(answer);
                pending->done = true;
            }
            waits->changed.notify_all();
        });
        std::unique_lock lock(waits_->mutex);
        waits_->changed.wait(lock, [&] { return pending->done || waits_->stopping; });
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
    GrpcListener(const CLSID& clsid, SessionFactory factory)
        : clsid_(clsid), waits_(std::make_shared<Waits>()), service_(std::move(factory), waits_)
    {
    }

    HRESULT Start(const std::optional<RemoteListen>& remote)
    {
        folder_ = RuntimeFolder();
        if (const HRESULT hr = PrepareRuntimeFolder(folder_); FAILED(hr))
            return hr;
        if (const HRESULT hr = TakeEndpoint(); FAILED(hr))
            return hr;

        grpc::ServerBuilder builder;
        builder.RegisterService(&service_);
        builder.SetMaxReceiveMessageSize(kMaxMessage);
        builder.SetMaxSendMessageSize(kMaxMessage);
        builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, kKeepaliveMs);
        builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, kKeepaliveTimeoutMs);
        int boundPort = 0;
        if (remote) {
            grpc::SslServerCredentialsOptions options(GRPC_SSL_REQUEST_AND_REQUIRE_CLIENT_CERTIFICATE_AND_VERIFY);
            options.pem_root_certs = remote->tls.caCertificate;
            options.pem_key_cert_pairs.push_back({remote->tls.privateKey, remote->tls.certificate});
            builder.AddListeningPort("[::]:" + std::to_string(remote->port), grpc::SslServerCredentials(options),
                                     &boundPort);
        }
        server_ = builder.BuildAndStart();
        if (!server_ || (remote && boundPort == 0)) {
            GiveUpEndpoint();
            return RPC_S_DUPLICATE_ENDPOINT_HR;
        }
        StartAccepting();
        return S_OK;
    }

    ~GrpcListener() override
    {
        Suspend();
        {
            std::lock_guard lock(waits_->mutex);
            waits_->stopping = true;
        }
        waits_->changed.notify_all();
        if (server_)
            server_->Shutdown(std::chrono::system_clock::now());
    }

    void Suspend() override
    {
        StopAccepting();
        GiveUpEndpoint();
    }

    HRESULT Resume() override
    {
        if (listenFd_)
            return S_OK;
        if (const HRESULT hr = TakeEndpoint(); FAILED(hr))
            return hr;
        StartAccepting();
        return S_OK;
    }

private:
    // The class's lock, then its socket.
    HRESULT TakeEndpoint()
    {
        HRESULT hr = S_OK;
        lockFd_ = TakeClassLock(LockPath(folder_, clsid_), hr);
        if (FAILED(hr))
            return hr;
        listenFd_ = ListenAt(SocketPath(folder_, clsid_), hr);
        if (FAILED(hr))
            lockFd_.Reset();
        return hr;
    }

    // The socket is removed before the lock is let go, so it is never a new server's.
    void GiveUpEndpoint()
    {
        if (listenFd_) {
            ::unlink(SocketPath(folder_, clsid_).c_str());
            listenFd_.Reset();
        }
        lockFd_.Reset();
    }

    void StartAccepting()
    {
        acceptor_ = std::thread([this, fd = listenFd_.Get()] { AcceptLoop(fd); });
    }

    void StopAccepting()
    {
        if (!acceptor_.joinable())
            return;
        ::shutdown(listenFd_.Get(), SHUT_RDWR);   // wakes the accept
        acceptor_.join();
    }

    void AcceptLoop(int listenFd)
    {
        for (;;) {
            UniqueFd peer(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
            if (!peer) {
                if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE)
                    continue;
                return;   // the socket was shut down
            }
            const bool admitted = PeerIsSameUser(peer.Get());
            const char greeting = admitted ? kAdmitted : kRefused;
            if (::send(peer.Get(), &greeting, 1, MSG_NOSIGNAL) != 1 || !admitted)
                continue;
            if (!SetNonBlocking(peer.Get()))
                continue;
            grpc::AddInsecureChannelFromFd(server_.get(), peer.Release());
        }
    }

    CLSID clsid_;
    std::string folder_;
    std::shared_ptr<Waits> waits_;
    Service service_;
    std::unique_ptr<grpc::Server> server_;
    UniqueFd lockFd_;
    UniqueFd listenFd_;
    std::thread acceptor_;
};

}   // namespace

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
    if (!SetNonBlocking(fd.Get()))
        return RPC_S_SERVER_UNAVAILABLE_HR;
    auto channel = grpc::CreateCustomInsecureChannelFromFd("qk-local", fd.Release(), ClientArguments());
    session = std::make_unique<GrpcSession>(std::move(channel));
    return S_OK;
}

HRESULT ConnectRemote(const std::string& host, std::uint16_t port, const TlsSettings& tls,
                      std::unique_ptr<Session>& session)
{
    session.reset();
    grpc::SslCredentialsOptions options;
    options.pem_root_certs = tls.caCertificate;
    options.pem_private_key = tls.privateKey;
    options.pem_cert_chain = tls.certificate;
    auto channel = grpc::CreateCustomChannel(host + ":" + std::to_string(port), grpc::SslCredentials(options),
                                             ClientArguments());
    session = std::make_unique<GrpcSession>(std::move(channel));
    return S_OK;
}

HRESULT Listen(const CLSID& clsid, const std::optional<RemoteListen>& remote, SessionFactory factory,
               std::unique_ptr<Listener>& listener)
{
    listener.reset();
    auto made = std::make_unique<GrpcListener>(clsid, std::move(factory));
    if (const HRESULT hr = made->Start(remote); FAILED(hr))
        return hr;
    listener = std::move(made);
    return S_OK;
}

}   // namespace qk::com::transport
