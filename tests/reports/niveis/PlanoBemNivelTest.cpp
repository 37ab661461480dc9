// The chart-level asset report (reports 8 and 9): its set-up, level feeds, asset line and
// values, driven step by step on a report the dispatcher built and fed for a whole request
// over a company of the tests.
#include "PlanoBemNivelTeste.h"

namespace qk::test {
namespace {

// ---- Set-up ---------------------------------------------------------------------------------

TEST_F(PlanoBemNivel, EachFailingSetUpStepEndsTheRunWithoutNumberOrText)
{
    // The falha function is called from inside the step callback, not when the table is built, so
    // each case arms its failure on a report that already exists.
    struct Caso {
        const char* nome;
        std::int16_t numero;
        std::function<void()> falha;
    };
    // The returned closure keeps only a reference to the class id, so the argument must outlive
    // the case table. The CLSID constants do; a temporary would leave a dangling reference.
    const auto criacao = [](const CLSID& clsid) { return [&clsid] { com::InjectCreateFailure(clsid, 1, E_FAIL); }; };
    // The slot and the result code are captured by value because they are parameters that end with
    // this call, while the class id stays a reference as above. Each call returns the same closure
    // type, which lets the second loop below list its pairs in one braced list.
    const auto chamada = [](const CLSID& clsid, int slot, HRESULT hr) {
        return [&clsid, slot, hr] { suite::InjectCallFailure(clsid, slot, 1, hr); };
    };
    // S_FALSE has the value 1 and counts as a success for SUCCEEDED, so the case that answers it
    // only fails where the code compares with 0. The same answer comes back further down on report
    // 9, where it has to pass.
    const Caso casos[] = {
        {"history server", 8, criacao(CLSID_Historicos)},
        {"asset server", 8, criacao(CLSID_Bens)},
        {"properties server", 8, criacao(CLSID_ServidorPropriedades)},
        {"asset chart reading", 8, [] { suite::InjectCallFailureAfter(CLSID_PlanoPatrimonial, 18, 0, E_FAIL); }},
        // The accounting run wants 0 exactly, the managerial one any success.
        {"asset selection answers 1", 8, chamada(CLSID_Bens, 7, S_FALSE)},
        {"managerial properties read", 9, chamada(CLSID_ServidorPropriedades, 44, E_FAIL)},
        {"managerial properties open", 9, chamada(CLSID_ServidorPropriedades, 3, E_FAIL)},
        {"special rates server", 8, criacao(CLSID_TaxasEspeciais)},
        {"special rates open", 9, chamada(CLSID_TaxasEspeciais, 8, E_FAIL)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::optional<Preparo> preparo;
        Roda(c.numero, TextoLayoutTeste(1, "B>", 2, 1), [&](CMAPPlanoBemNivel& r) -> std::int32_t {
            // Arming here, after the report was built and fed, aims the failure at PreparaExecucao
            // and keeps it away from the work done before the callback.
            c.falha();
            preparo = r.PreparaExecucao();
            return preparo == Preparo::Bens ? r.TerminaExecucao(true) : 0;
        });
        // Drops a call failure that was armed but not reached, so that the next case meets only
        // its own.
        suite::ClearCallFailures();
        // An empty optional is unequal to any value, so the check also fails when the callback was
        // never run.
        EXPECT_EQ(preparo, Preparo::Falhou);
        EXPECT_EQ(resultado_.lImpressaoOk, 0);
        EXPECT_EQ(resultado_.sMsgErro, "");
        EXPECT_EQ(nErroRelatorio, 0);
    }
    // The managerial run passes a selection that answers 1, and the accounting run a
    // properties read that fails.
    for (const auto& [numero, falha] : {std::pair{9, chamada(CLSID_Bens, 7, S_FALSE)},
                                        std::pair{8, chamada(CLSID_ServidorPropriedades, 44, E_FAIL)}}) {
        std::optional<Preparo> preparo;
        // The pair literals hold a plain int, so the report number is narrowed to the 16-bit type
        // that the first table uses.
        Roda(static_cast<std::int16_t>(numero), TextoLayoutTeste(1, "B>", 2, 1), [&](CMAPPlanoBemNivel& r) -> std::int32_t {
            // This lambda captures a structured binding by reference, which standard C++ allows
            // from C++20 on.
            falha();
            preparo = r.PreparaExecucao();
            return r.TerminaExecucao(true);
        });
        suite::ClearCallFailures();
        EXPECT_EQ(preparo, Preparo::Bens) << numero;
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << numero;
    }
}

TEST_F(PlanoBemNivel, ALoadErrorGivesTheLoadersTextAndCode)
{
    // An asset whose CIAP record is missing stops the load with the loader's text.
    Sql("INSERT INTO BemSemCiap (IdBem) VALUES (2)");
    std::optional<Preparo> preparo;
    Roda(8, TextoLayoutTeste(1, "B>", 2, 1), [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        preparo = r.PreparaExecucao();
        // TerminaExecucao is not called after the failed set-up, so the text and the code checked
        // below reach the result without that step.
        return 0;
    });
    EXPECT_EQ(preparo, Preparo::Falhou);
    EXPECT_EQ(nErroRelatorio, kCiapAusente);
    EXPECT_EQ(resultado_.sMsgErro, "Cód.Bem: A2 vinculado ao Ciap do ZTFIscal - Registro do CIAP não encontrado.");
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    EXPECT_EQ(resultado_.impresso, "");
}

TEST_F(PlanoBemNivel, TheFilterWordsAndTheSortBlockFollowTheParameters)
{
    // Each case changes a zeroed parameter block and names the two filter words expected from it.
    struct Caso {
        std::function<void(DCP_REL_PARAMETROS&)> liga;
        std::uint64_t palavra0;
        std::uint64_t palavra1;
    };
    // Bits 33 and 34, together 0x600000000, are expected in each case, even with the switches at
    // 0. All the cases run with cLstaBensComVS at 's', so none shows the words without it. Shifts
    // of 32 and more need the 64-bit one, because 1u has 32 bits and such a shift would be
    // undefined.
    const std::uint64_t sempre = (std::uint64_t{1} << 33) | (std::uint64_t{1} << 34);
    const Caso casos[] = {
        {[](DCP_REL_PARAMETROS& p) { p.valori = 0; }, sempre, 0},
        {[](DCP_REL_PARAMETROS& p) { p.valori = 1; }, sempre | (1u << 28), 0},
        {[](DCP_REL_PARAMETROS& p) { p.valori = 0, p.adicao = 1; }, sempre | (1u << 29), 0},
        {[](DCP_REL_PARAMETROS& p) { p.valori = 0, p.lautec = 1; }, sempre | (1u << 30), 0},
        {[](DCP_REL_PARAMETROS& p) { p.valori = 0, p.decret = 1; }, sempre | (1u << 31), 0},
        {[](DCP_REL_PARAMETROS& p) { p.valori = 0, p.coresp = 1; }, sempre | (std::uint64_t{1} << 32), 0},
        {[](DCP_REL_PARAMETROS& p) { p.valori = 0, p.BensAtivos = 5; }, sempre | (std::uint64_t{1} << 38), 0},
        {[](DCP_REL_PARAMETROS& p) { p.valori = 0, p.vlrsoc = 1; }, sempre, 1},
    };
    for (const Caso& c : casos) {
        DCP_REL_PARAMETROS& p = filtro_;
        // Clearing the block removes the switch of the case before, but also the date and the list
        // flag, which are therefore set again before the case's own change.
        p = {};
        p.DT_CALCULO = kMarco2024PlanoBemNivel;
        p.cLstaBensComVS = 's';
        c.liga(p);
        // Twelve different values, 100 to 111, make a swapped or skipped position visible in the
        // comparison.
        for (int i = 0; i < 12; ++i)
            p.mParam_Sort[i] = static_cast<std::uint16_t>(100 + i);
        p.trans_saida = 1;
        p.trans_entrada = 2;
        p.Nivel = 3;
        // The report's state is copied out inside the callback and compared after the run.
        std::array<std::uint64_t, 2> filtro{};
        std::array<WORD, 15> ordem{};
        WORD ordemCarga = 0;
        Roda(8, TextoLayoutTeste(1, "B>", 2, 1), [&](CMAPPlanoBemNivel& r) -> std::int32_t {
            r.PreparaExecucao();
            filtro = Estado(r).m_filtroBens;
            ordem = Estado(r).m_ordem;
            ordemCarga = Estado(r).m_interfaces.Pesquisa().CHAVE_SORT;
            return r.TerminaExecucao(true);
        });
        EXPECT_EQ(filtro[0], c.palavra0);
        EXPECT_EQ(filtro[1], c.palavra1);
        // After the twelve sort parameters come the two transfer flags packed in one word,
        // trans_saida in the low byte and trans_entrada in the high one: 1 and 2 give 0x0201. Then
        // follow Nivel, 3, and a closing 0, which makes fifteen words.
        EXPECT_EQ(ordem, (std::array<WORD, 15>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
                                                0x0201, 3, 0}));
        // The load's sort key is a setting apart from the block: 33 is neither one of the
        // parameters nor one of the fifteen words.
        EXPECT_EQ(ordemCarga, 33);
    }
}

TEST_F(PlanoBemNivel, NoPositionsLoadsEveryAccountAndPositionsOnlyTheirs)
{
    // Both runs write to this list, so the step function clears it before filling it; otherwise
    // the second check would also see the accounts of the first run.
    std::vector<std::string> contas;
    const auto passos = [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        r.PreparaExecucao();
        contas.clear();
        for (const ItemConta& c : Estado(r).m_interfaces.TabelaContas())
            contas.emplace_back(c.Classificacao);
        return r.TerminaExecucao(true);
    };
    Roda(8, TextoLayoutTeste(1, "B>", 2, 1), passos);
    // Account 4 links to no accounting account: its entry is built from the record read before.
    EXPECT_EQ(contas, (std::vector<std::string>{"1.2.01", "1.2.02", "2.1", "2.1"}));
    // Position 2 selects the account classified 1.2.02. It is handed to the generator between the
    // runs, so the first run has none and loads the four entries.
    _RegPosicao posicao{2};
    ASSERT_EQ(gerador_->SetRegistroPosicoes(1, &posicao), S_OK);
    Roda(8, TextoLayoutTeste(1, "B>", 2, 1), passos);
    EXPECT_EQ(contas, (std::vector<std::string>{"1.2.02"}));
}

// ---- Level feeds ----------------------------------------------------------------------------

const std::string kCabecalho = TextoLayoutTeste(1, "H>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 8) +
                               ItemLayoutTeste(302, 1, 13, 11, 12) + ItemLayoutTeste(303, 1, 26, 7, 6) +
                               TextoLayoutTeste(2, "T>", 5, 1) + ItemLayoutTeste(9, 5, 4, 11, 22) +
                               ItemLayoutTeste(301, 5, 27, 11, 8) + ItemLayoutTeste(1070, 5, 36, 16, 9);

// Each account as the listing feeds it: its levels, then its own total.
template <class Feed>
void Contas(CMAPPlanoBemNivel& r, std::size_t quantidade, Feed feed)
{
    // Each account's total is printed before the next one is fed. The feed closes the titles that
    // the next account leaves, so the order of these two calls decides where the totals appear
    // among the headers.
    for (std::size_t k = 0; k < quantidade; ++k) {
        feed(static_cast<std::int32_t>(k));
        Estado(r).m_filaNiveis.ImprimeTotais(Estado(r).m_impressao, Estado(r).m_interfaces.Contexto(), 5, 1);
    }
}

TEST_F(PlanoBemNivel, TheAccountingFeedOpensTitlesOnceAndClosesWhatTheNextAccountLeaves)
{
    // Moveis and Veiculos share their titles; Outros lies under a missing title (327, the
    // cleared title is pushed), and the fourth entry repeats it. Level 99: the titles' totals
    // print when the feed closes them; the second "*a" flag prints the titles' headers, which
    // carry the account's rate.
    filtro_.Nivel = 99;
    // Starts at a value that is neither 0 nor 327, so a callback that leaves early cannot pass for
    // a run with or without the error.
    std::int16_t erro = -1;
    const auto linhas = Roda(8, kCabecalho + "*a|1|1\n", [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        if (r.PreparaExecucao() != Preparo::Bens)
            return 0;
        const auto tabela = Estado(r).m_interfaces.TabelaContas();
        // The rate given here also reaches the titles that this feed opens: ATIVO and IMOBILIZADO
        // show the 10 of 1.2.01 and are not printed again when 1.2.02 arrives with 20.
        Contas(r, tabela.size(), [&](std::int32_t k) { r.EmpilhaContaContabil(k, tabela[k].Taxa); });
        // The number is taken right after the feeds, before the closing step, so it belongs to
        // them. The run still ends with lImpressaoOk at 1: a missing title is reported but does
        // not stop the report.
        erro = nErroRelatorio;
        return r.TerminaExecucao(false);
    });
    // Totals close from the inside out: the third entry shares no title with 1.2.02, so its feed
    // prints the totals of 1.2 and then of 1 before it opens the blank title. The fourth entry
    // keeps that title and opens only its own header. The last line is the blank title's total,
    // printed by TerminaExecucao, as no further feed follows. Amounts are 0 because no asset value
    // was calculated.
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "H> 1        ATIVO        10",
                          "H> 1.2      IMOBILIZADO  10",
                          "H> 1.2.01   Moveis       10",
                          "T> *** Total da Conta     1.2.01   0",
                          "H> 1.2.02   Veiculos     20",
                          "T> *** Total da Conta     1.2.02   0",
                          "T> *** Total da Conta     1.2      0",
                          "T> *** Total da Conta     1        0",
                          "H>                       0",
                          "H> 2.1      Outros       0",
                          "T> *** Total da Conta     2.1      0",
                          "H> 2.1      Outros       0",
                          "T> *** Total da Conta     2.1      0",
                          "T> *** Total da Conta              0",
                      }));
    EXPECT_EQ(erro, 327);
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

TEST_F(PlanoBemNivel, TitlesPrintOnlyWithTheSecondOptionAndTheManagerialFormNamesTheCode)
{
    // Level 0: the title's total is closed silently at the end.
    std::optional<Preparo> preparo;
    // The layout is used without the "*a" flags, so just the accounts' own headers and totals
    // appear and no title line does.
    const auto linhas = Roda(9, kCabecalho, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        preparo = r.PreparaExecucao();
        if (preparo != Preparo::Bens)
            return 0;
        // The managerial feed takes no rate, unlike the accounting one, and the rate column of
        // these headers shows 0.
        Contas(r, 2, [&](std::int32_t k) { r.EmpilhaContaGerencial(k); });
        return r.TerminaExecucao(false);
    });
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "H> 01.01     Ger :  G21  0",
                          "T> *** Total do Gerencial 01.01    0",
                          "H> 01.02     Ger :  G22  0",
                          "T> *** Total do Gerencial 01.02    0",
                      }));
    EXPECT_EQ(preparo, Preparo::Bens);
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

