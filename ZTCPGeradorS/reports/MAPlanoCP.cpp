/*
 * Answers the run with RelatorioIndisponivel's result for the context the dispatcher filled.
 */
#include "ZTCPGeradorS/reports/MAPlanoCP.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAPlanoCP::CMAPlanoCP() = default;

CMAPlanoCP::~CMAPlanoCP() = default;

bool CMAPlanoCP::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
