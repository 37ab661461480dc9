// The data layer's lookup tables, layout data groups and selection tests.
#include "tests/data/EmpresaDados.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/LayoutADR.h"
#include "suite/ServidorSuite.h"

#include <functional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// Checks the tables the data layer loads for a report: accounts, plants and locations with their
// requesters, and branches, then the flags derived from the layout and the comparators behind the
// sorting. A loader works after its servers are connected with the Conecta methods; the
// Selecionadas and Selecionados variants also need a selection set beforehand. The table is then
// read through the Tabela methods and tested with EstaNaSelecaoA or EstaNaSelecaoB. The failure
// tests run tables of cases with and without an error sink, because the sink decides whether some
// loads go on or stop.
class Tabelas : public EmpresaDados {
protected:
    Tabelas()
    {
        // The error number is global and survives from test to test, so it starts at 0 here for
        // the checks that no error was raised.
        nLocalErro = 0;
        Prepara(dados_);
        // The error texts name the current asset, which is why the expected ones below contain
        // BEM-001 and addition 2.
        dados_.SetBem(BemAtual());
    }

    // Gives the texts in table order, so one comparison checks both which accounts were loaded and
    // how they were sorted.
    static std::vector<std::string> Classificacoes(std::span<const ItemConta> tabela)
    {
        std::vector<std::string> textos;
        for (const ItemConta& item : tabela)
            textos.emplace_back(item.Classificacao);
        return textos;
    }

    static std::vector<std::string> Codigos(std::span<const ItemPlantaLocal> tabela)
    {
        std::vector<std::string> textos;
        for (const ItemPlantaLocal& item : tabela)
            textos.emplace_back(item.Codigo);
        return textos;
    }

    // Entry i of this table belongs to entry i of the plant or location table, so the order of the
    // names shows whether the two stayed in step.
    static std::vector<std::string> NomesRequerentes(std::span<const RegRequerente> tabela)
    {
        std::vector<std::string> textos;
        for (const RegRequerente& requerente : tabela)
            textos.emplace_back(requerente.Var1353);
        return textos;
    }

    CInterfaces dados_;
};

// A selection entry of the client whose PosicaoCP is a plant or location id.
DCP_REL_REGISTRO_CONTA Selecao(DWORD id)
{
    DCP_REL_REGISTRO_CONTA entrada{};
    entrada.PosicaoCP = id;
    return entrada;
}

// ---- Accounts ------------------------------------------------------------------------------

TEST_F(Tabelas, AssetChartAccountsWithTheirAccountingAccountsSortedByClassification)
{
    EXPECT_TRUE(dados_.EstaNaSelecaoA(12345)) << "no table yet: every id";
    // Both charts are needed: the asset chart gives its own id, the rate and the linked accounting
    // id, and the accounting chart gives title, code, texts and type for that id.
    ASSERT_TRUE(dados_.ConectaPlanoPatrimonial());
    ASSERT_TRUE(dados_.ConectaPlanoContabil());
    ASSERT_TRUE(dados_.CarregaContasCP());

    const auto contas = dados_.TabelaContas();
    // Asset accounts 1, 2 and 3 link to 11 (1.2.03), 12 (1.2.01) and 13 (1.2.02). Sorting by
    // classification turns this into 12, 13, 11, so entry 0 is Máquinas, with asset id 2 and rate
    // 20.
    EXPECT_EQ(Classificacoes(contas), (std::vector<std::string>{"1.2.01", "1.2.02", "1.2.03"}));
    const ItemConta& maquinas = contas[0];
    EXPECT_EQ(maquinas.Id, 12u);
    EXPECT_EQ(maquinas.IdTitulo, 10u);
    EXPECT_STREQ(maquinas.Codigo, "MAQ");
    EXPECT_STREQ(maquinas.Descricao, "Máquinas");
    // Type 'S' is stored as 'A' in this table, while 'T' is kept, as the next entry shows.
    EXPECT_EQ(maquinas.Tipo, 'A') << "'S' in the chart";
    EXPECT_EQ(maquinas.PosicaoCP, 2u) << "the Plano Patrimonial id";
    EXPECT_FLOAT_EQ(maquinas.Taxa, 20.0f);
    EXPECT_EQ(contas[1].Tipo, 'T');

    // The selection test looks at the accounting id (+0).
    EXPECT_TRUE(dados_.EstaNaSelecaoA(11));
    // Id 1 exists as an asset-chart id, in PosicaoCP of account 11, but the test compares
    // accounting ids and so rejects it.
    EXPECT_FALSE(dados_.EstaNaSelecaoA(1));

    dados_.Finaliza();
    EXPECT_TRUE(dados_.TabelaContas().empty());
    EXPECT_TRUE(dados_.EstaNaSelecaoA(1)) << "freed by Finaliza: every id again";
}

