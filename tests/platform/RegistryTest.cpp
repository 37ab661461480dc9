/*
 * Exercises the Windows registry calls over a registry kept in a text file, and the parser and
 * writer of that text. The tests that use keys first build a RegistryFixture, then go through
 * small helpers: Key owns a handle, Create and Open fill it, the Set functions write and Query
 * reads a value whole. What was written is checked through the API, in the file's exact text, or
 * from a copy of the file. Later tests cover access rights, other machines' files, damaged files,
 * failed writes, and threads and processes writing at once.
 */
#include "TestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using qk::test::ReadFile;
using qk::test::RegistryFixture;
using qk::test::TempDir;
using qk::test::WriteFile;

namespace {

// The parser requires this start: a file without it counts as damaged, as the "no header" case
// below shows.
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

// A key handle closed at the end of the test.
class Key {
public:
    Key() = default;
    ~Key() { close(); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // Closes the handle held so far, so one Key can be filled again and again. Since that happens
    // before the registry call runs, the same Key must not be passed both as the root and as the
    // result.
    HKEY* out()
    {
        close();
        return &handle_;
    }
    // Lets a Key stand wherever a handle is expected. The Key still owns the handle, so it must
    // not be closed through the converted value.
    operator HKEY() const { return handle_; }
    void close()
    {
        if (handle_)
            RegCloseKey(handle_);
        // Cleared so that the destructor does not close the handle a second time.
        handle_ = nullptr;
    }

private:
    HKEY handle_ = nullptr;
};

// Opens the key if it exists and creates it, with any missing parents, if not. The handle gets
// full access, and disposition tells which of the two happened.
LONG Create(HKEY root, const char* path, Key& key, DWORD* disposition = nullptr)
{
    return RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.out(),
                          disposition);
}

// Read access is the default, so a test that writes through the key must ask for KEY_ALL_ACCESS or
// KEY_SET_VALUE.
LONG Open(HKEY root, const char* path, Key& key, REGSAM access = KEY_READ)
{
    return RegOpenKeyEx(root, path, 0, access, key.out());
}

// Stores the bytes exactly as given. The length comes from the string, so NULs inside are kept,
// and none is added at the end.
LONG Set(HKEY key, const char* name, DWORD type, const std::string& bytes)
{
    return RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()));
}

// A text value as the system writes it: the text and its NUL.
LONG SetText(HKEY key, const char* name, const std::string& text, DWORD type = REG_SZ)
{
    return Set(key, name, type, std::string(text.c_str(), text.size() + 1));
}

LONG SetNumber(HKEY key, const char* name, DWORD number)
{
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

// The result of a query. The starting error and type match no result the tests expect, so a field
// the call left alone cannot pass for an answer.
struct Read {
    LONG error = -1;
    DWORD type = 0xFFFF;
    std::string bytes;
};

// Asks for the size first and then for the data. If the value grows between the two calls, the
// second one reports ERROR_MORE_DATA and the error field says so.
Read Query(HKEY key, const char* name)
{
    Read read;
    DWORD size = 0;
    read.error = RegQueryValueEx(key, name, nullptr, &read.type, nullptr, &size);
    if (read.error != ERROR_SUCCESS)
        return read;
    read.bytes.assign(size, '\0');
    read.error = RegQueryValueEx(key, name, nullptr, &read.type, reinterpret_cast<BYTE*>(read.bytes.data()), &size);
    // The second call sets size to the bytes it gave, which is the length the caller must see.
    read.bytes.resize(size);
    return read;
}

// The bytes expected from a value written by SetText: "abc" becomes four bytes.
std::string WithNul(const std::string& text) { return std::string(text.c_str(), text.size() + 1); }

// Every name an enumeration gives, up to ERROR_NO_MORE_ITEMS.
template <typename Enumerate>
std::vector<std::string> Names(Enumerate enumerate)
{
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // Set again in each round, because the call takes the buffer's size here and leaves the
        // name's length in its place.
        DWORD length = sizeof name;
        const LONG error = enumerate(i, name, &length);
        if (error != ERROR_SUCCESS) {
            // Any other error also ends the loop, but fails the test instead of passing for a
            // short list.
            EXPECT_EQ(error, ERROR_NO_MORE_ITEMS);
            return names;
        }
        names.emplace_back(name, length);
    }
}

