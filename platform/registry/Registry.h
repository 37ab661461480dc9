// The registry, kept in a text file in the format of a registry export (the format is told
// in RegistryText.h). The functions carry the Windows names and signatures with narrow
// Latin-1 texts, and return the Windows error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS, ...).
//
// Where it is:
// - The local registry is the file named by the environment variable QK_REGISTRY; without
//   it, $HOME/.qk/registry.reg. Its folder is created on the first write. A missing file
//   is an empty registry.
// - The registry of another machine (RegConnectRegistry) is the file "<machine>.reg" in the
//   same folder as the local one, the machine name used as given (without leading "\\").
//   When that file does not exist the machine cannot be reached: ERROR_BAD_NETPATH.
//
// How it behaves:
// - Every call reads the file as it is now (a parsed copy is reused while the file has not
//   changed), so another process's writes are seen at once. Every change is written at
//   once, under a lock, by replacing the file whole (RegistryFile.h); nothing needs a flush.
// - Key and value names match without regard to case (ASCII and Latin-1 letters) and keep
//   the case they were created with. Key paths use '\'; empty parts are skipped, so a
//   trailing '\' is accepted and an empty subkey names the same key.
// - RegEnumKeyEx lists subkeys in name order (regardless of case); RegEnumValue lists
//   values in the order they were created.
// - Values come back as they were stored: REG_EXPAND_SZ is not expanded (a caller asks
//   ExpandEnvironmentStrings), and a string keeps or lacks its final NUL as it was written.
// - Handles remember their key by path. A key deleted while a handle is open makes the
//   handle's calls fail with ERROR_KEY_DELETED. Calls check the access the key was opened
//   with (KEY_QUERY_VALUE to read values, KEY_SET_VALUE to write them,
//   KEY_ENUMERATE_SUB_KEYS to list subkeys, KEY_CREATE_SUB_KEY to create one); opening with
//   a write access fails with ERROR_ACCESS_DENIED when the file cannot be replaced.
// - A file that cannot be read exactly (RegistryText.h) is read as far as it goes; every
//   change then fails with ERROR_BADDB and leaves it untouched.
// - Options of RegOpenKeyEx and RegCreateKeyEx, key classes, security attributes and
//   write times are not kept (classes come back empty, times zero).
#pragma once

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

// The predefined root keys, with their Windows values. They are never closed.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003u});
inline HKEY const HKEY_PERFORMANCE_DATA = reinterpret_cast<HKEY>(std::uintptr_t{0x80000004u});
inline HKEY const HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(std::uintptr_t{0x80000005u});
inline HKEY const HKEY_DYN_DATA = reinterpret_cast<HKEY>(std::uintptr_t{0x80000006u});

// Access rights of a key.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x00020019;   // read control, query, enumerate, notify
constexpr REGSAM KEY_WRITE = 0x00020006;   // read control, set value, create subkey
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Options and dispositions of RegCreateKeyEx.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0x00000000;
constexpr DWORD REG_CREATED_NEW_KEY = 0x00000001;
constexpr DWORD REG_OPENED_EXISTING_KEY = 0x00000002;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Name lengths are in characters: on input the buffer's size with room for the NUL, on
// success the name's length without it. A buffer too small gives ERROR_MORE_DATA and leaves
// the length as it was. Data sizes are in bytes: a buffer too small gives ERROR_MORE_DATA
// and the size needed; a null data pointer asks only for the size (and type).
LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                    REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                    LPDWORD lpdwDisposition);
LONG RegCloseKey(HKEY hKey);
LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);
LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData);
LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some).
LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey);
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                  LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     PFILETIME lpftLastWriteTime);
// A null or empty machine name, "localhost" or this host's name is the local machine.
// The handle it gives is closed with RegCloseKey.
LONG RegConnectRegistry(LPCSTR lpMachineName, HKEY hKey, PHKEY phkResult);

// Replaces each %NAME% by the environment variable NAME (matched exactly, else without
// regard to case); a reference to a variable that is not set stays as written. Returns
// the length of the expanded text with its NUL; the text is stored only when nSize holds
// all of it. 0 when lpSrc is null.
DWORD ExpandEnvironmentStrings(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize);

namespace qk::registry {

// The local registry file: QK_REGISTRY, else $HOME/.qk/registry.reg.
std::string RegistryPath();

// The file that holds the registry of machine, beside the local one; empty for a name
// that cannot be a machine's (empty, ".", "..", or with '/' or '\' inside).
std::string MachineRegistryPath(const std::string& machine);

// ExpandEnvironmentStrings on a std::string.
std::string ExpandEnvironment(const std::string& text);

}   // namespace qk::registry
