// A company of the tests: its registry entry (QK_REGISTRY of the test's own), its data
// folder with a suite.db holding every record table, and the stand-ins registered.
#pragma once

#include "TestSupport.h"
#include "platform/com/Com.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

struct sqlite3;

namespace qk::test {

// Writes a string value of HKLM.
void GravaRegistro(const std::string& chave, const char* nome, const std::string& valor);

// The value of type T at `offset` of a record.
template <class T>
T Em(const void* registro, std::size_t offset)
{
    T valor;
    std::memcpy(&valor, static_cast<const std::uint8_t*>(registro) + offset, sizeof valor);
    return valor;
}

// The zero-terminated text at `offset` (at most `largura` bytes).
std::string TextoEm(const void* registro, std::size_t offset, std::size_t largura = 256);

class EmpresaTeste : public ::testing::Test {
protected:
    static constexpr const char* kEmpresa = "TESTE";

    EmpresaTeste();
    ~EmpresaTeste() override;

    // Runs SQL on the company's database; the test's Latin-1 texts are stored as UTF-8.
    void Sql(const std::string& latin1);

    // A new stand-in of the class, asked for its interface (S_OK expected).
    template <class I>
    com::ComPtr<I> Cria(const CLSID& clsid)
    {
        com::ComPtr<I> objeto;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, I::iid, objeto.ReleaseAndGetVoidAddress()), S_OK);
        return objeto;
    }

    // A stand-in of the class opened for the test's company with its std open.
    template <class I>
    com::ComPtr<I> Aberto(const CLSID& clsid)
    {
        auto objeto = Cria<I>(clsid);
        if (objeto) {
            Bstr empresa(kEmpresa);
            EXPECT_EQ(objeto->Abre(empresa, 1, 0), S_OK);
        }
        return objeto;
    }

    const std::filesystem::path& Pasta() const { return pasta_.path(); }

private:
    RegistryFixture registro_;
    TempDir pasta_;
    sqlite3* banco_ = nullptr;
};

}   // namespace qk::test
