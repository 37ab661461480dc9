// The kept reads of a report run: one read per key, the same answer after, and a failed read
// that leaves the caller's record as it was.
#include "ZTCPGeradorS/reports/LeiturasGuardadas.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Registro {
    int valor = 0;
    int outro = 0;
};

class Leituras : public ::testing::Test {
protected:
    // The server: key 0 is not found, any other key gives its tenfold value.
    HRESULT Le(int chave, Registro* destino)
    {
        return guardadas_.Le(chave, destino, [&](Registro* r) -> HRESULT {
            ++chamadas_[chave];
            if (chave == 0)
                return E_FAIL;
            r->valor = 10 * chave;
            return S_OK;
        });
    }

    LeiturasGuardadas<int, Registro> guardadas_;
    std::map<int, int> chamadas_;
};

TEST_F(Leituras, EachKeyIsReadOnceAndGivesTheSameRecordAfter)
{
    for (int vez = 0; vez < 3; ++vez) {
        for (const int chave : {2, 7, 2}) {
            Registro r{-1, -1};
            ASSERT_EQ(Le(chave, &r), S_OK);
            EXPECT_EQ(r.valor, 10 * chave);
            EXPECT_EQ(r.outro, 0) << "read into a zeroed record, whatever the caller's held";
        }
    }
    EXPECT_EQ(chamadas_, (std::map<int, int>{{2, 1}, {7, 1}}));
    EXPECT_EQ(guardadas_.Quantidade(), 2u);
}

TEST_F(Leituras, AFailedReadIsKeptAndLeavesTheCallersRecordAsItWas)
{
    Registro r{};
    ASSERT_EQ(Le(3, &r), S_OK);
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_EQ(Le(0, &r), E_FAIL);
        EXPECT_EQ(r.valor, 30) << "the last record read stays";
    }
    EXPECT_EQ(chamadas_[0], 1);
}

TEST_F(Leituras, ClearingReadsAgain)
{
    Registro r{};
    Le(4, &r);
    guardadas_.Limpa();
    EXPECT_EQ(guardadas_.Quantidade(), 0u);
    Le(4, &r);
    EXPECT_EQ(chamadas_[4], 2);
}

// Keys asked in runs and in turns, with a failed key among them, across a clear and in a
// copy: each read gives its own key's answer, each key read once per clear.
TEST_F(Leituras, RepeatedAndAlternatingKeysGiveTheirOwnAnswers)
{
    struct Passo {
        int chave;
        HRESULT resultado;
        int valor;   // the caller's record after (it held 5 before a failed read)
    };
    const Passo passos[] = {{2, S_OK, 20}, {2, S_OK, 20}, {7, S_OK, 70}, {0, E_FAIL, 5}, {0, E_FAIL, 5},
                            {7, S_OK, 70}, {2, S_OK, 20}, {0, E_FAIL, 5}, {2, S_OK, 20}};
    const auto percorre = [&](LeiturasGuardadas<int, Registro>& guardadas) {
        for (const Passo& p : passos) {
            SCOPED_TRACE(p.chave);
            Registro r{5, 5};
            EXPECT_EQ(guardadas.Le(p.chave, &r, [&](Registro* lido) -> HRESULT {
                ++chamadas_[p.chave];
                if (p.chave == 0)
                    return E_FAIL;
                lido->valor = 10 * p.chave;
                return S_OK;
            }), p.resultado);
            EXPECT_EQ(r.valor, p.valor);
        }
    };
    percorre(guardadas_);
    EXPECT_EQ(chamadas_, (std::map<int, int>{{0, 1}, {2, 1}, {7, 1}}));

    LeiturasGuardadas<int, Registro> copia = guardadas_;   // the answers go with it
    guardadas_.Limpa();
    percorre(copia);
    EXPECT_EQ(chamadas_, (std::map<int, int>{{0, 1}, {2, 1}, {7, 1}}));
    percorre(guardadas_);
    EXPECT_EQ(chamadas_, (std::map<int, int>{{0, 2}, {2, 2}, {7, 2}}));
    LeiturasGuardadas<int, Registro> movida = std::move(copia);
    copia = guardadas_;
    guardadas_.Limpa();
    percorre(movida);
    percorre(copia);
    EXPECT_EQ(chamadas_, (std::map<int, int>{{0, 2}, {2, 2}, {7, 2}}));
}

// Only a read that found its record is kept: a failed one is asked again, straight into the
// caller's record (what the server leaves there stays), and the server's other "found" is
// kept with its own result.
TEST(LeiturasAcertos, OnlyFoundRecordsAreKeptAndAFailedReadIsAskedAgain)
{
    constexpr HRESULT kAchado = 16021;
    LeiturasGuardadas<int, Registro> guardadas;
    std::map<int, int> chamadas;
    const auto le = [&](int chave, Registro* destino) {
        return guardadas.LeAcertos(
            chave, destino,
            [&](Registro* r) -> HRESULT {
                ++chamadas[chave];
                r->outro = -7;   // what a server may write even when it fails
                if (chave == 0)
                    return E_FAIL;
                if (chave == 1)
                    return 1;   // not found
                r->valor = 10 * chave;
                return chave == 5 ? kAchado : S_OK;
            },
            kAchado);
    };
    for (int vez = 0; vez < 3; ++vez) {
        Registro r{};
        EXPECT_EQ(le(0, &r), E_FAIL);
        EXPECT_EQ(r.outro, -7) << "the server's own writes reach the caller";
        EXPECT_EQ(le(1, &r), 1);
        Registro a{};
        EXPECT_EQ(le(4, &a), S_OK);
        EXPECT_EQ(a.valor, 40);
        Registro b{};
        EXPECT_EQ(le(5, &b), kAchado);
        EXPECT_EQ(b.valor, 50);
    }
    EXPECT_EQ(chamadas, (std::map<int, int>{{0, 3}, {1, 3}, {4, 1}, {5, 1}}));
}

}   // namespace
