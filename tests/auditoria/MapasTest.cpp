// The audit's maps: the report's order (17 buckets by the Park-Miller step of the key, newest
// key first), the filing rules of the asset and transaction records, and the loaders' sorts.
#include "ZTCPAuditoria/MapBemCompleto.h"
#include "ZTCPAuditoria/MapTransacaoCompleto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

RegBemCompleto Bem(DWORD id, const char* codigo, DWORD atributos = 1)
{
    RegBemCompleto bem{};
    bem.IdBem = id;
    bem.Atributos = atributos;
    std::strncpy(bem.CodBem, codigo, sizeof bem.CodBem - 1);
    return bem;
}

RegTransacaoCompleto Transacao(DWORD id, DWORD idBem, DWORD atributos = 1)
{
    RegTransacaoCompleto t{};
    t.IdTransacao = id;
    t.IdBem = idBem;
    t.Atributos = atributos;
    return t;
}

// The bucket of a key by the rule, computed apart from the map's own code.
unsigned BaldeDaRegra(DWORD chave)
{
    const long long modulo = 2147483647LL;
    long long h = (16807LL * static_cast<std::int32_t>(chave)) % modulo;
    if (h < 0)
        h += modulo;
    return static_cast<unsigned>(h % 17);
}

std::vector<DWORD> Ordem(const CMapBemCompleto& mapa)
{
    std::vector<DWORD> ids;
    mapa.ParaCada([&](const RegBemCompleto& bem) { ids.push_back(bem.IdBem); });
    return ids;
}

TEST(MapBemCompleto, IteratesInTheOrderOfTheRule)
{
    // Keys from every corner: small, large, negative as signed 32 bits, in a shuffled order.
    std::vector<DWORD> chaves = {0, 1, 2, 17, 34, 100, 12345, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE};
    std::mt19937 gerador(7);
    for (int i = 0; i < 300; ++i)
        chaves.push_back(gerador());
    std::vector<RegBemCompleto> bens;
    for (DWORD chave : chaves)
        bens.push_back(Bem(chave, "A"));

    CMapBemCompleto mapa;
    mapa.Carrega(static_cast<DWORD>(bens.size()), bens.data());

    // The reference: bucket by bucket, the keys of a bucket in reverse order of insertion.
    std::map<unsigned, std::vector<DWORD>> baldes;
    for (DWORD chave : chaves)
        baldes[BaldeDaRegra(chave)].insert(baldes[BaldeDaRegra(chave)].begin(), chave);
    std::vector<DWORD> esperado;
    for (auto& [balde, ids] : baldes)
        esperado.insert(esperado.end(), ids.begin(), ids.end());
    EXPECT_EQ(Ordem(mapa), esperado);
    EXPECT_EQ(BaldeDaRegra(1), 16807u % 17u);
}

TEST(MapBemCompleto, FirstRecordOfAnIdWinsAndInactiveOnesAreLeftOut)
{
    const RegBemCompleto bens[] = {Bem(5, "PRIMEIRO"), Bem(5, "SEGUNDO"), Bem(6, "INATIVO", 0x80000000),
                                   Bem(6, "ATIVO")};
    CMapBemCompleto mapa;
    mapa.Carrega(4, bens);
    ASSERT_NE(mapa.Procura(5), nullptr);
    EXPECT_STREQ(mapa.Procura(5)->CodBem, "PRIMEIRO");
    ASSERT_NE(mapa.Procura(6), nullptr) << "an inactive record does not take its id";
    EXPECT_STREQ(mapa.Procura(6)->CodBem, "ATIVO");
    EXPECT_EQ(mapa.Procura(7), nullptr);
    EXPECT_EQ(mapa.Quantidade(), 2u);

    mapa.LiberaTodos();
    EXPECT_EQ(mapa.Quantidade(), 0u);
    EXPECT_EQ(mapa.Procura(5), nullptr);
}

