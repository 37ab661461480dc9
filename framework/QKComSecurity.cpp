/*
 * Feeds one set of constants to the three places where COM takes security settings: the process
 * default, an existing proxy and the activation of a class. Changing a constant therefore changes
 * all three together.
 */
#include "framework/QKComSecurity.h"

namespace {

constexpr DWORD kAuthenticationService = RPC_C_AUTHN_DEFAULT;
constexpr DWORD kAuthorizationService = RPC_C_AUTHZ_NONE;
constexpr DWORD kAuthenticationLevel = RPC_C_AUTHN_LEVEL_PKT_INTEGRITY;
constexpr DWORD kImpersonationLevel = RPC_C_IMP_LEVEL_IMPERSONATE;
constexpr DWORD kCapabilities = EOAC_NONE;

}   // namespace

// COM accepts this once per process, after COM is initialized and before interfaces are marshaled;
// a later call fails.
HRESULT QKInitializeComSecurity()
{
    // No security descriptor, the system's choice of authentication services (-1), no
    // authentication list.
    return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, kAuthenticationLevel, kImpersonationLevel, nullptr,
                                kCapabilities, nullptr);
}

HRESULT QKSetProxyBlanket(IUnknown* proxy)
{
    return CoSetProxyBlanket(proxy, kAuthenticationService, kAuthorizationService, nullptr, kAuthenticationLevel,
                             kImpersonationLevel, nullptr, kCapabilities);
}

COAUTHINFO QKComAuthInfo()
{
    return COAUTHINFO{kAuthenticationService, kAuthorizationService, nullptr, kAuthenticationLevel,
                      kImpersonationLevel, nullptr, kCapabilities};
}
