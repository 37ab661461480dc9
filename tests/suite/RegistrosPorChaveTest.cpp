// Stand-ins asked for one key at a time (an asset's texts, a species) read their table whole
// once they have been asked for many keys at one data version: every answer is the one a read
// of the key alone gives, with the table kept or refused by the limit, and a write is seen at
// the next call.
#include "EmpresaTeste.h"

#include "idl/suite/IEspecies.h"
#include "idl/suite/ITextosBem.h"
#include "platform/com/TaskMemory.h"
#include "suite/RegistrosPorChave.h"
#include "suite/TabelasGuardadas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace qk::test {
namespace {

namespace guardadas = suite::tabelas_guardadas;

// More than the calls after which a stand-in reads its table whole.
constexpr int kAssets = 700;

class RegistrosPorChave : public EmpresaTeste {
protected:
    ~RegistrosPorChave() override { guardadas::FixaLimite(std::nullopt); }

    // The limits of the cases: the process's (the table is kept) and none (refused, every key
    // is read alone).
    static std::vector<std::optional<std::size_t>> Limites() { return {std::nullopt, 0}; }

    // The texts of asset `chave`, in the order the stand-in gives them.
    static std::vector<std::string> Textos(ITextosBem& textos, DWORD chave)
    {
        DWORD n = 99;
        RegTextoBem* bloco = nullptr;
        EXPECT_EQ(textos.LeTextos(chave, &n, &bloco), S_OK) << chave;
        std::vector<std::string> lidos;
        for (DWORD i = 0; i < n; ++i)
            lidos.push_back(TextoEm(&bloco[i], 10, sizeof bloco[i].Texto));
        CoTaskMemFree(bloco);
        return lidos;
    }
};

TEST_F(RegistrosPorChave, TheTextsOfEachAssetAreItsOwnInLineOrderAndAWriteIsSeen)
{
    // Every fifth asset has one to three lines, inserted last line first; the rest have none.
    Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3), "
        "b(k) AS (SELECT 5 UNION ALL SELECT k + 5 FROM b WHERE k < 700) "
        "INSERT INTO RegTextoBem (ChaveBem, Ordem, Texto) "
        "SELECT k, 4 - i, 'Linha ' || k || '.' || (4 - i) || ' ação' FROM b, n WHERE 4 - i <= k % 3 + 1 "
        "ORDER BY k, i");
    auto esperado = [](DWORD k) {
        std::vector<std::string> linhas;
        if (k % 5 == 0)
            for (DWORD ordem = 1; ordem <= k % 3 + 1; ++ordem)
                linhas.push_back("Linha " + std::to_string(k) + '.' + std::to_string(ordem) + " ação");
        return linhas;
    };

    for (const auto& limite : Limites()) {
        SCOPED_TRACE(limite ? "nothing kept" : "the table kept");
        guardadas::FixaLimite(limite);
        const std::size_t antes = guardadas::BytesGuardados();
        auto textos = Cria<ITextosBem>(CLSID_TextosBem);
        ASSERT_EQ(textos->Abre(kEmpresa, 1, 0), S_OK);
        // Twice over the assets: the first calls read each asset alone, the later ones the table.
        for (int volta = 0; volta < 2; ++volta)
            for (DWORD k = 1; k <= kAssets + 1; ++k)
                ASSERT_EQ(Textos(*textos, k), esperado(k)) << "asset " << k << ", pass " << volta;
        EXPECT_EQ(guardadas::BytesGuardados() > antes, !limite) << "whether the table was kept";

        // A new line, a line changed and an asset's lines deleted: seen at the next call.
        Sql("INSERT INTO RegTextoBem (ChaveBem, Ordem, Texto) VALUES (1, 1, 'nova'), (25, 3, 'terceira')");
        Sql("UPDATE RegTextoBem SET Texto = 'mudada' WHERE ChaveBem = 10 AND Ordem = 2");
        Sql("DELETE FROM RegTextoBem WHERE ChaveBem = 15");
        EXPECT_EQ(Textos(*textos, 1), std::vector<std::string>{"nova"});
        EXPECT_EQ(Textos(*textos, 25), (std::vector<std::string>{"Linha 25.1 ação", "Linha 25.2 ação", "terceira"}));
        EXPECT_EQ(Textos(*textos, 10), (std::vector<std::string>{"Linha 10.1 ação", "mudada"}));
        EXPECT_TRUE(Textos(*textos, 15).empty());
        Sql("DELETE FROM RegTextoBem WHERE Texto IN ('nova', 'terceira')");
        Sql("UPDATE RegTextoBem SET Texto = 'Linha 10.2 ação' WHERE ChaveBem = 10 AND Ordem = 2");
        Sql("INSERT INTO RegTextoBem (ChaveBem, Ordem, Texto) VALUES (15, 1, 'Linha 15.1 ação')");
    }
}

