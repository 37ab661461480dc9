// The audit's maps: the report's order (17 buckets by the Park-Miller step of the key, newest
// key first), the filing rules of the asset and transaction records, and the loaders' sorts.
#include "ZTCPAuditoria/MapBemCompleto.h"
#include "ZTCPAuditoria/MapTransacaoCompleto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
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

TEST(MapTransacaoCompleto, NoTransactionsLeaveItEmpty)
{
    CMapTransacaoCompleto mapa;
    mapa.Carrega(0, nullptr);
    EXPECT_EQ(mapa.QuantidadeListas(), 0u);
    EXPECT_EQ(mapa.QuantidadeCopias(), 0u);
}

}   // namespace
