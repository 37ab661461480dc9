// The account sums: for a list of accounts and a month range, the currency values of the
// asset movements that touch those accounts (partial write-offs and sales, transfers in and
// out, splits and merges) and the totals of the month calculation records, into one
// ResultadoSoma.
//
// Two families: the movement sums read the monthly movement items of the special rates server
// and the transactions they point to, and clear the result first; the calculation sums read
// the month calculation records of the asset server and the transaction each points to, and
// add to the result. A report initialises one object per run (Inicializa) and calls the sums
// per account or group of accounts.
//
// Common arguments: a month range is one DWORD whose low word is the first month and high word
// the last month, both inclusive (Faixa); a currency filter of -1 takes every currency, any
// other value the records whose currency code (high byte of the currency word) equals it, and
// 0 also takes currency 1; a filter argument of -1 means any value.
#pragma once

#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCalculo.h"
#include "platform/com/ComPtr.h"
#include "platform/win/MemoriaGrande.h"
#include "idl/suite/IBens.h"
#include "idl/suite/ITaxasEspeciais.h"
#include "idl/suite/ITransacoes.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The first six arguments of the sums, kept together by the account reports. The account list
// is the caller's.
struct FiltroSoma {
    WORD MesInicial = 0;
    WORD MesFinal = 0;
    LONG Moeda = -1;              // currency filter
    LONG Terceiro = -1;           // the third argument (-1 = any)
    const DWORD* Contas = nullptr;
    DWORD Quantidade = 0;
    LONG Filtro = -1;
};

class CSomaConta {
public:
    CSomaConta() = default;
    // Frees the arrays; closes the transactions server (method 46), the special rates server
    // (method 4) and the asset server (method 9), each before its release.
    virtual ~CSomaConta();
    CSomaConta(const CSomaConta&) = delete;
    CSomaConta& operator=(const CSomaConta&) = delete;

    // A month range of the sums.
    static DWORD Faixa(WORD primeiro, WORD ultimo) { return static_cast<DWORD>(primeiro) | (static_cast<DWORD>(ultimo) << 16); }

    // Creates and opens the three servers, loads the branches and the type-'G' transactions.
    // 0 when a server cannot be created or the transactions server's summary pass cannot
    // start (method 45); else 1.
    int Inicializa(const std::string& empresa, WORD usuario, LONG secao);
    // The branches the user may see (0-499). The branch access server cannot be created: the
    // message "erro a iniciar a interface filial" and the end of the process (exit code 1).
    int CarregaFiliais(const std::string& empresa, WORD usuario, LONG secao = 0);
    int FilialSelecionada(WORD filial) const;
    const std::string& TextoFiliais() const { return m_textoFiliais; }
    std::span<const WORD> Filiais() const { return m_filiais; }

    // The months of the run: the movement items of the months (and of the month before them,
    // which announces the first month's transfers) are read from the special rates server
    // once, here, and every load range within them is then taken from what was read, in the
    // server's order, as a reading of that range would give it. Ranges outside them are read
    // from the server.
    void DefinePeriodo(WORD primeiro, WORD ultimo);
    void SetPeriodoCarga(WORD primeiro, WORD ultimo);
    // Makes the movement items of the load range the current ones; 0 when there are none. The
    // items of a range are read from the special rates server once per initialisation (one
    // report run): the account reports ask for the same months for every line they print, and
    // a run prints from one reading of the items.
    int CarregaMovimentos();
    // Reloads the month calculation records of the months and keeps the asset server's stamp;
    // 0 when there are none.
    int CarregaCalculos(WORD primeiro, WORD ultimo);

    // Adds the current transaction into a section: 'D', 'E', 'S', 'P' (fourteen values) or
    // 'X' (six); any other character adds nothing.
    void Acumula(char tipo, ResultadoSoma* resultado) const;
    // The same for any transaction record.
    static void AcumulaTransacao(const RegTransacao& transacao, char tipo, ResultadoSoma& resultado);