TEST_F(PlanoBemNivel, ATitleChainThatComesBackEndsTheWalk)
{
    // Record 10 now names 11 as its title, which closes the titles above the account into a ring.
    // A walk that looks for a record without a title would then never end.
    Sql("UPDATE RegContaPlano SET IdTitulo = 11 WHERE Plano = 'C' AND Id = 10");
    std::int32_t niveis = -1;
    Roda(8, kCabecalho, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        if (r.PreparaExecucao() != Preparo::Bens)
            return 0;
        r.EmpilhaContaContabil(1, 1.0f);
        // Counted before TerminaExecucao closes the levels. The 3 expected is two titles plus the
        // account, as many as 1.2.02 has in the unbroken chart (1, 1.2 and 1.2.02), so the ring
        // adds no level.
        niveis = Estado(r).m_filaNiveis.Quantidade();
        return r.TerminaExecucao(false);
    });
    EXPECT_EQ(niveis, 3);
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

// ---- The asset line -------------------------------------------------------------------------

// Band 2 the codes and rates, band 3 the texts of the same asset.
const std::string kLinha = TextoLayoutTeste(1, "B>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 3) +
                           ItemLayoutTeste(500, 2, 8, 11, 2) + ItemLayoutTeste(501, 2, 11, 11, 15) +
                           ItemLayoutTeste(502, 2, 27, 11, 11) + ItemLayoutTeste(503, 2, 39, 11, 1) +
                           ItemLayoutTeste(303, 2, 41, 7, 6) + ItemLayoutTeste(304, 2, 48, 7, 5) +
                           ItemLayoutTeste(1005, 2, 54, 0, 3) + ItemLayoutTeste(1058, 2, 58, 0, 3) +
                           TextoLayoutTeste(2, "C>", 3, 1) + ItemLayoutTeste(504, 3, 4, 11, 20) +
                           ItemLayoutTeste(505, 3, 25, 11, 10) + ItemLayoutTeste(62, 3, 36, 11, 6) +
                           ItemLayoutTeste(506, 3, 43, 11, 12) + ItemLayoutTeste(50, 3, 56, 11, 4) +
                           ItemLayoutTeste(1014, 3, 61, 11, 10);

// The line step of the assets, each followed by bands 2 and 3.
std::vector<bool> Linhas(CMAPPlanoBemNivel& r, std::initializer_list<DWORD> ids)
{
    std::vector<bool> feitos;
    for (DWORD id : ids) {
        feitos.push_back(PlanoBemNivel::Linha(r, id));
        // Band 3 is printed even when the line step answered false, so that text left from the
        // asset before would show up in the output.
        Estado(r).m_impressao.ImprimeFaixa(3, true, false, false, 0);
    }
    return feitos;
}

TEST_F(PlanoBemNivel, TheLineTextsFollowTheAssetsSpeciesHistoryAndExtension)
{
    std::vector<bool> feitos;
    const auto linhas = Roda(8, kLinha, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        if (r.PreparaExecucao() != Preparo::Bens)
            return 0;
        feitos = Linhas(r, {1, 2});
        return r.TerminaExecucao(false);
    });
    // A1: its account's rate (its own is 0), its second rate, the code of branch 2 and a
    // second branch without an entry; the species joined to the texts, the history expanded
    // without its last character. A2: value base LT, no encumbrance text for 6, credit
    // nature, its own rate; the principal's code as the extension text, no complement.
    EXPECT_EQ(feitos, (std::vector<bool>{true, true}));
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "B> A1  VO Imobilizado     Hipotecado  D 10     4     42  9",
                          "C> Moveis Mesa          0101-A1    HC01   Compra NF 12      Compra NF",
                          "B> A2  LT Não Imobilizado             C 12     5     1   0",
                          "C> Cadeira              A2                             A1",
                      }));
}

