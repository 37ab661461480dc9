/*
 * Construction gives the request to EntradaRequisicao; the run returns RelatorioIndisponivel's
 * answer for the inherited context.
 */
#include "ZTCPGeradorS/reports/MAGerencialContabil.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAGerencialContabil::CMAGerencialContabil(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAGerencialContabil::~CMAGerencialContabil() = default;

bool CMAGerencialContabil::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
