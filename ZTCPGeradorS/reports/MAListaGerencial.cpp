#include "ZTCPGeradorS/reports/MAListaGerencial.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAListaGerencial::CMAListaGerencial(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAListaGerencial::~CMAListaGerencial() = default;

bool CMAListaGerencial::Imprime()
{
    return RespondeRelatorio(ganchoTeste, *this, m_contexto);
}
