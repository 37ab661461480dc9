// The accounts within each managerial account (report 30 with composicao_conta): the fourteen
// values of a line from its merged record and its month sums, the asset-chart transfers of a
// line, the merge and the order of the items, and whole requests over a company of the tests.
#include "ZTCPGeradorS/reports/contas/MAGerencialConta.h"

#include "RequisicaoTeste.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ITransacoes.h"
#include "suite/Servidores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// The three month numbers are consecutive, so a run from kJanGC to kMarGC visits February in
// between. Several cases below put a sum in that middle month to tell it from the last one.
constexpr WORD kJanGC = 2113;
constexpr WORD kFevGC = 2114;
constexpr WORD kMarGC = 2115;

// Builds a merged record in which everything but the given entries of Valores and the three
// identity fields is zero. The amounts are the raw int64 of a CY, in ten-thousandths: 10000 would
// be 1,00.
RegCalculoMensal Agrupado(std::map<int, std::int64_t> valores, DWORD conta = 1, DWORD gerencial = 2, WORD filial = 1)
{
    RegCalculoMensal r{};
    r.ContaPatrimonial = conta;
    r.ContaGerencial = gerencial;
    r.Filial = filial;
    for (const auto& [k, v] : valores)
        r.Valores[k].int64 = v;
    return r;
}

using Somas = std::map<std::pair<char, int>, std::int64_t>;

// Adds the listed amounts to the sums of one month instead of assigning them, so whatever r
// already holds is kept. The letter picks the array and the number its index; a letter other than
// D, E, S or T lands in P.
void PreencheGC(ResultadoSoma& r, const Somas& somas)
{
    for (const auto& [chave, valor] : somas) {
        const auto& [secao, k] = chave;
        CY* alvo = secao == 'D' ? r.D : secao == 'E' ? r.E : secao == 'S' ? r.S : secao == 'T' ? r.T : r.P;
        alvo[k].int64 += valor;
    }
}

// Copies the values into plain integers, so that a failed comparison prints all of them in order
// and can be read against the expected list.
std::vector<std::int64_t> ValoresGC(const ValoresGerencialConta& v)
{
    std::vector<std::int64_t> valores;
    for (const CY& c : v.Valor)
        valores.push_back(std::int64_t{c.int64});
    return valores;
}

// One line to calculate: the merged record, the period, and the sums that each month would
// deliver. A month without an entry in a map leaves the sums it is handed as they are, which is
// how a quiet month is written.
struct CasoValoresGC {
    const char* nome;
    RegCalculoMensal a;
    WORD primeiro, ultimo;
    std::map<WORD, Somas> conta, gerencial;   // per month
    std::vector<std::int64_t> esperado;
};

