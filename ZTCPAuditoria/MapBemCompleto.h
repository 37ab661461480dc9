// The company's active asset records by record id (RegBemCompleto +0), copies owned by the
// map; the report visits them in the map's order (MapaHash17.h).
#pragma once

#include "ZTCPAuditoria/MapaHash17.h"
#include "idl/suite/RegistrosBem.h"

#include <cstdint>
#include <vector>

class CMapBemCompleto {
public:
    CMapBemCompleto() = default;
    ~CMapBemCompleto() { LiberaTodos(); }
    CMapBemCompleto(const CMapBemCompleto&) = delete;
    CMapBemCompleto& operator=(const CMapBemCompleto&) = delete;

    // Files `quantidade` records in array order: the first record of an id wins, an inactive
    // record (bit 0 of +4 clear) is left out. Always true.
    bool Carrega(DWORD quantidade, const RegBemCompleto* registros);
    // The same in the order of the positions in `ordem` (each below `quantidade`) instead of
    // the array's.
    bool Carrega(DWORD quantidade, const RegBemCompleto* registros, const std::vector<std::uint32_t>& ordem);
    void LiberaTodos();

    const RegBemCompleto* Procura(DWORD id) const;
    std::size_t Quantidade() const { return mapa_.Tamanho(); }

    // Every record in the map's iteration order: f(const RegBemCompleto&).
    template <class F>
    void ParaCada(F&& f) const
    {
        mapa_.ParaCada([&](DWORD, const RegBemCompleto* bem) { f(*bem); });
    }

private:
    // A copy on the boundary a heap block of its own would have: the record is packed and
    // 1130 bytes long, and its fields are read in place (references to them included).
    struct alignas(16) Copia {
        RegBemCompleto bem;
    };
    std::vector<Copia> NovoBloco(std::size_t quantidade);
    void Arquiva(std::vector<Copia> bloco);

    CMapaHash17<const RegBemCompleto*> mapa_;
    // The copies the map points into: each block is filled once and never grows, so the
    // pointers stay valid until LiberaTodos.
    std::vector<std::vector<Copia>> blocos_;
    // The largest block of the last LiberaTodos, emptied, for the next load to fill: a reload
    // then writes into memory the process holds instead of fresh pages.
    std::vector<Copia> livre_;
};
