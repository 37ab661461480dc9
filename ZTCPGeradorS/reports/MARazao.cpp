/*
 * Passes the inherited context to RelatorioIndisponivel and returns what it answers.
 */
#include "ZTCPGeradorS/reports/MARazao.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMARazao::CMARazao() = default;

CMARazao::~CMARazao() = default;

bool CMARazao::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
