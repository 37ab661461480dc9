// The asset listings' shared server orders: every server an open order creates is let go by
// each release order that follows it, and a branch load holds nothing after it.
#include "ZTCPGeradorS/reports/bens/ServidoresBens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

namespace {

using servidores::Acao;
using servidores::Passo;
using servidores::Servidor;

bool Tem(std::span<const Passo> passos, Acao acao, Servidor servidor)
{
    return std::any_of(passos.begin(), passos.end(),
                       [&](const Passo& p) { return p.acao == acao && p.servidor == servidor; });
}

TEST(ServidoresBens, EachReleaseOrderLetsGoEveryServerTheOpenOrderCreates)
{
    for (const std::span<const Passo> liberacao :
         {std::span<const Passo>(servidoresbens::kLiberacao), std::span<const Passo>(servidoresbens::kLiberacaoPlantasLocais)}) {
        int criados = 0;
        for (const Passo& p : servidoresbens::kAbertura) {
            if (p.acao != Acao::Cria)
                continue;
            ++criados;
            EXPECT_TRUE(Tem(liberacao, Acao::Libera, p.servidor)) << static_cast<int>(p.servidor);
        }
        EXPECT_EQ(criados, 12);   // the asset server, its chart, plants, ... by hand from the report
    }
}

TEST(ServidoresBens, ReadingsEndAndCloseBeforeTheirServerGoes)
{
    for (const std::span<const Passo> liberacao :
         {std::span<const Passo>(servidoresbens::kLiberacao), std::span<const Passo>(servidoresbens::kLiberacaoPlantasLocais)}) {
        for (std::size_t i = 0; i < liberacao.size(); ++i) {
            const Passo& p = liberacao[i];
            if (p.acao != Acao::Fecha && p.acao != Acao::FechaLeitura && p.acao != Acao::LimpaFiltro)
                continue;
            const auto resto = liberacao.subspan(i + 1);
            EXPECT_TRUE(Tem(resto, Acao::Libera, p.servidor)) << i;
            EXPECT_FALSE(Tem(liberacao.first(i), Acao::Libera, p.servidor)) << i;
        }
    }
}

TEST(ServidoresBens, TheBranchLoadReleasesTheServerItCreates)
{
    const auto& f = servidoresbens::kFiliais;
    ASSERT_EQ(std::size(f), 5u);
    EXPECT_EQ(f[0].acao, Acao::Cria);
    EXPECT_FALSE(f[0].para);   // the report's first callback decides
    EXPECT_TRUE(f[1].para);
    EXPECT_EQ(f[4].acao, Acao::Libera);
    EXPECT_EQ(f[4].servidor, Servidor::AcessoFiliais);
}

}   // namespace
