// The assets posted by account (report number 39).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMARltoBensContabilizadoPorConta : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    explicit CMARltoBensContabilizadoPorConta(CZTCPGerador* gerador);
    virtual ~CMARltoBensContabilizadoPorConta();
    CMARltoBensContabilizadoPorConta(const CMARltoBensContabilizadoPorConta&) = delete;
    CMARltoBensContabilizadoPorConta& operator=(const CMARltoBensContabilizadoPorConta&) = delete;

    // True when printed.
    bool Imprime();

};
