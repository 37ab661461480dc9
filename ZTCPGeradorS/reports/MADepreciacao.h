// The depreciation reports by account (report numbers 20 and 21).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMADepreciacao : public EntradaContas {
public:
    CMADepreciacao();
    virtual ~CMADepreciacao();
    CMADepreciacao(const CMADepreciacao&) = delete;
    CMADepreciacao& operator=(const CMADepreciacao&) = delete;

    // Report number 20 or 21; true when printed.
    bool Imprime(std::int16_t hMetodoAcesso);

};
