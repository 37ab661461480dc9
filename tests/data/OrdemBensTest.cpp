// The orders of the loaded asset-list records: every order code, the user's keys with their
// in-place lower-casing and the description keys, with and without the lent interfaces.
#include "tests/data/CargaBensDados.h"

#include "ZTCPGeradorS/data/OrdemBens.h"
#include "ZTCPGeradorS/data/ZTCPMapSort.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace qk::test {
namespace {

// Checks the sorting of asset records by building small or pseudo-random sets, calling OrdenaBens
// and comparing the resulting ids with a fixed list or with a slower reference sort. The keys in
// ChavesSortBem() and the description maps in MapaSort() are shared state outside the records, so
// a test fills them before it sorts, and the fixture clears them around each test. Later tests
// compare the array sort with the pairwise comparison, and the reduced RegOrdemBem with the full
// record. The last group goes through the loader instead, where the keys come from the parameters
// and the loader fills the maps.
RegBemCompleto Registro(DWORD id, const char* codigo, WORD tipo, WORD adicao, WORD filial, DWORD conta,
                        DWORD gerencial, WORD especie, WORD aquisicao, const char* texto)
{
    RegBemCompleto r{};
    r.IdBem = id;
    CopyFixedText(r.CodBem, codigo);
    r.Tipo = tipo;
    r.Adicao = adicao;
    r.Filial = filial;
    r.ContaPatrimonial = conta;
    r.ContaGerencial = gerencial;
    r.Especie = especie;
    r.DataAquisicao = aquisicao;
    CopyFixedText(r.Texto, texto);
    return r;
}

// The values are chosen so that different orders give different sequences. Records 2 and 3 share
// code "A" and differ in Adicao, so order 1 must give 3, 2, 1, 4: A with 0, A with 1, B, C.
// Changing any field here can invalidate the expected ids in several tests.
std::vector<RegBemCompleto> Quatro()
{
    return {
        Registro(1, "B", 0x0100, 0, 2, 10, 5, 3, 300, "AAAAzeta"),
        Registro(2, "A", 0x0000, 1, 1, 20, 5, 1, 100, "ZZZZalfa"),
        Registro(3, "A", 0x0000, 0, 1, 10, 7, 2, 200, "MMMMbeta"),
        Registro(4, "C", 0x0200, 0, 2, 20, 5, 1, 100, "abc"),
    };
}

// The numeric fields the orders read, drawn by `proximo` (a draw below its argument), the
// species among `especies`; both extremes of the dates and locations come up.
template <class Proximo>
void SorteiaCamposDaOrdem(RegBemCompleto& b, Proximo& proximo, std::uint32_t especies)
{
    b.Tipo = static_cast<WORD>(proximo(3) << 8);
    b.Adicao = static_cast<WORD>(proximo(2));
    b.Filial = static_cast<WORD>(proximo(3));
    // Gives 0, 0x10000 or 0x20000, which differ only above the low 16 bits; a comparison that cut
    // the account to a WORD would see ties.
    b.ContaPatrimonial = proximo(3) * 0x10000u;
    b.ContaGerencial = proximo(3);
    b.Especie = static_cast<WORD>(proximo(especies));
    b.Planta = static_cast<WORD>(proximo(2));
    // Gives 0, 0x7FFF or 0xFFFE. The last would be negative if read as a signed 16-bit number, so
    // a signed comparison would misplace it; the same holds for the 0xFFFF date below.
    b.Local = static_cast<WORD>(proximo(3) * 0x7FFF);
    b.DataAquisicao = static_cast<WORD>(proximo(2) * 0xFFFF);
    b.DataBaixa = static_cast<WORD>(proximo(2));
}

std::vector<DWORD> Ids(const std::vector<RegBemCompleto>& bens)
{
    std::vector<DWORD> ids;
    for (const auto& b : bens)
        ids.push_back(DWORD{b.IdBem});
    return ids;
}

class OrdemBens : public ::testing::Test {
protected:
    OrdemBens() { CCargaBens limpa; }   // clears the key list and the cache
    // Clears again on the way out, so keys and descriptions set by one test do not reach the next
    // one in the same process.
    ~OrdemBens() override { CCargaBens limpa; }
};

struct CasoOrdem {
    WORD ordem;
    std::vector<std::uint16_t> chaves;
    std::vector<DWORD> esperado;
};

class OrdemPorCodigo : public OrdemBens, public ::testing::WithParamInterface<CasoOrdem> {};

TEST_P(OrdemPorCodigo, SortsByTheFieldsOfTheOrder)
{
    const CasoOrdem& caso = GetParam();
    // Writes only as many keys as the case lists; the rest are zero because the fixture cleared
    // them, and zero keys decide nothing.
    std::copy(caso.chaves.begin(), caso.chaves.end(), ChavesSortBem().begin());
    auto bens = Quatro();
    OrdenaBens(bens, caso.ordem);
    EXPECT_EQ(Ids(bens), caso.esperado) << "order " << caso.ordem;
}

// In order 24, account 10 comes before 20, and within 10 "MMMMbeta" precedes "AAAAzeta", which
// fits a comparison from the fifth character on. User keys {5, 10} put branch 1 (records 2, 3)
// before branch 2 (4, 1); the zeros and the 20 in {0, 0, 20, 5, 10} change nothing. Order 99
// ignores its key and keeps the load order. The index in the generated name is needed because
// order 33 repeats and test names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Ordens, OrdemPorCodigo,
    ::testing::Values(CasoOrdem{1, {}, {3, 2, 1, 4}}, CasoOrdem{2, {}, {3, 2, 1, 4}}, CasoOrdem{5, {}, {3, 1, 2, 4}},
                      CasoOrdem{6, {}, {3, 1, 2, 4}}, CasoOrdem{7, {}, {2, 1, 4, 3}}, CasoOrdem{10, {}, {1, 3, 2, 4}},
                      CasoOrdem{12, {}, {2, 4, 3, 1}}, CasoOrdem{20, {}, {3, 1, 2, 4}},
                      CasoOrdem{24, {}, {3, 1, 4, 2}}, CasoOrdem{25, {}, {3, 1, 2, 4}},
                      CasoOrdem{26, {}, {2, 4, 1, 3}}, CasoOrdem{27, {}, {2, 4, 1, 3}},
                      CasoOrdem{29, {}, {3, 2, 1, 4}}, CasoOrdem{99, {5}, {1, 2, 3, 4}},
                      // The user order, also for order code 0; all keys tying keeps the load order.
                      CasoOrdem{33, {5, 10}, {2, 3, 4, 1}}, CasoOrdem{0, {5, 10}, {2, 3, 4, 1}},
                      CasoOrdem{33, {0, 0, 20, 5, 10}, {2, 3, 4, 1}}, CasoOrdem{33, {}, {1, 2, 3, 4}},
                      CasoOrdem{33, {3, 4}, {3, 2, 1, 4}}),
    [](const auto& info) { return "Ordem" + std::to_string(info.param.ordem) + "_" + std::to_string(info.index); });