TEST(MapTransacaoCompleto, ValidOnesInListsEveryOneById)
{
    const RegTransacaoCompleto registros[] = {
        Transacao(10, 3), Transacao(11, 3, 0), Transacao(12, 4, 0), Transacao(13, 3), Transacao(10, 9),
    };
    CMapTransacaoCompleto mapa;
    mapa.Carrega(5, registros);

    const CListTransacaoCompleto* lista3 = mapa.Lista(3);
    ASSERT_NE(lista3, nullptr);
    std::vector<DWORD> ids;
    for (const RegTransacaoCompleto* t : *lista3)
        ids.push_back(t->IdTransacao);
    EXPECT_EQ(ids, (std::vector<DWORD>{10, 13})) << "the invalid 11 is in no list";

    const CListTransacaoCompleto* lista4 = mapa.Lista(4);
    ASSERT_NE(lista4, nullptr) << "a list for every asset id met, even with no valid transaction";
    EXPECT_TRUE(lista4->Vazia());

    ASSERT_NE(mapa.Transacao(11), nullptr) << "the invalid one is found by its id";
    EXPECT_EQ(DWORD{mapa.Transacao(11)->IdBem}, 3u);
    ASSERT_NE(mapa.Transacao(10), nullptr);
    EXPECT_EQ(DWORD{mapa.Transacao(10)->IdBem}, 9u) << "a later record of an id replaces the earlier one";
    EXPECT_EQ(mapa.QuantidadeCopias(), 5u) << "both copies of id 10 stay owned";

    EXPECT_EQ(mapa.Transacao(99), nullptr);
    EXPECT_EQ(mapa.Lista(99), nullptr);
    EXPECT_EQ(mapa.QuantidadeListas(), 3u) << "lookups never insert";
}

// A block given whole is filed in place and kept until the map lets every record go.
TEST(MapTransacaoCompleto, AGivenBlockIsKeptUntilEverythingIsLetGo)
{
    auto registros = std::make_shared<RegTransacaoCompleto[]>(3);
    registros[0] = Transacao(10, 3);
    registros[1] = Transacao(11, 3);
    registros[2] = Transacao(12, 4);
    std::weak_ptr<RegTransacaoCompleto[]> vigia = registros;
    CMapTransacaoCompleto mapa;
    mapa.Carrega(std::shared_ptr<const RegTransacaoCompleto>(registros, registros.get()), 3, {1, 0, 7});
    const RegTransacaoCompleto* primeiro = &registros[0];
    EXPECT_EQ(mapa.Transacao(10), primeiro) << "no copy";
    EXPECT_EQ(mapa.Transacao(12), nullptr) << "a record of no position is not filed";
    EXPECT_EQ(mapa.QuantidadeCopias(), 2u);
    ASSERT_NE(mapa.Lista(3), nullptr);
    std::vector<DWORD> ids;
    for (const RegTransacaoCompleto* t : *mapa.Lista(3))
        ids.push_back(t->IdTransacao);
    EXPECT_EQ(ids, (std::vector<DWORD>{11, 10}));
    registros.reset();
    EXPECT_FALSE(vigia.expired()) << "the map keeps the block";
    mapa.LiberaTodos();
    EXPECT_TRUE(vigia.expired());
    EXPECT_EQ(mapa.Transacao(10), nullptr);
}

TEST(MapTransacaoCompleto, NoTransactionsLeaveItEmpty)
{
    CMapTransacaoCompleto mapa;
    mapa.Carrega(0, nullptr);
    EXPECT_EQ(mapa.QuantidadeListas(), 0u);
    EXPECT_EQ(mapa.QuantidadeCopias(), 0u);
}

