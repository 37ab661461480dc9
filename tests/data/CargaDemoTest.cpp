// The demo company as its users create it (qk-seed-demo), loaded by the shared asset loader:
// every active asset in the user's order with a description key, its PIS/COFINS data, and a
// generated company of the seed tool's size option.
#include "tests/support/ValorSql.h"
#include "tests/data/CargaBensDados.h"

#include "ZTCPGeradorS/data/ZTCPMapSort.h"
#include "idl/suite/ISpedPisCofins.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"
#include "tests/support/ProgramasServidores.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace qk::test {
namespace {

class CargaDemo : public ::testing::Test {
protected:
    ~CargaDemo() override
    {
        suite::RemoveServidores();
        suite::ClearCallFailures();
    }

    // The demo company in the test's folder (with `argumentos` added), its servers registered.
    void Semeia(const std::vector<std::string>& argumentos = {})
    {
        std::vector<std::string> todos{(pasta_ / "dados").string()};
        todos.insert(todos.end(), argumentos.begin(), argumentos.end());
        ASSERT_EQ(ExecutaPrograma(QK_SEED_DEMO, todos, std::chrono::seconds(120), {{}, "/dev/null"}), 0);
        suite::RegistraServidores();
    }

    std::int64_t Escalar(const std::string& sql)
    {
        return ValorSql(pasta_ / "dados" / "suite.db", sql);
    }

    // A month's calculated values hold the accumulated depreciation in 1073, never more than the
    // value: the value less it (1070 + 1072 - 1073) shrinks from one month of an asset to its
    // next while the value stays the same, and never grows.
    void ConfereDepreciacaoAcumulada()
    {
        const std::string meses =
            "(SELECT Var1070 AS v, Var1070 + Var1072 - Var1073 AS r, LAG(Var1070) OVER w AS pv, "
            "LAG(Var1070 + Var1072 - Var1073) OVER w AS pr FROM RegValoresCalculados "
            "WINDOW w AS (PARTITION BY IdBem ORDER BY Mes))";
        EXPECT_EQ(Escalar("SELECT count(*) FROM RegValoresCalculados WHERE Var1073 < 0 OR Var1073 > Var1070"), 0);
        EXPECT_EQ(Escalar("SELECT count(*) FROM " + meses + " WHERE pv = v AND r > pr"), 0);
        EXPECT_GT(Escalar("SELECT count(*) FROM " + meses + " WHERE pv = v AND r < pr"), 0);
    }

    // The whole load of the demo in the user's order: species description, code, value type,
    // addition.
    std::vector<RegBemCompleto> Carrega(int* erro)
    {
        DCP_REL_PARAMETROS parametros{};
        parametros.DT_CALCULO = Mes(12, 2024);
        const std::uint16_t chaves[] = {eTipoSortBem::eDescricaoEspecie, eTipoSortBem::eCodigo,
                                        eTipoSortBem::eTipoValor, eTipoSortBem::eAdicao};
        std::copy(std::begin(chaves), std::end(chaves), parametros.mParam_Sort);
        RegPesquisaBens pesquisa{};
        pesquisa.CRED_PIS_COFINS = 9;
        CCargaBens carga;
        std::vector<RegBemCompleto> bens;
        if (!carga.Conecta(erro, "DEMO", 1, 0, parametros, &pesquisa, nullptr))
            return bens;
        carga.SetDataCalculo(parametros.DT_CALCULO);
        DWORD n = 0;
        if (!carga.CarregaBens(erro, &n))
            return bens;
        bens.resize(n);
        carga.CopiaBens(static_cast<int>(n), bens.data());
        return bens;
    }

