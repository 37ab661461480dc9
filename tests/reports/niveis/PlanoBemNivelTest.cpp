// The chart-level asset report (reports 8 and 9): its set-up, level feeds, asset line and
// values, driven step by step on a report the dispatcher built and fed for a whole request
// over a company of the tests.
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/niveis/MAPPlanoBemNivel.h"
#include "ZTCPGeradorS/server/MetodoAcesso.h"
#include "ZTCPGeradorS/server/ServicosRoteiro.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ISpedPisCofins.h"
#include "idl/suite/ITaxasEspeciais.h"
#include "idl/suite/ITransacoes.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace qk::test {
namespace {

constexpr WORD kMarco2024PlanoBemNivel = 12 * (2024 - 1848) + 3;

std::string DiaPlanoBemNivel(int dia, int mes, int ano)
{
    return std::to_string(MaParaDma(dia, static_cast<WORD>(12 * (ano - 1848) + mes)));
}

// Hands the report the dispatcher built to the test's steps in place of its run.
class PassosPlanoBemNivel : public IObservadorDespacho {
public:
    std::optional<std::int32_t> Observa(const RelatorioDespachado& relatorio, std::string_view operacao) override
    {
        operacao_ = std::string(operacao);
        if (const auto* r = std::get_if<CMAPPlanoBemNivel*>(&relatorio); r && passos)
            return passos(**r);
        return std::nullopt;
    }

    std::function<std::int32_t(CMAPPlanoBemNivel&)> passos;
    std::string operacao_;
};

using Preparo = CMAPPlanoBemNivel::Preparo;

class PlanoBemNivel : public RequisicaoTeste {
protected:
    PlanoBemNivel()
    {
        gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&passos_));
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 42, 'Filial')");
        Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 10, 0, '1', 'AT', 'ATIVO', 'T'), ('C', 11, 10, '1.2', 'IM', 'IMOBILIZADO', 'T'), "
            "('C', 12, 11, '1.2.01', 'M01', 'Moveis', 'A'), ('C', 13, 11, '1.2.02', 'V01', 'Veiculos', 'A'), "
            "('C', 14, 15, '2.1', 'OU', 'Outros', 'A'), "
            "('G', 1, 0, '01', 'GER', 'Gerencia', 'T'), ('G', 2, 1, '01.01', 'G21', 'Adm', 'A'), "
            "('G', 3, 1, '01.02', 'G22', 'Fab', 'A')");
        // Account 1 is a debit account, 2 a credit one; 3 lies under a missing title; 4 links
        // to no accounting account.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil, Taxa1, Taxa2) VALUES "
            "(1, 2147483648, 12, 10, 5), (2, 1073741824, 13, 20, 0), (3, 2147483648, 14, 0, 0), "
            "(4, 2147483648, 98, 0, 0)");
        Sql("INSERT INTO RegContaParalela (Plano, IdConta, Descricao1, Descricao2) VALUES "
            "('C', 12, 'Paralela moveis', 'PM'), ('G', 2, 'Paralela adm', 'PA'), ('G', 99, 'Sem conta', 'SC')");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, Descricao) VALUES (101, '0101  ', 'Moveis   ')");
        Sql("INSERT INTO RegHistorico (Codigo, Texto, TextoCurto) VALUES (1, 'Compra *', 'HC01')");
        Sql("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, CodigoProprio, Descricao, IdRequerente, Id) VALUES "
            "(0, 7, 'P7', 'SP', 'Unidade SP', 0, 7), (1, 1, 'L1', 'REC', 'Recepção', 1, 1), "
            "(1, 2, 'L2', 'OFI', 'Oficina', 9, 2)");
        Sql("INSERT INTO RegRequerente (IdRequerente, Var1353) VALUES (0, 'Ninguém'), (1, 'Ana')");
        InsereBens();
        Sql("INSERT INTO RegPropriedades (MesReferencia) VALUES (" + std::to_string(kMarco2024PlanoBemNivel) + ")");
        filtro_.DT_CALCULO = kMarco2024PlanoBemNivel;
        filtro_.valori = 1;
        filtro_.cLstaBensComVS = 's';
    }

    // A1 under the debit account 1 with species, history, branches, plant and location; A2 a
    // credit asset there with an extension key and no history; A3 under the credit account 2
    // with broken references.
    void InsereBens()
    {
        const std::string jan = DiaPlanoBemNivel(15, 1, 2024);
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Especie, ContaPatrimonial, ContaGerencial, "
            "ContaPatrimonialInclusao, ContaGerencialInclusao, Filial, SegundaFilial, Planta, Local, DataAquisicao, "
            "Descricao, Complemento, Historico, Vinculo, IdPrincipal, Taxa, TaxaMoedaEstrangeira, "
            "ValoresProprios_0, ValoresProprios_2, ValoresProprios_3, IndicadorCredito) VALUES "
            "(1, 'A1', 1, 0, 101, 1, 2, 0, 0, 2, 9, 7, 1, " + jan +
            ", 'Mesa', 'NF 123', 1, 1, 0, 0, 3.5, 1000000, 200000, 50000, 65535), "
            "(2, 'A2', 1073741825, 513, 0, 1, 0, 0, 0, 1, 0, 7, 1, " + jan +
            ", 'Cadeira', 'x', 0, 6, 1, 12.5, 0, 300000, 0, 10000, 65535), "
            "(3, 'A3', 3221225473, 1536, 0, 2, 99, 4, 98, 1, 0, 8, 2, " + jan +
            ", 'Carro', '', 7, 0, 77, 0, 0, 500000, 0, 0, 65535)");
    }

    // One request of report `numero` whose run is `passos`; the marked lines it printed.
    std::vector<std::string> Roda(std::int16_t numero, const std::string& itens,
                                  std::function<std::int32_t(CMAPPlanoBemNivel&)> passos)
    {
        passos_.passos = std::move(passos);
        Relatorio(numero, CabecalhoTeste() + itens);
        // Every asset, whatever its PIS/COFINS credit indicator.
        DCP_REL_PESQUISA pesquisa{};
        pesquisa.CRED_PIS_COFINS = 9;
        EXPECT_EQ(gerador_->SetParametrosPesquisa(&pesquisa), S_OK);
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }

public:
    static RegBem Bem(CMAPPlanoBemNivel& r, DWORD id)
    {
        RegBem bem{};
        EXPECT_EQ(r.m_interfaces.Bens()->LeBemPorPosicao(id, &bem), S_OK);
        return bem;
    }

public:
    // The line of one asset: current asset, its account, the line step and band 2.
    static bool Linha(CMAPPlanoBemNivel& r, DWORD id)
    {
        const RegBem bem = Bem(r, id);
        r.m_bemAtual = bem;
        r.m_idContaAtual = bem.ContaPatrimonial;
        const bool feito = r.MontaLinhaBem(bem);
        r.m_impressao.ImprimeFaixa(2, true, false, false, 0);
        return feito;
    }

protected:
    PassosPlanoBemNivel passos_;
    ResultadoRequisicao resultado_;
};

// ---- Set-up ---------------------------------------------------------------------------------

TEST_F(PlanoBemNivel, EachFailingSetUpStepEndsTheRunWithoutNumberOrText)
{
    struct Caso {
        const char* nome;
        std::int16_t numero;
        std::function<void()> falha;
    };
    const auto criacao = [](const CLSID& clsid) { return [&clsid] { com::InjectCreateFailure(clsid, 1, E_FAIL); }; };
    const auto chamada = [](const CLSID& clsid, int slot, HRESULT hr) {
        return [&clsid, slot, hr] { suite::InjectCallFailure(clsid, slot, 1, hr); };
    };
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
            c.falha();
            preparo = r.PreparaExecucao();
            return preparo == Preparo::Bens ? r.TerminaExecucao(true) : 0;
        });
        suite::ClearCallFailures();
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
        Roda(static_cast<std::int16_t>(numero), TextoLayoutTeste(1, "B>", 2, 1), [&](CMAPPlanoBemNivel& r) -> std::int32_t {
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
    struct Caso {
        std::function<void(DCP_REL_PARAMETROS&)> liga;
        std::uint64_t palavra0;
        std::uint64_t palavra1;
    };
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
        p = {};
        p.DT_CALCULO = kMarco2024PlanoBemNivel;
        p.cLstaBensComVS = 's';
        c.liga(p);
        for (int i = 0; i < 12; ++i)
            p.mParam_Sort[i] = static_cast<std::uint16_t>(100 + i);
        p.trans_saida = 1;
        p.trans_entrada = 2;
        p.Nivel = 3;
        std::array<std::uint64_t, 2> filtro{};
        std::array<WORD, 15> ordem{};
        WORD ordemCarga = 0;
        Roda(8, TextoLayoutTeste(1, "B>", 2, 1), [&](CMAPPlanoBemNivel& r) -> std::int32_t {
            r.PreparaExecucao();
            filtro = r.m_filtroBens;
            ordem = r.m_ordem;
            ordemCarga = r.m_interfaces.Pesquisa().CHAVE_SORT;
            return r.TerminaExecucao(true);
        });
        EXPECT_EQ(filtro[0], c.palavra0);
        EXPECT_EQ(filtro[1], c.palavra1);
        EXPECT_EQ(ordem, (std::array<WORD, 15>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
                                                0x0201, 3, 0}));
        EXPECT_EQ(ordemCarga, 33);
    }
}

TEST_F(PlanoBemNivel, NoPositionsLoadsEveryAccountAndPositionsOnlyTheirs)
{
    std::vector<std::string> contas;
    const auto passos = [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        r.PreparaExecucao();
        contas.clear();
        for (const ItemConta& c : r.m_interfaces.TabelaContas())
            contas.emplace_back(c.Classificacao);
        return r.TerminaExecucao(true);
    };
    Roda(8, TextoLayoutTeste(1, "B>", 2, 1), passos);
    // Account 4 links to no accounting account: its entry is built from the record read before.
    EXPECT_EQ(contas, (std::vector<std::string>{"1.2.01", "1.2.02", "2.1", "2.1"}));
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
    for (std::size_t k = 0; k < quantidade; ++k) {
        feed(static_cast<std::int32_t>(k));
        r.m_filaNiveis.ImprimeTotais(r.m_impressao, r.m_interfaces.Contexto(), 5, 1);
    }
}

