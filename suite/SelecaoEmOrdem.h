// A selection of ids whose records a caller reads one by one, in the selection's order, after
// the selection was made (a count slot, then a read slot per id). From a selection of many ids
// read so, the records are read whole at the first read, in one query: a query per record reads
// the table's pages one record at a time, all over a large file, and pays each query's locks
// and look-ups. The stand-in answers each read of the selection's next id from them while the
// data are those the selection was made of, and any other read on its own.
#pragma once

#include "suite/BancoSuite.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace qk::suite {

template <class Registro>
class SelecaoEmOrdem {
public:
    // A selection this small is read record by record.
    static constexpr std::size_t kParaLerInteira = 64;

    // A new selection, made at the data version `versao` (0: nothing to keep).
    void Seleciona(std::vector<DWORD> ids, std::uint64_t versao)
    {
        ids_ = std::move(ids);
        versao_ = versao;
        registros_.clear();
        chaves_.clear();
        lida_ = false;
        proxima_ = 0;
        proximoRegistro_ = 0;
    }
    // No selection to answer from.
    void Esquece() { Seleciona({}, 0); }

    const std::vector<DWORD>& Ids() const { return ids_; }

    // The record of `id` when `id` is the selection's next one and the data are unchanged: the
    // record, or null when the table has none with that id (a read of it alone fails). Nothing
    // (std::nullopt) when it is to be read on its own. `le(registros, chaves)` reads the
    // selection's records with their ids, in the selection's order (those that exist).
    template <class Le>
    std::optional<const Registro*> Proximo(const BancoSuite& banco, DWORD id, Le&& le)
    {
        if (proxima_ >= ids_.size() || ids_[proxima_] != id || versao_ == 0 || banco.VersaoParaLembrar() != versao_)
            return std::nullopt;
        if (!lida_) {
            if (proxima_ != 0 || ids_.size() < kParaLerInteira)
                return std::nullopt;
            le(registros_, chaves_);
            lida_ = true;
            if (!Subsequencia()) {
                Esquece();
                return std::nullopt;
            }
        }
        ++proxima_;
        if (proximoRegistro_ < chaves_.size() && chaves_[proximoRegistro_] == std::int64_t{id})
            return &registros_[proximoRegistro_++];
        return static_cast<const Registro*>(nullptr);
    }

    // The record of `id` into `destino`: from the selection read whole (Proximo), else read
    // alone (`porId`: the statement's end that takes the id). E_FAIL when there is none.
    template <class LeTodos>
    HRESULT Le(const BancoSuite& banco, DWORD id, Registro& destino, std::string_view porId, LeTodos&& le)
    {
        if (const auto lido = Proximo(banco, id, std::forward<LeTodos>(le))) {
            if (!*lido)
                return E_FAIL;
            destino = **lido;
            return S_OK;
        }
        auto registro = banco.LeRegistro<Registro>(porId, id);
        if (!registro)
            return E_FAIL;
        destino = *registro;
        return S_OK;
    }

private:
    // The records read are some of the selection's, in its order: each id is then either the
    // next record's or has none.
    bool Subsequencia() const
    {
        std::size_t k = 0;
        for (const std::int64_t chave : chaves_) {
            while (k < ids_.size() && std::int64_t{ids_[k]} != chave)
                ++k;
            if (k == ids_.size())
                return false;
            ++k;
        }
        return true;
    }

    std::vector<DWORD> ids_;
    std::uint64_t versao_ = 0;
    std::vector<Registro> registros_;
    std::vector<std::int64_t> chaves_;
    bool lida_ = false;
    std::size_t proxima_ = 0;          // the position of the next id to be read in order
    std::size_t proximoRegistro_ = 0;  // and of the next record read whole
};

}   // namespace qk::suite
