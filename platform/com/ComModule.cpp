/*
 * Wraps a creation function in a class factory and keeps the module's atomic lock count, which
 * LockServer moves up or down through whichever module is current.
 */
#include "platform/com/ComModule.h"

#include "platform/com/ComObject.h"

namespace qk::com {
namespace {

std::atomic<CComModule*> gInstalled{nullptr};

class CModuleClassFactory final : public ComObject<CModuleClassFactory, IClassFactory> {
public:
    explicit CModuleClassFactory(CreateFunction create) : create_(std::move(create)) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // create_ starts with *ppv already null, so a failure that writes nothing still leaves the
        // caller a null pointer.
        return outer ? CLASS_E_NOAGGREGATION : create_(riid, ppv);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            Module().Lock();
        else
            Module().Unlock();
        return S_OK;
    }

private:
    CreateFunction create_;
};

}   // namespace

LONG CComModule::Lock()
{
    return ++lockCount_;
}

LONG CComModule::Unlock()
{
    return --lockCount_;
}

CComModule& Module()
{
    static CComModule plain;
    // Looked up afresh on each call: a Lock and its Unlock meet on one count only if no SetModule
    // falls between them.
    CComModule* installed = gInstalled.load();
    return installed ? *installed : plain;
}

void SetModule(CComModule* module)
{
    gInstalled.store(module);
}

ComPtr<IClassFactory> MakeModuleClassFactory(CreateFunction create)
{
    return MakeComObject<CModuleClassFactory>(std::move(create));
}

}   // namespace qk::com
