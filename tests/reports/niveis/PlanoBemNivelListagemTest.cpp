// The chart-level asset report (reports 8 and 9): the plain listing of both charts, and what
// its runs report when a server call fails.
#include "PlanoBemNivelTeste.h"

namespace qk::test {
namespace {

// A1 (species 101, branch 2, location 1, January 2024, second of its eight values 7,00) and A2
// (no species, branch 1, location 2, February 2024) under account 1; A3 (species 101, branch 1,
// location 2) under account 2. A1 and A3 lie under the managerial accounts 2 and 3, A2 under none.
class Listagem : public PlanoBemNivel {
protected:
    Listagem()
    {
        Sql("UPDATE RegBem SET IdPrincipal = 0, Historico = 0, ContaGerencialInclusao = 0");
        Sql("UPDATE RegBem SET Especie = 101 WHERE IdBem = 3");
        Sql("UPDATE RegBem SET ValoresProprios_1 = 70000 WHERE IdBem = 1");
        Sql("UPDATE RegBem SET Local = 2, DataAquisicao = " + DiaPlanoBemNivel(3, 2, 2024) + " WHERE IdBem = 2");
        Sql("UPDATE RegBem SET Local = 2, ContaGerencial = 3 WHERE IdBem = 3");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial, Var870, Var871) VALUES (2, 2, 'Filial', 'F')");
        Sql("INSERT INTO RegContaParalela (Plano, IdConta, Descricao1, Descricao2) VALUES ('G', 3, 'Paralela fab', 'PF')");
    }
};

TEST_F(Listagem, TheAccountingListingPrintsLevelsAssetsBreaksAndTotals)
{
    for (const CasoQuebra& c : kQuebras) {
        SCOPED_TRACE(c.quebra);
        filtro_.ordem_quebra = c.quebra;
        std::int16_t erro = -1;
        const auto linhas = Roda(8, kLista, [&](CMAPPlanoBemNivel& r) {
            nErroRelatorio = 0;
            const std::int32_t impresso = r.ImprimeContabil();
            erro = nErroRelatorio;
            return impresso;
        });
        EXPECT_EQ(linhas, Junta({{"H> 1.2.01   Moveis", "B> A1  100"}, c.conta1, {"B> A2  -30"}, c.fim1,
                                 {"T> *** Total da Conta     1.2.01   70", "H> 1.2.02   Veiculos", "B> A3  -50"},
                                 c.fim2, {"T> *** Total da Conta     1.2.02   -50", "F>", "Z>"}}));
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        EXPECT_EQ(erro, 0);
    }
}

// A2 has no managerial account: the managerial chart lists A1 under 01.01 and A3 under 01.02.
TEST_F(Listagem, TheManagerialListingPrintsTheAssetsUnderTheirManagerialAccounts)
{
    for (const CasoQuebra& c : kQuebras) {
        SCOPED_TRACE(c.quebra);
        filtro_.ordem_quebra = c.quebra;
        std::int16_t erro = -1;
        const auto linhas = Roda(9, kLista, [&](CMAPPlanoBemNivel& r) {
            nErroRelatorio = 0;
            const std::int32_t impresso = r.ImprimeGerencial();
            erro = nErroRelatorio;
            return impresso;
        });
        EXPECT_EQ(linhas, Junta({{"H> 01.01     Ger :  G21", "B> A1  100"}, c.conta1,
                                 {"T> *** Total do Gerencial 01.01    100", "H> 01.02     Ger :  G22", "B> A3  -50"},
                                 c.fim2, {"T> *** Total do Gerencial 01.02    -50", "F>", "Z>"}}));
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        EXPECT_EQ(erro, 0);
    }
}

// Nivel 5: no asset lines and no transactions, the break and level totals still print; the
// titles' totals close the report.
TEST_F(Listagem, ALevelLimitLeavesOnlyTheTotals)
{
    filtro_.ordem_quebra = 2;
    filtro_.Nivel = 5;
    EXPECT_EQ(Roda(8, kLista, {}),
              (Marcas{"H> 1.2.01   Moveis", "Q> *** Total da Filial    42     Filial     100",
                      "Q> *** Total da Filial    1      Matriz     -30", "T> *** Total da Conta     1.2.01   70",
                      "H> 1.2.02   Veiculos", "Q> *** Total da Filial    1      Matriz     -50",
                      "T> *** Total da Conta     1.2.02   -50", "F>", "T> *** Total da Conta     1.2      20",
                      "T> *** Total da Conta     1        20", "Z>"}));
}

// The first option byte 0: a page break after every account that printed unless it is the
// chart's last account (accounts 3 and 4 follow, without assets).
TEST_F(Listagem, WithoutTheFirstOptionEachAccountEndsItsPage)
{
    std::string semOpcao = kLista;
    semOpcao.replace(semOpcao.find("*a|1\n"), 5, "*a|0\n");
    EXPECT_EQ(Roda(8, semOpcao, {}),
              (Marcas{"H> 1.2.01   Moveis", "B> A1  100", "B> A2  -30", "T> *** Total da Conta     1.2.01   70",
                      "-- página 2", "H> 1.2.02   Veiculos", "B> A3  -50", "T> *** Total da Conta     1.2.02   -50",
                      "-- página 3", "F>", "Z>"}));
}

// A transaction period keeps only the assets that moved in it (A3 did not).
TEST_F(Listagem, TransactionsOfThePeriodPrintUnderTheirAssetAndAddIntoTheMovementTotals)
{
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
        "ContaPatrimonialDestino, Historico, Complemento, Montantes_0) VALUES "
        "(1, 1, " + DiaPlanoBemNivel(10, 2, 2024) + ", 13, 1, 1, 0, 'Baixa parcial', 100000), "
        "(2, 1, " + DiaPlanoBemNivel(20, 2, 2024) + ", 535, 2, 1, 1, 'NF 9', 1000000), "
        "(3, 2, " + DiaPlanoBemNivel(5, 3, 2024) + ", 535, 1, 2, 0, 'saiu', 300000), "
        "(4, 2, " + DiaPlanoBemNivel(5, 4, 2024) + ", 13, 1, 1, 0, 'depois', 1)");
    filtro_.datinit = static_cast<std::uint16_t>(std::stoi(DiaPlanoBemNivel(1, 1, 2024)));
    filtro_.datfimt = static_cast<std::uint16_t>(std::stoi(DiaPlanoBemNivel(31, 3, 2024)));
    filtro_.bembpa = 1;
    filtro_.bemtra = 1;
    EXPECT_EQ(Roda(8, kLista, {}),
              (Marcas{"H> 1.2.01   Moveis", "B> A1  100", "R> Entrada Transf. Conta    100      Compra NF 9",
                      "R> Baixa Parcial            10       Baixa parcia", "B> A2  -30",
                      "R> Saída Transf. Conta      30       saiu", "M> *** Total de Baixa parcial     10",
                      "M> *** Total de transf. saidas    30", "M> *** Total de transf. entradas  100",
                      "T> *** Total da Conta     1.2.01   70", "F>", "Z>"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

// Through the whole road: a request of report 8 or 9 prints (no "not available" answer) and
// leaves the client's position counts at 0.
TEST_F(Listagem, TheDispatcherRunsBothChartsAndTakesBackThePositions)
{
    std::vector<_RegPosicao> posicoes{{1}, {2}};
    std::vector<_RegPosicao> especies{{101}};
    for (const std::int16_t numero : {8, 9}) {
        SCOPED_TRACE(numero);
        gerador_->SetRegistroPosicoes(2, posicoes.data());
        gerador_->SetRegistroPosicoesGerencial(2, posicoes.data());
        gerador_->SetPosicoesEspecies(1, especies.data());
        const auto linhas = Roda(numero, kLista, {});
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        EXPECT_FALSE(linhas.empty());
        EXPECT_NE(nErroRelatorio, 9000);
    }
}

// ---- Failures of the listing ----------------------------------------------------------------
class ListagemComFalhas : public PlanoBemNivel {
protected:
    ListagemComFalhas()
    {
        // Two assets of account 1 whose references all resolve: a run reports nothing of its
        // own. The managerial run lists them under account 2.
        Sql("DELETE FROM RegBem WHERE IdBem = 3");
        Sql("UPDATE RegBem SET IdPrincipal = 0, Filial = 2, Historico = 0");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial, Var870, Var871) VALUES (2, 2, 'Filial', 'F')");
        Sql("UPDATE RegBem SET ContaGerencial = 2");
    }

    // The whole run of report `numero`, the n-th call of the slot (n = 0, 1, ...) failing in the
    // n-th request, until the run makes fewer calls than that: the reports, in call order.
    std::vector<Relato> FalhaCadaChamada(std::int16_t numero, const std::string& layout, const CLSID& clsid, int slot)
    {
        std::vector<Relato> relatos;
        for (int n = 0; n < 80; ++n) {
            Relato relato;
            bool chamou = true;
            Roda(numero, layout, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
                suite::InjectCallFailureAt(clsid, slot, n, 1, E_FAIL);
                nErroRelatorio = 0;
                relato.impresso = numero == 8 ? r.ImprimeContabil() : r.ImprimeGerencial();
                relato.numero = nErroRelatorio;
                relato.texto = Estado(r).m_sErro;
                HRESULT hr = S_OK;
                chamou = !suite::ProximaFalhaInjetada(clsid, slot, hr);
                suite::ClearCallFailures();
                return relato.impresso;
            });
            if (!chamou)
                break;
            if (relato.numero != 0)
                relatos.push_back(relato);
        }
        return relatos;
    }

    // The numbers of the reports, with the texts and results checked against `esperados`
    // (number, text, result) for each number listed there.
    static void Confere(const std::vector<Relato>& relatos, const std::vector<Relato>& esperados)
    {
        for (const Relato& e : esperados) {
            SCOPED_TRACE(e.numero);
            const auto it = std::find_if(relatos.begin(), relatos.end(),
                                         [&](const Relato& r) { return r.numero == e.numero; });
            ASSERT_NE(it, relatos.end());
            EXPECT_EQ(it->texto, e.texto);
            EXPECT_EQ(it->impresso, e.impresso);
        }
    }

    static std::vector<std::int16_t> Numeros(const std::vector<Relato>& relatos)
    {
        std::vector<std::int16_t> numeros;
        for (const Relato& r : relatos)
            numeros.push_back(r.numero);
        return numeros;
    }

    static std::string Texto(const std::string& inicio, const char* bem = "A1")
    {
        return inicio + " ! ->CodBem: " + bem + " Adicao: 0 .";
    }
};

TEST_F(ListagemComFalhas, WithoutFailuresNeitherRunReportsAnything)
{
    for (const std::int16_t numero : {8, 9}) {
        SCOPED_TRACE(numero);
        std::int16_t erro = -1;
        Roda(numero, kLista, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
            nErroRelatorio = 0;
            const std::int32_t impresso = numero == 8 ? r.ImprimeContabil() : r.ImprimeGerencial();
            erro = nErroRelatorio;
            return impresso;
        });
        EXPECT_EQ(erro, 0);
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
    }
}

// The branch reads of step 8: the accounting run goes on, the managerial one ends.
TEST_F(ListagemComFalhas, BranchReadsReportTheirNumbersAndTheManagerialRunEnds)
{
    filtro_.ordem_quebra = 0;
    const auto contabil9 = FalhaCadaChamada(8, kLista, CLSID_QKCN_Filial, 9);
    ASSERT_FALSE(contabil9.empty());
    EXPECT_EQ(Numeros(contabil9), std::vector<std::int16_t>(contabil9.size(), 300));
    Confere(contabil9, {{300, Texto("Filial não cadastradas"), 1}});
    Confere(FalhaCadaChamada(8, kLista, CLSID_QKCN_Filial, 11),
            {{301, Texto("Erro ao buscar o Nome da Filial"), 1}});
    // The managerial run reads a branch only when it changes: once for both assets.
    const auto gerencial9 = FalhaCadaChamada(9, kLista, CLSID_QKCN_Filial, 9);
    EXPECT_EQ(Numeros(gerencial9), std::vector<std::int16_t>{351});
    Confere(gerencial9, {{351, Texto("Filial não encontrado"), 0}});
    Confere(FalhaCadaChamada(9, kLista, CLSID_QKCN_Filial, 11),
            {{352, Texto("Erro ao buscar nome da Filial não encontrado"), 0}});
}

// The three reads of the account in the accounting run (steps 9, 12 and 15 of the first asset,
// the line's own reads between them) go on; the managerial run ends on its account reads.
TEST_F(ListagemComFalhas, AccountReadsReportTheirNumbersInStepOrder)
{
    const std::string conta = Texto("Conta da Adm Plano Patrimonial não encontrado");
    const auto contabil = FalhaCadaChamada(8, kLista, CLSID_PlanoPatrimonial, 16);
    std::vector<std::int16_t> passos;
    for (const std::int16_t n : Numeros(contabil))
        if (n == 302 || n == 304 || n == 307)
            passos.push_back(n);
    // Step 9 reads the listed account once per account; 12 once; 15 for every asset.
    EXPECT_EQ(passos, (std::vector<std::int16_t>{302, 304, 307, 307}));
    Confere(contabil, {{302, conta, 1}, {304, conta, 1}, {307, conta, 1}});
    const auto gerencial = FalhaCadaChamada(9, kLista, CLSID_PlanoPatrimonial, 16);
    Confere(gerencial, {{354, conta, 0}});
}

// The location of a Local break: 306 in the loop and 310 at the close go on; 353 and 355 end
// the managerial run. 366: the managerial parallel record of the account's first asset.
TEST_F(ListagemComFalhas, BreakLookupsAndTheParallelRecord)
{
    Sql("UPDATE RegBem SET Local = 2 WHERE IdBem = 2");
    filtro_.ordem_quebra = 4;
    const auto contabil = FalhaCadaChamada(8, kLista, CLSID_Locais, 16);
    Confere(contabil, {{306, Texto("Local não encontrado", "A2"), 1}, {310, Texto("Local não encontrado", "A2"), 1}});
    const auto gerencial = FalhaCadaChamada(9, kLista, CLSID_Locais, 16);
    Confere(gerencial, {{353, Texto("Local Fisico não encontrado", "A2"), 0},
                        {355, Texto("Local Fisico não encontrado", "A2"), 0}});
    const auto paralela = FalhaCadaChamada(9, kLista, CLSID_PlanoQK, 28);
    Confere(paralela, {{366, "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem: A1 Adicao: 0 .", 1}});
}

// 309: the species of the closing Espécie break.
TEST_F(ListagemComFalhas, TheSpeciesOfTheClosingBreak)
{
    Sql("UPDATE RegBem SET Especie = 101");
    filtro_.ordem_quebra = 1;
    Confere(FalhaCadaChamada(8, kLista, CLSID_Especies, 9), {{309, Texto("Espécie não encontrado", "A2"), 1}});
}

}   // namespace
}   // namespace qk::test
