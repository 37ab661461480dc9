// The accounting ledger (report number 13): per account of the asset chart and month of the
// period, the balance carried from the previous month, one line per day and kind of
// movement, the depreciation and correction figures and the net value; the account's totals
// by movement kind (band 14) and the branch's (band 15). It runs for all branches the user
// may see together, for each of them separately (each framed by bands 16 and 17), or for
// one branch. The dispatcher fills the input fields after construction and calls the run;
// the request's account list is sorted in place.
#pragma once

#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/razao/RazaoComum.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/ITransacoes.h"
#include "platform/com/ComPtr.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CMARazao : public EntradaRazao {
public:
    CMARazao();
    virtual ~CMARazao();
    CMARazao(const CMARazao&) = delete;
    CMARazao& operator=(const CMARazao&) = delete;

    // True when the report ended normally.
    bool Imprime();

    // ---- One account and month (the current month m_mes) --------------------------------
    // The movement groups: G0 transfers in, G1 out, G2 total write-offs, G3 total sales, G4
    // partial write-offs, G5 partial sales, G8 splits, G9 partial write-offs of an asset with
    // a later transfer between accounts, G10 and G11 transfers out and in of assets whose
    // start of use falls in the transfer's month (gross transfer depreciation off). 6 and 7
    // stay empty.
    using sFilhos = razao::LinhaMovimento;
    static constexpr std::size_t kGrupos = 12;

    // Fills the seven movement lists and the accumulators for account `conta`, looking at
    // every loaded transfer.
    void CalculaMes(DWORD conta);
    // The same with the positions of the account's transfers of the month given (those that
    // razao::TransferenciasDoMes finds, ascending).
    void CalculaMes(DWORD conta, std::span<const std::uint32_t> transferencias);
    // Is there, among the write-offs and transfers of the asset dated in the month, a
    // transfer between accounts later than its last write-off?
    bool ColetaTransacoes(DWORD idBem, WORD mes) const;
    // The summary block of a month with calculation record `c`, and the running values
    // (written into the accumulators 11001 to 11003).
    void ResumoCalculado(const RegCalculoMensal& c);
    // The summary block of a month without one.
    void ResumoSemCalculo();
    // The month's increments of the twenty totals (variables 1801 to 1830, in their order).
    razao::Incrementos IncrementosMes() const;
    // The month into the account totals and, increment by increment, into the branch totals;
    // the flag characters of both.
    void AcumulaTotais();

    void AcumulaEntrada(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);
    void AcumulaEntradaTransf(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3, char conta, char filial);
    void AcumulaSaidaTransf(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3, char conta, char filial);
    void AcumulaBaixaTotal(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);
    void AcumulaBaixaParcial(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);
    void AcumulaVendaTotal(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);
    void AcumulaVendaParcial(WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3);

    void LimpaListas();
    void ZeraAcumuladores();
    void ZeraResumo();
    void ZeraTotaisConta();

    // ---- The state of a run (read and set by the tests of the computation) ----------------
    razao::Movimentos m_movimentos;             // of the branch
    std::vector<RegCalculoMensal> m_calculos;   // of the branch, by account and month
    razao::Filiais m_filiais;                   // the selected branches
    std::array<LONG, 6> m_tiposValor{};         // VO, AD, LT, DE, CE, VS
    DWORD m_nNatureza = 0;                      // of the current account (2 = debit)
    WORD m_mes = 0;                             // the current month
    std::int32_t bDeprecTransfBruta = 0;
    std::array<std::int64_t, 4> m_entradas{};   // E0 to E3
    std::array<razao::GrupoMovimento, kGrupos> m_grupos{};
    razao::Listas m_listas{};
    razao::Resumo m_resumo{};
    std::array<std::int64_t, 3> m_correntes{};  // R0, R1, R2
    razao::Totais m_totaisConta;
    razao::Totais m_totaisFilial;
    qk::com::ComPtr<IBens> m_pBens;

private:
    bool AbreServidores();
    void SelecionaIndice();
    void CarregaFiliais(WORD filial);
    bool ImprimeFilial();
    bool ImprimeFilialEmolurada(WORD filial);
    void CarregaContas();
    void MarcaTiposValor();
    void ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta, const RegContaPatrimonial& patrimonial);
    void ImprimeResumo();
    void ImprimeTotaisConta();
    void ImprimeTotaisFilial();
    void LiberaFilial();
    void LiberaServidores();
    bool FilialSelecionada(WORD filial) const { return m_filiais.Selecionada(filial); }
    // The attribute record of an asset (slot 74), zeroed before the read.
    HRESULT LeChave(DWORD idBem, ChaveBem& chave);
    // A movement's vector, negated when its nature differs from the account's.
    razao::Vetor ComNatureza(razao::Vetor v, DWORD atributos) const;
    CMemorias* Memorias() const { return m_contexto.pMemorias; }

    CImpressao m_impressao;
    CInterfaces m_interfaces;
    RegPropriedades m_propriedades{};
    FiltroCalculo m_filtro{};
    DEF_FILIAIS_ATIVAS m_flags{};               // the user's visible branches
    std::vector<WORD> m_todasFiliais;           // the company's branch numbers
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
    qk::com::ComPtr<IPlanoQK> m_pPlano;
    qk::com::ComPtr<IPlanoPatrimonial> m_pPatrimonial;
    qk::com::ComPtr<ITransacoes> m_pTransacoes;
    qk::com::ComPtr<IArquivoCalculo> m_pArquivo;
};
