// The asset listing: the general listing (report method 2, Imprime) and the simple listing
// (report method 22, ImprimeSimples). The dispatcher fills the input fields after
// construction and calls one run.
//
// The general listing loads every asset-list record through the shared asset loader, reads
// each surviving asset whole, applies its own filters, looks up the asset's accounts, species,
// plant, location, supplier, history and special rates as far as the layout asks for them, and
// prints per asset band 1, its extra texts (band 22), its dated special rates (band 21) and
// its transactions (band 2 for a transaction period, band 20 otherwise); per branch pass
// band 3, at the end bands 4 and 99.
#pragma once

#include "ZTCPGeradorS/data/CargaBens.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/data/TrataTxEspecial.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/ImprimeTextosBem.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/LeiturasGuardadas.h"
#include "ZTCPGeradorS/reports/bens/RegistrosListagem.h"
#include "suite/RegistrosCompactos.h"
#include "framework/DCOMEspecie.h"
#include "framework/QKCFRT.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/IRequerentes.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/RegistrosConta.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMABens : public EntradaBens {
public:
    CMABens();
    virtual ~CMABens();
    CMABens(const CMABens&) = delete;
    CMABens& operator=(const CMABens&) = delete;

    // The general asset listing; true when printed and every full asset record was read.
    bool Imprime();
    // The simple asset listing; true when printed.
    bool ImprimeSimples();

