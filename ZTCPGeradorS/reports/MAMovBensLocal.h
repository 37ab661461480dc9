// The asset movements between locations (report number 37).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAMovBensLocal final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    explicit CMAMovBensLocal(CZTCPGerador* gerador);
    ~CMAMovBensLocal();
    CMAMovBensLocal(const CMAMovBensLocal&) = delete;
    CMAMovBensLocal& operator=(const CMAMovBensLocal&) = delete;

    // True when printed.
    bool Imprime();

};
