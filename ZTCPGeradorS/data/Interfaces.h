// The data layer of one report request: the connections to the suite's servers that a report
// needs, a copy of the request's context and parameters, the sorted lookup tables of
// accounts, managerial accounts, plants or locations and branches, and the current asset
// that its error texts name.
//
// The report road creates one to connect the company/branch component and read the branch
// texts of the report header; report classes hold one for their whole run. Calling order:
// construct; copy the context (and, for report classes, the parameters and the selection
// lists) in; SetImpressao once the report's print engine has started; the connect
// operations the report needs (a report stops at the first that fails); CarregaFiliais and
// the loaders; per asset SetBem; Finaliza; destroy.
//
// Failures of the loaders and of the branch operations follow one convention: the failing
// site's number goes into nLocalErro; with an error sink set, the error text is formatted
// (the current asset's code and addition fill its "%s" and "%u") and handed to the sink's
// GravaErro, and the operation goes on as it says; without one it returns false at once.
// hrUltimo keeps the result of the branch calls.
//
// One object belongs to one request, on the thread that runs it.
#pragma once

#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/RegistrosConta.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "idl/gerador/RegistrosGerador.h"
#include "framework/DCOMEspecie.h"
#include "framework/QKCFRT.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Size of the branch texts that the report road reads (BuscaNomeFilial, BuscaDadosFilial).
inline constexpr std::size_t TAM_NOME_FILIAL = 260;

// The twelve data groups of a layout (MarcaGruposDeCampos): 1 when some layout item prints a
// variable of the group, so that the report reads its records.
struct GruposDeCampos {
    std::int32_t lContaContabil = 0;     // 300 to 349: accounting-chart account
    std::int32_t lContaGerencial = 0;    // 350 to 400: managerial account
    std::int32_t lGrupo500 = 0;          // 500 to 599
    std::int32_t lFornecedor = 0;        // 621 to 650: supplier
    std::int32_t lBem = 0;               // 1000 to 1069, and every layout with an item
    std::int32_t lGrupo1070 = 1;         // 1070 to 1099: always read
    std::int32_t lEspecie = 0;           // 1100 to 1199
    std::int32_t lPlanta = 0;            // 1300 to 1349
    std::int32_t lLocal = 0;             // 1350 to 1399
    std::int32_t lAtributosConta = 0;    // 1600 to 1699
    std::int32_t lGrupo1040 = 0;         // 1040 to 1058
    std::int32_t lPisCofins = 0;         // 2187 to 2203
};

class CInterfaces {
public:
    // Plant-or-location mode that loads plants; any other value loads locations.
    static constexpr std::int32_t MODO_PLANTAS = 3;
    // Branch numbers examined in the user's branch flags.
    static constexpr std::size_t MAX_FILIAIS_PERMITIDAS = 500;
    // Size of the error text.
    static constexpr std::size_t TAM_TEXTO_ERRO = 200;

    CInterfaces();
    virtual ~CInterfaces();
    CInterfaces(const CInterfaces&) = delete;
    CInterfaces& operator=(const CInterfaces&) = delete;

    // ---- What the owner copies in ----

    // A by-value copy of the request context: company, user, section, the CMemorias pointer
    // and the layout items are read from it.
    void SetContexto(const DEF_CONTEXTO_RELATORIO& contexto) { m_Contexto = contexto; }
    const DEF_CONTEXTO_RELATORIO& Contexto() const { return m_Contexto; }
    // The request's parameter record, as the client sent it; the asset filters read it.
    void SetParametros(const DCP_REL_PARAMETROS& parametros) { m_Parametros = parametros; }
    DCP_REL_PARAMETROS& Parametros() { return m_Parametros; }
    const DCP_REL_PARAMETROS& Parametros() const { return m_Parametros; }
    // The search record that the dispatcher builds for an asset report.
    RegPesquisaBens& Pesquisa() { return m_Pesquisa; }
    // The raw DT_CALCULO of the request.
    void SetDataCalculo(WORD dataCalculo) { m_DataCalculo = dataCalculo; }
    WORD DataCalculo() const { return m_DataCalculo; }

