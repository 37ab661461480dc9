/*
 * Plant and location runs share one path, as m_porLocal is not read: RelatorioIndisponivel's
 * answer becomes the integer result.
 */
#include "ZTCPGeradorS/reports/MAInventarioPlanta.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAInventarioPlanta::CMAInventarioPlanta() = default;

CMAInventarioPlanta::~CMAInventarioPlanta() = default;

std::int32_t CMAInventarioPlanta::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
