// The account balance report (report 28): the 28 values of an account from its record and its
// month sums, the merge of the two calculation answers, the order of the accounts, and whole
// requests over a company of the tests: lines under the titles of the accounting chart at each
// level limit, the grand total and the failures that end a request.
#include "ZTCPGeradorS/reports/contas/MAContaQ.h"

#include "RequisicaoTeste.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IQKCN_Filial.h"
#include "suite/Servidores.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace qk::test {
namespace {

constexpr WORD kJanContasNivel = 2113;
constexpr WORD kFevContasNivel = 2114;
constexpr WORD kMarContasNivel = 2115;

RegCalculoMensal RegistroContasNivel(std::map<int, std::int64_t> celulas, DWORD conta = 1, WORD filial = 1)
{
    RegCalculoMensal r{};
    r.ContaPatrimonial = conta;
    r.Filial = filial;
    r.Mes = kMarContasNivel;
    for (const auto& [k, v] : celulas)
        r.Valores[k].int64 = v;
    return r;
}

// A month's sums as a test writes them: section letter and cell -> amount.
using Somas = std::map<std::pair<char, int>, std::int64_t>;

void PreencheContasNivel(ResultadoSoma& r, const Somas& somas)
{
    for (const auto& [chave, valor] : somas) {
        const auto& [secao, k] = chave;
        CY* alvo = secao == 'D' ? r.D : secao == 'E' ? r.E : secao == 'S' ? r.S : secao == 'T' ? r.T : r.P;
        alvo[k].int64 += valor;
    }
}

std::map<int, std::int64_t> NaoZeros(const ValoresConta& v)
{
    std::map<int, std::int64_t> valores;
    for (int k = 0; k < 28; ++k)
        if (v.Valor[k].int64 != 0)
            valores[k] = v.Valor[k].int64;
    return valores;
}

struct CasoValoresContasNivel {
    const char* nome;
    RegCalculoMensal c;
    WORD primeiro, ultimo;
    std::map<WORD, Somas> somas;
    std::map<int, std::int64_t> esperado;   // the values that are not zero
};

TEST(ContasNivel, TheTwentyEightValuesFollowTheRecordAndTheMonthSums)
{
    const CasoValoresContasNivel casos[] = {
        {"no month: the cells alone",
         RegistroContasNivel({{0, 1000}, {1, 7}, {3, 200}, {5, 30}, {7, 400}, {8, 40}, {9, 20}, {10, 2}}), kMarContasNivel, kFevContasNivel, {},
         // V6 = c3; V8 = c9; V9 = c10; V26 = c7; V27 = c8; V16 = -c7; V17 = -c8;
         // V18 = c7 - c9 - c5; V19 = c8 - c10; V0 = -c3; the "last" terms are 0
         {{0, -200}, {6, 200}, {8, 20}, {9, 2}, {16, -400}, {17, -40}, {18, 350}, {19, 38}, {26, 400}, {27, 40}}},
        {"one month: the sums and the last terms of that month",
         RegistroContasNivel({{0, 1000}, {2, 10}, {7, 400}}), kMarContasNivel, kMarContasNivel,
         {{kMarContasNivel, {{{'T', 0}, 5}, {{'T', 2}, 6}, {{'T', 1}, 7}, {{'E', 0}, 3}, {{'D', 0}, 50}, {{'P', 0}, 20},
                  {{'D', 7}, 8}, {{'P', 7}, 2}, {{'S', 2}, 4}, {{'P', 9}, 1}}}},
         // V14 = 1000 + 10 - 50 + 20 = 980; V26 = 400 - (8 - 1 - 2) = 395: the value of the
         // transfers out (S2) is no part of the accumulated depreciation
         {{0, 980 + 50 + 4 - 11 - 3}, {1, -7}, {2, 11}, {3, 7}, {4, 3}, {8, 1}, {10, 50}, {12, 4}, {14, 980},
          {16, 980 - 395}, {18, 395 + 8 - 1}, {22, 8}, {26, 395}}},
        {"the value moved out in the second currency is no part of its accumulated depreciation",
         RegistroContasNivel({{8, 40}}), kMarContasNivel, kMarContasNivel, {{kMarContasNivel, {{{'S', 1}, 9}}}},
         // V13 = S1; V1 = V13; V27 = c8, as V26 = c7 without S0 + S2; V17 = -V27; V19 = V27
         {{1, 9}, {13, 9}, {17, -40}, {19, 40}, {27, 40}}},
        {"three months: sums over all of them, the last terms of March only",
         RegistroContasNivel({{0, 1000}, {1, 100}}), kJanContasNivel, kMarContasNivel,
         {{kJanContasNivel, {{{'D', 0}, 10}, {{'D', 1}, 1}, {{'E', 9}, 3}}},
          {kFevContasNivel, {{{'D', 0}, 20}, {{'S', 10}, 5}}},
          {kMarContasNivel, {{{'D', 1}, 4}}}},
         // V14 = 1000 - 0; V15 = 100 - 4; V10 = 30; V11 = 5
         {{0, 1000 + 30}, {1, 96 + 5}, {10, 30}, {11, 5}, {14, 1000}, {15, 96}, {16, 1000}, {17, 96},
          {18, -3}, {19, 5}, {20, 3}, {25, 5}}},
    };
    for (const CasoValoresContasNivel& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::vector<WORD> meses;
        const ValoresConta v = CMAContaQ::Calcula(caso.c, caso.primeiro, caso.ultimo, [&](WORD mes, ResultadoSoma& r) {
            meses.push_back(mes);
            if (auto s = caso.somas.find(mes); s != caso.somas.end())
                PreencheContasNivel(r, s->second);
        });
        EXPECT_EQ(NaoZeros(v), caso.esperado);
        EXPECT_EQ(v.Valor[7].int64 + 0, 0);
        EXPECT_EQ(meses.size(), caso.primeiro <= caso.ultimo ? caso.ultimo - caso.primeiro + 1u : 0u);
    }
}

TEST(ContasNivel, APeriodEndingAtTheLastMonthNumberEnds)
{
    int chamadas = 0;
    CMAContaQ::Calcula(RegistroContasNivel({}), 0xFFFE, 0xFFFF, [&](WORD, ResultadoSoma&) { ++chamadas; });
    EXPECT_EQ(chamadas, 2);
}

ItemConta Entrada(DWORD conta, const char* classificacao, const char* codigo)
{
    ItemConta e{};
    e.PosicaoCP = conta;
    std::strcpy(e.Classificacao, classificacao);
    std::strcpy(e.Codigo, codigo);
    return e;
}

TEST(ContasNivel, TheMergeGroupsRunsOfOneAccountAndAddsThePeriodCellsToEachOfThem)
{
    auto celulas = [](std::int64_t v) {
        std::map<int, std::int64_t> c;
        for (int k = 0; k < 14; ++k)
            c[k] = v;
        return c;
    };
    RegCalculoMensal a1 = RegistroContasNivel(celulas(1), 1, 1);
    a1.Campo170 = 2;
    RegCalculoMensal a2 = RegistroContasNivel(celulas(10), 1, 2);
    a2.Campo170 = 3;
    const RegCalculoMensal b = RegistroContasNivel(celulas(100), 2, 1);
    const RegCalculoMensal a3 = RegistroContasNivel(celulas(1000), 1, 3);
    const std::vector<RegCalculoMensal> ultimoMes{a1, a2, b, a3};
    // The period: account 1 in two months, account 3 only there.
    const std::vector<RegCalculoMensal> periodo{RegistroContasNivel(celulas(5), 1), RegistroContasNivel(celulas(7), 1),
                                                RegistroContasNivel(celulas(9), 3)};
    const std::vector<ItemConta> contas{Entrada(2, "1.01.002", "B"), Entrada(1, "1.01.001", "A"),
                                        Entrada(1, "9.99", "OUTRA")};

    const auto agrupados = CMAContaQ::Agrupa(ultimoMes, periodo, contas);
    ASSERT_EQ(agrupados.size(), 3u);   // account 1, account 2, account 1 again; never account 3
    EXPECT_EQ(agrupados[0].ContaPatrimonial + 0u, 1u);
    EXPECT_EQ(agrupados[0].Filial + 0, 2);   // the last record of the run
    EXPECT_EQ(std::string(agrupados[0].Texto12), "1.01.001");
    EXPECT_EQ(std::string(agrupados[0].Texto44), "A");
    EXPECT_EQ(agrupados[0].Campo170 + 0u, 5u);
    for (int k : {0, 1, 2, 4, 6, 7, 8, 11, 12})
        EXPECT_EQ(agrupados[0].Valores[k].int64 + 0, 11) << k;
    for (int k : {3, 5, 9, 10, 13})
        EXPECT_EQ(agrupados[0].Valores[k].int64 + 0, 12) << k;   // 5 + 7 of the period only
    EXPECT_EQ(agrupados[1].Valores[3].int64 + 0, 0);
    EXPECT_EQ(agrupados[1].Valores[0].int64 + 0, 100);
    EXPECT_EQ(agrupados[2].Valores[0].int64 + 0, 1000);
    EXPECT_EQ(agrupados[2].Valores[3].int64 + 0, 12);
}

TEST(ContasNivel, AccountsAreOrderedByTheNumberOfTheirClassificationDigits)
{
    const struct {
        const char* a;
        const char* b;
        bool antes;
    } casos[] = {
        {"1.2.3.01", "1.2.3.02", true},
        {"1.2.3.02", "1.2.3.01", false},
        {"1.2.3.01", "1.2.3.01", false},                   // equal keys are equal
        {"9.99.999.9999.99999", "1.00.000.0000.000001", true},   // beyond 32 and 64 bits
        {"1.00.000.0000.000001", "9.99.999.9999.99999", false},
        {"0.0.7", "8", true},                              // leading zeros do not count
        {"12-05", "12.04", true},                          // the number stops at the first other character
        {"", "0", false},
        {"2", "1.1", true},                                // depth is not looked at
    };
    for (const auto& caso : casos)
        EXPECT_EQ(CMAContaQ::ComparaClassificacao(caso.a, caso.b), caso.antes) << caso.a << " / " << caso.b;
}

TEST(ContasNivel, TheGrandTotalRecomputesValuesSixteenAndSeventeen)
{
    ValoresConta geral{};
    ValoresConta conta{};
    for (int k = 0; k < 28; ++k)
        conta.Valor[k].int64 = k + 1;
    conta.Valor[16].int64 = 5000;
    CMAContaQ::SomaGeral(geral, conta);
    CMAContaQ::SomaGeral(geral, conta);
    EXPECT_EQ(geral.Valor[0].int64 + 0, 2);
    EXPECT_EQ(geral.Valor[27].int64 + 0, 56);
    EXPECT_EQ(geral.Valor[16].int64 + 0, 30 - 54);
    EXPECT_EQ(geral.Valor[17].int64 + 0, 32 - 56);
}

TEST(ContasNivel, AmountsAtTheEdgesOfTheRangeWrapInsteadOfOverflowing)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // c0 + c2 = MAX + 1 wraps to MIN (V14, V0); c9 + P9 likewise (V8); the last D/P terms give
    // -1, so V26 = 0 - (-1) = 1, V16 = MIN - 1 wraps to MAX and V18 = 1 - MIN wraps to MIN + 1.
    const ValoresConta v = CMAContaQ::Calcula(RegistroContasNivel({{0, kMax}, {2, 1}, {9, kMax}}), kMarContasNivel,
                                              kMarContasNivel, [](WORD, ResultadoSoma& r) {
                                                  PreencheContasNivel(r, {{{'P', 9}, 1}});
                                              });
    EXPECT_EQ(NaoZeros(v), (std::map<int, std::int64_t>{
                               {0, kMin}, {8, kMin}, {14, kMin}, {16, kMax}, {18, kMin + 1}, {26, 1}}));

