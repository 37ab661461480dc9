// The asset movements between locations (report number 37).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>
#include <functional>

class CMAMovBensLocal final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    explicit CMAMovBensLocal(CZTCPGerador* gerador);
    ~CMAMovBensLocal();
    CMAMovBensLocal(const CMAMovBensLocal&) = delete;
    CMAMovBensLocal& operator=(const CMAMovBensLocal&) = delete;

    // True when printed.
    bool Imprime();

    // Tests only: when set, the run answers through it instead of the report.
    static inline std::function<bool(const CMAMovBensLocal&)> ganchoTeste;
};
