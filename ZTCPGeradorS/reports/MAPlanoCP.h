// The asset-chart listing (report number 7).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <array>
#include <cstdint>

class CMAPlanoCP {
public:
    CMAPlanoCP();
    virtual ~CMAPlanoCP();
    CMAPlanoCP(const CMAPlanoCP&) = delete;
    CMAPlanoCP& operator=(const CMAPlanoCP&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::array<std::uint8_t, 82> m_registroContaPlano{};   // asset-chart account selection record
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    const _RegPosicao* m_pPosicoesConta = nullptr;  // by pointer
    std::uint32_t m_nPosicoesConta = 0;

};
