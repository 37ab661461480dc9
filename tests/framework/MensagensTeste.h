// A messages folder named by the registry, and every message box seen, for the tests of
// the message file and of the exceptions.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qk::test {

struct Caixa {
    std::string titulo;
    std::string texto;
    UINT estilo;
};

// A messages folder named by the registry, and every message box seen.
class Mensagens : public testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(registro_.path(), "Windows Registry Editor Version 5.00\n\n"
                                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas]\n\"Mensagens\"=\"" +
                                        pasta_.str() + "\"\n");
        qk::platform::SetMessageBoxHook([this](const std::string& titulo, const std::string& texto, UINT estilo) {
            caixas_.push_back({titulo, texto, estilo});
            return resposta_;
        });
    }

    void Arquivo(const std::string& nome, const std::string& conteudo) { WriteFile(pasta_ / nome, conteudo); }

    RegistryFixture registro_;
    TempDir pasta_;
    HookGuard ganchos_;
    std::vector<Caixa> caixas_;
    int resposta_ = IDOK;
};

}   // namespace qk::test
