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
    // The same in the order of the positions in `ordem` (each below `quantidade`) instead of
    // the array's.
    bool Carrega(DWORD quantidade, const RegTransacaoCompleto* registros, const std::vector<std::uint32_t>& ordem);
    void LiberaTodos();

    // Plain lookups: they never insert.
    const CListTransacaoCompleto* Lista(DWORD idBem) const;
    const RegTransacaoCompleto* Transacao(DWORD idTransacao) const;
    std::size_t QuantidadeListas() const { return listas_.Tamanho(); }
    std::size_t QuantidadeCopias() const { return quantidadeCopias_; }

private:
    void Arquiva(std::vector<RegTransacaoCompleto>& bloco);

    CMapaHash17<std::unique_ptr<CListTransacaoCompleto>> listas_;
    // Every copy by transaction id, sorted by id, one entry per id (the last filed).
    std::vector<std::pair<DWORD, const RegTransacaoCompleto*>> porId_;
    // The copies, in blocks filled once that never grow (the pointers stay valid).
    std::vector<std::vector<RegTransacaoCompleto>> blocos_;
    std::size_t quantidadeCopias_ = 0;
};
