// The accounting ledger (report number 13): per account of the asset chart and month of the
// period, the balance carried from the previous month, one line per day and kind of
// movement, the depreciation and correction figures and the net value; the account's totals
// by movement kind (band 14) and the branch's (band 15). It runs for all branches the user
// may see together, for each of them separately (each framed by bands 16 and 17), or for
// one branch. The dispatcher fills the input fields after construction and calls the run;
// the request's account list is sorted in place.
#pragma once

#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/QuadroRazao.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The movement groups: G0 transfers in, G1 out, G2 total write-offs, G3 total sales, G4
// partial write-offs, G5 partial sales, G8 splits, G9 partial write-offs of an asset with a
// later transfer between accounts, G10 and G11 transfers out and in of assets whose start of
// use falls in the transfer's month (gross transfer depreciation off). 6 and 7 stay empty.
// The running values R0 to R2 of the account besides.
struct EstadoRazaoContabil : razao::EstadoRazao<razao::GrupoMovimento, 12> {
    std::array<std::int64_t, 3> m_correntes{};  // R0, R1, R2
};

class CMARazao : public razao::QuadroRazao<EntradaRazao, EstadoRazaoContabil> {
public:
    CMARazao();
    ~CMARazao() override;

    // True when the report ended normally.
    bool Imprime();

    // The run state, for the computation tests.
    EstadoRazaoContabil& Estado() { return EstadoDaExecucao(); }
    const EstadoRazaoContabil& Estado() const { return EstadoDaExecucao(); }

    // ---- One account and month (the current month m_mes) --------------------------------
    // Fills the seven movement lists and the accumulators for account `conta`, looking at
    // every loaded transfer (the lists indexed by asset anew: IndexaPorBem).
    void CalculaMes(DWORD conta);
    // The same with the positions of the account's transfers of the month given (those that
    // razao::TransferenciasDoMes finds, ascending).
    void CalculaMes(DWORD conta, std::span<const std::uint32_t> transferencias);
    // Is there, among the write-offs and transfers of the asset dated in the month, a
    // transfer between accounts later than its last write-off? Looked up in the lists'
    // indexes by asset (IndexaPorBem).
    bool ColetaTransacoes(DWORD idBem, WORD mes) const;
    // The summary block of a month with calculation record `c`, and the running values
    // (written into the accumulators 11001 to 11003).
    void ResumoCalculado(const RegCalculoMensal& c) override;
    // The summary block of a month without one.
    void ResumoSemCalculo() override;
    // The month's increments of the twenty totals (variables 1801 to 1830, in their order).
    razao::Incrementos IncrementosMes() const;
    // The month into the account totals and, increment by increment, into the branch totals;
    // the flag characters of both.
    void AcumulaTotais() override;

private:
    void CarregaFiliais(WORD filial);
    void ImprimeFilial() override;
    bool ImprimeFilialEmolurada(WORD filial);
    void LiberaFilial();
    void LiberaServidores();
    void CarregouPeriodo() override;
    // The write-offs and transfers loaded, by asset (for ColetaTransacoes).
    void IndexaPorBem();
    void IniciaConta(const DCP_REL_REGISTRO_CONTA& conta) override;
    void CalculaMesDaConta(DWORD id) override { CalculaMes(id, m_transferenciasPorConta.Da(id, m_mes)); }
    void ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta) override { ImprimeCabecalhoPatrimonial(conta); }

    CInterfaces m_interfaces;
    DEF_FILIAIS_ATIVAS m_flags{};               // the user's visible branches
    std::vector<WORD> m_todasFiliais;           // the company's branch numbers
    std::vector<DCP_REL_REGISTRO_CONTA> m_contasProprias;   // when the request gives none
    std::span<DCP_REL_REGISTRO_CONTA> m_contas;
    razao::TransferenciasPorConta m_transferenciasPorConta;   // of the branch's transfers
    razao::PosicoesPorBem m_baixasPorBem;                      // of its write-offs
    razao::PosicoesPorBem m_transferenciasPorBem;              // of its transfers
    // The amounts of a transfer out that a branch zeroes once it counted them in the asset's
    // start month (M1, M7, M8 and M11), and what they were, to give back after the branch.
    static constexpr std::array<std::size_t, 4> kZerados{1, 7, 8, 11};
    struct Zerado {
        std::uint32_t posicao;
        std::array<std::int64_t, 4> valores;
    };
    std::vector<Zerado> m_zerados;              // in the order zeroed
};
