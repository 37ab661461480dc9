// The asset card (report number 19).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <array>
#include <cstdint>

class CMAFicha {
public:
    CMAFicha();
    virtual ~CMAFicha();
    CMAFicha(const CMAFicha&) = delete;
    CMAFicha& operator=(const CMAFicha&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    FlagsLinhaA m_flagsA{};
    std::array<std::uint8_t, 1436> m_registroBem{};   // asset selection record (RegBem layout)
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    RegPesquisaBens m_pesquisa{};   // PERIODOINI and PERIODOFIM hold dcalde and dcalat as sent
    const _RegPosicao* m_pPosicoesEspecies = nullptr;  // by pointer
    std::uint32_t m_nPosicoesEspecies = 0;
    const _RegPosicao* m_pPosicoesBens = nullptr;  // by pointer
    std::uint32_t m_nPosicoesBens = 0;

};