// The table covers three outcomes: a number with the line going on (true), a number that ends the
// line (false: 339 and 342), and an end without number or text (the history and extension
// records).
TEST_F(PlanoBemNivel, EachNumberedErrorGoesOnOrReturnsAsItsTableSays)
{
    const std::string naoEncontrado = " ! ->CodBem: A1 Adicao: 0 .";
    struct Caso {
        const char* nome;
        std::string sql;        // what breaks asset 1's line
        std::string itens;      // layout items besides band 2's marker
        std::function<void(CMAPPlanoBemNivel&)> antes;
        std::int16_t numero;
        std::string texto;
        bool feito;
    };
    // Some records are needed only when the layout shows them. Inclusion account 50 does not
    // exist: with item 1045 in the layout it gives 342 and ends the line, without the item it
    // gives no number and the line goes on. Other cases add items for the same reason, so removing
    // one may change what its case tests.
    const Caso casos[] = {
        {"asset-chart account", "", "", [](CMAPPlanoBemNivel& r) { Estado(r).m_idContaAtual = 50; }, 339,
         "Conta da Adm Plano Patrimonial não encontrado" + naoEncontrado, false},
        {"its accounting account", "UPDATE RegContaPatrimonial SET IdContaContabil = 98 WHERE IdConta = 1", "", {},
         341, "Conta QK não encontrado" + naoEncontrado, true},
        {"inclusion account", "UPDATE RegBem SET ContaPatrimonialInclusao = 50 WHERE IdBem = 1",
         ItemLayoutTeste(1045, 2, 10, 16, 6), {}, 342, "Conta da Adm Plano Patrimonial não encontrado" + naoEncontrado,
         false},
        {"inclusion account not shown", "UPDATE RegBem SET ContaPatrimonialInclusao = 50 WHERE IdBem = 1", "", {}, 0,
         "", true},
        {"inclusion's accounting account", "UPDATE RegBem SET ContaPatrimonialInclusao = 4 WHERE IdBem = 1",
         ItemLayoutTeste(1045, 2, 10, 16, 6), {}, 343, "Conta QK não encontrado" + naoEncontrado, true},
        {"managerial account", "", "",
         [](CMAPPlanoBemNivel&) { suite::InjectCallFailureAfter(CLSID_PlanoQK, 4, 1, E_FAIL); }, 344,
         "Gerencial não encontrado" + naoEncontrado, true},
        {"managerial inclusion account", "UPDATE RegBem SET ContaGerencialInclusao = 98 WHERE IdBem = 1", "", {}, 345,
         "Gerencial Inclusão não encontrado" + naoEncontrado, true},
        {"plant", "UPDATE RegBem SET Planta = 8 WHERE IdBem = 1", ItemLayoutTeste(1301, 2, 10, 11, 4), {}, 346,
         "Planta não encontrado" + naoEncontrado, true},
        {"location", "UPDATE RegBem SET Local = 5 WHERE IdBem = 1", ItemLayoutTeste(1351, 2, 10, 11, 4), {}, 347,
         "Local não encontrado" + naoEncontrado, true},
        {"managerial account shown", "UPDATE RegBem SET ContaGerencial = 99 WHERE IdBem = 1",
         ItemLayoutTeste(351, 2, 10, 11, 4), {}, 349, "Gerencial não encontrado" + naoEncontrado, true},
        {"requester", "UPDATE RegBem SET Local = 2 WHERE IdBem = 1", ItemLayoutTeste(1351, 2, 10, 11, 4), {}, 350,
         "Responsável não encontrado" + naoEncontrado, true},
        {"parallel record", "UPDATE RegBem SET ContaGerencial = 3 WHERE IdBem = 1", "", {}, 366,
         "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem: A1 Adicao: 0 .", true},
        {"parallel record answers 16021", "UPDATE RegBem SET ContaGerencial = 3 WHERE IdBem = 1", "",
         [](CMAPPlanoBemNivel&) { suite::InjectCallFailure(CLSID_PlanoQK, 28, 1, 16021); }, 0, "", true},
        {"history", "UPDATE RegBem SET Historico = 7 WHERE IdBem = 1", "", {}, 0, "", false},
        {"extension record", "UPDATE RegBem SET IdPrincipal = 77 WHERE IdBem = 1", "", {}, 0, "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts back what an earlier case changed. The cases' statements touch just RegBem and the
        // account link in RegContaPatrimonial; a new case that alters another table would need its
        // own restoring here.
        Sql("DELETE FROM RegBem");
        InsereBens();
        Sql("UPDATE RegContaPatrimonial SET IdContaContabil = 12 WHERE IdConta = 1");
        if (!c.sql.empty())
            Sql(c.sql);
        std::optional<bool> feito;
        std::int16_t numero = -1;
        std::string texto;
        Roda(8, TextoLayoutTeste(1, "B>", 2, 1) + c.itens, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
            if (r.PreparaExecucao() != Preparo::Bens)
                return 0;
            RegBem bem = Bem(r, 1);
            // MontaLinhaBem is called directly, so the test puts the current asset and account in
            // place itself.
            Estado(r).m_bemAtual = bem;
            Estado(r).m_idContaAtual = 1;
            // Runs after the account is set, because the first case overwrites it with 50, and
            // after the asset was read, so that an armed failure meets only the line. Calling an
            // empty function would throw, hence the test for the cases that leave it out.
            if (c.antes)
                c.antes(r);
            // The error number is global, so it is cleared after the set-up; a 0 read below then
            // means that MontaLinhaBem itself left none.
            nErroRelatorio = 0;
            feito = r.MontaLinhaBem(bem);
            numero = nErroRelatorio;
            texto = Estado(r).m_sErro;
            // Removed before TerminaExecucao, so that a failure still armed cannot strike the
            // closing step.
            suite::ClearCallFailures();
            return r.TerminaExecucao(false);
        });
        EXPECT_EQ(feito, c.feito);
        EXPECT_EQ(numero, c.numero);
        EXPECT_EQ(texto, c.texto);
    }
}

