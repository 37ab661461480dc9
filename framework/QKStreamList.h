// A list that hands interfaces from one thread to another, oldest first: one thread puts an
// interface in, another takes it out and uses it.
//
// An interface of this process is usable from any of its threads here, so what the list
// keeps for each entry is a reference to the interface itself, taken under the identifier
// that was asked for, in place of a stream with the interface marshalled into it.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"
#include "platform/win/WinTypes.h"

#include <cstddef>
#include <deque>
#include <mutex>

class CQKStreamList {
public:
    CQKStreamList() = default;
    // Releases the interfaces that no thread took out.
    ~CQKStreamList() = default;
    CQKStreamList(const CQKStreamList&) = delete;
    CQKStreamList& operator=(const CQKStreamList&) = delete;

    // Appends `unknown` as the interface `riid`. A null interface (E_INVALIDARG) or one that
    // is not a `riid` is thrown as a COleException with the failing HRESULT.
    void Put(REFIID riid, IUnknown* unknown);
    // Takes the oldest entry out and gives it as the interface `riid` in *out (a reference the
    // caller releases). The entry leaves the list even when that fails; a failure is thrown
    // as above, and so is a call on an empty list (E_UNEXPECTED) or with no `out` (E_POINTER).
    void Get(REFIID riid, void** out);

    std::size_t GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }

private:
    mutable std::mutex m_mutex;   // one thread puts while another takes
    std::deque<qk::com::ComPtr<IUnknown>> m_lista;
};
