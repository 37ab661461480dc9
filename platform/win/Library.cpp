/*
 * Maps the module calls onto the dynamic loader, reporting failed lookups and loads as a null
 * result with a last-error code, and keeps one resource handle for the process.
 */
#include "platform/win/Library.h"

#include "platform/win/Errors.h"

#include <atomic>
#include <dlfcn.h>

HMODULE GetModuleHandle(LPCSTR moduleName)
{
    // RTLD_NOLOAD finds a loaded module only; the reference it adds is given back at once, as
    // the module stays loaded by whoever loaded it.
    void* module = dlopen(moduleName, RTLD_LAZY | RTLD_NOLOAD);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(module);
    return module;
}

HMODULE LoadLibrary(LPCSTR path)
{
    if (!path || path[0] != '/') {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail the load instead of a later call; RTLD_LOCAL
    // keeps the library's symbols from resolving those of libraries loaded afterwards.
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    // A null module must not reach dlsym, which on Linux takes it as RTLD_DEFAULT and searches the
    // whole process.
    void* address = module && name ? dlsym(module, name) : nullptr;
    if (!address) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

BOOL FreeLibrary(HMODULE module)
{
    return module && dlclose(module) == 0 ? TRUE : FALSE;
}

namespace {

std::atomic<HINSTANCE>& ResourceHandle()
{
    // Filled in on first use, so static initialisers elsewhere can call it.
    static std::atomic<HINSTANCE> handle{GetModuleHandle(nullptr)};
    return handle;
}

}   // namespace

HINSTANCE AfxGetResourceHandle() { return ResourceHandle().load(); }

void AfxSetResourceHandle(HINSTANCE resource) { ResourceHandle().store(resource); }