// A2 goes first and completes its line, which fills the fields; A1 then stops at history 7, which
// does not exist. Anything of A2 still in the third and fourth lines would be a leftover.
TEST_F(PlanoBemNivel, ALineThatEndsEarlyShowsItsOwnAssetAndNothingOfTheOneBefore)
{
    Sql("UPDATE RegBem SET Historico = 7 WHERE IdBem = 1");
    std::vector<bool> feitos;
    const auto linhas = Roda(8, kLinha, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        if (r.PreparaExecucao() != Preparo::Bens)
            return 0;
        feitos = Linhas(r, {2, 1});
        return r.TerminaExecucao(false);
    });
    EXPECT_EQ(feitos, (std::vector<bool>{true, false}));
    // Two assets with two bands each give four lines. The stop here keeps the indexing below
    // within the list.
    ASSERT_EQ(linhas.size(), 4u);
    // The steps that ran: rates; the branch numbers and the complement as stored.
    EXPECT_EQ(linhas[2], "B> A1                                   10     4     2   9");
    // The complement column shows the stored NF 123, where a complete line for A1 shows the start
    // of the expanded history, Compra NF.
    EXPECT_EQ(linhas[3], "C>                                                          NF 123");
}

TEST_F(PlanoBemNivel, EachEarlyExitOfTheLineLeavesNothingOfTheAssetBefore)
{
    // Band 2: code, rate, the accounting, inclusion, managerial and managerial inclusion
    // account codes; band 3: history text and code, extension code, species-prefixed text.
    const std::string layout = TextoLayoutTeste(1, "B>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 3) +
                               ItemLayoutTeste(303, 2, 8, 7, 6) + ItemLayoutTeste(1006, 2, 15, 11, 4) +
                               ItemLayoutTeste(1054, 2, 20, 11, 4) + ItemLayoutTeste(1007, 2, 25, 11, 4) +
                               ItemLayoutTeste(1055, 2, 30, 11, 4) + TextoLayoutTeste(2, "C>", 3, 1) +
                               ItemLayoutTeste(506, 3, 4, 11, 12) + ItemLayoutTeste(62, 3, 17, 11, 5) +
                               ItemLayoutTeste(50, 3, 23, 11, 3) + ItemLayoutTeste(504, 3, 27, 11, 12);
    // The four cases also show the order of the steps. With the account missing, the rate is 0
    // although A2 has one of its own, so the account is read before the rate is taken. In the
    // other three, the rate 12 and the account code M01 are already there when the line ends.
    struct Caso {
        const char* nome;
        std::string sql;   // what ends A2's line early
        std::string linha;
    };
    // A2 has its own rate 12.5 (shown 12), account 1 (accounting code M01), no inclusion or
    // managerial account, no history. What its line took before the exit shows; the rest is
    // empty, never A1's.
    const Caso casos[] = {
        {"its account", "UPDATE RegBem SET ContaPatrimonial = 50 WHERE IdBem = 2", "B> A2  0"},
        {"its inclusion account", "UPDATE RegBem SET ContaPatrimonialInclusao = 50 WHERE IdBem = 2",
         "B> A2  12     M01"},
        {"its history", "UPDATE RegBem SET Historico = 7 WHERE IdBem = 2", "B> A2  12     M01"},
        {"its extension record", "UPDATE RegBem SET IdPrincipal = 77 WHERE IdBem = 2", "B> A2  12     M01"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("DELETE FROM RegBem");
        InsereBens();
        // A1 fills every piece: inclusion accounts 2 (accounting V01) and managerial 3.
        Sql("UPDATE RegBem SET ContaPatrimonialInclusao = 2, ContaGerencialInclusao = 3 WHERE IdBem = 1");
        Sql(c.sql);
        std::vector<bool> feitos;
        const auto linhas = Roda(8, layout, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
            if (r.PreparaExecucao() != Preparo::Bens)
                return 0;
            // A1 must come first: its line fills all the columns of both bands, so each blank in
            // A2's lines proves that a field was emptied.
            feitos = Linhas(r, {1, 2});
            return r.TerminaExecucao(false);
        });
        EXPECT_EQ(feitos, (std::vector<bool>{true, false}));
        EXPECT_EQ(linhas, (std::vector<std::string>{"B> A1  10     M01  V01  G21  G22",
                                                    "C> Compra NF 12 HC01      Moveis Mesa", c.linha, "C>"}));
    }
}

// Band 2: values 1, 3, 4, 6, 14 and 15; band 5 the level's values 1, 14 and 15.
const std::string kValores = TextoLayoutTeste(1, "V>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 3) +
                             ItemLayoutTeste(1070, 2, 8, 16, 8) + ItemLayoutTeste(1072, 2, 17, 16, 8) +
                             ItemLayoutTeste(1073, 2, 26, 16, 8) + ItemLayoutTeste(1087, 2, 35, 16, 8) +
                             ItemLayoutTeste(1082, 2, 44, 16, 8) + ItemLayoutTeste(1083, 2, 53, 16, 8) +
                             TextoLayoutTeste(2, "T>", 5, 1) + ItemLayoutTeste(1070, 5, 8, 16, 8) +
                             ItemLayoutTeste(1082, 5, 44, 16, 8) + ItemLayoutTeste(1083, 5, 53, 16, 8);

TEST_F(PlanoBemNivel, ValuesAreSignedByNatureAndSummedIntoTheGroupAndTheLevel)
{
    std::array<std::int64_t, 72> grupo{};
    const auto linhas = Roda(8, kValores, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        if (r.PreparaExecucao() != Preparo::Bens)
            return 0;
        // Opens the account's level, into which the values below are summed and whose total is
        // printed at the end.
        r.EmpilhaContaContabil(0, 10.0f);
        // A1 takes its debit account's nature; A2 is a credit asset under it.
        for (DWORD id : {1u, 2u}) {
            const RegBem bem = Bem(r, id);
            // The nature is what remains of Atributos above bit 29. A 0 there means the asset has
            // none of its own and is replaced by 2, the same value the next call passes as its
            // third argument. A1 thus keeps its sign and prints 100, while A2, with another
            // nature, prints -30.
            const std::int32_t naturezaBem = (bem.Atributos >> 30) != 0 ? bem.Atributos >> 30 : 2;
            r.CalculaValoresBem(bem, 0, 2, naturezaBem);
            Estado(r).m_impressao.ImprimeFaixa(2, true, false, false, 0);
        }
        // Copied before the level's total is printed and the run is closed, so it holds exactly
        // the sums of the two assets.
        grupo = Estado(r).m_acumulador;
        Estado(r).m_filaNiveis.ImprimeTotais(Estado(r).m_impressao, Estado(r).m_interfaces.Contexto(), 5, 1);
        return r.TerminaExecucao(false);
    });
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "V>     100      20       5        0        120      115",
                          "V>     -30      0        -1       0        -30      -29",
                          "T>     70                                  90       86",
                      }));
    // The sums are integers with four decimal places, so 70,00 is stored as 700000. Value n is at
    // index n - 1: value 1 at 0, value 14 at 13, value 15 at 14.
    EXPECT_EQ(grupo[0], 700000);      // 100,00 - 30,00
    EXPECT_EQ(grupo[13], 900000);     // 120,00 - 30,00
    EXPECT_EQ(grupo[14], 860000);     // 115,00 - 29,00
    // The unsigned sums lie 15 places further on: value 1 at 15 + 0 and value 4 at 15 + 3 = 18.
    // There A2 is added and not subtracted, so value 4 gives 5,00 + 1,00, where the signed sum
    // would be 4,00.
    EXPECT_EQ(grupo[15], 1300000);    // the own values as stored: 100,00 + 30,00
    EXPECT_EQ(grupo[18], 60000);      // 5,00 + 1,00
    EXPECT_EQ(grupo[5], 0);
}