    // Movement sums (they clear the result).
    int SomaContas(DWORD faixa, LONG moeda, LONG terceiro, const DWORD* contas, DWORD n, LONG gerencial,
                   ResultadoSoma* resultado);
    int SomaContasGerenciais(DWORD faixa, LONG moeda, LONG terceiro, const DWORD* gerenciais, DWORD n, LONG conta,
                             ResultadoSoma* resultado);
    int SomaDepreciacaoGerencial(DWORD faixa, LONG moeda, LONG terceiro, const DWORD* gerenciais, DWORD n, LONG conta,
                                 ResultadoSoma* resultado);
    // Calculation sums (they add to the result).
    int SomaCalculos(DWORD faixa, LONG moeda, LONG terceiro, const DWORD* contas, DWORD n, LONG gerencial,
                     ResultadoSoma* resultado);
    int SomaCalculosGerenciais(DWORD faixa, LONG moeda, LONG terceiro, const DWORD* gerenciais, DWORD n, LONG conta,
                               ResultadoSoma* resultado, WORD mes);
    int SomaCalculosPorId(DWORD faixa, LONG moeda, LONG terceiro, const DWORD* gerenciais, DWORD n, LONG conta,
                          ResultadoSoma* resultado);
    int SomaCalculosContas(DWORD faixa, LONG moeda, LONG terceiro, const DWORD* contas, DWORD n, LONG gerencial,
                           ResultadoSoma* resultado);

    // What a run loaded.
    std::span<const RegMovimentoBem> Movimentos() const { return m_movimentos; }
    std::span<const RegCalculoBem> Calculos() const { return m_calculos; }
    // The type-'G' transactions, read at the first call (no sum reads them).
    std::span<const RegTransacao> TransacoesG();
    IBens* Bens() const { return m_pBens.Get(); }

