// The managerial ledger (report number 23): per account of the managerial chart and month of
// the period, the balance carried from the previous month, one line per day and kind of
// movement, the depreciation and correction figures and the net value; the account's totals
// by movement kind (band 14) and the report's (band 15). It always runs once over all the
// branches the user may see. The dispatcher fills the input fields after construction and
// calls the run; the request's account list is sorted in place.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/QuadroRazao.h"

#include <span>
#include <vector>

// The movement groups: G0 transfers in, G1 out, G2 total write-offs, G3 total sales, G4
// partial write-offs, G5 partial sales.
using EstadoRazaoGerencial = razao::EstadoRazao<razao::Vetor, 6>;

class CMARazaoGerencial : public razao::QuadroRazao<EntradaRazao, EstadoRazaoGerencial> {
public:
    CMARazaoGerencial();
    ~CMARazaoGerencial() override;

    // True when the report ended normally.
    bool Imprime();

    // The run state, for the computation tests.
    EstadoRazaoGerencial& Estado() { return EstadoDaExecucao(); }
    const EstadoRazaoGerencial& Estado() const { return EstadoDaExecucao(); }

    // ---- One account and month (the current month m_mes) --------------------------------
    // Fills the eight movement lists and the accumulators for managerial account `conta`.
    void CalculaMes(DWORD conta);
    void ResumoCalculado(const RegCalculoMensal& c) override;
    void ResumoSemCalculo() override;
    // The month's increments of the twenty totals (variables 1801 to 1830, in their order).
    razao::Incrementos IncrementosMes() const;
    void AcumulaTotais() override;

private:
    void ImprimeFilial() override;
    void LiberaRecursos() override;
    void CarregaContas();
    void IniciaConta(const DCP_REL_REGISTRO_CONTA&) override {}
    void CalculaMesDaConta(DWORD id) override { CalculaMes(id); }
    void ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta) override;

    std::vector<DCP_REL_REGISTRO_CONTA> m_contasProprias;   // when the request gives none
    std::span<DCP_REL_REGISTRO_CONTA> m_contas;
};
