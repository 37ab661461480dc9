// The account composition (report number 27).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>
#include <functional>
#include <vector>

class CMAComposicao {
public:
    CMAComposicao();
    virtual ~CMAComposicao();
    CMAComposicao(const CMAComposicao&) = delete;
    CMAComposicao& operator=(const CMAComposicao&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};        // print engine
    DEF_CONTEXTO_RELATORIO m_contextoDados{};   // data layer
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    DCP_REL_PARAMETROS m_parametrosDados{};
    RegPesquisaBens m_pesquisa{};
    RegPesquisaBens m_pesquisaCurta{};   // of the data layer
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
    std::uint16_t m_dataCalculo = 0;   // DT_CALCULO as sent
    const _RegPosicao* m_pPosicoesConta = nullptr;       // by pointer, null when count A is 0
    const _RegPosicao* m_pPosicoesGerencial = nullptr;   // by pointer, null when count G is 0

    // Tests only: when set, the run answers through it instead of the report.
    static inline std::function<bool(const CMAComposicao&)> ganchoTeste;
};
