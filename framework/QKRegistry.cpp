/*
 * Wraps one registry key handle, m_key, in a class and builds one-shot reads and writes on top of
 * it. Opening and creating both end in OpenUnder, which connects to the other machine if one is
 * named, closes the key held before and stores the new one. The queries, setters and deletions
 * then work on m_key, so a key must be opened, created or attached first. The one-shot functions
 * use a local CQKRegistry, whose destructor closes the key on each way out.
 */
#include "framework/QKRegistry.h"

#include "framework/QKPath.h"

#include <cstdint>
#include <vector>

namespace {

constexpr const char* kChaveQK = "Software\\QK Sistemas\\";

bool EhRaizPredefinida(HKEY chave)
{
    const auto valor = reinterpret_cast<std::uintptr_t>(chave);
    return valor >= 0x80000000u && valor <= 0x80000006u;
}

std::string ChaveQK(const char* nome) { return qk::JuntaComSeparador(kChaveQK, nome, qk::kSeparadorChave); }

// The text of a string value's stored bytes: up to the first NUL, or all of them.
std::string TextoDosBytes(const std::vector<BYTE>& bytes, DWORD tamanho)
{
    // Built with an explicit length because stored registry text need not end in NUL. The size
    // must not exceed the bytes held.
    std::string texto(reinterpret_cast<const char*>(bytes.data()), tamanho);
    if (const auto nul = texto.find('\0'); nul != std::string::npos)
        texto.erase(nul);
    return texto;
}

// The names of a key's subkeys or values in enumeration order: the array sized to their
// count, a slot whose name cannot be read left empty; empty when the key cannot tell.
void ListaNomes(HKEY chave, bool subchaves, std::vector<std::string>& nomes)
{
    nomes.clear();
    DWORD quantidade = 0;
    DWORD maiorNome = 0;
    // Both calls ask for a count and the longest name, but RegQueryInfoKey reports them in
    // different argument positions for subkeys and for values.
    const LONG erro = subchaves ? RegQueryInfoKey(chave, nullptr, nullptr, nullptr, &quantidade, &maiorNome, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr)
                                : RegQueryInfoKey(chave, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  &quantidade, &maiorNome, nullptr, nullptr, nullptr);
    if (erro != ERROR_SUCCESS)
        return;
    nomes.resize(quantidade);
    // The longest length reported leaves out the terminator, hence one more: a longest name of 8
    // characters needs 9 bytes.
    std::vector<char> nome(maiorNome + 1u);
    for (DWORD i = 0; i < quantidade; ++i) {
        // Set again on each turn, since the call replaces the buffer size with the length of the
        // name it read. Without this, a short name would shrink the room for the next one.
        DWORD tamanho = static_cast<DWORD>(nome.size());
        const LONG lido = subchaves ? RegEnumKeyEx(chave, i, nome.data(), &tamanho, nullptr, nullptr, nullptr, nullptr)
                                    : RegEnumValue(chave, i, nome.data(), &tamanho, nullptr, nullptr, nullptr, nullptr);
        if (lido == ERROR_SUCCESS)
            nomes[i].assign(nome.data(), tamanho);
    }
}

// The root of a remote machine's registry, closed when it goes out of scope.
class RaizConectada {
public:
    RaizConectada(HKEY raiz, HKEY usada) : raiz_(raiz), usada_(usada) {}
    ~RaizConectada()
    {
        // On the local machine both handles are the same root, which was not opened here and so is
        // not closed.
        if (usada_ && usada_ != raiz_)
            RegCloseKey(usada_);
    }
    RaizConectada(const RaizConectada&) = delete;
    RaizConectada& operator=(const RaizConectada&) = delete;

private:
    HKEY raiz_;
    HKEY usada_;
};

}   // namespace

LONG qk::LeTextoRegistro(HKEY chave, const char* nome, std::string& texto)
{
    texto.clear();
    DWORD tipo = 0;
    DWORD tamanho = 0;
    // With no buffer, this call only reports the type and the size in bytes.
    LONG erro = RegQueryValueEx(chave, nome, nullptr, &tipo, nullptr, &tamanho);
    if (erro != ERROR_SUCCESS)
        return erro;
    // The extra byte keeps the buffer pointer non-null for a value of size 0, so the second call
    // is still a read. If the value grows between the two calls, the read fails and the text stays
    // empty.
    std::vector<BYTE> bytes(tamanho + 1u);
    erro = RegQueryValueEx(chave, nome, nullptr, &tipo, bytes.data(), &tamanho);
    if (erro == ERROR_SUCCESS)
        texto = TextoDosBytes(bytes, tamanho);
    return erro;
}

void CQKRegistry::Reset()
{
    // The handle is dropped without RegCloseKey, so a key that is still needed or must be closed
    // has to be taken with Detach or closed beforehand.
    m_key = nullptr;
    m_writeEmpty = TRUE;
    m_machine.clear();
}

LONG CQKRegistry::ConnectRoot(HKEY root, HKEY* rootToUse) const
{
    if (!rootToUse)
        return ERROR_INVALID_PARAMETER;
    *rootToUse = root;
    if (m_machine.empty())
        return ERROR_SUCCESS;
    return RegConnectRegistry(m_machine.c_str(), root, rootToUse);
}

