// The chart-level asset report (reports 8 and 9): the transactions of an asset under its line,
// and the PIS/COFINS credit listing that replaces the assets.
#include "PlanoBemNivelTeste.h"

namespace qk::test {
namespace {

// ---- Transactions of an asset ---------------------------------------------------------------

// Band 3: kind text, amount 324, the two computed amounts, history code and text, origin and
// destination branch.
const std::string kTransacoes = TextoLayoutTeste(1, "R>", 3, 1) + ItemLayoutTeste(1500, 3, 4, 11, 24) +
                                ItemLayoutTeste(1518, 3, 29, 16, 8) + demo::ItemValor(1535, "v1535", "", 3, 38, 8) +
                                demo::ItemValor(1536, "v1536", "", 3, 47, 8) + ItemLayoutTeste(1512, 3, 56, 11, 4) +
                                ItemLayoutTeste(1513, 3, 61, 11, 12) + ItemLayoutTeste(1501, 3, 74, 0, 3) +
                                ItemLayoutTeste(1506, 3, 78, 0, 3);

class Transacoes : public PlanoBemNivel {
protected:
    Transacoes()
    {
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial, Var870, Var871) VALUES (2, 42, 'Filial', 'F')");
        filtro_.datinit = static_cast<std::uint16_t>(std::stoi(DiaPlanoBemNivel(1, 1, 2024)));
        filtro_.datfimt = static_cast<std::uint16_t>(std::stoi(DiaPlanoBemNivel(31, 3, 2024)));
        filtro_.bembto = filtro_.bembpa = filtro_.bemvpa = filtro_.bemtra = filtro_.bemdes = filtro_.bemagl = 1;
    }

    // Transactions of asset 1: (id, date, flag word, origin account, destination account,
    // history, complement, amount 324, amount 364, amount 404, amount 420). Bit 0 of the flag
    // word marks a transaction in force, as the loader reads them.
    void Transacao(int id, const std::string& data, long atributos, int origem, int destino, int historico,
                   const std::string& complemento, long m324, long v364 = 0, long v404 = 0, long v420 = 0)
    {
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
            "ContaPatrimonialDestino, ContaGerencialOrigem, ContaGerencialDestino, FilialOrigem, FilialDestino, "
            "PlantaOrigem, PlantaDestino, LocalOrigem, LocalDestino, Historico, Complemento, Montantes_0, "
            "Valores_0, Valores_5, Valores_7) VALUES (" +
            std::to_string(id) + ", 1, " + data + ", " + std::to_string(atributos | 1) + ", " + std::to_string(origem) +
            ", " + std::to_string(destino) + ", 2, 3, 2, 1, 7, 7, 1, 2, " + std::to_string(historico) + ", '" +
            complemento + "', " + std::to_string(m324) + ", " + std::to_string(v364) + ", " + std::to_string(v404) +
            ", " + std::to_string(v420) + ")");
    }

    // Asset 1's transactions printed with `sinal` under the listed account 1 of the accounting
    // chart: the band-3 lines, the movement flags and the totals' amounts 324.
    struct Saida {
        std::vector<std::string> linhas;
        std::array<std::int32_t, 6> flags{};
        std::array<std::int64_t, 6> totais{};
        std::int16_t erro = 0;
        std::string texto;
    };
    Saida Imprime(std::int32_t sinal, std::function<void()> antes = {})
    {
        Saida saida;
        saida.linhas = Roda(8, kTransacoes, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
            if (r.PreparaExecucao() != Preparo::Bens)
                return 0;
            const RegBem bem = Bem(r, 1);
            Estado(r).m_bemAtual = bem;
            nErroRelatorio = 0;
            if (antes)
                antes();
            r.ImprimeTransacoes(bem, sinal, 1, 0);
            suite::ClearCallFailures();
            saida.erro = nErroRelatorio;
            saida.texto = Estado(r).m_sErro;
            saida.flags = Estado(r).m_temMovimento;
            for (std::size_t i = 0; i < 6; ++i)
                saida.totais[i] = Estado(r).m_totaisMovimento[i].Montantes[0].int64;
            return r.TerminaExecucao(false);
        });
        return saida;
    }
};

