// The account summary (report 31) through whole requests over a company of the tests: its own
// copy of the account list, the bands that follow their first amount, variable 10001, the
// report's totals once, and the transfers counted by their branches.
#include "LayoutRazaoTeste.h"
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/reports/razao/MAResumoContaNivel.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IBens.h"
#include "platform/com/Activation.h"

#include <algorithm>

namespace qk::test::pedido_resumo_conta_nivel {
namespace {

using razaoteste::kMar;
using razaoteste::kAbr;
using razaoteste::Dia;
using razaoteste::Texto;
using razaoteste::Com;
using razaoteste::RequisicaoRazao;

// The constructor seeds a small company and a request for March alone. A test then changes the
// filter, the account list or the rows, prints through Imprime and compares the lines that
// Marcadas returns. Each line is led by a mark for its band: "1>" is band 1, "A>" band 10, "T>"
// and "U>" belong to band 14, "F>" and "G>" to band 15. Stored amounts are integers in
// ten-thousandths, so 2000000 prints as 200,00. Expected lines in several tests derive from these
// rows, so a changed amount has to be followed through them.
class ResumoContaNivel : public RequisicaoRazao {
protected:
    ResumoContaNivel()
    {
        // Branch 2 receives the transfer seeded below, which leaves branch 1.
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 2, 'Campinas')");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial) VALUES (2, 2)");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil, Taxa1, Taxa2) VALUES "
            "(1, 2147483648, 11, 10, 5), (2, 2147483648, 12, 20, 0)");
        // Account 1 leads through id 11 to "Máquinas", account 2 through id 12 to "Veículos". The
        // classifications run against the ids, so printing by classification puts account 2 first
        // and cannot be mistaken for printing by id.
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 11, '1.2.02', 'MAQ', 'Máquinas', 'A'), ('C', 12, '1.2.01', 'VEI', 'Veículos', 'A')");
        // Bit 0 of Atributos lets an asset be transferred; without it on asset 2 the transfer
        // below would count neither out nor in.
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo) VALUES (1, 'B1', 1, 0), (2, 'B2', 1, 0)");
        // Account 2 gets no record, so its March goes through the summary without a calculation.
        // For account 1 the March value of 10.000,00 less the sale of 500,00 gives the corrected
        // 9.500,00, and Valores_7 is the accumulated depreciation of 2.000,00. Valores_9, the
        // month's depreciation, is 0 in March and 100,00 in April, which lets tests tell the two
        // months apart.
        Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0, Valores_7, "
            "Valores_9) VALUES (1, 0, 1, " + std::to_string(kMar) + ", 100000000, 20000000, 0), "
            "(1, 0, 1, " + std::to_string(kAbr) + ", 95000000, 21000000, 1000000)");
        // An entry of account 0 with bit 3 of its flags: it counts for both accounts.
        Sql("INSERT INTO RegEntradaBem (IdCalculo, Mes, Data, Tipo, Filial, ContaPatrimonial, Valores_0, Atributos) VALUES "
            "(1, " + std::to_string(kMar) + ", " + Dia(3, 3) + ", 0, 1, 0, 2000000, 8)");
        // The two movements carry their amounts in different fields. The sale's 500,00 is in
        // Valores_12 and shows on its own line; the transfer's 700,00 is in Montantes_0, so its
        // lines show 0,00 while the account's totals show 700,00 in and out. The transfer's
        // destination account 0 stands for the origin account, so account 2 gets both the line out
        // and the line in.
        Sql("INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem, FilialOrigem, ContaPatrimonialOrigem, "
            "FilialDestino, ContaPatrimonialDestino, Montantes_0, Valores_12) VALUES "
            // A total sale.
            "(1, " + Dia(10, 3) + ", " + std::to_string(1 | (7 << 1)) + ", 1, 1, 1, 1, 1, 0, 5000000), "
            // Account 2: a transfer from branch 1 to branch 2 inside the account.
            "(2, " + Dia(15, 3) + ", " + std::to_string(1 | (11 << 1) | 0x10000) + ", 2, 1, 2, 2, 0, 7000000, 0)");
        Relatorio(31, LayoutRazaoTeste());
        std::memcpy(relatorio_.sNomeMetodo, "0031", 4);
        // One month by default; tests that need April move datfim.
        filtro_.datini = kMar;
        filtro_.datfim = kMar;
        filtro_.valori = 1;
    }
};

