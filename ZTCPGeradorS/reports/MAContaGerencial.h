// The managerial accounts within each account (report number 30 without composicao_conta).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAContaGerencial : public EntradaContaGerencial {
public:
    CMAContaGerencial();
    virtual ~CMAContaGerencial();
    CMAContaGerencial(const CMAContaGerencial&) = delete;
    CMAContaGerencial& operator=(const CMAContaGerencial&) = delete;

    // True when printed.
    bool Imprime();

};
