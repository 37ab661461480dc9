#include "platform/com/ClassObjects.h"

#include "platform/com/Activation.h"
#include "platform/com/Proxy.h"
#include "platform/com/ServerRegistry.h"
#include "platform/win/MessageQueue.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace qk::com {
namespace {

using transport::Reply;
using transport::Request;
using transport::RequestKind;

ComPtr<IClassFactory> ClassObjectFor(const CLSID& clsid, HRESULT& hr);

// A client session's objects in this process. Requests run on the apartment's thread
// (posted to its queue), or at once on the transport's thread for the multithreaded one.
class StubSession final : public transport::SessionHandler, public std::enable_shared_from_this<StubSession> {
public:
    StubSession(DWORD threadId, bool runAtOnce) : threadId_(threadId), runAtOnce_(runAtOnce) {}

    void Handle(Request request, std::function<void(Reply)> done) override
    {
        // A local call is read on the apartment's own thread: it runs there and then. A
        // remote caller's end is told by the request itself, wherever the call runs.
        if (runAtOnce_ || GetCurrentThreadId() == threadId_) {
            const transport::CallerScope caller(request.callerGone);
            done(Run(request));
            return;
        }
        auto task = [self = shared_from_this(), request = std::move(request), done]() {
            const transport::CallerScope caller(request.callerGone);
            done(self->Run(request));
        };
        if (!qk::platform::PostThreadTask(threadId_, std::move(task)))
            done(Reply{RPC_E_DISCONNECTED, 0, {}});
    }

    void Ended() override
    {
        if (runAtOnce_ || GetCurrentThreadId() == threadId_) {
            ReleaseAll();
            return;
        }
        // When the thread has no queue any more, the objects go with the session itself.
        qk::platform::PostThreadTask(threadId_, [self = shared_from_this()] { self->ReleaseAll(); });
    }

    DWORD ThreadId() const { return threadId_; }

    void ReleaseAll()
    {
        std::unordered_map<std::uint64_t, ComPtr<IUnknown>> released;
        {
            std::lock_guard lock(mutex_);
            released.swap(objects_);
        }
    }

private:
    Reply Run(const Request& request)
    {
        try {
            switch (request.kind) {
            case RequestKind::Create: return Create(request.clsid);
            case RequestKind::QueryInterface: return QueryInterface(request.object, request.iid);
            case RequestKind::Call: return Call(request);
            case RequestKind::Release: return Release(request.object);
            }
            return Reply{E_INVALIDARG, 0, {}};
        } catch (const std::bad_alloc&) {
            return Reply{E_OUTOFMEMORY, 0, {}};
        } catch (...) {
            // Whatever a method throws ends that call only, as a server fault.
            return Reply{RPC_E_SERVERFAULT, 0, {}};
        }
    }

    Reply Create(const CLSID& clsid)
    {
        HRESULT hr = S_OK;
        const ComPtr<IClassFactory> factory = ClassObjectFor(clsid, hr);
        if (!factory)
            return Reply{hr, 0, {}};
        ComPtr<IUnknown> object;
        hr = factory->CreateInstance(nullptr, IID_IUnknown, object.ReleaseAndGetVoidAddress());
        if (FAILED(hr) || !object)
            return Reply{FAILED(hr) ? hr : E_UNEXPECTED, 0, {}};
        std::lock_guard lock(mutex_);
        const std::uint64_t id = ++lastId_;
        objects_.emplace(id, std::move(object));
        return Reply{S_OK, id, {}};
    }

    ComPtr<IUnknown> Find(std::uint64_t id)
    {
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : it->second;
    }

    Reply QueryInterface(std::uint64_t id, const IID& iid)
    {
        const ComPtr<IUnknown> object = Find(id);
        if (!object)
            return Reply{RPC_E_INVALID_OBJECT, 0, {}};
        // Only an interface that can cross the process is given.
        if (iid != IID_IUnknown && !FindInterfaceMarshaler(iid))
            return Reply{E_NOINTERFACE, 0, {}};
        ComPtr<IUnknown> itf;
        return Reply{object->QueryInterface(iid, itf.ReleaseAndGetVoidAddress()), 0, {}};
    }

