/*
 * The four runs return RelatorioIndisponivel's answer for the print engine's context, and the
 * destructor takes down the working objects in a set order.
 */
#include "ZTCPGeradorS/reports/MAPPlanoBemNivel.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAPPlanoBemNivel::CMAPPlanoBemNivel() = default;

CMAPPlanoBemNivel::~CMAPPlanoBemNivel()
{
    // Member destruction would take the movement list first; here the loader goes first, and the
    // other two pointers outlive Finaliza and Libera. A reset on a null pointer does nothing.
    m_pCargaBens.reset();
    m_interfaces.Finaliza();
    m_txEspecial.Libera();
    m_pSpedPisCofins.reset();
    m_pListaMovimentos.reset();
}

std::int32_t CMAPPlanoBemNivel::ImprimeContabil()
{
    return RelatorioIndisponivel(m_impressao.Contexto());
}

std::int32_t CMAPPlanoBemNivel::ImprimeContabilAgrupado()
{
    return RelatorioIndisponivel(m_impressao.Contexto());
}

std::int32_t CMAPPlanoBemNivel::ImprimeGerencial()
{
    return RelatorioIndisponivel(m_impressao.Contexto());
}

std::int32_t CMAPPlanoBemNivel::ImprimeGerencialAgrupado()
{
    return RelatorioIndisponivel(m_impressao.Contexto());
}
