// The report server's local endpoint against clients that misbehave, from outside: the real
// ZTCPGeradorS, clients that speak its frames on the Unix socket themselves, and the real
// client qk-relatorio as the user who should not notice them. A client that sends requests
// and does not take the replies holds up no other client, and its session ends once the
// replies it left unsent pass the server's bound; a server at its limit of open files waits
// for one to be freed without spinning, says so once, and raises its soft limit at start.
#include "idl/gerador/IZTCPGerador.h"
#include "platform/com/transport/LocalSocket.h"
#include "platform/com/transport/Transport.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Named: the unity build joins this file's anonymous namespace with the others'.
namespace transporte_local {
namespace {

using namespace std::chrono_literals;
using qk::com::transport::UniqueFd;
using qk::test::EsperaAte;
using qk::test::ExecutaPrograma;

const std::string kCliente = QK_RELATORIO;
const std::string kSemeia = QK_SEED_DEMO;
const std::string kGerador = QK_ZTCPGERADORS;
const std::string kFormulas = QK_ZTCPFORMULASS;

const std::vector<std::string> kEspecies = {"-e", "DEMO", "-f", "1", "-u", "1", "-r", "3", "-c", "0003", "-l",
                                            "CP0003Especies.rel"};

// What the server answers a release of an object it does not have: a reply of 16 bytes.
constexpr std::uint64_t kObjetoInexistente = 987654321;
constexpr std::size_t kResposta = 16;

// One request frame that releases kObjetoInexistente: cheap for the server, whatever it serves.
std::vector<std::uint8_t> QuadroDeLiberacao()
{
    const std::uint32_t tamanho = 1 + 16 + 16 + 8 + 4;
    std::vector<std::uint8_t> quadro(4 + tamanho, 0);
    std::memcpy(quadro.data(), &tamanho, 4);
    quadro[4] = static_cast<std::uint8_t>(qk::com::transport::RequestKind::Release);
    std::memcpy(quadro.data() + 4 + 33, &kObjetoInexistente, 8);
    return quadro;
}

// `vezes` of those frames, one after the other.
std::vector<std::uint8_t> Quadros(std::size_t vezes)
{
    const std::vector<std::uint8_t> um = QuadroDeLiberacao();
    std::vector<std::uint8_t> todos;
    todos.reserve(um.size() * vezes);
    for (std::size_t i = 0; i < vezes; ++i)
        todos.insert(todos.end(), um.begin(), um.end());
    return todos;
}

// A connection to the report server's socket in the test's runtime folder, not yet greeted.
UniqueFd Conecta()
{
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    const std::string caminho =
        qk::com::transport::SocketPath(qk::com::transport::RuntimeFolder(), CLSID_ZTCPGerador);
    std::memcpy(endereco.sun_path, caminho.c_str(), caminho.size() + 1);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&endereco), sizeof(endereco)) != 0)
        return {};
    return fd;
}

// Whether the server greeted the connection (admitted it) within `limite`.
bool Saudada(int fd, std::chrono::milliseconds limite)
{
    pollfd vigia{fd, POLLIN, 0};
    char saudacao = 0;
    return ::poll(&vigia, 1, static_cast<int>(limite.count())) == 1 && ::recv(fd, &saudacao, 1, 0) == 1 &&
           saudacao == qk::com::transport::kAdmitted;
}

