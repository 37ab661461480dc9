// The assets under the levels of a chart: the accounting chart (report number 8, mode 1) or
// the managerial chart (report number 9, mode 2), each plain or grouped. The dispatcher fills
// the input fields after construction and calls one run.
//
// A plain run: the shared set-up (PreparaExecucao: servers, print engine, accounts, asset
// server filters, loader), then per account its assets (CarregaBensDaConta), the level
// headers of the account's first listed asset (EmpilhaContaContabil / EmpilhaContaGerencial),
// and per asset the line variables (MontaLinhaBem) and values (CalculaValoresBem) before the
// asset line; at the end the closing bands (TerminaExecucao).
//
// A grouped run (Agrupa) prints one line per asset code: the adjacent records of a code are
// one group, printed from its representative (its Valor Original record) with the values of
// the other value bases summed in (ImprimeGrupoContabil / ImprimeGrupoGerencial). The same
// set-up, level feeds, line, values and transactions serve it.
//
// Sources: MAPPlanoBemNivel.cpp the set-up, level feeds, transactions and the plain listing;
// LinhaBemNivel.cpp the asset line (MontaLinhaBem, CalculaValoresBem); AgrupadoBemNivel.cpp
// the grouped listing; ComumPlanoBemNivel.h what they share.
#pragma once

#include "ZTCPGeradorS/reports/niveis/CPSpedPisCofins.h"
#include "ZTCPGeradorS/data/CargaBens.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/data/TrataTxEspecial.h"
#include "ZTCPGeradorS/print/FilaNiveis.h"
#include "ZTCPGeradorS/print/Formula.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/FaixasNiveis.h"
#include "ZTCPGeradorS/reports/niveis/ListaMovimentos.h"
#include "idl/suite/IServidorPropriedades.h"
#include "idl/suite/RegistrosConta.h"
#include "platform/com/ComPtr.h"
#include "platform/win/MemoriaGrande.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The inputs of the chart-level listing: the dispatcher fills them after construction and
// before the run.
struct EntradaPlanoBemNivel {
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    RegPesquisaBens m_pesquisa{};
    FlagsLinhaA m_flagsA{};
    std::uint8_t m_reldat = 0;
    std::uint8_t m_bemtra = 0;
    std::uint32_t m_responsavel = 0;                     // RESPONSAVEL
    std::uint16_t m_dataCalculo = 0;                     // DT_CALCULO as sent
    const _RegPosicao* m_pPosicoesEspecies = nullptr;    // by pointer
    std::uint32_t m_nPosicoesEspecies = 0;
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy
    // By pointer: the account positions (mode 1) or the managerial positions (mode 2).
    const _RegPosicao* m_pPosicoes = nullptr;
    std::uint32_t m_nPosicoes = 0;
    std::int32_t m_modo = 0;
};

class CMAPPlanoBemNivel : public FaixasNiveis, public EntradaPlanoBemNivel {
public:
    // The chart a run lists.
    static constexpr std::int32_t MODO_CONTABIL = 1;
    static constexpr std::int32_t MODO_GERENCIAL = 2;

    // Order code of the loader: the client's twelve sort keys.
    static constexpr WORD ORDEM_CHAVES_USUARIO = 33;
    // Size of the error text.
    static constexpr std::size_t TAM_ERRO = 200;
    // Money fields of the values record (SetRegistro576), numbered 1 to 72.
    static constexpr std::size_t CAMPOS_VALORES = 72;

    // Bands besides the shared ones: the PIS/COFINS credit listing's.
    static constexpr std::int32_t FAIXA_PIS_COFINS_1 = 89;
    static constexpr std::int32_t FAIXA_PIS_COFINS_2 = 91;

    CMAPPlanoBemNivel();
    // Lets go of the working objects the run created (asset loader, servers of the data
    // layer and of the special rates, PIS/COFINS listing, movement list, properties server),
    // then the members.
    virtual ~CMAPPlanoBemNivel();
    CMAPPlanoBemNivel(const CMAPPlanoBemNivel&) = delete;
    CMAPPlanoBemNivel& operator=(const CMAPPlanoBemNivel&) = delete;

