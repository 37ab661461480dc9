// The asset listing by account of the managerial chart. No report number selects it: a
// creator builds it, copies the request's data into the input members the way the dispatcher
// feeds the asset listings (the account list holds managerial account ids), calls Imprime and
// deletes it.
//
// The design of the listing by chart account (CMAGerencialBem) with its own differences: every
// account's assets are selected by managerial account (kind 7) and narrowed by the search in
// every layout; each asset line tests the parallel description of its managerial account and
// reports one missing or invalid to the print engine's error hook (the listing goes on);
// layout 0 prints the transactions that touch the account, layouts 1 and 2 band 3 once right
// after each line, with species breaks. Without a list from the creator the report lists the
// chart's analytic accounts (CarregaContasGerenciais), testing each one's parallel
// description too.
#pragma once

#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/bens/RegistrosListagem.h"
#include "framework/DCOMEspecie.h"
#include "framework/QKCFRT.h"
#include "idl/gerador/RegistrosGerador.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/ILocais.h"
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
#include "platform/com/ComTypes.h"

#include <array>
#include <string_view>
#include <cstdint>
#include <vector>

class CMAGerencialBem {
public:
    // The bands of the layouts.
    static constexpr std::int32_t FAIXA_CONTA = 1;
    static constexpr std::int32_t FAIXA_BEM = 2;
    static constexpr std::int32_t FAIXA_TRANSACAO = 3;
    static constexpr std::int32_t FAIXA_ESPECIE = 4;
    static constexpr std::int32_t FAIXA_FIM_CONTA = 5;
    static constexpr std::int32_t FAIXA_FIM = 6;
    static constexpr std::size_t MAX_FILIAIS = 500;

    CMAGerencialBem();
    virtual ~CMAGerencialBem();
    CMAGerencialBem(const CMAGerencialBem&) = delete;
    CMAGerencialBem& operator=(const CMAGerencialBem&) = delete;

    // The run. False when the output cannot start (report error 1) or a server cannot be
    // created; true otherwise, `ordem_quebra` outside 0 to 2 (nothing printed) included.
    bool Imprime();

    void ImprimeQuebra0();
    void ImprimeQuebra1();
    void ImprimeQuebra2();

    // Creates and opens the servers; false at the first creation that fails.
    bool AbreServidores(const char* empresa, WORD usuario, LONG secao);
    // Closes and releases every server held; frees the branch table and an account list of
    // its own. May run any number of times.
    void LiberaServidores();
    bool CarregaFiliais(BSTR empresa, WORD usuario);
    // The analytic accounts of the managerial chart (list "X"), each one's parallel description
    // tested.
    void CarregaContasGerenciais();
    static int ComparaClassificacao(const DCP_REL_REGISTRO_CONTA& a, const DCP_REL_REGISTRO_CONTA& b);

    bool FiltraDataBem(RegBem bem, RegEspecie especie) const;
    bool FiltraTransacoesPeriodo(RegBem bem, RegEspecie especie, int sinal, DWORD idConta);
    bool TemTransacaoNoPeriodo(DWORD idBem, WORD primeiro, WORD ultimo, int tipo, int sinal, DWORD idConta);
    void ImprimeTransacoes(RegBem bem, RegEspecie especie, int sinal, DWORD idListado, DWORD idConta);
    std::int32_t ListaTransacoes(DWORD idBem, WORD primeiro, WORD ultimo, int sinal, DWORD idListado);

    bool ConectaBens();
    bool ConectaEspecie();
    bool ConectaCalculos();
    bool ConectaTransacoes();
    bool ConectaPlantas();
    bool ConectaLocais();
    bool ConectaPlanoContabil();
    bool ConectaPlanoGerencial();
    bool ConectaPlanoPatrimonial();
    bool ConectaRequerentes();
    bool ConectaHistorico();
    // These two end the request (exit code 1) after the message box when the creation fails.
    bool ConectaFilial();
    bool ConectaPermissoes();

