/*
 * The run returns RelatorioIndisponivel's answer for the context held by the shared input base.
 */
#include "ZTCPGeradorS/reports/MARazaoGerencial.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMARazaoGerencial::CMARazaoGerencial() = default;

CMARazaoGerencial::~CMARazaoGerencial() = default;

bool CMARazaoGerencial::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