TEST_F(Tabelas, AnAssetChartWithoutAccountsKeepsTheTableLoadedBefore)
{
    ASSERT_TRUE(dados_.ConectaPlanoPatrimonial());
    ASSERT_TRUE(dados_.ConectaPlanoContabil());
    ASSERT_TRUE(dados_.CarregaContasCP());
    // An empty chart makes the loader return false before it replaces anything. The three old
    // entries stay, so a caller must look at the result and not at the size of the table.
    Sql("DELETE FROM RegContaPatrimonial");
    EXPECT_FALSE(dados_.CarregaContasCP());
    EXPECT_EQ(dados_.TabelaContas().size(), 3u);
}

TEST_F(Tabelas, SelectedAssetChartAccountsTakeTheFirstNIds)
{
    // These are asset-chart ids, not accounting ids. A count of 2 takes 3 and 1, linked to 13
    // (1.2.02) and 11 (1.2.03), and leaves out id 2.
    const DWORD ids[] = {3, 1, 2};
    dados_.SetContasCPSelecionadas(ids, 3);
    ASSERT_TRUE(dados_.ConectaPlanoPatrimonial());
    ASSERT_TRUE(dados_.ConectaPlanoContabil());
    ASSERT_TRUE(dados_.CarregaContasCPSelecionadas(2));
    EXPECT_EQ(Classificacoes(dados_.TabelaContas()), (std::vector<std::string>{"1.2.02", "1.2.03"}));

    // More than the client passed: only those there are.
    ASSERT_TRUE(dados_.CarregaContasCPSelecionadas(9));
    EXPECT_EQ(dados_.TabelaContas().size(), 3u);
}

TEST_F(Tabelas, ManagerialAccountsAreTheAnalyticOnesWithTheirTitleLookedUp)
{
    EXPECT_TRUE(dados_.EstaNaSelecaoB(7)) << "no table yet: every id";
    ASSERT_TRUE(dados_.ConectaPlanoGerencial());
    ASSERT_TRUE(dados_.CarregaGerenciais());

    const auto gerenciais = dados_.TabelaGerenciais();
    // Of the four accounts of chart 'G', ids 2 and 4 have type 'A' and are loaded. The title 1 and
    // the 'S' account 3 are left out, unlike in the asset chart's table, where 'S' is taken as
    // 'A'.
    EXPECT_EQ(Classificacoes(gerenciais), (std::vector<std::string>{"3.1", "3.1.01"}));
    // Account 4 is its own title: the account with its classification (1) becomes it.
    EXPECT_EQ(gerenciais[0].Id, 4u);
    // The row names account 4 as its own title, so the title is looked up by classification: 3.1
    // also belongs to account 1, whose id is stored instead.
    EXPECT_EQ(gerenciais[0].IdTitulo, 1u);
    EXPECT_EQ(gerenciais[0].PosicaoCP, 4u);
    EXPECT_EQ(gerenciais[0].Taxa, 0.0f);
    EXPECT_EQ(gerenciais[1].IdTitulo, 1u);
    EXPECT_TRUE(dados_.EstaNaSelecaoB(2));
    EXPECT_FALSE(dados_.EstaNaSelecaoB(1)) << "a title account is not loaded";
}

TEST_F(Tabelas, ManagerialAccountsAreReadByTheIdsOneToTheCount)
{
    // Id 5 is missing and id 9 lies above the count of five accounts.
    Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Tipo) VALUES ('G', 9, 1, '3.1.09', 'A')");
    // The sink is needed for the load to go on past the missing account; without one the same
    // failure makes CarregaGerenciais return false.
    ImpressaoTeste impressao;
    dados_.SetImpressao(&impressao);
    ASSERT_TRUE(dados_.ConectaPlanoGerencial());
    ASSERT_TRUE(dados_.CarregaGerenciais());
    EXPECT_EQ(Classificacoes(dados_.TabelaGerenciais()), (std::vector<std::string>{"3.1", "3.1.01"}));
    // With five rows the loader asks for ids 1 to 5. Id 5 gives the one error, and id 9 is not
    // asked for, so its analytic account is missing from the table without a report.
    ASSERT_EQ(impressao.erros.size(), 1u);
    EXPECT_EQ(impressao.erros[0].numero, 5015);
}

