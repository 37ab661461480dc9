// The selection tests the asset listings share: the date period of a request and the
// request's position lists.
#include "ZTCPGeradorS/reports/bens/SelecaoBens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

// Kinds 1, 5 and 6 all test DataAquisicao; 2, 3 and 4 each test a date of their own.
TEST(SelecaoBens, EachKindTestsItsOwnDateWithOpenBounds)
{
    // Four different dates, so a kind that reads the wrong field gives a wrong answer in some row.
    RegBem bem{};
    bem.DataAquisicao = 100;
    bem.DataInicioUso = 200;
    bem.DataGarantia = 300;
    bem.DataManutencao = 400;
    struct Caso {
        std::uint8_t reldat;
        WORD datini, datfim;
        std::optional<bool> esperado;
    };
    // A bound of 0 is open and the others are inclusive: {5, 101, 0} fails since 100 < 101, {3,
    // 300, 0} passes on 300 itself. Kinds 7 and 255 give false even with both bounds open, while
    // kind 0 gives no answer at all.
    const Caso casos[] = {
        {1, 100, 100, true},   {5, 101, 0, false},   {6, 0, 99, false},  {6, 0, 0, true},
        {2, 150, 250, true},   {2, 201, 250, false}, {3, 300, 0, true},  {3, 0, 299, false},
        {4, 0, 400, true},     {4, 401, 0, false},   {7, 0, 0, false},   {255, 0, 0, false},
        {0, 500, 600, std::nullopt},
    };
    for (const Caso& c : casos) {
        DCP_REL_PARAMETROS p{};
        p.reldat = c.reldat;
        p.datini = c.datini;
        p.datfim = c.datfim;
        SCOPED_TRACE(testing::Message() << int{c.reldat} << ' ' << c.datini << '-' << c.datfim);
        EXPECT_EQ(auxbens::NoPeriodo(p, bem), c.esperado);
    }
}

TEST(SelecaoBens, APositionListHoldsOnlyItsOwnValuesUpToItsCount)
{
    // 70000 does not fit in 16 bits, so a position cut to a WORD would be missed.
    const _RegPosicao posicoes[] = {{7}, {70000}, {3}};
    EXPECT_TRUE(auxbens::NaLista(posicoes, 3, 7));
    EXPECT_TRUE(auxbens::NaLista(posicoes, 3, 70000));
    EXPECT_TRUE(auxbens::NaLista(posicoes, 3, 3));
    EXPECT_FALSE(auxbens::NaLista(posicoes, 2, 3));   // beyond the count
    EXPECT_FALSE(auxbens::NaLista(posicoes, 3, 4));
    EXPECT_FALSE(auxbens::NaLista(posicoes, 0, 7));
    EXPECT_FALSE(auxbens::NaLista(nullptr, 3, 7));
}

}   // namespace