    ValoresConta geral{};
    ValoresConta conta{};
    geral.Valor[0].int64 = kMax;
    conta.Valor[0].int64 = 1;
    conta.Valor[15].int64 = kMin;
    conta.Valor[27].int64 = 1;
    CMAContaQ::SomaGeral(geral, conta);
    EXPECT_EQ(geral.Valor[0].int64 + 0, kMin);
    EXPECT_EQ(geral.Valor[17].int64 + 0, kMax);   // MIN - 1
}

// ---- Whole requests ----

const WORD kDezContasNivel = MaDeMesAno(12, 2024);

// The accounting chart 1 > 1.01 > {1.01.001, 1.01.002} and 2 > 2.01 > 2.01.001; asset-chart
// accounts 1 to 3 post to the three analytic accounts. Band 1 shows the classification and
// value 14 of a line, band 2 value 14 of the grand total, band 99 ends.
class ContasNivelRequisicao : public RequisicaoTeste {
protected:
    ContasNivelRequisicao()
    {
        Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 1, 0, '1', 'A', 'Ativo', 'T'), ('C', 2, 1, '1.01', 'AI', 'Imobilizado', 'T'), "
            "('C', 3, 2, '1.01.001', 'MAQ', 'Máquinas', 'A'), ('C', 4, 2, '1.01.002', 'VEI', 'Veículos', 'A'), "
            "('C', 5, 0, '2', 'B', 'Outros', 'T'), ('C', 6, 5, '2.01', 'BI', 'Intangível', 'T'), "
            "('C', 7, 6, '2.01.001', 'SOF', 'Softwares', 'A')");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, IdContaContabil) VALUES (1, 4), (2, 3), (3, 7)");
        Calculo(1, 1, 500000);
        Calculo(2, 1, 1000000);
        Calculo(3, 1, 70000);
        filtro_.datini = kDezContasNivel;
        filtro_.datfim = kDezContasNivel;
        Layout();
    }

    void Calculo(int conta, int filial, std::int64_t c0)
    {
        Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0) VALUES (" +
            std::to_string(conta) + ", 1, " + std::to_string(filial) + ", " + std::to_string(kDezContasNivel) + ", " +
            std::to_string(c0) + ")");
    }

    void Layout()
    {
        Relatorio(28, CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 12) +
                          demo::ItemValor(2075, "v14", "", 1, 20) + TextoLayoutTeste(2, "2>", 2, 1) +
                          demo::ItemValor(2105, "g14", "", 2, 20) + TextoLayoutTeste(3, "9>", 99, 1));
    }

    std::vector<std::string> Linhas(std::uint16_t nivel)
    {
        filtro_.Nivel = nivel;
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
        return Marcadas(r.impresso);
    }

    static std::string L(const char* faixa, const std::string& classificacao, const std::string& valor)
    {
        std::string linha = std::string(faixa) + " " + classificacao;
        linha.resize(19 + 14 - valor.size(), ' ');
        return linha + valor;
    }
};

