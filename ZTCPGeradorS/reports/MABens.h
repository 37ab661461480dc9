// The asset listing: the full listing (report number 2) and the simple listing read from
// the asset server (report number 22). The dispatcher fills the input fields after
// construction and calls one run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"


class CMABens : public EntradaBens {
public:
    CMABens();
    virtual ~CMABens();
    CMABens(const CMABens&) = delete;
    CMABens& operator=(const CMABens&) = delete;

    // The full asset listing; true when printed.
    bool Imprime();
    // The simple asset listing; true when printed.
    bool ImprimeSimples();

};
