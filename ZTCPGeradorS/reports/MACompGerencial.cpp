/*
 * Hands the class's own m_contexto, which EntradaComposicao lacks, to RelatorioIndisponivel and
 * returns its result.
 */
#include "ZTCPGeradorS/reports/MACompGerencial.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMACompGerencial::CMACompGerencial() = default;

CMACompGerencial::~CMACompGerencial() = default;

bool CMACompGerencial::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
