// The asset movements by location (report number 37): the movement items of the request's
// period (and of the locations of SetPonteiros list 7, when the client chose some), grouped by
// location. Band 1 prints the location (1350-1399) right before the first band 2 of that
// location; band 2 the asset of a new non-zero group (1000-1069) with its Plano Patrimonial
// account's accounting-chart account (300-349); band 3 every item (2316-2322).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "idl/suite/IBens.h"
#include "idl/suite/IListaMovimentos.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMAMovBensLocal final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    CMAMovBensLocal();
    ~CMAMovBensLocal();
    CMAMovBensLocal(const CMAMovBensLocal&) = delete;
    CMAMovBensLocal& operator=(const CMAMovBensLocal&) = delete;

    // True when it ended normally (also with no item: nothing printed); false when printing
    // cannot start, a server cannot be reached, or a read fails (the bands printed before
    // stay in the finished report).
    bool Imprime();

    // Creates and opens the five servers; false at the first that fails (or an empty company).
    bool ConectaServidores(const std::string& empresa, WORD usuario, LONG secao);
    // Releases the servers (the Plano Patrimonial reading closed first).
    void DesconectaServidores();

    // Input fields besides the shared ones, read from the request by the dispatcher.
    std::optional<std::vector<std::uint32_t>> m_listaIds;   // SetPonteiros list 7, when stored
    WORD m_datini = 0;                                       // as the client sent them
    WORD m_datfim = 0;

private:
    // The movement items, grouped by location; false at the first failed read.
    bool ImprimeItens(const ItemMovimento* itens, DWORD quantidade);

    RegContaPatrimonial m_conta{};
    RegContaPlano m_contaContabil{};
    CImpressao m_impressao;
    CConjuntoServidores m_servidores;
};
