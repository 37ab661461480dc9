// The shared asset loader of the asset reports. One report run creates one loader, hands it
// the request's parameters, search record and id lists, and asks it to load: every asset-list
// record (RegBemCompleto) of the company from the asset server and every transaction summary
// (RegTransacaoCompleto) from the asset transactions server; the summaries are filed per
// asset, each asset rolled back to its state at the calculation month, filtered by the
// parameters and the search record, and the survivors sorted by the request's order code.
// Afterwards it answers per-asset questions: the full RegBem, the asset's summaries, the
// loaded records grouped by a key, the CIAP check and the PIS/COFINS set in force at a month.
//
// Calling order: construct; Conecta; SetDataCalculo; optionally the interface setters and
// SetOpcao; SetPonteiros per id list; CarregaBens; then CopiaBens and the queries; destroy.
// Failures give the failing site's number in *err (the report turns it into its error).
//
// Construction clears the process-wide sort key list and description cache (ZTCPMapSort.h);
// a load refills them. One loader belongs to one run, on the report's thread.
#pragma once

#include "ZTCPGeradorS/data/OrdemBens.h"
#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCadastro.h"
#include "idl/gerador/RegistrosGerador.h"
#include "framework/QKCFRT.h"
#include "platform/com/ComPtr.h"
#include "platform/win/MemoriaGrande.h"
#include "suite/RegistrosCompactos.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IServidorPropriedades.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class CCargaBens final {
public:
    // Size of the error text.
    static constexpr std::size_t TAM_MENSAGEM = 256;

    // Failure locations written to *err.
    static constexpr int ERRO_SERVIDOR_BENS = 295;
    static constexpr int ERRO_SERVIDOR_TRANSACOES = 305;
    static constexpr int ERRO_FORNECEDOR = 322;
    static constexpr int ERRO_PROPRIEDADES = 328;
    static constexpr int ERRO_ESPECIES = 614;
    static constexpr int ERRO_LISTA_ESPECIES = 622;
    static constexpr int ERRO_QUANTIDADE_BENS = 631;
    static constexpr int ERRO_LISTA_BENS = 648;
    static constexpr int ERRO_PREPARA_RESUMOS = 655;
    static constexpr int ERRO_RESUMOS = 662;
    static constexpr int ERRO_ENCERRA_RESUMOS = 772;
    // Results of LeBem.
    static constexpr int ERRO_LE_BEM = -150001;
    static constexpr int ERRO_HISTORICO_PIS_COFINS = -150002;

    // Empties everything, and clears the process-wide sort key list and description cache.
    CCargaBens();
    // Closes and releases its servers (never the lent ones) and frees what it holds.
    ~CCargaBens();
    CCargaBens(const CCargaBens&) = delete;
    CCargaBens& operator=(const CCargaBens&) = delete;

    // Keeps the parameters (the client's record), the value-kind mask (two 64-bit words,
    // borrowed; null: no mask), a copy of the search record (none: no search; order code 0
    // becomes 33), company, user and section; connects the asset server (295), the
    // transactions server (305), a new business-party client (322) and the properties server,
    // reading the company's properties record (328).
    bool Conecta(int* err, const char* empresa, WORD usuario, LONG secao, const DCP_REL_PARAMETROS& parametros,
                 const RegPesquisaBens* pesquisa, const std::uint64_t* mascaraTipoValor);
    // The calculation month: a non-zero month, else the month of the parameters' datfimt, or
    // of today when that is 0. Returns the month kept.
    WORD SetDataCalculo(WORD mes);
    // An id list (1 Plano Patrimonial accounts, 3 managerial accounts, 6 species, 7
    // locations are consulted); count 0 does nothing, otherwise the list is replaced.
    void SetPonteiros(BYTE tipo, DWORD quantidade, const DWORD* ids);
    // Lent interfaces, for the description sort keys; never released by the loader.
    void SetInterfacePlanta(IPlantas* plantas) { m_pPlantas = plantas; }
    void SetInterfaceLocal(ILocais* locais) { m_pLocais = locais; }
    void SetInterfacePlanoPatrimonial(IPlanoPatrimonial* plano) { m_pPlanoPatrimonial = plano; }
    void SetInterfacePlanoContabil(IPlanoQK* plano) { m_pPlanoContabil = plano; }
    void SetInterfacePlanoGerencial(IPlanoQK* plano) { m_pPlanoGerencial = plano; }
    // The option of the write-off rules.
    void SetOpcao(BYTE opcao) { m_Opcao = opcao; }
    // For an owner that wants only the loaded assets' order, codes and types (EntregaOrdem),
    // not their records: the load then keeps no record of the list, only what the order reads,
    // and the servers read the list and the summaries once (asset server method 148,
    // transactions server method 42), keeping none of them.
    void SetApenasOrdem(bool apenas) { m_bApenasOrdem = apenas; }

    // The load. On success *count is the number of records loaded.
    bool CarregaBens(int* err, DWORD* count);
    // An array of the loaded records: of the company's size, in huge pages (a fresh array's
    // first touch in small pages costs more than its copy).
    using ArrayBens = std::vector<RegBemCompleto, qk::platform::AlocadorGrande<RegBemCompleto>>;

    // Zeroes `count` records at `out`, copies that many loaded records (at most the loaded
    // count) into it and frees the loaded array (the loaded count becomes 0).
    void CopiaBens(int count, RegBemCompleto* out);
    // Hands the loaded records over whole: what CopiaBens of the loaded count gives, without
    // the copy (the loaded count becomes 0).
    ArrayBens EntregaBens();
    // After a load for an owner that wants only the order (SetApenasOrdem): what the order read
    // of each loaded record, in the loaded order (the loaded count becomes 0).
    std::vector<RegOrdemBem> EntregaOrdem();
    // The error text (TAM_MENSAGEM characters).
    void GetMensagemErro(char* out) const;

    // Records filed by key on the first call for a type (1 account, 3 managerial account,
    // 6 species, 7 location, 8 plant, any other type: all under key 0): how many are filed
    // under `key`.
    DWORD ContaPorChave(BYTE tipo, DWORD chave);
    // Copies the records filed under `key` (exactly `esperados` of them) in order; true
    // without copying when the type was not filed; false when the key is absent, the count
    // differs or the records filed are no longer loaded.
    bool BuscaPorChave(BYTE tipo, DWORD chave, int esperados, void* out);
    // The asset's summaries (date descending, then sequence descending) in task memory that
    // the caller frees; none (also when datinit is 0): count 0 and null. Always 1.
    int BuscaTransacoes(DWORD idBem, DWORD* count, RegTransacaoCompleto** out) const;
    // Frees the summaries filed by the load, for an owner that asks no more for them (after
    // it BuscaTransacoes finds none). An owner that wants only the order never asks for them.
    void LiberaResumos();
    // Transactions server method 47: the full record of a summary.
    HRESULT ChamaTransacoes47(RegTransacaoCompleto* resumo, RegTransacao* out);
    // The current asset: a copy of `src`, or read by id (ERRO_LE_BEM), with its PIS/COFINS
    // history when it has one (ERRO_HISTORICO_PIS_COFINS); 0 on success.
    int LeBem(DWORD id, const RegBem* src);
    // Asset server method 178 for the record, filling `out`; its result (1005: the error
    // text names the asset).
    int VerificaCiap(const RegBemCompleto& registro, RegBem* out);
    int VerificaCiap(const RegOrdemBem& registro, RegBem* out);
    // Asset server method 179: the assets VerificaCiap is asked for next (a block of the
    // order), read at once, and those of the block after it, read meanwhile.
    HRESULT AnunciaBens(std::span<const DWORD> ids, std::span<const DWORD> seguintes);
    // The PIS/COFINS set of the current asset in force at the month, into `out` (+1280 ..
    // +1315 and +1434). Always 0.
    int MontaDadosPisCofins(WORD mes, RegBem* out) const;

    // What the loader holds, for its owner and the tests.
    const RegBem& BemAtual() const { return m_Bem; }
    WORD QuantidadeHistorico() const { return m_nHistorico; }
    WORD MesCalculo() const { return m_MesCalculo; }
    DWORD Carregados() const { return static_cast<DWORD>(m_bApenasOrdem ? m_Ordem.size() : m_Bens.size()); }
    const RegBemCompleto* Bens() const { return m_Bens.data(); }
    HRESULT UltimoResultado() const { return m_hrUltimo; }
    // The allowed branches of the last load (empty: every branch allowed).
    const std::vector<WORD>& FiliaisPermitidas() const { return m_Filiais; }

    // Told when this loader goes (empty: nobody is).
    std::function<void(const CCargaBens&)> ganchoDestrutor;