TEST_F(Transacoes, ThePeriodsKindsPrintWithTheirAmountsHistoryAndTotals)
{
    Transacao(1, DiaPlanoBemNivel(1, 1, 2024), 18, 1, 1, 0, "Lote 2", 70000);                         // split, first day
    Transacao(2, DiaPlanoBemNivel(10, 2, 2024), 13, 1, 1, 1, "NF 9", 100000, 20000, 5000, 1000);       // partial write-off
    Transacao(3, DiaPlanoBemNivel(20, 2, 2024), 0x200 | 22, 2, 1, 0, "veio", 300000);                  // account transfer in
    Transacao(4, DiaPlanoBemNivel(31, 3, 2024), 10, 1, 1, 0, "fim", 50000);                            // total write-off, last day
    Transacao(5, DiaPlanoBemNivel(31, 12, 2023), 16, 1, 1, 0, "antes", 1);                             // partial sale, before
    Transacao(6, DiaPlanoBemNivel(5, 2, 2024), 24, 1, 1, 0, "doze", 1);                                // kind 12
    Transacao(7, DiaPlanoBemNivel(6, 2, 2024), 14, 1, 1, 0, "venda", 1);                               // sale, switch off
    // In the loader's order; the write-off's amount 404 took 420 (0,60) before 1536 = 12,00 -
    // 0,60; its history gave the branches shown (branch 2 shows as 42).
    const Saida s = Imprime(1);
    EXPECT_EQ(s.linhas, (std::vector<std::string>{
                            "R> Baixa Total              5            5,00     5,00      fim          2   1",
                            "R> Entrada Transf. Conta    30          30,00    30,00      veio         2   1",
                            "R> Baixa Parcial            10          12,00    11,40 HC01 Compra NF 9  42  1",
                            "R> Desmembramento           7            7,00     7,00      Lote 2       2   1"}));
    EXPECT_EQ(s.flags, (std::array<std::int32_t, 6>{0, 0, 1, 1, 0, 1}));
    EXPECT_EQ(s.totais, (std::array<std::int64_t, 6>{0, 0, 50000, 100000, 0, 300000}));
    const Saida n = Imprime(-1);
    EXPECT_EQ(n.linhas, (std::vector<std::string>{
                            "R> Baixa Total              -5          -5,00    -5,00      fim          2   1",
                            "R> Entrada Transf. Conta    -30        -30,00   -30,00      veio         2   1",
                            "R> Baixa Parcial            -10        -12,00   -11,40 HC01 Compra NF 9  42  1",
                            "R> Desmembramento           -7          -7,00    -7,00      Lote 2       2   1"}));
    EXPECT_EQ(n.totais, (std::array<std::int64_t, 6>{0, 0, -50000, -100000, 0, -300000}));
}

TEST_F(Transacoes, WithoutAPeriodNothingPrintsOrAddsUp)
{
    Transacao(1, DiaPlanoBemNivel(10, 2, 2024), 13, 1, 1, 0, "x", 100000);
    filtro_.datinit = 0;
    const Saida s = Imprime(1);
    EXPECT_TRUE(s.linhas.empty());
    EXPECT_EQ(s.flags, (std::array<std::int32_t, 6>{}));
}

