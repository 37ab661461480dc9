// The asset listings' shared server orders: every server an open order creates is let go by
// each release order that follows it, and a branch load holds nothing after it.
#include "ZTCPGeradorS/reports/bens/ServidoresBens.h"
#include "platform/com/Activation.h"
#include "suite/Servidores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

HRESULT RecusaCriacao(IUnknown*, REFIID, void** saida)
{
    if (saida)
        *saida = nullptr;
    return E_FAIL;
}

// Without the branch access server the flags come back cleared: a report that can go on
// without it is told so (false), one that cannot shows the failure and ends the process.
TEST(ServidoresBens, WithoutTheBranchAccessServerTheBranchLoadStopsOrEndsTheProcess)
{
    std::vector<std::string> caixas;
    qk::platform::SetMessageBoxHook([&](const std::string&, const std::string& texto, UINT) {
        caixas.push_back(texto);
        return IDOK;
    });
    // The process end ends the call only (ProcessEnded), as in the report server.
    const auto fimAnterior = qk::platform::GetProcessEndHook();
    qk::platform::SetProcessEndHook([](int) {});
    qk::com::RegisterBuiltInClass(CLSID_AcessoFiliais, &RecusaCriacao);
    for (const bool encerra : {false, true}) {
        SCOPED_TRACE(encerra);
        caixas.clear();
        CConjuntoServidores conjunto;
        DEF_FILIAIS_ATIVAS ativas;
        std::memset(&ativas, 0x5A, sizeof ativas);
        std::optional<bool> resposta;
        std::optional<int> fim;
        try {
            resposta = servidoresbens::LeFiliaisAtivas(conjunto, servidores::Abertura{"DEMO", 1, 0}, 1, ativas, encerra);
        } catch (const qk::platform::ProcessEnded& e) {
            fim = e.exitCode;
        }
        EXPECT_EQ(resposta, encerra ? std::nullopt : std::optional<bool>(false));
        EXPECT_EQ(fim, encerra ? std::optional<int>(1) : std::nullopt);
        EXPECT_EQ(caixas, encerra ? std::vector<std::string>{"erro a iniciar a interface filial"}
                                  : std::vector<std::string>{});
        EXPECT_EQ(ativas.iFilialUnica, 0);
        EXPECT_EQ(ativas.FiliaisAtivas[0], 0);
        EXPECT_EQ(ativas.FiliaisAtivas[sizeof ativas.FiliaisAtivas - 1], 0);
    }
    qk::com::RegisterBuiltInClass(CLSID_AcessoFiliais, &qk::suite::CriaAcessoFiliais);
    qk::platform::SetMessageBoxHook({});
    qk::platform::SetProcessEndHook(fimAnterior);
}

}   // namespace
