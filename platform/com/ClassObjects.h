// The server side of out-of-process COM: a server program registers the class objects it
// serves, runs its thread's message loop, and revokes them before it ends.
//
//   CoInitialize(nullptr);
//   DWORD cookie = 0;
//   CoRegisterClassObject(CLSID_Foo, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
//   MSG msg;
//   while (GetMessage(&msg, nullptr, 0, 0) > 0)
//       DispatchMessage(&msg);
//   CoRevokeClassObject(cookie);
//
// Registering a class makes it reachable on its endpoint (Transport.h): local clients on the
// user's Unix socket; other machines over TCP with TLS when the registry configures it
// (ServerRegistry.h). Every request of every client (creation, QueryInterface, each call,
// release) runs on the registering thread, between the messages of its loop: a local
// client's requests are read from its socket by that loop itself, another machine's are
// posted to the thread's message queue. The objects of a single-threaded apartment need no
// locks. (A class registered from a thread of the multithreaded apartment runs its requests
// on the transport's threads instead.) When a client's session ends (the client released its
// last object, exited, or its connection broke) every object it still held is released.
// A server that a client started says that it serves (Transport.h, kReadyVariable) when its
// loop dispatches its first message after the first registration.
//
// An object may take a lock on the process while it lives (CoAddRefServerProcess in its
// constructor, CoReleaseServerProcess in its destructor): the last release suspends the
// class objects, so that new clients start a new server while this one ends.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/transport/Transport.h"

// Registration flags (REGCLS). Every registration here serves many objects to many clients
// (REGCLS_MULTIPLEUSE); REGCLS_SUSPENDED waits for CoResumeClassObjects.
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD REGCLS_MULTI_SEPARATE = 2;
constexpr DWORD REGCLS_SUSPENDED = 4;

// Serves the class through `classObject` (an IClassFactory). The registration's cookie goes
// to *cookie. E_INVALIDARG for a null argument; E_NOINTERFACE when the object is not a class
// factory; CO_E_OBJISREG when this process or another live one serves the class already; the
// transport's failures (E_ACCESSDENIED for a runtime folder that is not the user's alone,
// RPC_S_DUPLICATE_ENDPOINT for a TCP port in use). When the class's endpoint cannot be had
// (another process serves the class, or any of those failures) the calling thread is also
// asked to quit (PostQuitMessage(0)), so that a server that runs its message loop all the
// same ends at once instead of serving nobody.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD clsctx, DWORD flags, LPDWORD cookie);
// Stops serving the class: its endpoint is closed and the sessions that reached the process
// through it end. The objects those sessions held are released now when the call runs on
// the registering thread (otherwise by that thread's queue). E_INVALIDARG for an unknown
// cookie.
HRESULT CoRevokeClassObject(DWORD cookie);
// No new objects of any registered class: creations answer CO_E_SERVER_STOPPING (the client
// then starts a new server) and the endpoints are given up. Objects already made go on.
HRESULT CoSuspendClassObjects();
// Serves the registered classes again (and starts those registered with REGCLS_SUSPENDED):
// the first failure, as CoRegisterClassObject gives it.
HRESULT CoResumeClassObjects();
// The process's lock count: +1; the new count.
ULONG CoAddRefServerProcess();
// -1; at 0 the class objects are suspended (CoSuspendClassObjects). The new count.
ULONG CoReleaseServerProcess();

namespace qk::com {

// The class object this process registered for the class (CoRegisterClassObject), if any:
// a creation inside the process uses it directly.
ComPtr<IClassFactory> FindRegisteredClassObject(const CLSID& clsid);

}   // namespace qk::com
