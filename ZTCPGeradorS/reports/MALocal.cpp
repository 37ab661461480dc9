/*
 * Passes the inherited context to RelatorioIndisponivel and returns its answer to the caller.
 */
#include "ZTCPGeradorS/reports/MALocal.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMALocal::CMALocal() = default;

CMALocal::~CMALocal() = default;

bool CMALocal::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
