// The managerial accounts with their accounting accounts (report number 34): for each record
// of the list register that pairs them, in the register's order, band 1 with the managerial
// account (350-400) and band 2 with the accounting account (300-349). SetPonteiros list 3
// chooses the records by their managerial account; list 3 holds managerial ids, so the
// accounting account is not tested against it, and list 1 (asset-chart ids) is not read.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/ListasRegistro.h"

#include <cstdint>
#include <string>

class CMAGerencialContabil final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    CMAGerencialContabil();
    ~CMAGerencialContabil();
    CMAGerencialContabil(const CMAGerencialContabil&) = delete;
    CMAGerencialContabil& operator=(const CMAGerencialContabil&) = delete;

    // True when printed; false when a server cannot be reached, printing cannot start or a
    // read fails (what was printed before stays unfinished).
    bool Imprime();

    // Input field besides the shared ones, read from the request by the dispatcher.
    listas::ListaIds m_listaGerencial;   // SetPonteiros list 3, when stored

private:
    bool Conecta(const std::string& empresa, WORD usuario, LONG secao);

    CConjuntoServidores m_servidores;
    CImpressao m_impressao;
};
