/*
 * Answers the run with RelatorioIndisponivel's result, giving it m_contexto alone.
 */
#include "ZTCPGeradorS/reports/MAAgr.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAAgr::CMAAgr() = default;

CMAAgr::~CMAAgr() = default;

bool CMAAgr::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
