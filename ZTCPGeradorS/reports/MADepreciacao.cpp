/*
 * Both report numbers take the same path: the run returns RelatorioIndisponivel's answer whatever
 * hMetodoAcesso holds.
 */
#include "ZTCPGeradorS/reports/MADepreciacao.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMADepreciacao::CMADepreciacao() = default;

CMADepreciacao::~CMADepreciacao() = default;

bool CMADepreciacao::Imprime([[maybe_unused]] std::int16_t hMetodoAcesso)
{
    return RelatorioIndisponivel(m_contexto);
}