TEST_F(Transacoes, ATransfersTextFollowsItsFirstBitAndTheAssetsSide)
{
    // Asset 1: managerial account 2, account 1, location 1, plant 7, branch 2; the transfers:
    // managerial account 2 to 3, account 1 to 1, location 1 to 2, plant 7 to 7, branch 2 to 1.
    struct Caso {
        long bits;
        const char* texto;
    };
    const Caso casos[] = {
        {0x400 | 0x200, "Saída Transf. Gerencial"},
        {0x200, "Entrada Transf. Conta"},
        {0x40000, "Saída Transf. Local"},
        {0x20000, "Entrada Transf. Planta"},
        {0x10000, "Saída Transf. Filial"},
        {0, "Transferencia."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        Sql("DELETE FROM RegTransacao");
        Transacao(1, DiaPlanoBemNivel(10, 2, 2024), c.bits | 22, 1, 1, 0, "", 100);
        const Saida s = Imprime(1);
        ASSERT_EQ(s.linhas.size(), 1u);
        EXPECT_EQ(s.linhas[0].substr(3, std::string(c.texto).size()), c.texto);
    }
}

TEST_F(Transacoes, FailedReadsOfATransferReportTheirNumbersAndTheLinePrints)
{
    const auto texto = [](const std::string& inicio) { return inicio + " ! ->CodBem: A1 Adicao: 0 ."; };
    struct Caso {
        const CLSID* clsid;
        int slot;
        int antes;   // calls of the slot that succeed first
        bool destinoLido;   // the destination's accounting-chart read answers found
        std::int16_t numero;
        std::string texto;
    };
    const Caso casos[] = {
        {&CLSID_PlanoPatrimonial, 16, 0, false, 315, texto("Transação - Conta da Adm Plano Patrimonial não encontrado")},
        {&CLSID_PlanoPatrimonial, 16, 1, true, 316, texto("Transação - Conta Destino Adm Plano Patrimonial não encontrado")},
        {&CLSID_PlanoQK, 4, 1, false, 315, texto("Conta do Plano QK não encontrado")},
        {&CLSID_PlanoQK, 4, 2, false, 318, texto("Transação - Gerencial não encontrado")},
        {&CLSID_PlanoQK, 4, 3, false, 319, texto("Transação - Gerencial Destino não encontrado")},
        {&CLSID_Plantas, 15, 0, false, 320, texto("Transação -Planta não encontrado")},
        {&CLSID_Plantas, 15, 1, false, 321, texto("Transação - Planta Destino não encontrado")},
        {&CLSID_Locais, 16, 0, false, 322, texto("Transação - Local não encontrado")},
        {&CLSID_Locais, 16, 1, false, 323, texto("Transação - Local Destino não encontrado")},
        {&CLSID_QKCN_Filial, 9, 0, false, 324, texto("Transação - Filial não encontrado")},
        {&CLSID_QKCN_Filial, 9, 1, false, 325, texto("Transação - Filial Destino não encontrado")},
    };
    Sql("UPDATE RegContaPatrimonial SET IdContaContabil = 12 WHERE IdConta IN (1, 2)");
    Transacao(1, DiaPlanoBemNivel(10, 2, 2024), 0x200 | 22, 1, 2, 1, "NF", 100);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        const Saida s = Imprime(1, [&] {
            suite::InjectCallFailureAt(*c.clsid, c.slot, c.antes, 1, E_FAIL);
            if (c.destinoLido)
                suite::InjectCallFailureAt(CLSID_PlanoQK, 4, 1, 1, S_OK);
        });
        EXPECT_EQ(s.linhas.size(), 1u);
        EXPECT_EQ(s.erro, c.numero);
        EXPECT_EQ(s.texto, c.texto);
    }
    // Nothing fails: nothing is reported.
    EXPECT_EQ(Imprime(1).erro, 0);
}

// Variable 2130 and the answer: write-offs and sales of any date counted, listed only with
// two or more and a transaction in the calculation month (March 2024).
TEST_F(Transacoes, WriteOffsAndSalesCountIntoVariable2130)
{
    struct Caso {
        const char* nome;
        std::vector<std::pair<std::string, long>> transacoes;   // date, flag word
        double contagem;
        bool listado;
    };
    const Caso casos[] = {
        {"two in other months, a transfer in March",
         {{DiaPlanoBemNivel(5, 1, 2024), 13}, {DiaPlanoBemNivel(5, 2, 2024), 17}, {DiaPlanoBemNivel(5, 3, 2024), 22}}, 2, true},
        {"one write-off", {{DiaPlanoBemNivel(5, 3, 2024), 13}}, 1, false},
        {"three, none in March", {{DiaPlanoBemNivel(5, 1, 2024), 13}, {DiaPlanoBemNivel(6, 1, 2024), 13}, {DiaPlanoBemNivel(7, 1, 2024), 13}}, 3, false},
        {"none", {}, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("DELETE FROM RegTransacao");
        int id = 0;
        for (const auto& [data, atributos] : c.transacoes)
            Transacao(++id, data, atributos, 1, 1, 0, "", 1);
        std::optional<bool> listado;
        double contagem = -1;
        Roda(8, kTransacoes + ItemLayoutTeste(2130, 3, 1, 6, 4), [&](CMAPPlanoBemNivel& r) -> std::int32_t {
            if (r.PreparaExecucao() != Preparo::Bens)
                return 0;
            listado = r.VerificaBaixasVendas(1);
            ReferenciaVariavel valor;
            if (Estado(r).m_interfaces.Contexto().pMemorias->BuscaVariavel(2130, valor) && valor.tipo == TV_DOUBLE)
                contagem = *static_cast<const double*>(valor.endereco);
            return r.TerminaExecucao(false);
        });
        EXPECT_EQ(listado, c.listado);
        EXPECT_EQ(contagem, c.contagem);
    }
}

// A transaction that cannot be read counts as an empty record: reported as 365, the others
// still count.
TEST_F(Transacoes, AnUnreadableTransactionIsReportedAndLeftOutOfTheCount)
{
    Transacao(1, DiaPlanoBemNivel(5, 3, 2024), 13, 1, 1, 0, "", 1);
    Transacao(2, DiaPlanoBemNivel(6, 3, 2024), 13, 1, 1, 0, "", 1);
    Transacao(3, DiaPlanoBemNivel(7, 3, 2024), 13, 1, 1, 0, "", 1);
    std::optional<bool> listado;
    std::int16_t erro = 0;
    std::string texto;
    Roda(8, kTransacoes, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        if (r.PreparaExecucao() != Preparo::Bens)
            return 0;
        Estado(r).m_bemAtual = Bem(r, 1);
        nErroRelatorio = 0;
        suite::InjectCallFailure(CLSID_Transacoes, 3, 1, E_FAIL);
        listado = r.VerificaBaixasVendas(1);
        suite::ClearCallFailures();
        erro = nErroRelatorio;
        texto = Estado(r).m_sErro;
        return r.TerminaExecucao(false);
    });
    EXPECT_EQ(listado, true);
    EXPECT_EQ(erro, 365);
    EXPECT_EQ(texto, "Erro ao buscar a transação do Bem ! ->CodBem: A1 Adicao: 0 .");
}