// The previous balance is worked back from the month's end. For Máquinas it is 9.500,00 plus the
// sale of 500,00 less the entry of 200,00, which is 9.800,00. Veículos has no calculation record,
// so it starts from 0: the transfer adds 700,00 and takes 700,00 away, and the entry leaves
// -200,00.
TEST_F(ResumoContaNivel, EachAccountsMonthsWithTheirTotalsAndTheReportsOnce)
{
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> esperado = {
        "1> Veículos",
        "2> 03/24 Saldo do Mês Anterior               -200,00         0,00         0,00",
        "3> 03/03 Entrada de Bens                      200,00         0,00         0,00",
        "3> 15/03 Entrada por Transferência              0,00         0,00         0,00",
        "3> 15/03 Saída por Transferência                0,00         0,00         0,00",
        "D>       Valor Líquido                          0,00         0,00         0,00",
        "T> Entrada por Transferência                      200,00         0,00",
        "U>       700,00       700,00         0,00",
        "1> Máquinas",
        "2> 03/24 Saldo do Mês Anterior              9.800,00         0,00         0,00",
        "3> 03/03 Entrada de Bens                      200,00         0,00         0,00",
        "3> 10/03 Venda Total                          500,00         0,00         0,00",
        "6>       Valor Corrigido                    9.500,00         0,00         0,00",
        "9>       Depreciação Acumulada              2.000,00         0,00         0,00",
        "D>       Valor Líquido                      7.500,00         0,00         0,00",
        "T> Entrada por Transferência                      200,00       500,00",
        "U>         0,00         0,00         0,00",
        "F> Entrada por Transferência                      400,00       500,00",
        "G>       700,00       700,00         0,00",
    };
    // Comparing the whole list also fixes the order of the bands and the absence of others, such
    // as "6>" and "9>" for Veículos.
    EXPECT_EQ(Marcadas(r.impresso), esperado);
}

// The client sends 1.2.02 before 1.2.01, the reverse of the printing order, so the report has to
// sort, and the check at the end shows that it did not sort the list it was sent.
TEST_F(ResumoContaNivel, TheRequestsListKeepsTheClientsOrderAndTheBranchChoiceChangesNothing)
{
    DCP_REL_REGISTRO_CONTA lista[2]{};
    Texto(lista[0].Classificacao, "1.2.02");
    Texto(lista[0].Nome, "Máquinas");
    lista[0].PosicaoCP = 1;
    Texto(lista[1].Classificacao, "1.2.01");
    Texto(lista[1].Nome, "Veículos");
    lista[1].PosicaoCP = 2;
    ASSERT_EQ(gerador_->SetRegistroConta(2, lista), S_OK);
    // The filter asks for branch 2. If that were obeyed, the transfer's line out of branch 1 would
    // be missing and one line of 15/03 would remain instead of two.
    filtro_.TipoFilial = 1;
    filtro_.Filial = 2;
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Com(Marcadas(r.impresso), "1>"), (std::vector<std::string>{"1> Veículos", "1> Máquinas"}));
    EXPECT_EQ(Com(Marcadas(r.impresso), "3> 15/03").size(), 2u) << "both branches count";
    const auto enviada = gerador_->RegistrosContaOrdenaveis();
    ASSERT_NE(enviada.pElementos, nullptr);
    EXPECT_EQ(enviada.pElementos[0].PosicaoCP, 1u);
    EXPECT_EQ(enviada.pElementos[1].PosicaoCP, 2u);
}

