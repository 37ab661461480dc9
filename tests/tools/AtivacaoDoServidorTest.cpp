// The report server as the client starts and uses it, seen from outside: a registered program
// that never comes to serve, and reports printed while the machine's processors are busy with
// other programs.
#include "tests/support/ProgramasServidores.h"
#include "tests/support/RegistroTeste.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using qk::test::ExecutaPrograma;
using Relogio = std::chrono::steady_clock;

const std::string kClienteAtivacao = QK_RELATORIO;
const std::string kGeradorAtivacao = QK_ZTCPGERADORS;
const std::string kFormulasAtivacao = QK_ZTCPFORMULASS;
const std::string kChaveDoGerador = "CLSID\\{D1B148F2-DA56-11D3-B0FA-00D0092E5740}\\LocalServer32";

double Segundos(Relogio::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// ---- A registered program that never serves ---------------------------------------------

// The report server's LocalServer32 names a script that starts, starts a program of its own
// and never serves; it notes both process ids.
class ProgramaQueNaoServe : public ::testing::Test {
protected:
    ProgramaQueNaoServe()
    {
        fs::create_directories(pasta_ / "relatorios");
        fs::create_directories(pasta_ / "dados");
        EXPECT_EQ(ExecutaPrograma(QK_SEED_DEMO, {(pasta_ / "dados").string(), "--relatorios",
                                                 (pasta_ / "relatorios").string()}),
                  0);
        EXPECT_EQ(ExecutaPrograma(kGeradorAtivacao, {"-RegServer"}), 0);
        qk::test::WriteFile(script_, "#!/bin/sh\n"
                                     "echo $$ > '" + pids_.string() + "'\n"
                                     "sleep 300 &\n"
                                     "echo $! >> '" + pids_.string() + "'\n"
                                     "wait\n");
        fs::permissions(script_, fs::perms::owner_all);
        qk::test::GravaTexto(HKEY_CLASSES_ROOT, kChaveDoGerador, nullptr, script_.string());
    }
    ~ProgramaQueNaoServe() override
    {
        for (const pid_t pid : Pids())   // whatever the client left
            ::kill(pid, SIGKILL);
    }

    std::vector<pid_t> Pids() const
    {
        std::vector<pid_t> pids;
        std::ifstream arquivo(pids_);
        for (long pid = 0; arquivo >> pid;)
            if (pid > 1)
                pids.push_back(static_cast<pid_t>(pid));
        return pids;
    }

    qk::test::AmbienteServidor gerador_{kGeradorAtivacao};
    qk::test::TempDir pasta_;
    fs::path script_ = pasta_ / "nao-serve.sh";
    fs::path pids_ = pasta_ / "nao-serve.pids";
};

// The client gives up on it after the start's wait (shortened here by QK_COM_START_MS) with 3
// and says why; the program it started, and what that started, are gone when it has ended.
TEST_F(ProgramaQueNaoServe, TheClientEndsWhatItStartedAndGaveUpOn)
{
    const auto inicio = Relogio::now();
    const int codigo = ExecutaPrograma(
        "/usr/bin/env",
        {"QK_COM_START_MS=1500", kClienteAtivacao, (pasta_ / "relatorios" / "CP0003Especies.pedido").string()}, 60s,
        {pasta_ / "saida.txt", pasta_ / "erros.txt"});
    const auto duracao = Relogio::now() - inicio;
    const std::string erros = qk::test::ReadFile(pasta_ / "erros.txt");
    EXPECT_EQ(codigo, 3) << erros;
    EXPECT_NE(erros.find(script_.string()), std::string::npos) << erros;
    EXPECT_LT(duracao, 20s) << "the start's wait was not the one set";

    const std::vector<pid_t> pids = Pids();
    ASSERT_EQ(pids.size(), 2u) << "the script did not run";
    EXPECT_FALSE(qk::test::Vivo(pids[0])) << "the program the client started is still running";
    EXPECT_TRUE(qk::test::EsperaAte([&] { return !qk::test::Vivo(pids[1]); }, 2s))
        << "what that program started is still running";
}

// ---- Reports on a busy machine ------------------------------------------------------------

// A company of 50,000 assets whose report 8 (every asset of the chart with its month's values)
// takes the report server about a second; seeded once for the suite.
constexpr const char* kBensCarga = "50000";

// This process, and what it starts from now on, confined to two processors of its affinity
// until the guard goes.
class DoisProcessadores {
public:
    DoisProcessadores()
    {
        CPU_ZERO(&antes_);
        ::sched_getaffinity(0, sizeof antes_, &antes_);
        CPU_ZERO(&dois_);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&dois_) < 2; ++cpu)
            if (CPU_ISSET(cpu, &antes_))
                CPU_SET(cpu, &dois_);
        ::sched_setaffinity(0, sizeof dois_, &dois_);
    }
    ~DoisProcessadores() { ::sched_setaffinity(0, sizeof antes_, &antes_); }
    const cpu_set_t& Conjunto() const { return dois_; }

private:
    cpu_set_t antes_;
    cpu_set_t dois_;
};

