// The managerial list register (report number 33): one band 1 per record of the list register
// whose managerial account the client chose (SetPonteiros list 3, or every record), with the
// managerial account in 350-400 and the record's two numbers as texts in 3851 and 3852.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/ListasRegistro.h"

#include <cstdint>
#include <string>

class CMAListaGerencial final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    CMAListaGerencial();
    ~CMAListaGerencial();
    CMAListaGerencial(const CMAListaGerencial&) = delete;
    CMAListaGerencial& operator=(const CMAListaGerencial&) = delete;

    // True when printed; false when a server cannot be reached, printing cannot start or a
    // read fails (what was printed before stays unfinished).
    bool Imprime();

    // Input field besides the shared ones, read from the request by the dispatcher.
    listas::ListaIds m_listaGerencial;   // SetPonteiros list 3, when stored

private:
    bool Conecta(const std::string& empresa, WORD usuario, LONG secao);

    CImpressao m_impressao;
    CConjuntoServidores m_servidores;
};
