// Apartments and the creation of objects by class (CoGetClassObject, CoCreateInstance,
// CoCreateInstanceEx).
//
// A class is looked for first in the process's table of built-in classes: the stand-ins of
// the suite's servers are compiled into the program and registered there, and such a class
// is created in this process whatever context is asked and whatever machine a COSERVERINFO
// names. Any other class goes to the out-of-process activation (OutOfProcess.h): a class
// object this process registered, the class's LocalServer32, or its server on another machine.
#pragma once

#include "platform/com/ComTypes.h"

#include <chrono>
#include <functional>

namespace qk::com {

// Makes an object of a built-in class and asks it for riid (an aggregating creation passes
// its outer object). The usual one is CreateInstanceOf<Impl> (ComObject.h).
using ClassFactoryFunction = std::function<HRESULT(IUnknown* outer, REFIID riid, void** ppv)>;

// Registers (or replaces) a built-in class; an empty function registers nothing.
void RegisterBuiltInClass(const CLSID& clsid, ClassFactoryFunction factory);
void UnregisterBuiltInClass(const CLSID& clsid);

// Fault injection for tests: the next `count` creations of the class, built-in or not, fail
// with `hr` (a failure code; a success code or a count below 1 clears the class's
// injection). A creation is one CoCreateInstance(Ex) call or one IClassFactory::CreateInstance
// on the class object. Thread-safe.
void InjectCreateFailure(const CLSID& clsid, int count, HRESULT hr);
void ClearCreateFailure(const CLSID& clsid);
void ClearCreateFailures();   // of every class

// How long a creation waits for a server program it started to register its class object
// (CO_E_SERVER_EXEC_FAILURE after it; the program, when it never said that it serves, is
// then ended). Default: QK_COM_START_MS (whole milliseconds) when set, else 30 seconds.
// The variable is this process's own: a server it starts does not get it.
// Thread-safe.
constexpr const char* kStartWaitVariable = "QK_COM_START_MS";
constexpr std::chrono::milliseconds kDefaultStartWait{30000};
void SetServerStartTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds ServerStartTimeout();

// The apartment the calling thread entered with CoInitialize(Ex).
enum class Apartment { None, SingleThreaded, MultiThreaded };
Apartment CurrentApartment();

}   // namespace qk::com

// Enters the calling thread into an apartment: S_OK the first time, S_FALSE when already in
// the same kind (each call is matched by a CoUninitialize), RPC_E_CHANGED_MODE when already
// in the other kind, E_INVALIDARG for a non-null reserved value. Creation does not require it.
HRESULT CoInitialize(void* reserved);   // single-threaded apartment
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();

// The class object (IClassFactory) of a built-in class or of one this process registered
// (CoRegisterClassObject); REGDB_E_CLASSNOTREG for any other.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, COSERVERINFO* server, REFIID riid, void** ppv);

// One interface of a new object: the single MULTI_QI of CoCreateInstanceEx, without server
// information. *ppv is null on failure.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv);

// A new object asked for each of `count` interfaces: every entry gets its pItf (null on
// failure) and hr. Result: S_OK when every interface was given, CO_S_NOTALLINTERFACES when
// some were, E_NOINTERFACE when none; the creation's own failure when it failed (then in
// every entry's hr too). E_INVALIDARG for no entries, an entry without pIID, or server
// information whose reserved fields are not 0.
HRESULT CoCreateInstanceEx(REFCLSID clsid, IUnknown* outer, DWORD clsctx, COSERVERINFO* server, DWORD count,
                           MULTI_QI* results);
