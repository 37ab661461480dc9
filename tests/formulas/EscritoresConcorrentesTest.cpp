// Two processes append formulas to the same files at once, each taking the next code as
// writers do (the last code plus one): only the lock keeps them from reading the same last
// code or appending at the same end.
#include "ZTCPFormulasS/ArquivosFormula.h"
#include "ZTCPFormulasS/MarcaArquivo.h"

#include "tests/formulas/ProcessosFilhos.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr int FORMULAS_POR_ESCRITOR = 25;

std::string TextoDe(int escritor, int n)
{
    return "P" + std::to_string(escritor) + "-" + std::to_string(n);
}

// Runs in the child: appends its formulas, each under the lock. Exit code 0 on success.
int Escreve(const std::string& pasta, int escritor)
{
    CArquivosFormula arquivos;
    if (!arquivos.Abrir(pasta).Ok())
        return 3;
    for (int n = 0; n < FORMULAS_POR_ESCRITOR; ++n) {
        CMarcaArquivo marca;
        std::int16_t retorno = 0;
        DWORD ret_erro = 0;
        int tentativas = 0;
        while (!marca.Trava(retorno, ret_erro, pasta, 9, static_cast<WORD>(escritor))) {
            if (retorno != RF_MARCA_OCUPADA || ++tentativas > 20)
                return 4;
        }
        std::vector<RegistroFormula> registros;
        if (!arquivos.LerRegistros(registros).Ok())
            return 5;
        std::uint16_t ultimo = 0;
        for (const RegistroFormula& r : registros)
            ultimo = std::max(ultimo, r.registro.codfor);
        usleep(300);   // a writer that dawdles between reading and writing

        REG_CPFORMUL registro{};
        registro.codfor = static_cast<std::uint16_t>(ultimo + 1);
        registro.flags = MontaFlagsFormula(2, 0);
        LONGLONG posicao = 0;
        if (!arquivos.IncluirFormula(registro, TextoDe(escritor, n), posicao).Ok())
            return 6;
        if (!marca.Destrava(retorno, ret_erro))
            return 7;
    }
    return 0;
}

TEST(EscritoresConcorrentes, TwoProcessesLoseNoRecord)
{
    qk::test::HookGuard hooks;
    qk::test::TempDir dir;
    const std::string pasta = dir.str() + "/";
    // A short real wait, so that the waiting writer gets its turn soon.
    qk::platform::SetSleepHook([](DWORD) { usleep(20000); });

    const auto saidas = qk::test::ExecutaEmProcessos(2, [&](int escritor) { return Escreve(pasta, escritor); });
    EXPECT_EQ(saidas, (std::vector<int>{0, 0}));

    CArquivosFormula arquivos;
    ASSERT_TRUE(arquivos.Abrir(pasta).Ok());
    std::vector<RegistroFormula> registros;
    ASSERT_TRUE(arquivos.LerRegistros(registros).Ok());
    ASSERT_EQ(registros.size(), 2u * FORMULAS_POR_ESCRITOR);

    std::set<std::uint16_t> codigos;
    std::set<std::string> textos;
    for (const RegistroFormula& r : registros) {
        codigos.insert(r.registro.codfor);
        std::string texto;
        ASSERT_TRUE(arquivos.LerTexto(r.registro.posdes, texto).Ok());
        textos.insert(texto);
    }
    EXPECT_EQ(codigos.size(), registros.size());
    EXPECT_EQ(*codigos.begin(), 1);
    EXPECT_EQ(*codigos.rbegin(), 2 * FORMULAS_POR_ESCRITOR);
    std::set<std::string> esperados;
    for (int escritor = 1; escritor <= 2; ++escritor)
        for (int n = 0; n < FORMULAS_POR_ESCRITOR; ++n)
            esperados.insert(TextoDe(escritor, n));
    EXPECT_EQ(textos, esperados);
    EXPECT_EQ(qk::test::ReadFile(dir / "CPMarca.dat"), std::string(512, '\0'));
}

}   // namespace
