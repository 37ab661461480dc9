// The asset listing: the full listing (report number 2) and the simple listing read from
// the asset server (report number 22). The dispatcher fills the input fields after
// construction and calls one run.
#pragma once

#include "ZTCPGeradorS/server/ContextoRelatorio.h"
#include "ZTCPGeradorS/server/RegistrosGerador.h"

#include <array>
#include <cstdint>
#include <functional>

class CMABens {
public:
    CMABens();
    virtual ~CMABens();
    CMABens(const CMABens&) = delete;
    CMABens& operator=(const CMABens&) = delete;

    // The full asset listing; true when printed.
    bool Imprime();
    // The simple asset listing; true when printed.
    bool ImprimeSimples();

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::array<std::uint8_t, 1436> m_registroBem{};   // asset selection record (RegBem layout)
    DCP_REL_PARAMETROS m_parametros{};                 // as the client sent it
    DCP_REL_PESQUISA m_pesquisa{};                     // the search record; RESPONSAVEL apart
    std::uint32_t m_responsavel = 0;                   // RESPONSAVEL
    const _RegPosicao* m_pPosicoesEspecies = nullptr;  // the request's array
    std::uint32_t m_nPosicoesEspecies = 0;
    const _RegPosicao* m_pPosicoesBens = nullptr;      // the request's array
    std::uint32_t m_nPosicoesBens = 0;

    // Tests only: when set, both runs answer through it instead of the listing.
    static inline std::function<bool(const CMABens&, bool simples)> ganchoTeste;
};