TEST_F(OrdemBens, KeysOfTheTextsLowerCaseTheRecordsInPlace)
{
    auto bens = Quatro();
    CopyFixedText(bens[0].Texto1030, "Beta");
    CopyFixedText(bens[1].Texto1030, "alfa");
    CopyFixedText(bens[2].Texto1030, "\xC7\xC3O");   // "ÇÃO"
    CopyFixedText(bens[3].Texto1030, "BETA");
    ChavesSortBem()[0] = eTipoSortBem::eTexto1030;
    OrdenaBens(bens, 33);
    // In lower case the texts are "beta", "alfa", "\xE7\xE3o" and "beta". Records 1 and 4 tie and
    // stay in load order, and the accented text goes last because its first byte is above the
    // ASCII letters.
    EXPECT_EQ(Ids(bens), (std::vector<DWORD>{2, 1, 4, 3}));
    EXPECT_STREQ(bens[1].Texto1030, "beta");
    EXPECT_STREQ(bens[2].Texto1030, "beta");
    EXPECT_STREQ(bens[3].Texto1030, "\xE7\xE3o");
}

// With a single record there is nothing to compare, and the lower-casing that belongs to sorting
// must not happen either: "ABC" keeps its capitals even though its key is set.
TEST_F(OrdemBens, OneRecordIsNotSortedAndKeepsItsText)
{
    auto bens = Quatro();
    bens.resize(1);
    CopyFixedText(bens[0].Texto930, "ABC");
    ChavesSortBem()[0] = eTipoSortBem::eTexto930;
    OrdenaBens(bens, 33);
    EXPECT_STREQ(bens[0].Texto930, "ABC");
}

