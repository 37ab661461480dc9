// The accounting ledger (report 13) through whole requests over a company of the tests: the
// branch modes, the walk over accounts and months, the bands, the totals and the failures
// that end a run or let it go on.
#include "LayoutRazaoTeste.h"
#include "RequisicaoTeste.h"

#include "framework/DiaMesAno.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IQKCN_Filial.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <algorithm>

namespace qk::test::pedido_razao {
namespace {

using razaoteste::kMar;
using razaoteste::kAbr;
using razaoteste::Dia;
using razaoteste::Texto;
using razaoteste::RequisicaoRazao;

// Each test starts from this company and changes only filter fields, the account list or a few
// rows. Amounts are stored in ten-thousandths: 100000000 prints as 10.000,00 and 2000000 as
// 200,00.
class Razao : public RequisicaoRazao {
protected:
    Razao()
    {
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 2, 'Campinas')");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial) VALUES (2, 2)");
        // These texts are what the opening band of a branch prints, so the tests use them to tell
        // where each branch begins.
        Sql("INSERT INTO DadosComplementaresFilial (Filial, Var863) VALUES (1, 'Dados da matriz'), (2, 'Dados de Campinas')");
        // Two debit accounts: 1 "Máquinas" (1.2.02) and 2 "Veículos" (1.2.01).
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil, Taxa1, Taxa2) VALUES "
            "(1, 2147483648, 11, 10, 5), (2, 2147483648, 12, 20, 0)");
        // IdContaContabil of the asset accounts points to Id here. The classifications run against
        // the account numbers, so printing by number and printing by classification give different
        // orders.
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 11, '1.2.02', 'MAQ', 'Máquinas', 'A'), ('C', 12, '1.2.01', 'VEI', 'Veículos', 'A')");
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo) VALUES (1, 'B1', 1, 0), (2, 'B2', 1, 0)");
        // Account 1, branch 1: March and April; an entry on 03/03 and a total write-off on 10/03.
        Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0, Valores_7, "
            "Valores_9) VALUES (1, 0, 1, " + std::to_string(kMar) + ", 100000000, 20000000, 1000000), "
            "(1, 0, 1, " + std::to_string(kAbr) + ", 95000000, 21000000, 1000000)");
        Sql("INSERT INTO RegEntradaBem (IdCalculo, Mes, Data, Tipo, Filial, ContaPatrimonial, Valores_0) VALUES "
            "(1, " + std::to_string(kMar) + ", " + Dia(3, 3) + ", 0, 1, 1, 2000000)");
        // Atributos holds the kind from bit 1 upwards: 11 is 1 | (5 << 1), kind 5, which prints as
        // Baixa Total. The transfer is kind 11 with 0x10000, and its destination account is 0, yet
        // it is expected to come into account 2.
        Sql("INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem, FilialOrigem, ContaPatrimonialOrigem, "
            "FilialDestino, ContaPatrimonialDestino, Montantes_0, Valores_12) VALUES "
            "(1, " + Dia(10, 3) + ", 11, 1, 1, 1, 1, 1, 0, 5000000), "
            // Account 2: a transfer from branch 1 to branch 2 inside the account.
            "(2, " + Dia(15, 3) + ", " + std::to_string(1 | (11 << 1) | 0x10000) + ", 2, 1, 2, 2, 0, 7000000, 0)");
        Relatorio(13, LayoutRazaoTeste());
        // Copies just the four characters, without a terminating null.
        std::memcpy(relatorio_.sNomeMetodo, "0013", 4);
        // One month by default; the tests that need April move datfim alone.
        filtro_.datini = kMar;
        filtro_.datfim = kMar;
        filtro_.valori = 1;
    }
};