// Calcula takes the sums through a callback, so its arithmetic is tested here on maps alone,
// without a database. The expected lists are in the order of v.Valor, from r0 to r13.
TEST(GerencialConta, TheFourteenValuesOfALineFollowItsMergedRecordAndItsMonthSums)
{
    // In the fourth case V0 and V1 are 10 and -10, and the balance is expected to start at 0, not
    // at V0: r7 = 0 - 10 + 4 = -6 and r0 = -6 + 10 = 4. Starting from V0 would give 4 and 14. The
    // last case has amounts in its record and still expects zeros, because those amounts are only
    // taken up while a month is visited.
    const CasoValoresGC casos[] = {
        {"nothing: no month counts", Agrupado({}), kJanGC, kMarGC, {}, {}, std::vector<std::int64_t>(14, 0)},
        {"merged values count every month; the balance starts at V0 + V2",
         Agrupado({{0, 1000}, {2, 50}, {3, 200}, {5, 30}, {7, 400}, {9, 20}}), kFevGC, kMarGC, {}, {},
         // r7 = 1050; r0 = r7 - r3 (V3 came in during the period); r9 = r13 - r4 - V5;
         // r8 = r7 - r13
         {850, 0, 0, 200, 20, 0, 0, 1050, 650, 350, 0, 0, 0, 400}},
        {"a write-off of an earlier month is not taken off the last month's balance again",
         Agrupado({{0, 1000}}), kJanGC, kMarGC, {}, {{kFevGC, {{{'D', 0}, 100}}}},
         // r7 = V0 of March, which no longer holds February's write-off; r0 = r7 + r5
         {1100, 0, 0, 0, 0, 100, 0, 1000, 1000, 0, 0, 0, 0, 0}},
        {"values that cancel out and a quiet first month: the balance starts at zero",
         Agrupado({{0, 10}, {1, -10}}), kJanGC, kFevGC, {}, {{kFevGC, {{{'D', 0}, 10}, {{'P', 0}, 4}}}},
         {4, 0, 0, 0, 0, 10, 0, -6, -6, 0, 0, 0, 0, 0}},
        {"transfers of the asset chart and the account sums",
         Agrupado({}), kMarGC, kMarGC, {{kMarGC, {{{'E', 0}, 70}, {{'E', 7}, 5}, {{'S', 2}, 9}}}},
         {{kMarGC, {{{'T', 0}, 3}, {{'S', 9}, 2}, {{'E', 2}, 1}, {{'D', 7}, 4}}}},
         // r1 = 3; r2 = 71; r6 = 9; r10 = 5; r11 = 4; r12 = 2; r7 = 0; r13 = 0 - 4 (the last
         // month's write-offs' depreciation)
         // r0 = 0 + 0 + 9 - 3 - 71; r9 = -4 + 4 + 2 - 5 - 0 - 0; r8 = 0 - -4
         {-65, 3, 71, 0, 0, 0, 9, 0, 4, -3, 5, 4, 2, -4}},
        {"the last month's write-offs' depreciation comes off its accumulated depreciation, an "
         "earlier month's does not",
         Agrupado({{0, 1000}, {7, 400}}), kJanGC, kMarGC, {},
         {{kFevGC, {{{'D', 0}, 100}, {{'D', 7}, 30}}}, {kMarGC, {{{'D', 0}, 50}, {{'D', 7}, 20}}}},
         // r7 = 1000 - 50; r5 = 150; r11 = 50; r13 = 400 - 20; r0 = 950 + 150;
         // r9 = 380 + 50; r8 = 950 - 380
         {1100, 0, 0, 0, 0, 150, 0, 950, 570, 430, 0, 50, 0, 380}},
        {"a partial write-off of the last month is in D and P: its depreciation already left the record",
         Agrupado({{0, 1000}, {7, 100}}), kMarGC, kMarGC, {},
         {{kMarGC, {{{'D', 0}, 50}, {{'P', 0}, 20}, {{'D', 7}, 10}, {{'P', 7}, 4}}}},
         // r7 = 1000 - 50 + 20; r5 = 50; r11 = 10; r13 = 100 - (10 - 4); r0 = 970 + 50;
         // r9 = 94 + 10; r8 = 970 - 94
         {1020, 0, 0, 0, 0, 50, 0, 970, 876, 104, 0, 10, 0, 94}},
        {"a first month after the last: no month is visited", Agrupado({{3, 5}, {7, 8}, {9, 1}}), kMarGC, kJanGC,
         {}, {}, std::vector<std::int64_t>(14, 0)},
    };
    for (const CasoValoresGC& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The callback stands in for the reading of a month's sums. Its second argument receives
        // the account sums and its third the managerial ones; swapping them would still compile,
        // since both have the same type.
        const ValoresGerencialConta v = CMAGerencialConta::Calcula(
            caso.a, caso.primeiro, caso.ultimo, [&](WORD mes, ResultadoSoma& conta, ResultadoSoma& gerencial) {
                if (auto s = caso.conta.find(mes); s != caso.conta.end())
                    PreencheGC(conta, s->second);
                if (auto s = caso.gerencial.find(mes); s != caso.gerencial.end())
                    PreencheGC(gerencial, s->second);
            });
        EXPECT_EQ(ValoresGC(v), caso.esperado);
        // Value 8 is the balance less the accumulated depreciation in every case, whatever the
        // expected list says; in the second case 650 = 1050 - 400. The + 0 turns the field into a
        // temporary, so the macro does not bind a reference to the record's own member.
        EXPECT_EQ(v.Valor[8].int64 + 0, v.Valor[7].int64 - v.Valor[13].int64 + 0);
    }
}

