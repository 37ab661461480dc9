// Records kept compact (RegistrosCompactos): each record reads back byte for byte, whatever
// its runs of zeros, and parts join in the order of their records.
#include "suite/RegistrosCompactos.h"
#include "suite/RegistrosPorChave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace qk::test {
namespace {

using suite::RegistrosCompactos;

// 29 bytes: the last of its four words is a partial one.
#pragma pack(push, 1)
struct Registro29 {
    unsigned char bytes[29];
};
#pragma pack(pop)
static_assert(sizeof(Registro29) == 29);

using Compactos = RegistrosCompactos<Registro29>;

Registro29 Com(std::initializer_list<std::pair<int, unsigned char>> bytes)
{
    Registro29 r{};
    for (const auto& [onde, valor] : bytes)
        r.bytes[onde] = valor;
    return r;
}

// `registros` cut in parts of `porParte` joined in reverse order, each read back into a
// record full of another value first.
void ConfereJuntos(const std::vector<Registro29>& registros, std::size_t porParte)
{
    std::vector<Compactos::Parte> partes;
    for (std::size_t inicio = 0; inicio < registros.size(); inicio += porParte) {
        Compactos::Parte parte(inicio, porParte);
        for (std::size_t i = inicio; i < std::min(registros.size(), inicio + porParte); ++i)
            parte.Acrescenta(registros[i]);
        partes.push_back(std::move(parte));
    }
    std::reverse(partes.begin(), partes.end());
    const Compactos juntos = Compactos::Junta(std::move(partes));
    ASSERT_EQ(juntos.size(), registros.size());
    for (std::size_t i = 0; i < registros.size(); ++i) {
        Registro29 lido;
        std::memset(&lido, 0xA5, sizeof lido);
        juntos.Le(i, lido);
        ASSERT_EQ(std::memcmp(&lido, &registros[i], sizeof lido), 0) << "record " << i;
    }
}

TEST(RegistrosCompactos, EveryRecordReadsBackByteForByte)
{
    Registro29 cheio;
    std::memset(&cheio, 0xFF, sizeof cheio);
    const std::vector<Registro29> fixos = {
        Com({}),                                  // all zeros: nothing kept
        cheio,                                    // no zeros at all
        Com({{0, 1}}),                            // the first byte
        Com({{28, 9}}),                           // the last byte, in the partial word
        Com({{7, 1}, {8, 2}}),                    // across the first two words
        Com({{0, 1}, {24, 3}}),                   // a run of two zero words between
        Com({{3, 4}, {13, 5}, {20, 6}, {27, 7}}),   // a byte in every word
    };
    ConfereJuntos(fixos, 1);
    ConfereJuntos(fixos, 3);
    ConfereJuntos(fixos, fixos.size());

    // Random records with random runs of zeros.
    std::mt19937 gerador(20261216);
    std::vector<Registro29> aleatorios(20000);   // some 400 KB compact: several blocks
    for (Registro29& r : aleatorios) {
        const unsigned densidade = gerador() % 5;
        for (unsigned char& b : r.bytes)
            b = gerador() % 5 < densidade ? static_cast<unsigned char>(gerador() % 255 + 1) : 0;
    }
    ConfereJuntos(aleatorios, 15000);
    ConfereJuntos(aleatorios, 7);

    Compactos::Parte todos;
    for (const Registro29& r : aleatorios)
        todos.Acrescenta(r);
    std::vector<Compactos::Parte> uma;
    uma.push_back(std::move(todos));
    const Compactos juntos = Compactos::Junta(std::move(uma));
    EXPECT_LT(juntos.Bytes(), aleatorios.size() * sizeof(Registro29));
}

TEST(RegistrosCompactos, PartsThatLeaveAGapOrOverlapAreRefused)
{
    auto parte = [](std::size_t inicio, std::size_t quantos) {
        Compactos::Parte p(inicio);
        for (std::size_t i = 0; i < quantos; ++i)
            p.Acrescenta(Com({{0, static_cast<unsigned char>(i + 1)}}));
        return p;
    };
    struct Caso {
        const char* nome;
        std::vector<std::pair<std::size_t, std::size_t>> partes;   // start, records
        bool aceitas;
    };
    const std::vector<Caso> casos = {
        {"in order", {{0, 2}, {2, 3}}, true},
        {"none", {}, true},
        {"empty parts where others begin, and past the end", {{2, 3}, {2, 0}, {0, 0}, {0, 2}, {9, 0}}, true},
        {"not from the first record", {{1, 2}}, false},
        {"a gap", {{0, 2}, {3, 3}}, false},
        {"an overlap", {{0, 2}, {1, 3}}, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::vector<Compactos::Parte> partes;
        for (const auto& [inicio, quantos] : caso.partes)
            partes.push_back(parte(inicio, quantos));
        if (caso.aceitas)
            EXPECT_NO_THROW(static_cast<void>(Compactos::Junta(std::move(partes))));
        else
            EXPECT_THROW(static_cast<void>(Compactos::Junta(std::move(partes))), std::invalid_argument);
    }
}

TEST(RegistrosCompactos, AKeysFirstRecordIsFoundAndAMissingKeyLeavesTheDestination)
{
    suite::RegistrosCompactosPorChave<Registro29> porChave;
    porChave.chaves = {2, 2, 5, 9};
    Compactos::Parte parte;
    for (unsigned char i = 1; i <= 4; ++i)
        parte.Acrescenta(Com({{static_cast<int>(i), i}}));
    std::vector<Compactos::Parte> partes;
    partes.push_back(std::move(parte));
    porChave.registros = Compactos::Junta(std::move(partes));

    struct Caso {
        std::int64_t chave;
        int registro;   // 1 to 4, or 0: none
    };
    const std::vector<Caso> casos = {{1, 0}, {2, 1}, {3, 0}, {5, 3}, {9, 4}, {10, 0}};
    // Asked for in turn with the hint kept, then each alone.
    std::size_t dica = 0;
    for (const bool emSequencia : {true, false}) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.chave);
            Registro29 lido;
            std::memset(&lido, 0xA5, sizeof lido);
            const Registro29 antes = lido;
            const bool achado = emSequencia ? porChave.Procura(caso.chave, dica, lido) : porChave.Procura(caso.chave, lido);
            ASSERT_EQ(achado, caso.registro != 0);
            const Registro29 esperado =
                caso.registro ? Com({{caso.registro, static_cast<unsigned char>(caso.registro)}}) : antes;
            EXPECT_EQ(std::memcmp(&lido, &esperado, sizeof lido), 0);
        }
    }
}

}   // namespace
}   // namespace qk::test
