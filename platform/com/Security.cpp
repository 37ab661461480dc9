/*
 * Keeps two in-memory lists behind one mutex: the settings given for the process and those given
 * for single proxies. The two COM entry points build their record before taking the lock and hold
 * it only to append. The readers return copies made under that lock, so a caller can walk its list
 * while other threads keep appending.
 */
#include "platform/com/Security.h"

#include <mutex>

namespace qk::com {
namespace {

struct Records {
    std::mutex mutex;
    std::vector<SecuritySettings> security;
    std::vector<ProxyBlanket> blankets;
};

Records& TheRecords()
{
    // Built on first use, which C++ makes thread-safe, so even a call made during static
    // initialization finds the lists ready.
    static Records records;
    return records;
}

}   // namespace

std::vector<SecuritySettings> RecordedSecurityCalls()
{
    std::lock_guard lock(TheRecords().mutex);
    return TheRecords().security;
}

std::vector<ProxyBlanket> RecordedProxyBlankets()
{
    std::lock_guard lock(TheRecords().mutex);
    return TheRecords().blankets;
}

void ClearRecordedSecurity()
{
    std::lock_guard lock(TheRecords().mutex);
    TheRecords().security.clear();
    TheRecords().blankets.clear();
}

}   // namespace qk::com

using namespace qk::com;

HRESULT CoInitializeSecurity(void* securityDescriptor, LONG authServiceCount,
                             SOLE_AUTHENTICATION_SERVICE* authServices, void* /*reserved1*/, DWORD authnLevel,
                             DWORD impLevel, void* authList, DWORD capabilities, void* /*reserved3*/)
{
    const SecuritySettings settings{securityDescriptor != nullptr, authServiceCount, authServices != nullptr,
                                    authnLevel, impLevel, authList != nullptr, capabilities};
    std::lock_guard lock(TheRecords().mutex);
    TheRecords().security.push_back(settings);
    return S_OK;
}

HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authnSvc, DWORD authzSvc, OLECHAR* serverPrincipalName,
                          DWORD authnLevel, DWORD impLevel, void* authInfo, DWORD capabilities)
{
    if (!proxy)
        return E_INVALIDARG;
    ProxyBlanket blanket{proxy, authnSvc, authzSvc, std::nullopt, authnLevel, impLevel, authInfo != nullptr,
                         capabilities};
    // The text is copied, so the record does not depend on the caller's buffer afterwards; a null
    // name stays nullopt, distinct from an empty one.
    if (serverPrincipalName)
        blanket.serverPrincipalName = std::u16string(serverPrincipalName);
    std::lock_guard lock(TheRecords().mutex);
    TheRecords().blankets.push_back(std::move(blanket));
    return S_OK;
}
