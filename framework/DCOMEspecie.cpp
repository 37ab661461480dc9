/*
 * Forwards species queries to a COM server and remembers how the last one ended. Conecta must
 * obtain the server and Inicializa open it before the reads; each forwarded call goes through
 * Chama, which stores the result and operation that VerificaErro later relies on.
 */
#include "framework/DCOMEspecie.h"

#include "platform/com/CreateServer.h"
#include "platform/com/Activation.h"

#include <cstring>

namespace {

// Identifies the species client among the clients of the suite's servers.
constexpr std::int32_t kBaseEspecie = 39000;

}   // namespace

CDCOMEspecie::CDCOMEspecie()
{
    m_nBase = kBaseEspecie;
}

CDCOMEspecie::~CDCOMEspecie()
{
    Desconecta();
}

void CDCOMEspecie::Conecta(BOOL gravaArquivo)
{
    // Returning before the flag is stored means a repeated call cannot switch where errors are
    // reported.
    if (m_pEspecies)
        return;
    m_lGravaArquivo = gravaArquivo;

    // No server information: the machine comes from the server's own registration.
    m_hrUltimo = qk::com::CreateServer(CLSID_Especies, m_pEspecies);
    if (FAILED(m_hrUltimo))
        m_nUltimaOperacao = OP_CONECTA;
}

void CDCOMEspecie::Desconecta()
{
    m_pEspecies.Release();
}

HRESULT CDCOMEspecie::Inicializa(const char* empresa, WORD usuario, LONG secao)
{
    // Tested here as well as in Chama, so that a call without a server leaves the stored company,
    // user and section untouched.
    if (!m_pEspecies)
        return SEM_SERVIDOR;
    m_sEmpresa = empresa ? empresa : "";
    m_hUsuario = usuario;
    m_nSecao = secao;
    return Chama(OP_INICIALIZA, [&](IEspecies& servidor) {
        return servidor.Abre(m_sEmpresa.c_str(), m_hUsuario, m_nSecao, m_cOpcao);
    });
}

HRESULT CDCOMEspecie::LeEspecie(LONG codigo, RegEspecie* especie)
{
    // Cleared before any return, so the caller never sees stale fields.
    if (especie)
        std::memset(especie, 0, sizeof *especie);
    // Neither the last result nor the operation changes here, so a following VerificaErro still
    // judges the previous forwarded call.
    if (codigo == 0 || codigo == -1)
        return S_OK;
    return Chama(OP_LE_ESPECIE, [&](IEspecies& servidor) { return servidor.LeEspecie(codigo, especie); });
}

HRESULT CDCOMEspecie::QuantidadeCodigos(DWORD* quantidade)
{
    return Chama(OP_QUANTIDADE_CODIGOS, [&](IEspecies& servidor) { return servidor.QuantidadeCodigos(quantidade); });
}

HRESULT CDCOMEspecie::LeCodigos(DWORD quantidade, LONG* codigos)
{
    return Chama(OP_LE_CODIGOS, [&](IEspecies& servidor) { return servidor.LeCodigos(quantidade, codigos); });
}

HRESULT CDCOMEspecie::LeEspecies(DWORD quantidade, RegEspecie* especies)
{
    return Chama(OP_LE_ESPECIES, [&](IEspecies& servidor) { return servidor.LeEspecies(quantidade, especies); });
}

HRESULT CDCOMEspecie::QuantidadeEspecies(DWORD* quantidade)
{
    return Chama(OP_QUANTIDADE_ESPECIES, [&](IEspecies& servidor) { return servidor.QuantidadeEspecies(quantidade); });
}