LONG CQKRegistry::OpenUnder(HKEY root, const char* subkey, BOOL create, REGSAM access)
{
    // The connection comes before Close, so when the machine cannot be reached the object still
    // holds its former key. Past that point the former key is closed even if the new one fails to
    // open.
    HKEY raiz = nullptr;
    if (const LONG erro = ConnectRoot(root, &raiz); erro != ERROR_SUCCESS)
        return erro;
    // Destroyed after the return expression has run, so the remote root stays connected until the
    // key under it is open.
    RaizConectada conexao(root, raiz);
    Close();
    if (create) {
        DWORD disposicao = 0;
        // RegCreateKeyEx needs a subkey text, so an absent one becomes empty; RegOpenKeyEx below
        // takes null for the root itself.
        return RegCreateKeyEx(raiz, subkey ? subkey : "", 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                              &m_key, &disposicao);
    }
    return RegOpenKeyEx(raiz, subkey, 0, access, &m_key);
}

LONG CQKRegistry::Open(HKEY root, const char* subkey, BOOL writable)
{
    // KEY_SET_VALUE also covers deleting values, which QKDeleteRegistryValue relies on.
    return OpenUnder(root, subkey, FALSE, writable ? KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE : KEY_READ);
}

LONG CQKRegistry::OpenLocalMachine(const char* subkey) { return Open(HKEY_LOCAL_MACHINE, subkey, FALSE); }

LONG CQKRegistry::OpenUser(const char* name, BOOL writable)
{
    // The temporary text from ChaveQK lives until the end of the full expression, so its pointer
    // stays valid throughout Open.
    return Open(HKEY_CURRENT_USER, ChaveQK(name).c_str(), writable);
}

LONG CQKRegistry::OpenMachine(const char* name, BOOL writable)
{
    return Open(HKEY_LOCAL_MACHINE, ChaveQK(name).c_str(), writable);
}

LONG CQKRegistry::Create(HKEY root, const char* subkey) { return OpenUnder(root, subkey, TRUE, KEY_ALL_ACCESS); }

LONG CQKRegistry::CreateUser(const char* name) { return Create(HKEY_CURRENT_USER, ChaveQK(name).c_str()); }

LONG CQKRegistry::CreateMachine(const char* name) { return Create(HKEY_LOCAL_MACHINE, ChaveQK(name).c_str()); }

void CQKRegistry::Close()
{
    if (m_key && !EhRaizPredefinida(m_key)) {
        RegCloseKey(m_key);
        // Cleared so that a second Close, or the destructor after an explicit one, does nothing.
        m_key = nullptr;
    }
    // A predefined root key stays held: it is never closed.
}

