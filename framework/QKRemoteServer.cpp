#include "framework/QKRemoteServer.h"

#include "framework/SysUtil.h"
#include "platform/registry/Registry.h"
#include "platform/win/Process.h"

#include <mutex>
#include <utility>

namespace {

constexpr DWORD kAppIdSize = 64;              // "AppID": at most 63 characters
constexpr DWORD kRemoteServerNameSize = 256;   // "RemoteServerName": at most 255 characters

class ChaveLeitura {
public:
    ChaveLeitura(HKEY raiz, const std::string& caminho)
    {
        if (RegOpenKeyEx(raiz, caminho.c_str(), 0, KEY_READ, &chave_) != ERROR_SUCCESS)
            chave_ = nullptr;
    }
    ~ChaveLeitura()
    {
        if (chave_)
            RegCloseKey(chave_);
    }
    ChaveLeitura(const ChaveLeitura&) = delete;
    ChaveLeitura& operator=(const ChaveLeitura&) = delete;

    // A string value that fits `tamanho` bytes with its NUL; false for anything else.
    bool LeTexto(const char* nome, DWORD tamanho, std::string& texto) const
    {
        texto.clear();
        if (!chave_)
            return false;
        std::string dados(tamanho, '\0');
        DWORD tipo = REG_NONE;
        DWORD lidos = tamanho;
        if (RegQueryValueEx(chave_, nome, nullptr, &tipo, reinterpret_cast<LPBYTE>(dados.data()), &lidos) !=
                ERROR_SUCCESS ||
            (tipo != REG_SZ && tipo != REG_EXPAND_SZ))
            return false;
        dados.resize(lidos);
        texto = dados.substr(0, dados.find('\0'));
        // A value stored without its NUL that fills the buffer whole would have no room for it.
        return texto.size() < tamanho;
    }

private:
    HKEY chave_ = nullptr;
};

struct ProgramaPing {
    std::string programa = "ping";
    std::chrono::milliseconds limite = qk::framework::kPingTimeLimit;
};

std::mutex g_pingMutex;
ProgramaPing g_ping;

ProgramaPing PingAtual()
{
    std::lock_guard lock(g_pingMutex);
    return g_ping;
}

}   // namespace

std::string QKGetRemoteServerName(REFCLSID clsid)
{
    std::string appId;
    if (!ChaveLeitura(HKEY_CLASSES_ROOT, "CLSID\\" + QKGetStringFromCLSID(clsid)).LeTexto("AppID", kAppIdSize, appId))
        return {};
    std::string servidor;
    if (!ChaveLeitura(HKEY_CLASSES_ROOT, "AppID\\" + appId)
             .LeTexto("RemoteServerName", kRemoteServerNameSize, servidor))
        return {};
    return servidor;
}

HRESULT QKPingServer(std::string servidor, std::string& saida)
{
    saida.clear();
    if (servidor.empty()) {
        saida = "Falta informar o IP";
        return S_OK;
    }
    const ProgramaPing ping = PingAtual();
    // One echo request ("-c 1": left alone, the ping of this system never ends) and "--",
    // so that a name starting with '-' is still the name.
    qk::platform::ProgramRun execucao =
        qk::platform::RunProgram(ping.programa, {"-c", "1", "--", servidor}, ping.limite);
    if (!execucao.started)
        return static_cast<HRESULT>(0x80070000u | execucao.error);
    saida = std::move(execucao.output);
    return S_OK;
}

namespace qk::framework {

void SetPingProgram(std::string programa, std::chrono::milliseconds limite)
{
    std::lock_guard lock(g_pingMutex);
    g_ping = programa.empty() ? ProgramaPing{} : ProgramaPing{std::move(programa), limite};
}

}   // namespace qk::framework
