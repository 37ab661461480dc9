// The asset card as a user prints it with the client from the demo's request file. Its
// estimated end of depreciation over several periods: the end of the same asset does not depend
// on the months shown (once the last of its write-offs and sales is inside the period, the
// values of any later month lead to the same end). Its UFIR of the acquisition day.
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace qk::test {
namespace {

using namespace std::chrono_literals;

class FichaFimEstimado : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ambiente_ = std::make_unique<Ambiente>();
    }
    static void TearDownTestSuite() { ambiente_.reset(); }

    // The card printed from the demo's request file with `definicoes` (-D name=value).
    static std::string ImprimeFicha(const std::vector<std::string>& definicoes, int* codigo)
    {
        std::vector<std::string> argumentos{(ambiente_->pasta / "relatorios" / "CP0019Ficha.pedido").string()};
        for (const std::string& d : definicoes) {
            argumentos.push_back("-D");
            argumentos.push_back(d);
        }
        const auto saida = ambiente_->pasta / "ficha.txt";
        *codigo = ExecutaPrograma(QK_RELATORIO, argumentos, 60s, {saida, ambiente_->pasta / "ficha.err"});
        return ReadFile(saida);
    }

private:
    struct Ambiente {
        Ambiente()
        {
            EXPECT_EQ(ExecutaPrograma(QK_ZTCPGERADORS, {"-RegServer"}), 0);
            std::filesystem::create_directories(pasta / "dados");
            std::filesystem::create_directories(pasta / "relatorios");
            EXPECT_EQ(ExecutaPrograma(QK_SEED_DEMO, {(pasta / "dados").string(), "--relatorios",
                                                     (pasta / "relatorios").string()}),
                      0);
            EXPECT_EQ(ExecutaPrograma(QK_ZTCPFORMULASS, {"-RegServer"}), 0);
        }
        ~Ambiente() { EncerraServidores(QK_ZTCPFORMULASS, "QK_RUNTIME_DIR=" + gerador.runtime()); }
        AmbienteServidor gerador{QK_ZTCPGERADORS};
        TempDir pasta;
    };
    static inline std::unique_ptr<Ambiente> ambiente_;
};

// The dates after "Fim estimado" on the card (band 1) and "Fim estimado da depreciação" (band 4).
std::vector<std::string> FinsEstimados(const std::string& ficha)
{
    static const std::regex fim("Fim estimado[^:\n]*: *([0-9]{2}/[0-9]{2}/[0-9]{2})");
    std::vector<std::string> fins;
    for (auto i = std::sregex_iterator(ficha.begin(), ficha.end(), fim); i != std::sregex_iterator(); ++i)
        fins.push_back((*i)[1]);
    return fins;
}

// The injection moulding machine: bought in January 2025 for 480.000,00, a tenth a year, its
// last sale of a part in May; from then on 420.000,00 at 3.500,00 a month, and every month's
// values give the end of January 2035 (41.700,00 accumulated in December: 109 months left).
TEST_F(FichaFimEstimado, TheSameCardEndsInTheSameMonthWhateverThePeriodShown)
{
    struct Periodo {
        const char* de;
        const char* ate;
    };
    const Periodo periodos[] = {
        {nullptr, nullptr},   // the request's own: 01/2025 to 12/2025
        {"04/2025", "06/2025"},
        {"06/2025", "06/2025"},
        {"09/2025", "11/2025"},
    };
    for (const Periodo& p : periodos) {
        SCOPED_TRACE(p.de ? std::string(p.de) + "-" + p.ate : "the request's period");
        std::vector<std::string> definicoes;
        if (p.de)
            definicoes = {std::string("dcalde=") + p.de, std::string("dcalat=") + p.ate};
        int codigo = -1;
        const std::string ficha = ImprimeFicha(definicoes, &codigo);
        ASSERT_EQ(codigo, 0);
        EXPECT_EQ(FinsEstimados(ficha), (std::vector<std::string>{"31/01/35", "31/01/35"})) << ficha;
    }
}

// The UFIR of the acquisition day on the card: the index's value of that day where the company's
// series holds one, and 0,8287 where it holds none (before its first value, or on a day between
// its monthly values), the value the currency reports convert such days at and the demo's
// amounts in index units assume.
TEST_F(FichaFimEstimado, TheUfirOfADayTheIndexLacksIsTheFixedOne)
{
    struct Caso {
        const char* bem;   // the asset's id (SetRegistroPosicoesBens)
        const char* aquisicao;
        const char* ufir;
    };
    const Caso casos[] = {
        {"25", "01/03/21", "0,8287"},   // 000022, bought before the series' first value (2022)
        {"45", "10/01/25", "1,2009"},   // 000041, a day of the daily values of 2025
    };
    // The client writes UTF-8: the accented letters are left to the "[^:]*".
    static const std::regex ufir("Aquisi[^:]*: *([0-9/]+) *UFIR na aquisi[^:]*: *([0-9.,]+)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bem);
        int codigo = -1;
        const std::string ficha = ImprimeFicha({std::string("SetRegistroPosicoesBens=") + c.bem}, &codigo);
        ASSERT_EQ(codigo, 0);
        std::smatch achado;
        ASSERT_TRUE(std::regex_search(ficha, achado, ufir)) << ficha;
        EXPECT_EQ(achado[1], c.aquisicao);
        EXPECT_EQ(achado[2], c.ufir);
    }
}

// The card of asset 000004 (its records 6 and 7): the transfer of its addition 1 in January
// 2025 names no destination account, as the demo stores it for the audit to find. The card
// prints, that transfer's line among its transactions with its day and amount, the destination
// account empty.
TEST_F(FichaFimEstimado, ATransferWithoutDestinationAccountPrintsAsStored)
{
    int codigo = -1;
    const std::string ficha = ImprimeFicha({"SetRegistroPosicoesBens=6"}, &codigo);
    EXPECT_EQ(codigo, 0) << ficha;
    static const std::regex linha("(^|\n) *15/01/(20)?25 [^\n]* ([0-9.]+,[0-9]{2}) +([0-9.]+,[0-9]{2}) *(\n|$)");
    std::smatch achado;
    ASSERT_TRUE(std::regex_search(ficha, achado, linha)) << ficha;
    EXPECT_NE(achado[3], "0,00") << achado[0];
}

}   // namespace
}   // namespace qk::test
