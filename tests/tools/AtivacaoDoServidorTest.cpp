// The report server as the client starts and uses it, seen from outside: a registered program
// that never comes to serve, what a started server takes from the client that started it (its
// wait, its priority), and reports printed while the machine's processors are busy with other
// programs.
#include "tests/support/ProgramasServidores.h"
#include "tests/support/RegistroTeste.h"
#include "tests/support/TestSupport.h"

#include "platform/win/Hooks.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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

// The demo seeded into `pasta` (dados, relatorios), in the test's registry.
void SemeiaDemoNaPasta(const fs::path& pasta)
{
    fs::create_directories(pasta / "relatorios");
    fs::create_directories(pasta / "dados");
    EXPECT_EQ(ExecutaPrograma(QK_SEED_DEMO, {(pasta / "dados").string(), "--relatorios", (pasta / "relatorios").string()}),
              0);
}

// ---- A registered program that never serves ---------------------------------------------

// The report server's LocalServer32 names a script that starts, starts a program of its own
// and never serves; it notes both process ids.
class ProgramaQueNaoServe : public ::testing::Test {
protected:
    ProgramaQueNaoServe()
    {
        SemeiaDemoNaPasta(pasta_.path());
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

// ---- What a started server takes from the client that started it --------------------------

const std::string kChaveDasFormulas = "CLSID\\{18717CFD-DFA3-11D3-B103-00D0092E5740}\\LocalServer32";

// The demo seeded, both servers registered, and what the started servers say going to the
// test's log file (QK_COM_SERVER_LOG). Every server the test started is ended with it.
class ServidorIniciadoPeloCliente : public ::testing::Test {
protected:
    ServidorIniciadoPeloCliente()
    {
        SemeiaDemoNaPasta(pasta_.path());
        EXPECT_EQ(ExecutaPrograma(kGeradorAtivacao, {"-RegServer"}), 0);
        EXPECT_EQ(ExecutaPrograma(kFormulasAtivacao, {"-RegServer"}), 0);
        setenv("QK_COM_SERVER_LOG", log_.c_str(), 1);
    }
    ~ServidorIniciadoPeloCliente() override
    {
        unsetenv("QK_COM_SERVER_LOG");
        qk::test::EncerraServidores(kFormulasAtivacao, "QK_RUNTIME_DIR=" + gerador_.runtime());
    }

    // The formula server registered as a script that takes `segundos` before it starts the
    // real one: a formula server slow to come, as on a loaded machine.
    void FormulasDemoram(int segundos)
    {
        const fs::path script = pasta_ / "formulas-lento.sh";
        qk::test::WriteFile(script, "#!/bin/sh\nsleep " + std::to_string(segundos) + "\nexec '" + kFormulasAtivacao +
                                        "' \"$@\"\n");
        fs::permissions(script, fs::perms::owner_all);
        qk::test::GravaTexto(HKEY_CLASSES_ROOT, kChaveDasFormulas, nullptr, script.string());
    }

    // The species listing with a column computed by a stored formula, through the client with
    // `ambiente` before it (env's NAME=VALUE).
    int ImprimeComFormulas(const std::vector<std::string>& ambiente = {})
    {
        std::vector<std::string> linha = ambiente;
        linha.insert(linha.end(), {kClienteAtivacao, (pasta_ / "relatorios" / "CP0003Especies.pedido").string(), "-l",
                                   "CP0003EspeciesNatureza.rel", "-o", relatorio_.string()});
        return ExecutaPrograma("/usr/bin/env", linha, 120s, {pasta_ / "saida.txt", erros_});
    }

    qk::test::AmbienteServidor gerador_{kGeradorAtivacao};
    qk::test::TempDir pasta_;
    fs::path log_ = pasta_ / "servidores.log";
    fs::path relatorio_ = pasta_ / "relatorio.txt";
    fs::path erros_ = pasta_ / "erros.txt";
};

// QK_COM_START_MS is the client's wait for the server it starts: the report server does not
// take it in and waits for the formula server as long as its own default allows, so a report
// with formulas prints. The report server took the client's 50 ms and gave up on the formula
// server: "o relatório não foi impresso. Erro na fórmula do relatório.", status 1. The
// formula server takes 8 s to come here, longer than any wait the client is given; a machine
// too slow (or too loaded) to start the report server itself in 50 ms gets a longer, still
// shorter, wait.
TEST_F(ServidorIniciadoPeloCliente, TheClientsStartWaitIsNotTheServers)
{
    FormulasDemoram(8);
    int codigo = -1;
    for (const char* espera : {"50", "50", "500", "2000", "6000"}) {
        qk::test::EncerraServidores(kGeradorAtivacao, "QK_RUNTIME_DIR=" + gerador_.runtime());
        codigo = ImprimeComFormulas({std::string("QK_COM_START_MS=") + espera});
        SCOPED_TRACE(std::string("QK_COM_START_MS=") + espera);
        const std::string erros = qk::test::ReadFile(erros_);
        // The client gave up on the report server itself: the machine is slower than the wait.
        if (codigo == 3 && erros.find("0x80080005") != std::string::npos)
            continue;
        EXPECT_EQ(codigo, 0) << erros;
        EXPECT_EQ(erros, "");
        EXPECT_NE(qk::test::ReadFile(relatorio_).find("Natureza"), std::string::npos);
        return;
    }
    FAIL() << "the report server never came within the client's wait: " << qk::test::ReadFile(erros_);
}

// A report server that waits too little for the formula server (QK_COM_START_MS set in its
// own environment) says so: the formula server did not start in time, the wait and the
// setting, where it said only "Erro na fórmula do relatório.".
TEST_F(ServidorIniciadoPeloCliente, AServerThatGaveUpOnTheFormulaServerSaysSo)
{
    FormulasDemoram(5);
    const pid_t servidor = ::fork();
    if (servidor == 0) {
        ::setenv("QK_COM_START_MS", "300", 1);
        ::setenv("QK_GERADOR_IDLE_MS", "60000", 1);
        ::execl(kGeradorAtivacao.c_str(), kGeradorAtivacao.c_str(), "-Embedding", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(servidor, 0);
    const fs::path socket = fs::path(gerador_.runtime()) / "{D1B148F2-DA56-11D3-B0FA-00D0092E5740}.sock";
    const bool serve = qk::test::EsperaAte([&] { return fs::exists(socket); }, 60s);
    int codigo = -1;
    if (serve)
        codigo = ImprimeComFormulas({"QK_COM_START_MS=120000"});
    ::kill(servidor, SIGKILL);
    ::waitpid(servidor, nullptr, 0);
    ASSERT_TRUE(serve) << "the report server did not come to serve";
    const std::string erros = qk::test::ReadFile(erros_);
    EXPECT_EQ(codigo, 1) << erros;
    EXPECT_NE(erros.find(qk::platform::Latin1ToUtf8(
                  "O servidor de fórmulas (ZTCPFormulasS) não pôde ser iniciado ou não começou a servir a tempo: o "
                  "servidor de relatórios esperou por ele 300 ms (QK_COM_START_MS=300 no ambiente do servidor de "
                  "relatórios).")),
              std::string::npos)
        << erros;
}

// Whether a process at nice 19 may come back to nice 0 here (CAP_SYS_NICE, or room in the
// hard RLIMIT_NICE), tried in a child.
bool PodeVoltarANiceZero()
{
    return qk::test::ExecutaEmFilho([] {
               if (::setpriority(PRIO_PROCESS, 0, 19) != 0)
                   return 1;
               rlimit limite{};
               if (::getrlimit(RLIMIT_NICE, &limite) == 0 && limite.rlim_cur < limite.rlim_max) {
                   limite.rlim_cur = limite.rlim_max;
                   ::setrlimit(RLIMIT_NICE, &limite);
               }
               return ::setpriority(PRIO_PROCESS, 0, 0) == 0 ? 0 : 1;
           }) == 0;
}

// The nice value of a process, from /proc/<pid>/stat (its 19th field).
int NiceDe(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string linha((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream campos(linha.substr(linha.rfind(')') + 2));   // after the program's name
    std::string campo;
    for (int i = 3; i <= 19 && campos >> campo; ++i) {
    }
    return std::stoi(campo);
}

// A client run with nice 19 (a batch job) starts the report server, which serves every later
// client: the server serves at nice 0. Where the system does not let it come back (no
// CAP_SYS_NICE, no room in RLIMIT_NICE; made so here by dropping both in the client's process
// when the test may), it serves at 19 and its log says so. It served at the client's 19.
TEST_F(ServidorIniciadoPeloCliente, AServerStartedByANicedClientServesAtNormalPriority)
{
    // The server stays after the client, to be looked at.
    struct Ocioso {
        Ocioso() { setenv("QK_GERADOR_IDLE_MS", "60000", 1); }
        ~Ocioso() { unsetenv("QK_GERADOR_IDLE_MS"); }
    } ocioso;
    struct Caso {
        const char* nome;
        bool semPrivilegio;   // CAP_SYS_NICE and RLIMIT_NICE taken from the client
    };
    for (const Caso caso : {Caso{"as the test runs", false}, Caso{"without the right to raise", true}}) {
        SCOPED_TRACE(caso.nome);
        qk::test::EncerraServidores(kGeradorAtivacao, "QK_RUNTIME_DIR=" + gerador_.runtime());
        qk::test::WriteFile(log_, "");
        // Dropping the capability needs it to be there (root); otherwise the test's own lack
        // of privilege is the case.
        if (caso.semPrivilegio && ::geteuid() != 0)
            continue;
        const bool podeVoltar = !caso.semPrivilegio && PodeVoltarANiceZero();
        const pid_t cliente = ::fork();
        if (cliente == 0) {
            if (caso.semPrivilegio) {
                ::prctl(PR_CAPBSET_DROP, CAP_SYS_NICE, 0, 0, 0);
                const rlimit nenhum{0, 0};
                ::setrlimit(RLIMIT_NICE, &nenhum);
            }
            ::setpriority(PRIO_PROCESS, 0, 19);
            const int saida = ::open((pasta_ / "saida.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int erros = ::open(erros_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(saida, 1);
            ::dup2(erros, 2);
            // A start at nice 19 on a loaded machine takes long: the client waits for it.
            ::setenv("QK_COM_START_MS", "120000", 1);
            ::execl(kClienteAtivacao.c_str(), kClienteAtivacao.c_str(),
                    (pasta_ / "relatorios" / "CP0003Especies.pedido").c_str(), "-o", relatorio_.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(cliente, 0);
        int estado = 0;
        if (!qk::test::EsperaAte([&] { return ::waitpid(cliente, &estado, WNOHANG) == cliente; }, 300s)) {
            ::kill(cliente, SIGKILL);
            ::waitpid(cliente, &estado, 0);
            FAIL() << "the client did not end";
        }
        ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << qk::test::ReadFile(erros_);
        const std::vector<pid_t> servidores = gerador_.Servidores();
        ASSERT_EQ(servidores.size(), 1u) << "the server the client started is gone";
        const int nice = NiceDe(servidores[0]);
        const std::string log = qk::test::ReadFile(log_);
        if (podeVoltar) {
            EXPECT_EQ(nice, 0) << log;
            EXPECT_EQ(log.find("nice"), std::string::npos) << log;
        } else {
            EXPECT_EQ(nice, 19);
            EXPECT_NE(log.find(qk::platform::Latin1ToUtf8(
                          "ZTCPGeradorS: serve na prioridade do programa que o iniciou, nice 19, e não na normal "
                          "(nice 0)")),
                      std::string::npos)
                << log;
        }
    }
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
    // Run on one processor (taskset -c 0), there are not two to keep busy: what the test
    // measures needs both.
    if (CPU_COUNT(&confinado.Conjunto()) < 2)
        GTEST_SKIP() << "the test needs two processors and this process may use one";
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
