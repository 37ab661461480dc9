/*
 * Connects to the text server, then fetches one asset's records as a single block and, for each,
 * fills the variable memory before printing the band that reads it.
 */
#include "ZTCPGeradorS/print/ImprimeTextosBem.h"

#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "platform/com/CreateServer.h"
#include "platform/com/Com.h"

#include <memory>

namespace {

struct LiberaMemoriaTarefa {
    void operator()(RegTextoBem* textos) const { CoTaskMemFree(textos); }
};

}   // namespace

std::int32_t CImprimeTextosBem::Conecta(const char* empresa, WORD usuario, std::int32_t secao)
{
    hrUltimo = qk::com::CreateServer(CLSID_TextosBem, m_pTextos);
    if (FAILED(hrUltimo))
        return 1;
    // A null company goes to the server as an empty text.
    return FAILED(m_pTextos->Abre(empresa ? empresa : "", usuario, secao)) ? 1 : 0;
}

bool CImprimeTextosBem::Imprime(std::uint32_t chave)
{
    if (!m_pTextos || !m_pImpressao)
        return false;
    DWORD quantidade = 0;
    RegTextoBem* bloco = nullptr;
    if (FAILED(m_pTextos->LeTextos(chave, &quantidade, &bloco)))
        return false;
    // Owns the block from here on, so the early return on a failed band frees it too.
    const std::unique_ptr<RegTextoBem, LiberaMemoriaTarefa> textos(bloco);
    CMemorias* memorias = m_pImpressao->Contexto().pMemorias;
    // A null block or a count of 0 prints no band and still returns true.
    for (DWORD i = 0; textos && i < quantidade; ++i) {
        if (memorias)
            memorias->SetTextoBem(&textos.get()[i]);
        if (!m_pImpressao->ImprimeFaixa(m_nFaixa, true, false, false, 0))
            return false;
    }
    return true;
}
