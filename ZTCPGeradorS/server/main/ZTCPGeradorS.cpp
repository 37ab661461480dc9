// The report server program ZTCPGeradorS: serves the class ZTCPGerador out of process.
//
//   ZTCPGeradorS -RegServer     writes the program's entries into the registry (the
//                               application, the class with LocalServer32 = this program's
//                               absolute path, the type library) and ends with the result (exit
//                               status 0, or the failure's low byte)
//   ZTCPGeradorS -UnregServer   removes them and ends with the result
//   ZTCPGeradorS -Embedding     (how COM starts it; any other line too) serves its clients
//                               on the main thread and ends 5000 ms after its last object
//                               and lock are gone, after a pause of 1000 ms
//
// The two times can be shortened for tests by the environment: QK_GERADOR_IDLE_MS (the idle
// time) and QK_GERADOR_PAUSE_MS (the pause after the class object is revoked), each a count
// of milliseconds.
#include "ZTCPGeradorS/ScriptsRegistro.h"
#include "idl/gerador/IZTCPGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "ZTCPGeradorS/print/DiarioArquivos.h"
#include "ZTCPGeradorS/server/main/ExeModule.h"
#include "platform/com/transport/Transport.h"
#include "framework/QKComSecurity.h"
#include "platform/com/Com.h"
#include "platform/com/ComModule.h"
#include "platform/com/ServerCommandLine.h"
#include "platform/win/MessageQueue.h"
#include "suite/Servidores.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    const std::string linha = qk::com::JoinCommandLine(argc, argv);
    // The start goes on when COM cannot be initialised: the registration does not need it,
    // and serving then fails at the class object's registration.
    CoInitialize(nullptr);

    CExeModule modulo(qk::com::TimeFromEnvironment("QK_GERADOR_IDLE_MS", std::chrono::milliseconds(5000)));
    modulo.Init(GetCurrentThreadId());
    qk::com::SetModule(&modulo);
    qk::platform::EnsureMessageQueue();

    QKInitializeComSecurity();

    const HRESULT resultado = qk::com::RunServerCommand(
        linha.c_str(),
        {ztcpgeradors::kScriptAplicacao, ztcpgeradors::kScriptClasse, ztcpgeradors::kScriptBiblioteca}, [&modulo] {
            // The suite's servers that the reports call are built into this program.
            qk::suite::RegistraServidores();
            // Reports that servers which crashed left unfetched go; this one's are journalled.
            const std::string pasta = qk::com::transport::RuntimeFolder();
            DiarioArquivos::Varre(pasta);
            DiarioArquivos::Abre(pasta);
            modulo.IniciaMonitor();
            const auto fabrica = qk::com::MakeModuleClassFactory(&CZTCPGerador::CreateInstance);
            const HRESULT hr = qk::com::ServeClassObject(CLSID_ZTCPGerador, fabrica.Get());
            modulo.TerminaMonitor();
            DiarioArquivos::Fecha();
            std::this_thread::sleep_for(
                qk::com::TimeFromEnvironment("QK_GERADOR_PAUSE_MS", std::chrono::milliseconds(1000)));
            return hr;
        });

    qk::com::SetModule(nullptr);
    CoUninitialize();
    return qk::com::ExitCodeOf(resultado);
}
