// The accounting posting (report number 32).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAContabil {
public:
    CMAContabil();
    virtual ~CMAContabil();
    CMAContabil(const CMAContabil&) = delete;
    CMAContabil& operator=(const CMAContabil&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};        // print engine
    DEF_CONTEXTO_RELATORIO m_contextoDados{};   // data layer
    DEF_DADOS_INFORMADOS m_dadosInformados{};   // zero unless the user gave a start month

};