// 0xFFFF is the highest number a WORD holds. A WORD counter tested with "month <= last" would go
// from 0xFFFF back to 0 and never leave the loop, so the end must be detected before the
// increment.
TEST(GerencialConta, AMonthLoopEndingAtTheLastMonthNumberEnds)
{
    int meses = 0;
    CMAGerencialConta::Calcula(Agrupado({{0, 1}}), 0xFFFE, 0xFFFF, [&](WORD, ResultadoSoma&, ResultadoSoma&) { ++meses; });
    // Exactly two calls, for 0xFFFE and 0xFFFF: the last month itself must still be visited.
    EXPECT_EQ(meses, 2);
}

// Builds a transaction on day 15 of the month with its amount in Montantes[0]. The destination's
// branch and managerial account stay zero, and the test below still expects the entry on the
// destination account, so an entry may not depend on those two fields.
RegTransacao Transferencia(DWORD atributos, WORD filial, DWORD origem, DWORD gerencial, DWORD destino, WORD mes,
                           std::int64_t valor)
{
    RegTransacao t{};
    t.Atributos = atributos;
    t.Data = MaParaDma(15, mes);
    t.FilialOrigem = filial;
    t.ContaPatrimonialOrigem = origem;
    t.ContaGerencialOrigem = gerencial;
    t.ContaPatrimonialDestino = destino;
    t.Montantes[0].int64 = valor;
    return t;
}

