/*
 * Converts between registry export text and the in-memory tree, and implements the tree's lookups
 * and edits. The parser splits the text into lines, lets the header decide how string hex lists
 * are decoded, then keeps a current key that section lines choose and value lines fill. A line it
 * cannot take marks the tree damaged and parsing goes on. The writer walks the hives depth first
 * and picks for each value a form the parser can read back. Subkeys must stay sorted by the
 * case-folded name order, because finding and inserting them use binary search; values are
 * searched one by one.
 */
#include "platform/registry/RegistryText.h"

#include <algorithm>
#include <cstdio>

namespace qk::registry {

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
constexpr const char* kHeaderAnsi = "REGEDIT4";

// Indexed by hive number, for matching sections as well as writing them, so the order must stay
// that of RegTree::hives.
constexpr std::array<const char*, kHiveCount> kHiveNames = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",      "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

// Latin-1 upper case: a-z and the accented letters 0xE0..0xFE except the division sign.
unsigned char FoldUpper(char c)
{
    // char may be signed; without the cast 0xE9 would be negative and miss the range test.
    const auto u = static_cast<unsigned char>(c);
    // 0xE9 becomes 0xC9. 0xF7 is left out because subtracting 0x20 would turn it into the
    // multiplication sign 0xD7, and 0xFF has no upper case in Latin-1.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
        return static_cast<unsigned char>(u - 0x20);
    return u;
}

// The types whose hex lists hold two bytes per character under the version 5 header; other types
// are plain bytes.
bool IsStringType(DWORD type)
{
    return type == kTypeString || type == kTypeExpandString || type == kTypeMultiString;
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s)
{
    s = TrimLeft(s);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && NamesEqual(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A hex number of 1..maxDigits digits making up all of s.
bool ParseHexNumber(std::string_view s, std::size_t maxDigits, DWORD& out)
{
    if (s.empty() || s.size() > maxDigits)
        return false;
    // Callers allow at most 8 digits, so the shifts fit in 32 bits. "1f" gives 1, then 0x1f. After
    // a failure out may hold a partial number.
    out = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        out = (out << 4) | static_cast<DWORD>(d);
    }
    return true;
}

// A quoted text starting at s[pos] == '"'; pos ends just past the closing quote.
bool ReadQuoted(std::string_view s, std::size_t& pos, std::string& out)
{
    out.clear();
    if (pos >= s.size() || s[pos] != '"')
        return false;
    for (++pos; pos < s.size(); ++pos) {
        const char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        // Skips the backslash so that the line below appends the escaped character. Taking both at
        // once matters for a text ending in \\": the pair is one backslash and the quote then
        // closes. In \n both characters are kept.
        if (c == '\\' && pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"'))
            ++pos;
        out += s[pos];
    }
    // The line ended before a closing quote.
    return false;
}

void WriteQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// "01,02,ff" (possibly empty) into bytes.
bool ParseHexList(std::string_view list, std::string& bytes)
{
    bytes.clear();
    list = Trim(list);
    // No bytes at all is a valid value of length zero.
    if (list.empty())
        return true;
    while (true) {
        const std::size_t comma = list.find(',');
        DWORD byte = 0;
        // On the last item comma is npos, and substr then takes the whole rest. Blanks around a
        // byte are allowed, but an empty item is not: "01," fails on the nothing after its comma.
        if (!ParseHexNumber(Trim(list.substr(0, comma)), 2, byte))
            return false;
        bytes += static_cast<char>(byte);
        if (comma == std::string_view::npos)
            return true;
        list.remove_prefix(comma + 1);
    }
}

void WriteHexList(std::string& out, std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ',';
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
}

// The data of a value line, after the '='. exact turns false when the bytes could not be
// held as written (a wide character above 0xFF, an odd wide length).
bool ParseData(std::string_view spec, bool wideStrings, RegValue& value, bool& exact)
{
    exact = true;
    if (!spec.empty() && spec.front() == '"') {
        std::size_t pos = 0;
        // Only blanks may follow the closing quote. On a false return value may be half filled,
        // and the caller drops it.
        if (!ReadQuoted(spec, pos, value.data) || !Trim(spec.substr(pos)).empty())
            return false;
        value.type = kTypeString;
        // The terminator is part of the stored data: "abc" is held as 4 bytes.
        value.data += '\0';
        return true;
    }
    if (StartsWithNoCase(spec, "dword:")) {
        DWORD number = 0;
        if (!ParseHexNumber(Trim(spec.substr(6)), 8, number))
            return false;
        value.type = kTypeDword;
        value.data.clear();
        // Stored lowest byte first whatever the machine's byte order: 0000000a becomes 0a 00 00
        // 00.
        for (int i = 0; i < 4; ++i)
            value.data += static_cast<char>((number >> (8 * i)) & 0xFF);
        return true;
    }
    if (StartsWithNoCase(spec, "hex:")) {
        value.type = kTypeBinary;
        return ParseHexList(spec.substr(4), value.data);
    }
    if (StartsWithNoCase(spec, "hex(")) {
        // For "hex(2):" close is 5, so one character from position 4 is the type. The prefix
        // guarantees close is at least 4, so the subtraction cannot wrap; "hex():" gives an empty
        // number and is refused.
        const std::size_t close = spec.find("):");
        if (close == std::string_view::npos || !ParseHexNumber(spec.substr(4, close - 4), 8, value.type))
            return false;
        std::string bytes;
        if (!ParseHexList(spec.substr(close + 2), bytes))
            return false;
        // Single-byte strings and non-string types are kept exactly as listed.
        if (!wideStrings || !IsStringType(value.type)) {
            value.data = std::move(bytes);
            return true;
        }
        value.data.clear();
        // Pairs come low byte first: 25,00 gives '%'. For ac,20 the high byte is not zero, so '?'
        // is stored and the value is reported as inexact.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto high = static_cast<unsigned char>(bytes[i + 1]);
            if (high != 0)
                exact = false;
            value.data += high != 0 ? '?' : bytes[i];
        }
        // A lone last byte has no partner; it is kept as it is and also counts as inexact.
        if (bytes.size() % 2 != 0) {
            exact = false;
            value.data += bytes.back();
        }
        return true;
    }
    return false;
}

void WriteValue(std::string& out, const RegValue& value)
{
    if (value.name.empty())
        out += '@';
    else
        WriteQuoted(out, value.name);
    out += '=';
    const std::string_view data = value.data;
    // The quoted form adds one NUL when read, so exactly one final NUL may be dropped here: "ab"
    // plus NUL is written quoted, while "ab" without it becomes hex(1):61,00,62,00. A CR or LF
    // would break the line. The length 3 is needed because the search set itself starts with a
    // NUL.
    if (value.type == kTypeString && !data.empty() && data.back() == '\0' &&
        data.substr(0, data.size() - 1).find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos) {
        WriteQuoted(out, data.substr(0, data.size() - 1));
    } else if (value.type == kTypeDword && data.size() == 4) {
        // Rebuilds the number from the highest byte down, the reverse of ParseData: 0a 00 00 00
        // gives 0000000a. A dword whose data is not 4 bytes long goes to the hex(4) form below.
        DWORD number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(data[i]);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(number));
        out += text;
    } else if (value.type == kTypeBinary) {
        out += "hex:";
        WriteHexList(out, data);
    } else {
        char text[24];
        std::snprintf(text, sizeof text, "hex(%x):", static_cast<unsigned>(value.type));
        out += text;
        // The header written is the version 5 one, under which ParseData expects pairs, so each
        // byte gets a zero high byte: '%' becomes 25,00.
        if (IsStringType(value.type)) {
            std::string wide;
            for (char c : data) {
                wide += c;
                wide += '\0';
            }
            WriteHexList(out, wide);
        } else {
            WriteHexList(out, data);
        }
    }
    out += '\n';
}

void WriteKey(std::string& out, const std::string& path, const RegKey& key, bool hiveRoot)
{
    // A hive without values gets no section of its own, but its subkeys are still visited below.
    // Any other key is written even when empty, or it would vanish at the next read.
    if (!hiveRoot || !key.values.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const RegValue& value : key.values)
            WriteValue(out, value);
        out += '\n';
    }
    for (const RegKey& subkey : key.subkeys)
        WriteKey(out, path + '\\' + subkey.name, subkey, false);
}