    RegistryFixture registro_;
    TempDir pasta_;
};

TEST_F(CargaDemo, TheDemoLoadsEveryActiveAssetInTheUsersOrder)
{
    Semeia();
    int erro = 0;
    const auto bens = Carrega(&erro);
    EXPECT_EQ(erro, 0);
    ASSERT_EQ(static_cast<std::int64_t>(bens.size()), Escalar("SELECT count(*) FROM RegBem WHERE Atributos & 1"));
    ASSERT_GT(bens.size(), 30u);
    // Species description ("01.01" ...), then code and addition.
    auto* mapa = MapaSort().BuscaMapa(eTipoSortBem::eDescricaoEspecie);
    ASSERT_NE(mapa, nullptr);
    for (std::size_t i = 1; i < bens.size(); ++i) {
        const std::string a = mapa->Descricao(bens[i - 1].Especie);
        const std::string b = mapa->Descricao(bens[i].Especie);
        ASSERT_LE(a, b) << i;
        if (a == b) {
            const std::string ca = bens[i - 1].CodBem;
            const std::string cb = bens[i].CodBem;
            // An asset's value records (its VO and its AD) share its code and addition.
            ASSERT_TRUE(ca < cb || (ca == cb && bens[i - 1].Adicao <= bens[i].Adicao)) << ca << " " << cb;
        }
    }
    EXPECT_EQ(mapa->Descricao(101), "01.01");
}

TEST_F(CargaDemo, TheDemoHasPisCofinsHistoryAndCreditsOfBothKinds)
{
    Semeia();
    EXPECT_GE(Escalar("SELECT count(*) FROM ItemHistoricoPisCofins"), 2);
    EXPECT_GE(Escalar("SELECT count(*) FROM RegBem WHERE MesPisCofins <> 0"), 1);

    com::ComPtr<ISpedPisCofins> sped;
    ASSERT_EQ(CoCreateInstance(CLSID_SpedPisCofins, nullptr, CLSCTX_ALL, ISpedPisCofins::iid,
                               sped.ReleaseAndGetVoidAddress()),
              S_OK);
    Bstr empresa("DEMO");
    ASSERT_EQ(sped->Abre(empresa, 1, 0), S_OK);
    DWORD n1 = 0;
    DWORD n2 = 0;
    std::vector<WORD> filtro(1000);
    ASSERT_EQ(sped->Quantidades(1000, filtro.data(), &n1, &n2, Dia(1, 12, 2024)), S_OK);
    EXPECT_GT(n1, 0u);
    EXPECT_GT(n2, 0u);
    std::vector<RegCreditoPisCofins346> creditos(n1);
    ASSERT_EQ(sped->LeCreditos1(n1, creditos.data()), S_OK);
    EXPECT_NE(+creditos[0].ContaContabil, 0u);
    EXPECT_NE(+creditos[0].Filial, 0);
    EXPECT_GT(+creditos[0].Pis48, 0.0);
}

TEST_F(CargaDemo, TheSizeOptionGeneratesACompanyThatLoadsWhole)
{
    Semeia({"--bens", "400"});
    EXPECT_EQ(Escalar("SELECT count(*) FROM RegBem"), 400);
    const std::int64_t transacoes = Escalar("SELECT count(*) FROM RegTransacao");
    EXPECT_GE(transacoes, 1000);
    EXPECT_LE(transacoes, 1400);
    int erro = 0;
    EXPECT_EQ(Carrega(&erro).size(), 400u);
    EXPECT_EQ(erro, 0);
}

TEST_F(CargaDemo, TheDemosCalculatedValuesHoldTheAccumulatedDepreciation)
{
    Semeia();
    ConfereDepreciacaoAcumulada();
}

TEST_F(CargaDemo, AGeneratedCompanysCalculatedValuesHoldTheAccumulatedDepreciation)
{
    Semeia({"--bens", "300"});
    ConfereDepreciacaoAcumulada();
}

// Every transaction of a generated company moves what its kind moves on its day, and the asset's
// values follow it: the month before it holds what the transaction moved and the accumulated
// depreciation it carries (a transfer the whole; a partial write-off a tenth, to the cent, with
// its share of the depreciation; a split its part, which becomes an asset of its own acquired
// that day), and the month of it what stays; a total write-off or sale carries the whole with the
// accumulated depreciation of the end of its month, which that month charged. A transfer's +460
// holds what it moved and the movement item of the month before it, where the account sums look,
// points to it; a partial write-off is pointed to by the movement item of its month (flag 0x800,
// from its first partial on), and by no month calculation record.
TEST_F(CargaDemo, AGeneratedTransactionMovesWhatItsKindMovesOnItsDay)
{
    Semeia({"--bens", "600"});
    sqlite3* banco = nullptr;
    ASSERT_EQ(sqlite3_open_v2((pasta_ / "dados" / "suite.db").c_str(), &banco, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const auto linhas = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& cada) {
        sqlite3_stmt* consulta = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(banco, sql, -1, &consulta, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(consulta) == SQLITE_ROW)
            cada(consulta);
        sqlite3_finalize(consulta);
    };
    const auto inteiro = [](sqlite3_stmt* c, int i) { return sqlite3_column_int64(c, i); };

    struct Valores {
        std::int64_t valor, acumulada;
    };
    std::map<std::pair<std::int64_t, std::int64_t>, Valores> doMes;   // (asset, month)
    linhas("SELECT IdBem, Mes, Var1070, Var1073 FROM RegValoresCalculados", [&](sqlite3_stmt* c) {
        doMes[{inteiro(c, 0), inteiro(c, 1)}] = {inteiro(c, 2), inteiro(c, 3)};
    });
    std::multimap<std::int64_t, std::int64_t> adquiridos;   // day -> asset
    linhas("SELECT DataAquisicao, IdBem FROM RegBem", [&](sqlite3_stmt* c) { adquiridos.emplace(inteiro(c, 0), inteiro(c, 1)); });
    std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t>> itens;
    linhas("SELECT IdBem, Mes, PrimeiraTransferencia, ContaGerencial, ContaGerencialAnterior FROM RegMovimentoBem "
           "WHERE (Atributos & 513) = 513 AND QuantidadeTransferencias > 0",
           [&](sqlite3_stmt* c) { itens.insert({inteiro(c, 0), inteiro(c, 1), inteiro(c, 2), inteiro(c, 3), inteiro(c, 4)}); });
    std::map<std::pair<std::int64_t, std::int64_t>, std::pair<std::int64_t, std::int64_t>> parciais;   // (asset, month) -> (first, count)
    linhas("SELECT IdBem, Mes, PrimeiraBaixa, QuantidadeBaixas FROM RegMovimentoBem WHERE (Atributos & 2049) = 2049",
           [&](sqlite3_stmt* c) { parciais[{inteiro(c, 0), inteiro(c, 1)}] = {inteiro(c, 2), inteiro(c, 3)}; });
    std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> apontadas;   // (asset, month, transaction)
    linhas("SELECT IdBem, Mes, IdTransacao FROM RegCalculoBem WHERE IdTransacao <> 0",
           [&](sqlite3_stmt* c) { apontadas.insert({inteiro(c, 0), inteiro(c, 1), inteiro(c, 2)}); });

    // What each kind moves of the value v the asset had in the month before it.
    struct Tipo {
        int tipo;
        const char* nome;
        bool inteiro;   // the whole value; otherwise a part, whose value the month of it no longer holds
    };
    const Tipo kTipos[] = {{5, "baixa total", true}, {6, "baixa parcial", false}, {7, "venda total", true},
                           {9, "desmembramento", false}, {11, "transferência", true}};
    const std::int64_t dezembro2023 = MaDeMesAno(12, 2023), dezembro2024 = MaDeMesAno(12, 2024);
    std::map<int, int> conferidas;
    std::vector<std::string> falhas;
    linhas("SELECT IdTransacao, IdBem, Data, (Atributos >> 1) & 255, Montantes_0, "
           "coalesce(Valores_5, 0) + coalesce(Valores_7, 0), Valores_12, "
           "ContaGerencialOrigem, ContaGerencialDestino FROM RegTransacao WHERE (Atributos & 1) = 1 ORDER BY IdTransacao",
           [&](sqlite3_stmt* c) {
               const std::int64_t id = inteiro(c, 0), bem = inteiro(c, 1), dia = inteiro(c, 2);
               const int tipo = static_cast<int>(inteiro(c, 3));
               const std::int64_t movido = inteiro(c, 4), acumulada = inteiro(c, 5), saida = inteiro(c, 6);
               const std::int64_t mes = DmaParaMa(static_cast<WORD>(dia));
               const Tipo* t = nullptr;
               for (const Tipo& k : kTipos)
                   t = k.tipo == tipo ? &k : t;
               const std::string qual = "transação " + std::to_string(id) + " (" + (t ? t->nome : "?") + ") do bem " +
                                        std::to_string(bem) + ": ";
               const auto antes = doMes.find({bem, mes - 1});
               const auto depois = doMes.find({bem, mes});
               if (!t || antes == doMes.end() || depois == doMes.end()) {
                   falhas.push_back(qual + "sem os valores do mês anterior e do mês dela");
                   return;
               }
               ++conferidas[tipo];
               const Valores v = antes->second;
               std::int64_t esperado = v.valor;
               if (tipo == 6)   // a tenth, to the cent
                   esperado = std::llround(static_cast<double>(v.valor) / 1000.0) * 100;
               else if (tipo == 9)
                   esperado = movido > 0 && movido < v.valor ? movido : v.valor / 2;
               const std::int64_t acumuladaEsperada =
                   tipo == 5 || tipo == 7
                       ? depois->second.acumulada
                       : std::llround(static_cast<double>(v.acumulada) * static_cast<double>(esperado) /
                                      static_cast<double>(v.valor));
               if (movido != esperado || std::llabs(acumulada - acumuladaEsperada) > 1)
                   falhas.push_back(qual + "move " + std::to_string(movido) + " com " + std::to_string(acumulada) +
                                    " de depreciação; o bem valia " + std::to_string(v.valor) + " com " +
                                    std::to_string(v.acumulada) + ", esperado " + std::to_string(esperado) + " com " +
                                    std::to_string(acumuladaEsperada));
               if (!t->inteiro && depois->second.valor != v.valor - movido)
                   falhas.push_back(qual + "o bem vale " + std::to_string(depois->second.valor) + " no mês dela, não " +
                                    std::to_string(v.valor - movido));
               if (tipo == 11 && depois->second.valor != v.valor)
                   falhas.push_back(qual + "o bem vale " + std::to_string(depois->second.valor) + " no mês dela");
               if ((tipo == 11 || tipo == 6) && saida != movido)
                   falhas.push_back(qual + "+460 " + std::to_string(saida) + " <> " + std::to_string(movido));
               if (tipo == 11 && mes - 1 >= dezembro2023 &&
                   !itens.contains({bem, mes - 1, id, inteiro(c, 8), inteiro(c, 7)}))
                   falhas.push_back(qual + "nenhum item de movimento do mês anterior aponta para ela");
               if (tipo == 6 && mes >= MaDeMesAno(3, 2023) && mes <= dezembro2024) {
                   const auto item = parciais.find({bem, mes});
                   if (item == parciais.end() || item->second.first > id || item->second.second < 1)
                       falhas.push_back(qual + "nenhum item de movimento do mês aponta para ela");
                   if (apontadas.contains({bem, mes, id}))
                       falhas.push_back(qual + "um registro de cálculo do mês aponta para ela");
               }
               if (tipo == 9) {
                   const auto [de, ate] = adquiridos.equal_range(dia);
                   const bool parte = std::any_of(de, ate, [&](const auto& a) {
                       const auto primeiro = doMes.find({a.second, mes});
                       return a.second != bem && primeiro != doMes.end() && primeiro->second.valor == movido;
                   });
                   if (!parte)
                       falhas.push_back(qual + "a parte desmembrada não é um bem adquirido no dia");
               }
           });
    sqlite3_close(banco);
    for (const Tipo& t : kTipos)
        EXPECT_GT(conferidas[t.tipo], 0) << t.nome;
    EXPECT_TRUE(falhas.empty()) << falhas.size() << " falhas, entre elas:\n"
                                << [&] {
                                       std::string texto;
                                       for (std::size_t i = 0; i < std::min<std::size_t>(falhas.size(), 8); ++i)
                                           texto += "  " + falhas[i] + "\n";
                                       return texto;
                                   }();
}

TEST_F(CargaDemo, TheSizeOptionRefusesANumberItCannotTake)
{
    for (const char* n : {"0", "-5", "abc", "1000000"})
        EXPECT_EQ(ExecutaPrograma(QK_SEED_DEMO, {(pasta_ / "dados").string(), "--bens", n}, std::chrono::seconds(60),
                                  {{}, "/dev/null"}),
                  1)
            << n;
}

}   // namespace
}   // namespace qk::test
