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

template <class Chave, class Registro>
class LeiturasGuardadas {
public:
    // The answer of `le(Registro*)` for the key: read into a zeroed record the first time.
    template <class Leitura>
    HRESULT Le(const Chave& chave, Registro* destino, Leitura&& le)
    {
        auto achada = lidas_.find(chave);
        if (achada == lidas_.end()) {
            Resposta resposta;
            Registro lido{};
            resposta.resultado = le(&lido);
            if (SUCCEEDED(resposta.resultado))
                resposta.registro = lido;
            achada = lidas_.emplace(chave, resposta).first;
        }
        if (achada->second.registro && destino)
            *destino = *achada->second.registro;
        return achada->second.resultado;
    }

    void Limpa() { lidas_.clear(); }
    // The keys read so far.
    std::size_t Quantidade() const { return lidas_.size(); }

private:
    struct Resposta {
        HRESULT resultado = S_OK;
        std::optional<Registro> registro;
    };
    std::unordered_map<Chave, Resposta> lidas_;
};
