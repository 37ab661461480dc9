/*
 * Creates, opens and releases the servers that a report works with, all held in one Servidores
 * record. AbreServidores creates them in the order the report's FormaAbertura lists, starts the
 * print engine, and only then opens those present with the user, section and company of the dialog
 * parameters. LiberaServidores drops them at the end.
 */
#include "ZTCPGeradorS/reports/razao/QuadroRazao.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/reports/contas/ContasComposicao.h"
#include "framework/QKTrace.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstring>

namespace razao {

namespace {

HRESULT Cria(Servidores& s, Servidor servidor, const char* rastro, const std::function<void()>& externo)
{
    using qk::com::CreateServer;
    switch (servidor) {
    case Servidor::Indices:
        return CreateServer(CLSID_IndicesMoeda, s.indices);
    case Servidor::Acesso:
        return CreateServer(CLSID_AcessoFiliais, s.acesso);
    case Servidor::Filial: {
        const HRESULT hr = CreateServer(CLSID_QKCN_Filial, s.filial);
        if (rastro)
            Trace("QKCN_Filial", rastro, __LINE__);
        return hr;
    }
    // Lets the caller run its own step at a chosen place in the creation order; it cannot report
    // failure, and without a callback the entry counts as done.
    case Servidor::Externo:
        if (externo)
            externo();
        return S_OK;
    case Servidor::Plano:
        return CreateServer(CLSID_PlanoQK, s.plano);
    case Servidor::Patrimonial:
        return CreateServer(CLSID_PlanoPatrimonial, s.patrimonial);
    case Servidor::Bens:
        return CreateServer(CLSID_Bens, s.bens);
    case Servidor::Transacoes:
        return CreateServer(CLSID_Transacoes, s.transacoes);
    case Servidor::Arquivo:
        return CreateServer(CLSID_ArquivoCalculo, s.arquivo);
    }
    return E_INVALIDARG;
}

}   // namespace

// On false, the servers created so far stay in `s` and none has been opened. Only a failed print
// start sets nErroRelatorio here; a failed creation leaves it as it was.
bool AbreServidores(Servidores& s, const FormaAbertura& forma, DEF_CONTEXTO_RELATORIO& contexto, CImpressao& impressao,
                    const std::function<void()>& externo)
{
    for (Servidor servidor : forma.ordem)
        if (FAILED(Cria(s, servidor, forma.rastro, externo)))
            return false;

    contexto.nFaixasTitulo = forma.faixasTitulo;
    impressao.SetContexto(contexto);
    if (!impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }

    const DEF_PARAMETROS_DIALOGO& p = contexto.rParametros;
    s.usuario = p.hUsuario;
    s.secao = p.nSecao;
    // The length is bounded because the field may be full, with no NUL at its end.
    s.empresa.assign(p.sEmpresa, strnlen(p.sEmpresa, sizeof p.sEmpresa));
    const qk::Bstr empresa{std::string_view(s.empresa)};

    if (s.acesso) {
        BlocoAberturaFiliais bloco{};
        // At most 24 bytes are copied into the zeroed block: a 5-character company leaves the
        // other 19 at zero.
        std::memcpy(bloco.Empresa, s.empresa.data(), std::min<std::size_t>(s.empresa.size(), 24));
        bloco.Usuario = s.usuario;
        bloco.Secao = s.secao;
        s.acesso->Abre(bloco);
    }
    if (s.filial)
        s.filial->Abre(empresa, s.usuario, s.secao);
    if (s.plano) {
        s.plano->Abre(contas::BlocoPlano(s.empresa, s.usuario, s.secao, forma.plano));
        if (forma.prepara)
            s.plano->Prepara(0, 0);
    }
    // Opened as the suite's servers expect, also where a report never reads them.
    if (s.patrimonial)
        s.patrimonial->Abre(empresa, s.usuario, s.secao);
    if (s.bens)
        s.bens->Abre(empresa, s.usuario, s.secao);
    if (s.transacoes)
        s.transacoes->Abre(empresa, s.usuario, s.secao);
    return true;
}

// The order is fixed, whatever order created them. Whatever the external step created is not
// released here.
void LiberaServidores(Servidores& s, const char* rastro)
{
    s.indices.Release();
    s.arquivo.Release();
    s.acesso.Release();
    // Tested before the release, so the trace appears only when there was a server to drop.
    if (s.filial) {
        s.filial.Release();
        if (rastro)
            Trace("~QKCN_Filial", rastro, __LINE__);
    }
    s.plano.Release();
    s.patrimonial.Release();
    s.bens.Release();
    s.transacoes.Release();
}

}   // namespace razao
