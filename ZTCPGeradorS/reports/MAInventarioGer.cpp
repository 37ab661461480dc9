/*
 * The run returns RelatorioIndisponivel's answer as a 32-bit integer, so callers test for
 * non-zero.
 */
#include "ZTCPGeradorS/reports/MAInventarioGer.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAInventarioGer::CMAInventarioGer() = default;

CMAInventarioGer::~CMAInventarioGer() = default;

std::int32_t CMAInventarioGer::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
