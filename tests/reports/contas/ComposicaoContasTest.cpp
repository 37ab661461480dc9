// The arithmetic of the account composition (report 27) and of the accounting and managerial
// account report (report 30): the fourteen values of a line from hand-made calculation records
// and month sums, the classification levels, the running record of a line and the order of
// the work array.
#include "ZTCPGeradorS/reports/contas/MAComposicao.h"
#include "ZTCPGeradorS/reports/contas/MAContaGerencial.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace qk::test {
namespace {

constexpr WORD kJan = 2113;   // any three consecutive month numbers
constexpr WORD kFev = 2114;
constexpr WORD kMar = 2115;

constexpr std::int64_t kMaior = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMenor = std::numeric_limits<std::int64_t>::min();

RegCalculoMensal Registro(std::map<int, std::int64_t> valores, WORD mes = kMar)
{
    RegCalculoMensal r{};
    r.ContaPatrimonial = 1;
    r.ContaGerencial = 2;
    r.Mes = mes;
    for (const auto& [k, v] : valores)
        r.Valores[k].int64 = v;
    return r;
}

// Sums of a month as a test writes them: section letter and value number -> amount.
using Somas = std::map<std::pair<char, int>, std::int64_t>;

void Preenche(ResultadoSoma& r, const Somas& somas)
{
    for (const auto& [chave, valor] : somas) {
        const auto& [secao, k] = chave;
        CY* alvo = secao == 'D' ? r.D : secao == 'E' ? r.E : secao == 'S' ? r.S : secao == 'T' ? r.T
                 : secao == 'P' ? r.P : r.X;
        alvo[k].int64 += valor;
    }
}

std::vector<std::int64_t> Valores(const ValoresComposicao& v)
{
    std::vector<std::int64_t> valores;
    for (const CY& c : v.Valor)
        valores.push_back(std::int64_t{c.int64});
    return valores;
}

struct CasoComposicao {
    const char* nome;
    RegCalculoMensal c;
    WORD primeiro, ultimo;
    std::map<WORD, Somas> r1, r2;            // per month
    std::vector<std::int64_t> esperado;      // values 0 to 13
};

TEST(Composicao, TheFourteenValuesOfAPairFollowItsRecordAndItsMonthSums)
{
    const CasoComposicao casos[] = {
        {"nothing at all: no month counted, all zero", Registro({}), kJan, kMar, {}, {},
         std::vector<std::int64_t>(14, 0)},
        {"record only, one month",
         Registro({{0, 1000}, {2, 50}, {3, 200}, {5, 30}, {7, 400}, {9, 20}}), kMar, kMar, {}, {},
         // v0 = v7 - v3; v9 = v13 - v4 - c5; v8 = v7 - v13
         {850, 0, 0, 200, 20, 0, 0, 1050, 650, 350, 0, 0, 0, 400}},
        {"write-offs and transfers of two months; value 7 and Z from the last counted month",
         Registro({{0, 1000}, {7, 400}}), kJan, kFev, {{kFev, {{{'E', 0}, 5}, {{'S', 0}, 3}}}},
         {{kJan, {{{'D', 0}, 100}, {{'P', 0}, 100}, {{'T', 0}, 7}, {{'D', 9}, 11}, {{'P', 9}, 2}}},
          {kFev, {{{'D', 0}, 60}, {{'T', 2}, 1}, {{'E', 0}, 4}, {{'S', 2}, 8}, {{'D', 7}, 6}}}},
         // Feb: T2 = 60, T1 = 0, v7 = 1000 - 60; Z = 6; c9 += 2 (Jan)
         // v1 = 7 + 1; v2 = Feb: R2.E0 = 4 > 0 but R1.E0 + R1.T2 = 5 > 0 -> R1.E0 + R1.E2 = 5
         // v5 = 100 + 60; v6 = 8 + 3; v11 = 11 + 6; v10 = 0; v12 = 0
         // v13 = c7 - Z = 394; v3 = 0; v4 = c9 = 2; v0 = 940 + 160 + 11 - 8 - 5 - 0
         // v9 = 394 + 17 + 0 - 0 - 2 - 0; v8 = 940 - 394
         {1098, 8, 5, 0, 2, 160, 11, 940, 546, 409, 0, 17, 0, 394}},
        {"the two sides differ: both are taken off value 7",
         Registro({{0, 1000}}), kMar, kMar, {{kMar, {{{'D', 0}, 30}}}}, {{kMar, {{{'D', 0}, 100}}}},
         {970, 0, 0, 0, 0, 100, 0, 870, 870, 0, 0, 0, 0, 0}},
        {"a transfer that both sums see leaves the pair once, as it enters another once",
         Registro({{0, 1000}}), kMar, kMar, {{kMar, {{{'S', 0}, 500}, {{'S', 2}, 40}}}},
         {{kMar, {{{'S', 0}, 500}, {{'S', 2}, 40}}}},
         // v6 = R1.S0 + R1.S2; v0 = v7 + v6
         {1540, 0, 0, 0, 0, 0, 540, 1000, 1000, 0, 0, 0, 0, 0}},
        {"a transfer that both sums see carries its depreciation out of the pair once",
         Registro({{0, 1000}}), kMar, kMar, {{kMar, {{{'S', 0}, 500}, {{'S', 7}, 120}, {{'S', 9}, 5}}}},
         {{kMar, {{{'S', 0}, 500}, {{'S', 7}, 120}, {{'S', 9}, 5}}}},
         // v12 = R1.S7 + R1.S9, as v6 = R1.S0 + R1.S2; v9 = v12
         {1500, 0, 0, 0, 0, 0, 500, 1000, 1000, 125, 0, 0, 125, 0}},
        {"a transfer that both sums see carries its depreciation into the pair once",
         Registro({{0, 1000}}), kMar, kMar, {{kMar, {{{'E', 0}, 500}, {{'E', 7}, 120}, {{'E', 9}, 5}}}},
         {{kMar, {{{'E', 0}, 500}, {{'E', 7}, 120}, {{'E', 9}, 5}}}},
         // v10 = R1.E7 + R1.E9, as v2 = R1.E0 + R1.E2; v9 = -v10
         {500, 0, 500, 0, 0, 0, 0, 1000, 1000, -125, 125, 0, 0, 0}},
        {"the depreciation of transfers that one sum sees alone counts from it",
         Registro({{0, 1000}}), kMar, kMar, {{kMar, {{{'E', 7}, 30}}}}, {{kMar, {{{'S', 0}, 500}, {{'S', 7}, 120}}}},
         {1500, 0, 0, 0, 0, 0, 500, 1000, 1000, 90, 30, 0, 120, 0}},
        {"an exit that one sum sees alone counts from it",
         Registro({{0, 1000}}), kMar, kMar, {}, {{kMar, {{{'S', 0}, 500}}}},
         {1500, 0, 0, 0, 0, 0, 500, 1000, 1000, 0, 0, 0, 0, 0}},
        // Damaged amounts at the ends of the range: the sums wrap around 2^64 instead of
        // overflowing.
        {"a record whose values pass the largest amount",
         Registro({{0, kMaior}, {2, 1}}), kMar, kMar, {}, {},
         // the record's sum wraps to kMenor (not zero: the month counts); v7 = c0 + c2 = kMenor
         {kMenor, 0, 0, 0, 0, 0, 0, kMenor, kMenor, 0, 0, 0, 0, 0}},
        {"month sums that pass the largest amount",
         Registro({}), kMar, kMar, {}, {{kMar, {{{'D', 0}, kMaior}, {{'D', 2}, 2}}}},
         // T2 = kMaior + 2 = kMenor + 1, T1 = 0: v7 = 0 - (kMenor + 1) = kMaior; v5 = kMenor + 1;
         // v0 = kMaior + kMenor + 1 = 0
         {0, 0, 0, 0, 0, kMenor + 1, 0, kMaior, kMaior, 0, 0, 0, 0, 0}},
    };
    for (const CasoComposicao& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const ValoresComposicao v = CMAComposicao::Compoe(
            caso.c, caso.primeiro, caso.ultimo, [&](WORD mes, ResultadoSoma& r1, ResultadoSoma& r2) {
                if (auto s = caso.r1.find(mes); s != caso.r1.end())
                    Preenche(r1, s->second);
                if (auto s = caso.r2.find(mes); s != caso.r2.end())
                    Preenche(r2, s->second);
            });
        EXPECT_EQ(Valores(v), caso.esperado);
        EXPECT_EQ(v.Valor[8].int64 + 0, v.Valor[7].int64 - v.Valor[13].int64 + 0);
    }
}

struct CasoValores {
    const char* nome;
    RegCalculoMensal a;
    WORD primeiro, ultimo;
    std::map<WORD, Somas> ra, rc, rd;
    std::vector<std::int64_t> esperado;
};

TEST(ContaGerencial, TheFourteenValuesOfALineFollowItsRunningRecordAndItsMonthSums)
{
    const CasoValores casos[] = {
        {"nothing: all zero", Registro({}), kJan, kMar, {}, {}, {}, std::vector<std::int64_t>(14, 0)},
        {"one month from the record",
         Registro({{0, 1000}, {2, 50}, {3, 200}, {5, 30}, {7, 400}, {9, 20}}), kMar, kMar, {}, {}, {},
         // v13 = c7 (nothing written off); v4 = c9; v0 = v7 - v3 (c3 came in during the period, as in the
         // composition); v9 = v13 - v4 - c5; v8 = v7 - v13
         {850, 0, 0, 200, 20, 0, 0, 1050, 650, 350, 0, 0, 0, 400}},
        {"a first month that is skipped leaves the balance at zero",
         Registro({}), kJan, kFev, {{kFev, {{{'D', 0}, 10}, {{'P', 0}, 4}}}}, {}, {},
         // Feb: TA = 6, TD = 0 -> V = 0 - 6; v5 = 10
         {4, 0, 0, 0, 0, 10, 0, -6, -6, 0, 0, 0, 0, 0}},
        {"a write-off of an earlier month is not taken off the last month's balance again",
         Registro({{0, 1000}}), kJan, kMar, {}, {}, {{kFev, {{{'D', 0}, 100}}}},
         // V = c0 of March, which no longer holds February's write-off; v0 = V + v5
         {1100, 0, 0, 0, 0, 100, 0, 1000, 1000, 0, 0, 0, 0, 0}},
        {"transfers of the asset's own month are taken off value 12 and added to value 9",
         Registro({{7, 100}}), kMar, kMar, {{kMar, {{{'S', 7}, 9}}}}, {{kMar, {{{'S', 7}, 4}}}},
         {{kMar, {{{'P', 7}, 3}, {{'P', 9}, 2}, {{'D', 7}, 1}}}},
         // v12 = 9 - 4; v4 = 2; v11 = 1 (every month's D); v13 = 100 - (1 - 3 - 2) (the last
         // month's D - P); v9 = 104 + 5 - 0 - 2 - 0 + 1 + 4
         {0, 0, 0, 0, 2, 0, 0, 0, -104, 112, 0, 1, 5, 104}},
        {"a partial write-off of the last month is in D and P: the record already holds what stays",
         Registro({{0, 1000}, {7, 100}}), kMar, kMar, {}, {},
         {{kMar, {{{'D', 0}, 50}, {{'P', 0}, 20}, {{'D', 7}, 10}, {{'P', 7}, 4}}}},
         // V = 1000 - (50 - 20); v5 = 50; v11 = 10 (the partial's depreciation written off too);
         // v13 = 100 - (10 - 4); v0 = 970 + 50; v9 = 94 + 10
         {1020, 0, 0, 0, 0, 50, 0, 970, 876, 104, 0, 10, 0, 94}},
    };
    for (const CasoValores& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const ValoresComposicao v = CMAContaGerencial::Compoe(
            caso.a, caso.primeiro, caso.ultimo,
            [&](WORD mes, ResultadoSoma& ra, ResultadoSoma& rc, ResultadoSoma& rd) {
                if (auto s = caso.ra.find(mes); s != caso.ra.end())
                    Preenche(ra, s->second);
                if (auto s = caso.rc.find(mes); s != caso.rc.end())
                    Preenche(rc, s->second);
                if (auto s = caso.rd.find(mes); s != caso.rd.end())
                    Preenche(rd, s->second);
            });
        EXPECT_EQ(Valores(v), caso.esperado);
        EXPECT_EQ(v.Valor[8].int64 + 0, v.Valor[7].int64 - v.Valor[13].int64 + 0);
    }
}

TEST(Composicao, ATotalAddsEveryValueButEightWhichIsItsValueSevenMinusItsValueThirteen)
{
    ValoresComposicao total{};
    ValoresComposicao linha{};
    for (int k = 0; k < 14; ++k)
        linha.Valor[k].int64 = 10 * (k + 1);
    linha.Valor[8].int64 = 12345;   // a line's own value 8 never reaches the total
    contas::Acumula(total, linha);
    contas::Acumula(total, linha);
    EXPECT_EQ(total.Valor[0].int64 + 0, 20);
    EXPECT_EQ(total.Valor[13].int64 + 0, 280);
    EXPECT_EQ(total.Valor[8].int64 + 0, 160 - 280);
    EXPECT_EQ(contas::SomaSemOito(total), 2 * (10 * 105 - 90));
}

TEST(ContaGerencial, AClassificationIsCutBeforeTheSeparatorOfItsLevel)
{
    const struct {
        const char* classificacao;
        int nivel;
        const char* esperado;
    } casos[] = {
        {"1.02-003/4", 0, "1.02-003/4"}, {"1.02-003/4", 1, "1"},          {"1.02-003/4", 2, "1.02"},
        {"1.02-003/4", 3, "1.02-003"},   {"1.02-003/4", 4, "1.02-003/4"}, {"1.02-003/4", 9, "1.02-003/4"},
        {"1.2.3.01", -1, "1.2.3.01"},    {"", 2, ""},                     {".5", 1, ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(CMAContaGerencial::ClassificacaoNivel(caso.classificacao, caso.nivel), caso.esperado)
            << caso.classificacao << " nivel " << caso.nivel;
}

TEST(ContaGerencial, ALineTakesBalancesFromTheLastMonthAndMovementsFromEveryRecord)
{
    RegCalculoMensal a{};
    RegCalculoMensal janeiro = Registro({}, kJan);
    RegCalculoMensal marco = Registro({}, kMar);
    marco.Filial = 3;
    for (int k = 0; k < 14; ++k) {
        janeiro.Valores[k].int64 = 1;
        marco.Valores[k].int64 = 10;
    }
    CMAContaGerencial::AcumulaCalculo(a, janeiro, kMar);
    CMAContaGerencial::AcumulaCalculo(a, marco, kMar);
    for (int k : {0, 1, 2, 7, 8, 11, 12, 13})
        EXPECT_EQ(a.Valores[k].int64 + 0, 10) << k;
    for (int k : {3, 4, 5, 6, 9, 10})
        EXPECT_EQ(a.Valores[k].int64 + 0, 11) << k;
    EXPECT_EQ(a.Mes + 0, kMar);
    EXPECT_EQ(a.Filial + 0, 3);
    EXPECT_EQ(a.ContaPatrimonial + 0, 1u);
}

TEST(ContaGerencial, EqualClassificationsKeepTheRecordsOfOneLineTogether)
{
    const auto item = [](const char* contabil, const char* gerencial, DWORD conta, DWORD gerencialId, WORD filial,
                         WORD mes) {
        ItemContaGerencial i{};
        std::strcpy(i.Contabil.Classificacao, contabil);
        std::strcpy(i.Gerencial.Classificacao, gerencial);
        i.Registro.ContaPatrimonial = conta;
        i.Registro.ContaGerencial = gerencialId;
        i.Filial = filial;
        i.Registro.Mes = mes;
        return i;
    };
    // Cut to level 1, accounts 5 and 4 both show "1"; the managerial ones "A" and "a".
    std::vector<ItemContaGerencial> itens = {
        item("1", "a", 5, 2, 1, kFev), item("1", "A", 4, 2, 2, kJan), item("1", "a", 5, 2, 1, kJan),
        item("1", "A", 4, 3, 1, kJan), item("0.9", "Z", 9, 9, 1, kJan), item("1", "a", 4, 2, 1, kMar),
    };
    std::sort(itens.begin(), itens.end(), CMAContaGerencial::Precede);
    std::vector<std::tuple<DWORD, DWORD, WORD, WORD>> ordem;
    for (const ItemContaGerencial& i : itens)
        ordem.emplace_back(DWORD{i.Registro.ContaPatrimonial}, DWORD{i.Registro.ContaGerencial}, WORD{i.Filial},
                           WORD{i.Registro.Mes});
    const std::vector<std::tuple<DWORD, DWORD, WORD, WORD>> esperado = {
        {9, 9, 1, kJan}, {4, 2, 1, kMar}, {4, 2, 2, kJan}, {4, 3, 1, kJan}, {5, 2, 1, kJan}, {5, 2, 1, kFev},
    };
    EXPECT_EQ(ordem, esperado);
}

}   // namespace
}   // namespace qk::test
