/*
 * Passes the request to the base at construction; the run then returns what RelatorioIndisponivel
 * answers for m_contexto.
 */
#include "ZTCPGeradorS/reports/MAContaCPContabil.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAContaCPContabil::CMAContaCPContabil(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAContaCPContabil::~CMAContaCPContabil() = default;

bool CMAContaCPContabil::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