TEST_F(Tabelas, SelectedManagerialAccountsKeepTitleAccounts)
{
    // Id 1 is a title. CarregaGerenciais would skip it, but a selected account is loaded whatever
    // its type, and PosicaoCP holds its own id.
    const DWORD ids[] = {2, 1};
    dados_.SetGerenciaisSelecionados(ids, 2);
    ASSERT_TRUE(dados_.ConectaPlanoGerencial());
    ASSERT_TRUE(dados_.CarregaGerenciaisSelecionados(2));
    const auto gerenciais = dados_.TabelaGerenciais();
    EXPECT_EQ(Classificacoes(gerenciais), (std::vector<std::string>{"3.1", "3.1.01"}));
    EXPECT_EQ(gerenciais[0].Tipo, 'T');
    EXPECT_EQ(gerenciais[0].PosicaoCP, 1u);
    EXPECT_TRUE(dados_.EstaNaSelecaoB(1));
    // Account 4 is analytic and in the chart, but it was not selected, so it is not in the table
    // that the test searches.
    EXPECT_FALSE(dados_.EstaNaSelecaoB(4));
}

TEST_F(Tabelas, LoadersWithoutTheirServersCallNothing)
{
    EXPECT_FALSE(dados_.CarregaContasCP());
    EXPECT_FALSE(dados_.CarregaGerenciais());
    EXPECT_FALSE(dados_.CarregaPlantas());
    EXPECT_FALSE(dados_.CarregaLocaisSelecionados(1));
    EXPECT_FALSE(dados_.CarregaFiliais());
    ASSERT_TRUE(dados_.ConectaPlanoPatrimonial());
    EXPECT_FALSE(dados_.CarregaContasCP()) << "the accounting chart is needed too";
    ASSERT_TRUE(dados_.ConectaPlantas());
    EXPECT_FALSE(dados_.CarregaPlantas()) << "the requester server is needed too";
    // A missing connection gives false without an error number, so false with nLocalErro at 0
    // means that a server was not connected.
    EXPECT_EQ(nLocalErro, 0);
}

// One case connects the servers, lets chamadasAntes calls of the slot succeed, makes the next one
// fail and runs the loader. numero and texto are what the sink must receive, and entradasComSink
// is the size of the table afterwards.
struct CasoFalhaConta {
    const char* nome;
    std::function<bool(CInterfaces&)> conecta;
    std::function<bool(CInterfaces&)> carrega;
    CLSID clsid;
    int slot;
    std::uint16_t numero;
    const char* texto;
    int chamadasAntes;             // calls of the slot that succeed before the failing one
    bool gerencial;                // the managerial table is loaded (else the accounting one)
    std::size_t entradasComSink;   // the table after a reported failure: the load went on
};

// The second chart is not connected if the first fails, and the case then stops at its ASSERT.
bool ConectaCP(CInterfaces& d)
{
    return d.ConectaPlanoPatrimonial() && d.ConectaPlanoContabil();
}