// The key named by a section's path, created as needed; null for an unknown hive or a
// deletion entry.
RegKey* OpenSection(RegTree& tree, std::string_view path)
{
    // Without a backslash slash is npos, and the whole path is taken as the hive name. A deletion
    // entry starts with '-', matches no hive and so gives null.
    const std::size_t slash = path.find('\\');
    const std::string_view hiveName = path.substr(0, slash);
    RegKey* key = nullptr;
    for (std::size_t hive = 0; hive < kHiveCount; ++hive)
        if (NamesEqual(hiveName, kHiveNames[hive]))
            key = &tree.hives[hive];
    if (!key || slash == std::string_view::npos)
        return key;
    path.remove_prefix(slash + 1);
    while (!path.empty()) {
        const std::size_t next = path.find('\\');
        const std::string_view name = path.substr(0, next);
        // Empty parts, from a doubled or final backslash, are skipped instead of creating a key
        // with no name.
        if (!name.empty())
            key = &key->AddSubkey(name);
        if (next == std::string_view::npos)
            break;
        path.remove_prefix(next + 1);
    }
    return key;
}

// The lines are views into text, which must outlive them. "a\r\nb\n" gives "a" and "b"; the final
// LF adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A template so that the const and non-const FindSubkey share one search, each getting its own
// kind of pointer.
template <typename Key>
auto FindIn(Key& key, std::string_view subkey) -> decltype(&key.subkeys[0])
{
    // Finds the first subkey not less than the name, which may be a different, greater one; hence
    // the equality test after it.
    auto it = std::lower_bound(key.subkeys.begin(), key.subkeys.end(), subkey,
                               [](const RegKey& k, std::string_view n) { return NameLess(k.name, n); });
    return it != key.subkeys.end() && NamesEqual(it->name, subkey) ? &*it : nullptr;
}