private:
    // The tests' accessor of the run state.
    friend class EstadoTesteBens;

    // Creates and opens the servers of the run and builds the branch list and table; false
    // at the first creation that fails (the servers created so far stay held until
    // Desconecta or the destructor).
    bool Conecta(const std::string& empresa, WORD usuario, LONG secao);
    // Closes and releases every server Conecta created.
    void Desconecta();
    // The branches the user may see (at most 500, ascending) and the company's branch table.
    int CarregaFiliais(const std::string& empresa, WORD usuario, LONG secao);

    // The asset date filter by `reldat`.
    bool FiltraPeriodoBem(const RegBem& bem) const;
    // Whether the asset has a transaction of a selected kind in [datinit, datfimt]; 0 or the
    // failing server result (`encontrou` keeps what was found before the failure).
    int TemTransacaoSelecionada(DWORD idBem, bool& encontrou);
    // Membership in the lent species and asset lists; an empty asset list selects every asset.
    bool EspecieSelecionada(DWORD codigo) const;
    bool BemSelecionado(DWORD id) const;

    // The transaction lines of the current asset: band 2 for the selected kinds in the
    // period, band 20 for every transaction. 0 or a non-zero failure code.
    int ImprimeTransacoesPeriodo(DWORD idBem);
    int ImprimeTodasTransacoes(DWORD idBem);

    // The three index values of the calculation month (always true).
    bool CalculaIndices();
    // The index value at a day: 0,8287 after 31/12/1995, otherwise the default series'.
    CY ValorIndice(WORD dia);
    // The month record of the calculation month into the report variables; true when copied.
    bool LeRegistro144(const RegBem& bem);

    // Told of each error text this run hands to the print engine's (empty) error hook, with the
    // report error number (or the hook code where none is set) and the line; empty: nobody is.
    std::function<void(std::int32_t, const char*, std::int32_t)> observadorErros;

    // The reads of the records the assets and their transactions name, once per id in the
    // run (LeiturasGuardadas::LeAcertos): a company's transactions name few accounts, plants,
    // locations and branches, each of them many times.
    HRESULT LeContaPatrimonial(DWORD id, RegContaPatrimonial* conta);
    HRESULT LeContaContabil(DWORD id, RegContaPlano* conta);
    HRESULT LeContaGerencial(DWORD id, RegContaPlano* conta);
    HRESULT LeParalelaGerencial(DWORD id, RegContaParalela* conta);
    HRESULT LeParalelaContabil(DWORD id, RegContaParalela* conta);
    HRESULT LeHistoricoLido(DWORD codigo, RegHistorico* historico);
    HRESULT LePlantaLida(DWORD id, ItemPlantaLocal* item);
    HRESULT LeLocalLido(DWORD id, ItemPlantaLocal* item);

    // The groups of report variables that the layout uses (values: always).
    struct Grupos {
        bool conta = false;          // 300-349
        bool gerencial = false;      // 350-400
        bool registro494 = false;    // 500-599
        bool fornecedor = false;     // 621-650
        bool bem = false;            // 1000-1069
        bool especie = false;        // 1100-1199
        bool planta = false;         // 1300-1349
        bool local = false;          // 1350-1399
        bool atributos = false;      // 1600-1699
        bool mes = false;            // 2187-2203
        bool textos = false;         // 2350-2400
        bool empresa = false;        // 861-898 (simple listing only)
    };
    void MarcaGrupos();

    // The asset loop of one branch pass; false when a full record could not be read.
    bool PassaBens(WORD filial);
    // The marked-bases mode of a pass: the code list and the changed selection flags.
    void PreparaBasesMarcadas();
    bool NaListaMarcada(const RegOrdemBem& registro) const;
    // The calculated values (calcul 1) of the loaded asset at `posicao`, from the block of
    // positions that holds it, read when the pass reaches it (of that block, the assets a
    // branch pass may still print); null without them, or when the block cannot be read
    // (m_erroValores).
    const RegValoresCalculados* ValoresDaPosicao(std::size_t posicao, WORD filial);
    // Tells the asset and transactions servers the assets of the pass's block of
    // kBlocoAnunciado positions that holds `posicao` (those it may read), which they then read
    // at once, and those of the block after it, which they read meanwhile.
    void AnunciaBloco(std::size_t posicao, WORD filial);
    std::vector<DWORD> IdsDoBloco(std::size_t bloco, WORD filial) const;
    // Whether the pass for `filial` reads the asset at `posicao` (selected, marked when marks
    // are asked for, not of another branch as an earlier pass read it).
    bool LidoNoPasse(std::size_t posicao, WORD filial) const;
    // The start of both runs: the print engine (error 1 when it fails), the servers (false with
    // `erroConecta` set when it is not 0), the special rates and the used groups.
    bool IniciaExecucao(std::int16_t erroConecta);
    // The end of both runs: the total band, band 99, the servers closed, the engine finished.
    void TerminaExecucao(std::int32_t faixaTotal);
    // The asset's age in months, from its acquisition to the last day of the calculation month.
    void ContaMesesBem();
    // Hands the records of the used groups to the variables (`contaCompleta`: the account's
    // rates and parallel block too).
    void PublicaGrupos(bool contaCompleta);
    // The history's text expanded with the asset's complement lines, and its short text.
    void PublicaHistorico(const RegHistorico& historico);
    // Composition, band 1, extra texts, special rates and transactions of one asset.
    void ImprimeBem(std::size_t posicao);
    // The accounts behind the destination and origin variables, read when the asset's changed.
    void LeContasGuardadas();
    void ComoeValores(std::size_t posicao);
    void ComoeRegistro494(const char* tipoValor, const char* natureza);
    void LeHistorico();
    void CalculaFimDepreciacao(std::size_t posicao);
    // The transfer lookups of one transaction of a period listing (0 or the first failure).
    HRESULT LeTransferenciaPeriodo(const RegTransacao& transacao);
    // Those of the full listing: 0 or the code of the first failure.
    int LeTransferenciaTodas(const RegTransacao& transacao);
    // The common steps of a printed transaction: derived amounts, history, band; the history
    // server's failure is returned before the band.
    HRESULT ImprimeTransacao(RegTransacao& transacao, std::int32_t faixa);
    // The code of a transaction's branch from its company record; the number when unread.
    WORD CodigoFilialEmpresa(WORD filial);
    // The simple listing: one VO record's lookups and copies (false: the run ends), and the
    // addition of a record's values to its code's accumulator.
    bool ComoeSimples();
    void Acumula(Registro576& acumulador, std::size_t posicao) const;
    // Replaces a branch number by its code when the number names a branch of the table.
    WORD CodigoFilial(WORD filial) const;

    // A per-asset error: formats the text with the asset's code and addition into the 200-byte
    // error text and hands it to the hook; sets the report error number when it is not 0.
    void ErroBem(std::int16_t numero, const char* formato, std::int32_t linha, std::int32_t codigo = 0);
    void Erro(std::int16_t numero, const char* texto, std::int32_t linha);
    CMemorias& Memorias() const;

    CImpressao m_impressao;
    CDCOMEspecie m_especie;
    CTrataTxEspecial m_taxas;
    ListaTaxasEspeciais m_listaTaxas;

    // The suite servers of the run (the two charts opened on 'C' and 'G').
    CConjuntoServidores m_servidores;

    CY m_indiceMes{};
    CY m_indiceInicial{};
    CY m_indiceFinal{};

    std::vector<WORD> m_filiais;            // the branch passes
    std::vector<RegFilial> m_tabelaFiliais; // every branch of the company, by position

    Grupos m_grupos;
    std::string m_empresa;
    WORD m_usuario = 0;
    LONG m_secao = 0;

    // Work records of the current asset.
    RegBem m_bem{};
    RegContaPatrimonial m_contaPatrimonial{};
    RegContaPlano m_contaContabil{};
    RegContaPlano m_contaGerencial{};
    RegContaParalela m_paralelaContabil{};
    RegContaParalela m_paralelaGerencial{};
    ItemPlantaLocal m_planta{};
    ItemPlantaLocal m_local{};
    RegRequerente m_requerente{};
    RegEspecie m_registroEspecie{};
    ChaveBem m_agregado{};
    RegistroZEZUCompleto m_parceiro{};
    Registro494 m_registro494{};
    Registro576 m_registro576{};

    // The four cached lookups: last ids (-1 at first) and their records.
    DWORD m_ultimaConta = 0xFFFFFFFF;
    DWORD m_ultimaContaInclusao = 0xFFFFFFFF;
    DWORD m_ultimaGerencial = 0xFFFFFFFF;
    DWORD m_ultimaGerencialInclusao = 0xFFFFFFFF;
    RegContaPlano m_cacheConta{};
    RegContaPlano m_cacheContaInclusao{};
    RegContaPlano m_cacheGerencial{};
    RegContaParalela m_cacheParalelaGerencial{};
    RegContaPlano m_cacheGerencialInclusao{};

    // The records the assets and their transactions name, and the branch codes
    // (CodigoFilialEmpresa), read once a run.
    LeiturasGuardadas<DWORD, RegContaPatrimonial> m_contasPatrimoniais;
    LeiturasGuardadas<DWORD, RegContaPlano> m_contasContabeis;
    LeiturasGuardadas<DWORD, RegContaPlano> m_contasGerenciais;
    LeiturasGuardadas<DWORD, RegContaParalela> m_paralelasGerenciais;
    LeiturasGuardadas<DWORD, RegContaParalela> m_paralelasContabeis;
    LeiturasGuardadas<DWORD, RegHistorico> m_historicos;
    LeiturasGuardadas<DWORD, ItemPlantaLocal> m_plantasLidas;
    LeiturasGuardadas<DWORD, ItemPlantaLocal> m_locaisLidos;
    LeiturasGuardadas<DWORD, WORD> m_codigosFilial;
    bool m_indicesLidos = false;   // CalculaIndices: the month's index values are read

    std::unique_ptr<CImprimeTextosBem> m_pTextos;
    std::unique_ptr<CCargaBens> m_pCarga;
    // The loaded assets in their order: what the order read of each (id, code, type), not the
    // records; a pass reads each asset's full record by its id.
    std::vector<RegOrdemBem> m_bens;
    // The simple listing's values: one per selected asset (in huge pages).
    std::vector<RegValoresCalculados, qk::platform::AlocadorGrande<RegValoresCalculados>> m_valores;
    // The general listing's values (calcul 1): one block of kBlocoValores positions from
    // m_inicioBloco, and the values of the asset being printed.
    static constexpr std::size_t kBlocoValores = 65536;
    std::vector<RegValoresCalculados> m_blocoValores;
    std::size_t m_inicioBloco = 0;
    WORD m_filialBloco = 0;        // the branch pass it was read for
    bool m_blocoCompleto = true;   // every asset of it read (none left for another branch)
    const RegValoresCalculados* m_valoresBem = nullptr;
    bool m_erroValores = false;
    // One pass per branch: the branch of each loaded asset whose full record a pass has read
    // (-1: not read yet). A later pass goes past an asset of another branch without reading its
    // full record again (1.4 KB from memory each, most of them of other branches).
    std::vector<std::int32_t, qk::platform::AlocadorGrande<std::int32_t>> m_filiaisLidas;
    // The assets a pass reads, announced to the servers a block at a time (AnunciaBloco): the
    // positions before m_fimAnunciado are announced.
    static constexpr std::size_t kBlocoAnunciado = 4096;
    std::size_t m_fimAnunciado = 0;
    std::unique_ptr<CQKCFRT> m_pFornecedor;
    std::vector<std::string> m_codigosMarcados;    // marked-bases mode

    char m_sErro[200]{};
};
