// The bindings of asset-chart accounts to managerial accounts (report number 36): the
// bindings sorted by Plano Patrimonial account, first and second managerial account, printed
// in three levels: band 1 the Plano Patrimonial account through its accounting-chart account
// (300-349), band 2 the first managerial account and band 3 the second (350-400), each level
// when its id changes. SetPonteiros lists 1, 5 and 3 choose the three ids.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IVinculosGerenciais.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/ListasRegistro.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <string>

class CMAContaCPGerencial final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    CMAContaCPGerencial();
    ~CMAContaCPGerencial();
    CMAContaCPGerencial(const CMAContaCPGerencial&) = delete;
    CMAContaCPGerencial& operator=(const CMAContaCPGerencial&) = delete;

    // True when the whole listing was printed and the binding server's item set closed; false
    // when a server cannot be reached, printing cannot start or a read fails (what was printed
    // before stays unfinished).
    bool Imprime();

    // The sort order of the bindings: Plano Patrimonial account, first managerial account,
    // second managerial account, each as an unsigned number. True when `a` comes first.
    static bool ComparaVinculos(const RegVinculoGerencial& a, const RegVinculoGerencial& b);

    // Input fields besides the shared ones, read from the request by the dispatcher: the
    // SetPonteiros lists of kind 1 (Plano Patrimonial accounts), 5 (first managerial account)
    // and 3 (second managerial account), when stored.
    listas::ListaIds m_listaPatrimonial;
    listas::ListaIds m_listaGerencial1;
    listas::ListaIds m_listaGerencial2;

private:
    bool AbreServidores(const std::string& empresa, WORD usuario, LONG secao);
    void FechaServidores();
    // The walk over the sorted bindings, printing each level where its id changes.
    bool ImprimeVinculos(const std::vector<RegVinculoGerencial>& vinculos);

    CImpressao m_impressao;
    CConjuntoServidores m_servidores;
};