TEST(GerencialConta, AnAssetChartTransferIsAnExitOnItsOriginAndAnEntryOnItsDestination)
{
    // The rows below vary these bits one rule at a time: without bit 0 the transaction is not
    // active, and 0x400 in the place of 0x200 makes it a managerial transfer. Neither of the two
    // may count.
    constexpr DWORD kTransf = 0x1 | 0x200 | (11 << 1);
    // The amounts are distinct powers of ten, apart from the 7 of the way back, so a wrong sum
    // names the row that slipped in: 1100 instead of 100 would mean that the row of branch 9 was
    // counted.
    const std::vector<RegTransacao> transferencias = {
        Transferencia(kTransf, 1, 1, 2, 3, kMarGC, 100),
        Transferencia(kTransf, 9, 1, 2, 3, kMarGC, 1000),            // origin branch not selected
        Transferencia(0x1 | 0x400, 1, 1, 2, 3, kMarGC, 10000),       // a managerial transfer
        Transferencia(kTransf & ~1u, 1, 1, 2, 3, kMarGC, 100000),    // not active
        Transferencia(kTransf, 1, 1, 2, 3, kFevGC, 1000000),         // another month
        Transferencia(kTransf, 1, 1, 5, 3, kMarGC, 10000000),        // another managerial account
        Transferencia(kTransf, 1, 3, 2, 1, kMarGC, 7),               // back again
    };
    // The branch selection is passed as a predicate, and only branch 1 passes it. The 1000 of
    // branch 9 would otherwise match the last case, a line of that same branch, and appear there
    // as an exit.
    const auto selecionada = [](WORD filial) { return filial == 1; };
    const struct {
        const char* nome;
        RegCalculoMensal linha;
        std::int64_t entradas, saidas;
    } casos[] = {
        {"origin", Agrupado({}, 1, 2, 1), 7, 100},
        {"destination", Agrupado({}, 3, 2, 1), 100, 7},
        {"another account", Agrupado({}, 4, 2, 1), 0, 0},
        {"a line of a branch that is not selected", Agrupado({}, 1, 2, 9), 0, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The sums start at zero for each line, so the two checks see only what this one call
        // adds.
        ResultadoSoma conta{};
        CMAGerencialConta::SomaTransferenciasContas(conta, caso.linha, kMarGC, transferencias, selecionada);
        EXPECT_EQ(conta.E[0].int64 + 0, caso.entradas);
        EXPECT_EQ(conta.S[0].int64 + 0, caso.saidas);
    }
}

// SomaCalculo is called once per item of a line. The amounts add up (1 + 10 = 11 in entry 0),
// while account, managerial account and branch are overwritten each time; with the two calls
// exchanged the line would end as 1, 2, 1.
TEST(GerencialConta, ALineGathersItsItemsAndKeepsTheIdentityOfTheLast)
{
    RegCalculoMensal a{};
    RegCalculoMensal r1 = Agrupado({{0, 1}, {13, 2}}, 1, 2, 1);
    r1.Campo174 = 3;
    const RegCalculoMensal r2 = Agrupado({{0, 10}, {5, 20}}, 4, 5, 2);
    CMAGerencialConta::SomaCalculo(a, r1);
    CMAGerencialConta::SomaCalculo(a, r2);
    EXPECT_EQ(a.Valores[0].int64 + 0, 11);
    EXPECT_EQ(a.Valores[5].int64 + 0, 20);
    EXPECT_EQ(a.Valores[13].int64 + 0, 2);
    // The second record has zero here, so the 3 shows that this field is gathered like the amounts
    // and not overwritten like the identity.
    EXPECT_EQ(a.Campo174 + 0u, 3u);
    EXPECT_EQ(a.ContaPatrimonial + 0u, 4u);
    EXPECT_EQ(a.ContaGerencial + 0u, 5u);
    EXPECT_EQ(a.Filial + 0, 2);
    EXPECT_TRUE(CMAGerencialConta::TemValoresCalculo(a));
    // Amounts that add up to zero count as no values, although neither 5 nor -5 is zero: the
    // answer depends on their sum, not on each entry.
    EXPECT_FALSE(CMAGerencialConta::TemValoresCalculo(Agrupado({{0, 5}, {1, -5}})));
}

// The comparison ignores case: "a" and "A" are one group, as are "b" and "B". A comparison by
// bytes would put the capitals first and give 5, 2, 6, 3, 4, 1.
TEST(GerencialConta, ItemsSortByManagerialThenAccountingClassificationKeepingEqualOnesInOrder)
{
    const auto item = [](const char* gerencial, const char* contabil, WORD filial) {
        ItemGerencialConta i{};
        std::strcpy(i.Gerencial.Classificacao, gerencial);
        std::strcpy(i.Contabil.Classificacao, contabil);
        i.Filial = filial;
        return i;
    };
    std::vector<ItemGerencialConta> itens = {item("b", "1.2", 1), item("A", "1.3", 2), item("a", "1.1", 3),
                                             item("a", "1.1", 4), item("A", "1.1", 5), item("B", "0", 6)};
    // The sort has to be stable: items 3, 4 and 5 compare equal and must keep the order they came
    // in, which a plain std::sort does not promise.
    std::stable_sort(itens.begin(), itens.end(), CMAGerencialConta::ComparaItem);
    std::vector<int> ordem;
    for (const ItemGerencialConta& i : itens)
        ordem.push_back(i.Filial);
    EXPECT_EQ(ordem, (std::vector<int>{3, 4, 5, 2, 6, 1}));
}

// A level counts the parts between the dots. Level 0 means no cut, and a level deeper than the
// classification returns it whole, so 7 gives the same as 3.
TEST(GerencialConta, AClassificationAtALevel)
{
    const struct {
        int nivel;
        const char* esperado;
    } casos[] = {{0, "1.2.03"}, {1, "1"}, {2, "1.2"}, {3, "1.2.03"}, {7, "1.2.03"}};
    for (const auto& caso : casos)
        EXPECT_EQ(CMAGerencialConta::ClassificacaoNoNivel("1.2.03", caso.nivel), caso.esperado) << caso.nivel;
}

// ---- Whole requests ----

const WORD kDezGC = MaDeMesAno(12, 2024);

// Accounting chart 1 > 1.2 > {1.2.01 Máquinas, 1.2.02 Veículos}; managerial chart 3 > {3.1
// Vendas, 3.2 Fábrica}; asset-chart accounts 1 and 2 post to 1.2.01 and 1.2.02. Band 1 the
// managerial classification, band 2 the accounting classification and values 2, 6 and 7 of the
// line, bands 3 and 4 value 7 of the totals, band 99 the end.
class GerencialContaRequisicao : public RequisicaoTeste {
protected:
    // Sets up the charts, three calculated records of December and the layout that every request
    // test starts from; a test then changes only the filter or the rows it is about. The third
    // argument of Sql's chart rows, IdTitulo, names the parent's Id within the same plan, with 0
    // at the root.
    GerencialContaRequisicao()
    {
        Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 1, 0, '1', 'A', 'Ativo', 'T'), ('C', 2, 1, '1.2', 'AI', 'Imobilizado', 'T'), "
            "('C', 11, 2, '1.2.01', 'MAQ', 'Máquinas', 'A'), ('C', 12, 2, '1.2.02', 'VEI', 'Veículos', 'A'), "
            "('G', 1, 0, '3', 'ADM', 'Administração', 'T'), ('G', 2, 1, '3.1', 'VEN', 'Vendas', 'A'), "
            "('G', 3, 1, '3.2', 'FAB', 'Fábrica', 'A')");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, IdContaContabil) VALUES (1, 11), (2, 12)");
        // Under managerial account 2 (3.1) stand 100,00 and 50,00, under account 3 (3.2) stands
        // 20,00. These three amounts are the source of all the totals expected below: 150,00,
        // 20,00 and 170,00.
        Calculo(1, 2, 1, 1000000);
        Calculo(1, 3, 1, 200000);
        Calculo(2, 2, 1, 500000);
        filtro_.datini = kDezGC;
        filtro_.datfim = kDezGC;
        filtro_.composicao_conta = 1;
        // The value items of band 2 start at columns 13, 24 and 35 and are 10 wide, so they end at
        // columns 22, 33 and 44. Linha and Total build their expected text from these same ends; a
        // column moved here must be moved there too.
        Relatorio(30, CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(351, 1, 4, 11, 8) +
                          TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(301, 2, 4, 11, 8) +
                          demo::ItemValor(2003, "v2", "", 2, 13, 10) + demo::ItemValor(2007, "v6", "", 2, 24, 10) +
                          demo::ItemValor(2008, "v7", "", 2, 35, 10) + TextoLayoutTeste(3, "3>", 3, 1) +
                          demo::ItemValor(2028, "t7", "", 3, 35, 10) + TextoLayoutTeste(4, "4>", 4, 1) +
                          demo::ItemValor(2048, "g7", "", 4, 35, 10) + TextoLayoutTeste(5, "9>", 99, 1));
    }

    // Inserts one calculated record of December with only its value 0 given. The amount is in
    // ten-thousandths, so 1000000 prints as 100,00.
    void Calculo(int conta, int gerencial, int filial, std::int64_t c0)
    {
        Sql("INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0) VALUES (" +
            std::to_string(conta) + ", " + std::to_string(gerencial) + ", " + std::to_string(filial) + ", " +
            std::to_string(kDezGC) + ", " + std::to_string(c0) + ")");
    }

    // Runs one whole request and returns its marked lines. The check on success does not stop the
    // test, so a failing request also shows up as a difference in the lines. Each call is a new
    // run, which the test of the given lists relies on.
    std::vector<std::string> Linhas()
    {
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
        return Marcadas(r.impresso);
    }

    // A line of band 1 ("1>" and a classification) or of band 2 with its three values.
    static std::string Cabecalho(const std::string& gerencial) { return gerencial.empty() ? "1>" : "1> " + gerencial; }
    static std::string Linha(const std::string& contabil, const std::string& v2, const std::string& v6,
                             const std::string& v7)
    {
        std::string linha = "2> " + contabil;
        for (const auto& [valor, fim] : {std::pair{v2, 22u}, std::pair{v6, 33u}, std::pair{v7, 44u}}) {
            // Pads with blanks so that the value ends exactly at column fim: "100,00" has 6
            // characters, so the line is brought to 38 and ends at 44. If the text were already
            // longer than that, resize would cut it, so the values must fit their columns.
            linha.resize(fim - valor.size(), ' ');
            linha += valor;
        }
        return linha;
    }
    // The totals print only value 7, right-aligned to the same column 44 as in the lines above
    // them.
    static std::string Total(const char* marca, const std::string& v7)
    {
        std::string linha = marca;
        linha.resize(44 - v7.size(), ' ');
        return linha + v7;
    }
};

