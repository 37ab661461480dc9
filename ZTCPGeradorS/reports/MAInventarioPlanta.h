// The inventory by plant (report number 25) or by location (26). Its calculation date is
// cell 55 of CMemorias, as for the managerial inventory.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAInventarioPlanta : public EntradaContas {
public:
    CMAInventarioPlanta();
    virtual ~CMAInventarioPlanta();
    CMAInventarioPlanta(const CMAInventarioPlanta&) = delete;
    CMAInventarioPlanta& operator=(const CMAInventarioPlanta&) = delete;

    // Non-zero when printed.
    std::int32_t Imprime();

    // Input fields besides the shared ones.
    FlagsLinhaA m_flagsA{};
    std::int32_t m_porLocal = 0;   // 1 by location, 0 by plant

};
