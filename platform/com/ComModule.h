// The module of a server program: its lock count. Every object a server hands out holds a
// lock on the module while it lives (Lock in its constructor, Unlock in its destructor), and
// so does a client's IClassFactory::LockServer(TRUE). A server program installs its own
// module (SetModule) to learn when the count falls to 0; without one the count is kept and
// nothing more happens (objects made inside a client program).
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"

#include <atomic>
#include <functional>

namespace qk::com {

class CComModule {
public:
    CComModule() = default;
    CComModule(const CComModule&) = delete;
    CComModule& operator=(const CComModule&) = delete;
    virtual ~CComModule() = default;

    // The new count (interlocked).
    virtual LONG Lock();
    virtual LONG Unlock();
    LONG GetLockCount() const { return lockCount_.load(); }

protected:
    std::atomic<LONG> lockCount_{0};
};

// The process's module: the one installed, else a plain CComModule.
CComModule& Module();
// Installs `module` (null: back to the plain one). The module must outlive every object.
void SetModule(CComModule* module);

// The class object a server registers for one class: creates objects through `create` (an
// aggregating creation is refused: CLASS_E_NOAGGREGATION); LockServer locks the module.
using CreateFunction = std::function<HRESULT(REFIID riid, void** ppv)>;
ComPtr<IClassFactory> MakeModuleClassFactory(CreateFunction create);

}   // namespace qk::com