TEST_F(ContasNivelRequisicao, LinesPrintUnderTheirTitlesAtEachLevelLimit)
{
    const struct {
        std::uint16_t nivel;
        std::vector<std::string> esperado;
    } casos[] = {
        {99,
         {L("1>", "1.01.001", "100,00"), L("1>", "1.01.002", "50,00"), L("1>", "1.01", "150,00"),
          L("1>", "1", "150,00"), L("1>", "2.01.001", "7,00"), L("1>", "2.01", "7,00"), L("1>", "2", "7,00"),
          L("2>", "", "157,00"), "9>"}},
        // Level 2: the account lines (level 3) and the titles of level 1 stay out of it; level 1
        // titles are within it.
        {2,
         {L("1>", "1.01", "150,00"), L("1>", "1", "150,00"), L("1>", "2.01", "7,00"), L("1>", "2", "7,00"),
          L("2>", "", "157,00"), "9>"}},
        {1, {L("1>", "1", "150,00"), L("1>", "2", "7,00"), L("2>", "", "157,00"), "9>"}},
        // Level 0: the accounts, the titles closed when another account comes, and only the last
        // account's innermost title at the end.
        {0,
         {L("1>", "1.01.001", "100,00"), L("1>", "1.01.002", "50,00"), L("1>", "2.01.001", "7,00"),
          L("1>", "2.01", "7,00"), L("2>", "", "157,00"), "9>"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nivel);
        EXPECT_EQ(Linhas(caso.nivel), caso.esperado);
    }
}

TEST_F(ContasNivelRequisicao, TheBranchesOfAnAccountAddUpAndAnAccountWithoutRecordsStillPrints)
{
    Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 2, 'Campinas')");
    Calculo(2, 2, 30000);
    Sql("DELETE FROM RegCalculoMensal WHERE ContaPatrimonial = 3");
    EXPECT_EQ(Linhas(99),
              (std::vector<std::string>{L("1>", "1.01.001", "103,00"), L("1>", "1.01.002", "50,00"),
                                        L("1>", "1.01", "153,00"), L("1>", "1", "153,00"),
                                        L("1>", "2.01.001", "0,00"), L("1>", "2.01", "0,00"), L("1>", "2", "0,00"),
                                        L("2>", "", "153,00"), "9>"}));
}

