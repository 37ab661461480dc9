#include "ZTCPGeradorS/reports/MALocalizacao.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMALocalizacao::CMALocalizacao() = default;

CMALocalizacao::~CMALocalizacao() = default;

bool CMALocalizacao::Imprime()
{
    return RespondeRelatorio(ganchoTeste, *this, m_contexto);
}
