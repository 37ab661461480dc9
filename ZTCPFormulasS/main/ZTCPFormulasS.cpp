// The formula store program ZTCPFormulasS: serves the class ZTCPFormulas out of process.
//
//   ZTCPFormulasS -RegServer     writes the program's entries into the registry (the
//                                application, the class with LocalServer32 = this program's
//                                absolute path, the type library) and ends with the result
//                                (exit status 0, or the failure's low byte)
//   ZTCPFormulasS -UnregServer   removes them and ends with the result
//   ZTCPFormulasS -Embedding     (how COM starts it; any other line too) serves its clients
//                                on the main thread and ends as soon as its last object and
//                                lock are gone (or after 5 s when no object ever came)
//                                (started by COM: at nice 0, whatever its starter's nice
//                                value, where the system lets it come back)
#include "idl/formulas/IZTCPFormulas.h"
#include "ZTCPFormulasS/ScriptsRegistro.h"
#include "ZTCPFormulasS/ZTCPFormulas.h"
#include "framework/QKComSecurity.h"
#include "platform/win/Process.h"
#include "platform/com/Com.h"
#include "platform/com/ComModule.h"
#include "platform/com/ComObject.h"
#include "platform/com/ServerCommandLine.h"
#include "platform/win/Hooks.h"
#include "platform/win/MessageQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace {

// The store's module: when the last object or lock goes, the class object stops taking new
// clients (they start a new server) and the main thread quits its loop at once. A server
// started for a client that gave up before creating its object would wait for a release
// that never comes: with no object at all for `espera` from its start, it ends the same way.
class CModuloFormulas final : public qk::com::CComModule {
public:
    CModuloFormulas(DWORD mainThreadId, std::chrono::milliseconds espera) : dwThreadID_(mainThreadId)
    {
        vigia_ = std::jthread([this, espera](std::stop_token parar) {
            std::unique_lock trava(mutex_);
            if (!evento_.wait_for(trava, parar, espera, [this] { return houveObjeto_; }) && !parar.stop_requested())
                qk::platform::PostThreadTask(dwThreadID_, [this] {
                    if (GetLockCount() == 0)
                        Encerra();
                });
        });
    }

    LONG Lock() override
    {
        {
            std::lock_guard trava(mutex_);
            houveObjeto_ = true;
        }
        evento_.notify_all();
        return CComModule::Lock();
    }

    LONG Unlock() override
    {
        const LONG restantes = CComModule::Unlock();
        if (restantes == 0)
            Encerra();
        return restantes;
    }

private:
    void Encerra()
    {
        if (SUCCEEDED(CoSuspendClassObjects()))
            PostThreadMessage(dwThreadID_, WM_QUIT, 0, 0);
    }

    const DWORD dwThreadID_;
    std::mutex mutex_;
    std::condition_variable_any evento_;
    bool houveObjeto_ = false;
    std::jthread vigia_;   // the last member: it ends before what it uses goes
};

}   // namespace

int main(int argc, char** argv)
{
    // Standard input, output and error are never a file this program opens.
    qk::platform::OpenNullOnClosedStandardDescriptors();
    const std::string linha = qk::com::JoinCommandLine(argc, argv);
    // Started for a client: at the normal priority, whatever the client's, before any thread.
    if (const std::string prioridade = qk::com::ServeAtNormalPriority(linha.c_str()); !prioridade.empty())
        std::fputs(("ZTCPFormulasS: " + qk::platform::Latin1ToUtf8(prioridade) + "\n").c_str(), stderr);
    CoInitialize(nullptr);

    CModuloFormulas modulo(GetCurrentThreadId(),
                           qk::com::TimeFromEnvironment("QK_FORMULAS_IDLE_MS", std::chrono::milliseconds(5000)));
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
