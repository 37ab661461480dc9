// The data layer's asset filters: the date filter and the tests of the transactions of the
// request's period, with and without an error sink.
#include "tests/data/CargaBensDados.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "idl/suite/ITransacoes.h"
#include "suite/ServidorSuite.h"

namespace qk::test {
namespace {

// Checks how the data layer accepts or rejects one asset, first by its dates and then by its
// transactions in the request's period. The fixture gives the layer a context, connects the
// transaction server and makes asset 1 the current one. A test then inserts transaction rows, sets
// request fields through p() and calls a filter. Failures are injected by slot, 9 for the count of
// transactions and 3 for the read of one; their number lands in the global nLocalErro and, if
// SetImpressao gave a sink, in sink_ too.
class FiltrosBem : public EmpresaDados {
protected:
    FiltrosBem()
    {
        // nLocalErro is a global that outlives a test, so a number left by an earlier one would
        // spoil the checks for 0.
        nLocalErro = 0;
        Prepara(dados_);
        EXPECT_TRUE(dados_.ConectaTransacoes());
        bem_.IdBem = 1;
        CopyFixedText(bem_.CodBem, "000001");
        dados_.SetBem(bem_);
        // Prepara hands over a context whose remaining parameters are zero, so the request's
        // fields are set after it. Write-off dates are compared with this month.
        p().DT_CALCULO = Mes(12, 2024);
    }

    // Returns a reference into the data layer, so an assignment through p() changes what the next
    // filter call sees.
    DCP_REL_PARAMETROS& p() { return dados_.Parametros(); }

    void Transacao(DWORD id, WORD dia, DWORD flags, WORD filialOrigem = 1)
    {
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, FilialOrigem) VALUES (" +
            std::to_string(id) + ", 1, " + std::to_string(dia) + ", " + std::to_string(flags) + ", " +
            std::to_string(filialOrigem) + ")");
    }

    void Periodo()
    {
        p().datinit = Dia(1, 1, 2024);
        p().datfimt = Dia(31, 12, 2024);
    }

