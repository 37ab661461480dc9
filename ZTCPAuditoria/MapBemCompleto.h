// The company's active asset records by record id (RegBemCompleto +0), heap copies owned by
// the map; the report visits them in the map's order (MapaHash17.h).
#pragma once

#include "ZTCPAuditoria/MapaHash17.h"
#include "idl/suite/RegistrosBem.h"

#include <memory>

class CMapBemCompleto {
public:
    CMapBemCompleto() = default;
    ~CMapBemCompleto() { LiberaTodos(); }
    CMapBemCompleto(const CMapBemCompleto&) = delete;
    CMapBemCompleto& operator=(const CMapBemCompleto&) = delete;

    // Files `quantidade` records in array order: the first record of an id wins, an inactive
    // record (bit 0 of +4 clear) is left out. Always true.
    bool Carrega(DWORD quantidade, const RegBemCompleto* registros);
    void LiberaTodos();

    const RegBemCompleto* Procura(DWORD id) const;
    std::size_t Quantidade() const { return mapa_.Tamanho(); }

    // Every record in the map's iteration order: f(const RegBemCompleto&).
    template <class F>
    void ParaCada(F&& f) const
    {
        mapa_.ParaCada([&](DWORD, const std::unique_ptr<RegBemCompleto>& bem) { f(*bem); });
    }

private:
    CMapaHash17<std::unique_ptr<RegBemCompleto>> mapa_;
};
