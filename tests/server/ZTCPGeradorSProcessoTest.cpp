// The report server program: its registration switches and its life as a server started
// by COM (creation on demand, calls, the idle end after the last release).
#include "idl/gerador/IZTCPGerador.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/RegistroTeste.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using qk::test::CriaHKCR;
using qk::test::ExisteHKCR;
using qk::test::ValorHKCR;
using namespace std::chrono_literals;
using qk::com::ComPtr;
using qk::test::EsperaAte;
using qk::test::ExecutaPrograma;
using qk::test::Vivo;

const std::string kPrograma = QK_ZTCPGERADORS;
const std::string kClsid = "{D1B148F2-DA56-11D3-B0FA-00D0092E5740}";
const std::string kAppId = "{D1B148E5-DA56-11D3-B0FA-00D0092E5740}";
const std::string kTypeLib = "{D1B148E4-DA56-11D3-B0FA-00D0092E5740}";

class ZTCPGeradorSProcessoTest : public ::testing::Test {
protected:
    ZTCPGeradorSProcessoTest()
    {
        setenv("QK_GERADOR_IDLE_MS", "1500", 1);
        setenv("QK_GERADOR_PAUSE_MS", "100", 1);
    }
    ~ZTCPGeradorSProcessoTest() override
    {
        unsetenv("QK_GERADOR_IDLE_MS");
        unsetenv("QK_GERADOR_PAUSE_MS");
    }

    std::vector<pid_t> Servidores() const { return ambiente_.Servidores(); }

    static ComPtr<IZTCPGerador> Cria(HRESULT& hr)
    {
        ComPtr<IZTCPGerador> objeto;
        hr = CoCreateInstance(CLSID_ZTCPGerador, nullptr, CLSCTX_LOCAL_SERVER, IID_IZTCPGerador,
                              objeto.ReleaseAndGetVoidAddress());
        return objeto;
    }

    qk::test::AmbienteServidor ambiente_{kPrograma};
};

struct Registro {
    const char* linha;
};
void PrintTo(const Registro& r, std::ostream* os)
{
    *os << r.linha;
}

class RegistroPorLinha : public ZTCPGeradorSProcessoTest, public ::testing::WithParamInterface<Registro> {};

TEST_P(RegistroPorLinha, RegistraEDesregistraAsEntradas)
{
    // A class of another program under CLSID, and the AppID branch, stay.
    CriaHKCR("CLSID\\{00000000-1111-2222-3333-444444444444}");
    ASSERT_EQ(ExecutaPrograma(kPrograma, {GetParam().linha}), 0);

    EXPECT_EQ(ValorHKCR("AppID\\" + kAppId), "ZTCPGeradorS");
    EXPECT_EQ(ValorHKCR("AppID\\ZTCPGeradorS.EXE", "AppID"), kAppId);
    EXPECT_EQ(ValorHKCR("ZTCPGeradorS.ZTCPGerador.1"), "ZTCPGerador Class");
    EXPECT_EQ(ValorHKCR("ZTCPGeradorS.ZTCPGerador.1\\CLSID"), kClsid);
    EXPECT_EQ(ValorHKCR("ZTCPGeradorS.ZTCPGerador\\CLSID"), kClsid);
    EXPECT_EQ(ValorHKCR("ZTCPGeradorS.ZTCPGerador\\CurVer"), "ZTCPGeradorS.ZTCPGerador.1");
    const std::string classe = "CLSID\\" + kClsid;
    EXPECT_EQ(ValorHKCR(classe), "ZTCPGerador Class");
    EXPECT_EQ(ValorHKCR(classe + "\\ProgID"), "ZTCPGeradorS.ZTCPGerador.1");
    EXPECT_EQ(ValorHKCR(classe + "\\VersionIndependentProgID"), "ZTCPGeradorS.ZTCPGerador");
    EXPECT_EQ(ValorHKCR(classe + "\\LocalServer32"), kPrograma);
    EXPECT_EQ(ValorHKCR(classe + "\\TypeLib"), kTypeLib);
    EXPECT_EQ(ValorHKCR(classe, "AppID"), kAppId);
    EXPECT_EQ(ValorHKCR("TypeLib\\" + kTypeLib + "\\1.0"), "ZTCPGeradorS 1.0 Type Library");
    EXPECT_EQ(ValorHKCR("Interface\\{D1B148F1-DA56-11D3-B0FA-00D0092E5740}"), "IZTCPGerador Interface");

    // Unregistration removes them all, with the branches above them left.
    ASSERT_EQ(ExecutaPrograma(kPrograma, {"-UnregServer"}), 0);
    for (const std::string& chave : {"AppID\\" + kAppId, std::string("AppID\\ZTCPGeradorS.EXE"), classe,
                                    std::string("ZTCPGeradorS.ZTCPGerador"),
                                    std::string("ZTCPGeradorS.ZTCPGerador.1"), "TypeLib\\" + kTypeLib})
        EXPECT_FALSE(ExisteHKCR(chave)) << chave;
    EXPECT_TRUE(ExisteHKCR("AppID"));
    EXPECT_TRUE(ExisteHKCR("CLSID\\{00000000-1111-2222-3333-444444444444}"));
}

