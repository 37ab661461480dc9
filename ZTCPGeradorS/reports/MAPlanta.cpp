#include "ZTCPGeradorS/reports/MAPlanta.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAPlanta::CMAPlanta() = default;

CMAPlanta::~CMAPlanta() = default;

bool CMAPlanta::Imprime()
{
    return RespondeRelatorio(ganchoTeste, *this, m_contexto);
}
