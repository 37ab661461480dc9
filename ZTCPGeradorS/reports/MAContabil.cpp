/*
 * The run gives RelatorioIndisponivel the print engine's context, not m_contextoDados, and returns
 * its answer.
 */
#include "ZTCPGeradorS/reports/MAContabil.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAContabil::CMAContabil() = default;

CMAContabil::~CMAContabil() = default;

bool CMAContabil::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
