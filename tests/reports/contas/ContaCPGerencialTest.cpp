// The bindings of asset-chart accounts to managerial accounts (report 36) through a whole
// request over a company database made for each test.
#include "RequisicaoTeste.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IVinculosGerenciais.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <optional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

std::string LayoutContaCPGerencial()
{
    return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 10) +
           ItemLayoutTeste(302, 1, 15, 11, 12) + TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(351, 2, 6, 11, 8) +
           ItemLayoutTeste(352, 2, 15, 11, 12) + TextoLayoutTeste(3, "3>", 3, 1) + ItemLayoutTeste(351, 3, 8, 11, 8) +
           ItemLayoutTeste(352, 3, 17, 11, 12);
}

// Managerial accounts 3, 5, 7 and 9; Plano Patrimonial accounts 1, 10, 11 and 4294967295 on
// accounting accounts 4, 5, 6 and 7.
class ContaCPGerencial : public RequisicaoTeste {
protected:
    ContaCPGerencial()
    {
        Relatorio(36, LayoutContaCPGerencial());
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Descricao, Tipo) VALUES "
            "('G', 3, '01.003', 'Três', 'A'), ('G', 5, '01.005', 'Cinco', 'A'), ('G', 7, '01.007', 'Sete', 'A'), "
            "('G', 9, '01.009', 'Nove', 'A'), "
            "('C', 4, '1.2.3.01', 'Terrenos', 'A'), ('C', 5, '1.2.3.02', 'Edificações', 'A'), "
            "('C', 6, '1.2.3.03', 'Máquinas', 'A'), ('C', 7, '1.2.3.04', 'Veículos', 'A')");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, IdContaContabil) VALUES (10, 4), (11, 5), (1, 6), "
            "(4294967295, 7)");
    }

    // Bindings (Plano Patrimonial account, first managerial account, second managerial
    // account) in the server's order.
    void Vinculos(const std::vector<std::array<std::uint32_t, 3>>& vinculos)
    {
        int ordem = 0;
        for (const auto& [patrimonial, gerencial1, gerencial2] : vinculos) {
            ++ordem;
            Sql("INSERT INTO RegVinculoGerencial (Ordem, Id, ContaPatrimonial, ContaGerencial1, ContaGerencial2) "
                "VALUES (" +
                std::to_string(ordem) + ", " + std::to_string(100 + ordem) + ", " + std::to_string(patrimonial) +
                ", " + std::to_string(gerencial1) + ", " + std::to_string(gerencial2) + ")");
        }
    }

    void Lista(std::uint8_t tipo, const std::vector<std::uint32_t>& ids)
    {
        std::vector<std::uint32_t> copia = ids;
        ASSERT_EQ(gerador_->SetPonteiros(tipo, static_cast<std::uint32_t>(copia.size()),
                                         copia.empty() ? nullptr : copia.data()),
                  S_OK);
    }
};

// The Part's example, stored out of order: sorted, each level printed where its id changes.
const std::vector<std::array<std::uint32_t, 3>> kExemplo = {{11, 7, 3}, {10, 9, 3}, {10, 7, 5}, {10, 7, 3}};
const std::vector<std::string> kExemploImpresso = {
    "1> 1.2.3.01   Terrenos", "2>   01.007   Sete", "3>     01.003   Três", "3>     01.005   Cinco",
    "2>   01.009   Nove",     "3>     01.003   Três", "1> 1.2.3.02   Edificações", "2>   01.007   Sete",
    "3>     01.003   Três",
};

TEST_F(ContaCPGerencial, ThreeLevelsSortedAndPrintedWhereTheirIdChanges)
{
    Vinculos(kExemplo);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Marcadas(r.impresso), kExemploImpresso);
}

struct CasoVinculos {
    const char* nome;
    std::vector<std::array<std::uint32_t, 3>> vinculos;
    std::vector<std::pair<std::uint8_t, std::vector<std::uint32_t>>> listas;
    std::vector<std::string> esperado;
};
void PrintTo(const CasoVinculos& c, std::ostream* os)
{
    *os << c.nome;
}

class VinculosEscolhidos : public ContaCPGerencial, public ::testing::WithParamInterface<CasoVinculos> {};

