/*
 * Answers the run through the print engine's context and takes down the working objects
 * explicitly.
 */
#include "ZTCPGeradorS/reports/MAPlantaBemNivel.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAPlantaBemNivel::CMAPlantaBemNivel() = default;

CMAPlantaBemNivel::~CMAPlantaBemNivel()
{
    // Member destruction would release m_pServidor before the loader; this order puts the loader
    // first.
    m_pCargaBens.reset();
    m_pServidor.Release();
    m_interfaces.Finaliza();
}

std::int32_t CMAPlantaBemNivel::Imprime()
{
    return RelatorioIndisponivel(m_impressao.Contexto());
}