// Over two months band 15 is the sum of the bands 14.
TEST_F(ResumoContaNivel, OverTwoMonthsTheReportTotalsAreTheSumOfTheAccountTotals)
{
    // April adds no movements, just account 1's depreciation of 100,00. The "T>" lines therefore
    // stay as in March, and the third amount of "U>" and "G>" is what changes.
    filtro_.datfim = kAbr;
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> linhas = Marcadas(r.impresso);
    EXPECT_EQ(Com(linhas, "T>"), (std::vector<std::string>{"T> Entrada por Transferência                      200,00         0,00",
                                                           "T> Entrada por Transferência                      200,00       500,00"}));
    EXPECT_EQ(Com(linhas, "U>"), (std::vector<std::string>{"U>       700,00       700,00         0,00",
                                                           "U>         0,00         0,00       100,00"}));
    // 200,00 of entries from each account make 400,00; the 500,00 comes from the sale of Máquinas
    // alone.
    EXPECT_EQ(Com(linhas, "F>"), std::vector<std::string>{"F> Entrada por Transferência                      400,00       500,00"});
    EXPECT_EQ(Com(linhas, "G>"), std::vector<std::string>{"G>       700,00       700,00       100,00"});
    // One line for two months, since the March depreciation is 0.
    EXPECT_EQ(Com(linhas, "A>"), std::vector<std::string>{"A>       Depreciação do Mês                   100,00         0,00         0,00"});
}

TEST_F(ResumoContaNivel, AServerThatCannotBeCreatedOrPrintingThatCannotStartEndsTheRun)
{
    // Creating the transactions server fails, and the run must end as not printed without setting
    // a report error number.
    com::InjectCreateFailure(CLSID_Transacoes, 1, REGDB_E_CLASSNOTREG);
    ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(nErroRelatorio, 0);
    // Cleared before the second half, so that it meets printing that cannot start and not a
    // leftover creation failure. The checks above are EXPECT, so this line is reached even when
    // one of them fails.
    com::ClearCreateFailures();

    RelatorioQueNaoComeca();
}

// A month whose corrected value or month depreciation has a first amount of 0 prints no
// "Valor Corrigido" or "Depreciação do Mês" line, whatever their other amounts.
TEST_F(ResumoContaNivel, BandsSixAndTenFollowTheirFirstAmount)
{
    // Account 2 in March: the corrected value's second amount (66) and the month depreciation's
    // third (162) only.
    Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_1, Valores_13) VALUES "
        "(2, 0, 1, " + std::to_string(kMar) + ", 3000000, 4000000)");
    // April is included for account 1, whose depreciation that month gives the one "A>" line
    // expected below. Account 2 has nothing in April, so its lines come from March alone.
    filtro_.datfim = kAbr;
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> linhas = Marcadas(r.impresso);
    // Veículos prints first, so the heading of Máquinas divides the lines by account. The second
    // part also holds the report's totals, which does no harm as it is searched for "6>" and "A>"
    // only.
    const auto maquinas = std::find(linhas.begin(), linhas.end(), "1> Máquinas");
    ASSERT_NE(maquinas, linhas.end());
    const std::vector<std::string> veiculos(linhas.begin(), maquinas);
    const std::vector<std::string> resto(maquinas, linhas.end());
    EXPECT_EQ(Com(veiculos, "6>"), std::vector<std::string>{});
    EXPECT_EQ(Com(veiculos, "A>"), std::vector<std::string>{});
    // The second amount still reaches the net value: 300,00 corrected less no accumulated
    // depreciation, although the corrected value's own line was left out.
    EXPECT_EQ(Com(veiculos, "D>"),
              std::vector<std::string>{"D>       Valor Líquido                          0,00       300,00         0,00"});
    // Account 1: March has no month depreciation, April has.
    EXPECT_EQ(Com(resto, "6>").size(), 2u);
    EXPECT_EQ(Com(resto, "A>"),
              std::vector<std::string>{"A>       Depreciação do Mês                   100,00         0,00         0,00"});
}

