// The report server used from another machine, as a user sets it up: a server started with
// -Remote that listens on TCP with TLS (on the loopback address 127.0.0.2, which is not a
// name of this machine, so the client goes the remote way), clients with their own registry
// and certificates, and what the client says when the setup is wrong. Certificates are made
// with openssl in a folder of the test.
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/RegistroTeste.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using qk::test::EsperaAte;
using qk::test::ExecutaPrograma;
using qk::test::ReadFile;
using qk::test::WriteFile;

const std::string kRelatorio = QK_RELATORIO;
const std::string kSemente = QK_SEED_DEMO;
const std::string kServidor = QK_ZTCPGERADORS;
const std::string kFormulasS = QK_ZTCPFORMULASS;
const std::string kAppIdGerador = "{D1B148E5-DA56-11D3-B0FA-00D0092E5740}";
const std::string kTransporte = "SOFTWARE\\QK Sistemas\\Transport";
// Assets enough for the general listing to print for far longer than the test waits.
const char* const kBensLongo = "30000";
// What their listing prints whole: about 17 MB (in one pass as in one per branch).
constexpr std::uintmax_t kTamanhoListagem = 17000000;

// A port of 127.0.0.2 that nothing listens on now.
std::uint16_t PortaLivre()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(0x7F000002);
    socklen_t tamanho = sizeof(endereco);
    ::bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    ::close(fd);
    return ntohs(endereco.sin_port);
}

