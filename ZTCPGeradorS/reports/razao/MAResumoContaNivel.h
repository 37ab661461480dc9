// The account summary (report number 31): per account of the asset chart in the request's list
// and month of the period, the balance carried from the previous month, one line per day and
// kind of movement, the depreciation and correction figures and the net value; the account's
// totals by movement kind (band 14) and the report's (band 15). It always runs once over all
// the branches the user may see. The dispatcher fills the input fields after construction and
// calls the run; the report sorts its own copy of the account list.
#pragma once

#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/QuadroRazao.h"

#include <cstdint>
#include <vector>

// The input fields of the account summary.
struct EntradaResumoConta {
    DEF_CONTEXTO_RELATORIO m_contexto{};
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    std::int32_t m_nivel = 0;   // Nivel (the report forms no totals by level)
    std::vector<DCP_REL_REGISTRO_CONTA> m_registrosConta;   // owned copy, sorted by the run
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy
};

// The movement groups: G0 transfers in, G1 out, G2 total write-offs, G3 total sales, G4
// partial write-offs, G5 partial sales, G8 splits; 6 and 7 stay empty.
using EstadoResumoConta = razao::EstadoRazao<razao::Vetor, 9>;

class CMAResumoContaNivel : public razao::QuadroRazao<EntradaResumoConta, EstadoResumoConta> {
public:
    CMAResumoContaNivel();
    ~CMAResumoContaNivel() override;

    // True when the report ended normally.
    bool Imprime();

    // The run state, for the computation tests.
    EstadoResumoConta& Estado() { return EstadoDaExecucao(); }
    const EstadoResumoConta& Estado() const { return EstadoDaExecucao(); }

    // ---- One account and month (the current month m_mes) --------------------------------
    // Fills the seven movement lists and the accumulators for account `conta`, looking at
    // every loaded transfer.
    void CalculaMes(DWORD conta);
    // The same with the positions of the account's transfers of the month given (those that
    // razao::TransferenciasDoMes finds, ascending).
    void CalculaMes(DWORD conta, std::span<const std::uint32_t> transferencias);
    void ResumoCalculado(const RegCalculoMensal& c) override;
    void ResumoSemCalculo() override;
    // The month's increments of the twenty totals (variables 1801 to 1830, in their order).
    razao::Incrementos IncrementosMes() const;
    void AcumulaTotais() override;

private:
    void ImprimeFilial() override;
    void LiberaRecursos() override;
    void IniciaConta(const DCP_REL_REGISTRO_CONTA& conta) override;
    void CalculaMesDaConta(DWORD id) override { CalculaMes(id, m_transferenciasPorConta.Da(id, m_mes)); }
    void CarregouPeriodo() override;

    razao::TransferenciasPorConta m_transferenciasPorConta;   // of the branch's transfers
    void ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta) override;
};
