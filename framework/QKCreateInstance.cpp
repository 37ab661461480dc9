/*
 * Asks COM for one interface of a class, keeps asking while the RPC server is unavailable and the
 * flags allow it, then sets the security of the proxy it got. The activation carries the same
 * security values in its server information.
 */
#include "framework/QKCreateInstance.h"

#include "framework/QKComSecurity.h"
#include "framework/QKRemoteServer.h"
#include "framework/QKReportEvent.h"
#include "platform/win/Hooks.h"

#include <cstdio>
#include <string>

HRESULT QKCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** out, DWORD flags)
{
    if (!out)
        return E_POINTER;

    // No machine name: a class registered with a remote server is created there.
    COAUTHINFO autenticacao = QKComAuthInfo();
    COSERVERINFO servidor{0, nullptr, &autenticacao, 0};
    MULTI_QI interfaceCriada{&riid, nullptr, S_OK};

    HRESULT hr = S_OK;
    for (int tentativa = 0; tentativa < QKCI_TENTATIVAS; ++tentativa) {
        hr = CoCreateInstanceEx(clsid, outer, clsctx, &servidor, 1, &interfaceCriada);
        // The counter starts at 0, so a success in the first two rounds is not logged.
        if (SUCCEEDED(hr) && tentativa > 1) {
            char texto[64];
            std::snprintf(texto, sizeof texto, "Instancia estabelecida com sucesso na vez %d", tentativa);
            QKReportEvent(clsid, hr, EVENTLOG_WARNING_TYPE, texto);
        }
        // Asks again without server information; this result replaces the first one in the tests
        // below.
        if (hr == E_INVALIDARG)
            hr = CoCreateInstanceEx(clsid, outer, clsctx, nullptr, 1, &interfaceCriada);
        if (hr != RPC_S_SERVER_UNAVAILABLE_HR || !(flags & QKCI_REPETE))
            break;
        if (tentativa == 1 && (flags & QKCI_REPORTA_EVENTOS)) {
            QKReportEvent(clsid, hr, EVENTLOG_WARNING_TYPE, "\n\nA primeira tentativa de instanciar o servidor falhou");
            std::string resposta;
            QKPingServer(QKGetRemoteServerName(clsid), resposta);
            QKReportEvent(clsid, hr, EVENTLOG_ERROR_TYPE, resposta);
        }
        Sleep(QKCI_PAUSA_MS);
    }

    if (SUCCEEDED(hr)) {
        // The result is ignored: an object living in this process has no proxy to set, and its
        // creation still counts as a success.
        QKSetProxyBlanket(interfaceCriada.pItf);
        *out = interfaceCriada.pItf;
    } else if (flags & QKCI_REPORTA_EVENTOS) {
        QKReportEvent(clsid, hr, EVENTLOG_ERROR_TYPE, "\n\nErro instanciando servidor");
    }
    return hr;
}
