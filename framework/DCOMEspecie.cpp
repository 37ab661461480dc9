#include "framework/DCOMEspecie.h"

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
    if (m_pEspecies)
        return;
    m_lGravaArquivo = gravaArquivo;

    // No server information: the machine comes from the server's own registration.
    MULTI_QI interfaceCriada{&IEspecies::iid, nullptr, S_OK};
    const HRESULT hr = CoCreateInstanceEx(CLSID_Especies, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER, nullptr,
                                          1, &interfaceCriada);
    m_hrUltimo = FAILED(hr) ? hr : interfaceCriada.hr;
    if (FAILED(m_hrUltimo) || !interfaceCriada.pItf) {
        if (interfaceCriada.pItf)
            interfaceCriada.pItf->Release();
        m_nUltimaOperacao = OP_CONECTA;
        return;
    }
    m_pEspecies.Attach(static_cast<IEspecies*>(interfaceCriada.pItf));
}

void CDCOMEspecie::Desconecta()
{
    m_pEspecies.Release();
}

HRESULT CDCOMEspecie::Guarda(HRESULT resultado, std::int32_t operacao)
{
    m_hrUltimo = resultado;
    m_nUltimaOperacao = operacao;
    return resultado;
}

HRESULT CDCOMEspecie::Inicializa(const char* empresa, WORD usuario, LONG secao)
{
    if (!m_pEspecies)
        return SEM_SERVIDOR;
    m_sEmpresa = empresa ? empresa : "";
    m_hUsuario = usuario;
    m_nSecao = secao;
    return Guarda(m_pEspecies->Abre(m_sEmpresa.c_str(), m_hUsuario, m_nSecao, m_cOpcao), OP_INICIALIZA);
}

HRESULT CDCOMEspecie::LeEspecie(LONG codigo, RegEspecie* especie)
{
    if (especie)
        std::memset(especie, 0, sizeof *especie);
    if (codigo == 0 || codigo == -1)
        return S_OK;
    if (!m_pEspecies)
        return SEM_SERVIDOR;
    return Guarda(m_pEspecies->LeEspecie(codigo, especie), OP_LE_ESPECIE);
}

HRESULT CDCOMEspecie::QuantidadeCodigos(DWORD* quantidade)
{
    if (!m_pEspecies)
        return SEM_SERVIDOR;
    return Guarda(m_pEspecies->QuantidadeCodigos(quantidade), OP_QUANTIDADE_CODIGOS);
}

HRESULT CDCOMEspecie::LeCodigos(DWORD quantidade, LONG* codigos)
{
    if (!m_pEspecies)
        return SEM_SERVIDOR;
    return Guarda(m_pEspecies->LeCodigos(quantidade, codigos), OP_LE_CODIGOS);
}

HRESULT CDCOMEspecie::LeEspecies(DWORD quantidade, RegEspecie* especies)
{
    if (!m_pEspecies)
        return SEM_SERVIDOR;
    return Guarda(m_pEspecies->LeEspecies(quantidade, especies), OP_LE_ESPECIES);
}

HRESULT CDCOMEspecie::QuantidadeEspecies(DWORD* quantidade)
{
    if (!m_pEspecies)
        return SEM_SERVIDOR;
    return Guarda(m_pEspecies->QuantidadeEspecies(quantidade), OP_QUANTIDADE_ESPECIES);
}
