// Proxies and stubs of the interfaces that cross a process: one source per interface
// registers its marshaler (how to make its proxy, how its stub runs a slot).
//
//   class CFooProxy final : public qk::com::InterfaceProxy<IFoo, IFooMethods> {
//   public:
//       using InterfaceProxy::InterfaceProxy;
//       HRESULT Bar(LONG a, LONG* b) override { return Call<MBar>(a, b); }
//   };
//   bool RegisterIFooMarshaler()
//   {
//       return qk::com::RegisterInterfaceMarshaler(qk::com::MakeInterfaceMarshaler<IFoo, IFooMethods, CFooProxy>());
//   }
//
// and, in the interface's header, so that every program that uses the interface links and
// registers its marshaler:
//
//   bool RegisterIFooMarshaler();
//   inline const bool kIFooMarshaler = RegisterIFooMarshaler();
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Marshal.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qk::com {

// What an interface proxy calls through: the object's identity (its IUnknown methods) and
// the remote call of a slot.
class ProxyOwner : public IUnknown {
public:
    // Sends the call of `slot` of interface `iid` and waits for its result; `results` empty
    // when the method did not run.
    virtual HRESULT CallRemote(const IID& iid, std::uint32_t slot, const std::vector<std::uint8_t>& args,
                               std::vector<std::uint8_t>& results) = 0;

protected:
    ~ProxyOwner() = default;
};

// The base of the interface proxies the proxy manager keeps (one per interface).
class InterfaceProxyBase {
public:
    virtual ~InterfaceProxyBase() = default;
    virtual IUnknown* Interface() = 0;
};

// The proxy of interface I whose methods are described by Methods (a MethodList).
template <class I, class Methods>
class InterfaceProxy : public I, public InterfaceProxyBase {
public:
    explicit InterfaceProxy(ProxyOwner& owner) : owner_(owner) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return owner_.QueryInterface(riid, ppv); }
    ULONG AddRef() override { return owner_.AddRef(); }
    ULONG Release() override { return owner_.Release(); }
    IUnknown* Interface() override { return static_cast<I*>(this); }

protected:
    template <class M, class... Args>
    HRESULT Call(Args... args)
    {
        constexpr std::uint32_t slot = Methods::template SlotOf<M>();
        return M::Call(
            [this](const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
                return CallSlot(slot, in, out);
            },
            args...);
    }
    // Sends marshaled arguments to `slot` of the object's interface I (see ProxyOwner).
    HRESULT CallSlot(std::uint32_t slot, const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out)
    {
        return owner_.CallRemote(IidOf<I>(), slot, in, out);
    }

private:
    ProxyOwner& owner_;
};

struct InterfaceMarshaler {
    IID iid;
    // A new proxy of the interface for the object that `owner` stands for.
    std::unique_ptr<InterfaceProxyBase> (*makeProxy)(ProxyOwner& owner);
    // Runs `slot` on `object`, a pointer to the interface (as QueryInterface gave it).
    HRESULT (*invoke)(void* object, std::uint32_t slot, MarshalReader& args, MarshalWriter& results);
};

template <class I, class Methods, class Proxy>
InterfaceMarshaler MakeInterfaceMarshaler()
{
    return InterfaceMarshaler{
        IidOf<I>(),
        [](ProxyOwner& owner) -> std::unique_ptr<InterfaceProxyBase> { return std::make_unique<Proxy>(owner); },
        [](void* object, std::uint32_t slot, MarshalReader& args, MarshalWriter& results) {
            return Methods::Invoke(static_cast<I*>(object), slot, args, results);
        }};
}

// Registers (or replaces) the marshaler of an interface; true. Thread-safe.
bool RegisterInterfaceMarshaler(const InterfaceMarshaler& marshaler);
std::optional<InterfaceMarshaler> FindInterfaceMarshaler(const IID& iid);

}   // namespace qk::com
