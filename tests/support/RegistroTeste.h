// Reading and preparing HKEY_CLASSES_ROOT in the tests of registration, and writing a value
// under any hive.
#pragma once

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qk::test {

// A text value (nome null: the default value), or none when the key or the value is missing.
inline std::optional<std::string> ValorHKCR(const std::string& chave, const char* nome = nullptr)
{
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, chave.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return std::nullopt;
    char texto[1024] = {};
    DWORD tamanho = sizeof(texto);
    const LONG r = RegQueryValueEx(h, nome, nullptr, nullptr, reinterpret_cast<BYTE*>(texto), &tamanho);
    RegCloseKey(h);
    return r == ERROR_SUCCESS ? std::optional<std::string>(texto) : std::nullopt;
}

inline bool ExisteHKCR(const std::string& chave)
{
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, chave.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

inline void CriaHKCR(const std::string& chave)
{
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, chave.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

// Writes a value of `tipo` (its bytes as given) under `raiz`\`chave`, the key created as needed.
inline void GravaValorTipado(HKEY raiz, const std::string& chave, const char* nome, DWORD tipo, const void* dados,
                       DWORD tamanho)
{
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyEx(raiz, chave.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(h, nome, 0, tipo, static_cast<const BYTE*>(dados), tamanho), ERROR_SUCCESS);
    RegCloseKey(h);
}

inline void GravaTexto(HKEY raiz, const std::string& chave, const char* nome, const std::string& valor)
{
    GravaValorTipado(raiz, chave, nome, REG_SZ, valor.c_str(), static_cast<DWORD>(valor.size() + 1));
}

inline void GravaNumero(HKEY raiz, const std::string& chave, const char* nome, DWORD valor)
{
    GravaValorTipado(raiz, chave, nome, REG_DWORD, &valor, sizeof(valor));
}

}   // namespace qk::test