private:
    // The PIS/COFINS attribute set, as RegBem +1280 .. +1315 and +1434 hold it.
    struct ConjuntoPisCofins;

    struct LiberaMemoriaTarefa {
        void operator()(void* p) const;
    };

    HRESULT LeParteLista(DWORD primeiro, DWORD quantidade, RegBemCompleto* bens, DWORD* lidos);
    bool ConectaBens();
    bool ConectaTransacoes();
    bool ConectaPropriedades();
    bool ConectaEspecie();
    void CarregaFiliais();
    void LiberaHistorico();

    HRESULT FiltraResumos();
    // What the roll back and the filters read of a summary: all an owner that wants only the
    // order needs of it (32 bytes, where the summary takes 280).
    struct ResumoCurto {
        DWORD Atributos;
        WORD Data;
        WORD FilialOrigem;
        DWORD ContaPatrimonialOrigem;
        DWORD ContaGerencialOrigem;
        WORD PlantaOrigem;
        WORD LocalOrigem;
        double QuantidadeDesmembrada;
    };
    // The summaries of one asset, newest first (each read back whole as it is reached; from a
    // short one, the fields it keeps).
    class ResumosDoBem {
    public:
        struct Iterador {
            const qk::suite::RegistrosCompactos<RegTransacaoCompleto>* base;
            const ResumoCurto* curtos;
            const std::uint32_t* ordem;
            std::size_t posicao;
            mutable RegTransacaoCompleto atual{};
            const RegTransacaoCompleto& operator*() const
            {
                if (curtos) {
                    const ResumoCurto& c = curtos[ordem[posicao]];
                    atual.Atributos = c.Atributos;
                    atual.Data = c.Data;
                    atual.FilialOrigem = c.FilialOrigem;
                    atual.ContaPatrimonialOrigem = c.ContaPatrimonialOrigem;
                    atual.ContaGerencialOrigem = c.ContaGerencialOrigem;
                    atual.PlantaOrigem = c.PlantaOrigem;
                    atual.LocalOrigem = c.LocalOrigem;
                    atual.QuantidadeDesmembrada = c.QuantidadeDesmembrada;
                } else {
                    base->Le(ordem[posicao], atual);
                }
                return atual;
            }
            Iterador& operator++()
            {
                ++posicao;
                return *this;
            }
            bool operator!=(const Iterador& outro) const { return posicao != outro.posicao; }
        };
        Iterador begin() const { return {base, curtos, ordem, inicio}; }
        Iterador end() const { return {base, curtos, ordem, fim}; }
        bool empty() const { return inicio == fim; }
        std::size_t size() const { return fim - inicio; }

        const qk::suite::RegistrosCompactos<RegTransacaoCompleto>* base = nullptr;
        const ResumoCurto* curtos = nullptr;
        const std::uint32_t* ordem = nullptr;
        std::size_t inicio = 0;
        std::size_t fim = 0;
    };
    ResumosDoBem Resumos(DWORD idBem) const;
    void AplicaTransacoesPosteriores(RegBemCompleto& registro, const ResumosDoBem& resumos) const;
    bool AceitaBem(RegBemCompleto copia, int* err);
    void AtualizaPisCofins(WORD mes, RegBemCompleto& copia) const;
    ConjuntoPisCofins ConjuntoEmVigor(WORD mes) const;
    bool NaLista(BYTE tipo, DWORD id) const;
    bool FiltraDatas(const RegBemCompleto& registro) const;
    bool FiltraTransacoes(const RegBemCompleto& registro) const;
    bool FiltraPesquisa(const RegBemCompleto& registro, int* err);
    bool FiltraTipoPessoa(const RegBem& bem);
    bool FilialAutorizada(WORD filial);
    bool FiltraTipoValor(const RegBemCompleto& registro) const;
    bool RegraBaixa(const RegBemCompleto& registro) const;
    bool BaixaNoMesAceita(const RegBemCompleto& registro) const;
    bool PrecisaDescricoes() const;
    void PreencheDescricoesSort(const RegBemCompleto& registro);
    std::string LeDescricao(std::uint16_t chave, DWORD id);
    void EnviaErro();

    // Id lists by type (SetPonteiros).
    std::map<BYTE, std::vector<DWORD>> m_Ponteiros;
    // The active summaries filed per asset, kept compact (most of a summary's 280 bytes are
    // zero): m_Resumos holds them as the server delivered them, m_OrdemResumos their positions
    // there by asset id, each asset's run newest first, and m_Transacoes each asset's run (in
    // m_OrdemResumos), in the order of the ids (one array, no node per asset). They are read
    // in parts of kParteResumos. For an owner that wants only the order (which asks for no
    // summary), m_ResumosCurtos holds them instead, short.
    struct ResumosDeUmBem {
        DWORD idBem;
        std::uint32_t inicio;
        std::uint32_t fim;
    };
    static constexpr std::size_t kParteResumos = 4096;
    qk::suite::RegistrosCompactos<RegTransacaoCompleto> m_Resumos;
    std::vector<std::uint32_t> m_OrdemResumos;
    std::vector<ResumoCurto> m_ResumosCurtos;
    std::vector<ResumosDeUmBem> m_Transacoes;
    // Each asset's run in m_Transacoes by its id's distance from the first id (kSemResumos: it
    // has none), for an owner that asks for the summaries, where the ids leave few gaps and
    // the runs are many (kMinimoLugares); empty otherwise: a search of m_Transacoes answers.
    static constexpr std::size_t kMinimoLugares = 65536;
    static constexpr std::uint32_t kSemResumos = 0xFFFFFFFFu;
    DWORD m_PrimeiroBemComResumos = 0;
    std::vector<std::uint32_t, qk::platform::AlocadorGrande<std::uint32_t>> m_LugarDosResumos;
    // The list is read in parts of this many records.
    static constexpr std::size_t kParteLista = 4096;
    // The accepted records; for an owner that wants only the order, what the order reads of them.
    ArrayBens m_Bens;
    std::vector<RegOrdemBem> m_Ordem;
    bool m_bApenasOrdem = false;
    // The record slot 178 is asked with for a RegOrdemBem.
    RegBemCompleto m_BemDaLista{};
    // Current asset with its PIS/COFINS history (task memory, owned).
    RegBem m_Bem{};
    WORD m_Reservado186 = 0;
    WORD m_nHistorico = 0;
    std::unique_ptr<ItemHistoricoPisCofins, LiberaMemoriaTarefa> m_pHistorico;

    std::string m_Empresa;
    WORD m_Usuario = 0;
    LONG m_Secao = 0;

    // Created and owned.
    qk::com::ComPtr<IBens> m_pBens;
    qk::com::ComPtr<IValoresCalculados> m_pCalculos;   // never connected here; released if present
    qk::com::ComPtr<IServidorPropriedades> m_pPropriedades;
    qk::com::ComPtr<ITransacoes> m_pTransacoes;
    qk::com::ComPtr<IEspecies> m_pEspecies;
    // Lent by the owning report.
    IPlantas* m_pPlantas = nullptr;
    ILocais* m_pLocais = nullptr;
    IPlanoPatrimonial* m_pPlanoPatrimonial = nullptr;
    IPlanoQK* m_pPlanoContabil = nullptr;
    IPlanoQK* m_pPlanoGerencial = nullptr;

    WORD m_MesCalculo = 0;
    HRESULT m_hrUltimo = S_OK;

    // Key maps (ContaPorChave): per type, key -> positions in the loaded array.
    std::map<BYTE, std::unordered_map<DWORD, std::vector<std::uint32_t>>> m_Chaves;

    DCP_REL_PARAMETROS m_Parametros{};
    std::unique_ptr<RegPesquisaBens> m_pPesquisa;
    const std::uint64_t* m_pMascara = nullptr;

    std::unique_ptr<CQKCFRT> m_pFornecedor;

    std::vector<RegEspecie> m_Especies;
    bool m_bEspecies = false;

    std::vector<WORD> m_Filiais;
    WORD m_UltimaFilial = 0xFFFF;
    bool m_bUltimaFilialAutorizada = false;

    // Asset range: the key blocks of BEM_INI and BEM_FIM.
    ChaveBem m_ChaveInicial{};
    ChaveBem m_ChaveFinal{};
    bool m_bFaixa = false;

    RegPropriedades m_Propriedades{};
    BYTE m_Opcao = 0;
    char m_sErro[TAM_MENSAGEM]{};
};
