// The registry held in memory, and its text form: a registry export.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\QK Sistemas]
//   @="default value"
//   "Relatorios"="C:\\QK\\Relatorios\\"
//   "Contador"=dword:0000000a
//   "Bytes"=hex:01,02,ff
//   "Pasta"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00
//
// - The text is Latin-1 bytes. Lines end with LF when written; a CR before an LF is dropped
//   when read. Blank lines and lines starting with ';' are ignored.
// - A section names a key by its full path, hive first; every key is written as a section
//   (an empty one too), a hive's own section only when the hive holds values. Subkeys come
//   in name order, values in the order they were created.
// - A quoted text escapes '\' and '"' with a backslash; a backslash before any other
//   character stands for itself. It is a REG_SZ whose stored bytes are the text and a NUL.
// - "dword:" is a REG_DWORD of four bytes, written as eight lowercase hex digits.
// - "hex:" is a REG_BINARY; "hex(N):" is a value of type N (hex). As the registry editor
//   does, the string types (REG_SZ 1, REG_EXPAND_SZ 2, REG_MULTI_SZ 7) are UTF-16LE in a
//   hex list: each Latin-1 byte becomes two bytes. REG_EXPAND_SZ is always written so, and
//   so is a REG_SZ that a quoted text cannot hold exactly (no single final NUL, a NUL
//   inside, a CR or an LF). A hex list may go on over several lines, each ending with '\'.
// - Under the header "REGEDIT4" the string types in hex lists are single bytes.
//
// Anything read that cannot be held exactly (no header, a line that is not a section or a
// value, an unknown hive, a deletion entry "[-...]" or "=-", a wide character above 0xFF)
// marks the tree as damaged: readers see what could be read, writers refuse to replace the
// file, so that nothing in it is lost.
#pragma once

#include "platform/win/WinTypes.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qk::registry {

// Value types.
constexpr DWORD kTypeNone = 0;
constexpr DWORD kTypeString = 1;
constexpr DWORD kTypeExpandString = 2;
constexpr DWORD kTypeBinary = 3;
constexpr DWORD kTypeDword = 4;
constexpr DWORD kTypeMultiString = 7;

// The hives, in the order of their predefined handles (HKEY_CLASSES_ROOT is 0x80000000,
// HKEY_CURRENT_USER 0x80000001, ...). The file lists them in this order.
constexpr std::size_t kHiveCount = 7;
const char* HiveName(std::size_t hive);

// Key and value names match without regard to case (ASCII and Latin-1 letters) and keep
// the case they were created with. Ordering is by the upper-case form, byte by byte.
bool NamesEqual(std::string_view a, std::string_view b);
bool NameLess(std::string_view a, std::string_view b);

struct RegValue {
    std::string name;   // empty: the key's default value
    DWORD type = kTypeNone;
    std::string data;   // the stored bytes
};

struct RegKey {
    std::string name;
    std::vector<RegValue> values;   // in creation order
    std::vector<RegKey> subkeys;    // in NameLess order

    const RegKey* FindSubkey(std::string_view subkey) const;
    RegKey* FindSubkey(std::string_view subkey);
    // The subkey of that name, created in its place when missing.
    RegKey& AddSubkey(std::string_view subkey);
    bool RemoveSubkey(std::string_view subkey);

    const RegValue* FindValue(std::string_view valueName) const;
    // Creates or replaces a value (a replaced value keeps its name and its place).
    // False when the value already held exactly that.
    bool SetValue(std::string_view valueName, DWORD type, std::string_view data);
    bool RemoveValue(std::string_view valueName);
};

struct RegTree {
    std::array<RegKey, kHiveCount> hives;
    bool damaged = false;   // the text had something that could not be held exactly
};

// The key at path below a hive (each name matched without regard to case); null if missing.
const RegKey* FindKey(const RegTree& tree, std::size_t hive, const std::vector<std::string>& path);
RegKey* FindKey(RegTree& tree, std::size_t hive, const std::vector<std::string>& path);

RegTree ParseRegistryText(std::string_view text);
std::string WriteRegistryText(const RegTree& tree);

}   // namespace qk::registry
