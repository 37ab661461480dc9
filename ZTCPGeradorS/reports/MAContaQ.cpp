/*
 * Returns RelatorioIndisponivel's answer for the inherited context as the run's result.
 */
#include "ZTCPGeradorS/reports/MAContaQ.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAContaQ::CMAContaQ() = default;

CMAContaQ::~CMAContaQ() = default;

bool CMAContaQ::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
