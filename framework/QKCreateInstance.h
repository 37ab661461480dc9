// Creation of a suite server that waits out a machine whose RPC service is not (yet)
// reachable: up to 500 tries half a second apart, with its troubles written into the event
// log and a ping of the remote machine as a diagnosis.
#pragma once

#include "platform/com/Com.h"

// Creation flags (all of the system's callers pass both).
constexpr DWORD QKCI_REPORTA_EVENTOS = 0x1;   // event-log reports: first failure, ping, final failure
constexpr DWORD QKCI_REPETE = 0x2;            // repeat while the creation gives 0x800706BA

// Tries and the pause after each failed one.
constexpr int QKCI_TENTATIVAS = 500;
constexpr DWORD QKCI_PAUSA_MS = 500;

// Creates the class (its machine from its own COM registration) and asks for `riid`. On
// success `out` receives the interface (overwritten: the caller passes an empty slot) after
// its proxy security is set; on failure `out` is not written. Returns the last creation
// result (E_POINTER, and nothing tried, for a null `out`). Blocks the calling thread while
// it repeats: about 250 seconds when the server never answers.
HRESULT QKCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** out, DWORD flags);

// Holder of an interface pointer with the framework's typed creation.
template <class T>
class CQKComPtr : public qk::com::ComPtr<T> {
public:
    using qk::com::ComPtr<T>::ComPtr;

    // QKCreateInstance with the holder's interface. On success the holder keeps the new
    // interface (releasing the one it held, if any); on failure it is left as it was.
    HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, DWORD flags)
    {
        T* criado = nullptr;
        const HRESULT hr =
            QKCreateInstance(clsid, outer, clsctx, qk::com::IidOf<T>(), reinterpret_cast<void**>(&criado), flags);
        if (SUCCEEDED(hr))
            this->Attach(criado);
        return hr;
    }
};
