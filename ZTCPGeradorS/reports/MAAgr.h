// The grouped asset listing (report number 6).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/RelFiltroAtivo.h"

#include <cstdint>

class CMAAgr : public EntradaBens {
public:
    CMAAgr();
    virtual ~CMAAgr();
    CMAAgr(const CMAAgr&) = delete;
    CMAAgr& operator=(const CMAAgr&) = delete;

    // True when printed.
    bool Imprime();

private:
    // Its own describer: constructed and destroyed with the report, never prepared.
    CRelFiltroAtivo m_filtro;
};
