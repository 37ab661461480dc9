// The accounts within each managerial account (report number 30 with composicao_conta).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>
#include <functional>

class CMAGerencialConta : public EntradaContaGerencial {
public:
    CMAGerencialConta();
    virtual ~CMAGerencialConta();
    CMAGerencialConta(const CMAGerencialConta&) = delete;
    CMAGerencialConta& operator=(const CMAGerencialConta&) = delete;

    // True when printed.
    bool Imprime();

    // Tests only: when set, the run answers through it instead of the report.
    static inline std::function<bool(const CMAGerencialConta&)> ganchoTeste;
};