INSTANTIATE_TEST_SUITE_P(Linhas, RegistroPorLinha,
                         ::testing::Values(Registro{"-RegServer"}, Registro{"/regserver"}, Registro{"-REGSERVER"},
                                           // Only the last switch can match.
                                           Registro{"-UnregServer -RegServer"}));

TEST_F(ZTCPGeradorSProcessoTest, UmaChaveSeguidaDeMaisTextoServeEmVezDeRegistrar)
{
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::execl(kPrograma.c_str(), kPrograma.c_str(), "-RegServer", "agora", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(filho, 0);
    // Serving: it waits for clients instead of ending.
    std::this_thread::sleep_for(700ms);
    int estado = 0;
    EXPECT_EQ(::waitpid(filho, &estado, WNOHANG), 0);
    EXPECT_FALSE(ExisteHKCR("CLSID\\" + kClsid));
    ::kill(filho, SIGKILL);
    ::waitpid(filho, &estado, 0);
}

// Started for a client that gave up before creating its object: the server ends after the
// idle time all the same.
TEST_F(ZTCPGeradorSProcessoTest, SemNenhumObjetoAcabaDepoisDoTempoOcioso)
{
    ASSERT_EQ(ExecutaPrograma(kPrograma, {"-RegServer"}), 0);
    const auto vida = qk::test::VidaSemCliente(kPrograma);
    ASSERT_TRUE(vida.has_value()) << "still serving after 15 s";
    EXPECT_GE(*vida, 1500ms) << "ended before its idle time";
}

TEST_F(ZTCPGeradorSProcessoTest, CriadoSobDemandaServeEAcabaDepoisDoTempoOcioso)
{
    ASSERT_EQ(ExecutaPrograma(kPrograma, {"-RegServer"}), 0);

    HRESULT hr = E_FAIL;
    ComPtr<IZTCPGerador> gerador = Cria(hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(Servidores().size(), 1u);
    const pid_t servidor = Servidores()[0];

    EXPECT_EQ(gerador->Inicializa(), S_OK);
    std::uint32_t ids[] = {10, 11, 12};
    EXPECT_EQ(gerador->SetPonteiros(3, 3, ids), S_OK);
    std::int32_t ok = -1;
    char mensagem[256] = {};
    DEF_PARAMETROS_DIALOGO parametros{};
    DEF_RELATORIOS relatorio{};
    // With no company the road answers 19899 at once.
    EXPECT_EQ(gerador->ImprimirRelatorio(&parametros, &relatorio, &ok, mensagem), 19899);

    // A second object comes from the same server; releasing one keeps the server.
    ComPtr<IZTCPGerador> outro = Cria(hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(Servidores(), std::vector<pid_t>{servidor});
    outro = nullptr;

    // The last release: the server waits the idle time (1500 ms here), then ends.
    gerador = nullptr;
    const auto liberado = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(900ms);
    EXPECT_TRUE(Vivo(servidor)) << "ended before its idle time";
    ASSERT_TRUE(EsperaAte([&] { return !Vivo(servidor); }, 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - liberado, 1500ms);
}

TEST_F(ZTCPGeradorSProcessoTest, UmObjetoNovoNoTempoOciosoRecomecaAEspera)
{
    ASSERT_EQ(ExecutaPrograma(kPrograma, {"-RegServer"}), 0);
    HRESULT hr = E_FAIL;
    ComPtr<IZTCPGerador> gerador = Cria(hr);
    ASSERT_EQ(hr, S_OK);
    const pid_t servidor = Servidores().at(0);
    gerador = nullptr;

    // 900 ms after the release a new object comes from the same server.
    std::this_thread::sleep_for(900ms);
    gerador = Cria(hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(Servidores(), std::vector<pid_t>{servidor});
    EXPECT_EQ(gerador->Inicializa(), S_OK);
    gerador = nullptr;
    const auto liberado = std::chrono::steady_clock::now();
    // The 1500 ms start again from this release.
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(Vivo(servidor));
    ASSERT_TRUE(EsperaAte([&] { return !Vivo(servidor); }, 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - liberado, 1500ms);
}

TEST_F(ZTCPGeradorSProcessoTest, UmClienteQueMorreComObjetosNaoMantemOServidor)
{
    ASSERT_EQ(ExecutaPrograma(kPrograma, {"-RegServer"}), 0);
    // The client dies holding its object.
    ASSERT_EQ(qk::test::ExecutaEmFilho([] {
        IZTCPGerador* objeto = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ZTCPGerador, nullptr, CLSCTX_LOCAL_SERVER, IID_IZTCPGerador,
                                    reinterpret_cast<void**>(&objeto))))
            return 2;
        return (SUCCEEDED(objeto->Inicializa()) ? 0 : 3);   // dies holding the object
    }),
              0);
    const auto servidores = Servidores();
    ASSERT_EQ(servidores.size(), 1u);
    EXPECT_TRUE(EsperaAte([&] { return !Vivo(servidores[0]); }, 10s));
}

}   // namespace
