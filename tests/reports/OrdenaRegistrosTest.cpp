// The ledgers' sort of large records (razao::OrdenaRegistros): whatever the input, the order
// std::stable_sort gives, equal keys in their first order, every record kept whole.
#include "ZTCPGeradorS/reports/RazaoComum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// A record larger than a word, with a key and its first place.
struct Registro {
    int chave;
    // Antes ignores this field, so records with equal keys can still be told apart and a lost
    // first order shows.
    std::uint32_t lugar;
    char carga[40];
};

// Strictly less: equal keys give false both ways, as std::stable_sort requires of its comparison.
bool Antes(const Registro& a, const Registro& b)
{
    return a.chave < b.chave;
}

std::vector<Registro> DeChaves(const std::vector<int>& chaves)
{
    std::vector<Registro> registros;
    for (std::size_t i = 0; i < chaves.size(); ++i) {
        Registro r{};
        r.chave = chaves[i];
        r.lugar = static_cast<std::uint32_t>(i);
        // One letter fills the whole payload and follows from the place, so place 27 gets 'b' and
        // a record mixed from two others can show.
        std::fill(std::begin(r.carga), std::end(r.carga), static_cast<char>('a' + i % 26));
        registros.push_back(r);
    }
    return registros;
}

// Besides listing key and first place, this checks the payload's first and last bytes against the
// place. EXPECT is needed here because ASSERT cannot be used in a function that returns a value.
std::vector<std::pair<int, std::uint32_t>> Chaves(const std::vector<Registro>& registros)
{
    std::vector<std::pair<int, std::uint32_t>> chaves;
    for (const Registro& r : registros) {
        EXPECT_EQ(r.carga[0], static_cast<char>('a' + r.lugar % 26)) << "a record moved in pieces";
        EXPECT_EQ(r.carga[39], r.carga[0]);
        chaves.emplace_back(r.chave, r.lugar);
    }
    return chaves;
}

TEST(OrdenaRegistros, GivesTheStableSortsOrderAndKeepsEachRecordWhole)
{
    // Long cycles, short cycles, fixed points and runs of equal keys.
    std::vector<int> muitas;
    // 61 is prime and does not divide 7919, so the keys run through all of 0 to 60 before
    // repeating (0, 50, 39, ...); 500 records give each key eight or nine times.
    for (int i = 0; i < 500; ++i)
        muitas.push_back((i * 7919) % 61);
    const struct {
        const char* nome;
        std::vector<int> chaves;
    } casos[] = {
        {"empty", {}},
        {"one", {4}},
        {"already in order", {1, 2, 2, 3, 9}},
        {"backwards", {9, 7, 5, 3, 1}},
        {"equal keys keep their order", {2, 1, 2, 1, 2, 1}},
        {"one swap among fixed points", {1, 2, 4, 3, 5, 6}},
        {"a rotation (one long cycle)", {2, 3, 4, 5, 6, 7, 1}},
        {"many keys, many repeats", muitas},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto registros = DeChaves(caso.chaves);
        // Copied before either sort runs, so both start from the same input.
        auto esperado = registros;
        std::stable_sort(esperado.begin(), esperado.end(), Antes);
        razao::OrdenaRegistros(registros, Antes);
        EXPECT_EQ(Chaves(registros), Chaves(esperado));
    }
}

TEST(OrdenaRegistros, AnOrderIsAppliedInPlaceAsGiven)
{
    // Each entry names the record that place k receives: {1, 2, 0} turns keys 0, 10, 20 into 10,
    // 20, 0. The last order mixes fixed points 0 and 2 with a cycle through 1, 4 and 3.
    const std::vector<std::vector<std::size_t>> ordens = {
        {}, {0}, {0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {3, 0, 1, 2, 5, 4}, {0, 4, 2, 1, 3},
    };
    for (const auto& ordem : ordens) {
        SCOPED_TRACE(::testing::PrintToString(ordem));
        std::vector<int> chaves(ordem.size());
        for (std::size_t i = 0; i < chaves.size(); ++i)
            chaves[i] = static_cast<int>(10 * i);
        auto registros = DeChaves(chaves);
        // The call works on a copy, so ordem stays intact for the comparison below.
        auto usada = ordem;
        razao::AplicaOrdem(registros, usada);
        // ASSERT leaves the test here, before a shorter result could be indexed past its end.
        ASSERT_EQ(registros.size(), ordem.size());
        for (std::size_t k = 0; k < ordem.size(); ++k)
            EXPECT_EQ(registros[k].lugar, ordem[k]) << "place " << k;
        // Called only for its payload checks; the list it returns is dropped.
        Chaves(registros);
    }
}

}   // namespace
}   // namespace qk::test