TEST_F(ContasNivelRequisicao, SelectedAccountsPrintAloneInOrderAndTheCountIsZeroAfterwards)
{
    _RegPosicao posicoes[] = {{3}, {1}};
    ASSERT_EQ(gerador_->SetRegistroPosicoes(2, posicoes), S_OK);
    EXPECT_EQ(Linhas(99), (std::vector<std::string>{L("1>", "1.01.002", "50,00"), L("1>", "1.01", "50,00"),
                                                    L("1>", "1", "50,00"), L("1>", "2.01.001", "7,00"),
                                                    L("1>", "2.01", "7,00"), L("1>", "2", "7,00"),
                                                    L("2>", "", "57,00"), "9>"}));
    // The next request passes no selection: every account.
    EXPECT_EQ(Linhas(1).size(), 4u);
}

TEST_F(ContasNivelRequisicao, AnEmptyAccountListPrintsAZeroGrandTotalAndTheEnd)
{
    Sql("DELETE FROM RegContaPatrimonial");
    EXPECT_EQ(Linhas(99), (std::vector<std::string>{L("2>", "", "0,00"), "9>"}));
}

TEST_F(ContasNivelRequisicao, AParentThatCannotBeReadEndsTheWalkAndAParentCycleEndsToo)
{
    // 2.01.001's title is missing; 1.01's title points back at 1.01's child title.
    Sql("UPDATE RegContaPlano SET IdTitulo = 99 WHERE Plano = 'C' AND Id = 7");
    Sql("UPDATE RegContaPlano SET IdTitulo = 2 WHERE Plano = 'C' AND Id = 1");
    const auto linhas = Linhas(99);
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.back(), "9>");
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), L("1>", "2.01.001", "7,00")), linhas.end());
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), L("2>", "", "157,00")), linhas.end());
}