// Whether the server ended the connection's session (shut its end down).
bool Encerrada(int fd)
{
    pollfd vigia{fd, POLLRDHUP, 0};
    return ::poll(&vigia, 1, 0) == 1 && (vigia.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Sends what the socket takes of `bytes` from `enviados` on, without waiting: false once the
// server ended the connection.
bool EnviaOQueCabe(int fd, const std::vector<std::uint8_t>& bytes, std::size_t& enviados)
{
    while (enviados < bytes.size()) {
        const ssize_t foram = ::send(fd, bytes.data() + enviados, bytes.size() - enviados, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (foram < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        enviados += static_cast<std::size_t>(foram);
    }
    return true;
}

// How many bytes wait to be read on the socket.
int Pendentes(int fd)
{
    int bytes = 0;
    ::ioctl(fd, FIONREAD, &bytes);
    return bytes;
}

// The test's registry and runtime folder, the report server and the formula store
// registered, the demo company seeded; the report server started by COM stays while the test
// runs (a long idle time) and ends with it.
class TransporteLocal : public ::testing::Test {
protected:
    TransporteLocal()
    {
        ::setenv("QK_GERADOR_IDLE_MS", "300000", 1);
        EXPECT_EQ(ExecutaPrograma(kGerador, {"-RegServer"}), 0);
    }
    ~TransporteLocal() override
    {
        qk::test::EncerraServidores(kFormulas, "QK_RUNTIME_DIR=" + gerador_.runtime());
        ::unsetenv("QK_GERADOR_IDLE_MS");
    }

    void SemeiaDemo()
    {
        std::filesystem::create_directories(pasta_ / "dados");
        std::filesystem::create_directories(pasta_ / "relatorios");
        ASSERT_EQ(ExecutaPrograma(kSemeia, {(pasta_ / "dados").string(), "--relatorios", (pasta_ / "relatorios").string()},
                                  300s),
                  0);
        ASSERT_EQ(ExecutaPrograma(kFormulas, {"-RegServer"}), 0);
    }

    // The species listing through qk-relatorio: its exit status (-1: not ended within 120 s).
    int Especies(const std::string& nome)
    {
        return ExecutaPrograma(kCliente, kEspecies, 120s, {pasta_ / (nome + ".out"), pasta_ / (nome + ".err")});
    }

    qk::test::AmbienteServidor gerador_{kGerador};
    qk::test::TempDir pasta_;
};

// A client that sent some thousands of requests and reads none of the replies: the server
// keeps what the socket does not take apart and serves a normal client meanwhile, whose
// report prints while the stalled session is still open (the server used to wait for the
// stalled client to read, up to 30 s, and then cut it); once the stalled client reads, every
// reply comes, in order.
TEST_F(TransporteLocal, UmClienteQueNaoLeAsRespostasNaoSeguraOsOutros)
{
    SemeiaDemo();
    ASSERT_EQ(Especies("primeiro"), 0) << qk::test::ReadFile(pasta_ / "primeiro.err");

    UniqueFd parado = Conecta();
    ASSERT_TRUE(parado);
    ASSERT_TRUE(Saudada(parado.Get(), 10s));
    constexpr std::size_t kPedidos = 3000;
    const std::vector<std::uint8_t> pedidos = Quadros(kPedidos);
    std::size_t enviados = 0;
    ASSERT_TRUE(EsperaAte([&] { return !EnviaOQueCabe(parado.Get(), pedidos, enviados) || enviados == pedidos.size(); },
                          30s));
    ASSERT_EQ(enviados, pedidos.size());
    // The socket holds replies that the client does not read.
    ASSERT_TRUE(EsperaAte([&] { return Pendentes(parado.Get()) >= static_cast<int>(200 * kResposta); }, 30s));

    EXPECT_EQ(Especies("normal"), 0) << qk::test::ReadFile(pasta_ / "normal.err");
    EXPECT_FALSE(Encerrada(parado.Get())) << "the normal client was served only after the stalled one was cut";

    // Now it reads: every reply, each the answer to a release of no object.
    std::vector<std::uint8_t> respostas(kPedidos * kResposta);
    std::size_t lidos = 0;
    EsperaAte(
        [&] {
            pollfd vigia{parado.Get(), POLLIN, 0};
            if (::poll(&vigia, 1, 100) == 1) {
                const ssize_t vieram = ::recv(parado.Get(), respostas.data() + lidos, respostas.size() - lidos, 0);
                if (vieram <= 0)
                    return true;
                lidos += static_cast<std::size_t>(vieram);
            }
            return lidos == respostas.size();
        },
        30s);
    ASSERT_EQ(lidos, respostas.size());
    for (std::size_t i = 0; i < kPedidos; ++i) {
        std::uint32_t tamanho = 0;
        std::int32_t resultado = 0;
        std::memcpy(&tamanho, respostas.data() + i * kResposta, 4);
        std::memcpy(&resultado, respostas.data() + i * kResposta + 4, 4);
        ASSERT_EQ(tamanho, kResposta - 4) << "reply " << i;
        ASSERT_EQ(static_cast<HRESULT>(resultado), RPC_E_INVALID_OBJECT) << "reply " << i;
    }
}

// A client that goes on sending requests and reads 4 KiB of the replies now and then, as fast
// as a slow reader does: the replies it leaves unsent grow until they pass the server's bound,
// and the server ends its session (the server used to wait on it for as long as it read a
// little every 30 s); a normal client prints meanwhile.
TEST_F(TransporteLocal, UmClienteQueLeDevagarEContinuaPedindoTemASessaoEncerrada)
{
    SemeiaDemo();
    ASSERT_EQ(Especies("primeiro"), 0) << qk::test::ReadFile(pasta_ / "primeiro.err");

    UniqueFd lento = Conecta();
    ASSERT_TRUE(lento);
    ASSERT_TRUE(Saudada(lento.Get(), 10s));
    std::atomic<bool> encerradoPeloServidor{false};
    std::atomic<std::size_t> pedidosEnviados{0};
    std::thread gotejando([&] {
        const std::vector<std::uint8_t> lote = Quadros(4000);
        const std::size_t quadro = lote.size() / 4000;
        std::vector<std::uint8_t> leitura(4096);
        const auto fim = std::chrono::steady_clock::now() + 90s;
        std::size_t enviados = 0;   // of the batch: what a partial sending left goes first
        std::size_t bytes = 0;
        while (std::chrono::steady_clock::now() < fim) {
            const std::size_t antes = enviados;
            const bool aberta = EnviaOQueCabe(lento.Get(), lote, enviados);
            bytes += enviados - antes;
            pedidosEnviados = bytes / quadro;
            if (enviados == lote.size())
                enviados = 0;
            if (!aberta || Encerrada(lento.Get())) {
                encerradoPeloServidor = true;
                return;
            }
            [[maybe_unused]] const auto lidos = ::recv(lento.Get(), leitura.data(), leitura.size(), MSG_DONTWAIT);
            std::this_thread::sleep_for(200ms);
        }
    });
    EsperaAte([&] { return pedidosEnviados >= 4000 || encerradoPeloServidor; }, 30s);
    const int normal = Especies("normal");
    gotejando.join();
    EXPECT_EQ(normal, 0) << qk::test::ReadFile(pasta_ / "normal.err");
    EXPECT_TRUE(encerradoPeloServidor) << "still served after " << pedidosEnviados << " requests";
    // Past the bound, not before: the replies of the requests it sent are more than that.
    EXPECT_GT(pedidosEnviados * kResposta, qk::com::transport::kMaxUnsentBytes);
    // And the server goes on.
    EXPECT_EQ(Especies("depois"), 0) << qk::test::ReadFile(pasta_ / "depois.err");
}

// Whether the server answers a release of kObjetoInexistente on the greeted connection as it
// should (RPC_E_INVALID_OBJECT), within 10 s.
bool Liberacao(int fd)
{
    const std::vector<std::uint8_t> pedido = QuadroDeLiberacao();
    if (::send(fd, pedido.data(), pedido.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(pedido.size()))
        return false;
    std::uint8_t resposta[kResposta];
    pollfd vigia{fd, POLLIN, 0};
    if (::poll(&vigia, 1, 10000) != 1 || ::recv(fd, resposta, sizeof resposta, MSG_WAITALL) != static_cast<ssize_t>(kResposta))
        return false;
    std::int32_t resultado = 0;
    std::memcpy(&resultado, resposta + 4, 4);
    return static_cast<HRESULT>(resultado) == RPC_E_INVALID_OBJECT;
}

// The CPU time a process has used so far (user and system).
std::chrono::milliseconds TempoDeCpu(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string texto((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name (which may hold spaces) from the last ')'.
    std::istringstream campos(texto.substr(texto.rfind(')') + 2));
    std::string campo;
    long long utime = 0, stime = 0;
    for (int n = 3; n <= 15 && campos >> campo; ++n) {
        if (n == 14)
            utime = std::stoll(campo);
        if (n == 15)
            stime = std::stoll(campo);
    }
    return std::chrono::milliseconds((utime + stime) * 1000 / ::sysconf(_SC_CLK_TCK));
}

// The process's limit of open files, soft and hard, as /proc tells it.
std::string LimiteDeArquivos(pid_t pid)
{
    std::ifstream limites("/proc/" + std::to_string(pid) + "/limits");
    for (std::string linha; std::getline(limites, linha);) {
        if (linha.starts_with("Max open files")) {
            std::istringstream campos(linha.substr(std::strlen("Max open files")));
            std::string macio, duro;
            campos >> macio >> duro;
            return macio + " " + duro;
        }
    }
    return {};
}

// The report server started as COM starts it, with limits of open files of its own; its
// standard error in `log`. Killed at the end of the test, if it still runs.
pid_t IniciaComLimite(rlim_t macio, rlim_t duro, const std::filesystem::path& log)
{
    const pid_t filho = ::fork();
    if (filho == 0) {
        const rlimit limite{macio, duro};
        const int erros = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::setrlimit(RLIMIT_NOFILE, &limite) != 0 || erros < 0 || ::dup2(erros, 2) < 0)
            ::_exit(126);
        ::execl(kGerador.c_str(), kGerador.c_str(), "-Embedding", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return filho;
}

// How many times `parte` is in `texto`.
std::size_t Vezes(const std::string& texto, const std::string& parte)
{
    std::size_t vezes = 0;
    for (auto at = texto.find(parte); at != std::string::npos; at = texto.find(parte, at + 1))
        ++vezes;
    return vezes;
}

const char* const kLinhaDoLimite = "limite de arquivos abertos";

// A server whose clients took every descriptor it may open: the next connection waits
// unanswered and the server does not spin on it (it used to, at full speed, for as long as
// the sessions stayed); its log says so once. When a client leaves, the waiting one is
// admitted and served; at the limit again, nothing more is said.
TEST_F(TransporteLocal, NoLimiteDeArquivosOServidorEsperaSemGirarEDizUmaVez)
{
    const auto log = pasta_ / "servidor.log";
    const pid_t servidor = IniciaComLimite(64, 64, log);
    ASSERT_GT(servidor, 0);
    struct Fim {
        pid_t pid;
        ~Fim()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } fim{servidor};

    // A first client comes, asks and goes while descriptors are left: what a session's end
    // runs has run once (the sanitizer build checks some calls the first time with a pipe,
    // which a process at its limit cannot open).
    UniqueFd primeira;
    ASSERT_TRUE(EsperaAte([&] {
        primeira = Conecta();
        return primeira && Saudada(primeira.Get(), 5s);
    }, 30s)) << qk::test::ReadFile(log);
    ASSERT_TRUE(Liberacao(primeira.Get()));
    primeira.Reset();

    std::vector<UniqueFd> sessoes;
    UniqueFd esperando;
    for (int i = 0; i < 100 && !esperando; ++i) {
        UniqueFd fd = Conecta();
        ASSERT_TRUE(fd);
        if (Saudada(fd.Get(), 1500ms))
            sessoes.push_back(std::move(fd));
        else
            esperando = std::move(fd);
    }
    ASSERT_TRUE(esperando) << "every connection was admitted";
    ASSERT_GT(sessoes.size(), 5u);

    const auto antes = TempoDeCpu(servidor);
    std::this_thread::sleep_for(2s);
    EXPECT_LT(TempoDeCpu(servidor) - antes, 500ms) << "the server spins at the limit";
    EXPECT_EQ(Vezes(qk::test::ReadFile(log), kLinhaDoLimite), 1u) << qk::test::ReadFile(log);

    // A client leaves: the waiting one is admitted and its request answered.
    sessoes.pop_back();
    ASSERT_TRUE(Saudada(esperando.Get(), 10s)) << qk::test::ReadFile(log);
    EXPECT_TRUE(Liberacao(esperando.Get())) << qk::test::ReadFile(log);

    // At the limit again: the next waits, and the log has the one line still.
    UniqueFd outra = Conecta();
    ASSERT_TRUE(outra);
    EXPECT_FALSE(Saudada(outra.Get(), 1500ms));
    EXPECT_EQ(Vezes(qk::test::ReadFile(log), kLinhaDoLimite), 1u) << qk::test::ReadFile(log);
}

// A server started with a soft limit of open files below its hard one raises the soft limit
// to the hard one.
TEST_F(TransporteLocal, OServidorSobeOLimiteMacioDeArquivosAoDuro)
{
    const auto log = pasta_ / "servidor.log";
    const pid_t servidor = IniciaComLimite(64, 512, log);
    ASSERT_GT(servidor, 0);
    struct Fim {
        pid_t pid;
        ~Fim()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } fim{servidor};
    ASSERT_TRUE(EsperaAte([&] {
        UniqueFd fd = Conecta();
        return fd && Saudada(fd.Get(), 5s);
    }, 30s)) << qk::test::ReadFile(log);
    EXPECT_EQ(LimiteDeArquivos(servidor), "512 512");
}

}   // namespace
}   // namespace transporte_local
