// The location listing (report number 4): the selected locations or all of them.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMALocal : public EntradaPlantaLocal {
public:
    CMALocal();
    virtual ~CMALocal();
    CMALocal(const CMALocal&) = delete;
    CMALocal& operator=(const CMALocal&) = delete;

    // True when printed.
    bool Imprime();

};