    // The currency filter.
    static bool MoedaPassa(LONG filtro, WORD moeda);

private:
    // Positions in a loaded array, ascending (load order), by a key. The maps of a run lie in
    // its arena (m_arena).
    using Indice = std::pmr::unordered_map<std::uint64_t, std::pmr::vector<std::uint32_t>>;
    using PosicoesPorConta = std::pmr::unordered_map<DWORD, std::pmr::vector<std::size_t>>;
    static std::uint64_t Par(DWORD a, DWORD b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

    // Records of a loaded array: all of them, or those whose positions a list gives; iterated
    // in load order.
    template <class T>
    class Selecao {
    public:
        class Iterador {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = T;
            using difference_type = std::ptrdiff_t;
            using pointer = const T*;
            using reference = const T&;
            Iterador() = default;
            Iterador(const T* base, const std::uint32_t* posicao) : base_(base), posicao_(posicao) {}
            explicit Iterador(const T* registro) : registro_(registro) {}
            const T& operator*() const { return posicao_ ? base_[*posicao_] : *registro_; }
            Iterador& operator++()
            {
                if (posicao_)
                    ++posicao_;
                else
                    ++registro_;
                return *this;
            }
            Iterador operator++(int)
            {
                Iterador antes = *this;
                ++*this;
                return antes;
            }
            bool operator==(const Iterador& outro) const
            {
                return posicao_ == outro.posicao_ && registro_ == outro.registro_;
            }

        private:
            const T* base_ = nullptr;
            const std::uint32_t* posicao_ = nullptr;
            const T* registro_ = nullptr;
        };
        Selecao() = default;
        explicit Selecao(std::span<const T> todos) : inicio_(todos.data()), fim_(todos.data() + todos.size()) {}
        Selecao(const T* base, const std::uint32_t* primeira, const std::uint32_t* fim)
            : inicio_(base, primeira), fim_(base, fim)
        {
        }
        Iterador begin() const { return inicio_; }
        Iterador end() const { return fim_; }

    private:
        Iterador inicio_;
        Iterador fim_;
    };

    // The current movement items (m_movimentos) whose key in `indice` is `chave`, in load
    // order; every current item when they were not taken from the period's items.
    Selecao<RegMovimentoBem> ItensDe(const Indice& indice, std::uint64_t chave) const;
    // The loaded calculation records whose key in `indice` is `chave`, in load order.
    Selecao<RegCalculoBem> CalculosPor(const Indice& indice, std::uint64_t chave) const;
    void IndexaItensDoPeriodo();
    // Sizes the run's maps for the period's number of items.
    void ReservaParaOsItens(std::size_t itens);
    // The acquisition date of an asset (asset server method 10), read once.
    WORD DataAquisicao(DWORD idBem);

    bool NaFaixaCalculo(WORD mes) const { return mes >= m_calculoInicial && mes <= m_calculoFinal; }
    bool NaFaixaCarga(WORD mes) const { return mes >= m_cargaInicial && mes <= m_cargaFinal; }
    void DefineCalculo(DWORD faixa);
    void IndexaCalculos();
    // The loaded calculation records listed under `conta` in `indice`, in load order.
    template <class Visita>
    void CalculosDe(const PosicoesPorConta& indice, DWORD conta,
                    Visita&& visita) const;
    // Adds a calculation record's four totals (SomaTotais); one that leaves the 64-bit range
    // is noted for the request, naming the record's asset.
    void SomaTotaisDoBem(ResultadoSoma& resultado, const RegCalculoBem& calculo, bool subtrai) const;
    // Reloads the calculation records when the asset server's stamp changed.
    void AtualizaCalculos();

    // Reads a transaction into the current one (transactions method 3), once per run: the
    // current one is then the record read.
    HRESULT LeTransacao(DWORD id);
    // The same for the transaction of a loaded calculation record, found through the record's
    // position once it was read for it.
    HRESULT LeTransacaoDoCalculo(const RegCalculoBem& calculo);
    const RegTransacao& Atual() const { return *m_atual; }
    // The transaction read once per run, by id; the current one is not changed.
    struct TransacaoLida;
    const TransacaoLida& Lida(DWORD id);
    // The transactions of every asset of the period's items that the sums scan (transfers,
    // partial write-offs and sales), from the first id its items' scans begin at, read asset by
    // asset in the order of their ids when the period is defined: the scans then select no
    // asset on the server, whose search for an asset among a million cost most in the order of
    // the report's lines.
    void LeTransacoesDosBens();
    int BaixaParcialNoPeriodo(DWORD id, DWORD idBem, HRESULT& hr);
    int TransferenciaNoPeriodo(DWORD idInicial, DWORD idBem, int tipo);
    int BuscaTransferenciaNoPeriodo(DWORD idInicial, DWORD idBem, int tipo);
    // The asset's transaction ids (transactions methods 9 and 10, read once), with the asset
    // made the server's selection when it was not the last one selected: the server then
    // answers the reads of its transactions from what it selected, not each with a query.
    std::span<const DWORD> SelecionaBem(DWORD idBem);
    // The partial write-offs and sales of an item, each found passed to `conta` (after the
    // current transaction holds it).
    template <class Conta>
    void VarreBaixas(const RegMovimentoBem& item, Conta&& conta);
    template <class Conta>
    void VarreBaixasNoServidor(const RegMovimentoBem& item, Conta&& conta);
    // The transfers of an item: each one found (account after it not zero) passed to `conta`.
    template <class Conta>
    void VarreTransferencias(const RegMovimentoBem& item, Conta&& conta);
    template <class Conta>
    void VarreTransferenciasNoServidor(const RegMovimentoBem& item, Conta&& conta);
    // The transfers' part of the movement sums (sections D, E and S), of one account or
    // managerial account, for one calculation range, load range and currency, by the value of
    // the sums' last argument that takes each part (-1 takes them all). The account reports sum
    // an account once for each of its managerial accounts (and the converse) in each month, and
    // each of those sums went through the same items and transfers: they are gone through once,
    // when the run's months were read (m_doPeriodo), and each sum then adds its own part.
    // A result on its values' own alignment: the record is packed, and a map's node would put
    // it where its 64-bit values are not aligned.
    struct alignas(8) Parcial {
        ResultadoSoma r{};
    };
    using Parciais = std::pmr::map<LONG, Parcial>;
    struct ChaveParcial {
        char soma;   // 'C' SomaContas, 'G' SomaContasGerenciais
        DWORD chave;
        LONG moeda;
        DWORD faixa;
        DWORD carga;
        std::uint32_t inicio;
        std::uint32_t fim;
        auto operator<=>(const ChaveParcial&) const = default;
    };
    template <class Monta>
    const Parciais& ParciaisDe(char soma, DWORD chave, LONG moeda, Monta&& monta);
    // The current transaction into the part of -1 and into that of `valor`.
    void AnotaParcial(Parciais& parciais, char secao, DWORD valor) const;
    static void SomaParcial(const Parciais& parciais, LONG chave, ResultadoSoma& resultado);
    // The transfers in ('E') and out ('S') of an account that its sums count whatever their
    // managerial filter: each passed to `anota` with its managerial account in the account
    // (after it for an entry, before it for an exit), the current transaction holding it.
    template <class Anota>
    void TransferenciasDaConta(DWORD a, LONG moeda, Anota&& anota);
    // The transfers of the items of a managerial account, each passed to `visita` with its item
    // (the current transaction holding it); and what one of them adds to the managerial sum of
    // `m` within `conta`.
    template <class Visita>
    void TransferenciasDoGerencial(DWORD m, LONG moeda, Visita&& visita);
    void TransferenciaDoGerencial(const RegMovimentoBem& item, DWORD m, LONG conta, ResultadoSoma& resultado);
    // A scan (`varre`) of one of the period's items, kept by the item's position in `feitas`
    // for the calculation range: the same scan again passes the same transactions to `conta`
    // and leaves the state it left (current transaction, last transfer) without a search.
    struct Varredura;
    template <class Varre, class Conta>
    void VarreLembrando(std::vector<Varredura>& feitas, const RegMovimentoBem& item, Varre&& varre, Conta&& conta);

    // The memory of the run's maps, given back at once with the object: at a million assets a
    // run fills them with hundreds of thousands of small nodes, whose release one by one cost as
    // much as a tenth of the run, and which an arena keeps close together while they are read.
    // Its large blocks are in huge pages, and kept for the next run (RecursoGrande).
    std::pmr::monotonic_buffer_resource m_arena{std::size_t{1} << 16, qk::platform::RecursoGrande()};
    // A container of the arena that is not destroyed with the object: the largest maps, those
    // with a node per transaction, search or asset of the run, whose memory the arena gives back
    // whole; the walk through their nodes to destroy them, out of the caches, cost a twentieth
    // of a run at a million assets. What they hold must need no destruction either (no memory
    // of its own outside the arena).
    template <class T>
    class NaArena {
    public:
        explicit NaArena(std::pmr::memory_resource* arena) : m_valor(arena) {}
        ~NaArena()
        {
            static_assert(std::is_trivially_destructible_v<typename T::value_type>,
                          "what the map holds is never destroyed");
        }
        NaArena(const NaArena&) = delete;
        NaArena& operator=(const NaArena&) = delete;
        T* operator->() { return &m_valor; }
        const T* operator->() const { return &m_valor; }
        T& operator*() { return m_valor; }

    private:
        union {
            T m_valor;
        };
    };
    std::string m_empresa;
    WORD m_usuario = 0;
    LONG m_secao = 0;
    qk::com::ComPtr<IBens> m_pBens;
    std::vector<WORD> m_filiais;
    std::string m_textoFiliais;
    qk::com::ComPtr<ITransacoes> m_pTransacoes;
    qk::com::ComPtr<ITaxasEspeciais> m_pTaxas;
    // The current transaction: one of m_transacoesLidas, or m_nenhuma (zeros).
    const RegTransacao m_nenhuma{};
    const RegTransacao* m_atual = &m_nenhuma;
    std::vector<RegCalculoBem> m_calculos;
    std::vector<DWORD> m_idsCalculos;
    // The transaction read for each loaded calculation record (null: not yet).
    std::vector<const TransacaoLida*> m_transacaoDoCalculo;
    // The positions of the loaded calculation records by their managerial account and by the
    // managerial account of their transaction, each list in load order: the managerial sums
    // of a report go through one account's records for every line and month.
    PosicoesPorConta m_calculosPorGerencial{&m_arena};
    PosicoesPorConta m_calculosPorGerencialTransacao{&m_arena};
    // By account, and by pair of account and managerial account, of the record and of its
    // transaction part.
    Indice m_calculosPorConta{&m_arena};
    Indice m_calculosPorContaTransacao{&m_arena};
    Indice m_calculosPorPar{&m_arena};
    Indice m_calculosPorParTransacao{&m_arena};
    // The items read for each load range, and those of the current range (one of them).
    struct MovimentosLidos {
        std::vector<RegMovimentoBem> itens;
        int resultado = 0;
    };
    std::map<std::pair<WORD, WORD>, MovimentosLidos> m_movimentosLidos;
    std::span<const RegMovimentoBem> m_movimentos;
    // What a scan of an item found, for one calculation range.
    struct Varredura {
        DWORD faixa = 0;
        bool feita = false;
        bool leu = false;                   // it read a transaction: `atual` is then the current one
        bool achouTransferencia = false;    // it set the last transfer
        std::uint32_t primeira = 0;         // the transactions passed on, in ItensPeriodo::achadas
        std::uint32_t quantas = 0;
        const RegTransacao* atual = nullptr;
        DWORD ultimaLida = 0;
        DWORD ultimaTransferencia = 0;
    };
    // The movement items of the run's months (DefinePeriodo), in the server's order, months
    // ascending; the current items are then the positions [m_inicioAtual, m_fimAtual) of them
    // when m_doPeriodo is set.
    struct ItensPeriodo {
        explicit ItensPeriodo(std::pmr::memory_resource* arena)
            : porConta(arena), porContaAnterior(arena), porGerencial(arena), porGerencialOuAnterior(arena),
              porBem(arena), porPar(arena), porParGerencialOuAnterior(arena)
        {
        }
        WORD desde = 1;   // months held: none yet
        WORD ate = 0;
        bool lidos = false;
        std::vector<RegMovimentoBem> itens;
        Indice porConta;                  // +30
        Indice porContaAnterior;          // +40
        Indice porGerencial;              // +34
        Indice porGerencialOuAnterior;    // +34 or +44
        Indice porBem;                    // +6
        Indice porPar;                        // +30 and +34
        Indice porParGerencialOuAnterior;     // +30 and +34 or +44
        // The scans made of each item, by its position.
        std::vector<Varredura> transferencias;
        std::vector<Varredura> baixas;
        std::vector<const RegTransacao*> achadas;
    };
    ItensPeriodo m_periodo{&m_arena};
    std::pmr::map<ChaveParcial, Parciais> m_parciais{&m_arena};
    bool m_doPeriodo = false;
    std::uint32_t m_inicioAtual = 0;
    std::uint32_t m_fimAtual = 0;
    // The transactions read for the run, by id, with the server's answer: each is read once.
    struct TransacaoLida {
        HRESULT hr = S_OK;
        RegTransacao registro{};
    };
    // The records lie in blocks of kLidasPorBloco in the arena, filled in the order of the reads:
    // a run reads hundreds of thousands at a million assets, which one allocation each made the
    // run's end (their release) cost as much as a tenth of it.
    static constexpr std::size_t kLidasPorBloco = 1024;
    NaArena<std::pmr::unordered_map<DWORD, TransacaoLida*>> m_transacoesLidas{&m_arena};
    TransacaoLida* m_blocoLidas = nullptr;   // the last block
    std::size_t m_livresNoBloco = 0;         // its records not yet used
    const TransacaoLida* m_lida = nullptr;    // the last one read
    std::uint64_t m_leituras = 0;             // reads of a transaction into the current one
    std::uint64_t m_transferenciasAchadas = 0;   // times the last transfer was set
    // The transaction ids of each asset (transactions methods 9 and 10), read once.
    // Where they lie in m_idsLidos, one run after another (one allocation for all the assets).
    struct IdsDoBem {
        std::size_t primeiro = 0;
        std::size_t quantos = 0;
    };
    NaArena<std::pmr::unordered_map<DWORD, IdsDoBem>> m_idsDoBem{&m_arena};
    std::vector<DWORD> m_idsLidos;
    std::optional<DWORD> m_bemSelecionado;   // the asset the transactions server selected last
    NaArena<std::pmr::unordered_set<DWORD>> m_bensLidos{&m_arena};   // assets whose transactions the scans read were read
    std::optional<DWORD> m_bemPendente;      // selected by a scan, not yet on the server
    NaArena<std::pmr::unordered_map<DWORD, WORD>> m_aquisicoes{&m_arena};
    // The transfer searches made (first id, asset, calculation range, type) and their answers.
    struct BuscaTransferencia {
        DWORD inicio;
        DWORD bem;
        DWORD faixa;
        int tipo;
        bool operator==(const BuscaTransferencia&) const = default;
    };
    struct HashBusca {
        std::size_t operator()(const BuscaTransferencia& b) const
        {
            const std::uint64_t a = (static_cast<std::uint64_t>(b.inicio) << 32) | b.bem;
            const std::uint64_t c = (static_cast<std::uint64_t>(b.faixa) << 2) ^ static_cast<std::uint64_t>(b.tipo);
            return std::hash<std::uint64_t>{}(a * 0x9E3779B97F4A7C15ull ^ c);
        }
    };
    struct RespostaBusca {
        int resultado = -1;
        DWORD ultimaLida = 0;   // the last transaction the search read
        bool achada = false;
        DWORD ultimaTransferencia = 0;
    };
    NaArena<std::pmr::unordered_map<BuscaTransferencia, RespostaBusca, HashBusca>> m_buscasTransferencia{&m_arena};
    // The write-off scans made (first id, asset, number, calculation range): the write-offs
    // and sales found and the last transaction read.
    struct BuscaBaixas {
        DWORD inicio;
        DWORD bem;
        DWORD quantidade;
        DWORD faixa;
        bool operator==(const BuscaBaixas&) const = default;
    };
    struct HashBaixas {
        std::size_t operator()(const BuscaBaixas& b) const
        {
            const std::uint64_t a = (static_cast<std::uint64_t>(b.inicio) << 32) | b.bem;
            const std::uint64_t c = (static_cast<std::uint64_t>(b.faixa) << 32) | b.quantidade;
            return std::hash<std::uint64_t>{}(a * 0x9E3779B97F4A7C15ull ^ c * 0xC2B2AE3D27D4EB4Full);
        }
    };
    struct RespostaBaixas {
        std::vector<DWORD> achadas;
        bool leu = false;
        DWORD ultimaLida = 0;
    };
    std::pmr::unordered_map<BuscaBaixas, RespostaBaixas, HashBaixas> m_buscasBaixas{&m_arena};
    DWORD m_ultimaLida = 0;
    bool m_achadaNaBusca = false;
    double m_carimbo = 0.0;
    DWORD m_ultimaTransferencia = 0;
    WORD m_calculoInicial = 1;    // no range yet
    WORD m_calculoFinal = 0;
    WORD m_cargaInicial = 1;
    WORD m_cargaFinal = 0;
    std::vector<RegTransacao> m_transacoesG;
    bool m_transacoesGLidas = false;
    std::array<BYTE, 36> m_consultaG{};
};
