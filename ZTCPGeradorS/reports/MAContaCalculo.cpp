/*
 * Hands the request pointer to the base, then answers the run with RelatorioIndisponivel's result
 * for m_contexto.
 */
#include "ZTCPGeradorS/reports/MAContaCalculo.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAContaCalculo::CMAContaCalculo(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAContaCalculo::~CMAContaCalculo() = default;

bool CMAContaCalculo::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