TEST_F(PlanoBemNivel, TheAccountingFeedOpensTitlesOnceAndClosesWhatTheNextAccountLeaves)
{
    // Moveis and Veiculos share their titles; Outros lies under a missing title (327, the
    // cleared title is pushed), and the fourth entry repeats it. Level 99: the titles' totals
    // print when the feed closes them; the second "*a" flag prints the titles' headers, which
    // carry the account's rate.
    filtro_.Nivel = 99;
    std::int16_t erro = -1;
    const auto linhas = Roda(8, kCabecalho + "*a|1|1\n", [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        if (r.PreparaExecucao() != Preparo::Bens)
            return 0;
        const auto tabela = r.m_interfaces.TabelaContas();
        Contas(r, tabela.size(), [&](std::int32_t k) { r.EmpilhaContaContabil(k, tabela[k].Taxa); });
        erro = nErroRelatorio;
        return r.TerminaExecucao(false);
    });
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
    const auto linhas = Roda(9, kCabecalho, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        preparo = r.PreparaExecucao();
        if (preparo != Preparo::Bens)
            return 0;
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
    Sql("UPDATE RegContaPlano SET IdTitulo = 11 WHERE Plano = 'C' AND Id = 10");
    std::int32_t niveis = -1;
    Roda(8, kCabecalho, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        if (r.PreparaExecucao() != Preparo::Bens)
            return 0;
        r.EmpilhaContaContabil(1, 1.0f);
        niveis = r.m_filaNiveis.Quantidade();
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
        r.m_impressao.ImprimeFaixa(3, true, false, false, 0);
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
    const Caso casos[] = {
        {"asset-chart account", "", "", [](CMAPPlanoBemNivel& r) { r.m_idContaAtual = 50; }, 339,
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
            r.m_bemAtual = bem;
            r.m_idContaAtual = 1;
            if (c.antes)
                c.antes(r);
            nErroRelatorio = 0;
            feito = r.MontaLinhaBem(bem);
            numero = nErroRelatorio;
            texto = r.m_sErro;
            suite::ClearCallFailures();
            return r.TerminaExecucao(false);
        });
        EXPECT_EQ(feito, c.feito);
        EXPECT_EQ(numero, c.numero);
        EXPECT_EQ(texto, c.texto);
    }
}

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
    ASSERT_EQ(linhas.size(), 4u);
    // The steps that ran: rates; the branch numbers and the complement as stored.
    EXPECT_EQ(linhas[2], "B> A1                                   10     4     2   9");
    EXPECT_EQ(linhas[3], "C>                                                          NF 123");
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
        r.EmpilhaContaContabil(0, 10.0f);
        // A1 takes its debit account's nature; A2 is a credit asset under it.
        for (DWORD id : {1u, 2u}) {
            const RegBem bem = Bem(r, id);
            const std::int32_t naturezaBem = (bem.Atributos >> 30) != 0 ? bem.Atributos >> 30 : 2;
            r.CalculaValoresBem(bem, 0, 2, naturezaBem);
            r.m_impressao.ImprimeFaixa(2, true, false, false, 0);
        }
        grupo = r.m_acumulador;
        r.m_filaNiveis.ImprimeTotais(r.m_impressao, r.m_interfaces.Contexto(), 5, 1);
        return r.TerminaExecucao(false);
    });
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "V>     100      20       5        0        120      115",
                          "V>     -30      0        -1       0        -30      -29",
                          "T>     70                                  90       86",
                      }));
    EXPECT_EQ(grupo[0], 700000);      // 100,00 - 30,00
    EXPECT_EQ(grupo[13], 900000);     // 120,00 - 30,00
    EXPECT_EQ(grupo[14], 860000);     // 115,00 - 29,00
    EXPECT_EQ(grupo[15], 1300000);    // the own values as stored: 100,00 + 30,00
    EXPECT_EQ(grupo[18], 60000);      // 5,00 + 1,00
    EXPECT_EQ(grupo[5], 0);
}

TEST_F(PlanoBemNivel, ALayoutWithoutValuesStoresAndSumsNothing)
{
    std::array<std::int64_t, 72> grupo{};
    std::int64_t nivel = -1;
    Roda(8, TextoLayoutTeste(1, "V>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 3), [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        if (r.PreparaExecucao() != Preparo::Bens)
            return 0;
        r.EmpilhaContaContabil(0, 10.0f);
        r.CalculaValoresBem(Bem(r, 1), 0, 2, 1);
        grupo = r.m_acumulador;
        nivel = 0;
        for (std::int64_t v : r.m_filaNiveis.Topo()->Totais)
            nivel |= v;
        return r.TerminaExecucao(false);
    });
    EXPECT_EQ(grupo, (std::array<std::int64_t, 72>{}));
    EXPECT_EQ(nivel, 0);
}

// ---- The listing ----------------------------------------------------------------------------

