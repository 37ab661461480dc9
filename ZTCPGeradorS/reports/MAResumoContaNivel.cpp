#include "ZTCPGeradorS/reports/MAResumoContaNivel.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAResumoContaNivel::CMAResumoContaNivel() = default;

CMAResumoContaNivel::~CMAResumoContaNivel() = default;

bool CMAResumoContaNivel::Imprime()
{
    return RespondeRelatorio(ganchoTeste, *this, m_contexto);
}