TEST_F(OrdemBens, ADescriptionKeyWithoutItsMapTiesAndOneWithItComparesTheTexts)
{
    auto bens = Quatro();
    ChavesSortBem()[0] = eTipoSortBem::eDescricaoEspecie;
    ChavesSortBem()[1] = eTipoSortBem::eCodigo;
    // The species are 3 and 1, yet the result is a tie: without a map the key does not fall back
    // to comparing the ids.
    EXPECT_EQ(ComparaBemPorChave(eTipoSortBem::eDescricaoEspecie, bens[0], bens[1]), 0);
    OrdenaBens(bens, 33);
    // With the first key tying, the code decides: A, A, B, C, with records 2 and 3 in load order.
    EXPECT_EQ(Ids(bens), (std::vector<DWORD>{2, 3, 1, 4}));

    auto& mapa = MapaSort().PegaMapa(eTipoSortBem::eDescricaoEspecie);
    mapa.AdicionaSeAusente(3, "a");
    mapa.AdicionaSeAusente(2, "b");
    mapa.AdicionaSeAusente(2, "z");   // the first text stays
    OrdenaBens(bens, 33);
    // Species 1 has no entry: empty, first.
    EXPECT_EQ(Ids(bens), (std::vector<DWORD>{2, 4, 1, 3}));
    EXPECT_LT(ComparaBemPorChaveUsuario(bens[0], bens[3]), 0);
}

// Records as a server may deliver them, texts without terminators included: every order and
// key sorts them into a permutation of themselves, within the records' bounds.
TEST_F(OrdemBens, BoundedFuzzOfRecordsWithArbitraryBytes)
{
    std::uint64_t estado = 12345;
    auto proximo = [&] {
        // A linear congruential step that wraps modulo 2^64. The result is taken from the top 31
        // bits because the low bits of such a generator repeat after short periods. The fixed seed
        // makes a failure reproducible.
        estado = estado * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(estado >> 33);
    };
    const WORD ordens[] = {0, 1, 2, 5, 6, 7, 10, 12, 20, 24, 25, 26, 27, 29, 33, 99};
    for (int rodada = 0; rodada < 40; ++rodada) {
        std::vector<RegBemCompleto> bens(1 + proximo() % 40);
        for (std::size_t i = 0; i < bens.size(); ++i) {
            // Filling through unsigned char pointers is the access the language allows for any
            // object's bytes. About three quarters of the bytes are A, B or C, which makes equal
            // beginnings likely, and the others are arbitrary.
            auto* bytes = reinterpret_cast<unsigned char*>(&bens[i]);
            for (std::size_t b = 0; b < sizeof(RegBemCompleto); ++b)
                bytes[b] = static_cast<unsigned char>(proximo() % 4 == 0 ? proximo() : 'A' + proximo() % 3);
            // Must follow the byte fill, which also overwrites the id. Ascending ids are what lets
            // the check below compare against Ids(bens) without sorting it.
            bens[i].IdBem = static_cast<DWORD>(i);
        }
        for (auto& chave : ChavesSortBem())
            chave = static_cast<std::uint16_t>(proximo() % 22);
        // The maps are not cleared between rounds, so entries build up and later rounds meet
        // fuller maps than the first.
        for (std::uint16_t chave = 15; chave <= 19; ++chave)
            if (proximo() % 2)
                MapaSort().PegaMapa(static_cast<eTipoSortBem::eTipoSortBem>(chave)).AdicionaSeAusente(proximo() % 3, "d");
        auto ordenados = bens;
        OrdenaBens(ordenados, ordens[proximo() % std::size(ordens)]);
        auto ids = Ids(ordenados);
        // Sorting the ids removes the order and leaves only the set, so a lost or duplicated
        // record shows up while the order itself is not judged here.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, Ids(bens));
    }
}

