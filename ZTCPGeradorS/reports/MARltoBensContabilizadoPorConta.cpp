/*
 * Passes the request to EntradaRequisicao at construction and answers the run with
 * RelatorioIndisponivel's result for the inherited context.
 */
#include "ZTCPGeradorS/reports/MARltoBensContabilizadoPorConta.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMARltoBensContabilizadoPorConta::CMARltoBensContabilizadoPorConta(CZTCPGerador* gerador)
    : EntradaRequisicao(gerador)
{
}

CMARltoBensContabilizadoPorConta::~CMARltoBensContabilizadoPorConta() = default;

bool CMARltoBensContabilizadoPorConta::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
