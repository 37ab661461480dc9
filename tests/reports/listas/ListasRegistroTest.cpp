// The id-selected list reports (33, 34, 35) through a whole request over a company database
// made for each test.
#include "RequisicaoTeste.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IRegistrosLista.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <optional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// The charts of the three reports: managerial accounts 2 and 3, accounting accounts 4 to 6,
// Plano Patrimonial accounts 10 (accounting 4) and 20 (accounting 5).
class ListaRegistro : public RequisicaoTeste {
protected:
    ListaRegistro()
    {
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Descricao, Tipo) VALUES "
            "('G', 2, '01.001', 'Diretoria', 'A'), ('G', 3, '01.002', 'Financeiro', 'A'), "
            "('C', 4, '1.2.3.01', 'Terrenos', 'A'), ('C', 5, '1.2.3.02', 'Edificações', 'A'), "
            "('C', 6, '1.2.3.03', 'Máquinas', 'A')");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, IdContaContabil) VALUES (10, 4), (20, 5)");
    }

    // SetPonteiros of one list: none leaves it unstored.
    void Lista(std::uint8_t tipo, const std::optional<std::vector<std::uint32_t>>& ids)
    {
        if (!ids)
            return;
        std::vector<std::uint32_t> copia = *ids;
        ASSERT_EQ(gerador_->SetPonteiros(tipo, static_cast<std::uint32_t>(copia.size()),
                                         copia.empty() ? nullptr : copia.data()),
                  S_OK);
    }

    std::vector<std::string> Linhas()
    {
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
        return Marcadas(r.impresso);
    }
};

// ---- Report 33 ------------------------------------------------------------------------------

std::string LayoutListaGerencial()
{
    return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(351, 1, 4, 11, 8) +
           ItemLayoutTeste(352, 1, 13, 11, 12) + ItemLayoutTeste(3851, 1, 26, 11, 8) +
           ItemLayoutTeste(3852, 1, 35, 11, 8) + TextoLayoutTeste(99, "99>", 99, 1);
}

class ListaGerencial : public ListaRegistro {
protected:
    ListaGerencial()
    {
        Relatorio(33, LayoutListaGerencial());
        Sql("INSERT INTO RegListaGerencial (Ordem, Id, ContaGerencial, Numero2, Numero1) VALUES "
            "(1, 7, 3, -5, 1234), (2, 8, 2, 10, 20)");
    }
};

struct CasoLista {
    const char* nome;
    std::optional<std::vector<std::uint32_t>> lista;
    std::vector<std::string> esperado;
};
void PrintTo(const CasoLista& c, std::ostream* os)
{
    *os << c.nome;
}

class ListaGerencialEscolhida : public ListaGerencial, public ::testing::WithParamInterface<CasoLista> {};

