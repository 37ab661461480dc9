// The test server program (ComTestServer.h tells what it serves and records).
#include "tests/platform/comserver/ComTestServer.h"

#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "platform/com/Com.h"
#include "platform/com/ServerCommandLine.h"
#include "platform/win/MessageQueue.h"
#include "tests/platform/comserver/EcoGerador.h"
#include "tests/platform/comserver/TrechosRoteiro.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

using qk::test::RecordServerEvent;

// One class factory for all the served classes: the function given at construction decides what
// CreateInstance makes.
class CFabrica final : public qk::com::ComObject<CFabrica, IClassFactory> {
public:
    using Make = HRESULT (*)(REFIID riid, void** ppv);
    explicit CFabrica(Make make) : make_(make) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        // *ppv is cleared before aggregation is refused, so a caller that passes an outer object
        // gets null with the error.
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        return outer ? CLASS_E_NOAGGREGATION : make_(riid, ppv);
    }
    HRESULT LockServer(BOOL lock) override
    {
        // CEcoGerador objects move this same process count, so a lock held here keeps the release
        // of the last one from reaching zero and ending the program.
        if (lock)
            CoAddRefServerProcess();
        else
            CoReleaseServerProcess();
        return S_OK;
    }

private:
    Make make_;
};

HRESULT MakeEco(REFIID riid, void** ppv)
{
    return qk::com::CreateInstanceOf<qk::test::CEcoGerador>(nullptr, riid, ppv);
}

HRESULT MakeTrechos(REFIID riid, void** ppv)
{
    return qk::com::CreateInstanceOf<qk::test::CTrechosRoteiro>(nullptr, riid, ppv);
}

HRESULT MakeSaidas(REFIID riid, void** ppv)
{
    void* itf = nullptr;
    const HRESULT hr = CZTCPGerador::CreateInstance(IID_IZTCPGerador, &itf);
    if (FAILED(hr))
        return hr;
    // The void pointer holds an IZTCPGerador, so it goes back to that type before the cast down to
    // the class; a direct cast would skip any base offset.
    auto* gerador = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(itf));
    const char* pasta = std::getenv("QK_TEST_SAIDAS");
    qk::test::NomeiaSaidas(*gerador, pasta ? pasta : ".");
    // QueryInterface takes the caller's reference and Release drops the one from creation. If riid
    // is not supported, that Release is the last and the object goes away here.
    const HRESULT resultado = gerador->QueryInterface(riid, ppv);
    gerador->Release();
    return resultado;
}

// The cast makes failures print as unsigned: E_NOINTERFACE gives "80004002", S_OK "00000000".
std::string Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(hr));
    return text;
}

// Registers the four classes, runs the message loop until a quit message, then revokes them.
// contexto applies to all but CLSID_TestGerador, which stays local.
int Serve(DWORD contexto)
{
    RecordServerEvent("start " + std::to_string(::getpid()));
    CoInitialize(nullptr);
    const auto gerador = qk::com::MakeComObject<CFabrica>(&CZTCPGerador::CreateInstance);
    const auto eco = qk::com::MakeComObject<CFabrica>(&MakeEco);
    DWORD geradorCookie = 0;
    DWORD ecoCookie = 0;
    const HRESULT geradorHr = CoRegisterClassObject(qk::test::CLSID_TestGerador, gerador.Get(), CLSCTX_LOCAL_SERVER,
                                                    REGCLS_MULTIPLEUSE, &geradorCookie);
    const HRESULT ecoHr =
        CoRegisterClassObject(qk::test::CLSID_TestEco, eco.Get(), contexto, REGCLS_MULTIPLEUSE, &ecoCookie);
    RecordServerEvent("register " + Hex(geradorHr) + " " + Hex(ecoHr));
    // Classes of the batch tests, not in the event of the first two.
    const auto saidas = qk::com::MakeComObject<CFabrica>(&MakeSaidas);
    const auto trechos = qk::com::MakeComObject<CFabrica>(&MakeTrechos);
    DWORD saidasCookie = 0;
    DWORD trechosCookie = 0;
    const bool saidasOk = SUCCEEDED(CoRegisterClassObject(qk::test::CLSID_TestSaidas, saidas.Get(),
                                                          contexto, REGCLS_MULTIPLEUSE, &saidasCookie));
    const bool trechosOk = SUCCEEDED(CoRegisterClassObject(qk::test::CLSID_TestTrechos, trechos.Get(),
                                                           contexto, REGCLS_MULTIPLEUSE, &trechosCookie));

    MSG msg;
    // GetMessage gives 0 for the quit message, which CEcoGerador's destructor posts, and -1 on an
    // error; both end the loop.
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // A cookie is only meaningful if its registration succeeded, so each result is checked; one
    // failed class doesn't stop the others from being served.
    if (SUCCEEDED(geradorHr))
        CoRevokeClassObject(geradorCookie);
    if (SUCCEEDED(ecoHr))
        CoRevokeClassObject(ecoCookie);
    if (saidasOk)
        CoRevokeClassObject(saidasCookie);
    if (trechosOk)
        CoRevokeClassObject(trechosCookie);
    CoUninitialize();
    RecordServerEvent("exit");
    return 0;
}

// A client that creates an object, calls it and vanishes without releasing it.
int Abandon()
{
    // The exit status tells the starter how far it got: 2 if no object was created, 3 if the call
    // failed, 0 if it succeeded.
    IZTCPGerador* eco = nullptr;
    if (FAILED(CoCreateInstance(qk::test::CLSID_TestEco, nullptr, CLSCTX_LOCAL_SERVER, IID_IZTCPGerador,
                                reinterpret_cast<void**>(&eco))))
        ::_exit(2);
    strBuffer buffer{};
    std::strcpy(buffer.sBuffer1, "abandonado");
    ::_exit(SUCCEEDED(eco->GravarArquivo(buffer)) ? 0 : 3);
}

}   // namespace

int main(int argc, char** argv)
{
    // Only the first argument can choose the client role. Otherwise the arguments are joined back
    // into one line, as AsksForRemoteUse takes it.
    if (argc > 1 && std::strcmp(argv[1], "--abandon") == 0)
        return Abandon();
    const std::string linha = qk::com::JoinCommandLine(argc, argv);
    return Serve(qk::com::AsksForRemoteUse(linha.c_str()) ? CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER
                                                          : CLSCTX_LOCAL_SERVER);
}
