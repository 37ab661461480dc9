#include "ZTCPGeradorS/reports/MABens.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMABens::CMABens() = default;

CMABens::~CMABens() = default;

bool CMABens::Imprime()
{
    if (ganchoTeste)
        return ganchoTeste(*this, false);
    return RelatorioIndisponivel(m_contexto);
}

bool CMABens::ImprimeSimples()
{
    if (ganchoTeste)
        return ganchoTeste(*this, true);
    return RelatorioIndisponivel(m_contexto);
}
