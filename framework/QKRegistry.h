// The framework's registry key class, on the local machine or, by name, on another one,
// and the one-shot reads and writes built on it.
//
// Every member and one-shot operation returns the Win32 error code of the registry call
// (ERROR_SUCCESS 0); nothing throws and nothing is shown. Texts are Latin-1. A string
// value's text is its stored bytes up to the first NUL (all of them when there is none);
// the value's type is not checked when a string is read.
//
// Another machine's registry is connected for each Open or Create and the connection is
// closed as soon as the key is open (the key keeps working on its own).
#pragma once

#include "platform/registry/Registry.h"

#include <string>
#include <vector>

class CQKRegistry {
public:
    CQKRegistry() = default;
    explicit CQKRegistry(HKEY key) : m_key(key) {}
    // The registry of the named machine; empty or absent = the local machine.
    explicit CQKRegistry(const char* machine) : m_machine(machine ? machine : "") {}
    ~CQKRegistry() { Close(); }
    CQKRegistry(const CQKRegistry&) = delete;
    CQKRegistry& operator=(const CQKRegistry&) = delete;

    // Forgets the key without closing it; writeEmpty TRUE, the local machine.
    void Reset();

    // The root to open keys under: the root itself on the local machine, else the machine's
    // root (a handle the caller closes when it differs from root).
    LONG ConnectRoot(HKEY root, HKEY* rootToUse) const;

    // Closes the key held, then opens subkey read only, or with the rights to set values
    // and create subkeys when writable.
    LONG Open(HKEY root, const char* subkey, BOOL writable = FALSE);
    LONG OpenLocalMachine(const char* subkey);
    // "Software\QK Sistemas\" + name under HKEY_CURRENT_USER / HKEY_LOCAL_MACHINE.
    LONG OpenUser(const char* name, BOOL writable = FALSE);
    LONG OpenMachine(const char* name, BOOL writable = FALSE);
    // Creates or opens subkey with every right.
    LONG Create(HKEY root, const char* subkey);
    LONG CreateUser(const char* name);
    LONG CreateMachine(const char* name);
    // Closes the key unless it is none or a predefined root key; the key becomes none.
    void Close();

    DWORD GetSubKeyCount() const;   // 0 when the key cannot tell
    DWORD GetValueCount() const;
    LONG DeleteKey(const char* name);
    LONG DeleteValue(const char* name);
    void DeleteAllValues();
    // The names of the subkeys / values in enumeration order; a slot whose name cannot be
    // read stays empty; an empty array when the key cannot tell how many there are.
    void EnumSubKeys(std::vector<std::string>& names) const;
    void EnumValues(std::vector<std::string>& names) const;

    // The value's four bytes; the default when it cannot be read.
    DWORD QueryDWORD(const char* name, DWORD defaultValue = 0) const;
    // The value's text (REG_EXPAND_SZ expanded when asked); the default (or an empty text
    // when none) when the value is missing, an empty text when it cannot be read otherwise.
    std::string QueryString(const char* name, const char* defaultValue = nullptr, BOOL expand = FALSE) const;
    DWORD QueryType(const char* name) const;   // 0 when missing
    // The raw bytes into buffer; size in: the buffer's size, out: the bytes stored.
    LONG QueryBinary(const char* name, BYTE* buffer, DWORD* size) const;

    // With writeEmpty FALSE a 0, an empty or absent text and an empty binary are not
    // written, and the call succeeds.
    LONG SetDWORD(const char* name, DWORD value);
    LONG SetString(const char* name, const char* text);
    LONG SetBinary(const char* name, const BYTE* bytes, DWORD size);

    HKEY GetKey() const { return m_key; }
    bool IsOpen() const { return m_key != nullptr; }
    // Takes a key without opening anything / gives the key up without closing it.
    void Attach(HKEY key) { m_key = key; }
    HKEY Detach();
    void SetWriteEmpty(BOOL writeEmpty) { m_writeEmpty = writeEmpty; }
    BOOL GetWriteEmpty() const { return m_writeEmpty; }

private:
    LONG OpenUnder(HKEY root, const char* subkey, BOOL create, REGSAM access);

    HKEY m_key = nullptr;
    BOOL m_writeEmpty = TRUE;
    std::string m_machine;
};

// Each builds a CQKRegistry on the machine (absent or empty: the local one), does one thing
// and closes it.
std::string QKReadRegistryString(HKEY root, const char* subkey, const char* valueName, const char* defaultValue,
                                 BOOL expand, const char* machine);
DWORD QKReadRegistryDWORD(HKEY root, const char* subkey, const char* valueName, DWORD defaultValue,
                          const char* machine);
LONG QKWriteRegistryString(HKEY root, const char* subkey, const char* valueName, const char* text,
                           const char* machine);
LONG QKWriteRegistryDWORD(HKEY root, const char* subkey, const char* valueName, DWORD value, const char* machine);
LONG QKDeleteRegistryValue(HKEY root, const char* subkey, const char* valueName, const char* machine);
// 0 when the machine's registry can be written (its key "SYSTEM" opens for writing).
LONG QKTestRemoteRegistry(const char* machine);
// The texts of the values of "HARDWARE\DEVICEMAP\SERIALCOMM" that are not empty.
void QKListSerialPorts(std::vector<std::string>& ports);

namespace qk {

// Reads a string value of an open key into texto: the Win32 error (ERROR_FILE_NOT_FOUND
// when the value is missing); texto is empty on failure.
LONG LeTextoRegistro(HKEY chave, const char* nome, std::string& texto);

}   // namespace qk
