// Loaded modules (shared objects): a module's handle, loading a library by its full path and
// looking up its exports, and the class library's resource handle.
#pragma once

#include "platform/win/WinTypes.h"

using HMODULE = void*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

// The handle of a module already loaded in the process, without loading it nor adding a
// reference: null name, the program itself; otherwise the shared object of that name (its
// full path, or the name the process loaded it by). Null with ERROR_MOD_NOT_FOUND when no
// such module is loaded.
HMODULE GetModuleHandle(LPCSTR moduleName);

// Loads the library at `path`, which must be a full path: a bare name is never looked up in
// a search path (where any folder could hand the process a library of the same name), and
// gives null with ERROR_MOD_NOT_FOUND, as a missing file or one that is no library does.
HMODULE LoadLibrary(LPCSTR path);
// The address of an export; null with ERROR_PROC_NOT_FOUND when the module has none.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);

// The module whose resources the class library reads (initially the program's). Per process.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resource);
