// The transport between machines lives in a module of its own (GrpcTransport.cpp, built as
// qk_com_grpc), loaded at its first use: only a process that calls another machine, or
// listens for one, loads gRPC and the libraries it needs.
#include "platform/com/transport/Transport.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace qk::com::transport {
namespace {

using ConnectFunction = HRESULT (*)(const std::string*, std::uint16_t, const TlsSettings*, std::unique_ptr<Session>*);
using ListenFunction = HRESULT (*)(const RemoteListen*, const SessionFactory*, std::unique_ptr<Listener>*);
using CheckFunction = int (*)(const TlsSettings*);

struct Module {
    ConnectFunction connect = nullptr;
    ListenFunction listen = nullptr;
    CheckFunction check = nullptr;
};

// Loaded once and never unloaded: its sessions and listeners live on in the process.
const Module& TheModule()
{
    static const Module module = [] {
        Module loaded;
        const char* own = std::getenv("QK_COM_GRPC_MODULE");
        const char* path = own && *own ? own : QK_COM_GRPC_MODULE_PATH;
        void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "the remote transport could not be loaded: %s\n", ::dlerror());
            return loaded;
        }
        loaded.connect = reinterpret_cast<ConnectFunction>(::dlsym(handle, "qk_com_grpc_connect_remote"));
        loaded.listen = reinterpret_cast<ListenFunction>(::dlsym(handle, "qk_com_grpc_listen_remote"));
        loaded.check = reinterpret_cast<CheckFunction>(::dlsym(handle, "qk_com_grpc_check_tls"));
        return loaded;
    }();
    return module;
}

}   // namespace

HRESULT ConnectRemote(const std::string& host, std::uint16_t port, const TlsSettings& tls,
                      std::unique_ptr<Session>& session)
{
    session.reset();
    const Module& module = TheModule();
    return module.connect ? module.connect(&host, port, &tls, &session) : RPC_E_REMOTE_DISABLED;
}

TlsFault CheckTls(const TlsSettings& tls)
{
    const Module& module = TheModule();
    return module.check ? static_cast<TlsFault>(module.check(&tls)) : TlsFault::None;
}

HRESULT ListenRemote(const RemoteListen& remote, const SessionFactory& factory, std::unique_ptr<Listener>& listener)
{
    listener.reset();
    const Module& module = TheModule();
    return module.listen ? module.listen(&remote, &factory, &listener) : RPC_E_REMOTE_DISABLED;
}

}   // namespace qk::com::transport