// Each managerial account closes with an empty header before its total, and one more empty header
// comes before the grand total. That makes twelve lines for the complete report, with 100,00 +
// 50,00 + 20,00 = 170,00 at the end.
TEST_F(GerencialContaRequisicao, PerManagerialAccountAHeaderItsAccountingLinesAndItsTotal)
{
    EXPECT_EQ(Linhas(), (std::vector<std::string>{
                            Cabecalho("3.1"), Linha("1.2.01", "0,00", "0,00", "100,00"),
                            Linha("1.2.02", "0,00", "0,00", "50,00"), Cabecalho(""), Total("3>", "150,00"),
                            Cabecalho("3.2"), Linha("1.2.01", "0,00", "0,00", "20,00"), Cabecalho(""),
                            Total("3>", "20,00"), Cabecalho(""), Total("4>", "170,00"), "9>"}));
}

TEST_F(GerencialContaRequisicao, AccountsCutToTheirLevelsGatherIntoOneLine)
{
    // Nivel cuts the accounting classification and iNivelG the managerial one. 1.2.01 and 1.2.02
    // both become 1.2, and 3.1 and 3.2 both become 3, so the three records fall on one line:
    // 100,00 + 50,00 + 20,00 = 170,00.
    filtro_.Nivel = 2;
    filtro_.iNivelG = 1;
    EXPECT_EQ(Linhas(), (std::vector<std::string>{Cabecalho("3"), Linha("1.2", "0,00", "0,00", "170,00"),
                                                  Cabecalho(""), Total("3>", "170,00"), Cabecalho(""),
                                                  Total("4>", "170,00"), "9>"}));
}

