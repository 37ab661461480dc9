// The ledgers' family (reports/razao); this is its shared unit, at the top of reports/ as
// another family uses it too. What each member supplies: MARazao (report 13) the accounting
// ledger over the asset chart; MARazaoGerencial (report 23) the managerial ledger over the
// managerial chart; MAResumoContaNivel (report 31) the account summary of the request's
// accounts. Each brings its own computation of a month, its frame and its own forms of bands 2
// to 13; niveis/MADepreciacao uses this unit too.
//
// What the three ledgers (CMARazao, CMARazaoGerencial, CMAResumoContaNivel) do alike: their
// records (the totals record, the line record, the index record, the calculation query), the
// amount vector of a movement and its groups, the movement lists with one line per day, the
// summary block of a month and its bands 2 to 13 (with each ledger's own forms), the totals
// of bands 14 and 15, the index values of a month, and the loading and ordering of the
// calculation records, entries and movements of a period. Each ledger keeps its own
// computation of a month and its own frame.
#pragma once

#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "idl/gerador/RegistrosGerador.h"
#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCalculo.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#pragma pack(push, 1)

// The totals record of bands 14 and 15 (variables 1800 to 1830): eleven labels, twenty
// totals and four flag characters.
struct Registro720 {
    char Rotulos[11][50];
    BYTE Zero550[2];
    CY Totais[20];                // 1801, 1803, ..., 1822, then 1823 to 1830
    // 's' at 712: " /de Conta " behind labels 2 and 4; at 713: " /de Filial "; 714 and 715
    // the same for the transfers out, which no variable shows.
    char Marcas[4];
    BYTE Zero716[4];
};

static_assert(sizeof(Registro720) == 720);
static_assert(offsetof(Registro720, Totais) == 552);
static_assert(offsetof(Registro720, Marcas) == 712);

// The line record of bands 2 to 13 (variables 1700 to 1704): a date text of five characters
// without terminator, the label, and the line's three amounts.
struct Registro80 {
    char Data[5];
    char Rotulo[51];
    CY Valores[3];                // +56, +64, +72
};

static_assert(sizeof(Registro80) == 80);
static_assert(offsetof(Registro80, Rotulo) == 5);
static_assert(offsetof(Registro80, Valores) == 56);

// The index record of a month (variables 1750 to 1753): the index over the month, the
// opening index, the closing index, and a fourth value the ledgers do not compute (here the
// index server's own fourth value).
struct Registro32 {
    CY IndiceMes;
    CY Abertura;
    CY Fechamento;
    CY Quarto;
};

static_assert(sizeof(Registro32) == 32);

#pragma pack(pop)

// The calculation file's query as the ledgers fill it: the first and last month, the six
// value-base flags, the count of selected branches at +36 and the count of accounts at +42
// (the accounting ledgers) or at +50 (the managerial ledger).
using FiltroCalculo = ConsultaCalculo;
static_assert(sizeof(FiltroCalculo) == 56);
static_assert(offsetof(FiltroCalculo, QuantidadeFiliais) == 36);
static_assert(offsetof(FiltroCalculo, QuantidadeLista1) == 42);
static_assert(offsetof(FiltroCalculo, QuantidadeLista2) == 50);

namespace razao {

// The groups of a ledger's month computation, the indices of its working values; each ledger
// uses as many as it needs (the general ledger all twelve).
enum Grupo : std::size_t { G0, G1, G2, G3, G4, G5, G6, G7, G8, G9, G10, G11 };

// ---- Amounts ----------------------------------------------------------------------------

// The amount vector of a movement: A, D and M0 to M11. D is the amount at RegTransacao +332,
// Mi the one at +364 + 8i; A the one at +460 (write-offs and sales, and the transfers'
// depreciation groups) or at +324 (transfers and splits).
struct Vetor {
    std::int64_t A = 0;
    std::int64_t D = 0;
    std::array<std::int64_t, 12> M{};

