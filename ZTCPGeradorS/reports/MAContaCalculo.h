// The calculation by account (report number 38).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAContaCalculo final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    explicit CMAContaCalculo(CZTCPGerador* gerador);
    ~CMAContaCalculo();
    CMAContaCalculo(const CMAContaCalculo&) = delete;
    CMAContaCalculo& operator=(const CMAContaCalculo&) = delete;

    // True when printed.
    bool Imprime();

};
