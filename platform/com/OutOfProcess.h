// The creation of an object of a class served by another process (its LocalServer32 on this
// machine, or its server on another machine), and the proxy manager that stands for the
// object in this process.
#pragma once

#include "platform/com/ComTypes.h"

#include <cstdint>

namespace qk::com {

// One creation of the class, asked for riid. In order:
// - a class object this process registered (CoRegisterClassObject) makes it here;
// - without CLSCTX_LOCAL_SERVER or CLSCTX_REMOTE_SERVER in the context: REGDB_E_CLASSNOTREG;
// - another machine (`server`'s name, else the class's AppID "RemoteServerName"; a name may
//   end in ":port"): over TLS when configured (ServerRegistry.h), else RPC_E_REMOTE_DISABLED;
//   RPC_S_SERVER_UNAVAILABLE when nothing answers there (no server is started remotely);
// - this machine: the class's LocalServer32; none gives REGDB_E_CLASSNOTREG. When no server
//   listens, the program is started with "-Embedding" (no shell; its standard streams on
//   /dev/null, or appended to the file $QK_COM_SERVER_LOG) and waited for;
//   CO_E_SERVER_EXEC_FAILURE when it cannot be started or has not registered the class in
//   the start timeout. A server that is ending (CO_E_SERVER_STOPPING) is waited out within the
//   same timeout and a new one started. E_ACCESSDENIED when the runtime folder or the server
//   refuses this user.
// Aggregation across processes: CLASS_E_NOAGGREGATION.
HRESULT ActivateOutOfProcess(REFCLSID clsid, IUnknown* outer, DWORD clsctx, const COSERVERINFO* server, REFIID riid,
                             void** ppv);

// The calls of methods this process has sent to servers so far, each one round trip, over
// every transport and proxy.
std::uint64_t RemoteCallsSent();

}   // namespace qk::com