// A program started by the test with some variables of its own; killed at the end if alive.
class Processo {
public:
    Processo(const std::string& programa, const std::vector<std::string>& argumentos,
             const std::vector<std::pair<std::string, std::string>>& ambiente, const fs::path& saida,
             const fs::path& erros)
    {
        std::vector<char*> argv{const_cast<char*>(programa.c_str())};
        for (const auto& a : argumentos)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            for (const auto& [nome, valor] : ambiente)
                ::setenv(nome.c_str(), valor.c_str(), 1);
            const int out = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
                ::_exit(126);
            ::execv(programa.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~Processo()
    {
        if (pid_ > 0 && !fim_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Processo(const Processo&) = delete;
    Processo& operator=(const Processo&) = delete;

    pid_t pid() const { return pid_; }
    // Its exit status once it ended within `limite`; -1 when it did not (it goes on) or was killed.
    int Espera(std::chrono::milliseconds limite)
    {
        int estado = 0;
        if (!fim_ && !EsperaAte([&] { return ::waitpid(pid_, &estado, WNOHANG) == pid_; }, limite))
            return -1;
        if (!fim_)
            codigo_ = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
        fim_ = true;
        return codigo_;
    }
    bool Vivo() { return Espera(0ms) == -1 && !fim_; }
    void Mata()
    {
        ::kill(pid_, SIGKILL);
        Espera(10s);
    }

private:
    pid_t pid_ = -1;
    bool fim_ = false;
    int codigo_ = -1;
};

// The certificates of the tests, made once: an authority; the server's certificate for
// 127.0.0.2 and another for 127.0.0.9 only; two clients' certificates (the client's and a
// neighbour's); an intruder's, signed by no one; and another authority.
class Certificados {
public:
    Certificados()
    {
        const std::string cria =
            "cd '" + pasta_.str() +
            "' && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=qk-teste-ca && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout outra-ca.key -out outra-ca.pem -days 2 "
            "-subj /CN=outra-ca && "
            "for nome in servidor errado cliente vizinho; do "
            "openssl req -newkey rsa:2048 -nodes -keyout $nome.key -out $nome.csr -subj /CN=$nome || exit 1; done && "
            "printf 'subjectAltName=IP:127.0.0.2\\n' > servidor.ext && "
            "printf 'subjectAltName=IP:127.0.0.9\\n' > errado.ext && "
            "openssl x509 -req -in servidor.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
            "-extfile servidor.ext -out servidor.pem && "
            "openssl x509 -req -in errado.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
            "-extfile errado.ext -out errado.pem && "
            "openssl x509 -req -in cliente.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out cliente.pem && "
            "openssl x509 -req -in vizinho.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out vizinho.pem && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout intruso.key -out intruso.pem -days 2 "
            "-subj /CN=intruso && chmod 600 *.key";
        feitos_ = std::system(("(" + cria + ") >/dev/null 2>&1").c_str()) == 0;
    }
    bool Feitos() const { return feitos_; }
    std::string operator()(const std::string& arquivo) const { return (pasta_ / arquivo).string(); }

private:
    qk::test::TempDir pasta_;
    bool feitos_ = false;
};

// A text of the programs (Latin-1 here) as they show it: UTF-8.
std::string NaTela(const std::string& latin1)
{
    return qk::platform::Latin1ToUtf8(latin1);
}

// A printed report without the minute of its emission, which two runs need not share.
std::string SemMinutoDeEmissao(const std::string& impresso)
{
    static const std::regex emissao(NaTela("Emissão: ") + R"(\d\d/\d\d/\d{4} \d\d:\d\d)");
    return std::regex_replace(impresso, emissao, "Emissao");
}

struct ExecucaoRemota {
    int codigo = -1;
    std::string saida;
    std::string erros;
};

// The server machine: the test's registry (QK_REGISTRY of this process) with the report
// server registered, its port, its certificate and the loopback address 127.0.0.2 to listen
// on; every report server of the test's runtime folder ends with the test. The client
// machine: a registry file of its own and a runtime folder of its own.
class UsoRemoto : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certificados_ = new Certificados; }
    static void TearDownTestSuite()
    {
        delete certificados_;
        certificados_ = nullptr;
    }

    void SetUp() override
    {
        if (!certificados_->Feitos())
            GTEST_SKIP() << "openssl could not make the test certificates";
        ASSERT_EQ(ExecutaPrograma(kServidor, {"-RegServer"}), 0);
        porta_ = PortaLivre();
        qk::test::GravaNumero(HKEY_CLASSES_ROOT, "AppID\\" + kAppIdGerador, "TcpPort", porta_);
        CertificadoDoServidor("servidor");
        qk::test::GravaTexto(HKEY_LOCAL_MACHINE, kTransporte, "CACertificate", Cert("ca.pem"));
        qk::test::GravaTexto(HKEY_LOCAL_MACHINE, kTransporte, "ListenAddress", "127.0.0.2");
        RegistroDoCliente("ca.pem", "cliente.pem", "cliente.key");
        RegistroDoCliente("ca.pem", "vizinho.pem", "vizinho.key", "vizinho");
    }
    ~UsoRemoto() override { qk::test::EncerraServidores(kFormulasS, "QK_RUNTIME_DIR=" + servidores_.runtime()); }

    static std::string Cert(const std::string& arquivo) { return (*certificados_)(arquivo); }

    void CertificadoDoServidor(const std::string& nome)
    {
        qk::test::GravaTexto(HKEY_LOCAL_MACHINE, kTransporte, "Certificate", Cert(nome + ".pem"));
        qk::test::GravaTexto(HKEY_LOCAL_MACHINE, kTransporte, "PrivateKey", Cert(nome + ".key"));
    }

    // The client's registry: its three certificate files (none when `ca` is empty). `quem`
    // names another client machine, with a registry of its own.
    void RegistroDoCliente(const std::string& ca, const std::string& certificado, const std::string& chave,
                           const std::string& quem = "cliente")
    {
        std::string texto = "Windows Registry Editor Version 5.00\n\n";
        if (!ca.empty())
            texto += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Transport]\n\"CACertificate\"=\"" + Cert(ca) +
                     "\"\n\"Certificate\"=\"" + Cert(certificado) + "\"\n\"PrivateKey\"=\"" + Cert(chave) + "\"\n";
        WriteFile(pasta_ / (quem + ".reg"), texto);
    }

    std::string Maquina() const { return "127.0.0.2:" + std::to_string(porta_); }

    // The report server for other machines, started as a user would; it has said that it
    // listens when this returns true.
    std::unique_ptr<Processo> IniciaServidor(std::vector<std::pair<std::string, std::string>> ambiente = {})
    {
        const fs::path log = pasta_ / ("servidor" + std::to_string(++servidoresIniciados_) + ".log");
        auto servidor = std::make_unique<Processo>(kServidor, std::vector<std::string>{"-Remote"}, ambiente,
                                                   pasta_ / "servidor.out", log);
        const bool escuta = EsperaAte([&] { return ReadFile(log).find("escuta") != std::string::npos || !servidor->Vivo(); },
                                      30s);
        EXPECT_TRUE(escuta && servidor->Vivo()) << ReadFile(log);
        return servidor;
    }

    std::vector<std::pair<std::string, std::string>> AmbienteDoCliente(const std::string& quem = "cliente") const
    {
        return {{"QK_REGISTRY", (pasta_ / (quem + ".reg")).string()},
                {"QK_RUNTIME_DIR", (pasta_ / (quem + "-run")).string()}};
    }

    // The client on the client machine `quem` with `argumentos`, waited for.
    ExecucaoRemota Cliente(const std::vector<std::string>& argumentos, std::chrono::milliseconds limite = 60s,
                           const std::string& quem = "cliente")
    {
        Processo cliente(kRelatorio, argumentos, AmbienteDoCliente(quem), pasta_ / (quem + ".out"),
                         pasta_ / (quem + ".err"));
        ExecucaoRemota execucao;
        execucao.codigo = cliente.Espera(limite);
        execucao.saida = ReadFile(pasta_ / (quem + ".out"));
        execucao.erros = ReadFile(pasta_ / (quem + ".err"));
        return execucao;
    }

    // A report server started by COM with an idle time of `ociosoMs`, in a runtime folder of
    // its own, that no client calls: true when it ended by itself, with status 0. A server
    // started before it that still runs then has outlived that idle time, however loaded the
    // machine.
    bool ServidorOciosoTermina(int ociosoMs)
    {
        const std::string nome = "ocioso" + std::to_string(++servidoresOciosos_);
        Processo ocioso(kServidor, {"-Embedding"},
                        {{"QK_RUNTIME_DIR", (pasta_ / (nome + "-run")).string()},
                         {"QK_GERADOR_IDLE_MS", std::to_string(ociosoMs)}},
                        pasta_ / (nome + ".out"), pasta_ / (nome + ".err"));
        const int codigo = ocioso.Espera(60s);
        EXPECT_EQ(codigo, 0) << ReadFile(pasta_ / (nome + ".err"));
        return codigo == 0;
    }

    // The demo company in the server machine's registry and folders.
    void SemeiaDemo(const std::vector<std::string>& opcoes = {})
    {
        fs::create_directories(pasta_ / "dados");
        fs::create_directories(pasta_ / "relatorios");
        std::vector<std::string> argumentos{(pasta_ / "dados").string(), "--relatorios", (pasta_ / "relatorios").string()};
        argumentos.insert(argumentos.end(), opcoes.begin(), opcoes.end());
        ASSERT_EQ(ExecutaPrograma(kSemente, argumentos, 300s), 0);
        ASSERT_EQ(ExecutaPrograma(kFormulasS, {"-RegServer"}), 0);
    }

    // The printed reports the report server has in the reports folder.
    std::vector<fs::path> ArquivosImpressos() const
    {
        std::vector<fs::path> arquivos;
        for (const auto& entrada : fs::directory_iterator(pasta_ / "relatorios"))
            if (entrada.path().filename().string().starts_with("CPRel") && entrada.path().extension() == ".txt")
                arquivos.push_back(entrada.path());
        return arquivos;
    }

    static Certificados* certificados_;
    qk::test::AmbienteServidor servidores_{kServidor};
    qk::test::TempDir pasta_;
    std::uint16_t porta_ = 0;
    int servidoresIniciados_ = 0;
    int servidoresOciosos_ = 0;
};

Certificados* UsoRemoto::certificados_ = nullptr;

const std::vector<std::string> kEspecies = {"-e", "DEMO", "-f", "1", "-u", "1", "-r", "3", "-c", "0003", "-l",
                                            "CP0003Especies.rel"};

std::vector<std::string> Com(std::vector<std::string> argumentos, const std::vector<std::string>& mais)
{
    argumentos.insert(argumentos.end(), mais.begin(), mais.end());
    return argumentos;
}

// A server for other machines does not end when idle (IdleTime none: never), whatever the
// variable that shortens the idle time of servers started by COM says; a client reaches it
// over TLS and gets the bytes a local client gets. With IdleTime 1 it ends a second after
// its start with no client; SIGTERM ends it as its idle end does, with status 0.
TEST_F(UsoRemoto, ServidorParaOutrasMaquinasSegueServindoDepoisDoTempoOcioso)
{
    SemeiaDemo();
    auto servidor = IniciaServidor({{"QK_GERADOR_IDLE_MS", "200"}});
    ASSERT_TRUE(ServidorOciosoTermina(200));
    ASSERT_TRUE(servidor->Vivo()) << "ended by itself";

    const ExecucaoRemota remota = Cliente(Com(kEspecies, {"--maquina", Maquina()}));
    ASSERT_EQ(remota.codigo, 0) << remota.erros;
    EXPECT_NE(remota.saida.find("Esp"), std::string::npos);
    // The same request on the server machine, from a client there.
    const ExecucaoRemota local = [&] {
        ExecucaoRemota e;
        e.codigo = ExecutaPrograma(kRelatorio, kEspecies, 60s, {pasta_ / "local.out", pasta_ / "local.err"});
        e.saida = ReadFile(pasta_ / "local.out");
        return e;
    }();
    ASSERT_EQ(local.codigo, 0);
    EXPECT_EQ(SemMinutoDeEmissao(remota.saida), SemMinutoDeEmissao(local.saida));
    EXPECT_NE(SemMinutoDeEmissao(remota.saida), remota.saida);

    ASSERT_TRUE(ServidorOciosoTermina(200));
    EXPECT_TRUE(servidor->Vivo()) << "ended after its clients went";
    ::kill(servidor->pid(), SIGTERM);
    EXPECT_EQ(servidor->Espera(15s), 0);

    qk::test::GravaNumero(HKEY_CLASSES_ROOT, "AppID\\" + kAppIdGerador, "IdleTime", 1);
    const auto inicio = std::chrono::steady_clock::now();
    auto ocioso = IniciaServidor();
    EXPECT_EQ(ocioso->Espera(20s), 0) << "still serving 20 s after an idle time of 1 s";
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, 1s);
}