    // The request's context into the print engine and the data layer.
    void DefineContexto(const DEF_CONTEXTO_RELATORIO& contexto)
    {
        m_impressao.SetContexto(contexto);
        m_interfaces.SetContexto(contexto);
    }
    // The context the print engine and the data layer hold.
    const DEF_CONTEXTO_RELATORIO& ContextoImpressao() const { return m_impressao.Contexto(); }
    const DEF_CONTEXTO_RELATORIO& ContextoDados() const { return m_interfaces.Contexto(); }

    // Each run: non-zero when printed.
    std::int32_t ImprimeContabil();
    std::int32_t ImprimeContabilAgrupado();
    std::int32_t ImprimeGerencial();
    std::int32_t ImprimeGerencialAgrupado();

    // ---- Set-up and end of the plain runs ----

    // What the shared set-up ends with.
    enum class Preparo {
        Falhou,       // the run ends false (the loader's text and code when it failed loading)
        Bens,         // the assets are loaded: the account loop follows
        PisCofins,    // the layout asks for the PIS/COFINS credit listing instead
    };
    // The shared set-up of the two plain runs, in the order the runs need it (mode from
    // m_modo): data layer and servers, print engine, accounts and asset-server filters, the
    // opening calls, properties, level stack, special rates, layout scan, loader and load.
    // `agrupado`: the set-up of a grouped run, which leaves out the properties and the summary
    // pass, takes any success of the opening calls, sorts the asset server by code alone,
    // goes on when the special rates cannot start and never chooses the credit listing.
    Preparo PreparaExecucao(bool agrupado = false);
    // The end of a plain run: band 7 (unless `faixa7` is false), the open level totals in
    // band 5, the asset server's close (and in the accounting run the summary pass's end),
    // band 99 and the end of the output; the properties server goes. False when the
    // accounting run's close failed. A grouped run ends without band 99 and the summary pass,
    // whatever the close answers.
    bool TerminaExecucao(bool faixa7, bool agrupado = false);

    // Loads the chart's accounts, sets the asset server's value-base filter and order.
    void PreparaConsulta();
    // Creates and configures the loader; *erro non-zero when it could not connect.
    bool CriaCargaBens(int* erro);
    // The assets the loader filed under the account of table entry `indice` (kind 1: the
    // accounting table, 3: the managerial table); their number, 0 = nothing to list.
    DWORD CarregaBensDaConta(BYTE tipo, std::int32_t indice);
    // Creates the properties server; false when it cannot be created.
    bool ConectaPropriedades();
    // Is the species among the client's species positions?
    bool EspecieSelecionada(WORD codigo) const;

    // ---- Per account and per asset ----

    // The level feeds: close the levels the account does not lie under (band 5), open the
    // account and its titles, print the pending headers (band 1).
    void EmpilhaContaContabil(std::int32_t indice, float taxa);
    void EmpilhaContaGerencial(std::int32_t indice);
    // The line variables of an asset (a copy; changes reach only the variables). False at the
    // exits that end the step early; the run lists the asset either way.
    bool MontaLinhaBem(RegBem bem);
    // The asset's record of the calculation month into 2187-2203 and 2301-2315; false (and
    // a zeroed record stored) when there is none.
    bool LeRegistroCalculoMes(const RegBem& bem);
    // The asset's values into its line, the break group and the open level.
    void CalculaValoresBem(RegBem bem, std::int32_t posicao, std::int32_t naturezaConta, std::int32_t naturezaBem);
    // The asset's transactions of the period in band 3, totalled into the movement totals;
    // `sinal` multiplies every amount; `idContaListada` is the account listed (Plano
    // Patrimonial id in mode 1, managerial id in mode 2).
    void ImprimeTransacoes(RegBem bem, std::int32_t sinal, DWORD idContaListada, DWORD idContaBem);
    // Variable 2130 := the asset's write-offs and sales; true when it has at least two and a
    // transaction in the calculation month.
    bool VerificaBaixasVendas(DWORD idBem);

    // Break kinds of ordem_quebra.
    static constexpr WORD QUEBRA_ESPECIE = 1;
    static constexpr WORD QUEBRA_FILIAL = 2;
    static constexpr WORD QUEBRA_MES = 3;
    static constexpr WORD QUEBRA_LOCAL = 4;
    // The keys held for the breaks.
    struct ChavesQuebra {
        WORD especie = 0;
        WORD filial = 0;
        WORD mes = 0;
        WORD local = 0;
    };

    // ---- The grouped listing ----