std::vector<std::string> SubkeyNames(HKEY key)
{
    return Names([key](DWORD i, char* name, DWORD* length) {
        return RegEnumKeyEx(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::string> ValueNames(HKEY key)
{
    return Names([key](DWORD i, char* name, DWORD* length) {
        return RegEnumValue(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

// The value as a fresh reader of the file sees it: the file is copied to a registry of its
// own, where nothing of this process's reads can stand in for the file.
Read QueryFromCopy(const RegistryFixture& original, const char* path, const char* name)
{
    // While this fixture lives, the registry calls go to its file; the caller goes on with the
    // original after the return. It is declared before the key so that the key is closed first.
    RegistryFixture copy;
    fs::copy_file(original.path(), copy.path());
    Key key;
    Read read;
    read.error = Open(HKEY_LOCAL_MACHINE, path, key);
    if (read.error == ERROR_SUCCESS)
        read = Query(key, name);
    return read;
}

}   // namespace

// ---------------------------------------------------------------------------------------------
// Values through the file

struct ValueCase {
    const char* label;
    const char* name;
    DWORD type;
    std::string bytes;
};

// Writes all rows to one key and then reads each from a copy of the file, comparing type and bytes
// exactly. "abc" without its NUL must stay three bytes, and a number of two bytes must not be
// padded to four. Line ends and NULs inside a text must not break the file's line form.
TEST(Registry, EachValueTypeComesBackFromTheFile)
{
    const std::vector<ValueCase> cases = {
        {"text with escapes", "Relatórios", REG_SZ, WithNul("C:\\QK\\\"Relatórios\"\\")},
        {"empty text", "Vazio", REG_SZ, std::string(1, '\0')},
        {"text without its NUL", "SemNul", REG_SZ, "abc"},
        {"text with a line end", "Linhas", REG_SZ, WithNul("um\r\ndois")},
        {"text with a NUL inside", "DoisNul", REG_SZ, std::string("a\0b\0", 4)},
        {"expandable text", "Pasta", REG_EXPAND_SZ, WithNul("%HOME%\\Relatórios\\")},
        {"binary", "Bytes", REG_BINARY, std::string("\x00\x01\xff\x7f", 4)},
        {"empty binary", "Nada", REG_BINARY, ""},
        {"number", "Contador", REG_DWORD, std::string("\x0a\x00\x00\x00", 4)},
        {"number of two bytes", "Curto", REG_DWORD, std::string("\x01\x02", 2)},
        {"no type", "Tipo0", REG_NONE, std::string("\x05\x06", 2)},
        {"default value", "", REG_SZ, WithNul("padrão")},
    };
    RegistryFixture registry;
    {
        Key key;
        ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", key), ERROR_SUCCESS);
        for (const ValueCase& row : cases)
            ASSERT_EQ(Set(key, row.name, row.type, row.bytes), ERROR_SUCCESS) << row.label;
    }
    for (const ValueCase& row : cases) {
        const Read read = QueryFromCopy(registry, "SOFTWARE\\QK Sistemas", row.name);
        EXPECT_EQ(read.error, ERROR_SUCCESS) << row.label;
        EXPECT_EQ(read.type, row.type) << row.label;
        EXPECT_EQ(read.bytes, row.bytes) << row.label;
    }
}

TEST(Registry, WritesTheExportFormat)
{
    RegistryFixture registry;
    Key machine, user;
    // The backslash at the end of the path is ignored; no key with an empty name appears in the
    // file below.
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\", machine), ERROR_SUCCESS);
    ASSERT_EQ(SetText(machine, "Relatorios", "C:\\QK\\Rel \"x\"\\"), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(machine, "Contador", 10), ERROR_SUCCESS);
    // The literal becomes a string up to its first NUL, so it works here because none of its three
    // bytes is zero.
    ASSERT_EQ(Set(machine, "Bytes", REG_BINARY, "\x01\x02\xff"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(machine, "Pasta", "%A%", REG_EXPAND_SZ), ERROR_SUCCESS);
    ASSERT_EQ(SetText(machine, nullptr, "padrão"), ERROR_SUCCESS);
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\QK Sistemas\\Quarel Empresarial", user), ERROR_SUCCESS);

    // Keys come out sorted, each parent before its children, so the user hive stands first though
    // the machine key was created first. Values keep the order in which they were set, and the
    // default one is written as @. Expandable text is written as little-endian 16-bit characters
    // with the NUL: '%' is 25,00 and 'A' is 41,00.
    EXPECT_EQ(ReadFile(registry.path()), kHeader +
                                             "[HKEY_CURRENT_USER\\Software]\n\n"
                                             "[HKEY_CURRENT_USER\\Software\\QK Sistemas]\n\n"
                                             "[HKEY_CURRENT_USER\\Software\\QK Sistemas\\Quarel Empresarial]\n\n"
                                             "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
                                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas]\n"
                                             "\"Relatorios\"=\"C:\\\\QK\\\\Rel \\\"x\\\"\\\\\"\n"
                                             "\"Contador\"=dword:0000000a\n"
                                             "\"Bytes\"=hex:01,02,ff\n"
                                             "\"Pasta\"=hex(2):25,00,41,00,25,00,00,00\n"
                                             "@=\"padrão\"\n\n");
}

TEST(Registry, ReadsAHandWrittenFileWithCrLf)
{
    RegistryFixture registry;
    // Has what a person or another tool may write: a comment line, a section ending in a
    // backslash, capital hex digits, hex data carried over to a second line, and keys whose
    // parents have no section of their own.
    WriteFile(registry.path(), "Windows Registry Editor Version 5.00\r\n"
                               "\r\n"
                               "; instalação\r\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\]\r\n"
                               "\"Mensagens\"=\"D:\\\\QK\\\\Msg\\\\\"\r\n"
                               "@=\"padrão\"\r\n"
                               "\"Versao\"=dword:0000001F\r\n"
                               "\"Longo\"=hex:01,02,\\\r\n"
                               "  03,04\r\n"
                               "\"Pasta\"=hex(2):25,00,51,00,25,00,00,00\r\n"
                               "\r\n"
                               "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000001}\\LocalServer32]\r\n"
                               "@=\"/opt/qk/ZTCPGeradorS\"\r\n");

    Key key;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "Mensagens").bytes, WithNul("D:\\QK\\Msg\\"));
    EXPECT_EQ(Query(key, "").bytes, WithNul("padrão"));
    const Read number = Query(key, "Versao");
    EXPECT_EQ(number.type, REG_DWORD);
    // dword:0000001F is the number 31, held with its lowest byte first.
    EXPECT_EQ(number.bytes, std::string("\x1f\x00\x00\x00", 4));
    EXPECT_EQ(Query(key, "Longo").bytes, "\x01\x02\x03\x04");
    const Read folder = Query(key, "Pasta");
    EXPECT_EQ(folder.type, REG_EXPAND_SZ);
    // The eight bytes in the file are four 16-bit characters, read back as three one-byte
    // characters and a NUL.
    EXPECT_EQ(folder.bytes, WithNul("%Q%"));
    Key server;
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, "CLSID\\{00000000-0000-0000-0000-000000000001}\\LocalServer32", server),
              ERROR_SUCCESS);
    EXPECT_EQ(Query(server, nullptr).bytes, WithNul("/opt/qk/ZTCPGeradorS"));

    // A change writes the whole file again with LF line ends, losing nothing.
    Key writable;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", writable, KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(SetText(writable, "Ajuda", "H:\\"), ERROR_SUCCESS);
    // Not one carriage return may remain, also in the lines this write did not touch.
    EXPECT_EQ(ReadFile(registry.path()).find('\r'), std::string::npos);
    EXPECT_EQ(QueryFromCopy(registry, "SOFTWARE\\QK Sistemas", "Longo").bytes, "\x01\x02\x03\x04");
    EXPECT_EQ(QueryFromCopy(registry, "SOFTWARE\\QK Sistemas", "Pasta").bytes, WithNul("%Q%"));
    EXPECT_EQ(QueryFromCopy(registry, "SOFTWARE\\QK Sistemas", "Ajuda").bytes, WithNul("H:\\"));
}

// ---------------------------------------------------------------------------------------------
// Names

TEST(Registry, FindsKeysAndValuesWhateverTheirCase)
{
    RegistryFixture registry;
    {
        Key key;
        ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Relatórios", key), ERROR_SUCCESS);
        ASSERT_EQ(SetText(key, "Pasta", "R:\\"), ERROR_SUCCESS);
        ASSERT_EQ(SetText(key, "Ação", "sim"), ERROR_SUCCESS);
    }
    struct Case {
        const char* key;
        const char* value;
        LONG expected;
    };
    // Case is ignored for accented letters too, so "RELATÓRIOS" finds "Relatórios". An accent
    // itself is part of the name, and without it the key or the value is not found.
    const std::vector<Case> cases = {
        {"SOFTWARE\\QK Sistemas\\Relatórios", "Pasta", ERROR_SUCCESS},
        {"software\\qk sistemas\\RELATÓRIOS", "PASTA", ERROR_SUCCESS},
        {"Software\\QK SISTEMAS\\relatórios\\", "pasta", ERROR_SUCCESS},
        {"SOFTWARE\\QK Sistemas\\Relatórios", "AÇÃO", ERROR_SUCCESS},
        {"SOFTWARE\\QK Sistemas\\Relatorios", "Pasta", ERROR_FILE_NOT_FOUND},   // no accent: another key
        {"SOFTWARE\\QK Sistemas\\Relatórios", "Acao", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& row : cases) {
        Key key;
        LONG error = Open(HKEY_LOCAL_MACHINE, row.key, key);
        // The value is looked up only if the key opened, so the one expected code covers a failure
        // at either step.
        if (error == ERROR_SUCCESS)
            error = Query(key, row.value).error;
        EXPECT_EQ(error, row.expected) << row.key << " / " << row.value;
    }

    // Names keep the case they were created with, whatever the case of later writes.
    Key key;
    // Finds the existing key under another case, so the write below replaces "Pasta" and adds no
    // second value.
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK SISTEMAS\\RELATÓRIOS", key), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "PASTA", "S:\\"), ERROR_SUCCESS);
    // Writing "PASTA" changed the data alone: the first spelling and the place in the list both
    // stay.
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Pasta", "Ação"}));
    EXPECT_EQ(Query(key, "pasta").bytes, WithNul("S:\\"));
    Key parent;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "software", parent), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(parent), (std::vector<std::string>{"QK Sistemas"}));
}

// Three handles to one key, one of them opened with an empty subkey name. A write through any of
// them must show through the others, so a handle may not hold a private copy of the values.
TEST(Registry, EmptySubkeyOpensTheSameKey)
{
    RegistryFixture registry;
    Key key, again, created;
    DWORD disposition = 0;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\", created, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(Open(key, "", again, KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(SetText(again, "Ajuda", "H:\\"), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "Ajuda").bytes, WithNul("H:\\"));
    EXPECT_EQ(Query(created, "Ajuda").bytes, WithNul("H:\\"));
}

// ---------------------------------------------------------------------------------------------
// Sizes and enumeration

TEST(Registry, SmallBufferGivesMoreDataAndTheSizeNeeded)
{
    RegistryFixture registry;
    Key key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", key), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "Relatorios", "abcdef"), ERROR_SUCCESS);

    // With no buffer the call succeeds and gives the type and the size, which is what Query relies
    // on.
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Relatorios", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 7u);   // the NUL counts

    char small[4] = {'x', 'x', 'x', 'x'};
    // Says three bytes though the array has four: the seven needed do not fit, and the fourth byte
    // would show a write past the size given.
    size = 3;
    EXPECT_EQ(RegQueryValueEx(key, "Relatorios", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(std::string(small, 4), "xxxx");   // nothing written past or into a short buffer

    char exact[7];
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueEx(key, "Relatorios", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(exact, size), WithNul("abcdef"));

    // A buffer without a size is refused, since the call could not know how much fits. Leaving out
    // both is allowed and gives the type alone.
    EXPECT_EQ(RegQueryValueEx(key, "Relatorios", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(key, "Relatorios", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);

    // Names: the length counts the NUL on input, not on output.
    char name[10];
    DWORD length = 10;   // "Relatorios" needs 11
    EXPECT_EQ(RegEnumValue(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    length = 11;
    char name11[11];
    // The name fits in its eleven bytes but the data does not fit in two. The call reports
    // ERROR_MORE_DATA and still gives the name, its length without the NUL and the data size
    // needed.
    size = 2;
    EXPECT_EQ(RegEnumValue(key, 0, name11, &length, nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(length, 10u);
    EXPECT_STREQ(name11, "Relatorios");

    Key parent;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", parent), ERROR_SUCCESS);
    length = 11;   // "QK Sistemas" needs 12
    EXPECT_EQ(RegEnumKeyEx(parent, 0, name11, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
}

TEST(Registry, EnumeratesSubkeysByNameAndValuesInCreationOrder)
{
    RegistryFixture registry;
    Key key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", key), ERROR_SUCCESS);
    // Created out of order and in mixed case, so the sorted list below cannot come from the order
    // of creation. "ajuda" comes before "Cadastros" because case is ignored in the sort.
    for (const char* name : {"Relatórios", "ajuda", "Mensagens", "Cadastros", "Imagens"}) {
        Key subkey;
        ASSERT_EQ(Create(key, name, subkey), ERROR_SUCCESS);
    }
    ASSERT_EQ(SetText(key, "Zeta", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "alfa", "22"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "Meio", "333"), ERROR_SUCCESS);

    Key reader;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", reader), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(reader),
              (std::vector<std::string>{"ajuda", "Cadastros", "Imagens", "Mensagens", "Relatórios"}));
    EXPECT_EQ(ValueNames(reader), (std::vector<std::string>{"Zeta", "alfa", "Meio"}));

    char name[64];
    DWORD length = sizeof name;
    // Five subkeys have the indexes 0 to 4, so 5 is the first one past the end; for the three
    // values it is 3.
    EXPECT_EQ(RegEnumKeyEx(reader, 5, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    length = sizeof name;
    EXPECT_EQ(RegEnumValue(reader, 3, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKey(reader, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxName,
                              &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 5u);
    // The longest subkey name is "Relatórios" with ten characters. Name lengths leave out the NUL,
    // while the longest data, "333", counts it and gives 4.
    EXPECT_EQ(maxSubkey, 10u);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 4u);
    EXPECT_EQ(maxData, 4u);
}

// ---------------------------------------------------------------------------------------------
// Deleting and missing things

TEST(Registry, DeletesValuesAndKeysWithoutSubkeys)
{
    RegistryFixture registry;
    Key company, branch;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Empresas\\0001", company), ERROR_SUCCESS);
    ASSERT_EQ(SetText(company, "CP", "/dados/0001"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(company, "DF", "/dados/df"), ERROR_SUCCESS);
    ASSERT_EQ(Create(company, "Filial", branch), ERROR_SUCCESS);

    // The value was set as "CP"; deleting ignores case as reading does. A second delete finds
    // nothing and says so.
    EXPECT_EQ(RegDeleteValue(company, "cp"), ERROR_SUCCESS);
    EXPECT_EQ(Query(company, "CP").error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(company, "CP"), ERROR_FILE_NOT_FOUND);
    // The neighbouring value must survive in the file itself, not just in what this process holds.
    EXPECT_EQ(QueryFromCopy(registry, "SOFTWARE\\QK Sistemas\\Empresas\\0001", "DF").bytes, WithNul("/dados/df"));

    Key empresas;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Empresas", empresas, KEY_ALL_ACCESS), ERROR_SUCCESS);
    // A key with subkeys is never deleted along with them: the child has to go first. The refused
    // delete must also leave the key's values alone, which the next line checks.
    EXPECT_EQ(RegDeleteKey(empresas, "0001"), ERROR_ACCESS_DENIED);   // it has a subkey
    EXPECT_EQ(Query(company, "DF").error, ERROR_SUCCESS);
    // A path of several levels works from the root as well, in another case and with a backslash
    // at the end.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Empresas\\0001\\filial\\"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(empresas, "0001"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(empresas, "0001"), ERROR_FILE_NOT_FOUND);
    // An empty name would mean the key of the handle itself, and deleting that way is refused.
    EXPECT_EQ(RegDeleteKey(empresas, ""), ERROR_INVALID_PARAMETER);

    Key gone;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Empresas\\0001", gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SubkeyNames(empresas), std::vector<std::string>{});

    // A handle to the deleted key fails, and writing through it does not bring the key back.
    EXPECT_EQ(Query(company, "DF").error, ERROR_KEY_DELETED);
    EXPECT_EQ(SetText(company, "DF", "x"), ERROR_KEY_DELETED);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Empresas\\0001", gone), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, MissingThingsGiveTheirCodes)
{
    RegistryFixture registry;
    Key existing;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", existing), ERROR_SUCCESS);
    // A plain handle and not a Key, because a Key forgets the handle when it closes it and the
    // cases below need the stale value.
    HKEY closed = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &closed), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    const HKEY bogus = reinterpret_cast<HKEY>(std::uintptr_t{0x12345678});

    struct Case {
        const char* label;
        std::function<LONG()> call;
        LONG expected;
    };
    // The calls are stored here and run in the loop below, with the keys captured by reference, so
    // these must outlive the table. Closing a predefined root succeeds, while closing an ordinary
    // handle twice does not. A null root is an invalid handle, but a missing result pointer or
    // null data with a size of 4 is an invalid parameter.
    const std::vector<Case> cases = {
        {"missing key", [] { Key k; return Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nenhum", k); }, ERROR_FILE_NOT_FOUND},
        {"missing hive key", [] { Key k; return Open(HKEY_CURRENT_USER, "Software", k); }, ERROR_FILE_NOT_FOUND},
        {"missing value", [&] { return Query(existing, "Mensagens").error; }, ERROR_FILE_NOT_FOUND},
        {"missing default value", [&] { return Query(existing, nullptr).error; }, ERROR_FILE_NOT_FOUND},
        {"closed handle", [&] { return Query(closed, "x").error; }, ERROR_INVALID_HANDLE},
        {"closed twice", [&] { return RegCloseKey(closed); }, ERROR_INVALID_HANDLE},
        {"unknown handle", [&] { return SetText(bogus, "x", "y"); }, ERROR_INVALID_HANDLE},
        {"null handle", [] { Key k; return Open(nullptr, "SOFTWARE", k); }, ERROR_INVALID_HANDLE},
        {"predefined root closes", [] { return RegCloseKey(HKEY_LOCAL_MACHINE); }, ERROR_SUCCESS},
        {"no result pointer", [] { return RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"data without size", [&] { return RegSetValueEx(existing, "x", 0, REG_BINARY, nullptr, 4); },
         ERROR_INVALID_PARAMETER},
        {"line end in a name", [&] { return SetText(existing, "a\nb", "x"); }, ERROR_INVALID_PARAMETER},
    };
    for (const Case& row : cases)
        EXPECT_EQ(row.call(), row.expected) << row.label;
}

TEST(Registry, ReadingAMissingFileCreatesNothing)
{
    TempDir dir;
    RegistryFixture registry;
    // Set after the fixture is built, so that this path is the one in force. Neither the folder
    // nor the file exists yet.
    setenv("QK_REGISTRY", (dir / "pasta" / "registry.reg").c_str(), 1);
    Key key;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", key), ERROR_FILE_NOT_FOUND);
    // Deleting is a write, but with nothing to delete it too must leave the disk alone.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(fs::exists(dir / "pasta"));

    // The first write creates the folder, and leaves no temporary file beside the registry.
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE", key), ERROR_SUCCESS);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir / "pasta"))
        files.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order. What may stay is the registry and its lock file.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST(Registry, AccessIsCheckedAgainstHowTheKeyWasOpened)
{
    RegistryFixture registry;
    {
        Key key;
        ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Sub", key), ERROR_SUCCESS);
        ASSERT_EQ(SetText(key, "Pasta", "P:\\"), ERROR_SUCCESS);
    }
    Key readOnly, writeOnly, existing, created;
    // From here on the rights are those each handle was opened with. They belong to the handle and
    // not to the key, so the handles here differ in what they may do on one registry.
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", readOnly, KEY_READ), ERROR_SUCCESS);
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Sub", writeOnly, KEY_SET_VALUE), ERROR_SUCCESS);
    EXPECT_EQ(SetText(readOnly, "Pasta", "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(readOnly, "Pasta"), ERROR_ACCESS_DENIED);
    // Creating a key under a read-only handle is refused, while the next line gets through because
    // "sub" is already there.
    EXPECT_EQ(Create(readOnly, "Nova", created), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Create(readOnly, "sub", existing), ERROR_SUCCESS);   // opening an existing one needs no right
    // The right to set values does not include reading or listing them.
    EXPECT_EQ(Query(writeOnly, "Pasta").error, ERROR_ACCESS_DENIED);
    char name[32];
    DWORD length = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(writeOnly, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetText(writeOnly, "Pasta", "Q:\\"), ERROR_SUCCESS);
    // This handle was opened through the read-only parent and still reads the new text: its rights
    // come from its own opening, not from the parent's.
    EXPECT_EQ(Query(existing, "Pasta").bytes, WithNul("Q:\\"));
}

// ---------------------------------------------------------------------------------------------
// Expandable texts

TEST(Registry, ExpandableTextIsKeptAsWrittenAndExpandedOnRequest)
{
    RegistryFixture registry;
    // Set before the value is written, so that a writer expanding the text too early would be
    // caught below.
    setenv("QK_TESTE_PASTA", "/srv/qk", 1);
    Key key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", key), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "Relatorios", "%QK_TESTE_PASTA%/Relatórios/", REG_EXPAND_SZ), ERROR_SUCCESS);

    const Read read = QueryFromCopy(registry, "SOFTWARE\\QK Sistemas", "Relatorios");
    EXPECT_EQ(read.type, REG_EXPAND_SZ);
    EXPECT_EQ(read.bytes, WithNul("%QK_TESTE_PASTA%/Relatórios/"));

    char expanded[64];
    // The registry hands back the text with its percent signs, and expanding is a separate call by
    // the reader. The length returned counts the NUL, as sizeof does for the literal.
    const DWORD length = ExpandEnvironmentStrings(read.bytes.c_str(), expanded, sizeof expanded);
    EXPECT_EQ(length, sizeof("/srv/qk/Relatórios/"));
    EXPECT_STREQ(expanded, "/srv/qk/Relatórios/");
    unsetenv("QK_TESTE_PASTA");
}

TEST(Registry, ExpandEnvironmentStrings)
{
    setenv("QK_TESTE_PASTA", "/srv/qk", 1);
    unsetenv("QK_TESTE_AUSENTE");
    struct Case {
        const char* text;
        const char* expected;
    };
    // A reference to an unknown variable stays as written, and so do "%%" and a lone '%'. In "50%
    // de %QK_TESTE_PASTA%" the text between the first two signs names no variable, so the second
    // sign must still be able to open the real reference.
    const std::vector<Case> cases = {
        {"%QK_TESTE_PASTA%/x", "/srv/qk/x"},
        {"%qk_teste_pasta%", "/srv/qk"},   // names match without regard to case
        {"%QK_TESTE_PASTA%%QK_TESTE_PASTA%", "/srv/qk/srv/qk"},
        {"%QK_TESTE_AUSENTE%/x", "%QK_TESTE_AUSENTE%/x"},
        {"50% de %QK_TESTE_PASTA%", "50% de /srv/qk"},
        {"%%", "%%"},
        {"%", "%"},
        {"sem referência", "sem referência"},
        {"", ""},
    };
    for (const Case& row : cases)
        EXPECT_EQ(qk::registry::ExpandEnvironment(row.text), row.expected) << row.text;

    // The size with the NUL; a buffer too small is left alone.
    char buffer[8] = "xxxxxxx";
    // "/srv/qk" has seven characters and the NUL makes 8. With "/a" after it the count is 10,
    // which does not fit in the eight bytes of the buffer, so the old content stays whole. At
    // exactly 8 it fits.
    EXPECT_EQ(ExpandEnvironmentStrings("%QK_TESTE_PASTA%", nullptr, 0), 8u);
    EXPECT_EQ(ExpandEnvironmentStrings("%QK_TESTE_PASTA%/a", buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(ExpandEnvironmentStrings("%QK_TESTE_PASTA%", buffer, sizeof buffer), 8u);
    EXPECT_STREQ(buffer, "/srv/qk");
    // A null text gives 0, which an empty text cannot give because its NUL counts.
    EXPECT_EQ(ExpandEnvironmentStrings(nullptr, buffer, sizeof buffer), 0u);
    unsetenv("QK_TESTE_PASTA");
}

// ---------------------------------------------------------------------------------------------
// Other machines

TEST(Registry, AnotherMachineIsTheFileNamedForIt)
{
    RegistryFixture registry;
    {
        Key local;
        ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", local), ERROR_SUCCESS);
        ASSERT_EQ(SetText(local, "Relatorios", "L:\\"), ERROR_SUCCESS);
    }
    // Holds the same key and value name as the local file with other data, so each row below shows
    // which file was read.
    WriteFile(registry.machinePath("SERVIDOR"), kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas]\n"
                                                          "\"Relatorios\"=\"R:\\\\\"\n");
    EXPECT_EQ(qk::registry::MachineRegistryPath("SERVIDOR"), registry.machinePath("SERVIDOR").string());

    char host[256] = {};
    // One byte less than the buffer is offered, so the last zero stays and the name is terminated
    // even when it fills the rest.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    struct Case {
        const char* machine;
        LONG connect;
        const char* relatorios;
    };
    // A null or empty name, localhost and this host's own name all mean the local file. Two
    // leading backslashes are dropped. A machine with no file cannot be reached, and a name with
    // path parts is refused: "../SERVIDOR" must not lead to a file.
    const std::vector<Case> cases = {
        {nullptr, ERROR_SUCCESS, "L:\\"},
        {"", ERROR_SUCCESS, "L:\\"},
        {"localhost", ERROR_SUCCESS, "L:\\"},
        {host, ERROR_SUCCESS, "L:\\"},
        {"SERVIDOR", ERROR_SUCCESS, "R:\\"},
        {"\\\\SERVIDOR", ERROR_SUCCESS, "R:\\"},
        {"OUTRA", ERROR_BAD_NETPATH, nullptr},
        {"../SERVIDOR", ERROR_BAD_NETPATH, nullptr},
        {"..", ERROR_BAD_NETPATH, nullptr},
    };
    for (const Case& row : cases) {
        const std::string label = row.machine ? row.machine : "(null)";
        Key root, key;
        EXPECT_EQ(RegConnectRegistry(row.machine, HKEY_LOCAL_MACHINE, root.out()), row.connect) << label;
        if (!row.relatorios) {
            // A failed connection leaves no handle behind, so there is nothing to open or close.
            EXPECT_EQ(static_cast<HKEY>(root), nullptr) << label;
            continue;
        }
        ASSERT_EQ(Open(root, "SOFTWARE\\QK Sistemas", key), ERROR_SUCCESS) << label;
        EXPECT_EQ(Query(key, "Relatorios").bytes, WithNul(row.relatorios)) << label;
    }
}

TEST(Registry, WritesToAnotherMachineGoToItsFile)
{
    RegistryFixture registry;
    // A file with nothing but the header is enough for the machine to exist; without it the
    // connection below would give ERROR_BAD_NETPATH.
    WriteFile(registry.machinePath("SERVIDOR"), kHeader);
    Key root, key;
    ASSERT_EQ(RegConnectRegistry("SERVIDOR", HKEY_LOCAL_MACHINE, root.out()), ERROR_SUCCESS);
    ASSERT_EQ(Create(root, "SOFTWARE\\QK Sistemas", key), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "Ajuda", "A:\\"), ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(registry.machinePath("SERVIDOR")),
              kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas]\n"
                        "\"Ajuda\"=\"A:\\\\\"\n\n");
    // Nothing of the write may land in the local registry, whose file was never needed and so must
    // not exist.
    EXPECT_FALSE(fs::exists(registry.path()));

    // The machine gone: what was open on it cannot reach it any more.
    fs::remove(registry.machinePath("SERVIDOR"));
    // Both the root and the key opened before must notice that the file is gone. The write fails
    // instead of making the file anew, since that would bring back a machine that no longer
    // exists.
    Key again;
    EXPECT_EQ(Open(root, "SOFTWARE", again), ERROR_BAD_NETPATH);
    EXPECT_EQ(SetText(key, "Ajuda", "B:\\"), ERROR_BAD_NETPATH);
    EXPECT_FALSE(fs::exists(registry.machinePath("SERVIDOR")));
}

// ---------------------------------------------------------------------------------------------
// Damaged files and failed writes

TEST(Registry, DamagedFileIsReadButNeverReplaced)
{
    // A sound section that goes into every damaged file, so each case can show that the readable
    // part is still read.
    const std::string good = "[HKEY_LOCAL_MACHINE\\Bom]\n\"ok\"=\"sim\"\n\n";
    struct Case {
        const char* label;
        std::string text;
    };
    // Each row spoils one thing. In "value outside a key" the damage comes before the good
    // section, so the parser has to go on after it. The forms that delete a key or a value count
    // as damage here. The bytes 41,01 make the character 0x0141, too large for one byte; 41,00,42
    // ends in half a character; the long number has nine digits where eight are the most.
    const std::vector<Case> cases = {
        {"no header", good + "[HKEY_LOCAL_MACHINE\\A]\n"},
        {"unknown hive", kHeader + good + "[HKEY_NENHUM\\A]\n\"x\"=\"1\"\n"},
        {"unknown data", kHeader + good + "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=nada\n"},
        {"deleted key", kHeader + good + "[-HKEY_LOCAL_MACHINE\\A]\n"},
        {"deleted value", kHeader + good + "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=-\n"},
        {"value outside a key", kHeader + "\"fora\"=\"1\"\n" + good},
        {"wide character", kHeader + good + "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex(2):41,01,00,00\n"},
        {"odd wide text", kHeader + good + "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex(1):41,00,42\n"},
        {"open quote", kHeader + good + "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"aberto\n"},
        {"open section", kHeader + good + "[HKEY_LOCAL_MACHINE\\A\n\"x\"=\"1\"\n"},
        {"long number", kHeader + good + "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:123456789\n"},
        {"bad byte", kHeader + good + "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:01,0g\n"},
        {"text after a string", kHeader + good + "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\" 2\n"},
    };
    for (const Case& row : cases) {
        RegistryFixture registry;
        WriteFile(registry.path(), row.text);
        Key key;
        // Opening with full access works even here; the damage stops a write, not the opening.
        ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "Bom", key, KEY_ALL_ACCESS), ERROR_SUCCESS) << row.label;
        EXPECT_EQ(Query(key, "ok").bytes, WithNul("sim")) << row.label;
        // Writing back would lose whatever could not be read, so a change is refused with
        // ERROR_BADDB and the file must stay the same to the last byte.
        EXPECT_EQ(SetText(key, "novo", "1"), ERROR_BADDB) << row.label;
        Key created;
        EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, "Novo", created), ERROR_BADDB) << row.label;
        EXPECT_EQ(ReadFile(registry.path()), row.text) << row.label;
    }
}

TEST(Registry, FailedWriteLeavesTheValueAsItWas)
{
    RegistryFixture registry;
    Key key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", key), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "Relatorios", "R:\\"), ERROR_SUCCESS);
    const std::string before = ReadFile(registry.path());

    // The lock cannot be taken: a folder stands where the lock file should be.
    fs::remove(registry.folder() / "registry.reg.lock");
    // The lock file can no longer be opened for writing, so the change has to stop before the
    // registry file is touched.
    fs::create_directory(registry.folder() / "registry.reg.lock");
    EXPECT_EQ(SetText(key, "Relatorios", "X:\\"), ERROR_CANTWRITE);
    // The new text must not remain in memory either: after a failed write a reader still gets the
    // old value.
    EXPECT_EQ(Query(key, "Relatorios").bytes, WithNul("R:\\"));
    EXPECT_EQ(ReadFile(registry.path()), before);

    // The registry's folder cannot be made: a file stands where it should be.
    WriteFile(registry.folder() / "arquivo", "x");
    // A path that passes through an ordinary file. Reading treats it as a registry that is not
    // there, and only the write reports that it cannot be done.
    setenv("QK_REGISTRY", (registry.folder() / "arquivo" / "registry.reg").c_str(), 1);
    Key other;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE", other), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE", other), ERROR_CANTWRITE);
}

// ---------------------------------------------------------------------------------------------
// Other writers

TEST(Registry, SeesAnotherProcesssWriteThroughAnOpenKey)
{
    RegistryFixture registry;
    Key key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", key), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "Relatorios", "R:\\"), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "Relatorios").bytes, WithNul("R:\\"));   // read once, so a parsed copy exists

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child inherits the copy already parsed and this fixture's path. It leaves through _exit
    // so that the clean-up of the test and of gtest runs in the parent alone; otherwise the child
    // could remove files the parent still uses.
    if (child == 0) {
        HKEY other = nullptr;
        LONG error = RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", 0, KEY_ALL_ACCESS, &other);
        if (error == ERROR_SUCCESS)
            error = SetText(other, "Relatorios", "/srv/relatorios/");
        _exit(error == ERROR_SUCCESS ? 0 : 1);
    }
    int status = 0;
    // The child has to end before the query below, or the old value could be a correct answer.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The handle was opened before the other process wrote, so the copy parsed earlier must be
    // seen as out of date and the file read again.
    EXPECT_EQ(Query(key, "Relatorios").bytes, WithNul("/srv/relatorios/"));
}

TEST(Registry, ReaderNeverSeesAHalfWrittenFile)
{
    RegistryFixture registry;
    // Large enough that a file written in place would often be caught half done.
    constexpr std::size_t kBlock = 20000;
    Key key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Teste", key), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "Bloco", std::string(kBlock, 'a')), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "Fim", "sim"), ERROR_SUCCESS);   // the file's last line: a cut file lacks it

    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};
    std::atomic<int> reads{0};
    std::string failure;   // written by the reader only, read after it ends
    // Checks two things in each round: the value through the registry and the raw text of the
    // file. It notes a failure instead of asserting, and the main thread reports it after the
    // join.
    std::thread reader([&] {
        Key reading;
        if (Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Teste", reading) != ERROR_SUCCESS) {
            failure = "open failed";
            failed = true;
            return;
        }
        const std::string end = "\"Fim\"=\"sim\"\n\n";
        while (!done && !failed) {
            const Read read = Query(reading, "Bloco");
            // Each write fills the block with one letter. In a whole value the first byte that
            // differs from the first letter is the NUL at index 20000; a mix of two writes would
            // differ sooner.
            if (read.error != ERROR_SUCCESS || read.bytes.size() != kBlock + 1 ||
                read.bytes.find_first_not_of(read.bytes[0]) != kBlock) {
                failure = "inconsistent value after " + std::to_string(reads.load()) + " reads";
                failed = true;
            }
            const std::string text = ReadFile(registry.path());
            // The file must have both its header and its last line at any moment, which holds if a
            // finished file takes the old one's place in one step.
            if (text.compare(0, kHeader.size(), kHeader) != 0 || text.size() < end.size() ||
                text.compare(text.size() - end.size(), end.size(), end) != 0) {
                failure = "cut file after " + std::to_string(reads.load()) + " reads";
                failed = true;
            }
            ++reads;
        }
    });
    // The letter changes with each write, from 'a' to 'z' and round again, so two successive
    // contents are never the same.
    for (int i = 0; i < 150 && !failed; ++i)
        ASSERT_EQ(SetText(key, "Bloco", std::string(kBlock, static_cast<char>('a' + i % 26))), ERROR_SUCCESS);
    done = true;
    reader.join();
    EXPECT_EQ(failure, "");
    // Without a single read the test would have shown nothing.
    EXPECT_GT(reads.load(), 0);
}

TEST(Registry, ConcurrentWritersLoseNoChange)
{
    RegistryFixture registry;
    {
        Key key;
        ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Teste", key), ERROR_SUCCESS);
    }
    constexpr int kEach = 40;
    // Sets forty values named by its prefix, A0 to A39 for instance, through a handle of its own.
    // Each write replaces the whole file, so one made from an old reading would drop the names
    // others had just added. Failures are counted and not asserted, so the same code serves in a
    // thread and in the child process.
    auto writer = [](char prefix, std::atomic<int>& failures) {
        Key key;
        if (Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Teste", key, KEY_ALL_ACCESS) != ERROR_SUCCESS) {
            ++failures;
            return;
        }
        for (int i = 0; i < kEach; ++i) {
            const std::string name = prefix + std::to_string(i);
            if (SetNumber(key, name.c_str(), static_cast<DWORD>(i)) != ERROR_SUCCESS)
                ++failures;
        }
    };
    // The other process starts before any thread of this one, so it inherits no held lock.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Memory is not shared after the fork, so the child keeps its own count and reports it
        // through the exit code.
        std::atomic<int> childFailures{0};
        writer('C', childFailures);
        _exit(childFailures == 0 ? 0 : 1);
    }
    std::atomic<int> failures{0};
    std::thread first(writer, 'A', std::ref(failures));
    writer('B', failures);
    first.join();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failures.load(), 0);

    Key key;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Teste", key), ERROR_SUCCESS);
    // Three writers with forty names each: 120 values, and fewer if any change was lost.
    EXPECT_EQ(ValueNames(key).size(), 3u * kEach);
    // The last number of each writer is 39, which is 0x27 in the lowest byte.
    for (char prefix : {'A', 'B', 'C'})
        EXPECT_EQ(Query(key, (prefix + std::to_string(kEach - 1)).c_str()).bytes,
                  std::string("\x27\x00\x00\x00", 4));
}

// ---------------------------------------------------------------------------------------------
// The text form on its own

TEST(RegistryText, AnyCutOrDamageOfAFileParsesWithoutHarm)
{
    using namespace qk::registry;
    // One sample of each form the format has, among them hex data carried over a line, a type with
    // no name of its own and a section ending in a backslash. It must itself be sound, since the
    // damaged texts are made from it.
    const std::string file = kHeader +
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas]\n"
                             "\"Relatorios\"=\"C:\\\\QK\\\\Rel \\\"x\\\"\\\\\"\n"
                             "\"Contador\"=dword:0000000a\n"
                             "\"Bytes\"=hex:01,02,ff,\\\n  03\n"
                             "\"Pasta\"=hex(2):25,00,41,00,25,00,00,00\n"
                             "\"Tipo\"=hex(b):01,02\n"
                             "@=\"padrão\"\n\n"
                             "[HKEY_CURRENT_USER\\Software\\]\n\n";
    // Whatever the text, a tree that was read whole is written back the same way.
    auto checkStable = [](const std::string& text) {
        const RegTree tree = ParseRegistryText(text);
        // For a damaged text it is enough that parsing returns. An undamaged one must survive a
        // write and a second reading, and a second write must give the same text.
        if (tree.damaged)
            return;
        const std::string written = WriteRegistryText(tree);
        const RegTree again = ParseRegistryText(written);
        // The comparison is between the two written forms and not with the input, which may differ
        // in line breaks or in the order of its sections.
        EXPECT_FALSE(again.damaged) << text;
        EXPECT_EQ(WriteRegistryText(again), written) << text;
    };
    // Takes each beginning of the file, from the empty text to the whole.
    for (std::size_t cut = 0; cut <= file.size(); ++cut)
        checkStable(file.substr(0, cut));
    // A fixed seed gives the same 3000 texts in each run, so a failure can be repeated. The
    // arithmetic is unsigned and may wrap.
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 3000; ++round) {
        std::string text = file;
        for (int changes = 1 + next() % 4; changes > 0; --changes) {
            // The low bits of such a generator repeat after a few steps, so the lowest eight are
            // dropped before the remainder is taken. A change replaces a byte and never adds or
            // removes one, so the text is never empty here.
            const std::size_t at = (next() >> 8) % text.size();
            // Mostly characters that have a meaning in the format, with a NUL and a byte above the
            // ASCII range, so that a change is likely to hit the structure and not just a letter
            // of a name.
            const char bytes[] = {'\\', '"', '[', ']', '\n', '\r', ',', ':', '=', '@', '0', '\0', '\xff', 'x'};
            text[at] = bytes[(next() >> 8) % sizeof bytes];
        }
        checkStable(text);
    }
}
