// The frame of the asset listings by plant (CMAPlantaBem) and by location (CMALocalBem). For
// every item (plant or location) with at least one asset that passes the filters: the item's
// header (band 1), one line per listed asset (band 2) with its transactions of the period
// (band 3), and the item's closing band (5); band 6 ends the report. No report number selects
// them: a creator fills the inputs (EntradaListagemItens), calls Imprime and deletes the
// listing.
//
// `PorLocal` picks the listing; the run (ListagemPlantaLocal.h) names every place where the two
// differ. In the frame itself they differ in:
//   - the requester server, which only the plant listing creates, opens and releases (with a
//     message box of its own when it cannot be created);
//   - where the municipality and localization servers are opened: before the plants (location
//     listing) or after the branches (plant listing);
//   - the branch table: a negative open of the branch access server leaves the location
//     listing's lists empty;
//   - the items read when the creator gives none: every plant or every location.
#pragma once

#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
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

namespace listagem {
struct ExecucaoPorItem;
}

// What the creator of a listing by plant or by location fills before the run.
struct EntradaListagemItens {
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::uint8_t lSemQuebraPagina = 0;           // 0: a new page after each item that listed
    DCP_REL_PARAMETROS m_parametros{};           // as the client sent it; the run writes BEM_INI/BEM_FIM
    RegPesquisaBens m_pesquisa{};
    const DCP_REL_REGISTRO_CONTA* m_pRegistrosConta = nullptr;   // the creator's items, not owned
    std::uint32_t m_nRegistrosConta = 0;
    COSERVERINFO* m_pServidor = nullptr;         // the creator's; null: the registered location
};

template <bool PorLocal>
class CListagemPorItem : public EntradaListagemItens {
public:
    CListagemPorItem();
    virtual ~CListagemPorItem();
    CListagemPorItem(const CListagemPorItem&) = delete;
    CListagemPorItem& operator=(const CListagemPorItem&) = delete;

    // True when the report was printed to its end.
    bool Imprime();

    // Order of the item list: the classification texts compared without case.
    static int ComparaClassificacao(const ItemPlantaLocal& a, const ItemPlantaLocal& b);

    // The listing's constants for the shared run.
    static constexpr bool kPorLocal = PorLocal;
    static constexpr const char* kFonte = PorLocal ? "MALocalBem" : "MAPlantaBem";
    // Lines of the species client's fatal-error reports.
    static constexpr int kLinhaConectaEspecie = 35;
    static constexpr int kLinhaInicializaEspecie = PorLocal ? 108 : 118;
    static constexpr int kLinhaLeEspecie = 292;

private:
    friend struct listagem::ExecucaoPorItem;

    // ---- Operations of the run ---------------------------------------------------------
    bool AbreServidores(const std::string& empresa, WORD usuario, LONG secao);
    void LiberaServidores();
    bool CarregaFiliais(const std::string& empresa, WORD usuario);
    // Every plant or every location of the company.
    void CarregaItens();
    bool FiltraDataBem(const RegBem& bem, const RegEspecie& especieBem) const;
    bool TemTransacaoNoPeriodo(DWORD idBem);
    bool ImprimeTransacoes(DWORD idBem);
    bool LeRegistroCalculo(const RegBem* bem);

    bool ConectaFilial();
    bool ConectaPermissoes();
    // The report's own steps of the server tables (servidores::Chamada), by their number.
    std::vector<servidores::ChamadaServidores> Chamadas(const std::string& empresa, WORD usuario, LONG secao);

    static constexpr servidores::Passo kLiberaAcessoFiliais[] = {
        servidores::Libera(servidores::Servidor::AcessoFiliais)};

    // ---- Servers ----------------------------------------------------------------------------
    CConjuntoServidores m_servidores;
    CDCOMEspecie especie;

    // ---- Run state ------------------------------------------------------------------------
    WORD m_filiaisVisiveis[500]{};
    DWORD m_nFiliaisVisiveis = 0;
    std::vector<RegFilial> m_tabelaFiliais;
    CImpressao impressao;
    std::vector<ItemPlantaLocal> m_itens;        // the item list, owned
    RegContaPlano m_contaContabil{};
    RegContaPlano m_contaGerencial{};
    ItemPlantaLocal m_planta{};                  // +156: the localization id
    ItemPlantaLocal m_local{};                   // +152: the requester id
    WORD m_ordem[15]{};                          // the sort block
    listagem::GruposListagem m_grupos;
    RegConsultaBens m_selecao{};
    RegistroZEZUCompleto m_parceiro{};           // zeroed once per run
    CQKCFRT* m_cliente = nullptr;                // the run's business-party client, during the run
    std::vector<DWORD> m_ids;
    std::vector<RegValoresCalculados> m_valores;
    DWORD m_idContaCache = 0;
    unsigned m_naturezaCache = 0;
};

extern template class CListagemPorItem<false>;
extern template class CListagemPorItem<true>;
