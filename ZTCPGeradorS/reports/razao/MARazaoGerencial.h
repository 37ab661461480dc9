// The managerial ledger (report number 23): per account of the managerial chart and month of
// the period, the balance carried from the previous month, one line per day and kind of
// movement, the depreciation and correction figures and the net value; the account's totals
// by movement kind (band 14) and the report's (band 15). It always runs once over all the
// branches the user may see. The dispatcher fills the input fields after construction and
// calls the run; the request's account list is sorted in place.
#pragma once

#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/razao/RazaoComum.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ITransacoes.h"
#include "platform/com/ComPtr.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CMARazaoGerencial : public EntradaRazao {
public:
    CMARazaoGerencial();
    virtual ~CMARazaoGerencial();
    CMARazaoGerencial(const CMARazaoGerencial&) = delete;
    CMARazaoGerencial& operator=(const CMARazaoGerencial&) = delete;

    // True when the report ended normally.
    bool Imprime();

    // ---- One account and month (the current month m_mes) --------------------------------
    // The movement groups: G0 transfers in, G1 out, G2 total write-offs, G3 total sales, G4
    // partial write-offs, G5 partial sales.
    using sFilhos = razao::LinhaMovimento;
    static constexpr std::size_t kGrupos = 6;

    // Fills the eight movement lists and the accumulators for managerial account `conta`.
    void CalculaMes(DWORD conta);
    // The summary block of a month with calculation record `c`.
    void ResumoCalculado(const RegCalculoMensal& c);
    // The summary block of a month without one.
    void ResumoSemCalculo();
    // The month's increments of the twenty totals (variables 1801 to 1830, in their order).
    razao::Incrementos IncrementosMes() const;
    // The month into the account totals and into the report totals.
    void AcumulaTotais();

    void AcumulaEntrada(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);
    void AcumulaEntradaTransf(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);
    void AcumulaSaidaTransf(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);
    void AcumulaBaixaTotal(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);
    void AcumulaBaixaParcial(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);
    void AcumulaVendaTotal(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);
    void AcumulaVendaParcial(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);
    void AcumulaAglutinacao(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);

    void LimpaListas();
    void ZeraAcumuladores();
    void ZeraResumo();
    void ZeraTotaisConta();

    // ---- The state of a run (read and set by the tests of the computation) ----------------
    razao::Movimentos m_movimentos;
    std::vector<RegCalculoMensal> m_calculos;   // by managerial account and month
    razao::Filiais m_filiais;                   // the selected branches
    std::array<LONG, 6> m_tiposValor{};         // VO, AD, LT, DE, CE, VS
    WORD m_mes = 0;                             // the current month
    std::int32_t bDeprecTransfBruta = 0;
    std::array<std::int64_t, 4> m_entradas{};   // E0 to E3
    std::array<razao::Vetor, kGrupos> m_grupos{};
    razao::Listas m_listas{};
    razao::Resumo m_resumo{};
    razao::Totais m_totaisConta;
    razao::Totais m_totaisRelatorio;
    qk::com::ComPtr<IBens> m_pBens;

private:
    bool AbreServidores();
    void CarregaFiliais();
    void SelecionaIndice();
    void ImprimeFilial();
    void CarregaContas();
    void MarcaTiposValor();
    void ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta);
    void ImprimeResumo();
    void ImprimeTotaisConta();
    void ImprimeTotaisFilial();
    void LiberaRecursos();
    bool FilialSelecionada(WORD filial) const { return m_filiais.Selecionada(filial); }
    // The attribute record of an asset (slot 74), cleared before the read.
    ChaveBem LeChave(DWORD idBem);
    CMemorias* Memorias() const { return m_contexto.pMemorias; }

    CImpressao m_impressao;
    RegPropriedades m_propriedades{};
    FiltroCalculo m_filtro{};
    std::vector<DCP_REL_REGISTRO_CONTA> m_contasProprias;   // when the request gives none
    std::span<DCP_REL_REGISTRO_CONTA> m_contas;
    RegContaPlano m_itemConta{};
    Registro32 m_indices{};
    razao::IndicesPorMes m_indicesPorMes;   // the months read in this run
    std::string m_empresa;
    WORD m_usuario = 0;
    LONG m_secao = 0;

    qk::com::ComPtr<IIndicesMoeda> m_pIndices;
    qk::com::ComPtr<IAcessoFiliais> m_pAcesso;
    qk::com::ComPtr<IQKCN_Filial> m_pFilial;
    qk::com::ComPtr<IPlanoQK> m_pPlano;
    qk::com::ComPtr<IPlanoPatrimonial> m_pPatrimonial;
    qk::com::ComPtr<ITransacoes> m_pTransacoes;
    qk::com::ComPtr<IArquivoCalculo> m_pArquivo;
};