// Band 1 the account, 2 the asset, 3 a transaction, 4 a movement total, 5 a level total, 6 a
// break total, 7 and 99 the ends.
const std::string kLista = TextoLayoutTeste(1, "H>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 8) +
                           ItemLayoutTeste(302, 1, 13, 11, 12) + TextoLayoutTeste(2, "B>", 2, 1) +
                           ItemLayoutTeste(1000, 2, 4, 11, 3) + ItemLayoutTeste(1070, 2, 8, 16, 8) +
                           TextoLayoutTeste(3, "R>", 3, 1) + ItemLayoutTeste(1500, 3, 4, 11, 24) +
                           ItemLayoutTeste(1518, 3, 29, 16, 8) + ItemLayoutTeste(1513, 3, 38, 11, 12) +
                           TextoLayoutTeste(4, "M>", 4, 1) + ItemLayoutTeste(9, 4, 4, 11, 30) +
                           ItemLayoutTeste(1518, 4, 35, 16, 8) + TextoLayoutTeste(5, "T>", 5, 1) +
                           ItemLayoutTeste(9, 5, 4, 11, 22) + ItemLayoutTeste(301, 5, 27, 11, 8) +
                           ItemLayoutTeste(1070, 5, 36, 16, 8) + TextoLayoutTeste(6, "Q>", 6, 1) +
                           ItemLayoutTeste(9, 6, 4, 11, 22) + ItemLayoutTeste(300, 6, 27, 11, 6) +
                           ItemLayoutTeste(302, 6, 34, 11, 10) + ItemLayoutTeste(1070, 6, 45, 16, 8) +
                           TextoLayoutTeste(7, "F>", 7, 1) + TextoLayoutTeste(8, "Z>", 99, 1) + "*a|1\n";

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

using Marcas = std::vector<std::string>;

// What each break kind adds to the plain listing of both charts: a Filial and a Mês total at
// every change and at the end of each account, an Espécie and a Local total only where the
// group's second value is not 0 (A1's).
struct CasoQuebra {
    WORD quebra;
    Marcas conta1;   // between A1 and A2 (accounting) or after A1 (managerial)
    Marcas fim1;     // closing account 1 of the accounting chart
    Marcas fim2;     // closing the account of A3
};
const CasoQuebra kQuebras[] = {
    {0, {}, {}, {}},
    {1, {"Q> *** Total da Espécie   0101   Moveis     100"}, {}, {}},
    {2, {"Q> *** Total da Filial    42     Filial     100"}, {"Q> *** Total da Filial    1      Matriz     -30"},
     {"Q> *** Total da Filial    1      Matriz     -50"}},
    {3, {"Q> *** Total do Mês       01/24  01/24      100"}, {"Q> *** Total do Mês       02/24  02/24      -30"},
     {"Q> *** Total do Mês       01/24  01/24      -50"}},
    {4, {"Q> *** Total do Local     REC    Recepção   100"}, {}, {}},
    {5, {}, {}, {}},
};

Marcas Junta(std::initializer_list<Marcas> partes)
{
    Marcas linhas;
    for (const Marcas& parte : partes)
        linhas.insert(linhas.end(), parte.begin(), parte.end());
    return linhas;
}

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

// What a run reported when one call of a server slot failed.
struct Relato {
    std::int16_t numero = 0;
    std::string texto;
    std::int32_t impresso = -1;
};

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
                relato.texto = r.m_sErro;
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

// ---- The grouped listing --------------------------------------------------------------------

// Records of asset codes in the loader's order (code, value base, addition). Under the debit
// account 1: code A (VO 100,00 and AD 20,00; species 101, branch 2, location 1, January 2024,
// managerial account 2) and code B (VO 30,00; no species, branch 1, location 2, February 2024,
// no managerial account). Under the credit account 2: code C (VO 50,00, credit; species 101,
// branch 1, location 2, managerial account 3).
class Agrupada : public PlanoBemNivel {
protected:
    Agrupada()
    {
        Sql("DELETE FROM RegBem");
        Sql("INSERT INTO RegContaParalela (Plano, IdConta, Descricao1, Descricao2) VALUES ('G', 3, 'Paralela fab', 'PF')");
        filtro_.Agrupa = 1;
        filtro_.mParam_Sort[0] = 1;
        filtro_.mParam_Sort[1] = 3;
        filtro_.mParam_Sort[2] = 4;
        Registro(1, "A", 0, 1000000);
        Registro(2, "A", 1, 200000);
        Registro(3, "B", 0, 300000, "Especie = 0, Filial = 1, Local = 2, ContaGerencial = 0, DataAquisicao = " +
                                        DiaPlanoBemNivel(3, 2, 2024));
        Registro(4, "C", 0, 500000, "ContaPatrimonial = 2, Filial = 1, Local = 2, ContaGerencial = 3, Atributos = " +
                                        std::to_string((1u << 30) | 1u));
    }

    // A record of value base `base` (0 VO, 1 AD, 2 LT) and original value `valor`, under account
    // 1 with A's keys unless `ajuste` (SQL assignments) says otherwise.
    void Registro(int id, const std::string& codigo, int base, long valor, const std::string& ajuste = "")
    {
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Adicao, Especie, ContaPatrimonial, ContaGerencial, "
            "Filial, Planta, Local, DataAquisicao, Descricao, ValoresProprios_0, IndicadorCredito) VALUES (" +
            std::to_string(id) + ", '" + codigo + "', 1, " + std::to_string(base << 8) + ", 0, 101, 1, 2, 2, 7, 1, " +
            DiaPlanoBemNivel(15, 1, 2024) + ", 'Bem " + codigo + "', " + std::to_string(valor) + ", 65535)");
        if (!ajuste.empty())
            Sql("UPDATE RegBem SET " + ajuste + " WHERE IdBem = " + std::to_string(id));
    }

    // The grouped run of report `numero` through the dispatcher; the error word it left.
    Marcas Lista(std::int16_t numero, const std::string& layout = kListaAgrupada)
    {
        std::int16_t erro = -1;
        const auto linhas = Roda(numero, layout, [&](CMAPPlanoBemNivel& r) {
            nErroRelatorio = 0;
            const std::int32_t impresso = numero == 8 ? r.ImprimeContabilAgrupado() : r.ImprimeGerencialAgrupado();
            erro = nErroRelatorio;
            return impresso;
        });
        erro_ = erro;
        return linhas;
    }

    // The listing's layout with the value base of the line after its value.
    static inline const std::string kListaAgrupada =
        kLista.substr(0, kLista.find("*a|")) + ItemLayoutTeste(500, 2, 17, 11, 2) + "*a|1\n";
    std::int16_t erro_ = -1;
};

