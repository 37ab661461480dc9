// The managerial chart listing (report number 33).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAListaGerencial final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    explicit CMAListaGerencial(CZTCPGerador* gerador);
    ~CMAListaGerencial();
    CMAListaGerencial(const CMAListaGerencial&) = delete;
    CMAListaGerencial& operator=(const CMAListaGerencial&) = delete;

    // True when printed.
    bool Imprime();

};
