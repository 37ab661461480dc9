// The company's transaction records: the list of each asset record id's valid transactions,
// and every record, valid or not, by its own transaction id. Every copy belongs to this map.
#pragma once

#include "ZTCPAuditoria/ListTransacaoCompleto.h"
#include "ZTCPAuditoria/MapaHash17.h"
#include "idl/suite/RegistrosBem.h"

#include <memory>
#include <unordered_map>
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
    void LiberaTodos();

    // Plain lookups: they never insert.
    const CListTransacaoCompleto* Lista(DWORD idBem) const;
    const RegTransacaoCompleto* Transacao(DWORD idTransacao) const;
    std::size_t QuantidadeListas() const { return listas_.Tamanho(); }
    std::size_t QuantidadeCopias() const { return copias_.size(); }

private:
    CMapaHash17<std::unique_ptr<CListTransacaoCompleto>> listas_;
    std::unordered_map<DWORD, const RegTransacaoCompleto*> porId_;
    std::vector<std::unique_ptr<RegTransacaoCompleto>> copias_;
};
