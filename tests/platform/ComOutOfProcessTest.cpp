// Out-of-process COM through the test server program (comserver/ComTestServer.h): activation
// of a LocalServer32 class on demand, IZTCPGerador's calls and records across the process,
// the release of a vanished client's objects, the refusal of another user and of remote
// calls without certificates, and the one-server-per-class rule.
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "idl/gerador/IZTCPGerador.h"
#include "platform/com/Com.h"
#include "platform/com/Marshal.h"
#include "platform/com/OutOfProcess.h"
#include "platform/com/ServerRegistry.h"
#include "platform/com/transport/LocalSocket.h"
#include "platform/com/transport/Transport.h"
#include "platform/registry/Registry.h"
#include "tests/platform/comserver/ComTestServer.h"
#include "tests/support/RegistroTeste.h"
#include "tests/platform/comserver/EcoGerador.h"
#include "tests/platform/comserver/TrechosRoteiro.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qk::com::ComPtr;
using qk::test::CLSID_TestEco;
using qk::test::CLSID_TestGerador;

constexpr const char* kServer = QK_COM_TEST_SERVER;

using qk::test::GravaNumero;
using qk::test::GravaTexto;

void RegisterLocalServer(const CLSID& clsid, const std::string& command)
{
    GravaTexto(HKEY_CLASSES_ROOT, "CLSID\\" + qk::GuidToString(clsid) + "\\LocalServer32", "", command);
}

bool Alive(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return false;
    // A server is handed to init when started; until init reaps it, it is a zombie.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    stat >> pidText >> name >> state;
    return state != "Z";
}

template <class Predicate>
bool WaitFor(Predicate predicate, std::chrono::milliseconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Runs the test server program directly as this process's child, with one argument, and
// waits for its end: its exit code, or -1 when it did not end in 10 seconds (it is killed).
int RunTestProgram(const char* argument)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(kServer, kServer, argument, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (child < 0)
        return -1;
    if (!WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; })) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every test gets its own registry, runtime folder and event file; every server that wrote
// "start" into the event file is ended when the test ends.
class ComOutOfProcessTest : public ::testing::Test {
protected:
    ComOutOfProcessTest()
    {
        setenv("QK_RUNTIME_DIR", (runtime_ / "run").c_str(), 1);
        setenv("QK_TEST_SERVER_EVENTS", events().c_str(), 1);
        qk::com::SetServerStartTimeout(qk::test::kEsperaPeloServidor);
        RegisterLocalServer(CLSID_TestGerador, kServer);
        RegisterLocalServer(CLSID_TestEco, kServer);
    }

    ~ComOutOfProcessTest() override
    {
        for (const pid_t pid : ServerPids())
            if (Alive(pid)) {
                ::kill(pid, SIGTERM);
                WaitFor([pid] { return !Alive(pid); }, 5s);
            }
        unsetenv("QK_RUNTIME_DIR");
        unsetenv("QK_TEST_SERVER_EVENTS");
        qk::com::SetServerStartTimeout(qk::test::kEsperaPeloServidor);
    }

    std::string events() const { return (runtime_ / "events").string(); }

