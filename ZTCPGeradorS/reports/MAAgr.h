// The grouped asset listing (report number 6).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/server/RelFiltroAtivo.h"

#include <cstdint>
#include <functional>

class CMAAgr : public EntradaBens {
public:
    CMAAgr();
    virtual ~CMAAgr();
    CMAAgr(const CMAAgr&) = delete;
    CMAAgr& operator=(const CMAAgr&) = delete;

    // True when printed.
    bool Imprime();

    // Tests only: when set, the run answers through it instead of the report.
    static inline std::function<bool(const CMAAgr&)> ganchoTeste;

private:
    // Its own describer: constructed and destroyed with the report, never prepared.
    CRelFiltroAtivo m_filtro;
};
