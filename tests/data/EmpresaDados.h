// The company of the data layer's tests: three branches, the complementary data of two, the
// asset chart with its accounting accounts, a managerial chart, plants, locations and their
// requesters, and species; a data layer with the company's context; an error sink that
// records what it receives.
#pragma once

#include "tests/support/EmpresaTeste.h"

#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/print/Memorias.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qk::test {

// Stands in for the report's print engine as the data layer's error sink.
struct ImpressaoTeste {
    struct Erro {
        std::int16_t numero;
        HRESULT resultado;
        std::string texto;
        std::int32_t linha;
        std::string fonte;
    };
    std::vector<Erro> erros;

    void GravaErro(std::int16_t numero, HRESULT resultado, const char* texto, std::int32_t linha, const char* fonte)
    {
        erros.push_back({numero, resultado, texto ? texto : "", linha, fonte ? fonte : ""});
    }
};

class EmpresaDados : public EmpresaTeste {
protected:
    static constexpr WORD kUsuario = 5;

    EmpresaDados();

    // The request context of the test's company (user kUsuario, section 3), with the
    // fixture's CMemorias.
    DEF_CONTEXTO_RELATORIO Contexto(const char* empresa = kEmpresa);
    // A data layer holding that context.
    void Prepara(CInterfaces& dados, const char* empresa = kEmpresa);

    // Keeps the branches the test's user may see (the branch access server's choice).
    void GravaFiliaisDoUsuario(const DEF_FILIAIS_ATIVAS& escolha);

    // The asset that error texts name: code "BEM-001", addition 2.
    static RegBem BemAtual();

    CMemorias memorias_;
    HookGuard hooks_;
};

}   // namespace qk::test
