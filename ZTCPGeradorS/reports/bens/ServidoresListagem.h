// What the server tables of the asset listings by account (ListagemContaBem) and by plant or
// location (ListagemPorItem) share: the numbers of their own steps, the pieces of their open
// tables, the joining of pieces into one table, and the release as the listings always ran it.
#pragma once

#include "ZTCPGeradorS/data/ConjuntoServidores.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>

namespace listagem {

// The listings' own steps (servidores::Chamada) that both frames have; each frame numbers its
// others from kPrimeiraChamadaPropria.
inline constexpr std::uint8_t kConectaEspecie = 0;      // the species client; fails when not connected
inline constexpr std::uint8_t kConectaFilial = 1;       // QKCN_Filial: the request ends when it fails
inline constexpr std::uint8_t kInicializaEspecie = 2;
inline constexpr std::uint8_t kCarregaFiliais = 3;      // the branch access server and the branch table
inline constexpr std::uint8_t kDesconectaEspecie = 4;
inline constexpr std::uint8_t kPrimeiraChamadaPropria = 5;

// The creations up to the managerial chart, the first that fails ending the open.
inline constexpr servidores::Passo kCriaBensEPlanos[] = {
    servidores::Cria(servidores::Servidor::Bens),
    servidores::Chamada(kConectaEspecie).Para(),
    servidores::Cria(servidores::Servidor::ValoresCalculados),
    servidores::Cria(servidores::Servidor::Transacoes),
    servidores::Cria(servidores::Servidor::Plantas),
    servidores::Cria(servidores::Servidor::Locais),
    servidores::Cria(servidores::Servidor::PlanoPatrimonial),
    servidores::Cria(servidores::Servidor::PlanoContabil),
    servidores::Cria(servidores::Servidor::PlanoGerencial),
};
// The opens of the asset server, the species client, the calculations, the transactions and
// the two charts.
inline constexpr servidores::Passo kAbreBensEPlanos[] = {
    servidores::Abre(servidores::Servidor::Bens).Guarda(),
    servidores::Chamada(kInicializaEspecie),
    servidores::Abre(servidores::Servidor::ValoresCalculados, servidores::kValoresSemSecao).Guarda(),
    servidores::Abre(servidores::Servidor::Transacoes).Guarda(),
    servidores::Abre(servidores::Servidor::PlanoContabil).Guarda(),
    servidores::Abre(servidores::Servidor::PlanoGerencial).Guarda(),
};
inline constexpr servidores::Passo kAbreCadastrosEFilial[] = {
    servidores::Abre(servidores::Servidor::Plantas).Guarda(),
    servidores::Abre(servidores::Servidor::Locais).Guarda(),
    servidores::Abre(servidores::Servidor::PlanoPatrimonial).Guarda(),
    servidores::Abre(servidores::Servidor::Filial).Guarda(),
};
inline constexpr servidores::Passo kAbreHistoricos[] = {
    servidores::Abre(servidores::Servidor::Historicos).Guarda(),
    servidores::AbreLeitura(servidores::Servidor::Historicos).Guarda(),
};
inline constexpr servidores::Passo kLeituras[] = {
    servidores::AbreLeitura(servidores::Servidor::PlanoPatrimonial).Guarda(),
    servidores::AbreLeitura(servidores::Servidor::Plantas).Guarda(),
    servidores::AbreLeitura(servidores::Servidor::Locais).Guarda(),
};

// The pieces' steps, in their order, in one table.
template <std::size_t... N>
constexpr auto Junta(const servidores::Passo (&... partes)[N])
{
    std::array<servidores::Passo, (N + ...)> passos{};
    std::size_t i = 0;
    ((std::copy(std::begin(partes), std::end(partes), passos.begin() + i), i += N), ...);
    return passos;
}

// The release as the listings always ran it: a step on a server no longer held calls nothing
// and leaves hrUltimo as it was, so that the release may run any number of times (and after a
// run that stopped half-way).
inline void LiberaMantidos(CConjuntoServidores& conjunto, std::span<const servidores::Passo> passos,
                           std::span<const servidores::ChamadaServidores> chamadas)
{
    for (const servidores::Passo& passo : passos)
        if (passo.acao == servidores::Acao::Chamada || conjunto.Tem(passo.servidor))
            conjunto.Executa(std::span(&passo, 1), servidores::Abertura{}, chamadas);
}

}   // namespace listagem