TEST_F(Razao, AllBranchesTogetherPrintEachAccountsMonthsWithTheirTotals)
{
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    // Máquinas closes at 10.000,00 - 500,00 = 9.500,00 and opens at 9.500,00 + 500,00 - 200,00 =
    // 9.800,00; less 2.000,00 of depreciation, 7.500,00 is left. The transfer's 700,00 shows only
    // in the totals, and its label gains "/de Filial" for Veículos and for band 15 but not for
    // Máquinas.
    const std::vector<std::string> esperado = {
        "1> Veículos",
        "2> 03/24 Saldo do Mês Anterior                  0,00         0,00         0,00",
        "3> 15/03 Entrada por Transferência /de          0,00         0,00         0,00",
        "3> 15/03 Saída por Transferência /de Fi         0,00         0,00         0,00",
        "6>       Valor Corrigido                        0,00         0,00         0,00",
        "D>       Valor Líquido                          0,00         0,00         0,00",
        "T> Entrada por Transferência /de Filial             0,00         0,00",
        "U>       700,00       700,00         0,00",
        "1> Máquinas",
        "2> 03/24 Saldo do Mês Anterior              9.800,00         0,00         0,00",
        "3> 03/03 Entrada de Bens                      200,00         0,00         0,00",
        "3> 10/03 Baixa Total                          500,00         0,00         0,00",
        "6>       Valor Corrigido                    9.500,00         0,00         0,00",
        "9>       Depreciação Acumulada              2.000,00         0,00         0,00",
        "A>       Depreciação do Mês                   100,00         0,00         0,00",
        "D>       Valor Líquido                      7.500,00         0,00         0,00",
        "T> Entrada por Transferência                      200,00       500,00",
        "U>         0,00         0,00       100,00",
        "F> Entrada por Transferência /de Filial           200,00       500,00",
        "G>       700,00       700,00       100,00",
    };
    EXPECT_EQ(Marcadas(r.impresso), esperado);
    EXPECT_EQ(nErroRelatorio, 0);
}

TEST_F(Razao, EachBranchSeparatelyIsFramedAndCountsOnlyItsOwnMovements)
{
    // Now each branch is a run of its own inside the report, with its own frame and totals, where
    // the test before puts both together.
    filtro_.TipoEmissao = 1;
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> linhas = Marcadas(r.impresso);
    // Counts by the marker at the start of the line, so the same text inside another band does not
    // matter.
    const auto conta = [&](const std::string& inicio) {
        return std::count_if(linhas.begin(), linhas.end(), [&](const std::string& l) { return l.starts_with(inicio); });
    };
    EXPECT_EQ(conta("I>"), 2);
    EXPECT_EQ(conta("J>"), 2);
    ASSERT_GE(linhas.size(), 2u);
    EXPECT_EQ(linhas[0], "I> Dados da matriz");
    const auto campinas = std::find(linhas.begin(), linhas.end(), "I> Dados de Campinas");
    // The position splits the output into the two branches, so the comparisons below make no sense
    // unless it was found.
    ASSERT_NE(campinas, linhas.end());
    // Branch 1 sees the transfer go out, branch 2 sees it come in.
    const auto saida = std::find_if(linhas.begin(), linhas.end(), [](const auto& l) { return l.find("Saída por") != l.npos; });
    // The search returns the first match, so finding it after Campinas also means that branch 1
    // printed no incoming transfer.
    const auto entrada = std::find_if(linhas.begin(), linhas.end(), [](const auto& l) { return l.find("3> 15/03 Entrada") == 0; });
    EXPECT_LT(saida, campinas);
    EXPECT_GT(entrada, campinas);
    // Totals are closed for each branch; a single band 15 would mean the two had been added
    // together.
    EXPECT_EQ(conta("F>"), 2) << "each branch its band 15";
}

