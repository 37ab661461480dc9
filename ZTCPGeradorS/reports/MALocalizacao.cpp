/*
 * The run has a single step: m_contexto goes to RelatorioIndisponivel, whose answer is returned.
 */
#include "ZTCPGeradorS/reports/MALocalizacao.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMALocalizacao::CMALocalizacao() = default;

CMALocalizacao::~CMALocalizacao() = default;

bool CMALocalizacao::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