TEST_P(VinculosEscolhidos, PrintsTheKeptBindings)
{
    Vinculos(GetParam().vinculos);
    for (const auto& [tipo, ids] : GetParam().listas)
        Lista(tipo, ids);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Marcadas(r.impresso), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, VinculosEscolhidos,
    ::testing::Values(
        CasoVinculos{"noBindings", {}, {}, {}},
        // A kind-5 list of 7 keeps the bindings whose first managerial account is 7.
        CasoVinculos{"firstManagerialList",
                     kExemplo,
                     {{5, {7}}},
                     {"1> 1.2.3.01   Terrenos", "2>   01.007   Sete", "3>     01.003   Três", "3>     01.005   Cinco",
                      "1> 1.2.3.02   Edificações", "2>   01.007   Sete", "3>     01.003   Três"}},
        CasoVinculos{"secondManagerialList",
                     kExemplo,
                     {{3, {5}}},
                     {"1> 1.2.3.01   Terrenos", "2>   01.007   Sete", "3>     01.005   Cinco"}},
        CasoVinculos{"assetChartList",
                     kExemplo,
                     {{1, {11, 99}}},
                     {"1> 1.2.3.02   Edificações", "2>   01.007   Sete", "3>     01.003   Três"}},
        // A kind-1 list passed with no ids keeps nothing.
        CasoVinculos{"emptyAssetChartList", kExemplo, {{1, {}}}, {}},
        // Ids compare unsigned: 4294967295 after 1.
        CasoVinculos{"unsignedIds",
                     {{4294967295u, 7, 3}, {1, 7, 3}},
                     {},
                     {"1> 1.2.3.03   Máquinas", "2>   01.007   Sete", "3>     01.003   Três",
                      "1> 1.2.3.04   Veículos", "2>   01.007   Sete", "3>     01.003   Três"}},
        // Id 0 prints no band of its level; the levels below still print.
        CasoVinculos{"zeroIds",
                     {{0, 7, 3}, {10, 0, 5}, {10, 9, 0}},
                     {},
                     {"2>   01.007   Sete", "3>     01.003   Três", "1> 1.2.3.01   Terrenos", "3>     01.005   Cinco",
                      "2>   01.009   Nove"}},
        // Two equal bindings print the second account twice.
        CasoVinculos{"equalBindings",
                     {{10, 7, 3}, {10, 7, 3}},
                     {},
                     {"1> 1.2.3.01   Terrenos", "2>   01.007   Sete", "3>     01.003   Três", "3>     01.003   Três"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// An account that cannot be read ends the run: false, the output not ended.
TEST_F(ContaCPGerencial, AnUnreadableAccountEndsTheRun)
{
    for (const std::uint32_t ausente : {12u, 77u}) {
        Sql("DELETE FROM RegVinculoGerencial");
        // 12: a Plano Patrimonial account the chart lacks; 77: a managerial account.
        Vinculos({{10, 7, 3}, ausente == 12 ? std::array<std::uint32_t, 3>{12, 7, 3}
                                             : std::array<std::uint32_t, 3>{10, 9, ausente}});
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 0);
        EXPECT_EQ(r.impresso.find("Rodapé"), std::string::npos) << "the output is not ended";
    }
}

// A failed read of the bindings ends the run: false; the item set is closed all the same.
TEST_F(ContaCPGerencial, AFailedBindingReadIsFalseAndClosesTheItemSet)
{
    Vinculos(kExemplo);
    suite::InjectCallFailure(CLSID_VinculosGerenciais, 12, 1, E_FAIL);
    // The close is seen by its injected answer being used up.
    suite::InjectCallFailure(CLSID_VinculosGerenciais, 5, 1, E_ABORT);
    EXPECT_EQ(Imprime().lImpressaoOk, 0);
    HRESULT restante = S_OK;
    EXPECT_FALSE(suite::ProximaFalhaInjetada(CLSID_VinculosGerenciais, 5, restante));
    suite::ClearCallFailures();
}

// A negative close of the item set: false.
TEST_F(ContaCPGerencial, AFailedCloseIsFalse)
{
    Vinculos(kExemplo);
    suite::InjectCallFailure(CLSID_VinculosGerenciais, 5, 1, E_FAIL);
    EXPECT_EQ(Imprime().lImpressaoOk, 0);
    suite::ClearCallFailures();
}

// A server that cannot be created or opened: false, nothing printed, no report error number.
TEST_F(ContaCPGerencial, AServerThatCannotBeReachedIsFalseWithNothingPrinted)
{
    Vinculos(kExemplo);
    for (const CLSID* clsid : {&CLSID_PlanoPatrimonial, &CLSID_VinculosGerenciais}) {
        com::InjectCreateFailure(*clsid, 1, REGDB_E_CLASSNOTREG);
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 0);
        EXPECT_EQ(r.impresso, "");
        EXPECT_EQ(nErroRelatorio, 0);
    }
    suite::InjectCallFailure(CLSID_VinculosGerenciais, 3, 1, E_FAIL);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(r.impresso, "");
    suite::ClearCallFailures();
}

}   // namespace
}   // namespace qk::test