TEST_F(Razao, EachBranchOfThePerBranchRunPrintsWhatThatBranchAlonePrints)
{
    // Asset 2 starts its use in March and moves in March from branch 1 to branch 2: branch 1
    // counts its month's depreciation once and takes it out of the transfer for the rest of
    // the branch; branch 2, which prints after it in the same run, counts the transfer in
    // whole, as it does when printed alone.
    Sql("UPDATE RegBem SET DataInicioUso = " + Dia(1, 3) + " WHERE IdBem = 2");
    // The fixture's transfer has only an amount. Its depreciation values must differ from zero, or
    // a change carried over from branch 1 to branch 2 would not show in the lines.
    Sql("UPDATE RegTransacao SET Valores_1 = 300000, Valores_5 = 200000, Valores_7 = 4000000, Valores_8 = 500000, "
        "Valores_11 = 600000, Valores_12 = 9000000 WHERE IdTransacao = 2");
    filtro_.TipoEmissao = 1;
    ResultadoRequisicao r = Imprime();
    ASSERT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    // Kept in its own vector because r is used again for the second run, while campinas goes on
    // pointing into this one.
    const std::vector<std::string> juntas = Marcadas(r.impresso);
    const auto campinas = std::find(juntas.begin(), juntas.end(), "I> Dados de Campinas");
    ASSERT_NE(campinas, juntas.end());

    // The second run prints branch 2 alone. TipoEmissao has to go back to 0, since the first run
    // left it at one run per branch.
    filtro_.TipoEmissao = 0;
    filtro_.TipoFilial = 1;
    filtro_.Filial = 2;
    r = Imprime();
    ASSERT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> sozinha = Marcadas(r.impresso);
    // Up to its band 15, whose flag characters the run's first branch alone starts with.
    const auto fim = [](const std::vector<std::string>& linhas, std::vector<std::string>::const_iterator de) {
        return std::find_if(de, linhas.end(), [](const std::string& l) { return l.starts_with("F>"); });
    };
    // Both ranges begin at the opening band of Campinas: the first is cut out of the middle of the
    // joint output, the other starts at its first line.
    const std::vector<std::string> segunda(campinas, fim(juntas, campinas));
    const std::vector<std::string> esperada(sozinha.cbegin(), fim(sozinha, sozinha.cbegin()));
    EXPECT_EQ(segunda, esperada);
    // Two outputs that both lost the transfer would also be equal, so the incoming line is
    // required as well.
    EXPECT_NE(std::find_if(segunda.begin(), segunda.end(), [](const auto& l) { return l.find("Entrada por") != l.npos; }),
              segunda.end());
}

TEST_F(Razao, OneBranchOrNoneByTheBranchFields)
{
    // TipoFilial 1 asks for a single branch, and branch 0 selects none. The request still
    // succeeds, but not even a frame is printed.
    filtro_.TipoFilial = 1;
    filtro_.Filial = 0;
    ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Marcadas(r.impresso), std::vector<std::string>{});

    // Only the number changes, and a single branch is framed in the same way as in the run of each
    // branch.
    filtro_.Filial = 2;
    r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> linhas = Marcadas(r.impresso);
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.front(), "I> Dados de Campinas");
    EXPECT_EQ(linhas.back(), "J>");
    // An account with no movement in the chosen branch is skipped whole, header included.
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "1> Máquinas"), 0) << "branch 2 holds no movement of account 1";
}

TEST_F(Razao, WithoutAccountsEveryAccountOfTheAssetChartInClassificationOrderAndTheClientsListIsSortedInPlace)
{
    // No list has been sent yet, so the accounts come from the chart, and 1.2.01 must precede
    // 1.2.02 although its account number is higher.
    ResultadoRequisicao r = Imprime();
    std::vector<std::string> linhas = Marcadas(r.impresso);
    std::vector<std::string> contas;
    std::copy_if(linhas.begin(), linhas.end(), std::back_inserter(contas), [](const auto& l) { return l.starts_with("1>"); });
    EXPECT_EQ(contas, (std::vector<std::string>{"1> Veículos", "1> Máquinas"}));

    // Sent in the wrong order on purpose, so that the sort has something to change. PosicaoCP
    // carries the account number, which identifies the entries afterwards.
    DCP_REL_REGISTRO_CONTA lista[2]{};
    Texto(lista[0].Classificacao, "1.2.02");
    Texto(lista[0].Nome, "Máquinas");
    lista[0].PosicaoCP = 1;
    Texto(lista[1].Classificacao, "1.2.01");
    Texto(lista[1].Nome, "Veículos");
    lista[1].PosicaoCP = 2;
    ASSERT_EQ(gerador_->SetRegistroConta(2, lista), S_OK);
    r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1);
    // The report sorts the generator's own array, so the new order can be read here after the run.
    // The elements are still there although the count checked below is zero.
    const auto enviada = gerador_->RegistrosContaOrdenaveis();
    ASSERT_NE(enviada.pElementos, nullptr);
    EXPECT_EQ(enviada.pElementos[0].PosicaoCP, 2u);
    EXPECT_EQ(enviada.pElementos[1].PosicaoCP, 1u);
    EXPECT_EQ(gerador_->Contagem(ContagemLista::Contas), 0u);
}