// Numbers are not unique: 5028 stands for a selected accounting account and for the managerial
// count, so the text is compared too. A failed read keeps its entry in the selected loads, which
// still end with 3 and 2 entries, whereas a failed managerial count leaves the table empty.
const CasoFalhaConta kFalhasContas[] = {
    // The asset-chart reads fail on the third account, so that the entry is built from the
    // second one left in the buffers (a failure on the first would fail the chart read too).
    {"CarregaContasCP, asset-chart account", ConectaCP, [](CInterfaces& d) { return d.CarregaContasCP(); },
     CLSID_PlanoPatrimonial, 16, 5010, "Conta da Adm Plano Patrimonial não encontrado ", 2, false, 3},
    {"CarregaContasCP, accounting account", ConectaCP, [](CInterfaces& d) { return d.CarregaContasCP(); },
     CLSID_PlanoQK, 4, 5026, "Conta do Plano QK não encontrado ! ->CodBem: BEM-001 Adicao: 2 .", 0, false, 3},
    {"CarregaContasCPSelecionadas, asset-chart account", ConectaCP,
     [](CInterfaces& d) { return d.CarregaContasCPSelecionadas(3); }, CLSID_PlanoPatrimonial, 16, 5027,
     "Conta da Adm Plano Patrimonial não encontrado !", 2, false, 3},
    {"CarregaContasCPSelecionadas, accounting account", ConectaCP,
     [](CInterfaces& d) { return d.CarregaContasCPSelecionadas(3); }, CLSID_PlanoQK, 4, 5028,
     "Conta do Plano QK não encontrado !", 0, false, 3},
    {"CarregaGerenciais, count", [](CInterfaces& d) { return d.ConectaPlanoGerencial(); },
     [](CInterfaces& d) { return d.CarregaGerenciais(); }, CLSID_PlanoQK, 13, 5028,
     "Problema ao Buscal Quantidade de Gerenciais ! ->CodBem: BEM-001 Adicao: 2 .", 0, true, 0},
    {"CarregaGerenciais, one account", [](CInterfaces& d) { return d.ConectaPlanoGerencial(); },
     [](CInterfaces& d) { return d.CarregaGerenciais(); }, CLSID_PlanoQK, 4, 5015, "Conta Gerencial não encontrada ! ",
     0, true, 2},
    {"CarregaGerenciais, title by classification", [](CInterfaces& d) { return d.ConectaPlanoGerencial(); },
     [](CInterfaces& d) { return d.CarregaGerenciais(); }, CLSID_PlanoQK, 9, 5029,
     "Conta Gerencial titulo não encontrada ! ->Classifição: 3.1, CodBem: BEM-001 Adicao: 2 .", 0, true, 2},
    {"CarregaGerenciaisSelecionados, one account", [](CInterfaces& d) { return d.ConectaPlanoGerencial(); },
     [](CInterfaces& d) { return d.CarregaGerenciaisSelecionados(2); }, CLSID_PlanoQK, 4, 5030,
     "Conta Gerencial não encontrada ! ", 0, true, 2},
};

TEST_F(Tabelas, EachAccountLoaderFailureGivesItsNumberAndTextAndGoesOnWithASink)
{
    const DWORD contasCP[] = {1, 2, 3};
    const DWORD gerenciais[] = {2, 4};
    // The top bit makes this value a failure; the cast gives it the signed type of HRESULT.
    constexpr HRESULT kFalha = static_cast<HRESULT>(0x80045678u);
    for (const CasoFalhaConta& caso : kFalhasContas) {
        for (bool comSink : {true, false}) {
            SCOPED_TRACE(std::string(caso.nome) + (comSink ? " with a sink" : " without a sink"));
            // A new data layer for each round, since a failed load can leave an earlier table in
            // place and its entries would be counted as this round's.
            CInterfaces dados;
            Prepara(dados);
            dados.SetBem(BemAtual());
            dados.SetContasCPSelecionadas(contasCP, 3);
            dados.SetGerenciaisSelecionados(gerenciais, 2);
            ImpressaoTeste impressao;
            if (comSink)
                dados.SetImpressao(&impressao);
            ASSERT_TRUE(caso.conecta(dados));
            // Reset after connecting, so that the number checked below comes from the load alone.
            nLocalErro = 0;
            // With chamadasAntes 2 the first two calls of the slot succeed and the third fails;
            // with 0 the very first one fails.
            if (caso.chamadasAntes > 0)
                suite::InjectCallFailureAfter(caso.clsid, caso.slot, caso.chamadasAntes, kFalha);
            else
                suite::InjectCallFailure(caso.clsid, caso.slot, 1, kFalha);

            // For these loaders the sink alone decides the result: the same failure is reported
            // and passed over with one, and ends the load with false without one. nLocalErro is
            // set in both rounds.
            EXPECT_EQ(caso.carrega(dados), comSink);
            EXPECT_EQ(nLocalErro, caso.numero);
            if (comSink) {
                ASSERT_EQ(impressao.erros.size(), 1u);
                EXPECT_EQ(impressao.erros[0].numero, caso.numero);
                EXPECT_EQ(impressao.erros[0].texto, caso.texto);
                EXPECT_EQ(impressao.erros[0].fonte, "Interfaces");
                const auto tabela = caso.gerencial ? dados.TabelaGerenciais() : dados.TabelaContas();
                EXPECT_EQ(tabela.size(), caso.entradasComSink);
            }
            // Removes a failure that was not used up before the next case arms its own.
            suite::ClearCallFailures();
        }
    }
}

