// The frame of the asset listings by account: by account of the asset chart (CMAPlanoBem) and by
// account of the managerial chart (CMAGerencialBem). No report number selects them: a creator
// builds one, fills its inputs (EntradaListagemContas) the way the dispatcher feeds the asset
// listings, calls Imprime and deletes it.
//
// For every account, in classification order: band 1 before its first printed asset, one band
// 2 per asset that passes the date and transaction filters, band 3 for the transactions of the
// period, band 5 (after band 4 in layouts 1 and 2) at its end and a new page unless
// lSemQuebraPagina; band 6 ends the report. `ordem_quebra` picks the layout: 0 plain, 1 and 2
// with species breaks (band 4). Without an account list from the creator the listing reads its
// own (CarregaContas).
//
// Where the two listings differ, each one's PerfilListagemConta and its overrides say so; the
// server creation and open orders are each listing's table of steps; the release is shared.
#pragma once

#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/bens/ListagemBens.h"
#include "ZTCPGeradorS/reports/bens/RegistrosListagem.h"
#include "ZTCPGeradorS/reports/bens/ServidoresListagem.h"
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
#include <cstdint>
#include <span>
#include <vector>

// What the creator of a listing by account fills before the run.
struct EntradaListagemContas {
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::uint8_t lSemQuebraPagina = 0;                   // 0: a new page after each account
    DCP_REL_PARAMETROS m_parametros{};
    RegPesquisaBens m_pesquisa{};
    DCP_REL_REGISTRO_CONTA* m_pRegistrosConta = nullptr; // not owned; sorted in place by classification
    std::uint32_t m_nRegistrosConta = 0;
    COSERVERINFO* m_pServerInfo = nullptr;               // null: the registered place
};

// The frame's own steps of the server tables besides the shared ones (ServidoresListagem.h),
// and the pieces of the two listings' open tables.
namespace listaconta {
inline constexpr std::uint8_t kLiberaFilial = listagem::kPrimeiraChamadaPropria;
inline constexpr std::uint8_t kQuantidadeChamadas = listagem::kPrimeiraChamadaPropria + 1;

inline constexpr servidores::Passo kCriaRequerentes[] = {servidores::Cria(servidores::Servidor::Requerentes)};
inline constexpr servidores::Passo kCriaFilialEHistoricos[] = {
    servidores::Chamada(listagem::kConectaFilial).Para(),
    servidores::Cria(servidores::Servidor::Historicos),
};
inline constexpr servidores::Passo kAbreRequerentes[] = {servidores::Abre(servidores::Servidor::Requerentes).Guarda()};
inline constexpr servidores::Passo kCarregaFiliais[] = {servidores::Chamada(listagem::kCarregaFiliais)};
}   // namespace listaconta

// What sets one listing by account apart from the other.
struct PerfilListagemConta {
    const char* fonte;                          // the source name of the error reports
    int linhaConectaEspecie;                    // lines of the species client's error reports
    int linhaInicializaEspecie;                 // 0: the open is not checked
    int linhaLeEspecie;
    DWORD selecao;                              // the selection kind of an account's assets
    bool selecaoPeloModoData;                   // date modes 1, 5 and 6 pick kind 5 or 31
    bool pesquisaEmContaVazia;                  // the search runs in layout 0 for an account with no asset
    bool contaAtualNoLayout0;                   // layout 0 marks the account before band 1
    bool bemSempreNoLayout0;                    // layout 0 sets the asset records whatever the groups
    bool registroCalculoNoLayout2;              // layout 2 reads the asset's calculation record
    bool subtotaisEspecie;                      // layout 1 adds band 2 into band 4's subtotals
    bool transacoesSoNoLayout0;                 // layouts 1 and 2 print band 3 once after the line
    listagem::OpcoesTransacoes::Conta conta;    // the listed account's kind in the transactions
    DWORD tipoContaPeriodo;                     // the account slot of the transaction period test
    bool zeraRegistroTransacao;
    std::span<const servidores::Passo> abertura;   // the creations and opens, in their order
};

class CListagemContaBem : public EntradaListagemContas {
public:
    // The bands of the layouts.
    static constexpr std::int32_t FAIXA_CONTA = 1;
    static constexpr std::int32_t FAIXA_BEM = 2;
    static constexpr std::int32_t FAIXA_TRANSACAO = 3;
    static constexpr std::int32_t FAIXA_ESPECIE = 4;
    static constexpr std::int32_t FAIXA_FIM_CONTA = 5;
    static constexpr std::int32_t FAIXA_FIM = 6;
    static constexpr std::size_t MAX_FILIAIS = 500;

