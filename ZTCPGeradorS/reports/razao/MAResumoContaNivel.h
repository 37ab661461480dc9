// The account summary (report number 31): per account of the asset chart in the request's
// list and month of the period, the balance carried from the previous month, one line per day
// and kind of movement, the depreciation and correction figures and the net value; the
// account's totals by movement kind (band 14) and the report's (band 15). It always runs once
// over all the branches the user may see. The dispatcher fills the input fields after
// construction and calls the run; the report sorts its own copy of the account list.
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
#include <string>
#include <vector>

class CMAResumoContaNivel {
public:
    CMAResumoContaNivel();
    virtual ~CMAResumoContaNivel();
    CMAResumoContaNivel(const CMAResumoContaNivel&) = delete;
    CMAResumoContaNivel& operator=(const CMAResumoContaNivel&) = delete;

    // True when the report ended normally.
    bool Imprime();

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    std::int32_t m_nivel = 0;   // Nivel (the report forms no totals by level)
    std::vector<DCP_REL_REGISTRO_CONTA> m_registrosConta;   // owned copy, sorted by the run
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy

    // ---- One account and month (the current month m_mes) --------------------------------
    // The movement groups: G0 transfers in, G1 out, G2 total write-offs, G3 total sales, G4
    // partial write-offs, G5 partial sales, G8 splits; 6 and 7 stay empty.
    using sFilhos = razao::LinhaMovimento;
    static constexpr std::size_t kGrupos = 9;

    // Fills the seven movement lists and the accumulators for account `conta`.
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

    void LimpaListas();
    void ZeraAcumuladores();
    void ZeraResumo();
    void ZeraTotaisConta();

    // ---- The state of a run (read and set by the tests of the computation) ----------------
    razao::Movimentos m_movimentos;
    std::vector<RegCalculoMensal> m_calculos;   // by account and month
    razao::Filiais m_filiais;                   // the selected branches
    std::array<LONG, 6> m_tiposValor{};         // VO, AD, LT, DE, CE, VS
    DWORD m_nNatureza = 0;                      // of the current account (2 = debit)
    WORD m_mes = 0;                             // the current month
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
    void MarcaTiposValor();
    void ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta, const RegContaPatrimonial& patrimonial);
    void ImprimeResumo();
    void ImprimeTotaisConta();
    void ImprimeTotaisFilial();
    void LiberaRecursos();
    bool FilialSelecionada(WORD filial) const { return m_filiais.Selecionada(filial); }
    // The attribute record of an asset (slot 74), cleared before the read.
    ChaveBem LeChave(DWORD idBem);
    // A movement's vector, negated when its nature differs from the account's.
    razao::Vetor ComNatureza(razao::Vetor v, DWORD atributos) const;
    CMemorias* Memorias() const { return m_contexto.pMemorias; }

    CImpressao m_impressao;
    RegPropriedades m_propriedades{};
    std::int32_t m_bruta = 0;                   // read with the properties, not used here
    FiltroCalculo m_filtro{};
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
