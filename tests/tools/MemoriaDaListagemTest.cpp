// The memory a real report server takes for a listing of every asset: the general listing
// (report 2, each asset with its transactions) against the simple listing (report 22) of the
// same generated company, each printed twice through the client by a server of its own.
#include "tests/support/ProgramasServidores.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;
using qk::test::ExecutaPrograma;

const std::string kClienteMemoria = QK_RELATORIO;
const std::string kSemeiaMemoria = QK_SEED_DEMO;
const std::string kGeradorMemoria = QK_ZTCPGERADORS;
const std::string kFormulasMemoria = QK_ZTCPFORMULASS;

// Enough assets that what a listing keeps per asset, not the server's own start, makes most of
// its peak (some 50 MB of a listing's server at this size).
constexpr const char* kBensDaListagem = "20000";

class MemoriaDaListagem : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ambiente_ = std::make_unique<Ambiente>();
        const auto pasta = ambiente_->pasta.path();
        std::filesystem::create_directories(pasta / "dados");
        std::filesystem::create_directories(pasta / "relatorios");
        ASSERT_EQ(ExecutaPrograma(kSemeiaMemoria,
                                  {(pasta / "dados").string(), "--relatorios", (pasta / "relatorios").string(),
                                   "--bens", kBensDaListagem},
                                  180s),
                  0);
        ASSERT_EQ(ExecutaPrograma(kGeradorMemoria, {"-RegServer"}), 0);
        ASSERT_EQ(ExecutaPrograma(kFormulasMemoria, {"-RegServer"}), 0);
    }
    static void TearDownTestSuite() { ambiente_.reset(); }

    // The request printed twice (the second warm, as a user's next request) by a report server
    // started for it; its peak in kB, then the server ends.
    static long PicoDe(const char* pedido)
    {
        const auto pasta = ambiente_->pasta.path();
        qk::test::EncerraServidores(kGeradorMemoria, "QK_RUNTIME_DIR=" + ambiente_->gerador.runtime());
        for (int vez = 0; vez < 2; ++vez) {
            const int codigo = ExecutaPrograma(kClienteMemoria,
                                               {(pasta / "relatorios" / pedido).string(), "-o",
                                                (pasta / "relatorio.txt").string()},
                                               240s, {pasta / "saida.txt", pasta / "erros.txt"});
            EXPECT_EQ(codigo, 0) << pedido << ": " << qk::test::ReadFile(pasta / "erros.txt");
        }
        const auto servidores = ambiente_->gerador.Servidores();
        const long pico = servidores.empty() ? 0 : qk::test::PicoDeMemoria(servidores.front());
        qk::test::EncerraServidores(kGeradorMemoria, "QK_RUNTIME_DIR=" + ambiente_->gerador.runtime());
        return pico;
    }

    struct Ambiente {
        Ambiente() { setenv("QK_GERADOR_IDLE_MS", "60000", 1); }
        ~Ambiente()
        {
            qk::test::EncerraServidores(kFormulasMemoria, "QK_RUNTIME_DIR=" + gerador.runtime());
            unsetenv("QK_GERADOR_IDLE_MS");
        }
        qk::test::AmbienteServidor gerador{kGeradorMemoria};
        qk::test::TempDir pasta;
    };
    static inline std::unique_ptr<Ambiente> ambiente_;
};

// Both listings print every asset; the general one reads each asset's full record and its
// transactions as it prints them, and keeps per asset only the listing's order. Its server's
// peak stays within 1.5 times the simple listing's (it was 1.7 times at this size, when the
// server held the whole asset list as delivered, every transaction summary at full size and
// every asset's calculated values at once).
TEST_F(MemoriaDaListagem, AListagemGeralFicaPertoDaSimples)
{
    const long simples = PicoDe("CP0022BensSimples.pedido");
    const long geral = PicoDe("CP0002Bens.pedido");
    ASSERT_GT(simples, 0);
    ASSERT_GT(geral, 0);
    EXPECT_LE(geral, simples * 3 / 2) << "report 2's server " << geral / 1024 << " MB, report 22's "
                                      << simples / 1024 << " MB";
}

}   // namespace
