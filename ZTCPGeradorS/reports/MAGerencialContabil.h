// The managerial accounts with their accounting accounts (report number 34).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAGerencialContabil final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    explicit CMAGerencialContabil(CZTCPGerador* gerador);
    ~CMAGerencialContabil();
    CMAGerencialContabil(const CMAGerencialContabil&) = delete;
    CMAGerencialContabil& operator=(const CMAGerencialContabil&) = delete;

    // True when printed.
    bool Imprime();

};