// The user order over a whole array gives what a stable sort by the record comparison gives:
// texts that share their first 16 bytes or more, bytes above 127, equal and missing
// descriptions, ties on every key.
TEST_F(OrdemBens, TheUserOrderIsTheStableSortByTheRecordComparison)
{
    std::uint64_t estado = 777;
    auto proximo = [&](std::uint32_t n) {
        estado = estado * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(estado >> 33) % n;
    };
    // A text of a common start of 0, 15, 16 or 17 bytes and a short tail from a small
    // alphabet (with a terminator now and then).
    auto texto = [&](char* campo, std::size_t largura) {
        static const char kInicio[] = "PATRIMONIO-GERAL-X";
        static const char kLetras[] = {'a', 'B', '\xE9', '\xC9', '0', '\0'};
        // 15, 16 and 17 lie on both sides of a 16-byte prefix, so two texts may first differ just
        // before, at or just after its end.
        const std::size_t comum = std::array<std::size_t, 4>{0, 15, 16, 17}[proximo(4)];
        std::size_t i = 0;
        for (; i < comum && i + 1 < largura; ++i)
            campo[i] = kInicio[i];
        // The end is computed once, before the loop, with zero to two letters; drawing it in the
        // condition would change the length at every step.
        for (const std::size_t fim = std::min(largura - 1, i + proximo(3)); i < fim; ++i)
            campo[i] = kLetras[proximo(sizeof kLetras)];
    };
    std::vector<RegBemCompleto> bens(300);
    for (std::size_t i = 0; i < bens.size(); ++i) {
        RegBemCompleto& b = bens[i];
        b.IdBem = static_cast<DWORD>(i);
        texto(b.CodBem, sizeof b.CodBem);
        texto(b.TextoEspecie, sizeof b.TextoEspecie);
        texto(b.Texto, sizeof b.Texto);
        texto(b.Texto1030, sizeof b.Texto1030);
        SorteiaCamposDaOrdem(b, proximo, 6);
    }
    // Species 1 and 3 share a text, 4 has an empty one, 0 and 5 none; account 0 has one.
    auto& especies = MapaSort().PegaMapa(eTipoSortBem::eDescricaoEspecie);
    for (const auto& [id, descricao] : {std::pair<DWORD, const char*>{1, "b"}, {2, "a"}, {3, "b"}, {4, ""}})
        especies.AdicionaSeAusente(id, descricao);
    // The other accounts drawn, 0x10000 and 0x20000, have no entry, so this key meets both present
    // and missing descriptions.
    MapaSort().PegaMapa(eTipoSortBem::eDescricaoConta).AdicionaSeAusente(0, "\xC9");

    const std::vector<std::vector<std::uint16_t>> listas = {
        {17, 1, 3, 4}, {1}, {12, 2, 9}, {15, 16, 11, 10, 5, 6, 7, 8, 17, 4}, {13, 1}, {2, 17, 12, 3},
    };
    for (const auto& lista : listas) {
        SCOPED_TRACE(::testing::PrintToString(lista));
        // The lists differ in length: without this, {13, 1} would still carry the last eight keys
        // of the ten-key list before it.
        ChavesSortBem().fill(0);
        std::copy(lista.begin(), lista.end(), ChavesSortBem().begin());
        auto copia = bens;
        std::vector<DWORD> esperado(copia.size());
        std::iota(esperado.begin(), esperado.end(), 0u);
        // The reference sorts indices rather than records. As each id equals its index, the sorted
        // indices are directly the expected ids. It reads its own copy, so bens stays as generated
        // for the next list.
        std::stable_sort(esperado.begin(), esperado.end(),
                         [&](DWORD a, DWORD b) { return ComparaBemPorChaveUsuario(copia[a], copia[b]) < 0; });
        auto ordenados = bens;
        OrdenaBens(ordenados, 33);
        EXPECT_EQ(Ids(ordenados), esperado);
        // Checks the sorted array against the comparison itself: no neighbour may compare greater
        // than the one after it, also once sorting has rewritten texts.
        for (std::size_t i = 1; i < ordenados.size(); ++i)
            ASSERT_LE(ComparaBemPorChaveUsuario(ordenados[i - 1], ordenados[i]), 0) << i;
    }
}

