/*
 * Carries out the Windows registry calls on text files, one for the local machine and one for each
 * other machine. A handle is a number that leads, through one locked table, to a file, a hive, a
 * path of names and an access mask; it holds no pointer into a parsed tree. Reading calls
 * therefore load the tree and look the path up again, and changing calls pass a callback that
 * edits the tree and reports whether it changed. The file paths and the expansion of %NAME% texts
 * both draw on the environment.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/RegistryFile.h"
#include "platform/registry/RegistryText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <pwd.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace qk::registry;

// The predefined roots are numbered in a row from here, so subtracting it gives the hive's index:
// HKEY_LOCAL_MACHINE, 0x80000002, is hive 2.
constexpr std::uintptr_t kFirstRoot = 0x80000000u;
// Asking for either right makes an open check that the file can be replaced.
constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// What an open key handle stands for: a key, by its path, in one registry file.
struct KeyHandle {
    std::string file;
    bool remote = false;   // another machine's file: it must exist
    std::size_t hive = 0;
    std::vector<std::string> path;   // names below the hive, as stored
    REGSAM access = 0;
};

// The mutex guards both the map and the counter. It is held only for the table's own work, not
// while a registry file is read or written.
struct HandleTable {
    std::mutex mutex;
    std::map<std::uintptr_t, KeyHandle> keys;
    // Ids only count up, so a closed handle stays invalid instead of reaching a key opened later,
    // and a null HKEY matches no entry.
    std::uintptr_t next = 0x1000;
};

HandleTable& Handles()
{
    static HandleTable* table = new HandleTable;   // never destroyed: late destructors may close keys
    return *table;
}

std::optional<std::size_t> RootHive(HKEY key)
{
    const auto value = reinterpret_cast<std::uintptr_t>(key);
    if (value >= kFirstRoot && value < kFirstRoot + kHiveCount)
        return value - kFirstRoot;
    return std::nullopt;
}

// A predefined root stands for the local file as it is named now.
std::optional<KeyHandle> Resolve(HKEY key)
{
    // Roots have no table entry; they get a fresh KeyHandle with an empty path and full access.
    if (const auto hive = RootHive(key))
        return KeyHandle{RegistryPath(), false, *hive, {}, KEY_ALL_ACCESS};
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    const auto it = table.keys.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == table.keys.end())
        return std::nullopt;
    // The caller gets a copy, so it can go on without the lock even when another thread closes the
    // handle.
    return it->second;
}

HKEY AddHandle(KeyHandle key)
{
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    std::uintptr_t id = table.next++;
    // An id equal to a root's number would be taken for that root by RootHive. When the counter
    // reaches 0x80000000 it jumps past the whole root range.
    if (id >= kFirstRoot && id < kFirstRoot + kHiveCount) {
        id = kFirstRoot + kHiveCount;
        table.next = id + 1;
    }
    table.keys.emplace(id, std::move(key));
    return reinterpret_cast<HKEY>(id);
}

// The names of a key path; empty parts (a leading, doubled or trailing '\') are skipped.
std::vector<std::string> SplitKeyPath(LPCSTR subkey)
{
    std::vector<std::string> names;
    if (!subkey)
        return names;
    std::string name;
    for (const char* p = subkey;; ++p) {
        // The end of the text closes a name just as '\' does, so the last name needs no trailing
        // '\'. For example, "\A\\B\" gives "A" and "B".
        if (*p == '\\' || *p == '\0') {
            if (!name.empty())
                names.push_back(std::move(name));
            // A moved-from string has an unspecified content, so it must be cleared before the
            // next name is gathered.
            name.clear();
            if (*p == '\0')
                break;
        } else {
            name += *p;
        }
    }
    return names;
}

// A line end inside a name would break the file's line structure.
bool NameFitsFile(std::string_view name) { return name.find('\n') == std::string_view::npos; }

// On success key points into tree, so the caller has to keep the shared pointer for as long as it
// uses key. A path that is no longer in the file gives ERROR_KEY_DELETED.
LONG LoadKey(const KeyHandle& handle, std::shared_ptr<const RegTree>& tree, const RegKey*& key)
{
    if (LONG error = LoadRegistry(handle.file, handle.remote, tree))
        return error;
    key = FindKey(*tree, handle.hive, handle.path);
    return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// The handle's key, when it was opened with the access a call needs.
LONG KeyWithAccess(HKEY hKey, REGSAM needed, KeyHandle& handle)
{
    auto found = Resolve(hKey);
    if (!found)
        return ERROR_INVALID_HANDLE;
    // One common bit is enough to pass. The callers here each ask for a single right, so for them
    // this means exactly that right.
    if (!(found->access & needed))
        return ERROR_ACCESS_DENIED;
    handle = std::move(*found);
    return ERROR_SUCCESS;
}

// The key of a handle as the file holds it now, for a call that reads.
LONG ReadKey(HKEY hKey, REGSAM needed, std::shared_ptr<const RegTree>& tree, const RegKey*& key)
{
    KeyHandle handle;
    if (LONG error = KeyWithAccess(hKey, needed, handle))
        return error;
    return LoadKey(handle, tree, key);
}

// Key classes and write times are not kept: an empty class and a zero time.
void NoClassNorTime(LPSTR keyClass, LPDWORD classLength, PFILETIME lastWriteTime)
{
    if (keyClass && classLength && *classLength > 0)
        keyClass[0] = '\0';
    if (classLength)
        *classLength = 0;
    if (lastWriteTime)
        *lastWriteTime = FILETIME{};
}

// The key of a handle inside a tree being changed.
LONG ChangeKey(const KeyHandle& handle, const std::function<LONG(RegKey& key, bool& changed)>& change)
{
    return ChangeRegistry(handle.file, handle.remote, [&](RegTree& tree, bool& changed) -> LONG {
        // The path is searched in the tree being changed; a pointer from an earlier load would
        // belong to another tree.
        RegKey* key = FindKey(tree, handle.hive, handle.path);
        return key ? change(*key, changed) : ERROR_KEY_DELETED;
    });
}

// The type is stored before any size check, so a caller whose buffer is too small still learns it.
// With 6 bytes stored and a buffer of 4, nothing is copied, the size becomes 6 and the result is
// ERROR_MORE_DATA.
LONG CopyData(const RegValue& value, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (type)
        *type = value.type;
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    const auto needed = static_cast<DWORD>(value.data.size());
    if (data) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, value.data.data(), needed);
    }
    *size = needed;
    return ERROR_SUCCESS;
}

LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD length)
{
    if (!buffer || !length)
        return ERROR_INVALID_PARAMETER;
    // The length counts the NUL on input but not on output: "File" needs at least 5 and comes back
    // as 4. A loop that enumerates names must therefore set the length again before each call.
    if (*length <= name.size())
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

bool IsLocalMachine(const std::string& machine)
{
    if (machine.empty() || NamesEqual(machine, "localhost"))
        return true;
    // The zero fill and the byte held back keep the name terminated even if gethostname cuts it
    // off.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return false;
    const std::string_view name = host;
    // Both the full host name and its first label count as local: on host "alpha.lan", "alpha"
    // matches too. Without a dot, find gives npos and substr keeps the whole name.
    return NamesEqual(machine, name) || NamesEqual(machine, name.substr(0, name.find('.')));
}

// An exact match wins; only then are the names compared without regard to case, and the first
// match in environ order is taken. The result points into the environment itself, so it should be
// used before the environment changes.
const char* FindEnvironment(const std::string& name)
{
    if (const char* value = std::getenv(name.c_str()))
        return value;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string_view::npos && NamesEqual(text.substr(0, equals), name))
            return *entry + equals + 1;
    }
    return nullptr;
}

}   // namespace

namespace qk::registry {

// The environment is read at each call, so a changed QK_REGISTRY affects the roots at once, while
// handles already open keep the file name they were made with. A variable set to an empty text
// counts as not set.
std::string RegistryPath()
{
    if (const char* path = std::getenv("QK_REGISTRY"); path && *path)
        return path;
    std::string home;
    if (const char* value = std::getenv("HOME"); value && *value) {
        home = value;
    } else {
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[4096];
        // A user without an entry gives a zero result with found left null, so both are tested.
        // The strings of the entry lie in buffer, hence the copy into home before the block ends.
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty())
        home = ".";
    return home + "/.qk/registry.reg";
}

std::string MachineRegistryPath(const std::string& machine)
{
    // The machine name becomes part of a file name, so a name that could lead out of the
    // registry's folder is refused.
    if (machine.empty() || machine == "." || machine == ".." || machine.find_first_of("/\\") != std::string::npos)
        return {};
    return (std::filesystem::path(RegistryPath()).parent_path() / (machine + ".reg")).string();
}

// Works in one pass from left to right. Text put in for a reference is not scanned again, so a '%'
// inside a variable's value stays as it is.
std::string ExpandEnvironment(const std::string& text)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('%', pos);
        if (open == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, open - pos);
        const std::size_t close = text.find('%', open + 1);
        // The test close > open + 1 leaves out an empty name. In "50%%HOME%" the '%' at 2 meets
        // the one at 3 and is kept as text; the one at 3 then pairs with the one at 8 and HOME is
        // replaced.
        const char* value =
            close != std::string::npos && close > open + 1 ? FindEnvironment(text.substr(open + 1, close - open - 1))
                                                           : nullptr;
        if (value) {
            out += value;
            pos = close + 1;
        } else {
            // Not a reference: the '%' stays, and the next one may open a reference.
            out += '%';
            pos = open + 1;
        }
    }
    return out;
}

}   // namespace qk::registry

LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // This copy of the parent's handle grows into the new one: each name found is added to its
    // path. A null or empty subkey adds none and gives a second handle to the same key.
    auto handle = Resolve(hKey);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    std::shared_ptr<const RegTree> tree;
    const RegKey* key = nullptr;
    if (LONG error = LoadKey(*handle, tree, key))
        return error;
    for (const std::string& name : SplitKeyPath(lpSubKey)) {
        key = key->FindSubkey(name);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        handle->path.push_back(key->name);
    }
    // Tested after the path is found, so a missing key is reported as ERROR_FILE_NOT_FOUND even
    // when the file cannot be written.
    if ((samDesired & kWriteAccess) && !CanWriteRegistry(handle->file))
        return ERROR_ACCESS_DENIED;
    handle->access = samDesired;
    *phkResult = AddHandle(std::move(*handle));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/, DWORD /*dwOptions*/,
                    REGSAM samDesired, const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                    LPDWORD lpdwDisposition)
{
    if (!phkResult || !lpSubKey)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    auto handle = Resolve(hKey);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    const std::vector<std::string> names = SplitKeyPath(lpSubKey);
    // All names are checked before the file is touched, so a bad name late in the path leaves no
    // keys created ahead of it.
    for (const std::string& name : names)
        if (!NameFitsFile(name))
            return ERROR_INVALID_PARAMETER;

    DWORD disposition = REG_OPENED_EXISTING_KEY;
    std::vector<std::string> stored;   // the names as the file holds them
    LONG error = ChangeKey(*handle, [&](RegKey& parent, bool& changed) -> LONG {
        // Both results start afresh inside the callback, so they describe only the tree it was
        // given.
        stored.clear();
        disposition = REG_OPENED_EXISTING_KEY;
        RegKey* key = &parent;
        for (const std::string& name : names) {
            RegKey* subkey = key->FindSubkey(name);
            if (!subkey) {
                // The right is needed only where a name is missing; an existing path opens without
                // it. It is the parent handle's access that counts, and since that stays the same
                // through the loop, a refusal comes before any key is added.
                if (!(handle->access & KEY_CREATE_SUB_KEY))
                    return ERROR_ACCESS_DENIED;
                subkey = &key->AddSubkey(name);
                // One new key is enough for this result: creating "A\B\C" where only "A" exists
                // reports REG_CREATED_NEW_KEY.
                disposition = REG_CREATED_NEW_KEY;
                changed = true;
            }
            stored.push_back(subkey->name);
            key = subkey;
        }
        return ERROR_SUCCESS;
    });
    if (error != ERROR_SUCCESS)
        return error;
    // A newly created key has already been written to the file, so only a path that existed in
    // full still needs this test.
    if (disposition == REG_OPENED_EXISTING_KEY && (samDesired & kWriteAccess) && !CanWriteRegistry(handle->file))
        return ERROR_ACCESS_DENIED;
    handle->path.insert(handle->path.end(), stored.begin(), stored.end());
    handle->access = samDesired;
    *phkResult = AddHandle(std::move(*handle));
    if (lpdwDisposition)
        *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey)
{
    // Roots are not in the table; closing one succeeds and does nothing. Closing an ordinary
    // handle twice gives ERROR_INVALID_HANDLE the second time, because erase finds no entry.
    if (RootHive(hKey))
        return ERROR_SUCCESS;
    HandleTable& table = Handles();
    std::lock_guard lock(table.mutex);
    return table.keys.erase(reinterpret_cast<std::uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData)
{
    std::shared_ptr<const RegTree> tree;
    const RegKey* key = nullptr;
    if (LONG error = ReadKey(hKey, KEY_QUERY_VALUE, tree, key))
        return error;
    // A null name and an empty one ask for the same value, as they do when setting or deleting.
    const RegValue* value = key->FindValue(lpValueName ? lpValueName : "");
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    return CopyData(*value, lpType, lpData, lpcbData);
}

LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    KeyHandle handle;
    if (LONG error = KeyWithAccess(hKey, KEY_SET_VALUE, handle))
        return error;
    const std::string name = lpValueName ? lpValueName : "";
    // A null data pointer is accepted only with a size of zero, which stores a value without data.
    if ((!lpData && cbData != 0) || !NameFitsFile(name))
        return ERROR_INVALID_PARAMETER;
    const std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    return ChangeKey(handle, [&](RegKey& key, bool& changed) -> LONG {
        changed = key.SetValue(name, dwType, data);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName)
{
    KeyHandle handle;
    if (LONG error = KeyWithAccess(hKey, KEY_SET_VALUE, handle))
        return error;
    const std::string name = lpValueName ? lpValueName : "";
    return ChangeKey(handle, [&](RegKey& key, bool& changed) -> LONG {
        // One result answers both questions: a value removed means the file must be written, and
        // nothing removed means the name was not there.
        changed = key.RemoveValue(name);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey)
{
    const auto handle = Resolve(hKey);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> names = SplitKeyPath(lpSubKey);
    // Without a name the path would mean the handle's own key, and removal needs a parent to
    // remove it from.
    if (names.empty())
        return ERROR_INVALID_PARAMETER;
    // The last name is the key to delete and the names before it lead to its parent: "A\B\C"
    // removes "C" from "A\B".
    const std::string last = std::move(names.back());
    names.pop_back();
    return ChangeKey(*handle, [&](RegKey& base, bool& changed) -> LONG {
        RegKey* parent = &base;
        for (const std::string& name : names) {
            parent = parent->FindSubkey(name);
            if (!parent)
                return ERROR_FILE_NOT_FOUND;
        }
        const RegKey* key = parent->FindSubkey(last);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        // Values do not prevent the deletion, but subkeys do, so a caller removes a whole branch
        // from its deepest keys upward.
        if (!key->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        changed = parent->RemoveSubkey(last);
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/, LPSTR lpClass,
                  LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (!lpName || !lpcchName)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const RegTree> tree;
    const RegKey* key = nullptr;
    if (LONG error = ReadKey(hKey, KEY_ENUMERATE_SUB_KEYS, tree, key))
        return error;
    // The index applies to the key as the file holds it now. Deleting a subkey moves the later
    // ones down by one, so a loop that deletes as it goes should keep asking for index 0.
    if (dwIndex >= key->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    // The name is copied first, so a name buffer that is too small leaves the class and time
    // outputs untouched.
    if (LONG error = CopyName(key->subkeys[dwIndex].name, lpName, lpcchName))
        return error;
    NoClassNorTime(lpClass, lpcchClass, lpftLastWriteTime);
    return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD /*lpReserved*/,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const RegTree> tree;
    const RegKey* key = nullptr;
    if (LONG error = ReadKey(hKey, KEY_QUERY_VALUE, tree, key))
        return error;
    if (dwIndex >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const RegValue& value = key->values[dwIndex];
    // The name is stored before the data is tried. If the data buffer then proves too small, the
    // name length has already been overwritten and must be set again before a retry.
    if (LONG error = CopyName(value.name, lpValueName, lpcchValueName))
        return error;
    return CopyData(value, lpType, lpData, lpcbData);
}

LONG RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     PFILETIME lpftLastWriteTime)
{
    std::shared_ptr<const RegTree> tree;
    const RegKey* key = nullptr;
    if (LONG error = ReadKey(hKey, KEY_QUERY_VALUE, tree, key))
        return error;
    // The name maxima leave out the NUL, so a buffer for any name needs one character more: a
    // longest name "File" gives 4 and needs 5. The data maximum is the exact byte count.
    std::size_t maxSubkey = 0, maxName = 0, maxData = 0;
    for (const RegKey& subkey : key->subkeys)
        maxSubkey = std::max(maxSubkey, subkey.name.size());
    for (const RegValue& value : key->values) {
        maxName = std::max(maxName, value.name.size());
        maxData = std::max(maxData, value.data.size());
    }
    NoClassNorTime(lpClass, lpcchClass, lpftLastWriteTime);
    if (lpcSubKeys)
        *lpcSubKeys = static_cast<DWORD>(key->subkeys.size());
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = static_cast<DWORD>(maxSubkey);
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcValues)
        *lpcValues = static_cast<DWORD>(key->values.size());
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = static_cast<DWORD>(maxName);
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = static_cast<DWORD>(maxData);
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    return ERROR_SUCCESS;
}

LONG RegConnectRegistry(LPCSTR lpMachineName, HKEY hKey, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // Only a predefined root can be opened on another machine, since its hive index is all that is
    // carried over.
    const auto hive = RootHive(hKey);
    if (!hive)
        return ERROR_INVALID_HANDLE;
    std::string machine = lpMachineName ? lpMachineName : "";
    // A name made only of '\' becomes empty here and so means the local machine.
    machine.erase(0, machine.find_first_not_of('\\'));   // "\\machine" is the same machine
    KeyHandle handle{RegistryPath(), false, *hive, {}, KEY_ALL_ACCESS};
    if (!IsLocalMachine(machine)) {
        handle.file = MachineRegistryPath(machine);
        // The flag stays with every handle opened below this one, so later loads also demand that
        // the file exists.
        handle.remote = true;
        std::error_code ec;
        // With the error_code argument the test does not throw; a path that cannot be examined
        // counts as a machine out of reach.
        if (handle.file.empty() || !std::filesystem::is_regular_file(handle.file, ec))
            return ERROR_BAD_NETPATH;
    }
    *phkResult = AddHandle(std::move(handle));
    return ERROR_SUCCESS;
}

DWORD ExpandEnvironmentStrings(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize)
{
    if (!lpSrc)
        return 0;
    const std::string expanded = qk::registry::ExpandEnvironment(lpSrc);
    // The count includes the NUL. If X is "ab", "%X%" needs 3: with nSize 2 nothing is stored and
    // 3 is returned, so a result above nSize tells the caller to try a larger buffer.
    const auto needed = static_cast<DWORD>(expanded.size() + 1);
    if (lpDst && nSize >= needed)
        std::memcpy(lpDst, expanded.c_str(), needed);
    return needed;
}