// ---- Plants and locations ----------------------------------------------------------------

TEST_F(Tabelas, AllPlantsOrAllLocationsSortedByCodeWithTheirRequesters)
{
    ASSERT_TRUE(dados_.ConectaPlantas());
    ASSERT_TRUE(dados_.ConectaLocais());
    ASSERT_TRUE(dados_.ConectaRequerentes());

    dados_.SetModoPlantaLocal(CInterfaces::MODO_PLANTAS);
    // A count of 0 loads all records and any other count that many entries of the selection; the
    // mode set before decides between plants and locations.
    dados_.CarregaPlantasOuLocais(0);
    // The order ignores case. A plain byte comparison would put P.02 first, because 'P' (0x50) is
    // below 'p' (0x70).
    EXPECT_EQ(Codigos(dados_.TabelaPlantasLocais()), (std::vector<std::string>{"p.01", "P.02"}));
    // The requester table follows the sorted plants: p.01 has requester 8, Bruno Lima, and P.02
    // has 7, Ana Souza.
    EXPECT_EQ(NomesRequerentes(dados_.TabelaRequerentes()), (std::vector<std::string>{"Bruno Lima", "Ana Souza"}));
    const ItemPlantaLocal& fabrica = dados_.TabelaPlantasLocais()[1];
    EXPECT_EQ(fabrica.IdLocalizacao, 5) << "the whole record";

    // MODO_PLANTAS selects plants; 0 here and 1 in the next test both lead to the locations. The
    // second load replaces both tables, plants and requesters alike.
    dados_.SetModoPlantaLocal(0);
    dados_.CarregaPlantasOuLocais(0);
    EXPECT_EQ(Codigos(dados_.TabelaPlantasLocais()), (std::vector<std::string>{"l.a", "L.B"}));
    EXPECT_EQ(NomesRequerentes(dados_.TabelaRequerentes()), (std::vector<std::string>{"Ana Souza", "Bruno Lima"}));
}

TEST_F(Tabelas, SelectedPlantsAndLocationsTakeTheirFieldsAndTheirKind)
{
    // The same selection serves both kinds: PosicaoCP is read as a plant id or as a location id
    // according to the mode, and ids 1 and 2 exist in both.
    const DCP_REL_REGISTRO_CONTA selecao[] = {Selecao(1), Selecao(2)};
    dados_.SetSelecaoContas(selecao, 2);
    ASSERT_TRUE(dados_.ConectaPlantas());
    ASSERT_TRUE(dados_.ConectaLocais());
    ASSERT_TRUE(dados_.ConectaRequerentes());

    dados_.SetModoPlantaLocal(CInterfaces::MODO_PLANTAS);
    dados_.CarregaPlantasOuLocais(2);
    ASSERT_EQ(Codigos(dados_.TabelaPlantasLocais()), (std::vector<std::string>{"p.01", "P.02"}));
    const ItemPlantaLocal& fabrica = dados_.TabelaPlantasLocais()[1];
    EXPECT_EQ(fabrica.Numero, 1);
    EXPECT_EQ(fabrica.Id, 1u);
    EXPECT_EQ(fabrica.IdRequerente, 7u);
    EXPECT_STREQ(fabrica.CodigoProprio, "PP2");
    EXPECT_STREQ(fabrica.Descricao, "Fábrica");
    EXPECT_EQ(fabrica.Tipo, 0);
    // A selected load copies chosen fields into a fresh entry, so the 5 in the row does not arrive
    // here, although loading all plants does bring it.
    EXPECT_EQ(fabrica.IdLocalizacao, 0) << "not taken";
    EXPECT_EQ(NomesRequerentes(dados_.TabelaRequerentes()), (std::vector<std::string>{"Bruno Lima", "Ana Souza"}));

    dados_.SetModoPlantaLocal(1);
    // A count of 1 takes the first selected id alone, which is the location L.B; l.a has id 2.
    dados_.CarregaPlantasOuLocais(1);
    ASSERT_EQ(Codigos(dados_.TabelaPlantasLocais()), (std::vector<std::string>{"L.B"}));
    EXPECT_EQ(dados_.TabelaPlantasLocais()[0].Tipo, 1);
    EXPECT_STREQ(dados_.TabelaPlantasLocais()[0].Descricao, "Depósito");
}