DWORD CQKRegistry::GetSubKeyCount() const
{
    DWORD subchaves = 0;
    if (RegQueryInfoKey(m_key, nullptr, nullptr, nullptr, &subchaves, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return subchaves;
}

DWORD CQKRegistry::GetValueCount() const
{
    DWORD valores = 0;
    if (RegQueryInfoKey(m_key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valores, nullptr, nullptr,
                        nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return valores;
}

// RegDeleteKey refuses a key that still has subkeys; those have to be deleted first.
LONG CQKRegistry::DeleteKey(const char* name) { return RegDeleteKey(m_key, name); }

LONG CQKRegistry::DeleteValue(const char* name) { return RegDeleteValue(m_key, name); }

void CQKRegistry::DeleteAllValues()
{
    // The names are collected before anything is deleted, because each deletion shifts the indexes
    // that enumeration goes by.
    std::vector<std::string> nomes;
    EnumValues(nomes);
    for (const auto& nome : nomes)
        DeleteValue(nome.c_str());
}

void CQKRegistry::EnumSubKeys(std::vector<std::string>& names) const { ListaNomes(m_key, true, names); }

void CQKRegistry::EnumValues(std::vector<std::string>& names) const { ListaNomes(m_key, false, names); }

DWORD CQKRegistry::QueryDWORD(const char* name, DWORD defaultValue) const
{
    // Starts at 0 so that a value stored in fewer than four bytes leaves the rest zero. One stored
    // in more does not fit, the call fails and the default is returned. The type is not checked.
    DWORD valor = 0;
    DWORD tamanho = sizeof valor;
    if (RegQueryValueEx(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&valor), &tamanho) != ERROR_SUCCESS)
        return defaultValue;
    return valor;
}

std::string CQKRegistry::QueryString(const char* name, const char* defaultValue, BOOL expand) const
{
    std::string texto;
    const LONG erro = qk::LeTextoRegistro(m_key, name, texto);
    if (erro == ERROR_FILE_NOT_FOUND && defaultValue)
        return defaultValue;
    // The type is queried only when expansion was asked for and the read succeeded; other types
    // come back as stored.
    if (erro == ERROR_SUCCESS && expand && QueryType(name) == REG_EXPAND_SZ)
        return qk::registry::ExpandEnvironment(texto);
    return texto;
}

DWORD CQKRegistry::QueryType(const char* name) const
{
    DWORD tipo = 0;
    if (RegQueryValueEx(m_key, name, nullptr, &tipo, nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return tipo;
}

LONG CQKRegistry::QueryBinary(const char* name, BYTE* buffer, DWORD* size) const
{
    // A null buffer asks only for the size. When the buffer is too small the result is
    // ERROR_MORE_DATA and size holds the bytes needed.
    return RegQueryValueEx(m_key, name, nullptr, nullptr, buffer, size);
}

LONG CQKRegistry::SetDWORD(const char* name, DWORD value)
{
    // Skipping leaves the registry as it was: a stored 5 remains 5 after a skipped write of 0.
    if (!m_writeEmpty && value == 0)
        return ERROR_SUCCESS;
    return RegSetValueEx(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG CQKRegistry::SetString(const char* name, const char* text)
{
    if (!text)
        text = "";
    if (!m_writeEmpty && !*text)
        return ERROR_SUCCESS;
    const std::string texto = text;
    // The terminator is stored too, so "abc" takes 4 bytes and an empty text takes 1.
    return RegSetValueEx(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(texto.c_str()),
                         static_cast<DWORD>(texto.size() + 1));
}

LONG CQKRegistry::SetBinary(const char* name, const BYTE* bytes, DWORD size)
{
    if (!m_writeEmpty && size == 0)
        return ERROR_SUCCESS;
    return RegSetValueEx(m_key, name, 0, REG_BINARY, bytes, size);
}

HKEY CQKRegistry::Detach()
{
    // Ownership passes to the caller; with m_key empty, the destructor has nothing left to close.
    HKEY chave = m_key;
    m_key = nullptr;
    return chave;
}

std::string QKReadRegistryString(HKEY root, const char* subkey, const char* valueName, const char* defaultValue,
                                 BOOL expand, const char* machine)
{
    CQKRegistry chave(machine);
    // Here a failed open gives the default whatever the error, while QueryString gives it only for
    // a missing value. The null test is needed because a std::string cannot be built from a null
    // pointer.
    if (chave.Open(root, subkey, FALSE) != ERROR_SUCCESS)
        return defaultValue ? defaultValue : "";
    return chave.QueryString(valueName, defaultValue, expand);
}

DWORD QKReadRegistryDWORD(HKEY root, const char* subkey, const char* valueName, DWORD defaultValue,
                          const char* machine)
{
    CQKRegistry chave(machine);
    if (chave.Open(root, subkey, FALSE) != ERROR_SUCCESS)
        return defaultValue;
    return chave.QueryDWORD(valueName, defaultValue);
}

LONG QKWriteRegistryString(HKEY root, const char* subkey, const char* valueName, const char* text,
                           const char* machine)
{
    CQKRegistry chave(machine);
    if (const LONG erro = chave.Create(root, subkey); erro != ERROR_SUCCESS)
        return erro;
    return chave.SetString(valueName, text);
}

LONG QKWriteRegistryDWORD(HKEY root, const char* subkey, const char* valueName, DWORD value, const char* machine)
{
    CQKRegistry chave(machine);
    if (const LONG erro = chave.Create(root, subkey); erro != ERROR_SUCCESS)
        return erro;
    // A new object has writeEmpty TRUE, so a value of 0 is written as well.
    return chave.SetDWORD(valueName, value);
}

LONG QKDeleteRegistryValue(HKEY root, const char* subkey, const char* valueName, const char* machine)
{
    CQKRegistry chave(machine);
    // Opened, not created: deleting from a missing key returns the error and leaves no empty key
    // behind.
    if (const LONG erro = chave.Open(root, subkey, TRUE); erro != ERROR_SUCCESS)
        return erro;
    return chave.DeleteValue(valueName);
}

LONG QKTestRemoteRegistry(const char* machine)
{
    HKEY raiz = nullptr;
    if (const LONG erro = RegConnectRegistry(machine, HKEY_LOCAL_MACHINE, &raiz); erro != ERROR_SUCCESS)
        return erro;
    RaizConectada conexao(HKEY_LOCAL_MACHINE, raiz);
    HKEY sistema = nullptr;
    // Opening with write rights is the whole test; no value is changed and the key is closed at
    // once.
    const LONG erro = RegOpenKeyEx(raiz, "SYSTEM", 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &sistema);
    if (erro == ERROR_SUCCESS)
        RegCloseKey(sistema);
    return erro;
}

void QKListSerialPorts(std::vector<std::string>& ports)
{
    ports.clear();
    CQKRegistry chave;
    if (chave.OpenLocalMachine("HARDWARE\\DEVICEMAP\\SERIALCOMM") != ERROR_SUCCESS)
        return;
    std::vector<std::string> nomes;
    chave.EnumValues(nomes);
    for (const auto& nome : nomes) {
        // The port's name, such as COM1, is the data of the value; the value's own name is that of
        // the device.
        std::string porta = chave.QueryString(nome.c_str());
        if (!porta.empty())
            ports.push_back(std::move(porta));
    }
}
