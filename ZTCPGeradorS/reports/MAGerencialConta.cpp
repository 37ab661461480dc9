/*
 * The run passes the context inherited through EntradaContaGerencial to RelatorioIndisponivel and
 * returns its answer.
 */
#include "ZTCPGeradorS/reports/MAGerencialConta.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAGerencialConta::CMAGerencialConta() = default;

CMAGerencialConta::~CMAGerencialConta() = default;

bool CMAGerencialConta::Imprime()
{
    return RelatorioIndisponivel(m_contexto);
}