// What the orders read of the records, without their long texts, sorts as the records do for
// every order that reads no long text; the orders that do are told apart.
TEST_F(OrdemBens, TheFieldsOfTheOrderSortAsTheirRecords)
{
    std::uint64_t estado = 4242;
    auto proximo = [&](std::uint32_t n) {
        estado = estado * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(estado >> 33) % n;
    };
    std::vector<RegBemCompleto> bens(200);
    for (std::size_t i = 0; i < bens.size(); ++i) {
        RegBemCompleto& b = bens[i];
        b.IdBem = static_cast<DWORD>(i);
        // The common start has 17 characters, so codes first differ at the 18th, beyond a 16-byte
        // prefix; some then get an extra byte above 127, which makes one code the beginning of
        // another.
        const std::string codigo = "PATRIMONIO-GERAL-" + std::string(1, static_cast<char>('A' + proximo(3))) +
                                   std::string(proximo(2), '\xE9');
        CopyFixedText(b.CodBem, codigo.c_str());
        CopyFixedText(b.Texto, proximo(2) ? "AAAAzeta" : "ZZZZalfa");
        SorteiaCamposDaOrdem(b, proximo, 4);
    }
    MapaSort().PegaMapa(eTipoSortBem::eDescricaoEspecie).AdicionaSeAusente(1, "b");
    MapaSort().PegaMapa(eTipoSortBem::eDescricaoEspecie).AdicionaSeAusente(2, "a");
    struct Caso {
        WORD ordem;
        std::vector<std::uint16_t> chaves;
    };
    const Caso casos[] = {{1, {}},  {2, {}},  {5, {}},  {6, {}},  {7, {}},      {10, {}},        {12, {}},
                          {20, {}}, {25, {}}, {26, {}}, {27, {}}, {29, {}},     {99, {}},        {33, {}},
                          {0, {5, 10}}, {33, {17, 1, 3, 4}}, {33, {6, 7, 8, 9, 11, 1}}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE("order " + std::to_string(caso.ordem) + " keys " + ::testing::PrintToString(caso.chaves));
        ChavesSortBem().fill(0);
        std::copy(caso.chaves.begin(), caso.chaves.end(), ChavesSortBem().begin());
        // A precondition of the comparison below: RegOrdemBem carries no long texts, so an order
        // that reads them could not match.
        ASSERT_FALSE(OrdemLeTextos(caso.ordem));
        auto registros = bens;
        OrdenaBens(registros, caso.ordem);
        std::vector<RegOrdemBem> campos;
        // Built from the unsorted bens, not from registros: records that tie must start in load
        // order on both sides, or a difference in stability would be hidden.
        for (const RegBemCompleto& b : bens)
            campos.push_back(RegOrdemBem::De(b));
        OrdenaBens(campos, caso.ordem);
        std::vector<DWORD> ids;
        for (const RegOrdemBem& c : campos)
            ids.push_back(c.IdBem);
        EXPECT_EQ(ids, Ids(registros));
    }
    EXPECT_TRUE(OrdemLeTextos(24));
    for (const std::uint16_t texto : {2, 12, 13, 14}) {
        ChavesSortBem().fill(0);
        ChavesSortBem()[0] = eTipoSortBem::eCodigo;
        // The text key stands second, behind the code, so looking at the first key alone would
        // miss it. Orders 33 and 0 follow the user's keys and must report it; order 1 does not use
        // them and must not.
        ChavesSortBem()[1] = texto;
        EXPECT_TRUE(OrdemLeTextos(33)) << texto;
        EXPECT_TRUE(OrdemLeTextos(0)) << texto;
        EXPECT_FALSE(OrdemLeTextos(1)) << texto;
    }
}