    std::vector<std::string> Events() const
    {
        std::istringstream text(qk::test::ReadFile(events()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    int Count(const std::string& event) const
    {
        int count = 0;
        for (const auto& line : Events())
            count += line == event;
        return count;
    }

    std::vector<pid_t> ServerPids() const
    {
        std::vector<pid_t> pids;
        for (const auto& line : Events())
            if (line.rfind("start ", 0) == 0)
                pids.push_back(static_cast<pid_t>(std::stol(line.substr(6))));
        return pids;
    }

    std::string SocketPath(const CLSID& clsid) const
    {
        return (runtime_ / "run" / (qk::GuidToString(clsid) + ".sock")).string();
    }

    static ComPtr<IZTCPGerador> Create(const CLSID& clsid, HRESULT& hr, COSERVERINFO* server = nullptr)
    {
        MULTI_QI qi{&IID_IZTCPGerador, nullptr, E_UNEXPECTED};
        hr = CoCreateInstanceEx(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER, server, 1, &qi);
        ComPtr<IZTCPGerador> object;
        object.Attach(static_cast<IZTCPGerador*>(qi.pItf));
        return object;
    }

    qk::test::RegistryFixture registry_;
    qk::test::TempDir runtime_;
};

template <class T>
void FillPattern(T& record, unsigned seed)
{
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>((i * 31 + seed) & 0xFF);
}

template <class T>
std::string BytesOf(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

TEST_F(ComOutOfProcessTest, CreationStartsTheServerAndTheRealObjectAnswers)
{
    HRESULT hr = E_FAIL;
    ComPtr<IZTCPGerador> gerador = Create(CLSID_TestGerador, hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(gerador);
    ASSERT_EQ(ServerPids().size(), 1u);
    EXPECT_EQ(Events().at(1), "register 00000000 00000000");

    EXPECT_EQ(gerador->Inicializa(), S_OK);
    std::uint32_t ids[] = {10, 11, 12};
    EXPECT_EQ(gerador->SetPonteiros(3, 3, ids), S_OK);
    EXPECT_EQ(gerador->ZeraPonteiros(), S_OK);
    std::int32_t ok = -1;
    char mensagem[256] = {};
    DEF_PARAMETROS_DIALOGO parametros{};
    DEF_RELATORIOS relatorio{};
    // What the object answers crosses as it is: with no company the road answers the
    // success-class 19899.
    EXPECT_EQ(gerador->ImprimirRelatorio(&parametros, &relatorio, &ok, mensagem), 19899);
    EXPECT_EQ(gerador->Finaliza(), S_OK);

    // A second object of the same class comes from the same server.
    ComPtr<IZTCPGerador> second = Create(CLSID_TestGerador, hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(second->Inicializa(), S_OK);
    EXPECT_EQ(ServerPids().size(), 1u);

    // Identity and interfaces of the proxy.
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(gerador.As(unknown), S_OK);
    ComPtr<IZTCPGerador> again;
    ASSERT_EQ(unknown.As(again), S_OK);
    EXPECT_EQ(again.Get(), gerador.Get());
    ComPtr<IClassFactory> notGiven;
    EXPECT_EQ(unknown.As(notGiven), E_NOINTERFACE);
}

// Every kind of record and parameter of IZTCPGerador's proxy and stub, through a new echo
// object (whatever transport carries it): the echo's log of what arrived is the bytes sent.
void RecordsCrossByteForByte(IZTCPGerador* eco)
{
    std::string expected;

    DEF_PARAMETROS_DIALOGO parametros;
    DEF_RELATORIOS relatorio;
    FillPattern(parametros, 1);
    FillPattern(relatorio, 2);
    std::int32_t impresso = 0;
    char mensagem[256];
    std::memset(mensagem, 0x55, sizeof(mensagem));
    ASSERT_EQ(eco->ImprimirRelatorio(&parametros, &relatorio, &impresso, mensagem), S_OK);
    expected += BytesOf(parametros) + BytesOf(relatorio);
    EXPECT_EQ(impresso, 370);
    EXPECT_EQ(std::string(mensagem, 256), expected.substr(0, 256));

    DEF_FILIAIS_ATIVAS filiais;
    DEF_DADOS_INFORMADOS dados;
    DCP_REL_PARAMETROS filtro;
    DCP_REL_PESQUISA pesquisa;
    FillPattern(filiais, 3);
    FillPattern(dados, 4);
    FillPattern(filtro, 5);
    FillPattern(pesquisa, 6);
    ASSERT_EQ(eco->PassaFiliais(&filiais), S_OK);
    ASSERT_EQ(eco->PassaDadosInformados(&dados), S_OK);
    ASSERT_EQ(eco->SetParamFiltroBens(&filtro), S_OK);
    ASSERT_EQ(eco->SetParametrosPesquisa(&pesquisa), S_OK);
    expected += BytesOf(filiais) + BytesOf(dados) + BytesOf(filtro) + BytesOf(pesquisa);

    strTexto textos[2];
    FillPattern(textos, 7);
    ASSERT_EQ(eco->PassaListaDeCampoSolicitados(2, textos), S_OK);
    expected += BytesOf(std::int16_t{2}) + BytesOf(std::uint32_t{2}) + BytesOf(textos);
    DCP_REL_REGISTRO_CONTA contas[3];
    FillPattern(contas, 8);
    ASSERT_EQ(eco->SetRegistroConta(3, contas), S_OK);
    expected += BytesOf(std::uint32_t{3}) + BytesOf(contas);
    _RegPosicao posicoes[5];
    FillPattern(posicoes, 9);
    ASSERT_EQ(eco->SetRegistroPosicoesBens(5, posicoes), S_OK);
    expected += BytesOf(std::uint32_t{5}) + BytesOf(posicoes);
    // No elements: a null array may go with a count of 0.
    ASSERT_EQ(eco->SetRegistroPosicoes(0, nullptr), S_OK);
    expected += BytesOf(std::uint32_t{0});
    std::uint32_t ids[4] = {0xFFFFFFFFu, 0, 7, 0x80000001u};
    ASSERT_EQ(eco->SetPonteiros(0xFE, 4, ids), S_OK);
    expected += BytesOf(std::uint8_t{0xFE}) + BytesOf(std::uint32_t{4}) + BytesOf(ids);

    strParArquivo arquivo;
    FillPattern(arquivo, 10);
    std::int16_t retorno = 0;
    std::uint32_t erro = 0;
    std::int32_t resultado = 0;
    ASSERT_EQ(eco->AbrirArquivo(&retorno, &erro, arquivo, &resultado), S_OK);
    expected += BytesOf(arquivo);
    EXPECT_EQ(retorno, -2);
    EXPECT_EQ(erro, 0xDEADBEEFu);
    EXPECT_EQ(resultado, 7);

    // Only the bytes of the four-byte code up to its NUL travel; the rest arrives as NULs.
    char codigo[4] = {'R', 'B', '\0', 'X'};
    std::int16_t nomes = 0;
    ASSERT_EQ(eco->MontaListaArquivos(arquivo, codigo, &nomes), S_OK);
    expected += BytesOf(arquivo) + std::string("RB\0\0", 4);
    ASSERT_EQ(nomes, static_cast<std::int16_t>((expected.size() + 254) / 255));

    std::vector<strListaArquivos> lista(static_cast<std::size_t>(nomes));
    ASSERT_EQ(eco->BuscaListaArquivos(nomes, lista.data()), S_OK);
    const std::string log(reinterpret_cast<const char*>(lista.data()), expected.size());
    EXPECT_TRUE(log == expected) << "the log differs from the bytes sent";
}

TEST_F(ComOutOfProcessTest, RecordsAndParametersCrossByteForByte)
{
    HRESULT hr = E_FAIL;
    ComPtr<IZTCPGerador> eco = Create(CLSID_TestEco, hr);
    ASSERT_EQ(hr, S_OK);
    RecordsCrossByteForByte(eco.Get());
}

TEST_F(ComOutOfProcessTest, ChunkBuffersAndLargeListsCrossWhole)
{
    HRESULT hr = E_FAIL;
    ComPtr<IZTCPGerador> eco = Create(CLSID_TestEco, hr);
    ASSERT_EQ(hr, S_OK);

    // A 1019-byte chunk with its NUL, high bytes and NULs inside: every byte of the record.
    strBuffer chunk;
    FillPattern(chunk, 200);
    reinterpret_cast<char*>(&chunk)[1019] = '\0';
    ASSERT_EQ(eco->GravarArquivo(chunk), S_OK);
    strBuffer back{};
    ASSERT_EQ(eco->LerArquivo(&back), S_OK);
    EXPECT_EQ(BytesOf(back), BytesOf(chunk));
    std::int16_t retorno = 0;
    std::uint32_t erro = 0;
    std::int32_t fim = 0;
    strBuffer copia{};
    ASSERT_EQ(eco->CopiaArquivoImpresso(&retorno, &erro, &copia, &fim, 1), S_OK);
    EXPECT_EQ(retorno, -1);
    EXPECT_EQ(erro, 0x80000001u);
    EXPECT_EQ(fim, 2);
    EXPECT_EQ(BytesOf(copia), BytesOf(chunk));

    // A list larger than gRPC's usual 4 MiB message.
    ASSERT_EQ(eco->Inicializa(), S_OK);
    std::vector<DCP_REL_REGISTRO_CONTA> contas(40000);
    for (std::size_t i = 0; i < contas.size(); ++i)
        FillPattern(contas[i], static_cast<unsigned>(i));
    ASSERT_EQ(eco->SetRegistroConta(static_cast<std::uint32_t>(contas.size()), contas.data()), S_OK);
    std::string expected = BytesOf(static_cast<std::uint32_t>(contas.size()));
    expected.append(reinterpret_cast<const char*>(contas.data()), contas.size() * sizeof(DCP_REL_REGISTRO_CONTA));
    ASSERT_EQ(eco->CopiaArqDeErroDoRlto(&retorno, &erro, &copia, &fim), S_OK);
    EXPECT_EQ(erro, qk::test::Fnv1a(expected));

    // Success codes other than S_OK come back as they are.
    EXPECT_EQ(eco->FecharArquivo(), S_FALSE);
    EXPECT_EQ(eco->ZeraPonteiros(), 19899);
}

TEST_F(ComOutOfProcessTest, RequiredPointersAreCheckedBeforeAnythingIsSent)
{
    HRESULT hr = E_FAIL;
    ComPtr<IZTCPGerador> eco = Create(CLSID_TestEco, hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(eco->Inicializa(), S_OK);
    DEF_RELATORIOS relatorio{};
    std::int32_t ok = 0;
    char mensagem[256];
    EXPECT_EQ(eco->ImprimirRelatorio(nullptr, &relatorio, &ok, mensagem), RPC_X_NULL_REF_POINTER_HR);
    EXPECT_EQ(eco->PassaFiliais(nullptr), RPC_X_NULL_REF_POINTER_HR);
    EXPECT_EQ(eco->SetRegistroConta(2, nullptr), RPC_X_NULL_REF_POINTER_HR);
    EXPECT_EQ(eco->LerArquivo(nullptr), RPC_X_NULL_REF_POINTER_HR);
    // A negative count is no element.
    strTexto texto{};
    EXPECT_EQ(eco->PassaListaDeCampoSolicitados(-3, &texto), S_OK);
    std::int16_t nomes = 0;
    strParArquivo arquivo{};
    char codigo[4] = {};
    ASSERT_EQ(eco->MontaListaArquivos(arquivo, codigo, &nomes), S_OK);
    std::vector<strListaArquivos> lista(static_cast<std::size_t>(nomes));
    ASSERT_EQ(eco->BuscaListaArquivos(nomes, lista.data()), S_OK);
    // Only the second call reached the object: its count (-3) and an array of no element.
    const std::string log(reinterpret_cast<const char*>(lista.data()), 6);
    EXPECT_EQ(log, BytesOf(std::int16_t{-3}) + BytesOf(std::uint32_t{0}));
}

TEST_F(ComOutOfProcessTest, AClientThatVanishesDoesNotKeepItsObjects)
{
    HRESULT hr = E_FAIL;
    ComPtr<IZTCPGerador> mine = Create(CLSID_TestEco, hr);
    ASSERT_EQ(hr, S_OK);

    ASSERT_EQ(RunTestProgram("--abandon"), 0);

    // The server let go of the vanished client's object; this client's goes on.
    EXPECT_TRUE(WaitFor([&] { return Count("release") == 1; })) << "the abandoned object was not released";
    EXPECT_EQ(Count("create"), 2);
    EXPECT_EQ(mine->Inicializa(), S_OK);
    ASSERT_EQ(ServerPids().size(), 1u);
    const pid_t server = ServerPids()[0];

    // With the last object gone the server suspends its class and ends.
    mine = nullptr;
    EXPECT_TRUE(WaitFor([&] { return Count("exit") == 1; }));
    EXPECT_TRUE(WaitFor([&] { return !Alive(server); }));

    // A new creation starts a new server.
    ComPtr<IZTCPGerador> next = Create(CLSID_TestEco, hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(ServerPids().size(), 2u);
}

TEST_F(ComOutOfProcessTest, AServerThatEndsBreaksItsProxies)
{
    HRESULT hr = E_FAIL;
    ComPtr<IZTCPGerador> gerador = Create(CLSID_TestGerador, hr);
    ASSERT_EQ(hr, S_OK);
    const pid_t server = ServerPids().at(0);
    ::kill(server, SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return !Alive(server); }));
    EXPECT_EQ(gerador->Inicializa(), RPC_S_SERVER_UNAVAILABLE_HR);
    // The next creation starts a new server instead of using the broken session.
    ComPtr<IZTCPGerador> next = Create(CLSID_TestGerador, hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(next->Inicializa(), S_OK);
}

TEST_F(ComOutOfProcessTest, AnotherUsersConnectionIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to connect as another user from a child";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user 'nobody' to connect as";
    HRESULT hr = E_FAIL;
    ComPtr<IZTCPGerador> gerador = Create(CLSID_TestGerador, hr);
    ASSERT_EQ(hr, S_OK);
    const std::string path = SocketPath(CLSID_TestGerador);

    // The child connects as nobody and reads the greeting: exit 10 when the folder's
    // permissions stop it, 11 when the server refuses it, 12 when it was let in.
    const auto connectAsNobody = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                ::_exit(2);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
                ::_exit(errno == EACCES ? 10 : 3);
            char greeting = 0;
            const ssize_t got = ::recv(fd, &greeting, 1, 0);
            ::_exit(got == 1 && greeting == 'N' ? 11 : 12);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(connectAsNobody(), 10);

    // With the folder and the socket opened to everyone, the server's own check refuses.
    ASSERT_EQ(::chmod(runtime_.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod((runtime_ / "run").c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    EXPECT_EQ(connectAsNobody(), 11);
    ASSERT_EQ(::chmod((runtime_ / "run").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(runtime_.path().c_str(), 0700), 0);

    // The refusal did no harm to the server.
    EXPECT_EQ(gerador->Inicializa(), S_OK);
}

TEST_F(ComOutOfProcessTest, ARuntimeFolderOthersCanEnterIsNotUsed)
{
    const auto folder = runtime_ / "run";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    HRESULT hr = E_FAIL;
    Create(CLSID_TestGerador, hr);
    EXPECT_EQ(hr, E_ACCESSDENIED);
    EXPECT_TRUE(ServerPids().empty());

    // A server started there gives up at once.
    EXPECT_EQ(RunTestProgram("-Embedding"), 0);
    EXPECT_EQ(Count("register 80070005 80070005"), 1);
}

TEST_F(ComOutOfProcessTest, RemoteCreationWithoutCertificatesIsRefused)
{
    std::u16string name = u"outra-maquina:4510";
    COSERVERINFO server{0, name.data(), nullptr, 0};
    HRESULT hr = E_FAIL;
    EXPECT_FALSE(Create(CLSID_TestGerador, hr, &server));
    EXPECT_EQ(hr, RPC_E_REMOTE_DISABLED);

    // The same through the class's AppID.
    const std::string appId = "{5C0E7A10-3B21-4F6A-9D11-0A1B2C3D4EFF}";
    GravaTexto(HKEY_CLASSES_ROOT, "CLSID\\" + qk::GuidToString(CLSID_TestGerador), "AppID", appId);
    GravaTexto(HKEY_CLASSES_ROOT, "AppID\\" + appId, "RemoteServerName", "outra-maquina");
    Create(CLSID_TestGerador, hr);
    EXPECT_EQ(hr, RPC_E_REMOTE_DISABLED);

    // Certificate values that name no readable file are no certificates.
    GravaTexto(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Transport", "CACertificate", "/nonexistent/ca.pem");
    GravaTexto(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Transport", "Certificate", "/nonexistent/a.pem");
    GravaTexto(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Transport", "PrivateKey", "/nonexistent/a.key");
    Create(CLSID_TestGerador, hr, &server);
    EXPECT_EQ(hr, RPC_E_REMOTE_DISABLED);
    EXPECT_TRUE(ServerPids().empty());

    // This machine's own name is a local creation.
    std::u16string local = u"localhost";
    COSERVERINFO here{0, local.data(), nullptr, 0};
    EXPECT_TRUE(Create(CLSID_TestGerador, hr, &here));
    EXPECT_EQ(hr, S_OK);
}

TEST_F(ComOutOfProcessTest, ASecondServerForTheClassEnds)
{
    HRESULT hr = E_FAIL;
    ComPtr<IZTCPGerador> gerador = Create(CLSID_TestGerador, hr);
    ASSERT_EQ(hr, S_OK);

    EXPECT_EQ(RunTestProgram("-Embedding"), 0) << "the second server did not end by itself";
    EXPECT_EQ(Count("register 800401FB 800401FB"), 1);

    // The first one still serves.
    EXPECT_EQ(gerador->Inicializa(), S_OK);
}

TEST_F(ComOutOfProcessTest, AProgramThatNeverRegistersFailsAfterTheWait)
{
    qk::com::SetServerStartTimeout(300ms);
    RegisterLocalServer(CLSID_TestGerador, "/bin/true");
    HRESULT hr = E_FAIL;
    const auto start = std::chrono::steady_clock::now();
    Create(CLSID_TestGerador, hr);
    EXPECT_EQ(hr, CO_E_SERVER_EXEC_FAILURE);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);

    RegisterLocalServer(CLSID_TestGerador, (runtime_ / "no-such-program").string());
    Create(CLSID_TestGerador, hr);
    EXPECT_EQ(hr, CO_E_SERVER_EXEC_FAILURE);
}

TEST_F(ComOutOfProcessTest, AClassWithoutLocalServerIsNotRegistered)
{
    HRESULT hr = E_FAIL;
    const CLSID unknown = qk::MakeGuid("{5C0E7A10-3B21-4F6A-9D11-0A1B2C3D4E09}");
    Create(unknown, hr);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    // Only an in-process context asked: the local server is not used.
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestGerador, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_TRUE(ServerPids().empty());
}

}   // namespace

namespace {

// A port of the loopback that nothing listens on now.
std::uint16_t FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// An authority and one machine certificate for the loopback address 127.0.0.2, which is not a
// name of this machine, so a creation there goes the remote way; the class's server listens on
// a free port of the loopback. False when openssl could not make the certificates.
bool ConfiguraTls(const std::filesystem::path& dir, const CLSID& clsid, const std::string& appId)
{
    const std::string make = "cd '" + dir.string() + "' && printf 'subjectAltName=IP:127.0.0.2\\n' > ext.cnf && "
                             "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
                             "-subj /CN=qk-ca && "
                             "openssl req -newkey rsa:2048 -nodes -keyout m.key -out m.csr -subj /CN=127.0.0.2 && "
                             "openssl x509 -req -in m.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out m.pem "
                             "-days 2 -extfile ext.cnf";
    if (!std::filesystem::exists(dir / "m.pem") &&
        std::system(("(" + make + ") >/dev/null 2>&1").c_str()) != 0)
        return false;
    const std::string transport = "SOFTWARE\\QK Sistemas\\Transport";
    GravaTexto(HKEY_LOCAL_MACHINE, transport, "CACertificate", (dir / "ca.pem").string());
    GravaTexto(HKEY_LOCAL_MACHINE, transport, "Certificate", (dir / "m.pem").string());
    GravaTexto(HKEY_LOCAL_MACHINE, transport, "PrivateKey", (dir / "m.key").string());
    GravaTexto(HKEY_CLASSES_ROOT, "CLSID\\" + qk::GuidToString(clsid), "AppID", appId);
    GravaNumero(HKEY_CLASSES_ROOT, "AppID\\" + appId, "TcpPort", FreePort());
    return true;
}

TEST_F(ComOutOfProcessTest, WithCertificatesAnotherMachineCallsOverTls)
{
    if (!ConfiguraTls(runtime_.path(), CLSID_TestEco, "{5C0E7A10-3B21-4F6A-9D11-0A1B2C3D4EFE}"))
        GTEST_SKIP() << "openssl could not make the test certificates";

    // A server that a local client started for itself does not listen for other machines.
    HRESULT hr = E_FAIL;
    std::u16string name = u"127.0.0.2";
    COSERVERINFO server{0, name.data(), nullptr, 0};
    {
        ComPtr<IZTCPGerador> local = Create(CLSID_TestEco, hr);
        ASSERT_EQ(hr, S_OK);
        Create(CLSID_TestEco, hr, &server);
        EXPECT_EQ(hr, RPC_S_SERVER_UNAVAILABLE_HR);
    }
    ASSERT_TRUE(WaitFor([&] { return Count("exit") == 1; }));

    // Started for remote use (its command line says -Remote), it listens for them as well.
    RegisterLocalServer(CLSID_TestEco, std::string(kServer) + " -Remote");
    ComPtr<IZTCPGerador> local = Create(CLSID_TestEco, hr);
    ASSERT_EQ(hr, S_OK);

    ComPtr<IZTCPGerador> remote = Create(CLSID_TestEco, hr, &server);
    ASSERT_EQ(hr, S_OK);
    // The proxy and stub carry the same bytes over TLS as over the local socket.
    RecordsCrossByteForByte(remote.Get());
    ASSERT_EQ(remote->Inicializa(), S_OK);   // empties the echo's log
    strBuffer chunk;
    FillPattern(chunk, 77);
    ASSERT_EQ(remote->GravarArquivo(chunk), S_OK);
    strBuffer back{};
    ASSERT_EQ(remote->LerArquivo(&back), S_OK);
    EXPECT_EQ(BytesOf(back), BytesOf(chunk));
    EXPECT_EQ(Count("create"), 3);
}

// A machine's name splits into host and port: an IPv6 address only within brackets.
TEST(NomeDeMaquina, SeparaHostEPorta)
{
    struct Caso {
        const char* nome;
        const char* host;
        int porta;   // 0: none
    };
    const Caso casos[] = {
        {"servidor", "servidor", 0},
        {"servidor:45123", "servidor", 45123},
        {"127.0.0.2:1", "127.0.0.2", 1},
        {"[::1]:45123", "::1", 45123},
        {"[fe80::2]", "fe80::2", 0},
        {"::1", "::1", 0},
        {"2001:db8::5:80", "2001:db8::5:80", 0},
        {"servidor:65535", "servidor", 65535},
        // Not a port: the name stays whole.
        {"servidor:65536", "servidor:65536", 0},
        {"servidor:0", "servidor:0", 0},
        {"servidor:", "servidor:", 0},
        {"servidor:80x", "servidor:80x", 0},
        {"servidor:+80", "servidor:+80", 0},
        {"[::1]:", "[::1]:", 0},
        {"[::1]x80", "[::1]x80", 0},
        {"[::1", "[::1", 0},
        {"[::1]:99999999999999999999", "[::1]:99999999999999999999", 0},
        {"", "", 0},
    };
    for (const Caso& caso : casos) {
        std::string host;
        std::optional<std::uint16_t> porta = 7;
        qk::com::SplitMachineName(caso.nome, host, porta);
        EXPECT_EQ(host, caso.host) << caso.nome;
        EXPECT_EQ(porta.value_or(0), caso.porta) << caso.nome;
    }
}

// Any text: no crash, and a port is split off only when the name is host:port again (the
// host within brackets when it has a colon, or when the name had them).
TEST(NomeDeMaquina, TextoQualquerSoSeparaONomeQueSeRefaz)
{
    std::uint32_t estado = 12345;
    const auto proximo = [&estado] {
        estado = estado * 1103515245u + 12345u;
        return estado >> 16;
    };
    const std::string alfabeto = "[]:0123456789ab.\\ ";
    for (int vez = 0; vez < 20000; ++vez) {
        std::string nome;
        for (std::uint32_t n = proximo() % 14; n > 0; --n)
            nome += alfabeto[proximo() % alfabeto.size()];
        std::string host;
        std::optional<std::uint16_t> porta;
        qk::com::SplitMachineName(nome, host, porta);
        if (!porta) {
            EXPECT_TRUE(host == nome || (nome.size() >= 2 && host == nome.substr(1, nome.size() - 2))) << nome;
            continue;
        }
        EXPECT_GT(*porta, 0) << nome;
        const std::string refeito = (nome.starts_with('[') ? "[" + host + "]" : host) + ":" + std::to_string(*porta);
        // Leading zeros of the port are the only difference allowed.
        EXPECT_EQ(nome.substr(0, nome.rfind(':')), refeito.substr(0, refeito.rfind(':'))) << nome;
        EXPECT_EQ(std::stoul(nome.substr(nome.rfind(':') + 1)), *porta) << nome;
    }
}

}   // namespace

// ---- The output files in batches -------------------------------------------------------

namespace {

namespace fs = std::filesystem;
using qk::test::CLSID_TestSaidas;
using qk::test::CLSID_TestTrechos;

// One call as the client saw it, and whether the printed report's file was still there after it.
struct Chamada {
    HRESULT hr = S_OK;
    std::int16_t retorno = 0;
    std::uint32_t erro = 0;
    std::string buffer;
    std::int32_t fim = 0;
    bool arquivo = false;
    bool operator==(const Chamada&) const = default;
};

void PrintTo(const Chamada& c, std::ostream* os)
{
    *os << "{hr " << std::hex << c.hr << std::dec << ", retorno " << c.retorno << ", erro " << c.erro << ", fim "
        << c.fim << ", arquivo " << c.arquivo << ", buffer " << c.buffer.substr(0, 12) << "...}";
}

// Runs a client's script on `gerador`: "I<n>" n calls of CopiaArquivoImpresso (lMapeamento 0),
// "M<n>" the same with lMapeamento 1, "E<n>" n calls of CopiaArqDeErroDoRlto; "*" for n: until
// an end flag (at most 5000 calls); "O" another method between them (LerArquivo).
std::vector<Chamada> Executa(IZTCPGerador* gerador, const std::string& roteiro, const fs::path& impresso)
{
    std::vector<Chamada> chamadas;
    std::istringstream passos(roteiro);
    for (std::string passo; passos >> passo;) {
        const char tipo = passo[0];
        const bool ateOFim = passo.size() > 1 && passo[1] == '*';
        const int vezes = tipo == 'O' ? 1 : ateOFim ? 5000 : std::stoi(passo.substr(1));
        for (int i = 0; i < vezes; ++i) {
            Chamada c;
            strBuffer buffer;
            std::memset(&buffer, 'x', sizeof buffer);
            c.retorno = -7;
            c.erro = 0xDEAD;
            c.fim = -7;
            if (tipo == 'O')
                c.hr = gerador->LerArquivo(&buffer);
            else if (tipo == 'E')
                c.hr = gerador->CopiaArqDeErroDoRlto(&c.retorno, &c.erro, &buffer, &c.fim);
            else
                c.hr = gerador->CopiaArquivoImpresso(&c.retorno, &c.erro, &buffer, &c.fim, tipo == 'M' ? 1 : 0);
            c.buffer = BytesOf(buffer);
            // A failed call's [out] values say nothing (in its own process the object leaves
            // them as they were; across the process they come back zeroed, batched or not).
            if (FAILED(c.hr)) {
                c.retorno = 0;
                c.erro = 0;
                c.fim = 0;
                c.buffer.clear();
            }
            c.arquivo = fs::exists(impresso);
            chamadas.push_back(c);
            if (ateOFim && c.fim != 0)
                break;
        }
    }
    return chamadas;
}

void EsperaIguais(const std::vector<Chamada>& esperadas, const std::vector<Chamada>& vistas, const std::string& roteiro)
{
    ASSERT_EQ(vistas.size(), esperadas.size()) << roteiro;
    for (std::size_t i = 0; i < esperadas.size(); ++i)
        ASSERT_EQ(vistas[i], esperadas[i]) << roteiro << ", call " << i + 1;
}

constexpr std::size_t kTrecho = 1019;

// The files of the last report as CLSID_TestSaidas reads them: printed report of 150 whole
// chunks and 500 bytes, map file of exactly 3 chunks (its end is an empty fourth), error
// report of 40 chunks and 7 bytes.
void EscreveSaidas(const fs::path& pasta)
{
    qk::test::WriteFile(pasta / "impresso.txt", qk::test::CTrechosRoteiro::Conteudo(150 * kTrecho + 500));
    std::string mapa = qk::test::CTrechosRoteiro::Conteudo(3 * kTrecho + 11).substr(11);
    qk::test::WriteFile(pasta / "mapa.txt", mapa);
    qk::test::WriteFile(pasta / "erros.err", std::string(40 * kTrecho + 7, 'e'));
}

class ComLotesTest : public ComOutOfProcessTest, public ::testing::WithParamInterface<bool> {
protected:
    ComLotesTest()
    {
        fs::create_directories(pasta_);
        setenv("QK_TEST_SAIDAS", pasta_.c_str(), 1);
        RegisterLocalServer(CLSID_TestSaidas, kServer);
        RegisterLocalServer(CLSID_TestTrechos, kServer);
    }
    ~ComLotesTest() override { unsetenv("QK_TEST_SAIDAS"); }

    bool Remoto() const { return GetParam(); }

    // The object through the transport of the test: the local socket, or TLS on the loopback
    // (the server started locally first, as a client of this machine would).
    ComPtr<IZTCPGerador> Cria(const CLSID& clsid)
    {
        HRESULT hr = E_FAIL;
        if (!Remoto()) {
            auto objeto = Create(clsid, hr);
            EXPECT_EQ(hr, S_OK);
            return objeto;
        }
        if (!tls_) {
            tls_ = ConfiguraTls(runtime_.path(), CLSID_TestSaidas, "{5C0E7A10-3B21-4F6A-9D11-0A1B2C3D4EF0}") &&
                   ConfiguraTls(runtime_.path(), CLSID_TestTrechos, "{5C0E7A10-3B21-4F6A-9D11-0A1B2C3D4EF1}");
            if (!tls_)
                return nullptr;
            // Only a server started for remote use listens for other machines.
            RegisterLocalServer(CLSID_TestSaidas, std::string(kServer) + " -Remote");
            RegisterLocalServer(CLSID_TestTrechos, std::string(kServer) + " -Remote");
            local_ = Create(clsid, hr);
            EXPECT_EQ(hr, S_OK);
        }
        std::u16string nome = u"127.0.0.2";
        COSERVERINFO servidor{0, nome.data(), nullptr, 0};
        auto objeto = Create(clsid, hr, &servidor);
        EXPECT_EQ(hr, S_OK);
        return objeto;
    }

    fs::path pasta_ = runtime_.path() / "saidas";
    bool tls_ = false;
    ComPtr<IZTCPGerador> local_;
};

// The client sees, call by call, what it sees of the object in its own process: every chunk,
// end flag, retorno, the calls after the end, the file deleted by the call that ends it and
// not before, whatever the client does between the calls.
TEST_P(ComLotesTest, EveryCallAnswersAsTheObjectItselfWould)
{
    const std::vector<std::string> roteiros = {
        "I* I2 M* M1 E* E1",    // every file to its end, and the calls after the ends
        "I40 O I* I1",          // another call in the middle gives the chunks read ahead back
        "I10 M5 I3 M*",         // the two mappings share one stream
        "I130 E3 I5 E* I*",     // the two streams interleaved
        "I149 O I1 O I1 I1",    // stopping just before the end, then the end
        "I60",                  // a client that stops halfway: the file stays
    };
    for (const auto& roteiro : roteiros) {
        EscreveSaidas(pasta_);
        std::vector<Chamada> esperadas;
        bool ficouEsperado = false;
        {
            void* itf = nullptr;
            ASSERT_EQ(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &itf), S_OK);
            ComPtr<IZTCPGerador> direto;
            direto.Attach(static_cast<IZTCPGerador*>(itf));
            qk::test::NomeiaSaidas(*static_cast<CZTCPGerador*>(direto.Get()), pasta_.string());
            esperadas = Executa(direto.Get(), roteiro, pasta_ / "impresso.txt");
        }
        ficouEsperado = fs::exists(pasta_ / "impresso.txt");

        EscreveSaidas(pasta_);
        ComPtr<IZTCPGerador> gerador = Cria(CLSID_TestSaidas);
        if (Remoto() && !tls_)
            GTEST_SKIP() << "openssl could not make the test certificates";
        ASSERT_TRUE(gerador);
        EsperaIguais(esperadas, Executa(gerador.Get(), roteiro, pasta_ / "impresso.txt"), roteiro);
        gerador.Release();
        EXPECT_EQ(fs::exists(pasta_ / "impresso.txt"), ficouEsperado) << roteiro;
    }
    // Worked out by hand for the first script: 151 chunks of the printed report, then two
    // calls that cannot open it (retorno 2, ERROR_FILE_NOT_FOUND).
    EscreveSaidas(pasta_);
    ComPtr<IZTCPGerador> gerador = Cria(CLSID_TestSaidas);
    ASSERT_TRUE(gerador);
    const auto vistas = Executa(gerador.Get(), "I* I1", pasta_ / "impresso.txt");
    ASSERT_EQ(vistas.size(), 152u);
    EXPECT_EQ(vistas[0].buffer.substr(0, 5), "abcde");
    EXPECT_EQ(vistas[149].fim, 0);
    EXPECT_TRUE(vistas[149].arquivo);
    EXPECT_EQ(vistas[150].fim, 1);
    EXPECT_FALSE(vistas[150].arquivo);
    EXPECT_EQ(vistas[150].buffer[499], qk::test::CTrechosRoteiro::Conteudo(150 * kTrecho + 500).back());
    EXPECT_EQ(vistas[150].buffer[500], '\0');
    EXPECT_EQ(vistas[151].retorno, 2);
    EXPECT_EQ(vistas[151].erro, 2u);
}

// A report of N chunks reaches the client in at most N/32 round trips (rounded up).
TEST_P(ComLotesTest, AReportOfNChunksTakesAtMostNOver32RoundTrips)
{
    EscreveSaidas(pasta_);
    ComPtr<IZTCPGerador> gerador = Cria(CLSID_TestSaidas);
    if (Remoto() && !tls_)
        GTEST_SKIP() << "openssl could not make the test certificates";
    ASSERT_TRUE(gerador);
    for (const auto& [roteiro, trechos] : std::vector<std::pair<std::string, std::uint64_t>>{
             {"I*", 151}, {"E*", 41}}) {
        const std::uint64_t antes = qk::com::RemoteCallsSent();
        const auto vistas = Executa(gerador.Get(), roteiro, pasta_ / "impresso.txt");
        const std::uint64_t idas = qk::com::RemoteCallsSent() - antes;
        EXPECT_EQ(vistas.size(), trechos) << roteiro;
        EXPECT_LE(idas, (trechos + 31) / 32) << roteiro;
        EXPECT_GE(idas, 2u) << roteiro << ": the call that ends the file goes alone";
    }
    // A larger report, many batches long: 2,000 whole chunks and one byte, 2,001 calls.
    const std::string grande = qk::test::CTrechosRoteiro::Conteudo(2000 * kTrecho + 1);
    qk::test::WriteFile(pasta_ / "impresso.txt", grande);
    const std::uint64_t antes = qk::com::RemoteCallsSent();
    const auto vistas = Executa(gerador.Get(), "I*", pasta_ / "impresso.txt");
    const std::uint64_t idas = qk::com::RemoteCallsSent() - antes;
    ASSERT_EQ(vistas.size(), 2001u);
    EXPECT_LE(idas, 63u);   // (2,001 + 31) / 32
    std::string recebido;
    for (const Chamada& c : vistas)
        recebido += c.buffer.substr(0, c.fim ? 1 : kTrecho);
    EXPECT_EQ(recebido, grande);
    EXPECT_EQ(vistas.back().fim, 1);
    EXPECT_FALSE(vistas.back().arquivo);
}

// A call that fails in the middle of a batch reaches the client in its place; the calls after
// it are the object's own again, and no call is run ahead past it.
TEST_P(ComLotesTest, AFailureInTheMiddleOfABatchComesInItsPlace)
{
    struct Caso {
        std::uint32_t falha;   // the call that fails
        const char* roteiro;
    };
    for (const Caso caso : {Caso{20, "I* I1"}, Caso{1, "I3 O I*"}, Caso{129, "I* I1"}, Caso{30, "I25 O I*"}}) {
        strBuffer configuracao{};
        std::snprintf(configuracao.sBuffer1, sizeof configuracao.sBuffer1, "%zu %u %08X", 50 * kTrecho + 10,
                      caso.falha, static_cast<unsigned>(E_FAIL));
        const std::string nome = std::string(caso.roteiro) + " failing at " + std::to_string(caso.falha);
        // The object's calls, less those given back: the same as the client's own.
        const auto executadas = [](IZTCPGerador* g) {
            strBuffer b{};
            EXPECT_EQ(g->LerArquivo(&b), S_OK);
            return std::string(b.sBuffer1);
        };

        auto direto = qk::com::MakeComObject<qk::test::CTrechosRoteiro>();
        ASSERT_EQ(direto->GravarArquivo(configuracao), S_OK);
        const auto esperadas = Executa(direto.Get(), caso.roteiro, pasta_ / "nenhum");
        const std::string esperadasExecutadas = executadas(direto.Get());

        ComPtr<IZTCPGerador> gerador = Cria(CLSID_TestTrechos);
        if (Remoto() && !tls_)
            GTEST_SKIP() << "openssl could not make the test certificates";
        ASSERT_TRUE(gerador);
        ASSERT_EQ(gerador->GravarArquivo(configuracao), S_OK);
        EsperaIguais(esperadas, Executa(gerador.Get(), caso.roteiro, pasta_ / "nenhum"), nome);
        EXPECT_EQ(executadas(gerador.Get()), esperadasExecutadas) << nome;
    }
    // By hand: 50 whole chunks and 10 bytes, the 20th call failing: 51 chunks and the failure.
    auto direto = qk::com::MakeComObject<qk::test::CTrechosRoteiro>();
    strBuffer configuracao{};
    std::snprintf(configuracao.sBuffer1, sizeof configuracao.sBuffer1, "%zu 20 80004005", 50 * kTrecho + 10);
    ComPtr<IZTCPGerador> gerador = Cria(CLSID_TestTrechos);
    ASSERT_TRUE(gerador);
    ASSERT_EQ(gerador->GravarArquivo(configuracao), S_OK);
    const auto vistas = Executa(gerador.Get(), "I*", pasta_ / "nenhum");
    ASSERT_EQ(vistas.size(), 52u);
    EXPECT_EQ(vistas[19].hr, E_FAIL);
    EXPECT_EQ(vistas[18].hr, S_OK);
    // The call after the failure gives the 20th chunk: the failed one read nothing.
    EXPECT_EQ(vistas[20].buffer.substr(0, 3), qk::test::CTrechosRoteiro::Conteudo(20 * kTrecho).substr(19 * kTrecho, 3));
    EXPECT_EQ(vistas[51].fim, 1);
}

INSTANTIATE_TEST_SUITE_P(Transportes, ComLotesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GrpcTls" : "SocketLocal"; });

}   // namespace
