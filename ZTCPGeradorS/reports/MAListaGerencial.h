// The managerial chart listing (report number 33).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>
#include <functional>

class CMAListaGerencial final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    explicit CMAListaGerencial(CZTCPGerador* gerador);
    ~CMAListaGerencial();
    CMAListaGerencial(const CMAListaGerencial&) = delete;
    CMAListaGerencial& operator=(const CMAListaGerencial&) = delete;

    // True when printed.
    bool Imprime();

    // Tests only: when set, the run answers through it instead of the report.
    static inline std::function<bool(const CMAListaGerencial&)> ganchoTeste;
};
