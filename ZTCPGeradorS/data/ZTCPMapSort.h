// The process-wide state of the asset sort: the user's sort key list (15 key codes) and the
// description cache, one CZTCPMapPonteiroValor per description key. Every CCargaBens
// construction clears both; its load refills them; a run's sort relies on no other loader
// being constructed or loading in between (reports run on the server's one thread).
#pragma once

#include "ZTCPGeradorS/data/ZTCPMapPonteiroValor.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace eTipoSortBem {
// The key codes of the user-defined asset order (DCP_REL_PARAMETROS.mParam_Sort). Code 0
// and codes above 19 are empty entries.
enum eTipoSortBem : std::uint16_t {
    eNenhum = 0,
    eCodigo = 1,               // RegBemCompleto +8, text
    eTextoEspecie = 2,         // +910, text
    eTipoValor = 3,            // +34, whole word
    eAdicao = 4,               // +36
    eFilial = 5,               // +94
    eConta = 6,                // +96
    eGerencial = 7,            // +100
    ePlanta = 8,               // +104
    eLocal = 9,                // +106
    eAquisicao = 10,           // +108
    eBaixa = 11,               // +110
    eTexto = 12,               // +124, text
    eTexto1030 = 13,           // +1030, lower-cased in place, without regard to case
    eTexto930 = 14,            // +930, as 13
    eDescricaoConta = 15,      // description of the account +96
    eDescricaoGerencial = 16,  // of the managerial account +100
    eDescricaoEspecie = 17,    // of the species +32
    eDescricaoPlanta = 18,     // of the plant +104
    eDescricaoLocal = 19,      // of the location +106
};
}   // namespace eTipoSortBem

// Is the code one of the five description keys (15 to 19)?
constexpr bool EChaveDescricao(std::uint16_t chave)
{
    return chave >= eTipoSortBem::eDescricaoConta && chave <= eTipoSortBem::eDescricaoLocal;
}

class CZTCPMapSort {
public:
    CZTCPMapSort() = default;
    // Deletes every description map.
    virtual ~CZTCPMapSort();
    CZTCPMapSort(const CZTCPMapSort&) = delete;
    CZTCPMapSort& operator=(const CZTCPMapSort&) = delete;

    // The description map of a key code, created empty and filed when absent.
    CZTCPMapPonteiroValor& PegaMapa(eTipoSortBem::eTipoSortBem chave);
    // The description map, or null.
    CZTCPMapPonteiroValor* BuscaMapa(eTipoSortBem::eTipoSortBem chave) const;
    bool ExisteMapa(eTipoSortBem::eTipoSortBem chave) const { return BuscaMapa(chave) != nullptr; }
    // Deletes every description map and empties the map.
    void RemoveAll() { m_Mapas.clear(); }

private:
    std::map<eTipoSortBem::eTipoSortBem, std::unique_ptr<CZTCPMapPonteiroValor>> m_Mapas;
};

// The one description cache of the process.
CZTCPMapSort& MapaSort();

// The process-wide sort key list: 15 key codes, zeroed by each loader construction; each load
// copies the request's 12 codes into entries 0 to 11.
inline constexpr std::size_t kChavesSort = 15;
std::array<std::uint16_t, kChavesSort>& ChavesSortBem();