    // ---- Members, in their order ----
    DEF_CONTEXTO_RELATORIO m_contexto{};                 // filled by the creator
    std::uint8_t lSemQuebraPagina = 0;                   // 0: a new page after each account
    DCP_REL_PARAMETROS m_parametros{};                   // filled by the creator

    qk::com::ComPtr<IRequerentes> m_pRequerentes;
    qk::com::ComPtr<IHistoricos> m_pHistoricos;
    qk::com::ComPtr<IPlantas> m_pPlantas;
    qk::com::ComPtr<ILocais> m_pLocais;
    qk::com::ComPtr<IPlanoQK> m_pPlanoContabil;         // chart 'C'
    qk::com::ComPtr<IPlanoQK> m_pPlanoGerencial;        // chart 'G'
    qk::com::ComPtr<IPlanoPatrimonial> m_pPlanoPatrimonial;
    qk::com::ComPtr<IBens> m_pBens;
    CDCOMEspecie especie;
    qk::com::ComPtr<IValoresCalculados> m_pCalculos;
    qk::com::ComPtr<ITransacoes> m_pTransacoes;
    qk::com::ComPtr<IQKCN_Filial> m_pFilial;
    qk::com::ComPtr<IAcessoFiliais> m_pPermissoes;

    std::int32_t lContasProprias = 0;                    // the account list is the report's own
    COSERVERINFO* m_pServerInfo = nullptr;               // filled by the creator; null: registered place

    std::array<WORD, MAX_FILIAIS> m_filiaisVisiveis{};   // ascending
    std::int32_t m_nFiliaisVisiveis = 0;
    std::vector<RegFilial> m_filiais;                    // the company's branch table

    CImpressao impressao;

    RegPesquisaBens m_pesquisa{};                        // filled by the creator
    DCP_REL_REGISTRO_CONTA* m_pRegistrosConta = nullptr; // filled by the creator (not owned)
    std::uint32_t m_nRegistrosConta = 0;

    RegContaPlano m_contaContabil{};
    RegContaPlano m_contaGerencial{};
    ItemPlantaLocal m_planta{};
    ItemPlantaLocal m_local{};

    BlocoOrdemBens m_ordem{};

    RegContaParalela m_descricaoParalela{};              // of the account being tested
    char m_sErro[200]{};                                 // the last error text

private:
    // The requested-field groups of the layout.
    struct Grupos {
        bool gerencial = false;    // 350-400
        bool textos = false;       // 500-599
        bool fornecedor = false;   // 621-650
        bool bem = false;          // 1000-1069
        bool especie = false;      // 1100-1199
        bool planta = false;       // 1300-1349
        bool local = false;        // 1350-1399
    };

    void ImprimeQuebra(int layout);
    CMemorias& Memorias() const { return *m_contexto.pMemorias; }
    void MarcaGrupos();
    void ImprimeConta(const DCP_REL_REGISTRO_CONTA& conta, int layout);
    // Reads the asset before the filters; false when it is left out at once. `sinal`: its
    // nature against its account's.
    bool LeBemAntesDosFiltros(DWORD id, RegBem& bem, int layout, int& sinal);
    // Reads the account's parallel description; a missing or invalid one sets `erro`, formats
    // the message with the code and addition and hands it to the error hook.
    void TestaParalela(DWORD idConta, std::int16_t erro, std::string_view codigo, unsigned adicao, int linha);
    void ImprimeLinha(RegBem bem, int sinal, const DCP_REL_REGISTRO_CONTA& conta, std::size_t posicao, int layout);
    RegContaPlano ContaContabilDe(DWORD idPatrimonial);

    std::vector<DCP_REL_REGISTRO_CONTA> m_contasProprias;
    bool m_falhou = false;
    Grupos m_grupos;
    CQKCFRT m_fornecedores;
    RegistroZEZUCompleto m_fornecedor{};
    std::vector<DWORD> m_ids;
    std::vector<RegValoresCalculados> m_valores;
    RegEspecie m_especie{};
    ChaveBem m_chave{};
    WORD m_especieComparacao = 0;
};
