/*
 * Queues interface references under a mutex, first in, first out. Put and Get both call
 * QueryInterface outside the lock, so an object that is slow or calls back into the list cannot
 * block it.
 */
#include "framework/QKStreamList.h"

#include "platform/win/Exceptions.h"

#include <utility>

void CQKStreamList::Put(REFIID riid, IUnknown* unknown)
{
    if (!unknown)
        AfxThrowOleException(E_INVALIDARG);
    qk::com::ComPtr<IUnknown> entrada;
    const HRESULT hr = unknown->QueryInterface(riid, reinterpret_cast<void**>(&entrada));
    if (FAILED(hr))
        AfxThrowOleException(hr);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_lista.push_back(std::move(entrada));
}

void CQKStreamList::Get(REFIID riid, void** out)
{
    if (!out)
        AfxThrowOleException(E_POINTER);
    *out = nullptr;
    qk::com::ComPtr<IUnknown> entrada;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The test and the removal share one lock: a caller that saw IsEmpty() return false can
        // still find the list empty here.
        if (m_lista.empty())
            AfxThrowOleException(E_UNEXPECTED);
        entrada = std::move(m_lista.front());
        m_lista.pop_front();
    }
    // `*out` gets its own reference; the list's one is dropped with `entrada`, on a throw too.
    const HRESULT hr = entrada->QueryInterface(riid, out);
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

std::size_t CQKStreamList::GetCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lista.size();
}
