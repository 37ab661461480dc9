/*
 * Answers a run through RelatorioIndisponivel with the print engine's context; destruction ends
 * the data layer before releasing the servers.
 */
#include "ZTCPGeradorS/reports/CMAContaBemME.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CCMAContaBemME::CCMAContaBemME() = default;

CCMAContaBemME::~CCMAContaBemME()
{
    m_interfaces.Finaliza();
    for (auto& servidor : m_servidores)
        servidor.Release();
}

std::int32_t CCMAContaBemME::Imprime()
{
    return RelatorioIndisponivel(m_impressao.Contexto());
}