// The representative of a group: the first VO record among the adjacent records of its code,
// else the first of them.
TEST(BuscaRepresentante, TheFirstValorOriginalAmongTheCodesAdjacentRecords)
{
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, WORD>> registros;   // code, value-base word
        std::size_t posicao;
        std::int32_t representante;
    };
    const Caso casos[] = {
        {"VO after AD", {{"A", 0x100}, {"A", 0}, {"A", 0x200}}, 0, 1},
        {"no VO", {{"A", 0x100}, {"A", 0x200}}, 0, 0},
        {"the first of two VO records", {{"A", 0x100}, {"A", 0x01}, {"A", 0}}, 0, 1},
        {"another code between", {{"A", 0}, {"B", 0}, {"A", 0x100}}, 2, 2},
        {"the group began before the record", {{"B", 0}, {"A", 0x100}, {"A", 0x200}}, 2, 1},
        {"letter case", {{"a", 0}, {"A", 0x100}}, 1, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CMAPPlanoBemNivel relatorio;
        for (const auto& [codigo, tipo] : c.registros) {
            RegBem bem{};
            CopyFixedText(bem.CodBem, codigo);
            bem.Tipo = tipo;
            bem.IdBem = static_cast<DWORD>(relatorio.m_bensDaConta.size() + 1);
            relatorio.m_bensDaConta.push_back(bem);
        }
        RegBem representante{};
        const std::string codigo = c.registros[c.posicao].first;
        EXPECT_EQ(relatorio.BuscaRepresentante(codigo, c.posicao, &representante), c.representante);
        const DWORD id = representante.IdBem;
        EXPECT_EQ(id, static_cast<DWORD>(c.representante + 1));
    }
}

// What each break kind adds to the grouped listing of the accounting chart: a total at every
// change and at the end of each account, whatever its values.
const CasoQuebra kQuebrasAgrupadas[] = {
    {0, {}, {}, {}},
    {1, {"Q> *** Total da Espécie   0101   Moveis     120"}, {"Q> *** Total da Espécie                     30"},
     {"Q> *** Total da Espécie   0101   Moveis     50"}},
    {2, {"Q> *** Total da Filial    42     Filial     120"}, {"Q> *** Total da Filial    1      Matriz     30"},
     {"Q> *** Total da Filial    1      Matriz     50"}},
    {3, {"Q> *** Total do Mês       01/24  01/24      120"}, {"Q> *** Total do Mês       02/24  02/24      30"},
     {"Q> *** Total do Mês       01/24  01/24      50"}},
    {4, {"Q> *** Total do Local     REC    Recepção   120"}, {"Q> *** Total do Local     OFI    Oficina    30"},
     {"Q> *** Total do Local     OFI    Oficina    50"}},
};

TEST_F(Agrupada, TheAccountingRunPrintsOneLinePerCodeWithBreaksLevelTotalsAndNoBand99)
{
    for (const CasoQuebra& c : kQuebrasAgrupadas) {
        SCOPED_TRACE(c.quebra);
        filtro_.ordem_quebra = c.quebra;
        EXPECT_EQ(Lista(8), Junta({{"H> 1.2.01   Moveis", "B> A   120      VO"}, c.conta1, {"B> B   30       VO"}, c.fim1,
                                   {"T> *** Total da Conta     1.2.01   150", "H> 1.2.02   Veiculos",
                                    "B> C   50       VO"},
                                   c.fim2, {"T> *** Total da Conta     1.2.02   50", "F>"}}));
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        EXPECT_EQ(erro_, 0);
    }
}

