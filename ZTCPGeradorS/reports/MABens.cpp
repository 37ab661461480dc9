/*
 * Both runs pass only m_contexto to RelatorioIndisponivel, so full and simple listings end alike.
 */
#include "ZTCPGeradorS/reports/MABens.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMABens::CMABens() = default;

CMABens::~CMABens() = default;

bool CMABens::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}

bool CMABens::ImprimeSimples()
{
    return RelatorioIndisponivel(m_contexto);
}
