// Process-wide COM security and the security of one proxy. Nothing here enforces anything:
// the transport's own settings carry what the system asks for. The values given are
// recorded, so that tests can see what the system asked.
#pragma once

#include "platform/com/ComTypes.h"

#include <optional>
#include <string>
#include <vector>

struct SOLE_AUTHENTICATION_SERVICE {
    DWORD dwAuthnSvc;
    DWORD dwAuthzSvc;
    OLECHAR* pPrincipalName;
    HRESULT hr;
};

// Records the settings; S_OK.
HRESULT CoInitializeSecurity(void* securityDescriptor, LONG authServiceCount,
                             SOLE_AUTHENTICATION_SERVICE* authServices, void* reserved1, DWORD authnLevel,
                             DWORD impLevel, void* authList, DWORD capabilities, void* reserved3);
// Records the settings for the proxy; S_OK (E_INVALIDARG for a null proxy, not recorded).
HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authnSvc, DWORD authzSvc, OLECHAR* serverPrincipalName,
                          DWORD authnLevel, DWORD impLevel, void* authInfo, DWORD capabilities);

namespace qk::com {

// What one CoInitializeSecurity call was given (pointers only as given or not).
struct SecuritySettings {
    bool securityDescriptorGiven;
    LONG authServiceCount;
    bool authServicesGiven;
    DWORD authnLevel;
    DWORD impLevel;
    bool authListGiven;
    DWORD capabilities;
};

// What one CoSetProxyBlanket call was given.
struct ProxyBlanket {
    const IUnknown* proxy;   // identity only, never called
    DWORD authnSvc;
    DWORD authzSvc;
    std::optional<std::u16string> serverPrincipalName;   // none when null
    DWORD authnLevel;
    DWORD impLevel;
    bool authInfoGiven;
    DWORD capabilities;
};

// Every call since the start or the last clear, oldest first. Thread-safe.
std::vector<SecuritySettings> RecordedSecurityCalls();
std::vector<ProxyBlanket> RecordedProxyBlankets();
void ClearRecordedSecurity();

}   // namespace qk::com