    // The representative of the group of code `codigo` whose record `posicao` of the account's
    // assets is: among the adjacent records of that code around it, the first of value base
    // Valor Original, else the first. Copied into `representante`; its index returned.
    std::int32_t BuscaRepresentante(std::string_view codigo, std::size_t posicao, RegBem* representante) const;
    // One group (the representative's record carrying the group's sums, the representative's
    // index, the account index): filtered, the account's headers at its first printed group,
    // the break total when it opens a break group, the line, values and transactions.
    void ImprimeGrupoContabil(RegBem grupo, std::int32_t representante, std::int32_t indice);
    void ImprimeGrupoGerencial(RegBem grupo, std::int32_t representante, std::int32_t indice);
    // The break total of kind `tipo` for the held key (band 6, whatever its values), the text
    // of `extensao` as variable 1004; the held key then takes the new one. A location that
    // cannot be read is reported as `erroLocal` and the line prints with empty texts.
    void ImprimeTotalQuebra(WORD tipo, const ChaveBem& extensao, std::int16_t erroLocal);

    // Does the layout print a variable of 1070 to 1099? The values, the fully-depreciated
    // filter and the sums follow the layout itself (the data layer's flag of that range is
    // on from its construction).
    bool UsaValores() const { return m_usaValores; }

private:
    // The tests' accessor of the run state.
    friend class EstadoTestePlanoBemNivel;

    // State of the grouped listing.
    ChavesQuebra m_chavesGuardadas{};      // the break group whose total the accumulator collects
    ChavesQuebra m_chavesNovas{};          // the group being printed
    std::int32_t m_contaImpressa = 0;      // a group of the account passed every filter
    DWORD m_ultimaContaLida = 0;           // accounting run: the account read last (0: none yet)
    std::int32_t m_naturezaConta = 0;      // nature of the Plano Patrimonial account read last

    // ---- Members, built in this order ----
    CImpressao m_impressao;        // its context is the first copy
    CInterfaces m_interfaces;      // the second
    CConjuntoServidores m_servidores;   // the properties server (the rest is the data layer's)
    CFilaNiveis m_filaNiveis;
    CTrataTxEspecial m_txEspecial;
    CFormula m_formula;            // built and destroyed with the report; the runs do not use it

    // State of a run.
    std::array<WORD, 15> m_ordem{};                      // sort block of asset server slot 59
    std::array<std::uint8_t, 3> m_opcoes{};              // the "*a" flags: first and third byte
    std::vector<DWORD> m_idsSelecionados;                // the positions, as the data layer takes them
    std::array<std::uint64_t, 2> m_filtroBens{};         // value-base filter words (slot 34)
    std::vector<DWORD> m_idsBens;                        // the current account's assets
    // The account's values, assets (m_bensDaConta) and list records (m_registrosLista) run to
    // tens of megabytes for an account of a large company: they take the blocks the last
    // request freed (MemoriaGrande.h) instead of new pages, each written for the first time.
    qk::platform::VetorGrande<RegValoresCalculados> m_valoresCalculados;
    WORD m_ordemCarga = 0;                               // the loader's order code
    std::array<std::int64_t, CAMPOS_VALORES> m_acumulador{};   // break group (fields 1..72)
    std::int32_t m_servidorBensIniciado = 0;             // slot 114 called in this run
    std::array<std::int32_t, 6> m_temMovimento{};        // TemMovimento
    std::array<RegTransacao, 6> m_totaisMovimento{};     // TotaisMovimento
    qk::platform::VetorGrande<RegBem> m_bensDaConta;
    DWORD m_idContaAtual = 0;
    std::int32_t m_resultadoCarga = 0;
    RegPropriedades m_propriedades{};
    std::uint8_t m_usaVariavel2130 = 0;
    DWORD m_quantidadeCarregada = 0;
    qk::platform::VetorGrande<RegBemCompleto> m_registrosLista;
    char m_sErro[TAM_ERRO]{};
    RegBem m_bemAtual{};
    RegContaParalela m_paralelaGerencial{};

    // Working objects a run creates on demand; they go with the report.
    std::unique_ptr<CCPSpedPisCofins> m_pSpedPisCofins;  // PIS/COFINS listing
    std::unique_ptr<CCargaBens> m_pCargaBens;            // shared asset loader
    std::unique_ptr<CListaMovimentos> m_pListaMovimentos;