// A posting on a data folder that cannot be written, asked from another machine: the client
// is told what failed and why (the table, the database's reason, the folder by its last
// name), never the server's own paths; the server's log keeps the whole text.
TEST_F(UsoRemoto, AFalhaContadaAOutraMaquinaNaoTemOsCaminhosDoServidor)
{
    SemeiaDemo();
    auto servidor = IniciaServidor();
    if (!qk::test::PastaSemGravacao(pasta_ / "dados"))
        GTEST_SKIP() << "the data folder cannot be made unwritable here";
    const ExecucaoRemota remota =
        Cliente({(pasta_ / "relatorios" / "CP0032Contabilizacao.pedido").string(), "--maquina", Maquina()});
    EXPECT_TRUE(qk::test::PastaSemGravacao(pasta_ / "dados", true));
    EXPECT_EQ(remota.codigo, 1) << remota.erros;
    EXPECT_NE(remota.erros.find(NaTela("Erro na gravação dos dados da empresa")), std::string::npos) << remota.erros;
    EXPECT_NE(remota.erros.find("Tabela: RegIntegracaoContabil"), std::string::npos) << remota.erros;
    EXPECT_NE(remota.erros.find(NaTela("a pasta .../dados não pode ser gravada")), std::string::npos) << remota.erros;
    EXPECT_EQ(remota.erros.find(pasta_.path().string()), std::string::npos) << remota.erros;
    const std::string log = ReadFile(pasta_ / ("servidor" + std::to_string(servidoresIniciados_) + ".log"));
    EXPECT_NE(log.find(NaTela("a pasta " + (pasta_ / "dados").string() + " não pode ser gravada")), std::string::npos)
        << log;
}

// A server path whose folders' names hold blanks is cut whole for a remote client: the
// layout that cannot be read is named by its file's name alone.
TEST_F(UsoRemoto, UmCaminhoComBrancosTambemECortado)
{
    const fs::path pasta = pasta_ / "srv data" / "Ana Maria";
    fs::create_directories(pasta / "dados");
    fs::create_directories(pasta / "relatorios");
    ASSERT_EQ(ExecutaPrograma(kSemente, {(pasta / "dados").string(), "--relatorios", (pasta / "relatorios").string()},
                              300s),
              0);
    ASSERT_EQ(ExecutaPrograma(kFormulasS, {"-RegServer"}), 0);
    WriteFile(pasta / "relatorios" / "CPH8_lixo.rel", "lixo\n");
    auto servidor = IniciaServidor();
    const ExecucaoRemota remota = Cliente({"-e", "DEMO", "-f", "1", "-u", "1", "-r", "3", "-c", "0003", "-l",
                                           "CPH8_lixo.rel", "--maquina", Maquina()});
    EXPECT_EQ(remota.codigo, 1) << remota.erros;
    EXPECT_NE(remota.erros.find("Erro no arquivo\n.../CPH8_lixo.rel\n"), std::string::npos) << remota.erros;
    for (const char* parte : {"srv data", "Ana Maria", "relatorios/"})
        EXPECT_EQ(remota.erros.find(parte), std::string::npos) << parte << " in " << remota.erros;
    EXPECT_EQ(remota.erros.find(pasta_.path().string()), std::string::npos) << remota.erros;
    const std::string log = ReadFile(pasta_ / ("servidor" + std::to_string(servidoresIniciados_) + ".log"));
    EXPECT_NE(log.find((pasta / "relatorios" / "CPH8_lixo.rel").string()), std::string::npos) << log;
}

// Each refusal of the setup, and each name that is this machine's, as the client tells it.
struct RecusaRemota {
    const char* nome;
    const char* certificadoDoServidor;   // "servidor" or "errado"; null: no server runs
    const char* ca;                      // the client's files; ca "" : none configured
    const char* certificado;
    const char* chave;
    const char* maquina;                 // %P: the server's port
    const char* causa;                   // what the message must name
    int codigo = 3;                      // 2: a name of no machine's form, refused before any server is asked
};
void PrintTo(const RecusaRemota& r, std::ostream* os)
{
    *os << r.nome;
}

class RecusasDoUsoRemoto : public UsoRemoto, public ::testing::WithParamInterface<RecusaRemota> {};

