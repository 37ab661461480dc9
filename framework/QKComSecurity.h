// The COM security of the suite's servers: the process-wide settings that both servers set
// at start, and the settings of a proxy that the framework creates. All of them use one set
// of values: packet-integrity authentication with impersonation, the system's default
// authentication service, no authorization service, no server principal name, the current
// user's identity and no capabilities.
#pragma once

#include "platform/com/Com.h"

// Sets the process-wide COM security (once per process; the servers ignore the result).
HRESULT QKInitializeComSecurity();

// Sets the security of one proxy (a null one: E_INVALIDARG).
HRESULT QKSetProxyBlanket(IUnknown* proxy);

// The authentication block of a creation's server information with the values above
// (no identity: the current user's).
COAUTHINFO QKComAuthInfo();
