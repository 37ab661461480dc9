// The asset ledger by account (report number 13).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMARazao : public EntradaContas {
public:
    CMARazao();
    virtual ~CMARazao();
    CMARazao(const CMARazao&) = delete;
    CMARazao& operator=(const CMARazao&) = delete;

    // True when printed.
    bool Imprime();

};
