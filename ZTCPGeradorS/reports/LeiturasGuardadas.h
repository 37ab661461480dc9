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

    // The same where only a read that found the record is kept (S_OK, or `achado`, the
    // server's other result that means found): a failed read is asked again the next time,
    // straight into the caller's record (`le(destino)`), which keeps whatever the server
    // leaves there. An instance is used through Le or through LeAcertos, not both.
    template <class Leitura>
    HRESULT LeAcertos(const Chave& chave, Registro* destino, Leitura&& le, HRESULT achado = S_OK)
    {
        if (const auto achada = lidas_.find(chave); achada != lidas_.end()) {
            *destino = *achada->second.registro;
            return achada->second.resultado;
        }
        const HRESULT resultado = le(destino);
        if (resultado == S_OK || resultado == achado)
            lidas_.emplace(chave, Resposta{resultado, *destino});
        return resultado;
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
