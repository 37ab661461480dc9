// The location listing (report number 4): the selected locations or all of them, one band 1
// per location with its requester and its localization's code.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>
#include <functional>

class CMALocal : public EntradaPlantaLocal {
public:
    CMALocal();
    virtual ~CMALocal();
    CMALocal(const CMALocal&) = delete;
    CMALocal& operator=(const CMALocal&) = delete;

    // True when printed.
    bool Imprime();

    // The text handed to the print engine's error hook when printing cannot start.
    char m_sErro[200]{};
};