// B has no managerial account: the managerial chart lists A under 01.01 and C under 01.02.
TEST_F(Agrupada, TheManagerialRunListsTheCodesUnderTheirManagerialAccounts)
{
    filtro_.ordem_quebra = 2;
    EXPECT_EQ(Lista(9), (Marcas{"H> 01.01     Ger :  G21", "B> A   120      VO",
                                "Q> *** Total da Filial    42     Filial     120", "T> *** Total do Gerencial 01.01    120",
                                "H> 01.02     Ger :  G22", "B> C   50       VO",
                                "Q> *** Total da Filial    1      Matriz     50", "T> *** Total do Gerencial 01.02    50",
                                "F>"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
    EXPECT_EQ(erro_, 0);
}

// The sums of a group, with the records' own values (calcul 0): added by the same nature as the
// representative's, subtracted by another; a group without a VO record represented by its
// first record; another VO record of the code adds nothing; codes that differ in letter case,
// and records of one code that are not adjacent, are groups of their own.
TEST_F(Agrupada, AGroupSumsItsOtherValueBasesIntoItsRepresentative)
{
    const std::string credito = "Atributos = " + std::to_string((1u << 30) | 1u);
    struct Caso {
        const char* nome;
        std::function<void()> registros;   // besides B and C
        Marcas linhas;                     // of account 1
        std::array<WORD, 3> ordem{1, 3, 4};
    };
    const Caso casos[] = {
        {"VO, AD and LT", [&] { Registro(5, "A", 2, 50000); }, {"B> A   125      VO", "B> B   30       VO"}},
        {"an LT record of the other nature", [&] { Registro(5, "A", 2, 50000, credito); },
         {"B> A   115      VO", "B> B   30       VO"}},
        {"no VO record", [&] { Sql("UPDATE RegBem SET Tipo = 512 WHERE IdBem = 1"); },
         {"B> A   120      AD", "B> B   30       VO"}},
        {"a second VO record", [&] { Registro(5, "A", 0, 70000, "Adicao = 1"); },
         {"B> A   120      VO", "B> B   30       VO"}},
        {"letter case", [&] { Registro(5, "a", 0, 70000); }, {"B> A   120      VO", "B> B   30       VO", "B> a   7        VO"}},
        // By value base first: A's AD record comes after B's VO record.
        {"not adjacent", {}, {"B> A   100      VO", "B> B   30       VO", "B> A   20       AD"}, {3, 1, 4}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("DELETE FROM RegBem WHERE IdBem = 5");
        Sql("UPDATE RegBem SET Tipo = 256 WHERE IdBem = 2");
        Sql("UPDATE RegBem SET Tipo = 0 WHERE IdBem = 1");
        if (c.registros)
            c.registros();
        for (std::size_t i = 0; i < 3; ++i)
            filtro_.mParam_Sort[i] = c.ordem[i];
        const Marcas linhas = Lista(8);
        ASSERT_GT(linhas.size(), c.linhas.size());
        EXPECT_EQ(Marcas(linhas.begin(), linhas.begin() + static_cast<std::ptrdiff_t>(c.linhas.size() + 1)),
                  Junta({{"H> 1.2.01   Moveis"}, c.linhas}));
    }
}

// With calcul 1 the group's calculated values collect in the representative's record: its
// value at byte 114 (variable 1087) stays its own. Records of the code elsewhere in the list are
// another group, with its own sums only.
TEST_F(Agrupada, WithCalculatedValuesTheGroupSumsThemAtItsRepresentative)
{
    Registro(5, "A", 2, 0, "Atributos = " + std::to_string((1u << 30) | 1u));
    // IdBem, 1070, 1071, 1087.
    const std::array<std::array<long, 4>, 5> valores = {{{1, 1000000, 100000, 70000},
                                                          {2, 200000, 20000, 30000},
                                                          {3, 300000, 0, 0},
                                                          {4, 500000, 0, 0},
                                                          {5, 50000, 10000, 10000}}};
    for (const auto& [id, original, depreciacao, taxa] : valores)
        Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070, Var1071, Var1087) VALUES (" + std::to_string(id) +
            ", " + std::to_string(kMarco2024PlanoBemNivel) + ", " + std::to_string(original) + ", " + std::to_string(depreciacao) +
            ", " + std::to_string(taxa) + ")");
    filtro_.calcul = 1;
    const std::string layout = TextoLayoutTeste(1, "V>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 3) +
                               ItemLayoutTeste(1070, 2, 8, 16, 8) + ItemLayoutTeste(1071, 2, 17, 16, 8) +
                               ItemLayoutTeste(1087, 2, 26, 16, 8) + ItemLayoutTeste(500, 2, 35, 11, 2) + "*a|1\n";
    EXPECT_EQ(Lista(8, layout), (Marcas{"V> A   115      11       7        VO", "V> B   30       0        0        VO",
                                        "V> C   50       0        0        VO"}));
    // By value base first: A's VO record, then B's, then A's AD and LT records, a group of
    // their own represented by the AD record.
    filtro_.mParam_Sort[0] = 3;
    filtro_.mParam_Sort[1] = 1;
    EXPECT_EQ(Lista(8, layout), (Marcas{"V> A   100      10       7        VO", "V> B   30       0        0        VO",
                                        "V> A   15       1        3        AD",
                                        "V> C   50       0        0        VO"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

// Groups the step drops print nothing, no break and no level header; the closing break of an
// account still prints. Nivel 2 prints no lines, but the totals hold the groups' values.
TEST_F(Agrupada, FiltersOfTheGroupStepAndTheLevelLimit)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        Marcas linhas;
    };
    const auto bits = [](int id, unsigned bits) {
        return "UPDATE RegBem SET Atributos = Atributos | " + std::to_string(bits) + " WHERE IdBem = " +
               std::to_string(id);
    };
    const Caso casos[] = {
        {"reldat 5 keeps the merged groups",
         [&] {
             Sql(bits(1, 0x4));
             filtro_.reldat = 5;
         },
         {"H> 1.2.01   Moveis", "B> A   120      VO", "Q> *** Total da Filial    42     Filial     120",
          "T> *** Total da Conta     1.2.01   120", "Q> *** Total da Filial    1      Matriz     0", "F>"}},
        {"reldat 1 drops the split ones",
         [&] {
             Sql(bits(3, 0x8));
             filtro_.reldat = 1;
         },
         {"H> 1.2.01   Moveis", "B> A   120      VO", "Q> *** Total da Filial    42     Filial     120",
          "T> *** Total da Conta     1.2.01   120", "H> 1.2.02   Veiculos", "B> C   50       VO",
          "Q> *** Total da Filial    1      Matriz     50", "T> *** Total da Conta     1.2.02   50", "F>"}},
        // The first asset's branch is held: its total prints, empty, before the first group.
        {"the first group printed is of another branch",
         [&] {
             Sql(bits(3, 0x4));
             filtro_.reldat = 5;
         },
         {"H> 1.2.01   Moveis", "Q> *** Total da Filial    42     Filial     0", "B> B   30       VO",
          "Q> *** Total da Filial    1      Matriz     30", "T> *** Total da Conta     1.2.01   30",
          "Q> *** Total da Filial    1      Matriz     0", "F>"}},
        // The accounts lie on level 3: only the totals of levels 1 and 2 print.
        {"Nivel 2", [&] { filtro_.Nivel = 2; },
         {"Q> *** Total da Filial    42     Filial     120", "Q> *** Total da Filial    1      Matriz     30",
          "Q> *** Total da Filial    1      Matriz     50", "F>", "T> *** Total da Conta     1.2      200",
          "T> *** Total da Conta     1        200"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("UPDATE RegBem SET Atributos = Atributos & ~12");
        filtro_.reldat = 0;
        filtro_.Nivel = 0;
        filtro_.ordem_quebra = 2;
        c.prepara();
        EXPECT_EQ(Lista(8), c.linhas);
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
    }
}

// What a grouped run reported when the n-th call of a server slot failed, for each n the run
// reaches: number, text and result.
class AgrupadaComFalhas : public Agrupada {
protected:
    std::vector<Relato> FalhaCadaChamada(std::int16_t numero, const CLSID& clsid, int slot)
    {
        std::vector<Relato> relatos;
        for (int n = 0; n < 40; ++n) {
            Relato relato;
            bool chamou = true;
            Roda(numero, kListaAgrupada, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
                suite::InjectCallFailureAt(clsid, slot, n, 1, E_FAIL);
                nErroRelatorio = 0;
                relato.impresso = numero == 8 ? r.ImprimeContabilAgrupado() : r.ImprimeGerencialAgrupado();
                relato.numero = nErroRelatorio;
                relato.texto = r.m_sErro;
                HRESULT hr = S_OK;
                chamou = !suite::ProximaFalhaInjetada(clsid, slot, hr);
                suite::ClearCallFailures();
                return relato.impresso;
            });
            if (!chamou)
                break;
            // The set-up's reads of the chart go on silently.
            if (relato.numero != 0)
                relatos.push_back(relato);
        }
        return relatos;
    }

    static std::vector<std::pair<std::int16_t, std::int32_t>> Numeros(const std::vector<Relato>& relatos)
    {
        std::vector<std::pair<std::int16_t, std::int32_t>> numeros;
        for (const Relato& r : relatos)
            numeros.emplace_back(r.numero, r.impresso);
        return numeros;
    }

    static std::string Texto(const std::string& inicio, const char* bem)
    {
        return inicio + " ! ->CodBem: " + bem + " Adicao: 0 .";
    }
};

// The account reads of the group steps: in the accounting run the listed account at the first
// group of each account (357; not again after it failed), again to open its levels (359) and
// after the line (361), the line's own read between them (339); in the managerial run the
// record loop's reads end the run (354) and the step's drop the group (354, 364).
TEST_F(AgrupadaComFalhas, AccountReadsOfTheGroupStepsAndOfTheRecordLoop)
{
    const std::string conta = "Conta da Adm Plano Patrimonial não encontrado";
    const auto contabil = FalhaCadaChamada(8, CLSID_PlanoPatrimonial, 16);
    EXPECT_EQ(Numeros(contabil), (std::vector<std::pair<std::int16_t, std::int32_t>>{
                                     {357, 1}, {359, 1}, {339, 1}, {361, 1}, {339, 1}, {361, 1},
                                     {357, 1}, {359, 1}, {339, 1}, {361, 1}}));
    // A group's failures name the group, not the record that closed it (B's).
    ASSERT_EQ(contabil.size(), 10u);
    EXPECT_EQ(contabil[0].texto, Texto(conta, "A"));
    EXPECT_EQ(contabil[3].texto, Texto(conta, "A"));
    EXPECT_EQ(contabil[5].texto, Texto(conta, "B"));

    const auto gerencial = FalhaCadaChamada(9, CLSID_PlanoPatrimonial, 16);
    EXPECT_EQ(Numeros(gerencial), (std::vector<std::pair<std::int16_t, std::int32_t>>{
                                      {354, 0}, {354, 0}, {354, 1}, {340, 1}, {364, 1},
                                      {354, 0}, {354, 1}, {340, 1}, {364, 1}}));
    ASSERT_EQ(gerencial.size(), 9u);
    EXPECT_EQ(gerencial[1].texto, Texto(conta, "A"));
    EXPECT_EQ(gerencial[5].texto, Texto(conta, "C"));
}

// The record loop's failed read ends the managerial run at once, naming the record (B), after
// the group it closed (A) printed.
TEST_F(AgrupadaComFalhas, TheManagerialRunEndsAtARecordsUnreadableAccount)
{
    Sql("UPDATE RegBem SET ContaGerencial = 2 WHERE IdBem = 3");
    std::int32_t impresso = -1;
    Roda(9, kListaAgrupada, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        // Account 01.01: A's two records, A's group, then B's record.
        suite::InjectCallFailureAt(CLSID_PlanoPatrimonial, 16, 5, 1, E_FAIL);
        nErroRelatorio = 0;
        impresso = r.ImprimeGerencialAgrupado();
        suite::ClearCallFailures();
        EXPECT_EQ(nErroRelatorio, 354);
        EXPECT_EQ(r.m_contaImpressa, 1);
        EXPECT_EQ(std::string(r.m_sErro), Texto("Conta da Adm Plano Patrimonial não encontrado", "B"));
        return impresso;
    });
    EXPECT_EQ(impresso, 0);
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
}

// A location the break cannot read: 360 in the accounting step, 363 in the managerial one, 356
// and 362 at the end of an account; the total prints with empty location texts.
TEST_F(AgrupadaComFalhas, LocationsOfTheBreakTotals)
{
    filtro_.ordem_quebra = 4;
    const char* local = "Local Fisico não encontrado";
    const auto contabil = FalhaCadaChamada(8, CLSID_Locais, 16);
    EXPECT_EQ(Numeros(contabil),
              (std::vector<std::pair<std::int16_t, std::int32_t>>{{360, 1}, {356, 1}, {356, 1}}));
    ASSERT_EQ(contabil.size(), 3u);
    EXPECT_EQ(contabil[0].texto, Texto(local, "B"));
    EXPECT_EQ(contabil[1].texto, Texto(local, "B"));
    EXPECT_EQ(contabil[2].texto, Texto(local, "C"));
    Sql("UPDATE RegBem SET ContaGerencial = 2 WHERE IdBem = 3");
    const auto gerencial = FalhaCadaChamada(9, CLSID_Locais, 16);
    EXPECT_EQ(Numeros(gerencial),
              (std::vector<std::pair<std::int16_t, std::int32_t>>{{363, 1}, {362, 1}, {362, 1}}));

    // The line of the location not found.
    const auto linhas = Roda(8, kListaAgrupada, [&](CMAPPlanoBemNivel& r) -> std::int32_t {
        suite::InjectCallFailure(CLSID_Locais, 16, 1, E_FAIL);
        const std::int32_t impresso = r.ImprimeContabilAgrupado();
        suite::ClearCallFailures();
        return impresso;
    });
    EXPECT_EQ(linhas, (Marcas{"H> 1.2.01   Moveis", "B> A   120      VO", "Q> *** Total do Local                       120",
                              "B> B   30       VO", "Q> *** Total do Local     OFI    Oficina    30",
                              "T> *** Total da Conta     1.2.01   150", "H> 1.2.02   Veiculos", "B> C   50       VO",
                              "Q> *** Total do Local     OFI    Oficina    50", "T> *** Total da Conta     1.2.02   50",
                              "F>"}));
}

// A group of credit nature under the debit account 1: its values print negated in both runs;
// the managerial run passes the sign to its transactions and their totals, the accounting run
// lists them as stored. Only A's VO record moved in the period: the loader keeps nothing else.
TEST_F(Agrupada, AGroupOfTheOtherNatureSignsItsTransactionsInTheManagerialRun)
{
    Sql("UPDATE RegBem SET Atributos = " + std::to_string((1u << 30) | 0x100000u | 1u) + " WHERE IdBem IN (1, 2)");
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
        "ContaPatrimonialDestino, Historico, Complemento, Montantes_0) VALUES (1, 1, " +
        DiaPlanoBemNivel(10, 2, 2024) + ", 13, 1, 1, 0, 'Molde', 100000)");
    filtro_.datinit = static_cast<std::uint16_t>(std::stoi(DiaPlanoBemNivel(1, 1, 2024)));
    filtro_.datfimt = static_cast<std::uint16_t>(std::stoi(DiaPlanoBemNivel(31, 3, 2024)));
    filtro_.bembpa = 1;
    EXPECT_EQ(Lista(8), (Marcas{"H> 1.2.01   Moveis", "B> A   -100     VO", "R> Baixa Parcial            10       Molde",
                                "M> *** Total de Baixa parcial     10", "T> *** Total da Conta     1.2.01   -100",
                                "F>"}));
    EXPECT_EQ(Lista(9), (Marcas{"H> 01.01     Ger :  G21", "B> A   -100     VO",
                                "R> Baixa Parcial            -10      Molde", "M> *** Total de Baixa parcial     -10",
                                "T> *** Total do Gerencial 01.01    -100", "F>"}));
}

// Through the whole road: reports 8 and 9 with Agrupa print (no "not available" answer).
TEST_F(Agrupada, TheDispatcherRunsTheGroupedListings)
{
    for (const std::int16_t numero : {8, 9}) {
        SCOPED_TRACE(numero);
        const auto linhas = Roda(numero, kListaAgrupada, {});
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        EXPECT_NE(nErroRelatorio, 9000);
        ASSERT_FALSE(linhas.empty());
        EXPECT_EQ(linhas.back(), "F>");
        EXPECT_EQ(linhas[1], "B> A   120      VO");
    }
}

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
            r.m_bemAtual = bem;
            nErroRelatorio = 0;
            if (antes)
                antes();
            r.ImprimeTransacoes(bem, sinal, 1, 0);
            suite::ClearCallFailures();
            saida.erro = nErroRelatorio;
            saida.texto = r.m_sErro;
            saida.flags = r.m_temMovimento;
            for (std::size_t i = 0; i < 6; ++i)
                saida.totais[i] = r.m_totaisMovimento[i].Montantes[0].int64;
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
            if (r.m_interfaces.Contexto().pMemorias->BuscaVariavel(2130, valor) && valor.tipo == TV_DOUBLE)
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
        r.m_bemAtual = Bem(r, 1);
        nErroRelatorio = 0;
        suite::InjectCallFailure(CLSID_Transacoes, 3, 1, E_FAIL);
        listado = r.VerificaBaixasVendas(1);
        suite::ClearCallFailures();
        erro = nErroRelatorio;
        texto = r.m_sErro;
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
