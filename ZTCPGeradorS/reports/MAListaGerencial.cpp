/*
 * Stores the request through the base constructor; the run returns RelatorioIndisponivel's answer
 * for m_contexto.
 */
#include "ZTCPGeradorS/reports/MAListaGerencial.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAListaGerencial::CMAListaGerencial(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAListaGerencial::~CMAListaGerencial() = default;

bool CMAListaGerencial::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
