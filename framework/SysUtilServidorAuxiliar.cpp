// The calls of the suite's helper server.
#include "framework/SysUtil.h"
#include "platform/com/Activation.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <array>
#include <cstring>

namespace {

// The creation of every sending: any context, event-log reports and retries.
constexpr DWORD kFlagsCriacao = QKCI_REPORTA_EVENTOS | QKCI_REPETE;

// The fixed settings that slot 7 is sent beside the number.
constexpr LONG kTextoA = 0;
constexpr LONG kTextoB = 15;
constexpr LONG kTextoC = 65;
constexpr LONG kTextoD = 80;

// Creates the server and sends it text1; then `envia` with the server. A failure of the
// first two is the result; what `envia` answers is not.
template <class Envio>
HRESULT EnviaAoAuxiliar(LPCSTR text1, Envio&& envia)
{
    CQKServidorAuxiliarPtr servidor;
    HRESULT hr = QKCreateHelperServer(servidor, CLSID_ServidorAuxiliar, nullptr, CLSCTX_ALL, kFlagsCriacao);
    if (FAILED(hr))
        return hr;
    const qk::Bstr texto(text1 ? text1 : "");
    hr = servidor->Inicia(texto);
    if (FAILED(hr))
        return hr;
    envia(*servidor);
    return S_OK;
}

ValorAuxiliar Valor(LONG n1, LONG n2, LONG n3, LONG n4, LONG n5, SHORT n6)
{
    return ValorAuxiliar{{n1, n2, n3, n4, n5}, n6};
}

}   // namespace

HRESULT QKCreateHelperServer(CQKServidorAuxiliarPtr& holder, REFCLSID clsid, IUnknown* outer, DWORD clsctx,
                             DWORD flags)
{
    return holder.CreateInstance(clsid, outer, clsctx, flags);
}

HRESULT QKHelperSendText(LPCSTR text1, LONG number, LPCSTR text2)
{
    return EnviaAoAuxiliar(text1, [&](IServidorAuxiliar& servidor) {
        std::array<char, kTextoAuxiliar> texto{};
        if (text2)
            std::memcpy(texto.data(), text2, ::strnlen(text2, texto.size() - 1));
        servidor.EnviaTexto(number, kTextoA, kTextoB, kTextoC, kTextoD, texto.data());
    });
}

HRESULT QKHelperSendValue(LPCSTR text1, LONG n1, LONG n2, LONG n3, LONG n4, LONG n5, SHORT n6)
{
    return EnviaAoAuxiliar(text1, [&](IServidorAuxiliar& servidor) {
        servidor.EnviaValor(Valor(n1, n2, n3, n4, n5, n6));
    });
}

HRESULT QKHelperSendValueEx(LPCSTR text1, LONG n1, LONG n2, LONG n3, LONG n4, LONG n5, SHORT n6, LONG x, LONG y)
{
    return EnviaAoAuxiliar(text1, [&](IServidorAuxiliar& servidor) {
        servidor.EnviaValorEx(Valor(n1, n2, n3, n4, n5, n6), x, y);
    });
}

HRESULT QKCallWithRetry(IServidorAuxiliar* server, LONG a, LONG b)
{
    if (!server)
        return E_POINTER;
    HRESULT hr = server->Executa(a, b);
    for (int chamadas = 1; hr == RPC_S_SERVER_UNAVAILABLE_HR && chamadas < QKCWR_CHAMADAS; ++chamadas) {
        Sleep(QKCWR_PAUSA_MS);
        hr = server->Executa(a, b);
    }
    return hr;
}