TEST_F(GerencialContaRequisicao, ATransferUnderOneManagerialAccountIsAnExitAndAnEntry)
{
    // Asset-chart account 1 passes 30,00 to account 2 on the same branch and under the same
    // managerial account, so both sides of the transfer are lines of the first group.
    Sql("INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem, FilialOrigem, ContaPatrimonialOrigem, "
        "ContaGerencialOrigem, FilialDestino, ContaPatrimonialDestino, ContaGerencialDestino, Montantes_0) VALUES "
        "(1, " + std::to_string(MaParaDma(10, kDezGC)) + ", " + std::to_string(0x1 | 0x200 | (11 << 1)) +
        ", 1, 1, 1, 2, 1, 2, 2, 300000)");
    const auto linhas = Linhas();
    // Stops the test before the indexing below would read past the end of a shorter report. Index
    // 0 is the header of 3.1.
    ASSERT_GE(linhas.size(), 3u);
    // Máquinas under Vendas: 30,00 out (balance 100 - 30 on value 0 only); Veículos: 30,00 in.
    EXPECT_EQ(linhas[1], Linha("1.2.01", "0,00", "30,00", "100,00"));
    EXPECT_EQ(linhas[2], Linha("1.2.02", "30,00", "0,00", "50,00"));
}

// By account: a transfer of Máquinas from Vendas to Fábrica and to another branch leaves
// Vendas and enters Fábrica; another branch alone keeps its line, an exit and an entry of it.
TEST_F(GerencialContaRequisicao, ByAccountABranchTransferThatChangesTheManagerialAccountEntersTheOther)
{
    // Takes back the setting of the constructor. The grouping turns around: the accounting account
    // is now the outer group and the managerial accounts are the lines within it.
    filtro_.composicao_conta = 0;
    Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 2, 'Campinas')");
    const std::string dia = std::to_string(MaParaDma(10, kDezGC));
    // The first transfer changes branch and managerial account (from 2 to 3) and carries both
    // 0x400 and 0x10000; the second carries only 0x10000, because its managerial account stays 2.
    // The two amounts differ, so neither can be taken for the other in the lines.
    Sql("INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem, FilialOrigem, ContaPatrimonialOrigem, "
        "ContaGerencialOrigem, FilialDestino, ContaPatrimonialDestino, ContaGerencialDestino, Montantes_0) VALUES "
        "(1, " + dia + ", " + std::to_string(0x1 | 0x400 | 0x10000 | (11 << 1)) + ", 1, 1, 1, 2, 2, 1, 3, 300000), "
        "(2, " + dia + ", " + std::to_string(0x1 | 0x10000 | (11 << 1)) + ", 2, 1, 2, 2, 2, 2, 2, 100000)");
    const auto linhas = Linhas();
    ASSERT_GE(linhas.size(), 7u);
    // Máquinas under Vendas: 30,00 out and nothing in; under Fábrica: 30,00 in.
    EXPECT_EQ(linhas[1], Linha("1.2.01", "0,00", "30,00", "100,00"));
    // Band 2 still prints the accounting classification, so this line and the one before both
    // begin with 1.2.01. Value 7 tells them apart: 100,00 is Vendas and 20,00 is Fábrica.
    EXPECT_EQ(linhas[2], Linha("1.2.01", "30,00", "0,00", "20,00"));
    // Veículos under Vendas, to another branch: 10,00 out and in.
    EXPECT_EQ(linhas[6], Linha("1.2.02", "10,00", "10,00", "50,00"));
}