TEST(MapBemCompleto, RecordsAreFiledInTheGivenOrderAndStayWhereTheyAre)
{
    const RegBemCompleto bens[] = {Bem(5, "SEGUNDO"), Bem(6, "INATIVO", 0), Bem(5, "PRIMEIRO"), Bem(6, "ATIVO"),
                                   Bem(8, "FORA")};
    CMapBemCompleto mapa;
    // Position 4 is not in the order; 9 is beyond the records.
    mapa.Carrega(5, bens, {2, 1, 0, 3, 9});
    ASSERT_NE(mapa.Procura(5), nullptr);
    EXPECT_STREQ(mapa.Procura(5)->CodBem, "PRIMEIRO") << "the first of the order wins";
    ASSERT_NE(mapa.Procura(6), nullptr);
    EXPECT_STREQ(mapa.Procura(6)->CodBem, "ATIVO");
    EXPECT_EQ(mapa.Procura(8), nullptr);

    // A later load adds to the map: the records of the first stay where they were.
    const RegBemCompleto* primeiro = mapa.Procura(5);
    const RegBemCompleto mais[] = {Bem(5, "OUTRO"), Bem(7, "NOVO")};
    mapa.Carrega(2, mais);
    EXPECT_EQ(mapa.Procura(5), primeiro);
    EXPECT_STREQ(primeiro->CodBem, "PRIMEIRO");
    ASSERT_NE(mapa.Procura(7), nullptr);
    EXPECT_STREQ(mapa.Procura(7)->CodBem, "NOVO");
    EXPECT_EQ(mapa.Quantidade(), 3u);
    // Every copy on a heap block's boundary, as each had one of its own.
    mapa.ParaCada([](const RegBemCompleto& bem) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&bem) % alignof(std::max_align_t), 0u) << bem.CodBem;
    });
}

// Loads of random ids, repeated within and across loads, against a plain model of the rules:
// the last record filed under an id is the one found, and every copy is kept.
TEST(MapTransacaoCompleto, AcrossLoadsTheLastFiledRecordOfAnIdIsFound)
{
    std::mt19937 gerador(11);
    CMapTransacaoCompleto mapa;
    std::map<DWORD, DWORD> modelo;   // transaction id -> asset id of the last one filed
    std::map<DWORD, std::vector<DWORD>> listas;
    std::size_t copias = 0;
    DWORD bemSeguinte = 1;
    for (int carga = 0; carga < 3; ++carga) {
        std::vector<RegTransacaoCompleto> registros;
        for (int i = 0; i < 200; ++i)
            registros.push_back(Transacao(gerador() % 150, bemSeguinte++ % 40, gerador() % 2));
        // The second load files in an order of its own: reversed, without its first record.
        std::vector<std::uint32_t> ordem;
        for (std::uint32_t i = static_cast<std::uint32_t>(registros.size()); i-- > 1;)
            ordem.push_back(i);
        const bool ordenada = carga == 1;
        if (ordenada) {
            const auto bloco = std::make_shared<RegTransacaoCompleto[]>(registros.size());
            std::copy(registros.begin(), registros.end(), bloco.get());
            mapa.Carrega(std::shared_ptr<const RegTransacaoCompleto>(bloco, bloco.get()),
                         static_cast<DWORD>(registros.size()), ordem);
        } else
            mapa.Carrega(static_cast<DWORD>(registros.size()), registros.data());
        std::vector<std::uint32_t> arquivados = ordem;
        if (!ordenada) {
            arquivados.clear();
            for (std::uint32_t i = 0; i < registros.size(); ++i)
                arquivados.push_back(i);
        }
        for (std::uint32_t i : arquivados) {
            const DWORD id = registros[i].IdTransacao;
            const DWORD idBem = registros[i].IdBem;
            modelo[id] = idBem;
            auto& lista = listas[idBem];
            if (registros[i].Atributos & 1)
                lista.push_back(id);
            ++copias;
        }
    }
    EXPECT_EQ(mapa.QuantidadeCopias(), copias);
    for (DWORD id = 0; id < 160; ++id) {
        const RegTransacaoCompleto* t = mapa.Transacao(id);
        const auto esperado = modelo.find(id);
        if (esperado == modelo.end()) {
            EXPECT_EQ(t, nullptr) << id;
            continue;
        }
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(DWORD{t->IdBem}, esperado->second) << id;
    }
    EXPECT_EQ(mapa.QuantidadeListas(), listas.size());
    for (const auto& [idBem, ids] : listas) {
        const CListTransacaoCompleto* lista = mapa.Lista(idBem);
        ASSERT_NE(lista, nullptr) << idBem;
        std::vector<DWORD> achados;
        for (const RegTransacaoCompleto* t : *lista)
            achados.push_back(t->IdTransacao);
        EXPECT_EQ(achados, ids) << idBem;
    }
}

}   // namespace
