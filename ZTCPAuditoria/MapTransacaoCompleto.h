// The company's transaction records: the list of each asset record id's valid transactions,
// and every record, valid or not, by its own transaction id. Every copy belongs to this map.
#pragma once

#include "ZTCPAuditoria/ListTransacaoCompleto.h"
#include "ZTCPAuditoria/MapaHash17.h"
#include "idl/suite/RegistrosBem.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CMapTransacaoCompleto {
public:
    CMapTransacaoCompleto() = default;
    ~CMapTransacaoCompleto() { LiberaTodos(); }
    CMapTransacaoCompleto(const CMapTransacaoCompleto&) = delete;
    CMapTransacaoCompleto& operator=(const CMapTransacaoCompleto&) = delete;

    // Files `quantidade` records in array order: each copied once; a valid one (bit 0 of +6)
    // at the tail of its asset record's list (a list exists for every asset record id met);
    // every one under its transaction id, a later record of an id replacing the earlier one
    // there. Always true.
    bool Carrega(DWORD quantidade, const RegTransacaoCompleto* registros);
    // The same over the records of `bloco` (`quantidade` of them), kept as they are, without a
    // copy, until LiberaTodos, and filed in the order of the positions in `ordem` (each below
    // `quantidade`; the records of no position are not filed).
    bool Carrega(std::shared_ptr<const RegTransacaoCompleto> bloco, DWORD quantidade,
                 const std::vector<std::uint32_t>& ordem);
    void LiberaTodos();

    // Plain lookups: they never insert.
    const CListTransacaoCompleto* Lista(DWORD idBem) const;
    const RegTransacaoCompleto* Transacao(DWORD idTransacao) const;
    std::size_t QuantidadeListas() const { return listas_.Tamanho(); }
    std::size_t QuantidadeCopias() const { return quantidadeCopias_; }

private:
    void Arquiva(const RegTransacaoCompleto& copia);
    void IndexaPorId();

    CMapaHash17<std::unique_ptr<CListTransacaoCompleto>> listas_;
    // Every copy by transaction id, sorted by id, one entry per id (the last filed); `ordem`
    // is the copy's place among those filed since LiberaTodos.
    struct EntradaId {
        DWORD id;
        std::uint32_t ordem;
        const RegTransacaoCompleto* copia;
    };
    std::vector<EntradaId> porId_;
    // The records the map points into, block by block.
    std::vector<std::shared_ptr<const RegTransacaoCompleto>> blocos_;
    std::size_t quantidadeCopias_ = 0;
};
