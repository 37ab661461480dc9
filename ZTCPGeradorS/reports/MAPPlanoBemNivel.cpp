#include "ZTCPGeradorS/reports/MAPPlanoBemNivel.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAPPlanoBemNivel::CMAPPlanoBemNivel() = default;

CMAPPlanoBemNivel::~CMAPPlanoBemNivel()
{
    m_pCargaBens.reset();
    m_interfaces.Finaliza();
    m_txEspecial.Libera();
    m_pSpedPisCofins.reset();
    m_pListaMovimentos.reset();
}

std::int32_t CMAPPlanoBemNivel::ImprimeContabil()
{
    return RespondeRelatorio(ganchoTeste, *this, m_impressao.Contexto(), "ImprimeContabil");
}

std::int32_t CMAPPlanoBemNivel::ImprimeContabilAgrupado()
{
    return RespondeRelatorio(ganchoTeste, *this, m_impressao.Contexto(), "ImprimeContabilAgrupado");
}

std::int32_t CMAPPlanoBemNivel::ImprimeGerencial()
{
    return RespondeRelatorio(ganchoTeste, *this, m_impressao.Contexto(), "ImprimeGerencial");
}

std::int32_t CMAPPlanoBemNivel::ImprimeGerencialAgrupado()
{
    return RespondeRelatorio(ganchoTeste, *this, m_impressao.Contexto(), "ImprimeGerencialAgrupado");
}
