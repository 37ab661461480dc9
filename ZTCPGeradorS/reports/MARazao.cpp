#include "ZTCPGeradorS/reports/MARazao.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMARazao::CMARazao() = default;

CMARazao::~CMARazao() = default;

bool CMARazao::Imprime()
{
    return RespondeRelatorio(ganchoTeste, *this, m_contexto);
}