// ---- Through the loader: the descriptions read from the servers --------------------------------

class OrdemDescricoes : public CargaBensDados {
protected:
    // Asset codes and accounting accounts run in opposite directions: 000001 posts to 1.2.03,
    // 000002 to 1.2.02 and 000003 to 1.2.01. Sorting by description and falling back to the code
    // therefore give reversed lists, which the two account tests tell apart.
    OrdemDescricoes()
    {
        // Accounts 1, 2, 3 post to 1.2.03, 1.2.01 and 1.2.02 of the accounting chart.
        Bem(1, "000003", {{"ContaPatrimonial", "2"}, {"Especie", "104"}});
        Bem(2, "000001", {{"ContaPatrimonial", "1"}, {"Especie", "104"}});
        Bem(3, "000002", {{"ContaPatrimonial", "3"}, {"Especie", "101"}});
        parametros_.mParam_Sort[0] = eTipoSortBem::eDescricaoConta;
        parametros_.mParam_Sort[1] = eTipoSortBem::eCodigo;
    }
};

TEST_F(OrdemDescricoes, WithoutTheLentInterfacesTheAccountKeyTies)
{
    const auto carga = Carrega();
    ASSERT_TRUE(carga.ok) << carga.erro;
    EXPECT_EQ(carga.codigos, (std::vector<std::string>{"000001", "000002", "000003"}));
    const CZTCPMapPonteiroValor* mapa = MapaSort().BuscaMapa(eTipoSortBem::eDescricaoConta);
    // Stops the test here if the loader made no map, since the next line dereferences the pointer.
    ASSERT_NE(mapa, nullptr);
    EXPECT_EQ(mapa->Quantidade(), 3u) << "each id read once, left empty";
}

TEST_F(OrdemDescricoes, TheAccountKeyOrdersByTheAccountingAccountOfTheLentCharts)
{
    CInterfaces dados;
    Prepara(dados);
    ASSERT_TRUE(dados.ConectaPlanoPatrimonial());
    ASSERT_TRUE(dados.ConectaPlanoContabil());
    // The lambda holds dados by reference and runs during the load, so dados must outlive
    // Carrega(), and both charts must be connected before it hands them over.
    ajustaCarga_ = [&](CCargaBens& carga) {
        carga.SetInterfacePlanoPatrimonial(dados.PlanoPatrimonial());
        carga.SetInterfacePlanoContabil(dados.PlanoContabil());
    };
    const auto carga = Carrega();
    ASSERT_TRUE(carga.ok) << carga.erro;
    EXPECT_EQ(carga.codigos, (std::vector<std::string>{"000003", "000002", "000001"}));
}

TEST_F(OrdemDescricoes, TheSpeciesKeyReadsThroughTheLoadersOwnServer)
{
    parametros_.mParam_Sort[0] = eTipoSortBem::eDescricaoEspecie;
    const auto carga = Carrega();
    ASSERT_TRUE(carga.ok) << carga.erro;
    // Species 101 comes before 104, so 000002 leads; the other two share species 104 and fall back
    // to the code.
    EXPECT_EQ(carga.codigos, (std::vector<std::string>{"000002", "000001", "000003"}));
    EXPECT_EQ(MapaSort().BuscaMapa(eTipoSortBem::eDescricaoEspecie)->Descricao(104), "01.04");
}

}   // namespace
}   // namespace qk::test
