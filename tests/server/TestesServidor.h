// Helpers shared by the report server's tests: a registry value written for a test, and the
// item line of a layout file.
#pragma once

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qk::test {

// A text value under HKEY_LOCAL_MACHINE, the key created when missing (the test's registry:
// RegistryFixture). `dados` is stored as given, NULs included.
inline void GravaValor(const std::string& chave, const std::string& valor, const std::string& dados)
{
    HKEY hChave = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, chave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                             nullptr, &hChave, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(hChave, valor.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(dados.data()),
                            static_cast<DWORD>(dados.size())),
              ERROR_SUCCESS);
    RegCloseKey(hChave);
}

// A REG_DWORD value under HKEY_LOCAL_MACHINE, the key created when missing.
inline void GravaDword(const std::string& chave, const std::string& valor, DWORD numero)
{
    HKEY hChave = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, chave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                             nullptr, &hChave, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(hChave, valor.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&numero),
                            sizeof numero),
              ERROR_SUCCESS);
    RegCloseKey(hChave);
}

// A layout's "C" line: values 1 to 28 with these defaults (a literal text item), some replaced.
inline std::string LinhaC(const std::map<int, std::string>& valores = {})
{
    std::map<int, std::string> todos = {{1, "1"}, {2, "Nome"}, {4, "1"}, {5, "1"}, {7, "4"}, {24, "f1-x"}};
    for (const auto& [n, v] : valores)
        todos[n] = v;
    std::string linha = "C";
    for (int n = 1; n <= 28; ++n)
        linha += "|" + todos[n];
    return linha + "\n";
}

}   // namespace qk::test