TEST_P(RecusasDoUsoRemoto, AMensagemDoClienteDizACausa)
{
    const RecusaRemota& caso = GetParam();
    RegistroDoCliente(caso.ca, caso.certificado, caso.chave);
    std::unique_ptr<Processo> servidor;
    if (caso.certificadoDoServidor) {
        CertificadoDoServidor(caso.certificadoDoServidor);
        servidor = IniciaServidor();
    }
    const std::string maquina = std::regex_replace(caso.maquina, std::regex("%P"), std::to_string(porta_));
    const ExecucaoRemota execucao = Cliente(Com(kEspecies, {"--maquina", maquina}), 30s);
    EXPECT_EQ(execucao.codigo, caso.codigo);
    EXPECT_NE(execucao.erros.find(NaTela(caso.causa)), std::string::npos) << execucao.erros;
    EXPECT_EQ(execucao.erros.find("O servidor RPC"), std::string::npos) << execucao.erros;
    // The program's message alone: none of the transport's own lines before it.
    EXPECT_EQ(execucao.erros.find(".cc:"), std::string::npos) << execucao.erros;
    EXPECT_EQ(execucao.erros.find("Handshake failed"), std::string::npos) << execucao.erros;
    if (servidor) {
        // The server's log has the transport's lines as its own, without gRPC's source lines.
        const std::string log = ReadFile(pasta_ / ("servidor" + std::to_string(servidoresIniciados_) + ".log"));
        EXPECT_EQ(log.find(".cc:"), std::string::npos) << log;
    }
    // The server refused the client and serves the next one (which asks for a company the
    // server machine does not have: its answer came from the server).
    if (servidor && std::string(caso.certificadoDoServidor) == "servidor") {
        RegistroDoCliente("ca.pem", "cliente.pem", "cliente.key");
        const ExecucaoRemota proxima = Cliente(Com(kEspecies, {"--maquina", Maquina()}), 30s);
        EXPECT_EQ(proxima.codigo, 1) << proxima.erros;
        EXPECT_NE(proxima.erros.find(NaTela("A empresa DEMO não é conhecida")), std::string::npos) << proxima.erros;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RecusasDoUsoRemoto,
    ::testing::Values(
        RecusaRemota{"SemCertificado", "servidor", "", "", "", "127.0.0.2:%P", "nenhum certificado configurado"},
        RecusaRemota{"CertificadoDoClienteRecusado", "servidor", "ca.pem", "intruso.pem", "intruso.key", "127.0.0.2:%P",
               "o servidor não aceitou o certificado deste cliente"},
        RecusaRemota{"NomeForaDoCertificadoDoServidor", "errado", "ca.pem", "cliente.pem", "cliente.key", "127.0.0.2:%P",
               "o nome \"127.0.0.2\" não está no certificado do servidor"},
        RecusaRemota{"CertificadoDoServidorDeOutraAutoridade", "servidor", "outra-ca.pem", "cliente.pem", "cliente.key",
               "127.0.0.2:%P", "o certificado do servidor não foi aceito por este cliente"},
        RecusaRemota{"ChaveDoClienteDeOutroCertificado", "servidor", "ca.pem", "cliente.pem", "intruso.key",
               "127.0.0.2:%P", "não corresponde ao certificado"},
        RecusaRemota{"PortaComLetras", nullptr, "ca.pem", "cliente.pem", "cliente.key", "127.0.0.2:porta",
               "a porta \"porta\" não é válida", 2},
        RecusaRemota{"PortaForaDoIntervalo", nullptr, "ca.pem", "cliente.pem", "cliente.key", "127.0.0.2:70000",
               "a porta \"70000\" não é válida", 2},
        RecusaRemota{"PortaIPv6ComLetras", nullptr, "ca.pem", "cliente.pem", "cliente.key", "[fd00::2]:x1",
               "a porta \"x1\" não é válida", 2},
        // A name with two colons or more, no brackets, that no address takes: the port is there,
        // the form is wrong (it said "falta a porta").
        RecusaRemota{"EnderecoComDoisPontosAMais", nullptr, "ca.pem", "cliente.pem", "cliente.key", "127.0.0.3:47431:1",
               "\"127.0.0.3:47431:1\" não é um endereço com porta: dê NOME:porta, com um só dois-pontos", 2},
        RecusaRemota{"IPv6ComPortaSemColchetes", nullptr, "ca.pem", "cliente.pem", "cliente.key", "::1:47431",
               "um endereço IPv6 vai entre colchetes, dê [::1]:47431.", 2},
        RecusaRemota{"IPv6SemPorta", nullptr, "ca.pem", "cliente.pem", "cliente.key", "fd00::2",
               "falta a porta: dê [fd00::2]:porta"},
        // The client's certificate named as a folder (it said "está vazio").
        RecusaRemota{"CertificadoQueEUmaPasta", nullptr, "ca.pem", ".", "cliente.key", "127.0.0.2:%P",
               "é uma pasta, não um arquivo PEM"},
        RecusaRemota{"ServidorInalcancavel", nullptr, "ca.pem", "cliente.pem", "cliente.key", "127.0.0.2:%P",
               "o servidor não pôde ser alcançado"},
        RecusaRemota{"LoopbackIPv4", nullptr, "ca.pem", "cliente.pem", "cliente.key", "127.0.0.1:%P",
               "são sempre servidos localmente"},
        RecusaRemota{"LoopbackIPv6ComPorta", nullptr, "ca.pem", "cliente.pem", "cliente.key", "[::1]:%P",
               "são sempre servidos localmente"}),
    [](const ::testing::TestParamInfo<RecusaRemota>& info) { return std::string(info.param.nome); });

// A server for other machines whose certificate, key or authority file cannot be used, or
// whose ListenAddress is no text, does not start: it names the value or the file and what is
// wrong with it, with a status of its own (not the one of a port in use).
struct ServidorRecusado {
    const char* nome;
    const char* valor;      // the registry value set
    const char* conteudo;   // the file it names holds this ("@file": the test's file of that name)
    int codigo;
    const char* causa;
};
void PrintTo(const ServidorRecusado& r, std::ostream* os)
{
    *os << r.nome;
}

class ServidoresRecusados : public UsoRemoto, public ::testing::WithParamInterface<ServidorRecusado> {};

TEST_P(ServidoresRecusados, OServidorDizOQueEstaErradoENaoComeca)
{
    const ServidorRecusado& caso = GetParam();
    const std::string conteudo = caso.conteudo;
    if (std::string(caso.valor) == "ListenAddress") {
        qk::test::GravaNumero(HKEY_LOCAL_MACHINE, kTransporte, "ListenAddress", 0x7F000002);
    } else {
        std::string arquivo;
        if (conteudo.starts_with("@")) {
            arquivo = Cert(conteudo.substr(1));
        } else {
            arquivo = (pasta_ / "ruim.pem").string();
            WriteFile(arquivo, conteudo);
        }
        qk::test::GravaTexto(HKEY_LOCAL_MACHINE, kTransporte, caso.valor, arquivo);
    }
    Processo servidor(kServidor, {"-Remote"}, {}, pasta_ / "servidor.out", pasta_ / "servidor.log");
    EXPECT_EQ(servidor.Espera(30s), caso.codigo);
    const std::string log = ReadFile(pasta_ / "servidor.log");
    EXPECT_NE(log.find(NaTela(caso.causa)), std::string::npos) << log;
    EXPECT_NE(log.find(caso.valor), std::string::npos) << log;
    EXPECT_EQ(log.find("escuta a porta"), std::string::npos) << log;
    EXPECT_EQ(log.find(NaTela("não pôde ser usada")), std::string::npos) << log;
    EXPECT_EQ(log.find(".cc:"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ServidoresRecusados,
    ::testing::Values(
        ServidorRecusado{"AutoridadeSemCertificado", "CACertificate", "nada aqui\n", 14,
                         "não contém um certificado PEM da autoridade"},
        ServidorRecusado{"CertificadoIlegivel", "Certificate", "-----BEGIN CERTIFICATE-----\nxx\n", 14,
                         "não contém um certificado PEM"},
        ServidorRecusado{"ChaveIlegivel", "PrivateKey", "chave\n", 14, "não contém uma chave privada PEM"},
        ServidorRecusado{"ChaveDeOutroCertificado", "PrivateKey", "@cliente.key", 14,
                         "não corresponde ao certificado"},
        ServidorRecusado{"ChaveQueEUmaPasta", "PrivateKey", "@.", 28, "é uma pasta, não um arquivo PEM"},
        ServidorRecusado{"EnderecoQueNaoETexto", "ListenAddress", "", 28, "é REG_DWORD, não um texto"}),
    [](const ::testing::TestParamInfo<ServidorRecusado>& info) { return std::string(info.param.nome); });

// A second server for other machines on the address and port that the first one listens on,
// with a runtime folder of its own (so it is not kept out as the class's second server for
// this user): the port is the first one's alone, so the second ends with 204 saying that the
// port cannot be used, and clients go on reaching the first.
TEST_F(UsoRemoto, UmSegundoServidorNaPortaDeOutroTerminaCom204)
{
    SemeiaDemo();
    auto primeiro = IniciaServidor();
    const fs::path log = pasta_ / "segundo.log";
    Processo segundo(kServidor, {"-Remote"}, {{"QK_RUNTIME_DIR", (pasta_ / "segundo-run").string()}},
                     pasta_ / "segundo.out", log);
    EXPECT_EQ(segundo.Espera(30s), 204) << ReadFile(log);
    EXPECT_NE(ReadFile(log).find(NaTela("não pôde ser usada")), std::string::npos) << ReadFile(log);
    EXPECT_EQ(ReadFile(log).find("escuta a porta"), std::string::npos) << ReadFile(log);
    ASSERT_TRUE(primeiro->Vivo());
    for (int vez = 0; vez < 3; ++vez) {
        const ExecucaoRemota remota = Cliente(Com(kEspecies, {"--maquina", Maquina()}));
        EXPECT_EQ(remota.codigo, 0) << remota.erros;
    }
}

// A private key that others may read is used, with a warning that says so.
TEST_F(UsoRemoto, ChavePrivadaQueOutrosLeemDaUmAviso)
{
    const fs::path chave = pasta_ / "cliente.key";
    fs::copy_file(Cert("cliente.key"), chave);
    ::chmod(chave.c_str(), 0644);
    std::string texto = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Transport]\n"
                        "\"CACertificate\"=\"" + Cert("ca.pem") + "\"\n\"Certificate\"=\"" + Cert("cliente.pem") +
                        "\"\n\"PrivateKey\"=\"" + chave.string() + "\"\n";
    WriteFile(pasta_ / "cliente.reg", texto);
    auto servidor = IniciaServidor();
    const ExecucaoRemota execucao = Cliente(Com(kEspecies, {"--maquina", Maquina()}), 30s);
    EXPECT_NE(execucao.erros.find(NaTela("aviso: a chave privada " + chave.string() +
                                           " pode ser lida por outros usuários (modo 0644)")),
              std::string::npos)
        << execucao.erros;
    // With the key kept to its owner, not a word.
    ::chmod(chave.c_str(), 0600);
    const ExecucaoRemota calada = Cliente(Com(kEspecies, {"--maquina", Maquina()}), 30s);
    EXPECT_EQ(calada.erros.find("aviso: a chave privada"), std::string::npos) << calada.erros;
}

// ---- What one client with a valid certificate can make the server hold ---------------------

// A line "name value" of /proc/PID/status, as a number (kB for the memory); -1 when absent.
long StatusDoProcesso(pid_t pid, const std::string& nome)
{
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string linha; std::getline(status, linha);)
        if (linha.starts_with(nome + ":"))
            return std::stol(linha.substr(nome.size() + 1));
    return -1;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizado = true;
#else
constexpr bool kSanitizado = false;
#endif

// The value of "name value" in a hand-made client's or server's output; -1 when absent.
double ValorDaSaida(const std::string& saida, const std::string& nome)
{
    std::istringstream linhas(saida);
    for (std::string linha; std::getline(linhas, linha);)
        if (linha.starts_with(nome + " "))
            return std::stod(linha.substr(nome.size() + 1));
    return -1;
}

std::string Script(const std::string& nome)
{
    return (fs::path(QK_TEST_DATA_DIR) / nome).string();
}

// The remote side under a client that holds what it can: HTTP/2 over TLS written by hand
// (tests/tools/data/cliente_http2_bruto.py), with the test's valid client certificate.
class UsoRemotoLimitado : public UsoRemoto {
protected:
    // The hand-made client in MODE with N streams on each of `conexoes` connections (its
    // SETTINGS acknowledged only after its streams with `ackTardio`), with the client's
    // certificate; it holds the connections until Solta.
    std::unique_ptr<Processo> Hostil(const std::string& modo, int n, int conexoes = 1, bool ackTardio = false)
    {
        const std::string nome = "hostil" + std::to_string(++hostis_);
        saida_ = pasta_ / (nome + ".out");
        fim_ = pasta_ / (nome + ".fim");
        return std::make_unique<Processo>(
            "/usr/bin/env",
            std::vector<std::string>{"python3", Script("cliente_http2_bruto.py"), "127.0.0.2", std::to_string(porta_),
                                     Cert("ca.pem"), Cert("cliente.pem"), Cert("cliente.key"), modo,
                                     std::to_string(n), fim_.string(), std::to_string(conexoes),
                                     ackTardio ? "ack-tardio" : "ack"},
            std::vector<std::pair<std::string, std::string>>{}, saida_, pasta_ / (nome + ".err"));
    }
    bool Pronto() const { return ReadFile(saida_).find("pronto") != std::string::npos; }
    // Lets the connection go and waits for the client's end: what it printed.
    std::string Solta(Processo& hostil)
    {
        WriteFile(fim_, "");
        EXPECT_EQ(hostil.Espera(90s), 0) << ReadFile(pasta_ / ("hostil" + std::to_string(hostis_) + ".err"));
        return ReadFile(saida_);
    }

    fs::path saida_;
    fs::path fim_;
    int hostis_ = 0;
};

// One connection opens 4,000 streams and leaves them idle, without waiting for the server's
// leave (it is closed past MaxStreamsPerConnection); then one opens and at once resets up to
// 20,000, and is closed by the server once 16 of them ended without a call. The server's
// threads stay bounded while they run, by the streams one connection may hold and by the
// threads of all; its memory stays within what README.md gives for a reset flood and goes
// back near where it was once the connection is gone; another client, during the flood and
// after, gets the bytes it got before.
TEST_F(UsoRemotoLimitado, MilharesDeStreamsEResetsNaoPrendemOServidor)
{
    SemeiaDemo();
    auto servidor = IniciaServidor();
    const pid_t pid = servidor->pid();
    const ExecucaoRemota referencia = Cliente(Com(kEspecies, {"--maquina", Maquina()}), 60s, "vizinho");
    ASSERT_EQ(referencia.codigo, 0) << referencia.erros;
    ASSERT_EQ(Cliente(Com(kEspecies, {"--maquina", Maquina()}), 60s, "vizinho").codigo, 0);
    const long threadsAntes = StatusDoProcesso(pid, "Threads");
    const long memoriaAntes = StatusDoProcesso(pid, "VmRSS");
    // Idle streams: those one connection may hold (MaxStreamsPerConnection's default), a
    // thread each. Streams reset at once free their place on the connection as they come, so
    // those are bounded by the threads of all connections (MaxThreads' default). A few more
    // for the transport's own.
    const long limiteAbertos = threadsAntes + 16 + 4;
    const long limiteResets = threadsAntes + 128 + 4;
    // What a server that has served may keep of its memory once the connection is gone, and
    // what a reset flood may take on top of it while it lasts (README.md: 128 MB).
    const long limiteDeMemoria = memoriaAntes + 32 * 1024;
    const long limiteDoPico = memoriaAntes + 128 * 1024;
    const auto normalComoAntes = [&](const char* quando) {
        const ExecucaoRemota normal = Cliente(Com(kEspecies, {"--maquina", Maquina()}), 60s, "vizinho");
        EXPECT_EQ(normal.codigo, 0) << quando << ": " << normal.erros;
        EXPECT_EQ(SemMinutoDeEmissao(normal.saida), SemMinutoDeEmissao(referencia.saida)) << quando;
    };
    long picoDeMemoria = 0;
    // The most threads seen while `enquanto` holds, then for `depois` more.
    const auto maisThreads = [&](auto enquanto, std::chrono::milliseconds depois) {
        long mais = 0;
        const auto olha = [&] {
            mais = std::max(mais, StatusDoProcesso(pid, "Threads"));
            picoDeMemoria = std::max(picoDeMemoria, StatusDoProcesso(pid, "VmRSS"));
        };
        EsperaAte([&] { olha(); return !enquanto(); }, 60s);
        EsperaAte([&] { olha(); return false; }, depois);
        return mais;
    };
    const auto voltou = [&](const char* quando) {
        EXPECT_TRUE(EsperaAte([&] { return StatusDoProcesso(pid, "Threads") <= threadsAntes + 2; }, 20s))
            << quando << ": " << StatusDoProcesso(pid, "Threads") << " threads, " << threadsAntes << " before";
        EsperaAte([&] { return StatusDoProcesso(pid, "VmRSS") <= limiteDeMemoria; }, 10s);
        const long memoria = StatusDoProcesso(pid, "VmRSS");
        // A sanitizer's allocator keeps freed memory in quarantine: its process's memory says
        // nothing of the server's.
        if (!kSanitizado) {
            EXPECT_LE(memoria, limiteDeMemoria) << quando << ": " << memoria << " kB, " << memoriaAntes << " kB before";
        }
        return memoria;
    };

    auto abertos = Hostil("abertos", 4000);
    const long threadsAbertos = maisThreads([&] { return !Pronto() && abertos->Vivo(); }, 1500ms);
    EXPECT_LE(threadsAbertos, limiteAbertos) << threadsAntes << " threads before";
    normalComoAntes("after 4,000 streams were opened");
    const std::string disseAbertos = Solta(*abertos);
    EXPECT_EQ(ValorDaSaida(disseAbertos, "max_streams_do_servidor"), 16) << disseAbertos;
    const long memoriaAbertos = voltou("after 4,000 streams");

    auto resets = Hostil("reset", 20000);
    std::thread durante([&] { normalComoAntes("during the reset flood"); });
    const long threadsResets = maisThreads([&] { return !Pronto() && resets->Vivo(); }, 1500ms);
    durante.join();
    EXPECT_LE(threadsResets, limiteResets) << threadsAntes << " threads before";
    const std::string disseResets = Solta(*resets);
    EXPECT_EQ(ValorDaSaida(disseResets, "conexoes_fechadas"), 1) << disseResets;
    if (!kSanitizado) {
        EXPECT_LE(picoDeMemoria, limiteDoPico) << memoriaAntes << " kB before";
    }
    const long memoriaResets = voltou("after the reset flood");
    normalComoAntes("after the reset flood");
    EXPECT_TRUE(servidor->Vivo());
    std::printf("threads: %ld before, at most %ld with 4,000 streams, at most %ld in the reset flood\n"
                "VmRSS: %ld kB before, %ld kB after 4,000 streams, %ld kB after the reset flood (%ld kB at most)\n"
                "reset flood: %.0f streams sent before its connection was closed\n",
                threadsAntes, threadsAbertos, threadsResets, memoriaAntes, memoriaAbertos, memoriaResets, picoDeMemoria,
                ValorDaSaida(disseResets, "enviados"));
}

// A connection that sets HTTP/2 up and then says nothing is closed once ConnectionIdleTime
// has passed.
TEST_F(UsoRemotoLimitado, ConexaoOciosaEFechada)
{
    qk::test::GravaNumero(HKEY_LOCAL_MACHINE, kTransporte, "ConnectionIdleTime", 2);
    auto servidor = IniciaServidor();
    auto ocioso = Hostil("ocioso", 0);
    ASSERT_TRUE(EsperaAte([&] { return Pronto() || !ocioso->Vivo(); }, 30s));
    // It ends by itself once the server closes the connection; else it is let go at 20 s.
    EsperaAte([&] { return !ocioso->Vivo(); }, 20s);
    const std::string disse = Solta(*ocioso);
    const double fechada = ValorDaSaida(disse, "fechada_apos");
    EXPECT_GE(fechada, 0) << "still open after 20 s: " << disse;
    EXPECT_LT(fechada, 15) << disse;
}

// Past the server's threads (MaxThreads), a session is refused at once: the client says the
// server is too busy, with its status 3; once the streams that held them are gone, the next
// client is served.
TEST_F(UsoRemotoLimitado, SessaoAlemDosLimitesERecusadaComClareza)
{
    SemeiaDemo();
    qk::test::GravaNumero(HKEY_LOCAL_MACHINE, kTransporte, "MaxThreads", 4);
    auto servidor = IniciaServidor();
    auto abertos = Hostil("abertos", 16);
    ASSERT_TRUE(EsperaAte([&] { return Pronto() || !abertos->Vivo(); }, 30s));
    const ExecucaoRemota recusada = Cliente(Com(kEspecies, {"--maquina", Maquina()}));
    EXPECT_EQ(recusada.codigo, 3) << recusada.erros;
    EXPECT_NE(recusada.erros.find("0x800706BB"), std::string::npos) << recusada.erros;
    EXPECT_NE(recusada.erros.find(NaTela("o servidor recusou a sessão")), std::string::npos) << recusada.erros;
    EXPECT_NE(recusada.erros.find("MaxThreads"), std::string::npos) << recusada.erros;
    const std::string disse = Solta(*abertos);
    // The streams past the threads were answered (refused) by the server, not left open.
    EXPECT_GT(ValorDaSaida(disse, "headers_recebidos"), 0) << disse;
    EXPECT_TRUE(EsperaAte(
        [&] { return Cliente(Com(kEspecies, {"--maquina", Maquina()})).codigo == 0; }, 30s));
    EXPECT_TRUE(servidor->Vivo());
}

// One client (the client's certificate, from its address) holds all the sessions it can:
// idle streams on several connections, its SETTINGS acknowledged at once or only after its
// streams (so that the limit the server announced there is not yet in force for them). It
// keeps no more than its share, MaxSessionsPerClient, and no more than
// MaxStreamsPerConnection on a connection; the server's threads stay at those; a neighbour
// (another certificate) is served meanwhile the bytes it got before; the client's own next
// session, past its share, is refused naming the share.
struct Segurador {
    const char* nome;
    int conexoes;
    int streams;
    bool ackTardio;
    std::uint32_t cota;    // MaxSessionsPerClient; 0: the default
    bool cotaCheia;        // the holder keeps its whole share (16): its next session is refused
};
void PrintTo(const Segurador& c, std::ostream* os)
{
    *os << c.nome;
}

class UmClienteSegura : public UsoRemotoLimitado, public ::testing::WithParamInterface<Segurador> {};

TEST_P(UmClienteSegura, OsOutrosSaoServidosEEleFicaComASuaCota)
{
    const Segurador& caso = GetParam();
    SemeiaDemo();
    if (caso.cota)
        qk::test::GravaNumero(HKEY_LOCAL_MACHINE, kTransporte, "MaxSessionsPerClient", caso.cota);
    auto servidor = IniciaServidor();
    const pid_t pid = servidor->pid();
    const ExecucaoRemota referencia = Cliente(Com(kEspecies, {"--maquina", Maquina()}), 60s, "vizinho");
    ASSERT_EQ(referencia.codigo, 0) << referencia.erros;
    const long threadsAntes = StatusDoProcesso(pid, "Threads");
    // What one client may hold: its share, 16 (the default, and MaxStreamsPerConnection's on
    // its one connection), a thread each; a few more for the transport's own.
    const long limite = threadsAntes + 16 + 4;

    auto segurador = Hostil("abertos", caso.streams, caso.conexoes, caso.ackTardio);
    ASSERT_TRUE(EsperaAte([&] { return Pronto() || !segurador->Vivo(); }, 60s));
    EXPECT_TRUE(EsperaAte([&] { return StatusDoProcesso(pid, "Threads") <= limite; }, 20s))
        << StatusDoProcesso(pid, "Threads") << " threads, " << threadsAntes << " before";
    const ExecucaoRemota vizinho = Cliente(Com(kEspecies, {"--maquina", Maquina()}), 60s, "vizinho");
    EXPECT_EQ(vizinho.codigo, 0) << vizinho.erros;
    EXPECT_EQ(SemMinutoDeEmissao(vizinho.saida), SemMinutoDeEmissao(referencia.saida));
    if (caso.cotaCheia) {
        const ExecucaoRemota recusado = Cliente(Com(kEspecies, {"--maquina", Maquina()}));
        EXPECT_EQ(recusado.codigo, 3) << recusado.erros;
        EXPECT_NE(recusado.erros.find("(0x80070045)"), std::string::npos) << recusado.erros;
        EXPECT_NE(recusado.erros.find(NaTela("este cliente (o seu certificado, deste endereço) já tem abertas")),
                  std::string::npos)
            << recusado.erros;
        EXPECT_NE(recusado.erros.find("MaxSessionsPerClient"), std::string::npos) << recusado.erros;
    }
    const long threadsSegurando = StatusDoProcesso(pid, "Threads");
    EXPECT_LE(threadsSegurando, limite);
    const std::string disse = Solta(*segurador);
    std::printf("threads: %ld before, %ld while one client holds what it can; sessions it kept: %.0f\n",
                threadsAntes, threadsSegurando, ValorDaSaida(disse, "mantidos"));
    EXPECT_LE(ValorDaSaida(disse, "mantidos"), 16) << disse;
    if (caso.cotaCheia) {
        EXPECT_EQ(ValorDaSaida(disse, "mantidos"), 16) << disse;
    }
    // Once it lets go, the client is served again.
    EXPECT_TRUE(EsperaAte([&] { return Cliente(Com(kEspecies, {"--maquina", Maquina()})).codigo == 0; }, 30s));
    EXPECT_TRUE(servidor->Vivo());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, UmClienteSegura,
    ::testing::Values(Segurador{"OitoConexoesDeDezesseis", 8, 16, false, 0, true},
                      Segurador{"OitoConexoesDeDezesseisComAckTardio", 8, 16, true, 0, true},
                      // The share set far above: MaxStreamsPerConnection alone bounds the connection.
                      Segurador{"CentoETrintaNumaConexaoComAckTardio", 1, 130, true, 1000, false}),
    [](const ::testing::TestParamInfo<Segurador>& info) { return std::string(info.param.nome); });

// A session that makes no call is ended once SessionIdleTime has passed (its client then
// holds nothing), and the server's log says so.
TEST_F(UsoRemotoLimitado, SessaoSemChamadaEEncerrada)
{
    qk::test::GravaNumero(HKEY_LOCAL_MACHINE, kTransporte, "SessionIdleTime", 2);
    auto servidor = IniciaServidor();
    auto ocioso = Hostil("abertos", 4);
    ASSERT_TRUE(EsperaAte([&] { return Pronto() || !ocioso->Vivo(); }, 30s));
    EXPECT_TRUE(EsperaAte([&] { return ReadFile(saida_).find("todos_encerrados_apos") != std::string::npos; }, 30s))
        << ReadFile(saida_);
    const std::string disse = Solta(*ocioso);
    EXPECT_EQ(ValorDaSaida(disse, "encerrados"), 4) << disse;
    EXPECT_EQ(ValorDaSaida(disse, "mantidos"), 0) << disse;
    const std::string log = ReadFile(pasta_ / ("servidor" + std::to_string(servidoresIniciados_) + ".log"));
    EXPECT_NE(log.find(NaTela("nenhuma chamada em 2 s (SessionIdleTime)")), std::string::npos) << log;
}

// Limits the server does not use as written: a MaxThreads below 4 is raised to 4, a value of
// another type than REG_DWORD is ignored; the server's log says which and what it uses, and
// it serves.
TEST_F(UsoRemotoLimitado, LimitesQueOServidorNaoUsaComoEscritosVaoAoLog)
{
    SemeiaDemo();
    qk::test::GravaNumero(HKEY_LOCAL_MACHINE, kTransporte, "MaxThreads", 2);
    qk::test::GravaTexto(HKEY_LOCAL_MACHINE, kTransporte, "MaxSessionsPerClient", "4");
    auto servidor = IniciaServidor();
    const std::string log = ReadFile(pasta_ / ("servidor" + std::to_string(servidoresIniciados_) + ".log"));
    EXPECT_NE(log.find(NaTela("o valor MaxThreads em HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Transport é 2, "
                              "menos que as 4 threads")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(NaTela("o servidor usa 4.")), std::string::npos) << log;
    EXPECT_NE(log.find(NaTela("o valor MaxSessionsPerClient em HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Transport "
                              "é REG_SZ, não um número (REG_DWORD): foi ignorado, e o servidor usa 16.")),
              std::string::npos)
        << log;
    EXPECT_EQ(Cliente(Com(kEspecies, {"--maquina", Maquina()})).codigo, 0);
}

// A server that goes away while the client activates its object, at each moment: the client
// says the server could not be reached (0x800706BA), never that the interface is not
// supported. The server here is a hand-made one (tests/tools/data/servidor_http2_que_some.py)
// that goes away at the moment the case gives.
struct ServidorQueSome {
    const char* nome;
    const char* quando;
};
void PrintTo(const ServidorQueSome& c, std::ostream* os)
{
    *os << c.nome;
}

class ServidorSomeNaAtivacao : public UsoRemoto, public ::testing::WithParamInterface<ServidorQueSome> {};

TEST_P(ServidorSomeNaAtivacao, OClienteDizQueOServidorNaoPodeSerAlcancado)
{
    const fs::path saida = pasta_ / "falso.out";
    Processo falso("/usr/bin/env",
                   {"python3", Script("servidor_http2_que_some.py"), "127.0.0.2", std::to_string(porta_),
                    Cert("ca.pem"), Cert("servidor.pem"), Cert("servidor.key"), GetParam().quando},
                   {}, saida, pasta_ / "falso.err");
    ASSERT_TRUE(EsperaAte([&] { return ReadFile(saida).find("escuta") != std::string::npos || !falso.Vivo(); }, 30s));
    const ExecucaoRemota execucao = Cliente(Com(kEspecies, {"--maquina", Maquina()}), 30s);
    EXPECT_EQ(execucao.codigo, 3) << execucao.erros;
    EXPECT_NE(execucao.erros.find("(0x800706BA)"), std::string::npos) << execucao.erros;
    EXPECT_NE(execucao.erros.find(NaTela("o servidor não pôde ser alcançado")), std::string::npos) << execucao.erros;
    EXPECT_EQ(execucao.erros.find("0x80004002"), std::string::npos) << execucao.erros;
    EXPECT_EQ(falso.Espera(30s), 0) << ReadFile(pasta_ / "falso.err");
    EXPECT_NE(ReadFile(saida).find("feito"), std::string::npos) << ReadFile(saida);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ServidorSomeNaAtivacao,
    ::testing::Values(ServidorQueSome{"FechaAConexaoDepoisDeCriar", "fecha"},
                      ServidorQueSome{"ApartamentoJaSeFoi", "qi:80010108"},
                      ServidorQueSome{"ObjetosJaSoltos", "qi:80010084"},
                      ServidorQueSome{"TerminandoAoCriar", "cria:80080008"},
                      // Killed once TLS is done, before HTTP/2: the connection closes as for a
                      // client's certificate refused, but nothing listens there any more.
                      ServidorQueSome{"MorreLogoDepoisDoAcordoTls", "tls"}),
    [](const ::testing::TestParamInfo<ServidorQueSome>& info) { return std::string(info.param.nome); });

// The names and sizes of a folder's files, for a failure's message.
std::string Listagem(const fs::path& pasta)
{
    std::string texto;
    for (const auto& entrada : fs::directory_iterator(pasta)) {
        std::error_code erro;
        texto += entrada.path().filename().string() + " " + std::to_string(fs::file_size(entrada.path(), erro)) + "\n";
    }
    return texto;
}

// The remote report whose client dies: a ctest test of its own (its longer company's seed and
// listing would take the suite past a loaded machine's limit).
class UsoRemotoComClienteQueMorre : public UsoRemoto {};

// A remote client that dies while its report runs: the report stops at its next band as
// for a local client, its file goes, and the next client is served at once. The listing
// prints in one pass, so that no loading of a branch's data stands between two bands; the
// times are bounds for a loaded machine, what it printed the sure sign.
TEST_F(UsoRemotoComClienteQueMorre, RelatorioRemotoParaQuandoOClienteMorre)
{
    SemeiaDemo({"--bens", kBensLongo});
    auto servidor = IniciaServidor();
    Processo longo(kRelatorio,
                   {(pasta_ / "relatorios" / "CP0002Bens.pedido").string(), "-D", "cQuebrarBensPorFilial=n",
                    "--maquina", Maquina(), "-o", (pasta_ / "longo.txt").string()},
                   AmbienteDoCliente(), pasta_ / "longo.out", pasta_ / "longo.err");
    // It prints: its file grows on the server.
    ASSERT_TRUE(EsperaAte(
        [&] {
            const auto arquivos = ArquivosImpressos();
            std::error_code erro;
            return arquivos.size() == 1 && fs::file_size(arquivos[0], erro) > 100000;
        },
        120s))
        << ReadFile(pasta_ / "longo.err") << Listagem(pasta_ / "relatorios");
    ASSERT_TRUE(longo.Vivo());
    longo.Mata();
    const auto morte = std::chrono::steady_clock::now();

    // The file goes long before the listing could have printed whole.
    std::uintmax_t maior = 0;
    EXPECT_TRUE(EsperaAte(
        [&] {
            const auto arquivos = ArquivosImpressos();
            std::error_code erro;
            // A file removed between the listing and the size reads as no size (not -1).
            if (!arquivos.empty())
                if (const std::uintmax_t tamanho = fs::file_size(arquivos[0], erro); !erro)
                    maior = std::max(maior, tamanho);
            return arquivos.empty();
        },
        90s))
        << "the report ran on";
    EXPECT_LT(maior, kTamanhoListagem / 3);
    const ExecucaoRemota proxima = Cliente(Com(kEspecies, {"--maquina", Maquina()}), 60s);
    EXPECT_EQ(proxima.codigo, 0) << proxima.erros;
    EXPECT_LT(std::chrono::steady_clock::now() - morte, 120s);
    EXPECT_TRUE(ArquivosImpressos().empty());
    EXPECT_TRUE(servidor->Vivo());
}

// The commands of README.md's "Trying it on one machine": the indented blocks of that part,
// in order (blank lines within a block kept).
std::string ComandosDoReadme()
{
    std::istringstream readme(ReadFile(fs::path(QK_FONTES) / "README.md"));
    std::string comandos;
    std::string brancas;
    bool naParte = false;
    bool noBloco = false;
    for (std::string linha; std::getline(readme, linha);) {
        if (linha.starts_with("#")) {
            naParte = linha == "### Trying it on one machine";
            noBloco = false;
            continue;
        }
        if (!naParte)
            continue;
        if (linha.starts_with("    ")) {
            comandos += brancas + linha.substr(4) + "\n";
            brancas.clear();
            noBloco = true;
        } else if (linha.empty() && noBloco) {
            brancas += "\n";
        } else {
            brancas.clear();
            noBloco = false;
        }
    }
    return comandos;
}

// Those commands work as written in a folder that holds what scripts/run leaves (the build,
// the demo company registered in demo/registry.reg), right after a local report whose server
// still serves the class, and again the same way: the species listing comes through the
// server for other machines, the bytes a local client gets; the demo's registry is left as it
// was, and what the recipe makes is ignored by the repository.
TEST(ReadmeUsoRemoto, OsComandosFuncionamComoEscritos)
{
    const std::string comandos = ComandosDoReadme();
    ASSERT_NE(comandos.find("ZTCPGeradorS -Remote"), std::string::npos) << comandos;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(0x7F000002);
        endereco.sin_port = htons(45123);
        const bool livre = ::bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco)) == 0;
        ::close(fd);
        if (!livre)
            GTEST_SKIP() << "127.0.0.2:45123, the README's port, is taken";
    }
    qk::test::TempDir pasta;
    fs::create_symlink(QK_BINARIOS, pasta / "build");
    fs::create_directories(pasta / "demo" / "dados");
    fs::create_directories(pasta / "demo" / "relatorios");
    const std::string runtime = (pasta / "run").string();
    const std::vector<std::pair<std::string, std::string>> ambiente{
        {"QK_REGISTRY", (pasta / "demo" / "registry.reg").string()}, {"QK_RUNTIME_DIR", runtime}};
    struct Encerra {
        std::string runtime;
        ~Encerra()
        {
            qk::test::EncerraServidores(kServidor, "QK_RUNTIME_DIR=" + runtime);
            qk::test::EncerraServidores(kFormulasS, "QK_RUNTIME_DIR=" + runtime);
        }
    } encerra{runtime};
    const auto executa = [&](const std::string& programa, const std::vector<std::string>& argumentos,
                             const std::string& nome) {
        Processo processo(programa, argumentos, ambiente, pasta / (nome + ".out"), pasta / (nome + ".err"));
        return processo.Espera(180s);
    };
    ASSERT_EQ(executa(kSemente,
                      {(pasta / "demo" / "dados").string(), "--relatorios", (pasta / "demo" / "relatorios").string()},
                      "semente"),
              0);
    ASSERT_EQ(executa(kServidor, {"-RegServer"}, "registro1"), 0);
    ASSERT_EQ(executa(kFormulasS, {"-RegServer"}, "registro2"), 0);

    const std::string pedido = (pasta / "demo" / "relatorios" / "CP0003Especies.pedido").string();
    const std::string registroDaDemo = ReadFile(pasta / "demo" / "registry.reg");
    WriteFile(pasta / "readme.sh", "cd '" + pasta.str() + "'\n" + comandos);
    for (const std::string vez : {"1", "2"}) {
        SCOPED_TRACE("run " + vez);
        // What a client on the server machine gets; its server serves the class for 5 s more.
        ASSERT_EQ(executa(kRelatorio, {pedido}, "local" + vez), 0) << ReadFile(pasta / ("local" + vez + ".err"));
        ASSERT_EQ(executa("/bin/bash", {"-e", (pasta / "readme.sh").string()}, "readme" + vez), 0)
            << ReadFile(pasta / ("readme" + vez + ".err"));
        const std::string impresso = ReadFile(pasta / ("readme" + vez + ".out"));
        const std::string local = SemMinutoDeEmissao(ReadFile(pasta / ("local" + vez + ".out")));
        EXPECT_NE(SemMinutoDeEmissao(impresso), impresso);
        // The report after the server's line "... escuta a porta ...".
        EXPECT_TRUE(SemMinutoDeEmissao(impresso).ends_with(local)) << impresso;
        EXPECT_NE(ReadFile(pasta / "remoto" / "servidor.log").find("escuta a porta 45123 de 127.0.0.2"),
                  std::string::npos);
    }
    EXPECT_EQ(ReadFile(pasta / "demo" / "registry.reg"), registroDaDemo);
    const std::string registroDoServidor = ReadFile(pasta / "remoto" / "servidor.reg");
    EXPECT_EQ(registroDoServidor.find("\"TcpPort\""), registroDoServidor.rfind("\"TcpPort\"")) << registroDoServidor;
    EXPECT_EQ(qk::test::NaoIgnorados(pasta.path(), ReadFile(fs::path(QK_FONTES) / ".gitignore"),
                                     {"build", "run", "readme.sh", "readme1.out", "readme1.err", "readme2.out",
                                      "readme2.err", "local1.out", "local1.err", "local2.out", "local2.err",
                                      "semente.out", "semente.err", "registro1.out", "registro1.err",
                                      "registro2.out", "registro2.err"}),
              std::vector<std::string>{});
}

}   // namespace
