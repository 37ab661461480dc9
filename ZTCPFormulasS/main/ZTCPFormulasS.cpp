// The formula store program ZTCPFormulasS: serves the class ZTCPFormulas out of process.
//
//   ZTCPFormulasS -RegServer     writes the program's entries into the registry (the
//                                application, the class with LocalServer32 = this program's
//                                absolute path, the type library) and ends with the result
//                                (exit status 0, or the failure's low byte)
//   ZTCPFormulasS -UnregServer   removes them and ends with the result
//   ZTCPFormulasS -Embedding     (how COM starts it; any other line too) serves its clients
//                                on the main thread and ends as soon as its last object and
//                                lock are gone
#include "idl/formulas/IZTCPFormulas.h"
#include "ZTCPFormulasS/ScriptsRegistro.h"
#include "ZTCPFormulasS/ZTCPFormulas.h"
#include "framework/QKComSecurity.h"
#include "platform/com/Com.h"
#include "platform/com/ComModule.h"
#include "platform/com/ComObject.h"
#include "platform/com/ServerCommandLine.h"
#include "platform/win/MessageQueue.h"

#include <string>

namespace {

// The store's module: when the last object or lock goes, the class object stops taking new
// clients (they start a new server) and the main thread quits its loop at once.
class CModuloFormulas final : public qk::com::CComModule {
public:
    explicit CModuloFormulas(DWORD mainThreadId) : dwThreadID_(mainThreadId) {}

    LONG Unlock() override
    {
        const LONG restantes = CComModule::Unlock();
        if (restantes == 0 && SUCCEEDED(CoSuspendClassObjects()))
            PostThreadMessage(dwThreadID_, WM_QUIT, 0, 0);
        return restantes;
    }

private:
    const DWORD dwThreadID_;
};

}   // namespace

int main(int argc, char** argv)
{
    const std::string linha = qk::com::JoinCommandLine(argc, argv);
    CoInitialize(nullptr);

    CModuloFormulas modulo(GetCurrentThreadId());
    qk::com::SetModule(&modulo);
    qk::platform::EnsureMessageQueue();

    QKInitializeComSecurity();

    const HRESULT resultado = qk::com::RunServerCommand(
        linha.c_str(),
        {ztcpformulass::kScriptAplicacao, ztcpformulass::kScriptClasse, ztcpformulass::kScriptBiblioteca}, [] {
            const auto fabrica = qk::com::MakeModuleClassFactory([](REFIID riid, void** ppv) {
                return qk::com::CreateInstanceOf<CZTCPFormulas>(nullptr, riid, ppv);
            });
            return qk::com::ServeClassObject(CLSID_ZTCPFormulas, fabrica.Get());
        });

    qk::com::SetModule(nullptr);
    CoUninitialize();
    return qk::com::ExitCodeOf(resultado);
}
