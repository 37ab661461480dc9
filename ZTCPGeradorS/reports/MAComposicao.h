// The account composition (report number 27).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAComposicao : public EntradaDuasVias, public EntradaComposicao {
public:
    CMAComposicao();
    virtual ~CMAComposicao();
    CMAComposicao(const CMAComposicao&) = delete;
    CMAComposicao& operator=(const CMAComposicao&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields besides the shared ones.
    RegPesquisaBens m_pesquisaCurta{};   // of the data layer
    std::uint16_t m_dataCalculo = 0;   // DT_CALCULO as sent
    const _RegPosicao* m_pPosicoesConta = nullptr;       // by pointer, null when count A is 0
    const _RegPosicao* m_pPosicoesGerencial = nullptr;   // by pointer, null when count G is 0

};
