/*
 * The run passes m_contexto to RelatorioIndisponivel and returns its answer; m_nivel and the
 * accounts are not read.
 */
#include "ZTCPGeradorS/reports/MAResumoContaNivel.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAResumoContaNivel::CMAResumoContaNivel() = default;

CMAResumoContaNivel::~CMAResumoContaNivel() = default;

bool CMAResumoContaNivel::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
