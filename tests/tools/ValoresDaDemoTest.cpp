// What the demo company and a generated one (qk-seed-demo --bens) print of their assets'
// calculated values, as a user prints the demo's request files with the client: the currency
// report's converted values, the movements by location, the values by location of January 2023
// and transactions whose histories fit their kind.
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/RelatorioImpresso.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qk::test {
namespace {

using namespace std::chrono_literals;

// A company seeded into a folder of its own (`opcoes`: the seeder's further options) with the
// report server and the formula store registered in the test's registry.
class EmpresaSemeada {
public:
    explicit EmpresaSemeada(const std::vector<std::string>& opcoes)
    {
        EXPECT_EQ(ExecutaPrograma(QK_ZTCPGERADORS, {"-RegServer"}), 0);
        std::filesystem::create_directories(pasta_ / "dados");
        std::filesystem::create_directories(pasta_ / "relatorios");
        std::vector<std::string> argumentos{(pasta_ / "dados").string(), "--relatorios",
                                            (pasta_ / "relatorios").string()};
        argumentos.insert(argumentos.end(), opcoes.begin(), opcoes.end());
        EXPECT_EQ(ExecutaPrograma(QK_SEED_DEMO, argumentos, 120s, {{}, "/dev/null"}), 0);
        EXPECT_EQ(ExecutaPrograma(QK_ZTCPFORMULASS, {"-RegServer"}), 0);
    }
    ~EmpresaSemeada() { EncerraServidores(QK_ZTCPFORMULASS, "QK_RUNTIME_DIR=" + gerador_.runtime()); }

    // The report of the demo's request file `pedido`, as the client prints it.
    std::string Imprime(const std::string& pedido)
    {
        const auto saida = pasta_ / "saida.txt";
        EXPECT_EQ(ExecutaPrograma(QK_RELATORIO, {(pasta_ / "relatorios" / pedido).string()}, 120s,
                                  {saida, pasta_ / "erros.txt"}),
                  0)
            << pedido << ": " << ReadFile(pasta_ / "erros.txt");
        return ReadFile(saida);
    }

private:
    AmbienteServidor gerador_{QK_ZTCPGERADORS};
    TempDir pasta_;
};

using qk::test::Linhas;

// The numbers of a printed line, blanks between them made single.
std::string Numeros(const std::string& linha)
{
    static const std::regex numero(R"(-?[0-9.]+,[0-9]{2})");
    std::string numeros;
    for (auto i = std::sregex_iterator(linha.begin(), linha.end(), numero); i != std::sregex_iterator(); ++i)
        numeros += (numeros.empty() ? "" : " ") + i->str();
    return numeros;
}

// Report 14 on the demo: an asset's line gives its value and accumulated depreciation in R$,
// then each currency's value (the value over the currency's index of the asset's day) and its
// accumulated depreciation there. The gauges bought on 21/03/2021 (the dollar at 3,3313, the euro
// at 3,9584, the UFIR its default 0,8287), worth 7.770,00 since 2.100,00 of them were written
// off in February 2024 with their share of the depreciation, and the fixture bought on
// 01/08/2022, a day the UFIR series holds (1,0283); a partial write-off's or sale's line gives the
// value of the part that left and the depreciation it took.
TEST(ValoresDaDemo, TheCurrencyReportConvertsTheValueAndTheAccumulatedDepreciation)
{
    EmpresaSemeada demo({});
    const auto linhas = Linhas(demo.Imprime("CP0014Moedas.pedido"));
    struct Caso {
        const char* bem;
        const char* numeros;   // value, accumulated, dollar, its depreciation, euro, its depreciation
    };
    const Caso casos[] = {
        {"  000025   VO", "7.770,00 2.978,50 2.332,42 894,09 1.962,91 752,45"},
        {"    14/02/24   Baixa Parcial", "2.100,00 612,50"},
        // The robot after the sale of its spare gripper in September 2024 (21.000,00 of its
        // 264.000,00, with its share of the 55.000,00 depreciated by August).
        {"  000039   VO", "243.000,00 58.725,00 69.813,54 16.871,63 58.447,18 14.124,75"},
        {"    12/09/24   Venda Parcial", "21.000,00 4.375,00"},
        {"  000040   VO", "18.400,00 4.446,67 5.286,29 1.277,52 4.425,63 1.069,53"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.bem);
        std::vector<std::string> achadas;
        for (const std::string& linha : linhas)
            if (linha.rfind(caso.bem, 0) == 0)
                achadas.push_back(Numeros(linha));
        EXPECT_EQ(achadas, std::vector<std::string>{caso.numeros});
    }
}

// A generated company prints what the demo prints: its assets' values by location in January
// 2023 (report 12: every location's total holds a value), movements of 2024 by location (report
// 37), and histories of its transactions' kinds (a split is no write-off) in the movement lines
// of report 14.
TEST(ValoresDaDemo, AGeneratedCompanyPrintsFiguresOfTheDemosKind)
{
    EmpresaSemeada gerada({"--bens", "1500"});

    int locais = 0;
    for (const std::string& linha : Linhas(gerada.Imprime("CP0012BensLocal.pedido"))) {
        if (linha.rfind("*** Total do Local", 0) != 0)
            continue;
        ++locais;
        EXPECT_NE(Numeros(linha).rfind("0,00 ", 0), 0u) << linha;
    }
    EXPECT_GT(locais, 3);

    int movimentos = 0;
    static const std::regex saida(R"(^ +[0-9]{2}/[0-9]{2}/24 +[0-9]{2}:[0-9]{2}:[0-9]{2} )");
    for (const std::string& linha : Linhas(gerada.Imprime("CP0037MovBensLocal.pedido")))
        movimentos += std::regex_search(linha, saida);
    EXPECT_GT(movimentos, 20);

    struct Historico {
        const char* tipo;
        const char* texto;
    };
    const Historico historicos[] = {
        {"Baixa Parcial", "Baixa por obsol"}, {"Baixa Total", "Baixa por obsol"}, {"Venda Total", "Venda do bem"},
        {"Desmembramento", "Desmembramento do"}, {"Sa\xED" "da Transf.", "Transfer\xEAncia"},
        {"Entrada Transf", "Transfer\xEAncia"},
    };
    int conferidas = 0;
    for (const std::string& linha : Linhas(gerada.Imprime("CP0014Moedas.pedido"))) {
        for (const Historico& h : historicos) {
            const std::string tipo = platform::Latin1ToUtf8(h.tipo);
            const std::size_t onde = linha.find(tipo);
            if (onde == std::string::npos || onde > 20)
                continue;
            ++conferidas;
            EXPECT_NE(linha.find(platform::Latin1ToUtf8(h.texto), onde + tipo.size()), std::string::npos) << linha;
        }
    }
    EXPECT_GT(conferidas, 100);
}

}   // namespace
}   // namespace qk::test
