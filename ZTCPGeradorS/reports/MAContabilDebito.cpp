/*
 * Forwards the request to the base; the run passes on m_contexto, not m_contextoDados, and returns
 * RelatorioIndisponivel's answer.
 */
#include "ZTCPGeradorS/reports/MAContabilDebito.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAContabilDebito::CMAContabilDebito(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAContabilDebito::~CMAContabilDebito() = default;

bool CMAContabilDebito::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