// Over two months band 15 is the sum of the accounts' bands 14.
TEST_F(Razao, OverTwoMonthsTheBranchTotalsAreTheSumOfTheAccountTotals)
{
    filtro_.datfim = kAbr;
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> linhas = Marcadas(r.impresso);
    // Drops the two-character marker, so the expected texts begin with the spaces that follow it.
    const auto valores = [&](const char* marca) {
        std::vector<std::string> encontrados;
        for (const auto& l : linhas)
            if (l.starts_with(marca))
                encontrados.push_back(l.substr(2));
        return encontrados;
    };
    // Band 15 adds the two accounts' bands 14: the entries and write-offs of one, the
    // transfers of the other, the depreciation of the two months.
    EXPECT_EQ(valores("F>"), std::vector<std::string>{" Entrada por Transferência /de Filial           200,00       500,00"});
    // The third value is 100,00 of March plus 100,00 of April; the 700,00 moved in March must not
    // be counted again in April.
    EXPECT_EQ(valores("G>"), std::vector<std::string>{"       700,00       700,00       200,00"});
    // Máquinas is the last account by classification, so the last of these lines is its own.
    EXPECT_EQ(valores("U>").back(), "         0,00         0,00       200,00");
    // April opens with the 9.500,00 that March closed with.
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "2> 04/24 Saldo do Mês Anterior              9.500,00         0,00         0,00"),
              1);
}

TEST_F(Razao, UnreadableBranchDataEndsThePerBranchRunAndAnUnreadableNameLetsItGoOn)
{
    filtro_.TipoEmissao = 1;
    // In the run of each branch, the failed read of the branch data is fatal: the request reports
    // failure with error 5009.
    suite::InjectCallFailure(CLSID_QKCN_Filial, 60, 100, E_FAIL);
    ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(nErroRelatorio, 5009);
    // The first failure must be gone before the second is set, or the next run would meet both.
    suite::ClearCallFailures();

    filtro_.TipoEmissao = 0;
    filtro_.TipoFilial = 1;
    filtro_.Filial = 1;
    // Here the failure concerns one chosen branch. The error number is recorded, but the run
    // continues and closes its frame without any account.
    suite::InjectCallFailure(CLSID_QKCN_Filial, 11, 100, E_FAIL);
    r = Imprime();
    // 36081 is above 32767, so the cast compares the sixteen bits whatever sign the variable gives
    // them.
    EXPECT_EQ(static_cast<std::uint16_t>(nErroRelatorio), 36081);
    const std::vector<std::string> linhas = Marcadas(r.impresso);
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "J>"), 1) << "the run went on to band 17";
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const auto& l) { return l.starts_with("1>"); }), 0)
        << "no branch was selected";
    // Injected failures are held outside the fixture, so they are cleared here to keep them from
    // the tests that run next.
    suite::ClearCallFailures();
}

TEST_F(Razao, AServerThatCannotBeCreatedEndsTheRunWithNoNumber)
{
    // Each pair joins a label to the class of one server. The branch component is not in the list;
    // its failures are covered by the test above.
    ServidoresQueNaoSeCriam({{"indices", &CLSID_IndicesMoeda}, {"patrimonial", &CLSID_PlanoPatrimonial},
                             {"transacoes", &CLSID_Transacoes}, {"arquivo", &CLSID_ArquivoCalculo}});
}

TEST_F(Razao, AReportThatCannotStartPrintingFailsWithErrorNumberOne)
{
    // The check is shared with the managerial ledger, so a change to it affects both reports.
    RelatorioQueNaoComeca();
}

}   // namespace
}   // namespace qk::test::pedido_razao
