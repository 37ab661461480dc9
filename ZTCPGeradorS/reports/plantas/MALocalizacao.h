// The listing by localization (report number 29).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMALocalizacao {
public:
    CMALocalizacao();
    virtual ~CMALocalizacao();
    CMALocalizacao(const CMALocalizacao&) = delete;
    CMALocalizacao& operator=(const CMALocalizacao&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    const _RegPosicao* m_pPosicoesConta = nullptr;  // by pointer
    std::uint32_t m_nPosicoesConta = 0;

};