    CInterfaces dados_;
    ImpressaoTeste sink_;
    RegBem bem_{};
    std::int32_t modo_ = 0;
};

// ---- Dates ------------------------------------------------------------------------------------

struct CasoData {
    // With calcul 0, reldat picks the asset date to compare, and 0 compares none. With calcul 1
    // and reldat 0 the write-off date baixa is held against the calculation month, and ativos
    // decides what happens to an asset written off in that very month.
    const char* nome;
    BYTE reldat, calcul;
    std::int32_t ativos;
    WORD baixa;
    bool passa, mesCalculo;
};

class FiltraDataBem : public FiltrosBem, public ::testing::WithParamInterface<CasoData> {};

TEST_P(FiltraDataBem, TheDateOfTheModeDecides)
{
    const CasoData& c = GetParam();
    p().reldat = c.reldat;
    p().calcul = c.calcul;
    p().BensAtivos = c.ativos;
    // Against the range of 2020, acquisition and warranty lie inside, start of use (2019) and
    // maintenance (2021) outside. The result therefore shows which date was used: reldat 3 passes
    // with 5 May 2020, reldat 2 fails with 5 May 2019.
    p().datini = Dia(1, 1, 2020);
    p().datfim = Dia(31, 12, 2020);
    bem_.DataAquisicao = Dia(5, 5, 2020);
    bem_.DataInicioUso = Dia(5, 5, 2019);
    bem_.DataGarantia = Dia(5, 5, 2020);
    bem_.DataManutencao = Dia(5, 5, 2021);
    bem_.DataBaixa = c.baixa;
    EXPECT_EQ(dados_.FiltraDataBem(bem_), c.passa);
    EXPECT_EQ(dados_.BaixadoNoMesCalculo(), c.mesCalculo);
}

// The calculation month is December 2024. A write-off on 10 December fails and raises the flag
// with ativos 1, but passes without the flag with ativos 0. One in November fails either way, one
// in January 2025 passes, and a date of 0 means never written off and passes.
INSTANTIATE_TEST_SUITE_P(
    Filtros, FiltraDataBem,
    ::testing::Values(
        CasoData{"Aquisicao", 1, 0, 0, 0, true, false}, CasoData{"Aquisicao6", 6, 0, 0, 0, true, false},
        CasoData{"InicioUsoForaDaFaixa", 2, 0, 0, 0, false, false}, CasoData{"Garantia", 3, 0, 0, 0, true, false},
        CasoData{"ManutencaoForaDaFaixa", 4, 0, 0, 0, false, false},
        CasoData{"ModoDesconhecido", 7, 0, 0, 0, false, false},
        CasoData{"SemCalculoSempre", 0, 0, 1, Dia(1, 1, 2021), true, false},
        CasoData{"BaixadoNoMesDoCalculo", 0, 1, 1, Dia(10, 12, 2024), false, true},
        CasoData{"BaixadoNoMesDoCalculoSemAtivos", 0, 1, 0, Dia(10, 12, 2024), true, false},
        CasoData{"BaixadoAntes", 0, 1, 1, Dia(10, 11, 2024), false, false},
        CasoData{"BaixadoAntesSemAtivos", 0, 1, 0, Dia(10, 11, 2024), false, false},
        CasoData{"BaixadoDepois", 0, 1, 1, Dia(10, 1, 2025), true, false},
        CasoData{"NuncaBaixado", 0, 1, 1, 0, true, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(FiltrosBem, TheCalculationMonthFlagIsClearedByTheNextAsset)
{
    p().calcul = 1;
    p().BensAtivos = 1;
    bem_.DataBaixa = Dia(10, 12, 2024);
    EXPECT_FALSE(dados_.FiltraDataBem(bem_));
    EXPECT_TRUE(dados_.BaixadoNoMesCalculo());
    // The flag speaks of the last asset given to FiltraDataBem, so a caller has to read
    // BaixadoNoMesCalculo before filtering the next one.
    bem_.DataBaixa = 0;
    EXPECT_TRUE(dados_.FiltraDataBem(bem_));
    EXPECT_FALSE(dados_.BaixadoNoMesCalculo());
}

// ---- Transactions of the period ------------------------------------------------------------

TEST_F(FiltrosBem, WithoutAPeriodEveryAssetPasses)
{
    EXPECT_TRUE(dados_.FiltraTransacoesPeriodo(bem_, &modo_));
    EXPECT_TRUE(dados_.FiltraTransacoesMarcadas(bem_, &modo_));
}

TEST_F(FiltrosBem, AKindCountsWhenTheReportAsksForItAndTheAssetAnnouncesIt)
{
    // Three things must agree: the request field bembto, the asset bit 0x40000 and a transaction
    // of kind 5 inside the period. The later steps break one at a time, first the kind, then the
    // end date, moved to 1 June while the transaction is of 5 June.
    Transacao(1, Dia(5, 6, 2024), Flags(5, true));
    Periodo();
    p().bembto = 1;
    bem_.Atributos = 0x40000;
    EXPECT_TRUE(dados_.FiltraTransacoesPeriodo(bem_, &modo_));
    p().bembto = 0;
    p().bembpa = 1;
    bem_.Atributos = 0x100000;
    EXPECT_FALSE(dados_.FiltraTransacoesPeriodo(bem_, &modo_)) << "no partial write-off";
    p().datfimt = Dia(1, 6, 2024);
    p().bembto = 1;
    bem_.Atributos = 0x40000;
    EXPECT_FALSE(dados_.FiltraTransacoesPeriodo(bem_, &modo_)) << "after the period";
}

TEST_F(FiltrosBem, AStartWithoutAnEndBoundsTheDatesAtZero)
{
    Transacao(1, Dia(5, 6, 2024), Flags(5, true));
    // A start date alone switches the period test on. The end stays 0 from the zeroed context, so
    // 5 June 2024 lies after it and the asset fails, where no period at all would let it pass.
    p().datinit = Dia(1, 1, 2024);
    p().bembto = 1;
    bem_.Atributos = 0x40000;
    EXPECT_FALSE(dados_.FiltraTransacoesPeriodo(bem_, &modo_));
}

TEST_F(FiltrosBem, AnAssetWithoutKindBitsFailsWithoutAnyServerCall)
{
    Periodo();
    p().bembto = p().bembpa = p().bemvto = p().bemvpa = p().bemdes = p().bemagl = p().bemtra = 1;
    bem_.Atributos = 0x1;
    // Serves as a tripwire: a count of the transactions would hit this failure and leave 5021 in
    // the sink and in nLocalErro. Both stay clean because the asset's bits rule out each requested
    // kind beforehand.
    suite::InjectCallFailure(CLSID_Transacoes, 9, 1, E_FAIL);
    dados_.SetImpressao(&sink_);
    EXPECT_FALSE(dados_.FiltraTransacoesPeriodo(bem_, &modo_));
    EXPECT_TRUE(sink_.erros.empty());
    EXPECT_EQ(nLocalErro, 0);
}

TEST_F(FiltrosBem, Mode999CountsABranchTransferFromABranchOutsideTheList)
{
    DEF_FILIAIS_ATIVAS escolha{};
    escolha.FiliaisAtivas[1] = 1;
    escolha.FiliaisAtivas[2] = 1;
    // The choice must be stored before CarregaFiliais, which reads the user's branches from the
    // access server. Branches 1 and 2 are allowed; 7, used below, is not.
    GravaFiliaisDoUsuario(escolha);
    ASSERT_TRUE(dados_.ConectaFilial());
    ASSERT_TRUE(dados_.CarregaFiliais());
    modo_ = 999;
    // The largest WORD as the end makes the range 1 to 65535, which takes in any date but 0.
    const WORD fim = 0xFFFF;
    // From an allowed branch only: nothing counts; a transfer without the branch bit neither.
    Transacao(1, Dia(1, 2, 2024), Flags(11, true, 0x10000), 1);
    // Each of the two rows meets one half of the condition: the first has the branch bit 0x10000
    // but comes from allowed branch 1, the second comes from branch 7 but has another bit.
    Transacao(2, Dia(1, 3, 2024), Flags(11, true, 0x40000), 7);
    EXPECT_FALSE(dados_.TemTransacaoNoPeriodo(1, 1, fim, 11, &modo_));
    // Id 3 sorts after the two rows that do not count and id 0 before them, so the walk may
    // neither stop at the first transfer nor look at the last alone.
    for (DWORD id : {3u, 0u}) {   // the outside branch's record after, then before, the other
        Sql("DELETE FROM RegTransacao WHERE IdTransacao = 3 OR IdTransacao = 0");
        Transacao(id, Dia(1, 4, 2024), Flags(11, true, 0x10000), 7);
        EXPECT_TRUE(dados_.TemTransacaoNoPeriodo(1, 1, fim, 11, &modo_)) << id;
    }
    std::int32_t outro = 0;
    EXPECT_TRUE(dados_.TemTransacaoNoPeriodo(1, 1, fim, 11, &outro)) << "any transfer without the mode";
}

TEST_F(FiltrosBem, TheMarkedTestTakesOnlyTransfersThatMovedThePlantOrTheLocation)
{
    Transacao(1, Dia(1, 2, 2024), Flags(11, true, 0x10000));
    Periodo();
    p().bemtra = 1;
    bem_.Atributos = 0x400000;
    EXPECT_TRUE(dados_.FiltraTransacoesPeriodo(bem_, &modo_));
    EXPECT_FALSE(dados_.FiltraTransacoesMarcadas(bem_, &modo_));
    // Bit 0x20000 makes the transfer count for the marked test, while the row with 0x10000
    // satisfied the plain one alone. The last check uses April to May, after both rows.
    Transacao(2, Dia(1, 3, 2024), Flags(11, true, 0x20000));
    EXPECT_TRUE(dados_.FiltraTransacoesMarcadas(bem_, &modo_));
    EXPECT_FALSE(dados_.TemTransacaoMarcadaNoPeriodo(1, Dia(1, 4, 2024), Dia(1, 5, 2024), 11));
}

// ---- One asset's transactions, kept ------------------------------------------------------------

// The kept answers are seen when the data changes behind them: a walk after the asset's rows
// are gone still finds what the first walk read, until another asset is asked for.
TEST_F(FiltrosBem, KeptTransactionsServeTheNextWalksOfTheSameAssetOnly)
{
    Transacao(1, Dia(1, 2, 2024), Flags(11, true));
    Transacao(2, Dia(1, 3, 2024), Flags(5, true));
    dados_.GuardaTransacoesDoBem(true);
    // Kind 5 is in the second row, so this walk passes over the first and reads both. The next
    // walk can then find kind 11 although the table is empty.
    EXPECT_TRUE(dados_.TemTransacaoNoPeriodo(1, 1, 0xFFFF, 5, &modo_));
    Sql("DELETE FROM RegTransacao");
    EXPECT_TRUE(dados_.TemTransacaoNoPeriodo(1, 1, 0xFFFF, 11, &modo_));
    std::vector<DWORD> ids;
    ASSERT_EQ(dados_.IdsTransacoesDoBem(1, ids), S_OK);
    EXPECT_EQ(ids, (std::vector<DWORD>{1, 2}));
    RegTransacao t{};
    // The arguments are asset, position from 0 and transaction id. Position 1 holds id 2, so the
    // kept record answers.
    ASSERT_EQ(dados_.LeTransacaoDoBem(1, 1, 2, &t), S_OK);
    EXPECT_EQ(DWORD{t.IdTransacao}, 2u);
    EXPECT_EQ(WORD{t.Data}, Dia(1, 3, 2024));
    // A position whose id is not the kept one's is read from the server: gone now.
    EXPECT_TRUE(FAILED(dados_.LeTransacaoDoBem(1, 0, 2, &t)));
    // Another asset, then the first again: read anew.
    ASSERT_EQ(dados_.IdsTransacoesDoBem(2, ids), S_OK);
    // Asset 2 has no rows, which is S_OK with an emptied list. Asking for it also drops what was
    // kept for asset 1, since one asset is kept at a time.
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(dados_.TemTransacaoNoPeriodo(1, 1, 0xFFFF, 11, &modo_));
}

TEST_F(FiltrosBem, WithoutKeepingEveryWalkReadsTheServer)
{
    Transacao(1, Dia(1, 2, 2024), Flags(11, true));
    EXPECT_TRUE(dados_.TemTransacaoNoPeriodo(1, 1, 0xFFFF, 11, &modo_));
    Sql("DELETE FROM RegTransacao");
    EXPECT_FALSE(dados_.TemTransacaoNoPeriodo(1, 1, 0xFFFF, 11, &modo_));
    // Switching keeping on forgets nothing it did not keep, and switching clears what it kept.
    Transacao(1, Dia(1, 2, 2024), Flags(11, true));
    dados_.GuardaTransacoesDoBem(true);
    EXPECT_TRUE(dados_.TemTransacaoNoPeriodo(1, 1, 0xFFFF, 11, &modo_));
    Sql("DELETE FROM RegTransacao");
    // Passing true again is not a no-op: it clears the kept transactions, so the next walk reads
    // the server and finds the row gone.
    dados_.GuardaTransacoesDoBem(true);
    EXPECT_FALSE(dados_.TemTransacaoNoPeriodo(1, 1, 0xFFFF, 11, &modo_));
}

// A failed count or read is not kept: the next walk asks again, and reports again.
TEST_F(FiltrosBem, AFailedReadIsAskedAgainWhileKeeping)
{
    Transacao(1, Dia(1, 2, 2024), Flags(11, true));
    dados_.GuardaTransacoesDoBem(true);
    dados_.SetImpressao(&sink_);
    for (const int slot : {9, 3}) {
        SCOPED_TRACE(slot);
        // Clears what the previous round kept; otherwise the walk would be served from memory and
        // the injected failure never reached.
        dados_.GuardaTransacoesDoBem(true);
        sink_.erros.clear();
        suite::InjectCallFailure(CLSID_Transacoes, slot, 1, E_FAIL);
        // There is a single transaction, so the result is false for both slots: a failed count
        // leaves nothing to walk, and a failed read skips the one row that would match.
        EXPECT_FALSE(dados_.TemTransacaoNoPeriodo(1, 1, 0xFFFF, 11, &modo_));
        ASSERT_EQ(sink_.erros.size(), 1u);
        EXPECT_EQ(sink_.erros[0].numero, slot == 9 ? 5021 : 5013);
        EXPECT_TRUE(dados_.TemTransacaoNoPeriodo(1, 1, 0xFFFF, 11, &modo_));
        EXPECT_EQ(sink_.erros.size(), 1u);
        // Kept now.
        suite::InjectCallFailure(CLSID_Transacoes, 9, 1, E_FAIL);
        suite::InjectCallFailure(CLSID_Transacoes, 3, 1, E_FAIL);
        // Both failures are still armed here, so any call to the server for the count or the
        // record would add a second error.
        EXPECT_TRUE(dados_.TemTransacaoNoPeriodo(1, 1, 0xFFFF, 11, &modo_));
        EXPECT_EQ(sink_.erros.size(), 1u);
        // The armed failures were not used up and would otherwise strike in the next round.
        suite::ClearCallFailures();
    }
}

// ---- Failed reads: with a sink reported and the test goes on, without one false at once ----

struct CasoErro {
    const char* nome;
    int slot;
    std::uint16_t erro;
    bool marcada;
    bool comSinkPassa;   // what the test gives with the sink, the failure skipped
    const char* texto;
};

class ErroFiltro : public FiltrosBem, public ::testing::WithParamInterface<CasoErro> {};

TEST_P(ErroFiltro, TheFailureIsReportedToTheSinkOrEndsTheTest)
{
    const CasoErro& c = GetParam();
    // Two matching rows let the walk recover: the failure hits the read of the first, and with a
    // sink the second still gives true. After a failed count there is nothing to go on with, so
    // the result is false even with a sink.
    Transacao(1, Dia(1, 2, 2024), Flags(11, true, 0x40000));
    Transacao(2, Dia(1, 3, 2024), Flags(11, true, 0x40000));
    for (bool comSink : {false, true}) {
        nLocalErro = 0;
        sink_.erros.clear();
        dados_.SetImpressao(comSink ? &sink_ : nullptr);
        suite::InjectCallFailure(CLSID_Transacoes, c.slot, 1, E_FAIL);
        const bool resultado = c.marcada ? dados_.TemTransacaoMarcadaNoPeriodo(1, 1, 0xFFFF, 11)
                                         : dados_.TemTransacaoNoPeriodo(1, 1, 0xFFFF, 11, &modo_);
        EXPECT_EQ(resultado, comSink && c.comSinkPassa) << comSink;
        // The global gets the number with or without a sink, so a caller without one can still
        // learn why the test gave false.
        EXPECT_EQ(nLocalErro, c.erro);
        ASSERT_EQ(sink_.erros.size(), comSink ? 1u : 0u);
        if (comSink) {
            EXPECT_EQ(sink_.erros[0].numero, c.erro);
            EXPECT_EQ(sink_.erros[0].texto, c.texto);
        }
    }
}

// The count gives 5021 in both tests, but the read gives 5013 in the plain one and 5025 in the
// marked one. The texts name the asset set by the fixture, code 000001 with addition 0.
INSTANTIATE_TEST_SUITE_P(
    Filtros, ErroFiltro,
    ::testing::Values(
        CasoErro{"Quantidade", 9, 5021, false, false,
                 "Erro ao buscar quantidade de Transações do Bem ! ->CodBem: 000001 Adicao: 0 ."},
        CasoErro{"QuantidadeMarcada", 9, 5021, true, false,
                 "Erro ao buscar quantidade de Transações do Bem ! ->CodBem: 000001 Adicao: 0 ."},
        CasoErro{"Transacao", 3, 5013, false, true, "Erro ao Ler Transações ! ->CodBem: 000001 Adicao: 0 ."},
        CasoErro{"TransacaoMarcada", 3, 5025, true, true,
                 "Erro ao LER Transações do Bem ! ->CodBem: 000001 Adicao: 0 ."}),
    [](const auto& info) { return std::string(info.param.nome); });

}   // namespace
}   // namespace qk::test