TEST_F(GerencialContaRequisicao, NoDataPrintsTheEmptyHeaderAZeroGrandTotalAndTheEnd)
{
    Sql("DELETE FROM RegCalculoMensal");
    // With no line there is no group, so no total of band 3 appears, but the grand total is still
    // printed, with zero.
    EXPECT_EQ(Linhas(), (std::vector<std::string>{Cabecalho(""), Total("4>", "0,00"), "9>"}));
}

TEST_F(GerencialContaRequisicao, TheListsGivenAreUsedOnceAndTheCountsAreZeroAfterwards)
{
    DCP_REL_REGISTRO_CONTA vendas{};
    std::strcpy(reinterpret_cast<char*>(vendas.Classificacao), "3.1");
    // 2 is the Id that the constructor gives 3.1 in plan G.
    vendas.PosicaoCP = 2;
    ASSERT_EQ(gerador_->SetRegistroGerencial(1, &vendas), S_OK);
    EXPECT_EQ(Linhas(), (std::vector<std::string>{Cabecalho("3.1"), Linha("1.2.01", "0,00", "0,00", "100,00"),
                                                  Linha("1.2.02", "0,00", "0,00", "50,00"), Cabecalho(""),
                                                  Total("3>", "150,00"), Cabecalho(""), Total("4>", "150,00"),
                                                  "9>"}));
    // The second run prints all twelve lines again without any further call, so the list of the
    // first run must be gone by then.
    EXPECT_EQ(Linhas().size(), 12u);
}

// A creation factory that fails the n-th creation of its class in a request and counts them.
struct FalhaNaCriacaoGC {
    // The state is static because a creation function is a plain pointer and cannot carry any of
    // its own. It is therefore shared by all classes: counter, failing number and cria must be set
    // anew for each case.
    static inline int criacoes = 0;
    static inline int falhaNa = 0;
    static inline HRESULT (*cria)(IUnknown*, REFIID, void**) = nullptr;
    static HRESULT Cria(IUnknown* externo, REFIID iid, void** objeto)
    {
        // The counter goes up before the comparison, so creations are numbered from 1 and a
        // falhaNa of 0 never fails. The failing creation is counted too.
        if (++criacoes == falhaNa)
            return REGDB_E_CLASSNOTREG;
        return cria(externo, iid, objeto);
    }
};

