// One-record reads of a report run kept by key. A run reads the same account, plant, location,
// history or branch for asset after asset, and the data does not change while it runs: each key
// is read once and its answer given again. The answer is the read's result and, when it
// succeeded, the record; a failed read writes nothing into the caller's record, as the servers
// do, so a caller's record keeps what it held before, as it would after the read itself.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>

template <class Chave, class Registro>
class LeiturasGuardadas {
public:
    LeiturasGuardadas() = default;
    // A copy or a move keeps the answers; the entry found last is its own.
    LeiturasGuardadas(const LeiturasGuardadas& outra) : lidas_(outra.lidas_) {}
    LeiturasGuardadas(LeiturasGuardadas&& outra) noexcept : lidas_(std::move(outra.lidas_)) { outra.ultima_ = nullptr; }
    LeiturasGuardadas& operator=(const LeiturasGuardadas& outra)
    {
        lidas_ = outra.lidas_;
        ultima_ = nullptr;
        return *this;
    }
    LeiturasGuardadas& operator=(LeiturasGuardadas&& outra) noexcept
    {
        lidas_ = std::move(outra.lidas_);
        ultima_ = nullptr;
        outra.ultima_ = nullptr;
        outra.lidas_.clear();
        return *this;
    }

    // The answer of `le(Registro*)` for the key: read into a zeroed record the first time.
    template <class Leitura>
    HRESULT Le(const Chave& chave, Registro* destino, Leitura&& le)
    {
        const Resposta* resposta = Guardada(chave);
        if (!resposta) {
            Resposta nova;
            Registro lido{};
            nova.resultado = le(&lido);
            if (SUCCEEDED(nova.resultado))
                nova.registro = lido;
            resposta = Guarda(chave, std::move(nova));
        }
        if (resposta->registro && destino)
            *destino = *resposta->registro;
        return resposta->resultado;
    }

    // The same where only a read that found the record is kept (S_OK, or `achado`, the
    // server's other result that means found): a failed read is asked again the next time,
    // straight into the caller's record (`le(destino)`), which keeps whatever the server
    // leaves there. An instance is used through Le or through LeAcertos, not both.
    template <class Leitura>
    HRESULT LeAcertos(const Chave& chave, Registro* destino, Leitura&& le, HRESULT achado = S_OK)
    {
        if (const Resposta* resposta = Guardada(chave)) {
            *destino = *resposta->registro;
            return resposta->resultado;
        }
        const HRESULT resultado = le(destino);
        if (resultado == S_OK || resultado == achado)
            Guarda(chave, Resposta{resultado, *destino});
        return resultado;
    }

    void Limpa()
    {
        lidas_.clear();
        ultima_ = nullptr;
    }
    // The keys read so far.
    std::size_t Quantidade() const { return lidas_.size(); }

private:
    struct Resposta {
        HRESULT resultado = S_OK;
        std::optional<Registro> registro;
    };
    // The answer kept for the key, or null. Asset after asset often asks the key it asked
    // last (the same account, plant or branch): that one is found without the table.
    const Resposta* Guardada(const Chave& chave)
    {
        if (ultima_ && ultima_->first == chave)
            return &ultima_->second;
        const auto achada = lidas_.find(chave);
        if (achada == lidas_.end())
            return nullptr;
        ultima_ = &*achada;
        return &achada->second;
    }

    const Resposta* Guarda(const Chave& chave, Resposta resposta)
    {
        ultima_ = &*lidas_.emplace(chave, std::move(resposta)).first;
        return &ultima_->second;
    }

    std::unordered_map<Chave, Resposta> lidas_;
    // The entry found or kept last (an unordered_map's entries stay where they are until
    // erased), or null.
    const typename std::unordered_map<Chave, Resposta>::value_type* ultima_ = nullptr;
};
