// The species listing (report number 3).
#pragma once

#include "ZTCPGeradorS/server/ContextoRelatorio.h"
#include "ZTCPGeradorS/server/RegistrosGerador.h"

#include <array>
#include <cstdint>
#include <functional>

class CMAEspecie {
public:
    CMAEspecie();
    virtual ~CMAEspecie();
    CMAEspecie(const CMAEspecie&) = delete;
    CMAEspecie& operator=(const CMAEspecie&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    const _RegPosicao* m_pPosicoesEspecies = nullptr;  // the request's array
    std::uint32_t m_nPosicoesEspecies = 0;
    std::array<std::uint8_t, 98> m_registroEspecie{};  // species selection record
    DCP_REL_PARAMETROS m_parametros{};                 // as the client sent it

    // Tests only: when set, the run answers through it instead of the listing.
    static inline std::function<bool(const CMAEspecie&)> ganchoTeste;
};
