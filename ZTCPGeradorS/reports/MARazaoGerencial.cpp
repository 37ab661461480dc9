#include "ZTCPGeradorS/reports/MARazaoGerencial.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMARazaoGerencial::CMARazaoGerencial() = default;

CMARazaoGerencial::~CMARazaoGerencial() = default;

bool CMARazaoGerencial::Imprime()
{
    return RespondeRelatorio(ganchoTeste, *this, m_contexto);
}