    Reply Call(const Request& request)
    {
        const ComPtr<IUnknown> object = Find(request.object);
        if (!object)
            return Reply{RPC_E_INVALID_OBJECT, 0, {}};
        const auto marshaler = FindInterfaceMarshaler(request.iid);
        if (!marshaler)
            return Reply{E_NOINTERFACE, 0, {}};
        void* itf = nullptr;
        if (const HRESULT hr = object->QueryInterface(request.iid, &itf); FAILED(hr) || !itf)
            return Reply{FAILED(hr) ? hr : E_NOINTERFACE, 0, {}};
        ComPtr<IUnknown> held;
        held.Attach(static_cast<IUnknown*>(itf));   // released when the call is over

        Reply reply;
        MarshalReader args(request.args);
        MarshalWriter results(reply.result);
        reply.hr = marshaler->invoke(itf, request.slot, args, results);
        if (reply.result.size() > kMaxMarshaledBytes) {
            reply.result.clear();
            reply.hr = E_OUTOFMEMORY;
        }
        return reply;
    }

    Reply Release(std::uint64_t id)
    {
        ComPtr<IUnknown> released;
        {
            std::lock_guard lock(mutex_);
            const auto it = objects_.find(id);
            if (it == objects_.end())
                return Reply{RPC_E_INVALID_OBJECT, 0, {}};
            released = std::move(it->second);
            objects_.erase(it);
        }
        return Reply{S_OK, 0, {}};
    }

    const DWORD threadId_;
    const bool runAtOnce_;
    std::mutex mutex_;   // taken only for a moment; contended only in the multithreaded apartment
    std::unordered_map<std::uint64_t, ComPtr<IUnknown>> objects_;
    std::uint64_t lastId_ = 0;
};

// The sessions that reached the process through one registration's endpoint.
struct SessionList {
    std::mutex mutex;
    std::vector<std::weak_ptr<StubSession>> sessions;

    std::vector<std::shared_ptr<StubSession>> Live()
    {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<StubSession>> live;
        for (const auto& weak : sessions)
            if (auto session = weak.lock())
                live.push_back(std::move(session));
        return live;
    }
};

struct Registration {
    CLSID clsid{};
    ComPtr<IClassFactory> factory;
    DWORD threadId = 0;
    bool runAtOnce = false;
    bool listens = false;   // a local or remote server context was asked
    std::optional<transport::RemoteListen> remote;
    std::unique_ptr<transport::Listener> listener;
    std::shared_ptr<SessionList> sessions = std::make_shared<SessionList>();
};

struct Registrations {
    std::mutex mutex;
    std::map<DWORD, std::shared_ptr<Registration>> byCookie;
    DWORD lastCookie = 0;
    bool suspended = false;
};

Registrations& TheRegistrations()
{
    static Registrations* registrations = new Registrations;   // outlives every thread
    return *registrations;
}

std::atomic<ULONG> gServerLocks{0};

ComPtr<IClassFactory> ClassObjectFor(const CLSID& clsid, HRESULT& hr)
{
    std::lock_guard lock(TheRegistrations().mutex);
    if (TheRegistrations().suspended) {
        hr = CO_E_SERVER_STOPPING;
        return nullptr;
    }
    for (const auto& [cookie, registration] : TheRegistrations().byCookie)
        if (registration->clsid == clsid)
            return registration->factory;
    hr = REGDB_E_CLASSNOTREG;
    return nullptr;
}

// Opens the registration's endpoint (with the registrations' lock held).
HRESULT StartListening(Registration& registration)
{
    const auto sessions = registration.sessions;
    const DWORD threadId = registration.threadId;
    const bool runAtOnce = registration.runAtOnce;
    transport::SessionFactory factory = [sessions, threadId, runAtOnce]() -> std::shared_ptr<transport::SessionHandler> {
        auto session = std::make_shared<StubSession>(threadId, runAtOnce);
        std::lock_guard lock(sessions->mutex);
        std::erase_if(sessions->sessions, [](const auto& weak) { return weak.expired(); });
        sessions->sessions.push_back(session);
        return session;
    };
    // The apartment's own loop reads its local clients; the multithreaded apartment has no
    // loop, so the transport serves it from a thread of its own.
    return transport::Listen(registration.clsid, registration.remote, std::move(factory), registration.listener,
                             runAtOnce ? 0 : threadId);
}

// A server started by a client (OutOfProcess.cpp) says that it serves once its class objects
// are registered: when its apartment's loop starts (the first message it dispatches), or at
// once in the multithreaded apartment.
void AnnounceReadiness(bool apartmentLoop)
{
    const int ready = transport::TakeReadyDescriptor();
    if (ready < 0)
        return;
    if (!apartmentLoop || !qk::platform::PostThreadTask(GetCurrentThreadId(), [ready] { transport::SignalReady(ready); }))
        transport::SignalReady(ready);
}

}   // namespace

