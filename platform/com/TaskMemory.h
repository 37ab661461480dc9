// COM task memory: blocks that cross from the one who fills them to the one who frees them
// (arrays a server returns, texts of StringFromCLSID). Freed with CoTaskMemFree only.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>

// A block of `size` bytes (a zero size still gives a block); null when out of memory.
void* CoTaskMemAlloc(std::size_t size);
// Null block: a new one. Zero size with a block: the block is freed and null returned.
// Otherwise the block grown or shrunk (contents kept); null and the old block untouched
// when out of memory.
void* CoTaskMemRealloc(void* block, std::size_t size);
void CoTaskMemFree(void* block);   // null is allowed

// The registry form "{...}" in task memory, freed by the caller with CoTaskMemFree.
// E_INVALIDARG for a null result, E_OUTOFMEMORY when no memory.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