// ---- The PIS/COFINS credit listing ----------------------------------------------------------

// Band 89 a credit on depreciation with its description, 91 one on acquisition; 2 an asset
// line, which the credit listing never prints; 7 and 99 the ends.
const std::string kCreditos = TextoLayoutTeste(1, "D>", 89, 1) + ItemLayoutTeste(1013, 89, 4, 11, 10) +
                              TextoLayoutTeste(2, "A>", 91, 1) + ItemLayoutTeste(1013, 91, 4, 11, 10) +
                              TextoLayoutTeste(3, "B>", 2, 1) + TextoLayoutTeste(4, "F>", 7, 1) +
                              TextoLayoutTeste(5, "Z>", 99, 1);

class CreditosPisCofins : public PlanoBemNivel {
protected:
    // A credit record of March 2024, branch 1, of the accounting account of asset-chart
    // account 1 and the managerial account 2.
    void Credito(const char* tabela, int ordem, const char* descricao)
    {
        Sql(std::string("INSERT INTO ") + tabela + " (MesCalculo, Ordem, Filial, ContaContabil, ContaGerencial, "
            "Descricao) VALUES (" + std::to_string(kMarco2024PlanoBemNivel) + ", " + std::to_string(ordem) + ", 1, 12, 2, '" +
            descricao + "')");
    }
};

TEST_F(CreditosPisCofins, ALayoutWithCreditBandsListsTheCreditsInsteadOfTheAssets)
{
    Credito("RegCreditoPisCofins346", 1, "Torno");
    Credito("RegCreditoPisCofins358", 2, "Prensa");
    EXPECT_EQ(Roda(8, kCreditos, {}), (std::vector<std::string>{"D> Torno", "A> Prensa", "Z>"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
    // The managerial run prints band 7 before the end.
    EXPECT_EQ(Roda(9, kCreditos, {}), (std::vector<std::string>{"D> Torno", "A> Prensa", "F>", "Z>"}));
    // Band 91 alone chooses the listing too.
    EXPECT_EQ(Roda(8, TextoLayoutTeste(2, "A>", 91, 1) + ItemLayoutTeste(1013, 91, 4, 11, 10) +
                          TextoLayoutTeste(5, "Z>", 99, 1), {}),
              (std::vector<std::string>{"A> Prensa", "Z>"}));
}

TEST_F(CreditosPisCofins, ACompanyWithoutCreditsPrintsOnlyTheClosingBands)
{
    EXPECT_EQ(Roda(8, kCreditos, {}), (std::vector<std::string>{"Z>"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

// A listing that failed is not reported as printed: the lister's code becomes the report's
// error number and text.
TEST_F(CreditosPisCofins, AFailedListingEndsTheRunWithItsCode)
{
    Credito("RegCreditoPisCofins346", 1, "Torno");
    struct Caso {
        const char* nome;
        std::function<void()> falha;
        std::int16_t codigo;
    };
    const Caso casos[] = {
        {"server not created", [] { com::InjectCreateFailure(CLSID_SpedPisCofins, 1, E_FAIL); }, 230},
        {"counts", [] { suite::InjectCallFailure(CLSID_SpedPisCofins, 30, 1, E_FAIL); }, 231},
        {"records of the first kind", [] { suite::InjectCallFailure(CLSID_SpedPisCofins, 32, 1, E_FAIL); }, 259},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::int16_t numero = 0;
        Roda(8, kCreditos, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
            c.falha();
            const std::int32_t impresso = r.ImprimeContabil();
            numero = nErroRelatorio;
            suite::ClearCallFailures();
            return impresso;
        });
        EXPECT_EQ(resultado_.lImpressaoOk, 0);
        EXPECT_EQ(numero, c.codigo);
        EXPECT_EQ(resultado_.sMsgErro, "Erro " + std::to_string(c.codigo) + " na listagem de créditos de PIS/COFINS.");
    }
}

}   // namespace
}   // namespace qk::test
