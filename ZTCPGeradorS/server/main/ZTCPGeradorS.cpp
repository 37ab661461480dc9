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
//                               (started by COM: at nice 0, whatever its starter's nice
//                               value, where the system lets it come back)
//   ZTCPGeradorS -Remote        serves other machines too: listens on TCP with TLS as the
//                               registry sets up (TcpPort, the certificates, ListenAddress),
//                               and ends only after the class's IdleTime (seconds; 0 or none:
//                               never) or at SIGTERM or SIGINT; without that setup it says
//                               what is missing and ends with status 28 (a ListenAddress
//                               that is no text too); certificate, key or authority files
//                               that cannot be used end it with status 14, naming the file
//
// For tests, the environment shortens the two times of a server started by COM:
// QK_GERADOR_IDLE_MS (the idle time) and QK_GERADOR_PAUSE_MS (the pause after the class
// object is revoked), each a count of milliseconds.
#include "ZTCPGeradorS/ScriptsRegistro.h"
#include "idl/gerador/IZTCPGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "ZTCPGeradorS/print/DiarioArquivos.h"
#include "ZTCPGeradorS/server/main/ExeModule.h"
#include "platform/win/Process.h"
#include "platform/com/transport/Transport.h"
#include "framework/QKComSecurity.h"
#include "platform/com/Com.h"
#include "platform/com/ComModule.h"
#include "platform/com/ServerCommandLine.h"
#include "platform/win/MessageQueue.h"
#include "suite/Servidores.h"

#include "platform/com/ServerRegistry.h"
#include "platform/win/Hooks.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The texts of the program are Latin-1; a service manager's journal reads UTF-8.
void Diz(const std::string& latin1)
{
    std::fputs(("ZTCPGeradorS: " + qk::platform::Latin1ToUtf8(latin1) + "\n").c_str(), stderr);
}

// What a server for other machines lacks in the registry, or empty.
std::string FaltaParaUsoRemoto(const qk::com::ClassServerInfo& classe)
{
    if (!classe.tcpPort)
        return "falta o valor TcpPort (REG_DWORD) na AppID da classe (HKEY_CLASSES_ROOT\\AppID\\"
               "{D1B148E5-DA56-11D3-B0FA-00D0092E5740})";
    if (std::string problema = qk::com::TlsSettingsProblem(); !problema.empty())
        return problema;
    return qk::com::ListenAddressProblem();
}

// SIGTERM and SIGINT end a server for other machines as its idle end does: its loop quits,
// the running call ends first, and the files of its clients are deleted.
int gSinais[2] = {-1, -1};

void AoSinal(int)
{
    const char um = 1;
    [[maybe_unused]] const auto escrito = ::write(gSinais[1], &um, 1);
}

class FimPorSinal {
public:
    explicit FimPorSinal(DWORD principal)
    {
        if (::pipe2(gSinais, O_CLOEXEC) != 0)
            return;
        vigia_ = std::thread([this, principal] {
            char lido = 0;
            while (::read(gSinais[0], &lido, 1) < 0 && errno == EINTR) {
            }
            if (!acabou_)
                PostThreadMessage(principal, WM_QUIT, 0, 0);
        });
        struct sigaction acao{};
        acao.sa_handler = AoSinal;
        sigemptyset(&acao.sa_mask);
        acao.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &acao, nullptr);
        ::sigaction(SIGINT, &acao, nullptr);
    }
    ~FimPorSinal()
    {
        if (!vigia_.joinable())
            return;
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        acabou_ = true;
        AoSinal(0);
        vigia_.join();
    }

private:
    std::atomic<bool> acabou_{false};
    std::thread vigia_;
};

}   // namespace

int main(int argc, char** argv)
{
    // Standard input, output and error are never a file this program opens.
    qk::platform::OpenNullOnClosedStandardDescriptors();
    const std::string linha = qk::com::JoinCommandLine(argc, argv);
    // Started for a client: at the normal priority, whatever the client's, before any thread.
    if (const std::string prioridade = qk::com::ServeAtNormalPriority(linha.c_str()); !prioridade.empty())
        Diz(prioridade);
    // The start goes on when COM cannot be initialised: the registration does not need it,
    // and serving then fails at the class object's registration.
    CoInitialize(nullptr);

    // A server for other machines waits for them as long as its class's IdleTime says.
    const bool remoto = qk::com::AsksForRemoteUse(linha.c_str());
    const qk::com::ClassServerInfo classe = qk::com::ReadClassServerInfo(CLSID_ZTCPGerador);
    const auto ocioso = !remoto ? qk::com::TimeFromEnvironment("QK_GERADOR_IDLE_MS", std::chrono::milliseconds(5000))
                        : classe.idleSeconds.value_or(0) == 0
                            ? CExeModule::kNunca
                            : std::chrono::milliseconds(std::chrono::seconds(*classe.idleSeconds));
    CExeModule modulo(ocioso);
    modulo.Init(GetCurrentThreadId());
    qk::com::SetModule(&modulo);
    qk::platform::EnsureMessageQueue();

    QKInitializeComSecurity();

    const HRESULT resultado = qk::com::RunServerCommand(
        linha.c_str(),
        {ztcpgeradors::kScriptAplicacao, ztcpgeradors::kScriptClasse, ztcpgeradors::kScriptBiblioteca},
        [&modulo, &classe, remoto] {
            if (remoto) {
                if (const std::string falta = FaltaParaUsoRemoto(classe); !falta.empty()) {
                    Diz("não é possível servir outras máquinas: " + falta + ".");
                    return RPC_E_REMOTE_DISABLED;
                }
                // A limit not used as written is said, with what is used in its place.
                for (const std::string& nota : qk::com::RemoteLimitsNotes())
                    Diz(nota + ".");
            }
            // The suite's servers that the reports call are built into this program.
            qk::suite::RegistraServidores();
            // Reports that servers which crashed left unfetched go; this one's are journalled.
            const std::string pasta = qk::com::transport::RuntimeFolder();
            DiarioArquivos::Varre(pasta);
            DiarioArquivos::Abre(pasta);
            modulo.IniciaMonitor();
            const auto fabrica = qk::com::MakeModuleClassFactory(&CZTCPGerador::CreateInstance);
            HRESULT hr = S_OK;
            if (remoto) {
                const std::string endereco = qk::com::ReadListenAddress().value_or("");
                const std::string onde = "a porta " + std::to_string(*classe.tcpPort) + " de " +
                                         (endereco.empty() ? std::string("todas as interfaces") : endereco);
                // Said once the loop runs: the class is registered and the port taken.
                qk::platform::PostThreadTask(GetCurrentThreadId(),
                                             [onde] { Diz("serve outras máquinas: escuta " + onde + "."); });
                const FimPorSinal fim(GetCurrentThreadId());
                hr = qk::com::ServeClassObject(CLSID_ZTCPGerador, fabrica.Get(),
                                               CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER);
                if (hr == RPC_S_DUPLICATE_ENDPOINT_HR)
                    Diz(onde + " não pôde ser usada (outro programa a usa, ou o endereço não é desta máquina).");
                else if (hr == SEC_E_NO_CREDENTIALS_HR)
                    Diz("não é possível servir outras máquinas: " + qk::com::TlsContentProblem() + ".");
                else if (hr == CO_E_OBJISREG)
                    Diz("outro processo já serve a classe ZTCPGerador para este usuário.");
            } else {
                hr = qk::com::ServeClassObject(CLSID_ZTCPGerador, fabrica.Get());
            }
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
