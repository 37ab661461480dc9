/*
 * Decides from the command line what a server program does and carries it out: change the
 * registry, or serve a class until its message loop ends. The switch tests share one scanner,
 * which returns the text after the next '-' or '/', so each loop resumes from its previous result.
 * Failures travel as HRESULTs, which ExitCodeOf reduces to an exit status.
 */
#include "platform/com/ServerCommandLine.h"

#include "platform/com/ClassObjects.h"
#include "platform/com/Registrar.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Thread.h"

#include <cstdint>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/resource.h>

namespace qk::com {

const char* ProcuraSeparador(const char* texto, const char* conjunto)
{
    if (!texto || !conjunto)
        return nullptr;
    // The loop ends before the terminator is tested: strchr finds '\0' in any set, and the result
    // would then point past the text.
    for (const char* p = texto; *p; ++p)
        if (std::strchr(conjunto, *p))
            return p + 1;
    return nullptr;
}

ServerCommand ParseServerCommandLine(const char* linha)
{
    // For "/opt/a-b/srv -RegServer" the rests tried are "opt/a-b/srv -RegServer", "b/srv
    // -RegServer", "srv -RegServer" and "RegServer"; only the last equals a switch.
    for (const char* resto = ProcuraSeparador(linha, "-/"); resto; resto = ProcuraSeparador(resto, "-/")) {
        if (::strcasecmp(resto, "UnregServer") == 0)
            return ServerCommand::Unregister;
        if (::strcasecmp(resto, "RegServer") == 0)
            return ServerCommand::Register;
    }
    return ServerCommand::Serve;
}

std::string JoinCommandLine(int argc, const char* const* argv)
{
    std::string linha;
    for (int i = 0; i < argc && argv[i]; ++i) {
        if (i > 0)
            linha += ' ';
        linha += argv[i];
    }
    return linha;
}

HRESULT UpdateServerRegistry(std::initializer_list<std::string_view> scripts, bool registering)
{
    const RegistrarReplacements trocas{{"MODULE", ModulePath()}};
    HRESULT resultado = S_OK;
    for (const std::string_view script : scripts) {
        const HRESULT hr = ApplyRegistrarScript(script, registering, trocas);
        if (FAILED(hr) && SUCCEEDED(resultado))
            resultado = hr;
    }
    return resultado;
}

HRESULT RunServerCommand(const char* linha, std::initializer_list<std::string_view> scripts,
                         const std::function<HRESULT()>& serve)
{
    switch (ParseServerCommandLine(linha)) {
    case ServerCommand::Unregister:
        return UpdateServerRegistry(scripts, false);
    case ServerCommand::Register:
        return UpdateServerRegistry(scripts, true);
    case ServerCommand::Serve:
        break;
    }
    return serve();
}

namespace {

// Whether the command line holds the word "-chave" or "/chave", in any case.
bool TemChave(const char* linha, std::string_view chave)
{
    for (const char* resto = ProcuraSeparador(linha, "-/"); resto; resto = ProcuraSeparador(resto, "-/")) {
        const std::size_t tamanho = std::strcspn(resto, " ");
        // The word must start the line or follow a space, so "/opt/x-Remote" does not count.
        // resto[-2] is the character before the separator; testing for the start of the line first
        // keeps that index from reading before the text.
        if (tamanho == chave.size() && ::strncasecmp(resto, chave.data(), chave.size()) == 0 &&
            (resto == linha + 1 || resto[-2] == ' '))
            return true;
    }
    return false;
}

}   // namespace

bool AsksForRemoteUse(const char* linha)
{
    return TemChave(linha, "Remote");
}

bool StartedByActivation(const char* linha)
{
    return TemChave(linha, "Embedding");
}

std::string ServeAtNormalPriority(const char* linha)
{
    if (!StartedByActivation(linha))
        return {};
    errno = 0;
    const int antes = ::getpriority(PRIO_PROCESS, 0);
    const int erro = RestoreNormalPriority();
    if (erro == 0)
        return {};
    return "serve na prioridade do programa que o iniciou, nice " + std::to_string(antes) +
           ", e não na normal (nice 0): o sistema não deixa este usuário voltar a ela (" + std::strerror(erro) +
           "; é preciso CAP_SYS_NICE ou um limite ulimit -e de 20). Os relatórios de todos os clientes dele "
           "correm nessa prioridade até que ele termine.";
}

HRESULT ServeClassObject(const CLSID& clsid, IClassFactory* fabrica, DWORD contexto)
{
    DWORD cookie = 0;
    const HRESULT hr = CoRegisterClassObject(clsid, fabrica, contexto, REGCLS_MULTIPLEUSE, &cookie);
    if (FAILED(hr))
        return hr;
    MSG msg;
    // GetMessage gives 0 for WM_QUIT and, by the Win32 contract, -1 on failure; "> 0" ends the
    // loop on both, and the class object is then revoked.
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
        DispatchMessage(&msg);
    CoRevokeClassObject(cookie);
    return S_OK;
}

int ExitCodeOf(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return 0;
    // 0x80070005 gives 5; 0x80040100 has a low byte of 0 and gives 1.
    const int baixo = static_cast<int>(static_cast<std::uint32_t>(hr) & 0xFFu);
    return baixo != 0 ? baixo : 1;
}

std::chrono::milliseconds TimeFromEnvironment(const char* name, std::chrono::milliseconds fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long long ms = std::strtoll(value, &end, 10);
    // strtoll leaves `end` at the first character it did not read and sets errno on overflow:
    // "250" gives 250 ms, while "250ms" and "-1" give the fallback.
    return (*end == '\0' && errno == 0 && ms >= 0) ? std::chrono::milliseconds(ms) : fallback;
}

}   // namespace qk::com