    // The error sink of the report run: its print engine (CImpressao), whose GravaErro
    // (error number, last result, text, source line, source name) receives every failure
    // while it is set. Not owned; null removes it.
    template <class Impressao>
    void SetImpressao(Impressao* impressao)
    {
        if (!impressao) {
            m_GravaErro = nullptr;
            return;
        }
        m_GravaErro = [impressao](std::int16_t erro, HRESULT resultado, const char* texto, std::int32_t linha,
                                  const char* fonte) { impressao->GravaErro(erro, resultado, texto, linha, fonte); };
    }
    void SetImpressao(std::nullptr_t) { m_GravaErro = nullptr; }

    // The current asset: its code and addition fill the error texts.
    void SetBem(const RegBem& bem) { m_Bem = bem; }
    const RegBem& Bem() const { return m_Bem; }
    // The last error text formatted for the sink (empty until a failure is reported).
    const char* TextoErro() const { return m_sErro; }

    // Selections the report's loaders take their ids from; not owned, they must outlive the
    // loads. The plant and location ids are the entries' PosicaoCP.
    void SetSelecaoContas(const DCP_REL_REGISTRO_CONTA* lista, std::size_t quantidade)
    {
        m_SelecaoContas = lista ? std::span(lista, quantidade) : std::span<const DCP_REL_REGISTRO_CONTA>();
    }
    void SetContasCPSelecionadas(const DWORD* ids, std::size_t quantidade)
    {
        m_ContasCPSelecionadas = ids ? std::span(ids, quantidade) : std::span<const DWORD>();
    }
    void SetGerenciaisSelecionados(const DWORD* ids, std::size_t quantidade)
    {
        m_GerenciaisSelecionados = ids ? std::span(ids, quantidade) : std::span<const DWORD>();
    }
    // Plants (MODO_PLANTAS) or locations: what CarregaPlantasOuLocais loads.
    void SetModoPlantaLocal(std::int32_t modo) { m_ModoPlantaLocal = modo; }

    // ---- Connections ----
    // Each one creates its server (local or remote, one interface, one attempt), keeps it and
    // opens it with the context's company, user and section. False when the creation fails
    // (nothing held) or the open fails (the server stays held). A second call first
    // releases the server held.
    bool ConectaHistorico();
    bool ConectaPlanoContabil();        // Plano QK server for chart 'C'
    bool ConectaPlanoGerencial();       // Plano QK server for chart 'G'
    bool ConectaFilial();               // company/branch component QKCN_Filial
    // The result of the component's open call in the last ConectaFilial (S_OK when the
    // component could not be created, or there was none yet).
    HRESULT ResultadoAberturaFilial() const { return m_hrAberturaFilial; }
    bool ConectaPermissoes();           // branch access server: true once created
    bool ConectaPlantas();
    bool ConectaLocais();
    bool ConectaRequerentes();
    bool ConectaPlanoPatrimonial();
    bool ConectaBens();
    // The species client (logging off: a fatal server result shows a message box and ends
    // the process inside the checks); always true.
    bool ConectaEspecie();
    bool ConectaCalculos();
    bool ConectaTransacoes();
    // The business-party client (error 5029 when it cannot be opened).
    bool ConectaFornecedor();
    bool ConectaLocalizacoes();
    // Needs the localization server: its reading start decides the result.
    bool ConectaMunicipios();

