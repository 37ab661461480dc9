// The accounts within each managerial account (report number 30 with composicao_conta).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAGerencialConta : public EntradaContaGerencial {
public:
    CMAGerencialConta();
    virtual ~CMAGerencialConta();
    CMAGerencialConta(const CMAGerencialConta&) = delete;
    CMAGerencialConta& operator=(const CMAGerencialConta&) = delete;

    // True when printed.
    bool Imprime();

};