// A period without anything to print: band 15 alone, once.
TEST_F(ResumoContaNivel, BandFifteenPrintsOnceWhenNothingElsePrinted)
{
    // January and February lie before all the seeded rows, so no account has a month to print and
    // even the account headings are left out.
    filtro_.datini = MaDeMesAno(1, 2024);
    filtro_.datfim = MaDeMesAno(2, 2024);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    EXPECT_EQ(Marcadas(r.impresso), (std::vector<std::string>{
                                        "F> Entrada por Transferência                        0,00         0,00",
                                        "G>         0,00         0,00         0,00"}));
}

// The same account twice in a row in the list: band 1 again before its months, no band 14
// between them, the totals running on into the one band 14 after the second.
TEST_F(ResumoContaNivel, ConsecutiveEntriesOfOneAccountShareOneBandFourteen)
{
    DCP_REL_REGISTRO_CONTA lista[3]{};
    for (DCP_REL_REGISTRO_CONTA& conta : lista) {
        Texto(conta.Classificacao, "1.2.02");
        Texto(conta.Nome, "Máquinas");
        conta.PosicaoCP = 1;
    }
    // The loop above made all three entries Máquinas; this one becomes Veículos. Its name is
    // cleared first so that nothing of the old text can remain behind the new one.
    Texto(lista[2].Classificacao, "1.2.01");
    std::memset(lista[2].Nome, 0, sizeof lista[2].Nome);
    Texto(lista[2].Nome, "Veículos");
    lista[2].PosicaoCP = 2;
    ASSERT_EQ(gerador_->SetRegistroConta(3, lista), S_OK);
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
    const std::vector<std::string> linhas = Marcadas(r.impresso);
    std::vector<std::string> estrutura;
    // Keeps the headings, previous balances and totals; movement and value lines play no part in
    // where band 14 falls.
    std::copy_if(linhas.begin(), linhas.end(), std::back_inserter(estrutura), [](const std::string& l) {
        return l.starts_with("1>") || l.starts_with("2>") || l.starts_with("T>") || l.starts_with("U>") ||
               l.starts_with("F>") || l.starts_with("G>");
    });
    // Both passes over Máquinas add the same March, so its totals double: 2 x 200,00 and 2 x
    // 500,00. With the 200,00 of Veículos the report's entries come to 600,00.
    const std::vector<std::string> esperado = {
        "1> Veículos",
        "2> 03/24 Saldo do Mês Anterior               -200,00         0,00         0,00",
        "T> Entrada por Transferência                      200,00         0,00",
        "U>       700,00       700,00         0,00",
        "1> Máquinas",
        "2> 03/24 Saldo do Mês Anterior              9.800,00         0,00         0,00",
        "1> Máquinas",
        "2> 03/24 Saldo do Mês Anterior              9.800,00         0,00         0,00",
        "T> Entrada por Transferência                      400,00     1.000,00",
        "U>         0,00         0,00         0,00",
        "F> Entrada por Transferência                      600,00     1.000,00",
        "G>       700,00       700,00         0,00",
    };
    EXPECT_EQ(estrutura, esperado);
}

// Band 2 always prints: a previous balance of 0 shows 0.0001 and variable 10001 holds it.
TEST(ResumoContaNivelBandas, AZeroBalanceShowsItsTenThousandthAndVariable10001HoldsIt)
{
    // With a zeroed summary and empty lists, no amount or movement gives band 2 a reason to print.
    CMemorias memorias;
    memorias.AlocaAcumuladores();
    CImpressao impressao;
    razao::Resumo resumo{};
    razao::Listas listas{};
    razao::ImprimeResumo(impressao, &memorias, kMar, resumo, listas, Registro32{},
                         razao::FormaFaixas{true, true, razao::FormaFaixas::Corrigido::NaoZeroMaisUm, false, false});
    // The call changes the summary it is given: a first balance of 0 becomes 1, one
    // ten-thousandth, which the variable holds as 0.0001.
    EXPECT_EQ(resumo.SA[0], 1);
    EXPECT_DOUBLE_EQ(memorias.Acumulador10001()[0], 0.0001);
}

}   // namespace
}   // namespace qk::test::pedido_resumo_conta_nivel