    // The connect operations above, named, for a report that writes its order as a table.
    enum class Conexao : std::uint8_t {
        Historico,
        PlanoContabil,
        PlanoGerencial,
        Filial,
        Permissoes,
        Plantas,
        Locais,
        Requerentes,
        PlanoPatrimonial,
        Bens,
        Especie,
        Calculos,
        Transacoes,
        Fornecedor,
        Localizacoes,
        Municipios,
        CarregaFiliais,   // the branch tables (CarregaFiliais)
    };
    // Runs the operations in order; false at the first that fails (what it created stays).
    bool Conecta(std::span<const Conexao> ordem);
    bool Conecta(Conexao conexao);

    // ---- The branch of the report header ----
    // The name of the first branch the user may see, cut to the buffer; false (buffer
    // untouched) without QKCN_Filial or when the branches or the name cannot be read
    // (nLocalErro 5008).
    bool BuscaNomeFilial(char* sNome, std::size_t tamanho = TAM_NOME_FILIAL);
    // The second text of that branch into the buffer, and its complementary data into the
    // context's CMemorias; false as above (5011 for the text, 5009 for the data).
    bool BuscaDadosFilial(char* sTexto, std::size_t tamanho = TAM_NOME_FILIAL);
    // The first allowed branch when QKCN_Filial is held and the list is not empty; else 0.
    WORD PrimeiraFilialPermitida() const;

    // Releases every server and frees the accounting-account table and the branch records;
    // may run any number of times.
    void Finaliza();

    // ---- Lookup tables and selections ----
    // Allowed branches of the user and the branch records (connects the branch access server
    // when it is not held); false without QKCN_Filial or when the access server cannot be
    // created.
    bool CarregaFiliais();
    // Sets the data-group flags from the layout items of the context; flags are only set.
    void MarcaGruposDeCampos();
    // Every Plano Patrimonial account with its accounting-chart account, sorted by
    // classification; false (table kept) when the asset chart has no account.
    bool CarregaContasCP();
    // The first n selected Plano Patrimonial accounts into the same table.
    bool CarregaContasCPSelecionadas(std::uint32_t n);
    // Every analytic managerial account, sorted by classification.
    bool CarregaGerenciais();
    // The first n selected managerial accounts into the managerial table.
    bool CarregaGerenciaisSelecionados(std::uint32_t n);
    // Plants or locations by the mode: all of them (n = 0) or the first n of the selection.
    // The loader's result is not passed on.
    void CarregaPlantasOuLocais(std::uint32_t n);
    bool CarregaPlantas();
    bool CarregaLocais();
    bool CarregaPlantasSelecionadas(std::uint32_t n);
    bool CarregaLocaisSelecionados(std::uint32_t n);

    // qsort-style comparators of the tables: classification (ItemConta +8) and code
    // (ItemPlantaLocal +8), without regard to case.
    static int ComparaConta(const void* a, const void* b);
    static int ComparaPlantaLocal(const void* a, const void* b);

    // Is the id an accounting account (+0) of the accounting-account table? True while that
    // table is not loaded.
    bool EstaNaSelecaoA(DWORD id) const;
    // The same over the managerial table.
    bool EstaNaSelecaoB(DWORD id) const;
    // Is the branch allowed? True when QKCN_Filial is not held.
    bool FilialPermitida(WORD filial) const;

    // ---- Asset filters ----
    // They read the parameters copied in (client's form) and, for the transaction tests, the
    // transactions server (ConectaTransacoes); callers give the asset to SetBem first so that
    // error texts name it. Failed reads: 5021 (count), 5013 (a transaction), 5025 (a
    // transaction of the marked test): reported to the sink and the test goes on, or without
    // a sink false at once.

