// The asset listing by plant. For every plant with at least one asset that passes the filters:
// the plant's header (band 1), one line per listed asset (band 2) with, when a transaction
// period is given, its transactions of the period (band 3), and the plant's closing band (5);
// band 6 ends the report. No report number selects it: its creator fills the members that
// the creator fills (context, parameters, search fields, plant records, server information,
// lSemQuebraPagina), calls Imprime and deletes it.
#pragma once

#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/bens/ListagemBens.h"
#include "framework/DCOMEspecie.h"
#include "framework/QKCFRTRegistro.h"
#include "idl/gerador/RegistrosGerador.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/ILocalizacoes.h"
#include "idl/suite/IMunicipios.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/IRequerentes.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/RegistrosConta.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class CQKCFRT;

class CMAPlantaBem {
public:
    CMAPlantaBem();
    virtual ~CMAPlantaBem();
    CMAPlantaBem(const CMAPlantaBem&) = delete;
    CMAPlantaBem& operator=(const CMAPlantaBem&) = delete;

    // True when the report was printed to its end.
    bool Imprime();

    // Order of the plant list: the classification texts compared without case.
    static int ComparaClassificacao(const ItemPlantaLocal& a, const ItemPlantaLocal& b);

    // ---- Members, in the order of the design -------------------------------------------
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::uint8_t lSemQuebraPagina = 0;          // 0: a new page after each plant that listed
    DCP_REL_PARAMETROS m_parametros{};           // as the client sent it; the run writes BEM_INI/BEM_FIM
    qk::com::ComPtr<IHistoricos> m_pHistoricos;
    qk::com::ComPtr<ILocalizacoes> m_pLocalizacoes;
    qk::com::ComPtr<ILocais> m_pLocais;
    qk::com::ComPtr<IPlantas> m_pPlantas;
    qk::com::ComPtr<IMunicipios> m_pMunicipios;
    qk::com::ComPtr<IPlanoQK> m_pPlanoContabil;
    qk::com::ComPtr<IPlanoQK> m_pPlanoGerencial;
    qk::com::ComPtr<IPlanoPatrimonial> m_pPlanoPatrimonial;
    qk::com::ComPtr<IBens> m_pBens;
    CDCOMEspecie especie;
    qk::com::ComPtr<IValoresCalculados> m_pValores;
    qk::com::ComPtr<ITransacoes> m_pTransacoes;
    qk::com::ComPtr<IQKCN_Filial> m_pFilial;
    qk::com::ComPtr<IAcessoFiliais> m_pAcessoFiliais;
    qk::com::ComPtr<IRequerentes> m_pRequerentes;
    COSERVERINFO* m_pServidor = nullptr;         // the creator's; null: the registered location
    WORD m_filiaisVisiveis[500]{};
    DWORD m_nFiliaisVisiveis = 0;
    std::vector<RegFilial> m_tabelaFiliais;
    CImpressao impressao;
    RegPesquisaBens m_pesquisa{};
    std::vector<ItemPlantaLocal> m_itens;        // the plant list, owned
    const DCP_REL_REGISTRO_CONTA* m_pRegistrosConta = nullptr;   // the creator's plants, not owned
    std::uint32_t m_nRegistrosConta = 0;
    RegContaPlano m_contaContabil{};
    RegContaPlano m_contaGerencial{};
    ItemPlantaLocal m_planta{};                  // +156: the localization id
    ItemPlantaLocal m_local{};                   // +152: the requester id
    WORD m_ordem[15]{};                          // the sort block

    // ---- Operations of the run ---------------------------------------------------------
    bool AbreServidores(const std::string& empresa, WORD usuario, LONG secao);
    void LiberaServidores();
    bool CarregaFiliais(const std::string& empresa, WORD usuario);
    void CarregaPlantas();
    void CarregaItens() { CarregaPlantas(); }
    bool FiltraDataBem(const RegBem& bem, const RegEspecie& especieBem) const;
    bool TemTransacaoNoPeriodo(DWORD idBem);
    bool ImprimeTransacoes(DWORD idBem);
    bool LeRegistroCalculo(const RegBem* bem);

    bool ConectaBens();
    bool ConectaEspecie();
    bool ConectaCalculos();
    bool ConectaTransacoes();
    bool ConectaPlantas();
    bool ConectaLocais();
    bool ConectaPlanoContabil();
    bool ConectaPlanoGerencial();
    bool ConectaPlanoPatrimonial();
    bool ConectaFilial();
    bool ConectaPermissoes();
    bool ConectaHistorico();
    bool ConectaMunicipios();
    bool ConectaLocalizacoes();
    bool ConectaRequerentes();

    // The listing's constants for the shared run.
    static constexpr bool kPorLocal = false;
    static constexpr const char* kFonte = "MAPlantaBem";

    // ---- Run state ------------------------------------------------------------------------
    listagem::GruposListagem m_grupos;
    RegConsultaBens m_selecao{};
    RegistroZEZUCompleto m_parceiro{};           // zeroed once per run
    CQKCFRT* m_cliente = nullptr;          // the run's business-party client, during the run
    std::vector<DWORD> m_ids;
    std::vector<RegValoresCalculados> m_valores;
    DWORD m_idContaCache = 0;
    unsigned m_naturezaCache = 0;
};
