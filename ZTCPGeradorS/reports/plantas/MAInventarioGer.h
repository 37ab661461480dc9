// The inventory reconciliation by account (report number 24): for every account of the
// request's list (or every analytic account of the managerial chart), in order of
// classification, the collected records of the inventory file filed under the account's code,
// one line each with its status text and the registered asset, between the account's header
// (band 1) and footer (band 3); band 4 closes the report. Its calculation date is cell 55 of
// CMemorias, a day number, taken as its month.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/plantas/LinhaInventario.h"

#include <cstdint>
#include <functional>
#include <vector>

class CMAInventarioGer : public EntradaContas {
public:
    CMAInventarioGer();
    virtual ~CMAInventarioGer();
    CMAInventarioGer(const CMAInventarioGer&) = delete;
    CMAInventarioGer& operator=(const CMAInventarioGer&) = delete;

    // Non-zero when printed.
    std::int32_t Imprime();

    // The order of the account list: the classification without regard to case.
    static int ComparaClassificacao(const DCP_REL_REGISTRO_CONTA& a, const DCP_REL_REGISTRO_CONTA& b);

    // Input fields besides the shared ones.
    FlagsLinhaA m_flagsA{};

private:
    bool AbreServidores();
    void CarregaFiliais();
    // The list when the request gives none: every analytic account of the managerial chart.
    void CarregaContas();
    void LiberaServidores();
    void ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& entrada);

    inventario::ServidoresInventario m_servidores;
    // The accounts of the run: the request's, sorted, or those of the chart.
    std::vector<DCP_REL_REGISTRO_CONTA> m_contas;
    bool m_listaPropria = false;
    CImpressao impressao;
    inventario::CLinhaInventario m_linha{m_servidores, m_contexto, m_parametros, false, "MAInventarioGer"};
};
