/*
 * Answers QueryInterface by searching an object's interface table in order; the first match wins.
 */
#include "platform/com/ComObject.h"

namespace qk::com {

HRESULT QueryInterfaceFromTable(void* object, const InterfaceEntry* table, std::size_t count, REFIID riid,
                                void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!object || !table || count == 0)
        return E_NOINTERFACE;
    const InterfaceEntry* found = nullptr;
    if (riid == IID_IUnknown) {
        found = &table[0];
    } else {
        for (std::size_t i = 0; i < count && !found; ++i)
            if (*table[i].iid == riid)
                found = &table[i];
    }
    if (!found)
        return E_NOINTERFACE;
    // With several interface bases, each lies at its own address within the object, so the entry's
    // cast must adjust the untyped pointer.
    IUnknown* itf = found->cast(object);
    itf->AddRef();
    *ppv = itf;
    return S_OK;
}

}   // namespace qk::com
