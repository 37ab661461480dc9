/*
 * Answers the run by passing the inherited print context to RelatorioIndisponivel and returning
 * its result.
 */
#include "ZTCPGeradorS/reports/MAComposicao.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAComposicao::CMAComposicao() = default;

CMAComposicao::~CMAComposicao() = default;

bool CMAComposicao::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
