// The managerial inventory (report number 24). Its calculation date is cell 55 of
// CMemorias, a day number, taken as its month.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAInventarioGer : public EntradaContas {
public:
    CMAInventarioGer();
    virtual ~CMAInventarioGer();
    CMAInventarioGer(const CMAInventarioGer&) = delete;
    CMAInventarioGer& operator=(const CMAInventarioGer&) = delete;

    // Non-zero when printed.
    std::int32_t Imprime();

    // Input fields besides the shared ones.
    FlagsLinhaA m_flagsA{};

};
