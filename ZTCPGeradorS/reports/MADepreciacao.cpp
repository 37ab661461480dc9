#include "ZTCPGeradorS/reports/MADepreciacao.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMADepreciacao::CMADepreciacao() = default;

CMADepreciacao::~CMADepreciacao() = default;

bool CMADepreciacao::Imprime(std::int16_t hMetodoAcesso)
{
    return RespondeRelatorio(ganchoTeste, *this, m_contexto, hMetodoAcesso);
}