TEST_F(PlanoBemNivel, ALayoutWithoutValuesStoresAndSumsNothing)
{
    std::array<std::int64_t, 72> grupo{};
    // The -1 guards the test: the group starts as zeros and would match by itself if the set-up
    // failed, but this one turns to 0 only when the steps below have run.
    std::int64_t nivel = -1;
    Roda(8, TextoLayoutTeste(1, "V>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 3), [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        if (r.PreparaExecucao() != Preparo::Bens)
            return 0;
        r.EmpilhaContaContabil(0, 10.0f);
        // The same asset gives 100,00 as value 1 with the layout of the test above, so the zeros
        // expected here come from the layout, which has no value item, and not from an asset
        // without values.
        r.CalculaValoresBem(Bem(r, 1), 0, 2, 1);
        grupo = Estado(r).m_acumulador;
        nivel = 0;
        // Joining the totals with OR leaves 0 only if each of them is 0. A plain sum could hide a
        // positive and a negative total that cancel out.
        for (std::int64_t v : Estado(r).m_filaNiveis.Topo()->Totais)
            nivel |= v;
        return r.TerminaExecucao(false);
    });
    EXPECT_EQ(grupo, (std::array<std::int64_t, 72>{}));
    EXPECT_EQ(nivel, 0);
}

}   // namespace
}   // namespace qk::test
