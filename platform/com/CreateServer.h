// Creating one of the servers a program talks to: one interface of a new object of a class
// served by a program on this machine or on the machine its registration (or `server`)
// names, the way the suite's clients create their servers.
#pragma once

#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"

namespace qk::com {

// `out` holds the interface I of a new object of `clsid` (CLSCTX_LOCAL_SERVER |
// CLSCTX_REMOTE_SERVER) and the result is S_OK; otherwise `out` is empty and the result is
// the creation's failure, else the interface's, else E_NOINTERFACE.
template <class I>
HRESULT CreateServer(const CLSID& clsid, ComPtr<I>& out, COSERVERINFO* server = nullptr)
{
    out.Release();
    MULTI_QI request{&IidOf<I>(), nullptr, S_OK};
    HRESULT hr = CoCreateInstanceEx(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER, server, 1, &request);
    if (SUCCEEDED(hr))
        hr = request.hr;
    if (SUCCEEDED(hr) && request.pItf) {
        out.Attach(static_cast<I*>(request.pItf));
        return S_OK;
    }
    if (request.pItf)
        request.pItf->Release();
    return SUCCEEDED(hr) ? E_NOINTERFACE : hr;
}

}   // namespace qk::com
