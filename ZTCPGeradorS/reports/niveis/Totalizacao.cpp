#include "ZTCPGeradorS/reports/niveis/Totalizacao.h"

#include "platform/com/CreateServer.h"

#include <new>

CTotalizacao::CTotalizacao() = default;

CTotalizacao::~CTotalizacao()
{
    Libera();
}

LONG CTotalizacao::Inicializa(BSTR empresa, WORD usuario, LONG secao)
{
    Libera();

    // The first server that cannot be created ends the call; what was created goes back.
    if (FAILED(qk::com::CreateServer(CLSID_Bens, m_bens)))
        return 0;
    if (FAILED(qk::com::CreateServer(CLSID_ValoresCalculados, m_calculos)) ||
        FAILED(qk::com::CreateServer(CLSID_Transacoes, m_transacoes)) ||
        FAILED(qk::com::CreateServer(CLSID_TaxasEspeciais, m_taxas))) {
        Libera();
        return 0;
    }

    if (FAILED(m_bens->Abre(empresa, usuario, secao))) {
        Libera();
        return 0;
    }
    // The calculated values server's two last values are (0, 1) here; neither open nor the
    // selection is tested.
    m_calculos->Abre(empresa, usuario, 0, 1);
    m_transacoes->Abre(empresa, usuario, secao);
    m_bens->IniciaSelecao();

    m_nQuantidade = 0;
    m_bens->QuantidadeLista(&m_nQuantidade);
    try {
        m_registros.assign(static_cast<std::size_t>(m_nQuantidade) + 1, RegBemCompleto{});
    } catch (const std::bad_alloc&) {
        // A count no memory holds: nothing loaded, nothing held.
        Libera();
        return 0;
    }
    m_bens->LeLista(m_nQuantidade, m_registros.data());
    return 1;
}

void CTotalizacao::Libera()
{
    m_registros.clear();
    m_registros.shrink_to_fit();
    m_nQuantidade = 0;
    if (m_bens)
        m_bens->Fecha();
    m_bens.Release();
    m_calculos.Release();
    m_transacoes.Release();
    m_taxas.Release();
}