// The records in the register's order; +12 into 3851 and +8 into 3852 as "%d" texts; no band 99.
TEST_P(ListaGerencialEscolhida, TheRecordsOfTheChosenManagerialAccounts)
{
    Lista(3, GetParam().lista);
    EXPECT_EQ(Linhas(), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Listas, ListaGerencialEscolhida,
    ::testing::Values(CasoLista{"absent", std::nullopt,
                                {"1> 01.002   Financeiro   1234     -5", "1> 01.001   Diretoria    20       10"}},
                      CasoLista{"empty", std::vector<std::uint32_t>{}, {}},
                      CasoLista{"partial", std::vector<std::uint32_t>{2, 99},
                                {"1> 01.001   Diretoria    20       10"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// A managerial account the chart does not have ends the run: false.
TEST_F(ListaGerencial, AFailedChartReadIsFalse)
{
    Sql("UPDATE RegListaGerencial SET ContaGerencial = 77 WHERE Id = 8");
    EXPECT_EQ(Imprime().lImpressaoOk, 0);
}

// A register that cannot be created: false, nothing printed, no report error number.
TEST_F(ListaGerencial, ARegisterThatCannotBeCreatedIsFalseWithNothingPrinted)
{
    com::InjectCreateFailure(CLSID_ListaGerencial, 1, REGDB_E_CLASSNOTREG);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(r.impresso, "");
    EXPECT_EQ(nErroRelatorio, 0);
}

// ---- Report 34 ------------------------------------------------------------------------------

std::string LayoutGerencialContabil()
{
    return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(351, 1, 4, 11, 8) +
           ItemLayoutTeste(352, 1, 13, 11, 12) + TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(301, 2, 6, 11, 10) +
           ItemLayoutTeste(302, 2, 17, 11, 12);
}

class GerencialContabil : public ListaRegistro {
protected:
    GerencialContabil()
    {
        Relatorio(34, LayoutGerencialContabil());
        Sql("INSERT INTO RegGerencialContabil (Ordem, Id, ContaGerencial, ContaContabil) VALUES "
            "(1, 1, 3, 4), (2, 2, 2, 6), (3, 3, 3, 5)");
    }
};

class GerencialContabilEscolhido : public GerencialContabil, public ::testing::WithParamInterface<CasoLista> {};

// Band 1 the managerial account, band 2 its accounting account, per record. List 3 is tested
// against the managerial account only: accounting ids 4 to 6 are not in it.
TEST_P(GerencialContabilEscolhido, ThePairsOfTheChosenManagerialAccounts)
{
    Lista(3, GetParam().lista);
    EXPECT_EQ(Linhas(), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Listas, GerencialContabilEscolhido,
    ::testing::Values(CasoLista{"absent", std::nullopt,
                                {"1> 01.002   Financeiro", "2>   1.2.3.01   Terrenos", "1> 01.001   Diretoria",
                                 "2>   1.2.3.03   Máquinas", "1> 01.002   Financeiro", "2>   1.2.3.02   Edificações"}},
                      CasoLista{"empty", std::vector<std::uint32_t>{}, {}},
                      CasoLista{"partial", std::vector<std::uint32_t>{3},
                                {"1> 01.002   Financeiro", "2>   1.2.3.01   Terrenos", "1> 01.002   Financeiro",
                                 "2>   1.2.3.02   Edificações"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// List 1 holds asset-chart ids: it selects nothing here.
TEST_F(GerencialContabil, ListOneIsNotRead)
{
    Lista(1, std::vector<std::uint32_t>{});
    EXPECT_EQ(Linhas().size(), 6u);
}

// ---- Report 35 ------------------------------------------------------------------------------

std::string LayoutContaCPContabil()
{
    return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 10) +
           ItemLayoutTeste(302, 1, 15, 11, 12) + TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(301, 2, 6, 11, 10) +
           ItemLayoutTeste(302, 2, 17, 11, 12) + demo::ItemValor(3861, "valor", "", 2, 30, 10);
}

class ContaCPContabil : public ListaRegistro {
protected:
    ContaCPContabil()
    {
        Relatorio(35, LayoutContaCPContabil());
        // Account 20's items come first in the server's order; account 10 has two links.
        Sql("INSERT INTO RegItemPlano (Ordem, Id, ContaPatrimonial, ContaContabil, Valor) VALUES "
            "(1, 5, 20, 5, 10000), (2, 6, 10, 6, 1234500), (3, 7, 10, 4, 20000)");
    }
};

class ContaCPContabilEscolhida : public ContaCPContabil, public ::testing::WithParamInterface<CasoLista> {};

// One band 1 per account in ascending account ids, its links in the server's order.
TEST_P(ContaCPContabilEscolhida, TheLinksOfTheChosenAccountsUnderTheirAccount)
{
    Lista(1, GetParam().lista);
    EXPECT_EQ(Linhas(), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Listas, ContaCPContabilEscolhida,
    ::testing::Values(CasoLista{"absent", std::nullopt,
                                {"1> 1.2.3.01   Terrenos", "2>   1.2.3.03   Máquinas         123,45",
                                 "2>   1.2.3.01   Terrenos           2,00", "1> 1.2.3.02   Edificações",
                                 "2>   1.2.3.02   Edificações        1,00"}},
                      CasoLista{"empty", std::vector<std::uint32_t>{}, {}},
                      CasoLista{"lacksAnAccount", std::vector<std::uint32_t>{20},
                                {"1> 1.2.3.02   Edificações", "2>   1.2.3.02   Edificações        1,00"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// An item the server cannot read ends the run: false.
TEST_F(ContaCPContabil, AFailedItemReadIsFalse)
{
    suite::InjectCallFailure(CLSID_ItensPlano, 13, 1, E_FAIL);
    EXPECT_EQ(Imprime().lImpressaoOk, 0);
    suite::ClearCallFailures();
}

}   // namespace
}   // namespace qk::test