ComPtr<IClassFactory> FindRegisteredClassObject(const CLSID& clsid)
{
    std::lock_guard lock(TheRegistrations().mutex);
    for (const auto& [cookie, registration] : TheRegistrations().byCookie)
        if (registration->clsid == clsid)
            return registration->factory;
    return nullptr;
}

}   // namespace qk::com

using namespace qk::com;

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD clsctx, DWORD flags, LPDWORD cookie)
{
    if (!classObject || !cookie)
        return E_INVALIDARG;
    *cookie = 0;
    auto registration = std::make_shared<Registration>();
    registration->clsid = clsid;
    if (const HRESULT hr = classObject->QueryInterface(IID_IClassFactory, registration->factory.ReleaseAndGetVoidAddress());
        FAILED(hr))
        return E_NOINTERFACE;
    registration->threadId = GetCurrentThreadId();
    registration->runAtOnce = CurrentApartment() == Apartment::MultiThreaded;
    if (!registration->runAtOnce)
        qk::platform::EnsureMessageQueue();
    registration->listens = (clsctx & (CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)) != 0;
    // Only a class registered for other machines listens on TCP, as the registry sets it up.
    if (clsctx & CLSCTX_REMOTE_SERVER) {
        const ClassServerInfo info = ReadClassServerInfo(clsid);
        if (auto tls = ReadTlsSettings(); tls && info.tcpPort) {
            // A ListenAddress that is no address does not open every interface in its place.
            const auto address = ReadListenAddress();
            if (!address)
                return RPC_E_REMOTE_DISABLED;
            registration->remote = transport::RemoteListen{*info.tcpPort, std::move(*tls), *address, ReadRemoteLimits()};
        }
    }

    // Announced once this registration is done, whatever its outcome: a client that started
    // this server then connects (to this one, or to the one that serves the class already).
    struct Announce {
        bool apartmentLoop;
        ~Announce() { AnnounceReadiness(apartmentLoop); }
    } announce{!registration->runAtOnce};
    std::lock_guard lock(TheRegistrations().mutex);
    for (const auto& [other, existing] : TheRegistrations().byCookie)
        if (existing->clsid == clsid)
            return CO_E_OBJISREG;
    if (registration->listens && !(flags & REGCLS_SUSPENDED) && !TheRegistrations().suspended) {
        if (const HRESULT hr = StartListening(*registration); FAILED(hr)) {
            PostQuitMessage(0);
            return hr;
        }
    }
    *cookie = ++TheRegistrations().lastCookie;
    TheRegistrations().byCookie.emplace(*cookie, std::move(registration));
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    std::shared_ptr<Registration> registration;
    {
        std::lock_guard lock(TheRegistrations().mutex);
        const auto it = TheRegistrations().byCookie.find(cookie);
        if (it == TheRegistrations().byCookie.end())
            return E_INVALIDARG;
        registration = std::move(it->second);
        TheRegistrations().byCookie.erase(it);
    }
    // Without the lock: the sessions' threads end inside, and they may be waiting for it.
    registration->listener.reset();
    if (registration->threadId == GetCurrentThreadId())
        for (const auto& session : registration->sessions->Live())
            session->ReleaseAll();
    return S_OK;
}

HRESULT CoSuspendClassObjects()
{
    std::lock_guard lock(TheRegistrations().mutex);
    TheRegistrations().suspended = true;
    for (const auto& [cookie, registration] : TheRegistrations().byCookie)
        if (registration->listener)
            registration->listener->Suspend();
    return S_OK;
}

HRESULT CoResumeClassObjects()
{
    std::lock_guard lock(TheRegistrations().mutex);
    TheRegistrations().suspended = false;
    HRESULT first = S_OK;
    for (const auto& [cookie, registration] : TheRegistrations().byCookie) {
        if (!registration->listens)
            continue;
        const HRESULT hr = registration->listener ? registration->listener->Resume() : StartListening(*registration);
        if (FAILED(hr) && SUCCEEDED(first))
            first = hr;
    }
    return first;
}

ULONG CoAddRefServerProcess()
{
    return ++gServerLocks;
}

ULONG CoReleaseServerProcess()
{
    ULONG current = gServerLocks.load();
    while (current > 0 && !gServerLocks.compare_exchange_weak(current, current - 1)) {
    }
    const ULONG left = current > 0 ? current - 1 : 0;
    if (left == 0)
        CoSuspendClassObjects();
    return left;
}
