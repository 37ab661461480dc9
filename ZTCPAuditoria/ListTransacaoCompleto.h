// One asset record's valid transactions in the order they were filed (by date, then by the
// sequence at +56); the copies belong to CMapTransacaoCompleto.
#pragma once

#include "idl/suite/RegistrosBem.h"

#include <vector>

class CListTransacaoCompleto {
public:
    void AdicionaNoFim(const RegTransacaoCompleto* transacao) { itens_.push_back(transacao); }
    std::size_t Quantidade() const { return itens_.size(); }
    bool Vazia() const { return itens_.empty(); }
    auto begin() const { return itens_.begin(); }
    auto end() const { return itens_.end(); }

private:
    std::vector<const RegTransacaoCompleto*> itens_;
};
