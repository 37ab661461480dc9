// The asset ledger by managerial account (report number 23).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMARazaoGerencial : public EntradaContas {
public:
    CMARazaoGerencial();
    virtual ~CMARazaoGerencial();
    CMARazaoGerencial(const CMARazaoGerencial&) = delete;
    CMARazaoGerencial& operator=(const CMARazaoGerencial&) = delete;

    // True when printed.
    bool Imprime();

};
