// The asset-chart accounts with their accounting accounts (report number 35): the plan items,
// grouped by their Plano Patrimonial account in ascending account ids (a stable order from run
// to run); per account band 1 with its accounting-chart account (300-349), then per item, in
// the server's order, band 2 with the linked accounting account and the item (3861).
// SetPonteiros list 1 chooses the Plano Patrimonial accounts.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IRegistrosLista.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/ListasRegistro.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <string>

class CMAContaCPContabil final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    CMAContaCPContabil();
    ~CMAContaCPContabil();
    CMAContaCPContabil(const CMAContaCPContabil&) = delete;
    CMAContaCPContabil& operator=(const CMAContaCPContabil&) = delete;

    // True when printed; false when a server cannot be reached, printing cannot start or a
    // read fails (what was printed before stays unfinished).
    bool Imprime();

    // Input field besides the shared ones, read from the request by the dispatcher.
    listas::ListaIds m_listaContas;   // SetPonteiros list 1, when stored

private:
    bool Conecta(const std::string& empresa, WORD usuario, LONG secao);

    CConjuntoServidores m_servidores;
    CImpressao m_impressao;
};
