// Types, flags and result codes of COM activation and security, and IClassFactory, as the
// system's calls use them. These structures stay inside the process: ordinary C++ layout.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/win/Guid.h"
#include "platform/win/WinTypes.h"

// Result codes of activation and apartments
constexpr HRESULT CO_S_NOTALLINTERFACES = MAKE_HRESULT_CODE(0x00080012u);   // some MULTI_QI entries failed
constexpr HRESULT RPC_E_CHANGED_MODE = MAKE_HRESULT_CODE(0x80010106u);      // thread already in another apartment

// Class contexts (CLSCTX)
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Apartment models of CoInitializeEx (COINIT)
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// Authentication levels (RPC_C_AUTHN_LEVEL)
constexpr DWORD RPC_C_AUTHN_LEVEL_DEFAULT = 0;
constexpr DWORD RPC_C_AUTHN_LEVEL_NONE = 1;
constexpr DWORD RPC_C_AUTHN_LEVEL_CONNECT = 2;
constexpr DWORD RPC_C_AUTHN_LEVEL_CALL = 3;
constexpr DWORD RPC_C_AUTHN_LEVEL_PKT = 4;
constexpr DWORD RPC_C_AUTHN_LEVEL_PKT_INTEGRITY = 5;
constexpr DWORD RPC_C_AUTHN_LEVEL_PKT_PRIVACY = 6;
// Impersonation levels (RPC_C_IMP_LEVEL)
constexpr DWORD RPC_C_IMP_LEVEL_DEFAULT = 0;
constexpr DWORD RPC_C_IMP_LEVEL_ANONYMOUS = 1;
constexpr DWORD RPC_C_IMP_LEVEL_IDENTIFY = 2;
constexpr DWORD RPC_C_IMP_LEVEL_IMPERSONATE = 3;
constexpr DWORD RPC_C_IMP_LEVEL_DELEGATE = 4;
// Authentication and authorization services
constexpr DWORD RPC_C_AUTHN_NONE = 0;
constexpr DWORD RPC_C_AUTHN_WINNT = 10;
constexpr DWORD RPC_C_AUTHN_DEFAULT = 0xFFFFFFFF;
constexpr DWORD RPC_C_AUTHZ_NONE = 0;
constexpr DWORD RPC_C_AUTHZ_DEFAULT = 0xFFFFFFFF;
// Capabilities
constexpr DWORD EOAC_NONE = 0x0;
// Character set of COAUTHIDENTITY
constexpr ULONG SEC_WINNT_AUTH_IDENTITY_ANSI = 1;
constexpr ULONG SEC_WINNT_AUTH_IDENTITY_UNICODE = 2;

// An explicit identity for a creation; null in COAUTHINFO means the current user.
struct COAUTHIDENTITY {
    OLECHAR* User;
    ULONG UserLength;
    OLECHAR* Domain;
    ULONG DomainLength;
    OLECHAR* Password;
    ULONG PasswordLength;
    ULONG Flags;   // SEC_WINNT_AUTH_IDENTITY_*
};

struct COAUTHINFO {
    DWORD dwAuthnSvc;
    DWORD dwAuthzSvc;
    LPOLESTR pwszServerPrincName;
    DWORD dwAuthnLevel;
    DWORD dwImpersonationLevel;
    COAUTHIDENTITY* pAuthIdentityData;
    DWORD dwCapabilities;
};

// The machine a creation goes to (null name: the local one) and its security.
struct COSERVERINFO {
    DWORD dwReserved1;   // must be 0
    LPOLESTR pwszName;
    COAUTHINFO* pAuthInfo;
    DWORD dwReserved2;   // must be 0
};

// One interface asked of a creation: in pIID, out pItf and its own result hr.
struct MULTI_QI {
    const IID* pIID;
    IUnknown* pItf;
    HRESULT hr;
};

namespace qk::com {

// The identifier of an interface type: its static member `iid`, or a specialisation here.
template <class T>
struct InterfaceId {
    static constexpr IID value = T::iid;
};
template <>
struct InterfaceId<IUnknown> {
    static constexpr IID value = IID_IUnknown;
};
template <class T>
constexpr const IID& IidOf()
{
    return InterfaceId<T>::value;
}

}   // namespace qk::com

// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory = qk::MakeGuid("{00000001-0000-0000-C000-000000000046}");

struct IClassFactory : IUnknown {
    static constexpr IID iid = IID_IClassFactory;
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};