    // Does the asset pass the date filter of `reldat`? Clears, and with the calculation-month
    // test of `reldat` 0 may raise, the calculation-month flag.
    bool FiltraDataBem(const RegBem& bem);
    // Was the asset dropped for being written off in the calculation month (FiltraDataBem)?
    bool BaixadoNoMesCalculo() const { return m_bBaixaMesCalculo; }
    // Does the asset have, in the period [datinit, datfimt], a transaction of one of the
    // selected kinds that its flags announce? True when no period is given.
    bool FiltraTransacoesPeriodo(const RegBem& bem, std::int32_t* modo);
    // The same, transfers asked through the marked test.
    bool FiltraTransacoesMarcadas(const RegBem& bem, std::int32_t* modo);
    // A transaction of the kind dated from `primeira` to `ultima`; mode 999 counts only
    // branch transfers from a branch outside the allowed-branch list.
    bool TemTransacaoNoPeriodo(DWORD idBem, WORD primeira, WORD ultima, std::int32_t tipo, std::int32_t* modo);
    // A transaction of the kind within the dates that moved the location or the plant.
    bool TemTransacaoMarcadaNoPeriodo(DWORD idBem, WORD primeira, WORD ultima, std::int32_t tipo);

    // ---- One asset's transactions, read once ----
    // With `guarda` on, the transactions server's answers for one asset (its count and ids,
    // slots 9 and 10, and each transaction read, slot 3) are kept until another asset is
    // asked for, so that the period tests of several kinds and the report's own walk of the
    // same asset read each of them once. A failed read is not kept: it is asked again, and
    // reported again, as without the keeping. Off by default, and cleared when switched or
    // when the server is connected again; for a run that does not change transactions.
    void GuardaTransacoesDoBem(bool guarda);
    // The asset's transaction ids (the count of slot 9, then slot 10's list): the count's
    // result; `ids` empty when the count is 0.
    HRESULT IdsTransacoesDoBem(DWORD idBem, std::vector<DWORD>& ids);
    // Transaction `posicao` of the ids above (slot 3 of `id`): nothing written on failure.
    HRESULT LeTransacaoDoBem(DWORD idBem, std::size_t posicao, DWORD id, RegTransacao* transacao);

    // ---- What the reports read ----
    const GruposDeCampos& Grupos() const { return m_Grupos; }
    std::span<const ItemConta> TabelaContas() const { return Tabela(m_Contas); }
    std::span<const ItemConta> TabelaGerenciais() const { return Tabela(m_Gerenciais); }
    std::span<const ItemPlantaLocal> TabelaPlantasLocais() const { return m_PlantasLocais; }
    std::span<const RegRequerente> TabelaRequerentes() const { return m_Requerentes; }
    std::span<const RegFilial> TabelaFiliais() const { return m_Filiais; }
    std::span<const WORD> FiliaisPermitidas() const { return m_FiliaisPermitidas; }
    // The branch's complementary data of the last BuscaDadosFilial.
    const DadosComplementaresFilial& DadosFilial() const { return m_DadosFilial; }

    IHistoricos* Historicos() const { return m_Servidores.Historicos(); }
    IPlanoQK* PlanoContabil() const { return m_Servidores.PlanoContabil(); }
    IPlanoQK* PlanoGerencial() const { return m_Servidores.PlanoGerencial(); }
    IQKCN_Filial* Filial() const { return m_Servidores.Filial(); }
    IAcessoFiliais* Permissoes() const { return m_Servidores.AcessoFiliais(); }
    IRequerentes* ServidorRequerentes() const { return m_Servidores.Requerentes(); }
    IMunicipios* Municipios() const { return m_Servidores.Municipios(); }
    IPlantas* Plantas() const { return m_Servidores.Plantas(); }
    ILocais* Locais() const { return m_Servidores.Locais(); }
    IPlanoPatrimonial* PlanoPatrimonial() const { return m_Servidores.PlanoPatrimonial(); }
    IBens* Bens() const { return m_Servidores.Bens(); }
    ILocalizacoes* Localizacoes() const { return m_Servidores.Localizacoes(); }
    IValoresCalculados* Calculos() const { return m_Servidores.Valores(); }
    ITransacoes* Transacoes() const { return m_Servidores.Transacoes(); }
    CDCOMEspecie& Especie() { return m_Especie; }
    CQKCFRT& Fornecedor() { return m_Fornecedor; }

private:
    using GravaErroFn = std::function<void(std::int16_t, HRESULT, const char*, std::int32_t, const char*)>;

