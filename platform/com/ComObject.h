// Our own COM objects: reference counting, QueryInterface by a table of the interfaces an
// object implements, and the factory function of a built-in class.
//
//   class CFoo : public qk::com::ComObject<CFoo, IFoo, IBar> { ... IFoo's and IBar's slots ... };
//   qk::com::RegisterBuiltInClass(CLSID_Foo, &qk::com::CreateInstanceOf<CFoo>);
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <utility>

namespace qk::com {

// One interface of an object: its identifier and how to reach it from the object.
struct InterfaceEntry {
    const IID* iid;
    IUnknown* (*cast)(void* object);
};

// QueryInterface over a table: the entry whose identifier is riid, IID_IUnknown answered by
// the first entry (so the object's identity is one pointer). The interface found is
// AddRef'ed into *ppv; E_NOINTERFACE (and null) when none; E_POINTER for a null ppv.
HRESULT QueryInterfaceFromTable(void* object, const InterfaceEntry* table, std::size_t count, REFIID riid,
                                void** ppv);

// Base of an object implementing `Interfaces...` (each an interface derived from IUnknown
// with its identifier; see IidOf). Starts with no reference: whoever creates it takes the
// first (MakeComObject, CreateInstanceOf); the last Release deletes it. The count is atomic.
template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0, "a COM object implements at least one interface");

public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return QueryInterfaceFromTable(static_cast<ComObject*>(this), kInterfaces, sizeof...(Interfaces), riid,
                                       ppv);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    template <class I>
    static IUnknown* CastTo(void* object)
    {
        return static_cast<I*>(static_cast<ComObject*>(object));
    }
    static constexpr InterfaceEntry kInterfaces[] = {{&IidOf<Interfaces>(), &CastTo<Interfaces>}...};

    std::atomic<ULONG> refs_{0};
};

// A new object held by a ComPtr (its first reference).
template <class Impl, class... Args>
ComPtr<Impl> MakeComObject(Args&&... args)
{
    return ComPtr<Impl>(new Impl(std::forward<Args>(args)...));
}

// The factory function of a built-in class whose object is default-constructed: a new Impl
// asked for riid. Aggregation is not supported (CLASS_E_NOAGGREGATION).
template <class Impl>
HRESULT CreateInstanceOf(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    try {
        return MakeComObject<Impl>()->QueryInterface(riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}   // namespace qk::com