    Vetor& operator+=(const Vetor& v);
    Vetor operator-() const;
};

enum class MontanteA { Em460, Em324 };
Vetor VetorDe(const RegTransacao& t, MontanteA a);

// A group of movements of a month: the vectors summed, and four flag characters ('s' when
// a transfer between accounts (0, 2) or between branches (1, 3) went in (0, 1) or out (2, 3)).
struct GrupoMovimento : Vetor {
    std::array<char, 4> Marcas{};
    bool Marca(std::size_t i) const { return Marcas[i] == 's'; }
};

// A triple of the summary block: first, second and third amount.
using Tripla = std::array<std::int64_t, 3>;

// The summary block of a month (bands 2 to 13).
struct Resumo {
    Tripla SA{}, BD{}, VC{}, DE{}, DS{}, DA{}, DM{}, VL{};
    std::int64_t CM = 0;
    std::int64_t CDA = 0;
    std::int64_t CDM = 0;
};

// The cells of a calculation record the ledgers read: C58, C66, ... C162.
struct Celulas {
    explicit Celulas(const RegCalculoMensal& c);
    std::int64_t C58, C66, C74, C82, C90, C114, C122, C130, C138, C146, C154, C162;
};

// S: the write-offs and sales of a month's groups (2 to 5); P: the partial ones (4 and 5).
template <class Grupos>
Vetor SomaS(const Grupos& g)
{
    Vetor s = g[G2];
    s += g[G3];
    s += g[G4];
    s += g[G5];
    return s;
}
template <class Grupos>
Vetor SomaP(const Grupos& g)
{
    Vetor p = g[G4];
    p += g[G5];
    return p;
}

// The summary's sums as the ledgers form them; every sum and difference wraps
// (moeda::Soma, moeda::Subtrai): the amounts come from the company's files unchecked.
// The depreciation triple of a vector: M5 + M7, M6 + M8, M10 + M11 (BD, DS, DE).
Tripla Depreciacoes(const Vetor& v);
// a + b and a - b, amount by amount (VL = VC - DA).
Tripla SomaTriplas(const Tripla& a, const Tripla& b);
Tripla Diferenca(const Tripla& a, const Tripla& b);
// DA with a calculation record: C114 - BD0, C122 - BD1, C154 - BD2, each plus the depreciation
// triple of the partial movements `p`.
Tripla DepreciacaoAcumulada(const Celulas& c, const Tripla& bd, const Vetor& p);

// Currency and the ledgers' integer amounts.
inline CY Moeda(std::int64_t v)
{
    CY c;
    c.int64 = v;
    return c;
}
inline double EmDouble(std::int64_t v)
{
    return static_cast<double>(v) / 10000.0;
}

// ---- Movement lists ---------------------------------------------------------------------

// One line of a movement list: a day, three amounts and, on the transfer lists of the
// accounting ledger, two flag characters ('s': " /de Conta ", " /de Filial ").
struct LinhaMovimento {
    WORD Dia = 0;
    Tripla Valores{};
    std::array<char, 2> Marcas{'n', 'n'};
};

// The lists, in the order of their kinds.
enum Lista : std::size_t {
    kEntrada,
    kEntradaTransf,
    kSaidaTransf,
    kBaixaTotal,
    kBaixaParcial,
    kVendaTotal,
    kVendaParcial,
    kAglutinacao,   // the managerial ledger's merges: never printed
    kNumeroListas,
};
using Listas = std::array<std::vector<LinhaMovimento>, kNumeroListas>;

// A movement into a list: added into the first line of the same day (a flag character of
// the line becomes 's' when the new one is), or a new line at the end.
void AcumulaLinha(std::vector<LinhaMovimento>& lista, WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3,
                  char marca1 = 'n', char marca2 = 'n');
// Does any list (merges included) hold a line?
bool TemLinhas(const Listas& listas);

// ---- Totals -----------------------------------------------------------------------------

inline constexpr std::size_t kNumeroTotais = 20;
using Incrementos = std::array<std::int64_t, kNumeroTotais>;

// The totals of an account or of a branch (or of the whole report): the twenty totals of
// the Registro720 and its four flag characters.
struct Totais {
    Incrementos Valores{};
    std::array<char, 4> Marcas{'n', 'n', 'n', 'n'};
    void Soma(const Incrementos& incrementos);
    void ZeraValores() { Valores = {}; }
};

// The month's increments of the twenty totals (variables 1801 to 1830, in their order): the
// entries E0 and E3, the transfers' amounts in and out (1803, 1807: each ledger its own sum),
// the summary block's figures, and the transfers in and out (M9) and the write-offs and sales
// `s` (A, M9) of the month.
Incrementos IncrementosDoMes(const Resumo& r, const std::array<std::int64_t, 4>& entradas, std::int64_t entrouA,
                             std::int64_t saiuA, const Vetor& entrou, const Vetor& saiu, const Vetor& s);

// The record of bands 14 and 15: the eleven labels (with the suffixes that bytes 712 and
// 713 ask for when `sufixos`), the totals and the flag characters.
Registro720 RegistroTotais(const Totais& totais, bool sufixos);

// ---- Bands 2 to 13 ----------------------------------------------------------------------

// How a ledger prints its summary bands.
struct FormaFaixas {
    // Band 2: the opening balance's first amount plus 0.0001.
    bool saldoMaisUm = true;
    // Band 2 of the level summary: the block's opening balance is itself raised by 0.0001
    // and given to the layout as accumulator variable 10001.
    bool saldoNoAcumulador = false;
    // Band 6: always with its first amount plus 0.0001 (accounting ledger); only when its
    // first amount is not 0, plus 0.0001 (level summary) or as it is (managerial ledger).
    enum class Corrigido { SempreMaisUm, NaoZeroMaisUm, NaoZero } corrigido = Corrigido::SempreMaisUm;
    // Band 10 also when only its third amount is not 0.
    bool depreciacaoTerceiro = true;
    // " /de Conta ", " /de Filial " behind the transfer lines.
    bool sufixos = true;
};

// Bands 2 to 13 of a month: the line record given to CMemorias::SetRegistro80 before each
// band and cleared after it; the index record given before band 2. The block's CDA becomes
// 0 when CM is 0 (band 11 prints only when both are not), and `resumo` carries that change
// (and the level summary's raised opening balance) back to the caller's totals.
void ImprimeResumo(CImpressao& impressao, CMemorias* memorias, WORD mes, Resumo& resumo, const Listas& listas,
                   const Registro32& indices, const FormaFaixas& forma);

// ---- Index values -------------------------------------------------------------------------

// The value of the index after 1995 when the company does not ask the server for it, and the
// depreciation report's value of a day the server has no value for: 0.8287.
inline constexpr std::int64_t kIndiceFixo = 8287;
// The value at a day (0.8287 without asking the server after 31/12/1995 when the override
// word is 0). The server's answers are not tested: what it leaves unwritten stays `inicial`.
std::int64_t ValorIndice(IIndicesMoeda* indices, WORD dia, WORD forcaIndice, std::int64_t inicial = 0);
// The three index values of month `mes` (and the server's fourth); an opening or closing
// value the server leaves unwritten is `inicial` (the ledgers 0, the depreciation report
// 0.8287).
Registro32 IndicesDoMes(IIndicesMoeda* indices, WORD mes, WORD forcaIndice, std::int64_t inicial = 0);
// The index records of the months a run asks for, each read once: a report asks for the same
// month once per account, and the index server's values do not change during a run. Emptied
// when the run selects another index. `inicial` as for IndicesDoMes.
class IndicesPorMes {
public:
    explicit IndicesPorMes(std::int64_t inicial = 0) : inicial_(inicial) {}
    const Registro32& Le(IIndicesMoeda* indices, WORD mes, WORD forcaIndice);
    void Limpa() { lidos_.clear(); }

private:
    std::int64_t inicial_;
    std::map<std::pair<WORD, WORD>, Registro32> lidos_;
};
// The company's properties (the properties server, methods 3 and 44) into `propriedades` and
// its index selected on the currency index server when it exists there; `bruta` gets the
// transfers' depreciation flag (bit 0x10 of the attribute word). When the properties server
// cannot be created nothing is read, selected or changed.
void SelecionaIndice(IIndicesMoeda* indices, const std::string& empresa, WORD usuario, LONG secao,
                     RegPropriedades& propriedades, std::int32_t& bruta);

// ---- Selection ------------------------------------------------------------------------------

// The six value-base flags (VO, AD, LT, DE, CE, VS) of the request.
std::array<LONG, 6> TiposValor(const DCP_REL_PARAMETROS& parametros);
// A movement's base: selected when all six flags are set, or its own flag is.
bool BaseMovimento(const std::array<LONG, 6>& tipos, unsigned base);
// An entry's base: selected when its own flag is (a base above 5 never).
bool BaseEntrada(const std::array<LONG, 6>& tipos, unsigned base);

// The selected branches: numbers 0 to 999.
class Filiais {
public:
    void Limpa();
    void Inclui(WORD filial);
    bool Selecionada(WORD filial) const { return filial < kMaximo && marcadas_.test(filial); }
    const std::vector<WORD>& Numeros() const { return numeros_; }
    static constexpr std::size_t kMaximo = 1000;
    // The branches of the flags 0..999 of a branch access block that are set, ascending,
    // from `primeira` on.
    static std::vector<WORD> Visiveis(const DEF_FILIAIS_ATIVAS& flags, WORD primeira = 0);

private:
    std::bitset<kMaximo> marcadas_;
    std::vector<WORD> numeros_;
};

// ---- Loading ------------------------------------------------------------------------------

// Which account of the records the ledger reads: the Plano Patrimonial account (the
// accounting ledgers) or the managerial account.
enum class ChaveConta { Patrimonial, Gerencial };

// The account list sorted in place by classification without regard to case (stable:
// equal texts keep their order).
void OrdenaContas(std::span<DCP_REL_REGISTRO_CONTA> contas);

// The whole asset chart as request account records, in the chart's id order: Plano
// Patrimonial slots 18, 13, 12, 16 and 17, the accounting account of each (Plano QK slot 4):
// its code (12 characters), classification and name, the id as `PosicaoCP` and the first
// rate as `taxa`. Results are not tested: a failed read leaves its fields empty.
std::vector<DCP_REL_REGISTRO_CONTA> ContasDoPlano(IPlanoPatrimonial* patrimonial, IPlanoQK* plano);

// Puts `registros` in the order `ordem` gives (the new place k holds the record that was at
// ordem[k]; `ordem` a permutation of the places), in place: each record moves once, along the
// cycles of the permutation, and no second array of records is made. `ordem` is used up.
template <class Registro>
void AplicaOrdem(std::vector<Registro>& registros, std::vector<std::size_t>& ordem)
{
    for (std::size_t k = 0; k < ordem.size(); ++k) {
        if (ordem[k] == k)
            continue;
        const Registro guardado = registros[k];
        std::size_t j = k;
        for (;;) {
            const std::size_t fonte = ordem[j];
            ordem[j] = j;
            if (fonte == k) {
                registros[j] = guardado;
                break;
            }
            registros[j] = registros[fonte];
            j = fonte;
        }
    }
}

// Sorts `registros` by `antes` as std::stable_sort does (equal records keep their order).
// A file's answer is most often in order already and is then left as it is; otherwise the
// places are sorted and each record moved once: large records (a calculation record has 210
// bytes) are not carried through every pass of a merge.
template <class Registro, class Antes>
void OrdenaRegistros(std::vector<Registro>& registros, Antes antes)
{
    if (std::is_sorted(registros.begin(), registros.end(), antes))
        return;
    std::vector<std::size_t> ordem(registros.size());
    for (std::size_t i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](std::size_t a, std::size_t b) { return antes(registros[a], registros[b]); });
    AplicaOrdem(registros, ordem);
}