// resultadoComSink is what the loader returns when a sink is set. Without a sink the expected
// result is false in all cases, so it needs no field.
struct CasoFalhaPlanta {
    const char* nome;
    std::function<bool(CInterfaces&)> carrega;
    CLSID clsid;
    int slot;
    std::uint16_t numero;
    const char* texto;
    bool resultadoComSink;
};

// A sink saves just the two failed counts, after which the load ends with true and an empty table.
// A failed open, record read or requester read gives false even with a sink, unlike in the account
// loaders.
const CasoFalhaPlanta kFalhasPlantas[] = {
    {"CarregaPlantas, count", [](CInterfaces& d) { return d.CarregaPlantas(); }, CLSID_Plantas, 26, 5016,
     "Problema ao buscar quantidade de Plantas ! ", true},
    {"CarregaPlantas, records", [](CInterfaces& d) { return d.CarregaPlantas(); }, CLSID_Plantas, 22, 5017,
     "Problema ao buscar regsitros de Plantas ! ", false},
    {"CarregaLocais, count", [](CInterfaces& d) { return d.CarregaLocais(); }, CLSID_Locais, 27, 5018,
     "Problema ao buscar quantidade de Locais ! ", true},
    {"CarregaLocais, records", [](CInterfaces& d) { return d.CarregaLocais(); }, CLSID_Locais, 23, 5019,
     "Problema ao buscar regsitros de Locais ! ", false},
    {"CarregaPlantasSelecionadas, open", [](CInterfaces& d) { return d.CarregaPlantasSelecionadas(2); },
     CLSID_Plantas, 3, 5020, "Falha ao abrir arquivo de Planta! ", false},
    {"CarregaPlantasSelecionadas, one plant", [](CInterfaces& d) { return d.CarregaPlantasSelecionadas(2); },
     CLSID_Plantas, 15, 5030, "Falha ao LER arquivo de Planta! ", false},
    {"CarregaPlantasSelecionadas, requester", [](CInterfaces& d) { return d.CarregaPlantasSelecionadas(2); },
     CLSID_Requerentes, 5, 5031, "Falha ao LER Requerente ! ", false},
    {"CarregaLocaisSelecionados, open", [](CInterfaces& d) { return d.CarregaLocaisSelecionados(2); }, CLSID_Locais,
     3, 5032, "Falha ao abrir arquivo de Locais! ", false},
    {"CarregaLocaisSelecionados, one location", [](CInterfaces& d) { return d.CarregaLocaisSelecionados(2); },
     CLSID_Locais, 16, 5033, "Falha ao LER arquivo de Locais! ", false},
    {"CarregaLocaisSelecionados, requester", [](CInterfaces& d) { return d.CarregaLocaisSelecionados(2); },
     CLSID_Requerentes, 5, 5034, "Falha ao LER Requerente ! ", false},
};

TEST_F(Tabelas, EachPlantOrLocationLoaderFailureGivesItsNumberAndText)
{
    const DCP_REL_REGISTRO_CONTA selecao[] = {Selecao(1), Selecao(2)};
    for (const CasoFalhaPlanta& caso : kFalhasPlantas) {
        for (bool comSink : {true, false}) {
            SCOPED_TRACE(std::string(caso.nome) + (comSink ? " with a sink" : " without a sink"));
            CInterfaces dados;
            Prepara(dados);
            dados.SetSelecaoContas(selecao, 2);
            ImpressaoTeste impressao;
            if (comSink)
                dados.SetImpressao(&impressao);
            ASSERT_TRUE(dados.ConectaPlantas() && dados.ConectaLocais() && dados.ConectaRequerentes());
            nLocalErro = 0;
            // The first call of the slot fails, so in the selected loads the failure falls on the
            // first entry of the selection.
            suite::InjectCallFailure(caso.clsid, caso.slot, 1, E_FAIL);

            // For a failed count this is true with a sink and false without; for the other cases
            // it is false in both rounds. The error number is set in all of them.
            EXPECT_EQ(caso.carrega(dados), comSink && caso.resultadoComSink);
            EXPECT_EQ(nLocalErro, caso.numero);
            if (comSink) {
                ASSERT_EQ(impressao.erros.size(), 1u);
                EXPECT_EQ(impressao.erros[0].numero, caso.numero);
                EXPECT_EQ(impressao.erros[0].texto, caso.texto);
            }
            if (caso.resultadoComSink && comSink) {
                EXPECT_TRUE(dados.TabelaPlantasLocais().empty()) << "the load went on without items";
            }
            suite::ClearCallFailures();
        }
    }
}

