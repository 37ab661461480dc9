/*
 * Keeps one process-wide table from interface id to marshaler, behind a mutex, which registrations
 * fill and lookups read.
 */
#include "platform/com/Proxy.h"

#include <mutex>
#include <unordered_map>

namespace qk::com {
namespace {

struct Marshalers {
    std::mutex mutex;
    std::unordered_map<IID, InterfaceMarshaler> byIid;
};

Marshalers& TheMarshalers()
{
    // Built on the first call, so the order of those initialisers does not matter.
    static Marshalers* marshalers = new Marshalers;   // registered from static initialisers, used to the end
    return *marshalers;
}

}   // namespace

bool RegisterInterfaceMarshaler(const InterfaceMarshaler& marshaler)
{
    std::lock_guard lock(TheMarshalers().mutex);
    TheMarshalers().byIid.insert_or_assign(marshaler.iid, marshaler);
    return true;
}

std::optional<InterfaceMarshaler> FindInterfaceMarshaler(const IID& iid)
{
    std::lock_guard lock(TheMarshalers().mutex);
    const auto it = TheMarshalers().byIid.find(iid);
    if (it == TheMarshalers().byIid.end())
        return std::nullopt;
    // A copy, so the caller can use it after the lock is released.
    return it->second;
}

}   // namespace qk::com
