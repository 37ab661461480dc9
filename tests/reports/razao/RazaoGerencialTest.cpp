// The managerial ledger (report 23) through whole requests over a company of the tests: the
// walk over the managerial chart's accounts and the months, the bands, the totals and the
// failures that end a run.
#include "LayoutRazaoTeste.h"
#include "RequisicaoTeste.h"

#include "framework/DiaMesAno.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ITransacoes.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <algorithm>

namespace qk::test::pedido_razao_gerencial {
namespace {

using razaoteste::kMar;
using razaoteste::kAbr;
using razaoteste::Dia;
using razaoteste::Texto;
using razaoteste::Com;
using razaoteste::RequisicaoRazao;

std::string Tipo(unsigned tipo, DWORD bits)
{
    return std::to_string(1 | (tipo << 1) | bits);
}

class RazaoGerencial : public RequisicaoRazao {
protected:
    RazaoGerencial()
    {
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 2, 'Campinas')");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial) VALUES (2, 2)");
        // The managerial chart: two analytic accounts, "Produção" (1.05) and "Administração"
        // (2.01), and a title; the asset chart holds an account the report never reads.
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('G', 21, '2.01', 'ADM', 'Administração', 'A'), ('G', 22, '1.05', 'PRD', 'Produção', 'A'), "
            "('G', 23, '1', 'ATV', 'Ativo', 'T'), ('C', 11, '0.01', 'MAQ', 'Máquinas', 'A')");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES (1, 2147483648, 11)");
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo) VALUES (1, 'B1', 1, 0), (2, 'B2', 1, 0), (3, 'B3', 1, 0)");
        // Administração, branch 1, March and April.
        Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0, Valores_7, "
            "Valores_9) VALUES (1, 21, 1, " + std::to_string(kMar) + ", 100000000, 20000000, 1000000), "
            "(1, 21, 1, " + std::to_string(kAbr) + ", 95000000, 21000000, 1000000)");
        Sql("INSERT INTO RegEntradaBem (IdCalculo, Mes, Data, Tipo, Filial, ContaPatrimonial, ContaGerencial, Valores_0) "
            "VALUES (1, " + std::to_string(kMar) + ", " + Dia(3, 3) + ", 0, 1, 1, 21, 2000000)");
        Sql("INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem, FilialOrigem, ContaPatrimonialOrigem, "
            "ContaGerencialOrigem, FilialDestino, ContaPatrimonialDestino, ContaGerencialDestino, Montantes_0, "
            "Valores_1, Valores_12) VALUES "
            // A total write-off of Administração.
            "(1, " + Dia(10, 3) + ", " + Tipo(5, 0) + ", 1, 1, 1, 21, 1, 1, 21, 0, 0, 5000000), "
            // A transfer of Produção from branch 1 to branch 2 inside the account.
            "(2, " + Dia(15, 3) + ", " + Tipo(11, 0x400) + ", 2, 1, 1, 22, 2, 1, 22, 7000000, 0, 0), "
            // A transfer that changed neither the managerial account nor the branch.
            "(3, " + Dia(16, 3) + ", " + Tipo(11, 0x200) + ", 3, 1, 1, 22, 1, 1, 21, 3000000, 0, 0), "
            // A split of Administração.
            "(4, " + Dia(20, 3) + ", " + Tipo(9, 0) + ", 1, 1, 1, 21, 1, 1, 21, 4000000, 60000, 0), "
            // A merge of Produção in April: its only movement there.
            "(5, " + Dia(2, 4) + ", " + Tipo(20, 0) + ", 3, 1, 1, 22, 1, 1, 22, 0, 0, 8000000)");
        Relatorio(23, LayoutRazaoTeste());
        std::memcpy(relatorio_.sNomeMetodo, "0023", 4);
        filtro_.datini = kMar;
        filtro_.datfim = kMar;
        filtro_.valori = 1;
    }
};

const std::vector<std::string> kMarco = {
    "1> Produção",
    "2> 03/24 Saldo do Mês Anterior                  0,00         0,00         0,00",
    "3> 15/03 Entrada por Transferência              0,00         0,00         0,00",
    "3> 15/03 Saída por Transferência                0,00         0,00         0,00",
    "D>       Valor Líquido                          0,00         0,00         0,00",
    "T> Entrada por Transferência                        0,00         0,00",
    "U>       700,00       700,00         0,00",
    "1> Administração",
    "2> 03/24 Saldo do Mês Anterior              9.800,00         0,00         0,00",
    "3> 03/03 Entrada de Bens                      200,00         0,00         0,00",
    "3> 10/03 Baixa Total                          500,00         0,00         0,00",
    "6>       Valor Corrigido                    9.500,00         0,00         0,00",
    "9>       Depreciação Acumulada              2.000,00         0,00         0,00",
    "A>       Depreciação do Mês                   100,00         0,00         0,00",
    "D>       Valor Líquido                      7.500,00         0,00         0,00",
    "T> Entrada por Transferência                      200,00       500,00",
    "U>         0,00         0,00       100,00",
    "F> Entrada por Transferência                      200,00       500,00",
    "G>       700,00       700,00       100,00",
};