// A creation factory that fails the n-th creation of its class in a request and counts them.
struct FalhaNaCriacaoContasNivel {
    static inline int criacoes = 0;
    static inline int falhaNa = 0;
    static inline HRESULT (*cria)(IUnknown*, REFIID, void**) = nullptr;
    static HRESULT Cria(IUnknown* externo, REFIID iid, void** objeto)
    {
        if (++criacoes == falhaNa)
            return REGDB_E_CLASSNOTREG;
        return cria(externo, iid, objeto);
    }
};

TEST_F(ContasNivelRequisicao, ComponentsThatCannotBeCreatedEndTheRequestWithTheirText)
{
    std::vector<std::string> caixas;
    platform::SetMessageBoxHook([&](const std::string&, const std::string& texto, UINT) {
        caixas.push_back(texto);
        return IDOK;
    });
    struct Caso {
        const CLSID* clsid;
        HRESULT (*cria)(IUnknown*, REFIID, void**);
        int antesDoFim;   // the report's own creation, counted from the last of the run
        const char* texto;
    };
    // QKCN_Filial: the report's own is the last of the run; the branch access server: the
    // report's own comes before the account sums' one.
    for (const Caso& caso : {Caso{&CLSID_QKCN_Filial, &suite::CriaQKCN_Filial, 0,
                                  "Erro na inicialização do componete de FILIAIS"},
                             Caso{&CLSID_AcessoFiliais, &suite::CriaAcessoFiliais, 1,
                                  "erro a iniciar a interface filial"}}) {
        SCOPED_TRACE(caso.texto);
        FalhaNaCriacaoContasNivel::cria = caso.cria;
        FalhaNaCriacaoContasNivel::falhaNa = 0;
        FalhaNaCriacaoContasNivel::criacoes = 0;
        com::RegisterBuiltInClass(*caso.clsid, &FalhaNaCriacaoContasNivel::Cria);
        ASSERT_EQ(Imprime().lImpressaoOk, 1);
        FalhaNaCriacaoContasNivel::falhaNa = FalhaNaCriacaoContasNivel::criacoes - caso.antesDoFim;
        FalhaNaCriacaoContasNivel::criacoes = 0;
        caixas.clear();

        const ResultadoRequisicao falha = Imprime();
        EXPECT_EQ(falha.lImpressaoOk, 0);
        EXPECT_EQ(falha.sMsgErro, caso.texto);
        EXPECT_EQ(caixas, std::vector<std::string>{caso.texto});
        EXPECT_EQ(Marcadas(falha.impresso), std::vector<std::string>{});

        FalhaNaCriacaoContasNivel::falhaNa = 0;
        const ResultadoRequisicao seguinte = Imprime();
        EXPECT_EQ(seguinte.lImpressaoOk, 1) << seguinte.sMsgErro;
        EXPECT_EQ(Marcadas(seguinte.impresso).back(), "9>");
        suite::RegistraServidores();
    }
}

}   // namespace
}   // namespace qk::test
