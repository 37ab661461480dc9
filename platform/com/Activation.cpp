/*
 * Creates objects by class id and tracks the apartment of each thread. CoCreateInstance is a
 * one-entry CoCreateInstanceEx, which goes through Activate: injected failure first, then the
 * built-in table, then out-of-process activation. CoGetClassObject instead wraps a built-in
 * factory in a class object, whose CreateInstance takes injected failures from the same table. One
 * mutex guards both tables and is held only for a lookup or an edit. Apartment state is per thread
 * and takes no lock.
 */
#include "platform/com/Activation.h"

#include "platform/com/ClassObjects.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OutOfProcess.h"

#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

namespace qk::com {
namespace {

// ---- Built-in classes and injected failures ------------------------------------------------

struct InjectedFailure {
    // At least 1 while the entry is stored; the creation that brings it to 0 erases the entry.
    int remaining;
    // Always a failure code, so S_OK from TakeInjectedFailure can only mean that nothing was
    // injected.
    HRESULT hr;
};

struct ClassTables {
    std::mutex mutex;
    std::unordered_map<CLSID, ClassFactoryFunction> builtIn;
    std::unordered_map<CLSID, InjectedFailure> injected;
};

ClassTables& Classes()
{
    // Built on first use, so a class can be registered from another file's static initialiser,
    // whatever the initialisation order.
    static ClassTables tables;
    return tables;
}

// A copy of the class's factory function, so that it runs without the lock held (a factory
// may itself create other classes).
std::optional<ClassFactoryFunction> FindBuiltInClass(const CLSID& clsid)
{
    std::lock_guard lock(Classes().mutex);
    const auto it = Classes().builtIn.find(clsid);
    if (it == Classes().builtIn.end())
        return std::nullopt;
    return it->second;
}

HRESULT CreateBuiltIn(const ClassFactoryFunction& factory, IUnknown* outer, REFIID riid, void** ppv)
{
    *ppv = nullptr;
    HRESULT hr;
    try {
        hr = factory(outer, riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // A failing factory may have left something in *ppv; the caller gets null with the failure
    // code.
    if (FAILED(hr)) {
        *ppv = nullptr;
        return hr;
    }
    // A factory that reports success must give an object.
    return *ppv ? hr : E_UNEXPECTED;
}

// S_OK, or the injected failure of this creation (one of the count used up).
HRESULT TakeInjectedFailure(const CLSID& clsid)
{
    std::lock_guard lock(Classes().mutex);
    const auto it = Classes().injected.find(clsid);
    if (it == Classes().injected.end())
        return S_OK;
    // Copied out first, because the erase below destroys the entry.
    const HRESULT hr = it->second.hr;
    // With a count of 2, the first creation leaves 1, the second reaches 0 and erases the entry,
    // and the third finds none and goes ahead.
    if (--it->second.remaining <= 0)
        Classes().injected.erase(it);
    return hr;
}

// One creation of the class, asked for riid.
HRESULT Activate(REFCLSID clsid, IUnknown* outer, DWORD clsctx, const COSERVERINFO* server, REFIID riid,
                 void** ppv)
{
    *ppv = nullptr;
    // Taken before the class is looked up, so a class unknown to this process uses up its count
    // too.
    if (const HRESULT injected = TakeInjectedFailure(clsid); FAILED(injected))
        return injected;
    // A built-in class is made here whatever the context and the machine asked.
    if (const auto factory = FindBuiltInClass(clsid))
        return CreateBuiltIn(*factory, outer, riid, ppv);
    return ActivateOutOfProcess(clsid, outer, clsctx, server, riid, ppv);
}

bool ReservedFieldsSet(const COSERVERINFO* server)
{
    return server && (server->dwReserved1 != 0 || server->dwReserved2 != 0);
}

// The class object of a built-in class: each CreateInstance is one creation of the class.
class BuiltInClassObject : public ComObject<BuiltInClassObject, IClassFactory> {
public:
    BuiltInClassObject(const CLSID& clsid, ClassFactoryFunction factory)
        : clsid_(clsid), factory_(std::move(factory))
    {
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // This path does not pass through Activate, so the injected failure is taken here; either
        // way one creation uses up one.
        if (const HRESULT injected = TakeInjectedFailure(clsid_); FAILED(injected))
            return injected;
        return CreateBuiltIn(factory_, outer, riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    CLSID clsid_;
    // The object's own copy: unregistering or replacing the class later does not change what this
    // class object creates.
    ClassFactoryFunction factory_;
};

// ---- Apartments -----------------------------------------------------------------------------

struct ThreadApartment {
    // Successful CoInitialize(Ex) calls not yet matched by CoUninitialize; kind is None exactly
    // while this is 0.
    int initCount = 0;
    Apartment kind = Apartment::None;
};
thread_local ThreadApartment tApartment;

}   // namespace

void RegisterBuiltInClass(const CLSID& clsid, ClassFactoryFunction factory)
{
    // Calling an empty std::function throws, so it is never stored; an earlier registration of the
    // class stays in place.
    if (!factory)
        return;
    std::lock_guard lock(Classes().mutex);
    Classes().builtIn[clsid] = std::move(factory);
}

void UnregisterBuiltInClass(const CLSID& clsid)
{
    std::lock_guard lock(Classes().mutex);
    Classes().builtIn.erase(clsid);
}

void InjectCreateFailure(const CLSID& clsid, int count, HRESULT hr)
{
    std::lock_guard lock(Classes().mutex);
    // A new injection replaces what is left instead of adding to it: 3 injected over a remaining 2
    // fails the next 3 creations.
    if (count < 1 || SUCCEEDED(hr))
        Classes().injected.erase(clsid);
    else
        Classes().injected[clsid] = InjectedFailure{count, hr};
}

void ClearCreateFailure(const CLSID& clsid)
{
    std::lock_guard lock(Classes().mutex);
    Classes().injected.erase(clsid);
}

void ClearCreateFailures()
{
    std::lock_guard lock(Classes().mutex);
    Classes().injected.clear();
}

Apartment CurrentApartment()
{
    return tApartment.kind;
}

}   // namespace qk::com

using namespace qk::com;

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void* reserved, DWORD coInit)
{
    if (reserved)
        return E_INVALIDARG;
    // Multithreaded is the absence of the flag, so 0 selects it; other flags have no effect here.
    const Apartment kind = (coInit & COINIT_APARTMENTTHREADED) ? Apartment::SingleThreaded : Apartment::MultiThreaded;
    // A refused call is not counted, so it must not be matched by a CoUninitialize.
    if (tApartment.initCount > 0 && tApartment.kind != kind)
        return RPC_E_CHANGED_MODE;
    tApartment.kind = kind;
    return ++tApartment.initCount == 1 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // A surplus call at 0 does nothing. Once the count is back to 0, the thread may enter either
    // kind.
    if (tApartment.initCount > 0 && --tApartment.initCount == 0)
        tApartment.kind = Apartment::None;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD /*clsctx*/, COSERVERINFO* server, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    if (ReservedFieldsSet(server))
        return E_INVALIDARG;
    // Built-in classes and the class objects this process registered hand out their class
    // object; a class of another process is reached by creating its objects.
    auto factory = FindBuiltInClass(clsid);
    if (!factory) {
        if (const ComPtr<IClassFactory> registered = FindRegisteredClassObject(clsid))
            return registered->QueryInterface(riid, ppv);
        return REGDB_E_CLASSNOTREG;
    }
    try {
        // No injected failure is used up here; that waits for CreateInstance on the object.
        return MakeComObject<BuiltInClassObject>(clsid, std::move(*factory))->QueryInterface(riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    MULTI_QI qi{&riid, nullptr, E_UNEXPECTED};
    // The result can be ignored: with one entry, a non-null pIID and no server information, no
    // argument check fails, so qi.hr is always overwritten.
    CoCreateInstanceEx(clsid, outer, clsctx, nullptr, 1, &qi);
    // With one entry, the entry's own result is the call's: the creation's failure or the
    // interface's.
    *ppv = qi.pItf;
    return qi.hr;
}

HRESULT CoCreateInstanceEx(REFCLSID clsid, IUnknown* outer, DWORD clsctx, COSERVERINFO* server, DWORD count,
                           MULTI_QI* results)
{
    if (count == 0 || !results || ReservedFieldsSet(server))
        return E_INVALIDARG;
    // Every entry is checked before any is written, so E_INVALIDARG leaves the caller's array
    // untouched.
    for (DWORD i = 0; i < count; ++i)
        if (!results[i].pIID)
            return E_INVALIDARG;
    for (DWORD i = 0; i < count; ++i) {
        results[i].pItf = nullptr;
        results[i].hr = E_NOINTERFACE;
    }

    // Holds the creation's own reference during the call; each interface given out carries its
    // own, so an object that gives none is released on return.
    ComPtr<IUnknown> object;
    // IUnknown is asked first because COM requires it of an aggregated creation, and so that all
    // entries query one object.
    const HRESULT hr = Activate(clsid, outer, clsctx, server, IID_IUnknown, object.ReleaseAndGetVoidAddress());
    if (FAILED(hr)) {
        for (DWORD i = 0; i < count; ++i)
            results[i].hr = hr;
        return hr;
    }

    DWORD given = 0;
    for (DWORD i = 0; i < count; ++i) {
        results[i].hr = object->QueryInterface(*results[i].pIID, reinterpret_cast<void**>(&results[i].pItf));
        if (SUCCEEDED(results[i].hr) && results[i].pItf)
            ++given;
        else
            results[i].pItf = nullptr;
    }
    // Of 3 entries, 3 given is S_OK, 1 or 2 is CO_S_NOTALLINTERFACES and 0 is E_NOINTERFACE. The
    // middle one is a success code, so callers must check each entry.
    if (given == count)
        return S_OK;
    return given == 0 ? E_NOINTERFACE : CO_S_NOTALLINTERFACES;
}
