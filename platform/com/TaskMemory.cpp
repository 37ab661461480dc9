#include "platform/com/TaskMemory.h"

#include "platform/win/Guid.h"
#include "platform/win/MemoriaGrande.h"

#include <cstdlib>
#include <new>

// A block of many megabytes (a server's whole table handed to its caller) is taken in huge
// pages: a fresh block is first written by the server's copy, and in small pages that first
// touch costs more than the copy itself. Such a block is ordinary heap memory to free and
// realloc.
void* CoTaskMemAlloc(std::size_t size)
{
    try {
        return qk::platform::AlocaGrande(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* CoTaskMemRealloc(void* block, std::size_t size)
{
    if (!block)
        return CoTaskMemAlloc(size);
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}

void CoTaskMemFree(void* block)
{
    qk::platform::LiberaGrande(block);   // a large block is kept for the next one
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text)
{
    if (!text)
        return E_INVALIDARG;
    constexpr int kChars = static_cast<int>(qk::kGuidTextLength) + 1;
    *text = static_cast<LPOLESTR>(CoTaskMemAlloc(kChars * sizeof(OLECHAR)));
    if (!*text)
        return E_OUTOFMEMORY;
    StringFromGUID2(clsid, *text, kChars);
    return S_OK;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text)
{
    return StringFromCLSID(iid, text);
}