    template <class T>
    static std::span<const T> Tabela(const std::optional<std::vector<T>>& tabela)
    {
        return tabela ? std::span<const T>(*tabela) : std::span<const T>();
    }

    // The steps of one connect operation on the set, with the context's company, user and
    // section.
    bool ExecutaPassos(std::span<const servidores::Passo> passos);

    // The failure of a site: nLocalErro := numero; with a sink the text is formatted and
    // handed over and the result is true (the operation goes on); without one, false.
    // `classificacao` comes before the asset's code in the texts that name an account.
    bool Reporta(std::uint16_t numero, const char* texto, int linha, const char* classificacao = nullptr);

    // The company of the context, cut at its field.
    std::string Empresa() const;

    // The shared walk of the transaction tests: the asset's transactions in the server's
    // order until `conta` says one counts; `erroLeitura` is the number of a failed read.
    template <class Conta>
    bool PercorreTransacoes(DWORD idBem, std::uint16_t erroLeitura, const char* textoLeitura, Conta&& conta);
    bool FiltraTransacoes(const RegBem& bem, std::int32_t* modo, bool marcadas);

    // Shared steps of the loaders.
    // The plant or the location server's items (all, or those of the selection list) with
    // their requesters.
    template <class Servidor>
    bool CarregaItens(Servidor* servidor);
    template <class Servidor>
    bool CarregaItensSelecionados(Servidor* servidor, std::uint32_t n);
    void OrdenaPlantasLocais();
    bool PreencheContasCP(std::span<const DWORD> ids, std::uint16_t erroPatrimonial, const char* textoPatrimonial,
                          std::uint16_t erroContabil, const char* textoContabil);

    // Servers, each null until its connect operation created it.
    CConjuntoServidores m_Servidores;
    HRESULT m_hrAberturaFilial = S_OK;
    CDCOMEspecie m_Especie;
    CQKCFRT m_Fornecedor;                                // business-party client

    // Branch records of the company, in the component's order.
    std::vector<RegFilial> m_Filiais;

    DCP_REL_PARAMETROS m_Parametros{};
    RegPesquisaBens m_Pesquisa{};
    DEF_CONTEXTO_RELATORIO m_Contexto{};
    GruposDeCampos m_Grupos;

    // Tables. The account tables are absent until loaded (EstaNaSelecaoA/B take every id
    // then); the accounting one again after Finaliza.
    std::optional<std::vector<ItemConta>> m_Contas;
    std::span<const DCP_REL_REGISTRO_CONTA> m_SelecaoContas;
    std::optional<std::vector<ItemConta>> m_Gerenciais;
    std::span<const DWORD> m_ContasCPSelecionadas;
    std::span<const DWORD> m_GerenciaisSelecionados;
    std::vector<ItemPlantaLocal> m_PlantasLocais;
    std::vector<RegRequerente> m_Requerentes;   // entry i belongs to m_PlantasLocais[i]

    std::vector<WORD> m_FiliaisPermitidas;      // increasing, at most MAX_FILIAIS_PERMITIDAS
    std::int32_t m_ModoPlantaLocal = 0;
    WORD m_DataCalculo = 0;
    DadosComplementaresFilial m_DadosFilial{};
    GravaErroFn m_GravaErro;
    char m_sErro[TAM_TEXTO_ERRO]{};
    RegBem m_Bem{};
    bool m_bBaixaMesCalculo = false;

    // The kept transactions of one asset (GuardaTransacoesDoBem).
    struct TransacoesGuardadas {
        DWORD idBem = 0;
        std::vector<DWORD> ids;
        std::vector<std::optional<RegTransacao>> lidas;   // by position in ids
    };
    bool m_bGuardaTransacoes = false;
    std::optional<TransacoesGuardadas> m_TransacoesGuardadas;
};