    bool Contabil() const { return m_modo == MODO_CONTABIL; }
    const DEF_CONTEXTO_RELATORIO& Contexto() const { return m_interfaces.Contexto(); }
    CMemorias& Memorias() const { return *m_interfaces.Contexto().pMemorias; }
    // A failed lookup: the report error word, the error text formatted with the code and
    // addition of `bem` (the current asset when none) and the print engine's error hook.
    void Reporta(std::int16_t numero, const char* texto, int linha, const RegBem* bem = nullptr);
    // The title walk of a level feed.
    void EmpilhaTitulos(const ItemConta& conta, IPlanoQK* plano, float taxa, std::int16_t erro, const char* texto);
    // The close of the levels the account does not lie under.
    void FechaNiveis(const ItemConta& conta);

    // The account loop of a plain run and the credit listing.
    std::int32_t ImprimeLista();
    std::int32_t ListaPisCofins();
    // The account loop of a grouped run.
    std::int32_t ImprimeAgrupado();
    // The group step of both charts.
    void ImprimeGrupo(RegBem grupo, std::int32_t representante, std::int32_t indice);
    // Record `i` of the account's assets into the group collected from `representante`.
    void SomaNoGrupo(std::size_t i, std::int32_t representante, RegBem& grupo);
    // The break total of the held key; false when the managerial run ends on it.
    bool ImprimeQuebra(const ChavesQuebra& chaves, bool fechamento);
    // The break-total line of kind `tipo` for `chaves` (both listings). `falhou` hears the
    // result of the species or location read and answers whether the line goes on; `sempre`
    // prints an Espécie or Local total whatever its values. False when it did not go on.
    bool LinhaQuebra(WORD tipo, const ChavesQuebra& chaves, const ChaveBem& extensao, bool sempre,
                     const std::function<bool(WORD tipo, HRESULT resultado)>& falhou);
    // The movement totals of an account (band 4), then cleared. The plain listing expands the
    // history of a positive code, the grouped one of any code but 0.
    void ImprimeMovimentos(bool qualquerHistorico = false);

    // The steps of the plain listing: the break keys of the account's first asset (false
    // when it cannot be read); the asset's branch and its name into their variables (false
    // when the run ends on a failed read); the levels of the account at its first listed
    // asset; the break of the chosen kind (false when the run ends on it).
    bool ChavesDoPrimeiroBem(ChavesQuebra& chaves);
    bool LeFilialDoBem(const RegBem& bem, RegEmpresa& empresa, std::string& nomeFilial);
    void AbreNiveisDaConta(const RegBem& bem, std::int32_t indice);
    bool QuebraDoBem(ChavesQuebra& chaves, const RegBem& bem);
    // The end of an account: movement totals, closing break, level total and the new page
    // unless `ultima`; false when the run ends on the break.
    bool FechaConta(const ChavesQuebra& chaves, bool impressa, bool ultima);

    // The parts of a transaction's line: a transfer's accounts, plants and locations into
    // their variables and its text (`texto` when no side bit is set); the signed amounts
    // and the movement totals; the history texts and the branches shown.
    const char* TextoTransferencia(const RegBem& bem, const RegTransacao& t, const char* texto);
    void SomaTransacao(RegTransacao& t, unsigned tipo, std::int32_t sinal, DWORD idContaListada);
    void HistoricoDaTransacao(RegTransacao& t);

    // The parts of the asset line (LinhaBemNivel.cpp). The guarded pieces of the line
    // variables, and the accounting and managerial accounts the line shows.
    struct PecasDaLinha;
    struct ContasDaLinha {
        RegContaPlano contabil{};
        RegContaPlano gerencial{};
    };
    // The accounting, inclusion and managerial accounts into their variables; false at the
    // inclusion account that cannot be read.
    bool LeContasDaLinha(const RegBem& bem, const RegContaPatrimonial& conta, ContasDaLinha& contas,
                         PecasDaLinha& pecas);
    // The managerial parallel record of account `id` into its variables (failures reported
    // for `bem`).
    void LeParalelaGerencial(DWORD id, const RegBem& bem);
    // The history texts (W14, W12) and the complement it expands into `bem`; false when the
    // history cannot be read.
    bool LeHistoricoDaLinha(RegBem& bem);

    bool m_usaValores = false;
    ChaveBem m_extensao{};                 // the current asset's extension record (slot 74)
};