// Each of the processors kept busy by a plain loop at normal priority, a process of its own
// bound to that processor, until the guard goes.
class LacosOcupados {
public:
    explicit LacosOcupados(const cpu_set_t& processadores)
    {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &processadores))
                continue;
            const pid_t filho = ::fork();
            if (filho == 0) {
                cpu_set_t um;
                CPU_ZERO(&um);
                CPU_SET(cpu, &um);
                ::sched_setaffinity(0, sizeof um, &um);
                volatile unsigned long voltas = 0;
                for (;;)
                    voltas = voltas + 1;
            }
            if (filho > 0)
                lacos_.push_back(filho);
        }
    }
    ~LacosOcupados()
    {
        for (const pid_t laco : lacos_) {
            ::kill(laco, SIGKILL);
            ::waitpid(laco, nullptr, 0);
        }
    }
    std::size_t Quantos() const { return lacos_.size(); }

private:
    std::vector<pid_t> lacos_;
};

// The report server runs here in the test's own session, started by the test: as under a
// service manager, in a container or wherever the machine's programs share one scheduling
// group, its threads compete with the busy loops by their own priorities (in a session of
// its own, as the client starts it, a desktop kernel gives the whole session a fair share of
// its own). The client finds it serving.
class RelatorioNaMaquinaOcupada : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ambiente_ = std::make_unique<Ambiente>();
        const fs::path pasta = ambiente_->pasta.path();
        fs::create_directories(pasta / "dados");
        fs::create_directories(pasta / "relatorios");
        ASSERT_EQ(ExecutaPrograma(QK_SEED_DEMO,
                                  {(pasta / "dados").string(), "--relatorios", (pasta / "relatorios").string(),
                                   "--bens", kBensCarga},
                                  180s),
                  0);
        ASSERT_EQ(ExecutaPrograma(kGeradorAtivacao, {"-RegServer"}), 0);
        ASSERT_EQ(ExecutaPrograma(kFormulasAtivacao, {"-RegServer"}), 0);
    }
    static void TearDownTestSuite() { ambiente_.reset(); }

    void TearDown() override
    {
        if (servidor_ > 0) {
            ::kill(servidor_, SIGKILL);
            ::waitpid(servidor_, nullptr, 0);
        }
        qk::test::EncerraServidores(kFormulasAtivacao, "QK_RUNTIME_DIR=" + ambiente_->gerador.runtime());
    }

    // The report server, started by the test, serving.
    void IniciaServidor()
    {
        servidor_ = ::fork();
        if (servidor_ == 0) {
            ::execl(kGeradorAtivacao.c_str(), kGeradorAtivacao.c_str(), "-Embedding", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(servidor_, 0);
        const fs::path socket = fs::path(ambiente_->gerador.runtime()) / "{D1B148F2-DA56-11D3-B0FA-00D0092E5740}.sock";
        ASSERT_TRUE(qk::test::EsperaAte([&] { return fs::exists(socket); }, 30s));
    }

    // Report 8 through the client: its exit code and how long it took (the client is killed
    // at `limite`).
    static std::pair<int, Relogio::duration> Imprime(std::chrono::milliseconds limite)
    {
        const fs::path pasta = ambiente_->pasta.path();
        const auto inicio = Relogio::now();
        const int codigo =
            ExecutaPrograma(kClienteAtivacao,
                            {(pasta / "relatorios" / "CP0008PlanoBens.pedido").string(), "-o", (pasta / "relatorio.txt").string()},
                            limite, {pasta / "saida.txt", pasta / "erros.txt"});
        return {codigo, Relogio::now() - inicio};
    }

    struct Ambiente {
        Ambiente() { setenv("QK_GERADOR_IDLE_MS", "600000", 1); }
        ~Ambiente() { unsetenv("QK_GERADOR_IDLE_MS"); }
        qk::test::AmbienteServidor gerador{kGeradorAtivacao};
        qk::test::TempDir pasta;
    };
    static inline std::unique_ptr<Ambiente> ambiente_;
    pid_t servidor_ = -1;
};

// Quiet, then with two processors each busy with a loop at normal priority: a report's share of
// a processor falls to about half, so each of several reports in a row ends within a small
// multiple of the quiet time; none waits without bound. The client and the formula server share
// the two busy processors too (a sanitizer build's start-up is most of a report there): a
// report's loaded runs come to 2 to 5 times its quiet one, where a server starved by its own
// priority took 10 to 20 times.
TEST_F(RelatorioNaMaquinaOcupada, EachReportEndsWithinASmallMultipleOfItsQuietTime)
{
    const DoisProcessadores confinado;
    IniciaServidor();
    Relogio::duration quieto = Relogio::duration::max();
    for (int i = 0; i < 2; ++i) {
        const auto [codigo, duracao] = Imprime(120s);
        ASSERT_EQ(codigo, 0) << qk::test::ReadFile(ambiente_->pasta.path() / "erros.txt");
        quieto = std::min(quieto, duracao);
    }
    const LacosOcupados ocupados(confinado.Conjunto());
    ASSERT_EQ(ocupados.Quantos(), 2u) << "the test needs two processors";
    const auto limite = 6 * quieto + 2s;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("report " + std::to_string(i + 1) + " of 4 on the busy machine");
        const auto [codigo, duracao] = Imprime(std::chrono::duration_cast<std::chrono::milliseconds>(limite) + 30s);
        EXPECT_EQ(codigo, 0) << qk::test::ReadFile(ambiente_->pasta.path() / "erros.txt");
        EXPECT_LE(duracao, limite) << "quiet " << Segundos(quieto) << " s, busy " << Segundos(duracao) << " s";
    }
}

}   // namespace
