// The asset-chart accounts with their accounting accounts (report number 35).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAContaCPContabil final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    explicit CMAContaCPContabil(CZTCPGerador* gerador);
    ~CMAContaCPContabil();
    CMAContaCPContabil(const CMAContaCPContabil&) = delete;
    CMAContaCPContabil& operator=(const CMAContaCPContabil&) = delete;

    // True when printed.
    bool Imprime();

};
