// The managerial composition of the assets (report number 10).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <array>
#include <cstdint>

class CMACompGerencial : public EntradaComposicao {
public:
    CMACompGerencial();
    virtual ~CMACompGerencial();
    CMACompGerencial(const CMACompGerencial&) = delete;
    CMACompGerencial& operator=(const CMACompGerencial&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields besides the shared ones.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::array<std::uint8_t, 1436> m_registroBem{};   // asset selection record (RegBem layout)
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it

};
