// The demo company as its users create it (qk-seed-demo), loaded by the shared asset loader:
// every active asset in the user's order with a description key, its PIS/COFINS data, and a
// generated company of the seed tool's size option.
#include "tests/data/CargaBensDados.h"

#include "ZTCPGeradorS/data/ZTCPMapSort.h"
#include "idl/suite/ISpedPisCofins.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"
#include "tests/support/ProgramasServidores.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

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
        sqlite3* banco = nullptr;
        std::int64_t valor = -1;
        if (sqlite3_open_v2((pasta_ / "dados" / "suite.db").c_str(), &banco, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* consulta = nullptr;
            sqlite3_prepare_v2(banco, sql.c_str(), -1, &consulta, nullptr);
            if (consulta && sqlite3_step(consulta) == SQLITE_ROW)
                valor = sqlite3_column_int64(consulta, 0);
            sqlite3_finalize(consulta);
        }
        sqlite3_close(banco);
        return valor;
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
