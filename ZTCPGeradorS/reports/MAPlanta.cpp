/*
 * Returns RelatorioIndisponivel's answer for m_contexto as the result of the run.
 */
#include "ZTCPGeradorS/reports/MAPlanta.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAPlanta::CMAPlanta() = default;

CMAPlanta::~CMAPlanta() = default;

bool CMAPlanta::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