// Each case runs the request three times: once to count the creations of its class, once with a
// chosen one failing, and once more to show that the generator prints again after the failure.
TEST_F(GerencialContaRequisicao, ServersThatCannotBeCreatedEndTheRunOrTheRequest)
{
    std::vector<std::string> caixas;
    // Collects the texts and answers OK at once, so a message box does not hold up the test and
    // its text can be compared.
    platform::SetMessageBoxHook([&](const std::string&, const std::string& texto, UINT) {
        caixas.push_back(texto);
        return IDOK;
    });
    struct Caso {
        const CLSID* clsid;
        HRESULT (*cria)(IUnknown*, REFIID, void**);
        // With 0 the last creation fails, with 1 the one before it. Counting from the end keeps
        // the table valid when a run creates more servers of the class at its start.
        int antesDoFim;           // the failing creation, counted from the last of the run
        const char* texto;        // the message box and the request's text; null: a false run
    };
    for (const Caso& caso : {Caso{&CLSID_QKCN_Filial, &suite::CriaQKCN_Filial, 0,
                                  "Erro na inicialização do componete de FILIAIS"},
                             Caso{&CLSID_AcessoFiliais, &suite::CriaAcessoFiliais, 1,
                                  "erro a iniciar a interface filial"},
                             // The report's own transactions server, created after the sums' one.
                             Caso{&CLSID_Transacoes, &suite::CriaTransacoes, 0, nullptr}}) {
        SCOPED_TRACE(caso.texto ? caso.texto : "transactions");
        FalhaNaCriacaoGC::cria = caso.cria;
        FalhaNaCriacaoGC::falhaNa = 0;
        FalhaNaCriacaoGC::criacoes = 0;
        com::RegisterBuiltInClass(*caso.clsid, &FalhaNaCriacaoGC::Cria);
        std::vector<std::string> rastro;
        platform::SetTraceHook([&](const std::string& texto) { rastro.push_back(texto); });
        // This first run has to succeed, since its count decides which creation fails in the next
        // one; a run that ended early would give a number too low.
        ASSERT_EQ(Imprime().lImpressaoOk, 1);
        // With 5 creations counted and antesDoFim 1, the 4th fails. This depends on the next run
        // creating its servers in the same order, and on the counter going back to 0 before it.
        FalhaNaCriacaoGC::falhaNa = FalhaNaCriacaoGC::criacoes - caso.antesDoFim;
        FalhaNaCriacaoGC::criacoes = 0;
        // Drops what the counting run left, so that the boxes and traces checked below belong to
        // the failing run alone.
        caixas.clear();
        rastro.clear();

        const ResultadoRequisicao falha = Imprime();
        EXPECT_EQ(falha.lImpressaoOk, 0);
        // The failure must come before anything is printed: not even the header or the end band
        // may appear.
        EXPECT_EQ(Marcadas(falha.impresso), std::vector<std::string>{});
        if (caso.texto) {
            EXPECT_EQ(falha.sMsgErro, caso.texto);
            // Exactly one box is expected, with the same text that the request returns.
            EXPECT_EQ(caixas, std::vector<std::string>{caso.texto});
        } else {
            EXPECT_TRUE(caixas.empty());
        }
        // A false run releases the servers created before the one that failed.
        if (!caso.texto) {
            // The trace carries one text when the server is constructed and one when it is
            // destroyed. Equal counts mean that no branch server of the failed run is still alive.
            EXPECT_EQ(std::count(rastro.begin(), rastro.end(), "QKCN_Filial"),
                      std::count(rastro.begin(), rastro.end(), "~QKCN_Filial"));
        }
        // The hook holds a reference to rastro, which ends with this pass of the loop, so it has
        // to be removed first.
        platform::SetTraceHook(nullptr);

        FalhaNaCriacaoGC::falhaNa = 0;
        EXPECT_EQ(Imprime().lImpressaoOk, 1);
        // Registers the suite's own creation functions again. Otherwise this class would still go
        // through Cria in the next case, where cria already builds objects of another class.
        suite::RegistraServidores();
    }
}

}   // namespace
}   // namespace qk::test