// Without accounts: the managerial chart's analytic accounts in classification order; a
// transfer inside one account counts out and in, one with neither bit nowhere; the split
// changes nothing.
TEST_F(RazaoGerencial, TheAnalyticAccountsOfTheManagerialChartWithTheirMonthsAndTotals)
{
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Marcadas(r.impresso), kMarco);
    EXPECT_EQ(nErroRelatorio, 0);
}

TEST_F(RazaoGerencial, TheBranchChoiceChangesNothing)
{
    for (auto [tipoFilial, tipoEmissao, filial] : {std::tuple{0, 1, 0}, std::tuple{1, 0, 2}, std::tuple{1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << tipoFilial << tipoEmissao << filial);
        filtro_.TipoFilial = static_cast<std::uint8_t>(tipoFilial);
        filtro_.TipoEmissao = static_cast<std::uint8_t>(tipoEmissao);
        filtro_.Filial = static_cast<WORD>(filial);
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
        EXPECT_EQ(Marcadas(r.impresso), kMarco);
    }
}

TEST_F(RazaoGerencial, TheClientsListIsSortedInPlaceAndItsCountBecomesZero)
{
    DCP_REL_REGISTRO_CONTA lista[3]{};
    Texto(lista[0].Classificacao, "2.01");
    Texto(lista[0].Nome, "Administração");
    lista[0].PosicaoCP = 21;
    Texto(lista[1].Classificacao, "1.05");
    Texto(lista[1].Nome, "Produção");
    lista[1].PosicaoCP = 22;
    // A second entry of Administração right after the first once sorted: band 1 again, one
    // band 14 after the last.
    Texto(lista[2].Classificacao, "2.01");
    Texto(lista[2].Nome, "Administração bis");
    lista[2].PosicaoCP = 21;
    ASSERT_EQ(gerador_->SetRegistroConta(3, lista), S_OK);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const auto enviada = gerador_->RegistrosContaOrdenaveis();
    ASSERT_NE(enviada.pElementos, nullptr);
    EXPECT_EQ(enviada.pElementos[0].PosicaoCP, 22u);
    EXPECT_EQ(enviada.pElementos[1].PosicaoCP, 21u);
    EXPECT_EQ(enviada.pElementos[2].PosicaoCP, 21u);
    EXPECT_EQ(gerador_->Contagem(ContagemLista::Contas), 0u);
    const std::vector<std::string> linhas = Marcadas(r.impresso);
    EXPECT_EQ(Com(linhas, "1>"), (std::vector<std::string>{"1> Produção", "1> Administração", "1> Administração bis"}));
    EXPECT_EQ(Com(linhas, "T>"), (std::vector<std::string>{
                                     "T> Entrada por Transferência                        0,00         0,00",
                                     "T> Entrada por Transferência                      400,00     1.000,00"}));
    EXPECT_EQ(Com(linhas, "F>"),
              std::vector<std::string>{"F> Entrada por Transferência                      400,00     1.000,00"});
}

TEST_F(RazaoGerencial, AnEmptyChartPrintsBandFifteenAlone)
{
    Sql("DELETE FROM RegContaPlano WHERE Plano = 'G'");
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Marcadas(r.impresso), (std::vector<std::string>{
                                        "F> Entrada por Transferência                        0,00         0,00",
                                        "G>         0,00         0,00         0,00"}));
}

// April: Produção's only movement is the merge; it prints its header and bands 2 and 13
// with zeros. Band 15 is the sum of the bands 14.
TEST_F(RazaoGerencial, AMergeAloneMakesAMonthPrintAndTheReportTotalsAreTheSumOfTheAccounts)
{
    filtro_.datfim = kAbr;
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> linhas = Marcadas(r.impresso);
    const auto abril = std::find(linhas.begin(), linhas.end(),
                                 "2> 04/24 Saldo do Mês Anterior                  0,00         0,00         0,00");
    ASSERT_NE(abril, linhas.end());
    EXPECT_EQ(*(abril + 1), "D>       Valor Líquido                          0,00         0,00         0,00");
    EXPECT_EQ(Com(linhas, "1>"), (std::vector<std::string>{"1> Produção", "1> Administração"}));
    EXPECT_EQ(Com(linhas, "T>"), (std::vector<std::string>{
                                     "T> Entrada por Transferência                        0,00         0,00",
                                     "T> Entrada por Transferência                      200,00       500,00"}));
    EXPECT_EQ(Com(linhas, "U>"), (std::vector<std::string>{"U>       700,00       700,00         0,00",
                                                           "U>         0,00         0,00       200,00"}));
    EXPECT_EQ(Com(linhas, "F>"),
              std::vector<std::string>{"F> Entrada por Transferência                      200,00       500,00"});
    EXPECT_EQ(Com(linhas, "G>"), std::vector<std::string>{"G>       700,00       700,00       200,00"});
}

TEST_F(RazaoGerencial, AServerThatCannotBeCreatedEndsTheRunWithNoNumber)
{
    // (The request itself creates the branch component and the chart server before the report.)
    ServidoresQueNaoSeCriam({{"indices", &CLSID_IndicesMoeda}, {"patrimonial", &CLSID_PlanoPatrimonial},
                             {"transacoes", &CLSID_Transacoes}, {"arquivo", &CLSID_ArquivoCalculo}});
}

TEST_F(RazaoGerencial, AReportThatCannotStartPrintingFailsWithErrorNumberOne)
{
    RelatorioQueNaoComeca();
}

}   // namespace
}   // namespace qk::test::pedido_razao_gerencial