// ---- Branches ----------------------------------------------------------------------------

TEST_F(Tabelas, AllowedBranchesAreTheFlagsBelow500InIncreasingOrder)
{
    EXPECT_TRUE(dados_.FilialPermitida(7)) << "without the component every branch";

    DEF_FILIAIS_ATIVAS escolha{};
    // The index is the branch number and any value but 0 allows it, so the 2 stored for branch 1
    // counts like a 1.
    escolha.FiliaisAtivas[3] = 1;
    escolha.FiliaisAtivas[1] = 2;
    escolha.FiliaisAtivas[499] = 1;
    escolha.FiliaisAtivas[500] = 1;   // beyond the examined numbers
    // The choice has to be stored before CarregaFiliais runs, because that call reads it once and
    // builds the list from it.
    GravaFiliaisDoUsuario(escolha);

    ASSERT_TRUE(dados_.ConectaFilial());
    ASSERT_TRUE(dados_.CarregaFiliais());
    EXPECT_NE(dados_.Permissoes(), nullptr) << "connected on the way";
    const auto permitidas = dados_.FiliaisPermitidas();
    EXPECT_EQ(std::vector<WORD>(permitidas.begin(), permitidas.end()), (std::vector<WORD>{1, 3, 499}));
    EXPECT_EQ(dados_.PrimeiraFilialPermitida(), 1);
    EXPECT_TRUE(dados_.FilialPermitida(3));
    EXPECT_FALSE(dados_.FilialPermitida(2));
    EXPECT_FALSE(dados_.FilialPermitida(500));
    // Records and permissions are separate: the table holds branches 1, 2 and 3, although 2 is not
    // allowed, while 499 is allowed and has no record.
    EXPECT_EQ(dados_.TabelaFiliais().size(), 3u) << "every branch record, allowed or not";
}

