/*
 * Answers the run with RelatorioIndisponivel's result for the report's own m_contexto.
 */
#include "ZTCPGeradorS/reports/MAFicha.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAFicha::CMAFicha() = default;

CMAFicha::~CMAFicha() = default;

bool CMAFicha::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
