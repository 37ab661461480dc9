/*
 * The base constructor receives the request; the run returns RelatorioIndisponivel's answer for
 * the inherited context.
 */
#include "ZTCPGeradorS/reports/MAMovBensLocal.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAMovBensLocal::CMAMovBensLocal(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAMovBensLocal::~CMAMovBensLocal() = default;

bool CMAMovBensLocal::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