TEST_F(Tabelas, BranchesFailWhenTheAccessServerCannotBeCreated)
{
    ASSERT_TRUE(dados_.ConectaFilial());
    // The failure is armed after ConectaFilial because the access server is created later, inside
    // CarregaFiliais. That load then gives false and leaves no branch allowed.
    com::InjectCreateFailure(CLSID_AcessoFiliais, 1, REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(dados_.CarregaFiliais());
    EXPECT_TRUE(dados_.FiliaisPermitidas().empty());
}

// ---- Data groups and comparators ----------------------------------------------------------

TEST_F(Tabelas, LayoutItemsMarkTheirDataGroups)
{
    using G = GruposDeCampos;
    // The pointer to member names the flag a code should set, so the check can raise it in an
    // expected struct without a switch over the groups.
    struct Caso {
        std::int32_t codigo;
        std::int32_t G::*grupo;   // the group besides the asset's (null: none)
    };
    // Codes are taken at the edges of the ranges, where a wrong limit would show: 349 is still the
    // accounting account and 350 the managerial one, 620 marks no further group and 621 does, 2203
    // is the last of its group and 2204 lies outside.
    const Caso casos[] = {
        {1, nullptr},           {300, &G::lContaContabil}, {349, &G::lContaContabil},  {350, &G::lContaGerencial},
        {400, &G::lContaGerencial}, {500, &G::lGrupo500}, {599, &G::lGrupo500},       {620, nullptr},
        {621, &G::lFornecedor}, {650, &G::lFornecedor},   {1040, &G::lGrupo1040},     {1058, &G::lGrupo1040},
        {1059, nullptr},        {1100, &G::lEspecie},     {1199, &G::lEspecie},       {1200, nullptr},
        {1300, &G::lPlanta},    {1349, &G::lPlanta},      {1350, &G::lLocal},         {1399, &G::lLocal},
        {1600, &G::lAtributosConta}, {1699, &G::lAtributosConta}, {2187, &G::lPisCofins}, {2203, &G::lPisCofins},
        {2204, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        DEF_CAMPO_RELATORIO campo;
        campo.nCodigo = caso.codigo;
        DEF_CONTEXTO_RELATORIO contexto = Contexto();
        // The context holds a pointer to the local item, so the item must live until
        // MarcaGruposDeCampos has read it.
        contexto.pCampos = &campo;
        contexto.nCampos = 1;
        // A new data layer for each code, because the flags accumulate and a group marked by one
        // case would still be set in the next.
        CInterfaces dados;
        dados.SetContexto(contexto);
        dados.MarcaGruposDeCampos();

        G esperado;
        esperado.lBem = 1;
        if (caso.grupo)
            esperado.*caso.grupo = 1;
        // Comparing the whole struct also catches a flag set in excess, which a look at the
        // expected member would miss.
        EXPECT_EQ(std::memcmp(&dados.Grupos(), &esperado, sizeof esperado), 0);
    }
}

TEST_F(Tabelas, AnEmptyLayoutMarksOnlyTheGroupOfConstruction)
{
    dados_.MarcaGruposDeCampos();
    // A default-constructed struct already has lGrupo1070 at 1, so that is the starting state;
    // lBem joins it when the layout has at least one item.
    const GruposDeCampos esperado;
    EXPECT_EQ(std::memcmp(&dados_.Grupos(), &esperado, sizeof esperado), 0);
    EXPECT_EQ(esperado.lGrupo1070, 1);
    EXPECT_EQ(esperado.lBem, 0);
}

TEST_F(Tabelas, FlagsAreOnlyEverSet)
{
    DEF_CAMPO_RELATORIO campos[2];
    campos[0].nCodigo = 300;
    campos[1].nCodigo = 1300;
    DEF_CONTEXTO_RELATORIO contexto = Contexto();
    contexto.pCampos = campos;
    contexto.nCampos = 2;
    dados_.SetContexto(contexto);
    dados_.MarcaGruposDeCampos();
    // The second layout is empty and adds nothing, yet both flags of the first remain. A data
    // layer used for another layout thus keeps the groups of the earlier one.
    contexto.nCampos = 0;
    dados_.SetContexto(contexto);
    dados_.MarcaGruposDeCampos();
    EXPECT_EQ(dados_.Grupos().lContaContabil, 1);
    EXPECT_EQ(dados_.Grupos().lPlanta, 1);
}

TEST(ComparaConta, OrdersClassificationsWithoutRegardToCaseAsStricmp)
{
    struct Caso {
        const char* a;
        const char* b;
        int sinal;
    };
    // The pair a_ and aB shows that letters are compared in lower case: '_' (0x5F) is below 'b'
    // (0x62) but above 'B' (0x42), so folding to upper case would reverse the sign. É is not
    // folded to e and sorts above it, since its first byte is above the ASCII range. A prefix such
    // as 1.2 comes before 1.2.01.
    const Caso casos[] = {
        {"1.2.01", "1.2.01", 0}, {"abc", "ABC", 0},   {"ABC", "abd", -1}, {"Z", "a", 1},
        {"a_", "aB", -1},        {"1.2", "1.2.01", -1}, {"É", "e", 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.a) + " : " + caso.b);
        ItemConta a{};
        ItemConta b{};
        std::strcpy(a.Classificacao, caso.a);
        std::strcpy(b.Classificacao, caso.b);
        const int r = CInterfaces::ComparaConta(&a, &b);
        // The comparator promises a sign and no particular size, so the result is reduced to -1, 0
        // or 1 before the comparison.
        EXPECT_EQ((r > 0) - (r < 0), caso.sinal);

        ItemPlantaLocal x{};
        ItemPlantaLocal y{};
        std::strcpy(x.Codigo, caso.a);
        std::strcpy(y.Codigo, caso.b);
        // Plant and location codes must follow the same rule as classifications, so the same pairs
        // and signs are used for both comparators.
        const int s = CInterfaces::ComparaPlantaLocal(&x, &y);
        EXPECT_EQ((s > 0) - (s < 0), caso.sinal);
    }
}

}   // namespace
}   // namespace qk::test
