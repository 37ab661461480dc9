// The managerial composition of the assets (report number 10).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CMACompGerencial {
public:
    CMACompGerencial();
    virtual ~CMACompGerencial();
    CMACompGerencial(const CMACompGerencial&) = delete;
    CMACompGerencial& operator=(const CMACompGerencial&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::array<std::uint8_t, 1436> m_registroBem{};   // asset selection record (RegBem layout)
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    RegPesquisaBens m_pesquisa{};
    std::uint8_t m_reldat = 0;
    std::uint8_t m_bemvto = 0;
    std::uint8_t m_bemvpa = 0;
    std::uint8_t m_bembto = 0;
    std::uint8_t m_bembpa = 0;
    std::uint8_t m_bemtra = 0;
    std::uint16_t m_periodoInicialT = 0;   // second copy of the transaction period (datinit, datfimt)
    std::uint16_t m_periodoFinalT = 0;
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy
    std::vector<DCP_REL_REGISTRO_CONTA> m_registrosConta;       // owned copy
    std::vector<DCP_REL_REGISTRO_CONTA> m_registrosGerencial;   // owned copy

    // Tests only: when set, the run answers through it instead of the report.
    static inline std::function<bool(const CMACompGerencial&)> ganchoTeste;
};