// The calculation records of the query (slot 21 or 22 by the key, then 20), sorted by the
// account and the month (stable).
std::vector<RegCalculoMensal> CarregaCalculos(IArquivoCalculo* arquivo, const std::string& empresa,
                                              FiltroCalculo filtro, const std::vector<DWORD>& contas,
                                              const std::vector<WORD>& filiais, ChaveConta chave);
// The same into `calculos`, whose room serves again (a report that queries branch after
// branch reads megabytes each time).
void CarregaCalculos(IArquivoCalculo* arquivo, const std::string& empresa, FiltroCalculo filtro,
                     const std::vector<DWORD>& contas, const std::vector<WORD>& filiais, ChaveConta chave,
                     std::vector<RegCalculoMensal>& calculos);
// The index of the first calculation record of that account and month, or -1 (records
// sorted as CarregaCalculos leaves them).
int BuscaCalculo(const std::vector<RegCalculoMensal>& calculos, DWORD conta, WORD mes, ChaveConta chave);
// The whole account `conta` in month `mes`: every calculation record of the account and month
// (one per asset-chart account, managerial account and branch of the query) joined into one,
// its money cells and counters added; the first record's key and texts. Nothing when the
// account has no record in the month.
std::optional<RegCalculoMensal> CalculoDoMes(const std::vector<RegCalculoMensal>& calculos, DWORD conta, WORD mes,
                                             ChaveConta chave);

