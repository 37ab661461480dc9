// The formula store program: its registration switches and its life as a server started by
// COM (creation on demand, calls across the process, the end at the last release).
#include "idl/formulas/IZTCPFormulas.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/win/Bstr.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/RegistroTeste.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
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

// The path comes from the build; registration must write this same path under LocalServer32.
const std::string kPrograma = QK_ZTCPFORMULASS;
const std::string kClsid = "{18717CFD-DFA3-11D3-B103-00D0092E5740}";
const std::string kAppId = "{A8DB94C2-DFDC-11D3-B103-00D0092E5740}";

// Each test runs the real program as a separate process. Servidores gives the process ids, by
// which the tests count the servers and watch them end.
class ZTCPFormulasSProcessoTest : public ::testing::Test {
protected:
    std::vector<pid_t> Servidores() const { return ambiente_.Servidores(); }

    // HKLM "SOFTWARE\QK Sistemas\Empresas\<empresa>", value "CP": the company's data folder.
    static void RegistraEmpresa(const std::string& empresa, const std::string& pasta)
    {
        // The ASSERT macros return from this helper alone, so a failure here is recorded but the
        // calling test goes on.
        HKEY chave = nullptr;
        const std::string caminho = "SOFTWARE\\QK Sistemas\\Empresas\\" + empresa;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, caminho.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &chave, nullptr),
                  ERROR_SUCCESS);
        // The size counts the terminating NUL, as REG_SZ data requires.
        ASSERT_EQ(RegSetValueEx(chave, "CP", 0, REG_SZ, reinterpret_cast<const BYTE*>(pasta.c_str()),
                                static_cast<DWORD>(pasta.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(chave);
    }

    // Asks for a local server only, so the object lives in another process and calls on it cross
    // over. The result goes out through hr for the test to assert; on failure the pointer returned
    // is empty.
    static ComPtr<IZTCPFormulas> Cria(HRESULT& hr)
    {
        ComPtr<IZTCPFormulas> objeto;
        hr = CoCreateInstance(CLSID_ZTCPFormulas, nullptr, CLSCTX_LOCAL_SERVER, IID_IZTCPFormulas,
                              objeto.ReleaseAndGetVoidAddress());
        return objeto;
    }

    qk::test::AmbienteServidor ambiente_{kPrograma};
};

TEST_F(ZTCPFormulasSProcessoTest, RegistraEDesregistraAsEntradas)
{
    // The tests spell the switches /REGSERVER, -RegServer and -unregserver: slash or dash and
    // either case must be accepted.
    ASSERT_EQ(ExecutaPrograma(kPrograma, {"/REGSERVER"}), 0);
    const std::string classe = "CLSID\\" + kClsid;
    EXPECT_EQ(ValorHKCR("AppID\\" + kAppId), "ZTCPFormulasS");
    EXPECT_EQ(ValorHKCR("AppID\\ZTCPFormulasS.EXE", "AppID"), kAppId);
    EXPECT_EQ(ValorHKCR("ZTCPFormulasS.ZTCPFormulas.1\\CLSID"), kClsid);
    // The name without a version leads to the versioned one through CurVer and has no CLSID key of
    // its own.
    EXPECT_EQ(ValorHKCR("ZTCPFormulasS.ZTCPFormulas\\CurVer"), "ZTCPFormulasS.ZTCPFormulas.1");
    EXPECT_FALSE(ExisteHKCR("ZTCPFormulasS.ZTCPFormulas\\CLSID"));
    EXPECT_EQ(ValorHKCR(classe), "ZTCPFormulas Class");
    EXPECT_EQ(ValorHKCR(classe + "\\ProgID"), "ZTCPFormulasS.ZTCPFormulas.1");
    EXPECT_EQ(ValorHKCR(classe + "\\LocalServer32"), kPrograma);
    EXPECT_EQ(ValorHKCR(classe, "AppID"), kAppId);
    // The library is registered, but the class has no key that points to it.
    EXPECT_FALSE(ExisteHKCR(classe + "\\TypeLib"));
    EXPECT_EQ(ValorHKCR("TypeLib\\{A8DB94C1-DFDC-11D3-B103-00D0092E5740}\\1.0"),
              "ZTCPFormulasS 1.0 Type Library");

    ASSERT_EQ(ExecutaPrograma(kPrograma, {"-unregserver"}), 0);
    EXPECT_FALSE(ExisteHKCR(classe));
    EXPECT_FALSE(ExisteHKCR("AppID\\" + kAppId));
    EXPECT_FALSE(ExisteHKCR("ZTCPFormulasS.ZTCPFormulas"));
    // The parent keys are shared with other classes, so unregistering must remove its own entries
    // and leave these.
    EXPECT_TRUE(ExisteHKCR("CLSID"));
    EXPECT_TRUE(ExisteHKCR("AppID"));
}

// Started for a client that gave up before creating its object: with no release ever to
// end it, the server ends after the idle time all the same.
TEST_F(ZTCPFormulasSProcessoTest, SemNenhumObjetoAcabaDepoisDoTempoOcioso)
{
    // Set before the server starts, so that it can find the value in its environment. It is unset
    // again before the first assertion on the result, which could leave the test early.
    setenv("QK_FORMULAS_IDLE_MS", "1500", 1);
    ASSERT_EQ(ExecutaPrograma(kPrograma, {"-RegServer"}), 0);
    const auto vida = qk::test::VidaSemCliente(kPrograma);
    unsetenv("QK_FORMULAS_IDLE_MS");
    ASSERT_TRUE(vida.has_value()) << "still serving after 15 s";
    // Only the lower bound is exact; how long the end takes after that depends on the machine's
    // load.
    EXPECT_GE(*vida, 1500ms) << "ended before its idle time";
}

TEST_F(ZTCPFormulasSProcessoTest, CriadoSobDemandaServeEAcabaNaUltimaLiberacao)
{
    qk::test::TempDir dados;
    // The company's folder must be in the registry before Inicializa and Abrir look for the files.
    RegistraEmpresa("ACME", dados.str());
    ASSERT_EQ(ExecutaPrograma(kPrograma, {"-RegServer"}), 0);

    HRESULT hr = E_FAIL;
    ComPtr<IZTCPFormulas> formulas = Cria(hr);
    ASSERT_EQ(hr, S_OK);
    // The creation must have started exactly one server; its id is kept to recognise its end and
    // to tell it from the next one.
    ASSERT_EQ(Servidores().size(), 1u);
    const pid_t servidor = Servidores()[0];

    std::int16_t retorno = -1;
    std::uint32_t erro = 99;
    const std::string empresa = "ACME";
    qk::Bstr bstr;
    // Packs the four bytes of the name as they are, without widening them to 16-bit characters.
    bstr.Attach(SysAllocStringByteLen(empresa.data(), static_cast<UINT>(empresa.size())));
    ASSERT_EQ(formulas->Inicializa(&retorno, bstr, 7, 1), S_OK);
    ASSERT_EQ(retorno, 0);
    ASSERT_EQ(formulas->Abrir(&retorno, &erro), S_OK);
    ASSERT_EQ(retorno, 0);
    LEE_ZTEFFORMULA formula{};
    formula.codfor = 12;
    std::strcpy(formula.descri, "Doze");
    std::strcpy(formula.formul, "A*2");
    // SetarEstrutura hands over the formula and GravarNovo then stores it, so the order of the two
    // calls matters.
    ASSERT_EQ(formulas->SetarEstrutura(&retorno, &erro, &formula), S_OK);
    ASSERT_EQ(formulas->GravarNovo(&retorno, &erro), S_OK);
    ASSERT_EQ(retorno, 0);
    std::int32_t quantidade = -1;
    ASSERT_EQ(formulas->GetNumeroRegistros(&retorno, &erro, &quantidade), S_OK);
    EXPECT_EQ(quantidade, 1);
    LEE_ZTEFFORMULA_Pes1 chave{12};
    ASSERT_EQ(formulas->LerFormula(&retorno, &erro, &chave), S_OK);
    // Starts from zeros, so the code and texts checked below must have come back from the server.
    LEE_ZTEFFORMULA lida{};
    ASSERT_EQ(formulas->RecuperarEstrutura(&retorno, &erro, &lida), S_OK);
    EXPECT_EQ(lida.codfor, 12);
    EXPECT_STREQ(lida.formul, "A*2");
    EXPECT_STREQ(lida.descri, "Doze");
    ASSERT_EQ(formulas->Fechar(&retorno, &erro), S_OK);

    // No idle time: the last release ends the server at once.
    formulas = nullptr;
    // Fechar has closed the files, but the process stays until its last object is released. The
    // end is polled because it happens in another process, a little after the release.
    EXPECT_TRUE(EsperaAte([&] { return !Vivo(servidor); }, 3s));

    // A new creation starts a new server.
    formulas = Cria(hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(Servidores().size(), 1u);
    // A different process id shows that the creation was not served by the old process.
    EXPECT_NE(Servidores()[0], servidor);
}

TEST_F(ZTCPFormulasSProcessoTest, UmClienteQueMorreComObjetosNaoMantemOServidor)
{
    ASSERT_EQ(ExecutaPrograma(kPrograma, {"-RegServer"}), 0);
    // The client dies holding its object.
    ASSERT_EQ(qk::test::ExecutaEmFilho([] {
        // A raw pointer, not a ComPtr, so nothing releases the object when the function returns.
        IZTCPFormulas* objeto = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ZTCPFormulas, nullptr, CLSCTX_LOCAL_SERVER, IID_IZTCPFormulas,
                                    reinterpret_cast<void**>(&objeto))))
            return 2;
        std::int16_t retorno = -1;
        std::uint32_t erro = 0;
        // Fechar succeeds even though nothing was opened, so it serves to prove that the object
        // answers. The exit codes 2 and 3 tell a failed creation from a failed call.
        return (SUCCEEDED(objeto->Fechar(&retorno, &erro)) ? 0 : 3);   // dies holding the object
    }),
              0);
    // Its object is released with its session, and the store ends at once.
    EXPECT_TRUE(EsperaAte([&] { return Servidores().empty(); }, 5s));
}

}   // namespace
