// The plant listing (report number 5): the selected plants or all of them.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAPlanta : public EntradaPlantaLocal {
public:
    CMAPlanta();
    virtual ~CMAPlanta();
    CMAPlanta(const CMAPlanta&) = delete;
    CMAPlanta& operator=(const CMAPlanta&) = delete;

    // True when printed.
    bool Imprime();

};
