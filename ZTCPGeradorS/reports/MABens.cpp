#include "ZTCPGeradorS/reports/MABens.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMABens::CMABens() = default;

CMABens::~CMABens() = default;

bool CMABens::Imprime()
{
    return RespondeRelatorio(ganchoTeste, *this, m_contexto, false);
}

bool CMABens::ImprimeSimples()
{
    return RespondeRelatorio(ganchoTeste, *this, m_contexto, true);
}
