// The demo company for the asset listings' golden pages: seeded by qk-seed-demo into a folder
// of the test and made the request's company, with the values of December 2024 calculated and
// the value bases VO and AD; ConfereDemo prints a layout and compares its pages (in UTF-8,
// byte for byte, trailing blanks included) with a file of the tests' data folder. QK_GRAVA_PAGINAS=FOLDER writes
// the pages printed there.
#pragma once

#include "RequisicaoTeste.h"

#include "tests/support/ProgramasServidores.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

namespace qk::test {

// The demo company seeded into a folder of the test, the request's company.
class ListagemDemo : public RequisicaoTeste {
protected:
    ListagemDemo()
    {
        EXPECT_EQ(ExecutaPrograma(QK_SEED_DEMO, {demo_.str()}, std::chrono::seconds(120)), 0);
        GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\DEMO", "CP", demo_.str());
        CopyFixedText(parametros_.sEmpresa, "DEMO");
        // The values of December 2024 calculated, the value bases VO and AD.
        filtro_.DT_CALCULO = 12 * (2024 - 1848) + 12;
        filtro_.calcul = 1;
        filtro_.valori = 1;
        filtro_.adicao = 1;
    }

    // The listing of `layout` with the request so far, against the golden pages `arquivo`.
    void ConfereDemo(const std::string& texto, std::uint16_t ordem, const std::string& arquivo)
    {
        filtro_.ordem_quebra = ordem;
        Relatorio(11, texto);
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
        const std::string obtido = platform::Latin1ToUtf8(r.impresso);
        if (const char* pasta = std::getenv("QK_GRAVA_PAGINAS"))
            WriteFile(std::filesystem::path(pasta) / arquivo, obtido);
        EXPECT_EQ(obtido, ReadFile(std::filesystem::path(QK_TEST_DATA_DIR) / arquivo)) << arquivo;
    }

    TempDir demo_;
};

}   // namespace qk::test
