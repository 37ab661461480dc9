/*
 * The run's answer is RelatorioIndisponivel's, given the context inherited through
 * EntradaContaGerencial.
 */
#include "ZTCPGeradorS/reports/MAContaGerencial.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAContaGerencial::CMAContaGerencial() = default;

CMAContaGerencial::~CMAContaGerencial() = default;

bool CMAContaGerencial::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
