// The release of the asset listings' servers as the listings always ran it: a step on a server
// no longer held calls nothing and leaves hrUltimo as it was, so that the release may run any
// number of times (and after a run that stopped half-way).
#pragma once

#include "ZTCPGeradorS/data/ConjuntoServidores.h"

#include <span>

namespace listagem {

inline void LiberaMantidos(CConjuntoServidores& conjunto, std::span<const servidores::Passo> passos,
                           std::span<const servidores::ChamadaServidores> chamadas)
{
    for (const servidores::Passo& passo : passos)
        if (passo.acao == servidores::Acao::Chamada || conjunto.Tem(passo.servidor))
            conjunto.Executa(std::span(&passo, 1), servidores::Abertura{}, chamadas);
}

}   // namespace listagem
