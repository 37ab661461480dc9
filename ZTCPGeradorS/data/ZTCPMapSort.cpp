/*
 * Keeps the asset sort's description cache and key list as single objects, handed out by reference
 * so that every caller changes the same state.
 */
#include "ZTCPGeradorS/data/ZTCPMapSort.h"

CZTCPMapSort::~CZTCPMapSort()
{
    RemoveAll();
}

CZTCPMapPonteiroValor& CZTCPMapSort::PegaMapa(eTipoSortBem::eTipoSortBem chave)
{
    // Indexing files a null pointer for a new key, which is filled before returning.
    auto& mapa = m_Mapas[chave];
    if (!mapa)
        mapa = std::make_unique<CZTCPMapPonteiroValor>();
    return *mapa;
}

CZTCPMapPonteiroValor* CZTCPMapSort::BuscaMapa(eTipoSortBem::eTipoSortBem chave) const
{
    auto it = m_Mapas.find(chave);
    return it == m_Mapas.end() ? nullptr : it->second.get();
}

namespace {
// Built at start-up, destroyed at exit.
CZTCPMapSort g_MapaSort;
std::array<std::uint16_t, kChavesSort> g_ChavesSort{};
}   // namespace

CZTCPMapSort& MapaSort()
{
    return g_MapaSort;
}

std::array<std::uint16_t, kChavesSort>& ChavesSortBem()
{
    return g_ChavesSort;
}