// The entries and the five movement lists of a period.
struct Movimentos {
    std::vector<RegEntradaBem> entradas;
    std::vector<RegTransacao> baixas, vendas, transferencias, aglutinacoes, desmembramentos;
    void Libera();
};
// Asset server slots 7, 35, 64, transactions slot 26 and the five lists, asset server slot
// 9; entries and lists sorted by the key's account (unsigned) and the day (stable).
Movimentos CarregaMovimentos(IBens* bens, ITransacoes* transacoes, WORD primeiro, WORD ultimo, ChaveConta chave);

// The account of a record by the key, for the walks over the sorted lists.
DWORD ContaDe(const RegEntradaBem& e, ChaveConta chave);
DWORD ContaDe(const RegTransacao& t, ChaveConta chave);

// The destination account of a transfer by the key.
DWORD DestinoDe(const RegTransacao& t, ChaveConta chave);

// The positions in a transfer list of the records of account `conta` (origin or destination
// by the key) dated in month `mes`, ascending: every record looked at.
std::vector<std::uint32_t> TransferenciasDoMes(const std::vector<RegTransacao>& lista, DWORD conta, WORD mes,
                                               ChaveConta chave);

// The same positions for every account and month of a list, sorted out once: a ledger asks
// for each account and month of its period, and a walk of the whole list each time costs
// accounts x months x transfers. Valid while the list keeps its records, their accounts and
// days (a run zeroes amounts only).
class TransferenciasPorConta {
public:
    TransferenciasPorConta() = default;
    TransferenciasPorConta(const std::vector<RegTransacao>& lista, ChaveConta chave);
    std::span<const std::uint32_t> Da(DWORD conta, WORD mes) const;

private:
    std::vector<std::uint64_t> chaves_;     // account and month, ascending
    std::vector<std::uint32_t> posicoes_;   // of each key, ascending among equal keys
};

