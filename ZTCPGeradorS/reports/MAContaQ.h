// The account summary by quantity (report number 28).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAContaQ : public EntradaDuasVias {
public:
    CMAContaQ();
    virtual ~CMAContaQ();
    CMAContaQ(const CMAContaQ&) = delete;
    CMAContaQ& operator=(const CMAContaQ&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields besides the shared ones.
    RegPesquisaBens m_pesquisaCurta{};
    std::uint16_t m_dataCalculo = 0;   // DT_CALCULO as sent
    const _RegPosicao* m_pPosicoesConta = nullptr;  // by pointer; null and 0 when count A is 0
    std::uint32_t m_nPosicoesConta = 0;
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy

};
