/*
 * Construction forwards the request to EntradaRequisicao, and the run returns the answer of
 * RelatorioIndisponivel for the context.
 */
#include "ZTCPGeradorS/reports/MAContaCPGerencial.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAContaCPGerencial::CMAContaCPGerencial(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAContaCPGerencial::~CMAContaCPGerencial() = default;

bool CMAContaCPGerencial::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