    virtual ~CListagemContaBem();
    CListagemContaBem(const CListagemContaBem&) = delete;
    CListagemContaBem& operator=(const CListagemContaBem&) = delete;

    // The run. False when the output cannot start (report error 1) or a server cannot be
    // created; true otherwise, `ordem_quebra` outside 0 to 2 (nothing printed) included.
    bool Imprime();

    static int ComparaClassificacao(const DCP_REL_REGISTRO_CONTA& a, const DCP_REL_REGISTRO_CONTA& b);

    // For tests: the servers still held.
    IBens* Bens() const { return m_servidores.Bens(); }
    IQKCN_Filial* Filial() const { return m_servidores.Filial(); }
    IPlanoPatrimonial* PlanoPatrimonial() const { return m_servidores.PlanoPatrimonial(); }

protected:
    explicit CListagemContaBem(const PerfilListagemConta& perfil);

    CMemorias& Memorias() const { return *m_contexto.pMemorias; }
    // Reads the asset and its principal's key block and sets its age in months.
    void LeBemEChave(DWORD id, RegBem& bem);
    // The asset's species into m_especie.
    void LeEspecieDoBem(const RegBem& bem);
    RegContaPlano ContaContabilDe(DWORD idPatrimonial);
    // The code, classification and name of a chart account into an account record.
    static void CopiaConta(DCP_REL_REGISTRO_CONTA& item, const RegContaPlano& conta);
    // The list read by CarregaContas becomes the listing's own.
    void UsaContasProprias();
    static unsigned Natureza(DWORD atributos) { return atributos >> 30; }

    // ---- Each listing's own ------------------------------------------------------------------
    // The accounts when the creator gives none.
    virtual void CarregaContas() = 0;
    // Reads the asset before the filters; false when it is left out at once. `sinal`: its
    // nature against its account's.
    virtual bool LeBemAntesDosFiltros(DWORD id, RegBem& bem, int layout, int& sinal) = 0;
    // The managerial account of the line has been read: the first (0) or the second (1) time.
    virtual void GerencialLido(const RegBem& /*bem*/, int /*layout*/, int /*vez*/) {}

    // ---- Servers and run state shared with the listings ----------------------------------
    CConjuntoServidores m_servidores;
    CDCOMEspecie especie;
    CImpressao impressao;
    std::vector<DCP_REL_REGISTRO_CONTA> m_contasProprias;
    RegContaPlano m_contaContabil{};
    RegContaPlano m_contaGerencial{};
    RegEspecie m_especie{};
    ChaveBem m_chave{};
    DWORD m_contaEmCache = 0;
    unsigned m_naturezaEmCache = 0;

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
    void MarcaGrupos();
    void ImprimeConta(const DCP_REL_REGISTRO_CONTA& conta, int layout);
    void ImprimeLinha(RegBem bem, int sinal, const DCP_REL_REGISTRO_CONTA& conta, std::size_t posicao, int layout);
    // Band 4: the species break.
    void ImprimeEspecie(int layout);
    bool LeRegistroCalculo(const RegBem& bem);
    bool FiltraTransacoesPeriodo(const RegBem& bem, int sinal);
    std::int32_t ListaTransacoes(DWORD idBem, int sinal, DWORD idListado);

    // Creates and opens the servers in the listing's order; false at the first creation that
    // fails.
    bool AbreServidores(const char* empresa, WORD usuario, LONG secao);
    // Closes and releases every server held; frees the branch table and an account list of
    // its own. May run any number of times.
    void LiberaServidores();
    // The report's own steps of the tables, by their number.
    std::vector<servidores::ChamadaServidores> Chamadas(const char* empresa, WORD usuario, LONG secao);
    void CarregaFiliais(WORD usuario);
    // These two end the request (exit code 1) after the message box when the creation fails.
    bool ConectaFilial();
    bool ConectaPermissoes();

    const PerfilListagemConta& m_perfil;
    std::int32_t lContasProprias = 0;                    // the account list is the report's own
    std::array<WORD, MAX_FILIAIS> m_filiaisVisiveis{};   // ascending
    std::int32_t m_nFiliaisVisiveis = 0;
    std::vector<RegFilial> m_filiais;                    // the company's branch table
    ItemPlantaLocal m_planta{};
    ItemPlantaLocal m_local{};
    BlocoOrdemBens m_ordem{};
    bool m_falhou = false;
    Grupos m_grupos;
    CQKCFRT m_fornecedores;
    RegistroZEZUCompleto m_fornecedor{};
    std::vector<DWORD> m_ids;
    std::vector<RegValoresCalculados> m_valores;
    WORD m_especieComparacao = 0;
};