TEST_F(RegistrosPorChave, EachSpeciesByItsCodeAndAnUnknownCodeFailsAsReadAlone)
{
    Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, Descricao) VALUES "
        "(301, '0301', 'Softwares'), (101, '0101', 'Móveis'), (104, '0104', 'Informática')");
    const std::vector<std::pair<LONG, const char*>> casos = {
        {101, "Móveis"}, {104, "Informática"}, {301, "Softwares"}, {999, nullptr}, {0, nullptr}, {-1, nullptr},
        {100, nullptr}, {302, nullptr}};

    for (const auto& limite : Limites()) {
        SCOPED_TRACE(limite ? "nothing kept" : "the table kept");
        guardadas::FixaLimite(limite);
        const std::size_t antes = guardadas::BytesGuardados();
        auto especies = Cria<IEspecies>(CLSID_Especies);
        ASSERT_EQ(especies->Abre(kEmpresa, 1, 0, 0), S_OK);
        for (int k = 0; k < kAssets; ++k) {
            const auto& [codigo, descricao] = casos[static_cast<std::size_t>(k) % casos.size()];
            RegEspecie especie{};
            const HRESULT hr = especies->LeEspecie(codigo, &especie);
            if (descricao) {
                ASSERT_EQ(hr, S_OK) << codigo << ", call " << k;
                ASSERT_EQ(TextoEm(&especie, 48), descricao) << codigo << ", call " << k;
            } else {
                ASSERT_EQ(hr, E_FAIL) << codigo << ", call " << k;
            }
        }
        EXPECT_EQ(especies->LeEspecie(104, nullptr), E_POINTER);
        EXPECT_EQ(guardadas::BytesGuardados() > antes, !limite) << "whether the table was kept";

        Sql("UPDATE RegEspecie SET Descricao = 'Computadores' WHERE CodigoEspecie = 104");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, Descricao) VALUES (999, '0999', 'Nova')");
        RegEspecie especie{};
        ASSERT_EQ(especies->LeEspecie(104, &especie), S_OK);
        EXPECT_EQ(TextoEm(&especie, 48), "Computadores");
        ASSERT_EQ(especies->LeEspecie(999, &especie), S_OK);
        EXPECT_EQ(TextoEm(&especie, 48), "Nova");
        Sql("UPDATE RegEspecie SET Descricao = 'Informática' WHERE CodigoEspecie = 104");
        Sql("DELETE FROM RegEspecie WHERE CodigoEspecie = 999");
    }
}

