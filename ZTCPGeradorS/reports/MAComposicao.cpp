#include "ZTCPGeradorS/reports/MAComposicao.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAComposicao::CMAComposicao() = default;

CMAComposicao::~CMAComposicao() = default;

bool CMAComposicao::Imprime()
{
    return RespondeRelatorio(ganchoTeste, *this, m_contexto);
}