// The positions in a list of each asset's records, sorted out once: a ledger that looks for
// an asset's other movements of the month at each of its write-offs would otherwise walk
// the whole list each time, and cost write-offs x movements. Valid while the list keeps its
// records, their assets and their flags.
class PosicoesPorBem {
public:
    PosicoesPorBem() = default;
    // Every record of the list or, with `bits`, those with any of them in their flags.
    explicit PosicoesPorBem(const std::vector<RegTransacao>& lista, DWORD bits = 0);
    // The positions of asset `idBem`'s records, ascending.
    std::span<const std::uint32_t> Do(DWORD idBem) const;
    bool Vazio() const { return posicoes_.empty(); }

private:
    std::vector<DWORD> bens_;               // ascending
    std::vector<std::uint32_t> posicoes_;   // of each, ascending among equal assets
};

// The first record of a list sorted by the key whose account is not below `conta`.
template <class Registro>
std::size_t Inicio(const std::vector<Registro>& lista, DWORD conta, ChaveConta chave)
{
    std::size_t inicio = 0;
    std::size_t fim = lista.size();
    while (inicio < fim) {
        const std::size_t meio = inicio + (fim - inicio) / 2;
        if (ContaDe(lista[meio], chave) < conta)
            inicio = meio + 1;
        else
            fim = meio;
    }
    return inicio;
}

// The month of a day (its accounting month).
WORD MesDe(WORD dia);

// The kind of a transaction (flags bits 1 to 8).
inline unsigned Tipo(const RegTransacao& t)
{
    return (t.Atributos >> 1) & 0xFF;
}

// The text of a fixed field of the request's records, cut at its zero.
template <std::size_t N>
std::string TextoCampo(const std::uint8_t (&campo)[N])
{
    const char* texto = reinterpret_cast<const char*>(campo);
    std::size_t n = 0;
    while (n < N && texto[n])
        ++n;
    return std::string(texto, n);
}

// A field of a request record into a fixed field of an account item: its text cut at its
// zero and at `largura`, the rest zeroed.
template <std::size_t N, std::size_t M>
void CopiaCampo(char (&destino)[N], const std::uint8_t (&origem)[M], std::size_t largura)
{
    std::memset(destino, 0, N);
    const std::string texto = TextoCampo(origem);
    std::memcpy(destino, texto.data(), std::min({texto.size(), largura, N}));
}

// A fixed text of a chart account into a field of a request record, always terminated.
template <std::size_t N>
void CopiaTexto(std::uint8_t (&destino)[N], const char* origem, std::size_t largura)
{
    std::memset(destino, 0, N);
    const std::size_t n = std::min({strnlen(origem, largura), N - 1});
    std::memcpy(destino, origem, n);
}

}   // namespace razao
