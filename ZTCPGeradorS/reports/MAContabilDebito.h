// The debit posting (report number 40).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <cstdint>

class CMAContabilDebito final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    explicit CMAContabilDebito(CZTCPGerador* gerador);
    ~CMAContabilDebito();
    CMAContabilDebito(const CMAContabilDebito&) = delete;
    CMAContabilDebito& operator=(const CMAContabilDebito&) = delete;

    // True when printed.
    bool Imprime();

    // Input fields besides the shared ones.
    DEF_CONTEXTO_RELATORIO m_contextoDados{};   // data layer
    // The data layer's: the request's converted copy.
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;
    DEF_DADOS_INFORMADOS m_dadosInformados{};

};