// Walks down one name at a time and stops at the first one missing. An empty path gives the hive's
// own key.
template <typename Tree>
auto FindPath(Tree& tree, std::size_t hive, const std::vector<std::string>& path) -> decltype(&tree.hives[0])
{
    if (hive >= kHiveCount)
        return nullptr;
    auto* key = &tree.hives[hive];
    for (const std::string& name : path) {
        key = key->FindSubkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

}   // namespace

const char* HiveName(std::size_t hive)
{
    return hive < kHiveCount ? kHiveNames[hive] : "";
}

bool NamesEqual(std::string_view a, std::string_view b)
{
    // The size test comes first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldUpper(x) == FoldUpper(y); });
}

bool NameLess(std::string_view a, std::string_view b)
{
    // A name that is the start of another sorts before it: "QK" before "QK2".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldUpper(x) < FoldUpper(y); });
}

const RegKey* RegKey::FindSubkey(std::string_view subkey) const { return FindIn(*this, subkey); }
RegKey* RegKey::FindSubkey(std::string_view subkey) { return FindIn(*this, subkey); }

// The insert position from the binary search keeps the order that FindSubkey depends on. Inserting
// may move the other subkeys, so pointers and references to them, or to anything below them, must
// not be used afterwards.
RegKey& RegKey::AddSubkey(std::string_view subkey)
{
    auto it = std::lower_bound(subkeys.begin(), subkeys.end(), subkey,
                               [](const RegKey& k, std::string_view n) { return NameLess(k.name, n); });
    if (it != subkeys.end() && NamesEqual(it->name, subkey))
        return *it;
    RegKey added;
    added.name = std::string(subkey);
    return *subkeys.insert(it, std::move(added));
}

bool RegKey::RemoveSubkey(std::string_view subkey)
{
    const RegKey* found = FindSubkey(subkey);
    if (!found)
        return false;
    // The pointer is turned back into an index to get an iterator. The whole subtree goes with the
    // key, and later siblings move down.
    subkeys.erase(subkeys.begin() + (found - subkeys.data()));
    return true;
}

const RegValue* RegKey::FindValue(std::string_view valueName) const
{
    // Values stand in creation order, so no binary search is possible. An empty name finds the
    // default value.
    for (const RegValue& value : values)
        if (NamesEqual(value.name, valueName))
            return &value;
    return nullptr;
}

bool RegKey::SetValue(std::string_view valueName, DWORD type, std::string_view data)
{
    for (RegValue& value : values) {
        if (NamesEqual(value.name, valueName)) {
            // Reporting false for identical data lets a caller skip a needless rewrite of the
            // file.
            if (value.type == type && value.data == data)
                return false;
            value.type = type;
            value.data = std::string(data);
            return true;
        }
    }
    values.push_back(RegValue{std::string(valueName), type, std::string(data)});
    return true;
}

bool RegKey::RemoveValue(std::string_view valueName)
{
    const RegValue* found = FindValue(valueName);
    if (!found)
        return false;
    values.erase(values.begin() + (found - values.data()));
    return true;
}

const RegKey* FindKey(const RegTree& tree, std::size_t hive, const std::vector<std::string>& path)
{
    return FindPath(tree, hive, path);
}

RegKey* FindKey(RegTree& tree, std::size_t hive, const std::vector<std::string>& path)
{
    return FindPath(tree, hive, path);
}

RegTree ParseRegistryText(std::string_view text)
{
    RegTree tree;
    const std::vector<std::string_view> lines = SplitLines(text);
    std::size_t i = 0;
    while (i < lines.size() && Trim(lines[i]).empty())
        ++i;
    if (i == lines.size())
        return tree;   // an empty file is an empty registry

    bool wideStrings = true;
    // The header must match exactly, case included, apart from blanks around it.
    if (Trim(lines[i]) == kHeader) {
        ++i;
    } else if (Trim(lines[i]) == kHeaderAnsi) {
        wideStrings = false;
        ++i;
    } else {
        // The line is not skipped here: it may already be a section, and the loop below reads it
        // as any other line.
        tree.damaged = true;
    }

    // Points into the subkey vectors, which an insertion may move. That is harmless because keys
    // are added only by OpenSection, whose result replaces this pointer.
    RegKey* key = nullptr;
    for (; i < lines.size(); ++i) {
        const std::string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // A lone "[" fails the test for ']', so the length is at least 2 when the brackets are
            // cut off. A refused section leaves key null, which keeps its values from landing in
            // the previous key.
            key = line.back() == ']' ? OpenSection(tree, line.substr(1, line.size() - 2)) : nullptr;
            if (!key)
                tree.damaged = true;
            continue;
        }
        if (!key) {
            tree.damaged = true;   // a value outside any section we could take
            continue;
        }

        RegValue value;
        std::size_t pos = 0;
        // The name stays empty, which is how the default value is stored.
        if (line.front() == '@') {
            pos = 1;
        } else if (!ReadQuoted(line, pos, value.name)) {
            tree.damaged = true;
            continue;
        }
        const std::string_view rest = TrimLeft(line.substr(pos));
        if (rest.empty() || rest.front() != '=') {
            tree.damaged = true;
            continue;
        }
        std::string spec(TrimLeft(rest.substr(1)));
        // Only hex data continues on the next line; a quoted text may end in a backslash of its
        // own.
        if (StartsWithNoCase(spec, "hex")) {
            // "hex:01,\" followed by "  02" becomes "hex:01,02", and advancing i keeps the outer
            // loop from reading the second line again. A backslash on the very last line stays and
            // makes ParseData refuse the value.
            while (!spec.empty() && spec.back() == '\\' && i + 1 < lines.size()) {
                spec.pop_back();
                spec += Trim(lines[++i]);
            }
        }
        bool exact = true;
        if (!ParseData(spec, wideStrings, value, exact)) {
            tree.damaged = true;
            continue;
        }
        if (!exact)
            tree.damaged = true;
        // An inexact value is still stored for readers. When a name occurs twice the later data
        // wins, in the first one's place, and this does not count as damage.
        key->SetValue(value.name, value.type, value.data);
    }
    return tree;
}

std::string WriteRegistryText(const RegTree& tree)
{
    // The version 5 header is used even for a tree read from REGEDIT4 text, so such a file changes
    // form when it is rewritten.
    std::string out = kHeader;
    out += "\n\n";
    for (std::size_t hive = 0; hive < kHiveCount; ++hive)
        WriteKey(out, kHiveNames[hive], tree.hives[hive], true);
    return out;
}

}   // namespace qk::registry
