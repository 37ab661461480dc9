// The asset-chart accounts with their managerial accounts (report number 36).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAContaCPGerencial final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    explicit CMAContaCPGerencial(CZTCPGerador* gerador);
    ~CMAContaCPGerencial();
    CMAContaCPGerencial(const CMAContaCPGerencial&) = delete;
    CMAContaCPGerencial& operator=(const CMAContaCPGerencial&) = delete;

    // True when printed.
    bool Imprime();

};