// The search that goes on from where the last one ended finds what std::lower_bound finds,
// whatever the hint: stale, past the end, at a run of equal keys, or from another array.
TEST(LowerBoundAPartir, FindsWhatLowerBoundFindsFromAnyHint)
{
    std::mt19937 gerador(20261216);
    const std::vector<std::vector<std::int64_t>> fixos = {
        {}, {5}, {5, 5, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 1, 2, 2, 2, 9, 9, 40}, {-3, 0, 0, 7, 100000}};
    std::vector<std::vector<std::int64_t>> casos = fixos;
    for (int k = 0; k < 40; ++k) {
        // Keys with runs and gaps: a few transactions per asset, assets without any.
        std::vector<std::int64_t> chaves(gerador() % 60);
        std::int64_t chave = static_cast<std::int64_t>(gerador() % 5) - 2;
        for (auto& c : chaves) {
            chave += gerador() % 3 == 0 ? 0 : static_cast<std::int64_t>(gerador() % 4);
            c = chave;
        }
        casos.push_back(std::move(chaves));
    }
    for (const auto& chaves : casos) {
        const std::int64_t menor = chaves.empty() ? 0 : chaves.front() - 2;
        const std::int64_t maior = chaves.empty() ? 3 : chaves.back() + 2;
        for (std::size_t dica0 = 0; dica0 <= chaves.size() + 2; ++dica0)
            for (std::int64_t chave = menor; chave <= maior; ++chave) {
                std::size_t dica = dica0;
                const auto achado = suite::LowerBoundAPartir(chaves.begin(), chaves.end(), chave, dica);
                const auto esperado = std::lower_bound(chaves.begin(), chaves.end(), chave);
                ASSERT_EQ(achado - chaves.begin(), esperado - chaves.begin())
                    << "key " << chave << ", hint " << dica0 << ", " << chaves.size() << " keys";
                ASSERT_EQ(dica, static_cast<std::size_t>(esperado - chaves.begin()));
            }
        // Keys in increasing order, the hint kept between them, as a listing asks.
        std::size_t dica = 0;
        for (std::int64_t chave = menor; chave <= maior; ++chave)
            ASSERT_EQ(suite::LowerBoundAPartir(chaves.begin(), chaves.end(), chave, dica),
                      std::lower_bound(chaves.begin(), chaves.end(), chave));
    }
}

// A large key list's places answer what the search answers, for every key in and around its
// range: ids without a gap, runs of transactions with assets that have none, a range that
// begins below zero; a list with more gaps than keys, or out of order, gets no places.
TEST(LugaresDasChaves, FindWhatTheSearchFinds)
{
    constexpr std::size_t n = suite::LugaresDasChaves::kMinimoChaves + 1000;
    std::mt19937 gerador(20261217);
    struct Caso {
        const char* nome;
        std::vector<std::int64_t> chaves;
        bool montado;
    };
    std::vector<Caso> casos;
    {
        std::vector<std::int64_t> chaves(n);
        std::iota(chaves.begin(), chaves.end(), 1);
        casos.push_back({"ids without a gap", chaves, true});
    }
    {
        std::vector<std::int64_t> chaves;
        for (std::int64_t id = 7; chaves.size() < n; ++id)
            for (std::uint32_t k = gerador() % 5; k > 0; --k)
                chaves.push_back(id);
        casos.push_back({"runs and gaps", chaves, true});
    }
    {
        std::vector<std::int64_t> chaves(n);
        std::iota(chaves.begin(), chaves.end(), -500);
        casos.push_back({"below zero", chaves, true});
    }
    {
        std::vector<std::int64_t> chaves(n);
        for (std::size_t i = 0; i < n; ++i)
            chaves[i] = static_cast<std::int64_t>(3 * i);
        casos.push_back({"more gaps than keys", chaves, false});
    }
    {
        std::vector<std::int64_t> chaves(n);
        std::iota(chaves.begin(), chaves.end(), 1);
        std::swap(chaves[100], chaves[200]);
        casos.push_back({"out of order", chaves, false});
    }
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        suite::LugaresDasChaves lugares;
        lugares.Monta(caso.chaves);
        ASSERT_EQ(lugares.Montado(), caso.montado);
        if (!lugares.Montado())
            continue;
        for (std::int64_t chave = caso.chaves.front() - 3; chave <= caso.chaves.back() + 3; ++chave) {
            const auto esperado = static_cast<std::size_t>(
                std::lower_bound(caso.chaves.begin(), caso.chaves.end(), chave) - caso.chaves.begin());
            ASSERT_EQ(lugares.Lugar(chave), esperado) << "key " << chave;
            std::size_t dica = 0;
            std::size_t dicaBusca = 0;
            ASSERT_EQ(suite::FaixaDaChave(caso.chaves, chave, dica, &lugares),
                      suite::FaixaDaChave(caso.chaves, chave, dicaBusca))
                << "key " << chave;
            ASSERT_EQ(dica, dicaBusca);
        }
        for (const std::int64_t extremo : {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()})
            ASSERT_EQ(lugares.Lugar(extremo), static_cast<std::size_t>(std::lower_bound(caso.chaves.begin(),
                                                                                        caso.chaves.end(), extremo) -
                                                                       caso.chaves.begin()));
    }
}

}   // namespace
}   // namespace qk::test
