// The demo seeder's generated company of N assets (--bens).

#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "suite/RecordTables.h"
#include "suite/ServidorSuite.h"
#include "tools/semeadura/Bens.h"
#include "tools/semeadura/Cadastros.h"
#include "tools/semeadura/Semeadura.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace qk::semeadura {

// ---- A generated company of N assets (--bens) ------------------------------------------------

namespace {

// One prepared INSERT run row after row.
class Insercao {
public:
    Insercao(sqlite3* banco, const char* tabela, std::initializer_list<const char*> colunas) : banco_(banco)
    {
        std::string nomes;
        std::string marcas;
        for (const char* c : colunas) {
            nomes += (nomes.empty() ? "" : ", ") + std::string(c);
            marcas += marcas.empty() ? "?" : ", ?";
        }
        const std::string sql = std::string("INSERT INTO ") + tabela + " (" + nomes + ") VALUES (" + marcas + ")";
        if (sqlite3_prepare_v2(banco_, sql.c_str(), -1, &comando_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(banco_));
    }
    ~Insercao() { sqlite3_finalize(comando_); }
    Insercao(const Insercao&) = delete;
    Insercao& operator=(const Insercao&) = delete;

    // The row's values in column order; texts are Latin-1.
    template <class... Valores>
    void Linha(const Valores&... valores)
    {
        int i = 0;
        (Liga(++i, valores), ...);
        if (sqlite3_step(comando_) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(banco_));
        sqlite3_reset(comando_);
    }

private:
    void Liga(int i, std::int64_t v) { sqlite3_bind_int64(comando_, i, v); }
    void Liga(int i, int v) { sqlite3_bind_int64(comando_, i, v); }
    void Liga(int i, double v) { sqlite3_bind_double(comando_, i, v); }
    void Liga(int i, const std::string& latin1)
    {
        const std::string utf8 = qk::platform::Latin1ToUtf8(latin1);
        sqlite3_bind_text(comando_, i, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }

    sqlite3* banco_;
    sqlite3_stmt* comando_ = nullptr;
};

// A small deterministic generator (the same company on every run and machine).
class Gerador {
public:
    std::uint32_t Proximo()
    {
        estado_ = estado_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(estado_ >> 33);
    }
    int Entre(int minimo, int maximo) { return minimo + static_cast<int>(Proximo() % (maximo - minimo + 1)); }

private:
    std::uint64_t estado_ = 20241231;
};

struct Lugar {
    int filial, planta;
    int locais[2];
};

// The plants of each branch and their locations, as the registers hold them.
constexpr Lugar kLugares[] = {
    {1, 1, {1, 2}}, {1, 2, {5, 6}}, {1, 3, {3, 7}}, {2, 4, {8, 9}}, {3, 5, {10, 10}},
};
constexpr int kGerenciaisAnaliticos[] = {2, 3, 4, 6, 7, 8, 10, 11};

}   // namespace

namespace {

// The history of a generated transaction of the kind, and its complement.
struct HistoricoGerado {
    int historico;
    const char* complemento;
};
HistoricoGerado HistoricoDoTipo(std::uint32_t tipo)
{
    switch (tipo) {
    case kTransferencia: return {4, "Remanejamento de setor"};
    case kVendaTotal: return {3, "NF de venda"};
    case kDesmembramento: return {6, "Lote separado do bem"};
    default: return {2, "Laudo técnico"};   // total and partial write-offs
    }
}

// The last year of a generated company's calculated values: the last that a demo request reads
// (the card's year and the grouped listing's December 2025).
constexpr int kAnoUltimosValores = 2025;

// One asset in every kMovimentosACada has a movement item in 2024 (report 37).
constexpr int kMovimentosACada = 25;

}   // namespace

namespace {

// The part of a generated asset that a split took off: the next free asset number becomes an
// asset of its own, acquired on the split's day at the place the asset was, worth what the split
// moved and as depreciated as the part was (its depreciation goes on from the month the asset it
// came from was acquired).
struct Parte {
    const Especie* especie;
    Situacao lugar;
    std::int64_t dia;        // the split's day
    std::int64_t mesBase;    // the month its depreciation counts from
    std::int64_t valor;
    int origem;              // the number of the asset it came from
};

// An asset's value from a month on: it changes with the asset's partial write-offs and splits.
struct Trecho {
    std::int64_t desde;
    std::int64_t valor;
};

// A generated partial write-off: its month, what it took off the asset's value with its share
// of the accumulated depreciation, and its transaction (the movement item of its month points
// to it).
struct Retirada {
    std::int64_t mes;
    std::int64_t valor, acumulada;
    int idTransacao;
};

// Never the first of a month: on the days that the UFIR series holds, the currency reports
// would convert at that index while the audit converts at the default one, and no amount in
// index units could satisfy both (a split's day is its part's day of acquisition).
std::int64_t ForaDoPrimeiroDia(std::int64_t dia)
{
    int d = 0, m = 0, a = 0;
    DmaParaDiaMesAno(static_cast<WORD>(dia), &d, &m, &a);
    return d == 1 ? dia + 1 : dia;
}

// The assets, their transactions, month values and movement items.
void GeraBens(sqlite3* banco, int quantidade)
{
    Gerador g;
    Insercao bens(banco, "RegBem",
                  {"IdBem", "Atributos", "CodBem", "Especie", "Tipo", "Adicao", "Plaqueta", "Filial",
                   "ContaPatrimonial", "ContaGerencial", "Planta", "Local", "DataAquisicao", "DataBaixa", "Quantidade",
                   "Descricao", "Complemento", "Historico", "DataInicioUso", "NotaFiscal", "Marca", "Modelo", "Ano",
                   "ValoresProprios_0", "ValoresProprios_1", "ValoresProprios_3", "ValoresProprios_4",
                   "ValoresProprios_5", "Taxa", "SegundaFilial", "ContaPatrimonialInclusao", "ContaGerencialInclusao",
                   "ChaveTextos", "Residual_0", "Residual_1", "IndicadorCredito", "BaseCredito", "GrupoBem",
                   "TaxaPisCofins1", "TaxaPisCofins2", "MesesCredito"});
    Insercao transacoes(banco, "RegTransacao",
                        {"IdTransacao", "Data", "Atributos", "IdBem", "FilialOrigem", "ContaPatrimonialOrigem",
                         "ContaGerencialOrigem", "PlantaOrigem", "LocalOrigem", "FilialDestino",
                         "ContaPatrimonialDestino", "ContaGerencialDestino", "PlantaDestino", "LocalDestino", "Var1511",
                         "Historico", "Complemento", "Montantes_0", "Montantes_1", "Montantes_2", "Valores_5",
                         "Valores_6", "Valores_12", "Valores_13"});
    // The account reports' records of 2024: the calculation file's; the assets' month
    // calculation records of the months that have an acquisition or a total write-off or sale
    // (those are what the account reports read in them); for each transfer, the movement item
    // of the month before it, which the account sums read for the transfers of the month after
    // their item's; and for the partial write-offs the movement item of their month.
    MesesDeConta meses;
    Insercao calculos(banco, "RegCalculoBem",
                      {"IdCalculo", "Atributos", "Moeda", "Mes", "ContaPatrimonial", "ContaGerencial", "Filial",
                       "Valores_0", "MesTransacao", "IdTransacao", "ContaPatrimonialTransacao",
                       "ContaGerencialTransacao", "FilialTransacao", "IdBem"});
    Insercao movimentosDoBem(banco, "RegMovimentoBem",
                             {"IdMovimento", "Mes", "Atributos", "IdBem", "Moeda", "PrimeiraBaixa",
                              "PrimeiraTransferencia", "QuantidadeBaixas", "QuantidadeTransferencias", "Filial",
                              "ContaPatrimonial", "ContaGerencial", "ContaPatrimonialAnterior",
                              "ContaGerencialAnterior"});
    // From the first month of the ledgers' requests (March 2023) to the last month.
    const std::int64_t primeiroMesContas = Mes(3, 2023);
    // The entries of the assets bought (not split off another), which the ledgers read; their
    // ids follow every id the month calculation records could take (one id space).
    Insercao entradas(banco, "RegEntradaBem",
                      {"IdCalculo", "Mes", "Data", "Tipo", "Filial", "ContaPatrimonial", "ContaGerencial", "Valores_0",
                       "IdBem"});
    const std::int64_t primeiraEntrada = 10'000'000;
    int idCalculo = 0;
    int idMovimentoBem = 0;
    Insercao valores(banco, "RegValoresCalculados",
                     {"IdBem", "Mes", "Var1070", "Var1071", "Var1072", "Var1073", "Var1074", "Var1075", "Var1079",
                      "Var1087"});
    static const char* const kMarcas[] = {"Romi", "Dell", "Toyota", "Marelli", "Schulz", "HP", "Siemens", "WEG"};

    struct Movimento {
        int local;
        int id;
        std::int64_t saida, retorno;
        int hora;
    };
    std::vector<Movimento> movimentos;

    const std::int64_t mesFinal = Mes(kMesFinal, kAnoFinal);
    const std::int64_t ultimoDiaTransacoes = Dia(31, 12, kAnoFinal);
    const std::int64_t ultimoMesValores = Mes(12, kAnoUltimosValores);
    // January 2023, every month of 2024 and December 2023 before them (each month's
    // depreciation of the monthly account records is the accumulated one less the month
    // before's), and every month of 2025.
    std::int64_t mesesDosPedidos[26] = {Mes(1, 2023), Mes(12, 2023)};
    for (int m = 1; m <= 12; ++m) {
        mesesDosPedidos[1 + m] = Mes(m, kAnoFinal);
        mesesDosPedidos[13 + m] = Mes(m, kAnoUltimosValores);
    }
    std::vector<std::int64_t> mesesLidos;
    std::vector<Trecho> trechos;
    std::vector<Retirada> retiradas;
    std::deque<Parte> partes;   // split off, waiting for their asset number
    int idTransacao = 0;
    for (int id = 1; id <= quantidade; ++id) {
        const Especie* especie = nullptr;
        Situacao agora{};
        std::int64_t aquisicao = 0;
        std::int64_t mesBase = 0;
        std::int64_t original = 0;
        double quantidade_ = 1;
        int origem = 0;
        if (!partes.empty()) {
            const Parte parte = partes.front();
            partes.pop_front();
            especie = parte.especie;
            agora = parte.lugar;
            agora.atributos = 0;
            agora.dataBaixa = 0;
            aquisicao = parte.dia;
            mesBase = parte.mesBase;
            original = parte.valor;
            origem = parte.origem;
        } else {
            especie = &kEspecies[g.Proximo() % std::size(kEspecies)];
            const Lugar& lugar = kLugares[g.Proximo() % std::size(kLugares)];
            agora = Situacao{lugar.filial, lugar.planta, lugar.locais[g.Proximo() % 2],
                             kGerenciaisAnaliticos[g.Proximo() % std::size(kGerenciaisAnaliticos)],
                             especie->contaPatrimonial};
            const int ano = g.Entre(2015, 2024);
            const int mes = g.Entre(1, 12);
            aquisicao = Dia(g.Entre(2, 28), mes, ano);
            mesBase = Mes(mes, ano);
            original = Reais(g.Entre(500, 900000) + g.Entre(0, 99) / 100.0);
            quantidade_ = g.Entre(1, 4);
        }
        const ContaPatrimonial& conta = ContaDe(especie->contaPatrimonial);
        const double taxaMensal = conta.taxa / 1200.0;
        int diaAquisicao = 0, mesAquisicaoNoAno = 0, anoAquisicao = 0;
        DmaParaDiaMesAno(static_cast<WORD>(aquisicao), &diaAquisicao, &mesAquisicaoNoAno, &anoAquisicao);
        const std::int64_t mesAquisicao = DmaParaMa(static_cast<WORD>(aquisicao));
        const std::int64_t indice = UfirDoDia({diaAquisicao, mesAquisicaoNoAno, anoAquisicao}, false);
        // The accumulated depreciation of an asset worth `valor` at the end of month `m`.
        const auto acumuladaNoFimDe = [&](std::int64_t valor, std::int64_t m) {
            return Depreciacao{valor, taxaMensal}.Acumulada(static_cast<int>(m - mesBase + 1));
        };

        mesesLidos.assign(std::begin(mesesDosPedidos), std::end(mesesDosPedidos));
        if (origem != 0)
            mesesLidos.push_back(mesAquisicao);   // a part's first month: what the split moved
        trechos.assign(1, {mesAquisicao, original});
        retiradas.clear();
        std::int64_t valor = original;   // the asset's value now

        const Situacao inicial = agora;
        std::vector<std::pair<std::int64_t, Situacao>> historia;   // its places after each transaction
        int saida = 0;                                             // its total write-off or sale
        // Three transactions on average, oldest first, each from the asset's place at the time
        // and in a month of its own, each moving what its kind moves at its day: the whole value
        // (a transfer, a total write-off or sale), a tenth of it (a partial write-off) or the
        // share of one unit (a split), each with the accumulated depreciation of what it moves
        // up to the month before.
        const int nTransacoes = g.Entre(2, 4);
        std::int64_t dataTransacao = aquisicao;
        for (int t = 0; t < nTransacoes && agora.dataBaixa == 0; ++t) {
            dataTransacao = ForaDoPrimeiroDia(dataTransacao + g.Entre(30, 400));
            if (dataTransacao > ultimoDiaTransacoes)
                break;
            const std::int64_t mesTransacao = DmaParaMa(static_cast<WORD>(dataTransacao));
            const Situacao antes = agora;
            const int sorte = g.Entre(1, 100);
            std::uint32_t tipo = kTransferencia;
            std::uint32_t atributos = 0;
            double tirada = 0;
            // Asset numbers still free for the parts that splits take off.
            const bool cabeParte = id + static_cast<int>(partes.size()) < quantidade;
            if (sorte <= 55) {
                const Lugar& novo = kLugares[g.Proximo() % std::size(kLugares)];
                if (novo.filial != agora.filial)
                    atributos |= 0x10000;
                if (novo.planta != agora.planta)
                    atributos |= 0x800 | 0x20000;
                const int local = novo.locais[g.Proximo() % 2];
                if (local != agora.local)
                    atributos |= 0x40000;
                const int gerencial = kGerenciaisAnaliticos[g.Proximo() % std::size(kGerenciaisAnaliticos)];
                if (gerencial != agora.gerencial)
                    atributos |= 0x400;
                agora.filial = novo.filial;
                agora.planta = novo.planta;
                agora.local = local;
                agora.gerencial = gerencial;
            } else if (sorte <= 95 && (sorte <= 80 || quantidade_ <= 1 || !cabeParte)) {
                tipo = kBaixaParcial;
            } else if (sorte <= 95) {
                tipo = kDesmembramento;
                tirada = 1;
            } else if (t + 1 == nTransacoes) {
                // A total write-off or sale ends the asset's life: only as its last transaction.
                tipo = sorte <= 98 ? kBaixaTotal : kVendaTotal;
                agora.dataBaixa = dataTransacao;
            } else {
                tipo = kBaixaParcial;
            }
            agora.atributos |= BitDoTipo(tipo);
            // The accumulated depreciation up to the month before (what the month's values of
            // that month hold, and the audit's transfer check reads).
            const std::int64_t acumuladaAntes = acumuladaNoFimDe(valor, mesTransacao - 1);
            const auto parteDaAcumulada = [&](std::int64_t parte) {
                return std::llround(static_cast<double>(acumuladaAntes) * static_cast<double>(parte) /
                                    static_cast<double>(valor));
            };
            // A part written off, a share split off and a price are amounts of the books: whole
            // cents, so that what stays is too and every later value of the asset (a transfer's,
            // a total write-off's) prints as it adds up.
            const auto emCentavos = [](double decimosMilesimos) {
                return std::llround(decimosMilesimos / 100.0) * 100;
            };
            std::int64_t movido = valor;     // what the transaction moves
            std::int64_t montante = 0;       // what it names: the part written off, the price
            if (tipo == kBaixaParcial) {
                movido = emCentavos(static_cast<double>(valor) / 10.0);
                montante = movido;
            } else if (tipo == kDesmembramento) {
                movido = emCentavos(static_cast<double>(valor) * tirada / quantidade_);
            } else if (tipo == kVendaTotal) {
                montante = emCentavos(static_cast<double>(valor - acumuladaAntes) * g.Entre(80, 120) / 100.0);
            }
            // A total write-off or sale takes the month's depreciation with it (its month charged it).
            const std::int64_t acumuladaMovida =
                movido == valor ? AcumuladaDaTransacao(tipo, acumuladaAntes, acumuladaNoFimDe(valor, mesTransacao))
                                : parteDaAcumulada(movido);
            ValoresTransacao v = ValoresDaTransacao(tipo, movido, acumuladaMovida, montante);
            if (tipo == kTransferencia)
                v.saida = movido;   // the value it moves, which the ledgers print on its lines
            const HistoricoGerado historico = HistoricoDoTipo(tipo);
            transacoes.Linha(++idTransacao, dataTransacao, static_cast<std::int64_t>((tipo << 1) | 1u | atributos), id,
                             antes.filial, antes.contaPatrimonial, antes.gerencial, antes.planta, antes.local,
                             agora.filial, agora.contaPatrimonial, agora.gerencial, agora.planta, agora.local, tirada,
                             historico.historico, std::string(historico.complemento), v.valor, 0, montante,
                             v.depreciacao, 0, v.saida, v.preco);
            historia.emplace_back(mesTransacao, agora);
            // The month before and the month of each transaction hold the asset's values: what
            // the transaction moved, and what stays.
            mesesLidos.push_back(mesTransacao - 1);
            mesesLidos.push_back(mesTransacao);
            if (tipo == kTransferencia) {
                if (mesTransacao - 1 >= primeiroMesContas - 1)
                    movimentosDoBem.Linha(++idMovimentoBem, mesTransacao - 1,
                                          std::int64_t{1 | (2 << 1) | 0x200}, id, 0, 0, idTransacao, 0, 1,
                                          agora.filial, agora.contaPatrimonial, agora.gerencial,
                                          antes.contaPatrimonial, antes.gerencial);
            } else if (tipo == kBaixaParcial || tipo == kDesmembramento) {
                if (tipo == kBaixaParcial)
                    retiradas.push_back({mesTransacao, movido, acumuladaMovida, idTransacao});
                else {
                    partes.push_back({especie, agora, dataTransacao, mesBase, movido, id});
                    quantidade_ -= tirada;
                }
                valor -= movido;
                trechos.push_back({mesTransacao, valor});
            }
            if (agora.dataBaixa != 0)
                saida = idTransacao;
        }
        const auto valorNoMes = [&](std::int64_t m) {
            std::int64_t v = trechos.front().valor;
            for (const Trecho& trecho : trechos)
                if (trecho.desde <= m)
                    v = trecho.valor;
            return v;
        };
        const auto lugarNoFimDe = [&](std::int64_t m) {
            Situacao fim = inicial;
            for (const auto& [quando, depois] : historia)
                if (quando <= m)
                    fim = depois;
            return fim;
        };
        const std::int64_t mesBaixa = agora.dataBaixa != 0 ? DmaParaMa(static_cast<WORD>(agora.dataBaixa)) : 0;

        // The calculation file's cells of 2024: the value of the asset at the month's end, after
        // the month's partial write-offs and before its total write-off or sale (the readers take
        // that off), with its accumulated depreciation.
        for (std::int64_t m = std::max(primeiroMesContas, mesAquisicao); m <= mesFinal; ++m) {
            if (mesBaixa != 0 && m > mesBaixa)
                break;
            const std::int64_t v = valorNoMes(m);
            const std::int64_t ate = acumuladaNoFimDe(v, m);
            const std::int64_t doMes = ate - acumuladaNoFimDe(v, m - 1);
            meses.Acumula(lugarNoFimDe(m), m, v, ate, doMes, m == mesBaixa);
        }
        // The month calculation records: the acquisition (not of a part split off another asset,
        // whose value was already the company's) and the total write-off or sale, each at the
        // asset's place at the end of its month.
        if (origem == 0)
            entradas.Linha(primeiraEntrada + id, mesAquisicao, aquisicao, 0, inicial.filial, inicial.contaPatrimonial,
                           inicial.gerencial, original, id);
        if (mesAquisicao >= primeiroMesContas && origem == 0) {
            const Situacao fim = lugarNoFimDe(mesAquisicao);
            calculos.Linha(++idCalculo, 1, 0, mesAquisicao, fim.contaPatrimonial, fim.gerencial, fim.filial, original,
                           0, 0, fim.contaPatrimonial, fim.gerencial, fim.filial, id);
        }
        // The partial write-offs reach the account sums through a movement item of their month,
        // at the asset's accounts at the month's end (flag 0x800, the first one and their number).
        for (std::size_t k = 0; k < retiradas.size();) {
            const std::int64_t m = retiradas[k].mes;
            std::size_t fimDoMes = k;
            while (fimDoMes < retiradas.size() && retiradas[fimDoMes].mes == m)
                ++fimDoMes;
            if (m >= primeiroMesContas && m <= mesFinal) {
                const Situacao fim = lugarNoFimDe(m);
                movimentosDoBem.Linha(++idMovimentoBem, m, std::int64_t{1 | (2 << 1) | kItemComBaixasParciais}, id, 0,
                                      retiradas[k].idTransacao, 0, static_cast<std::int64_t>(fimDoMes - k), 0,
                                      fim.filial, fim.contaPatrimonial, fim.gerencial, fim.contaPatrimonial,
                                      fim.gerencial);
            }
            k = fimDoMes;
        }
        if (mesBaixa >= primeiroMesContas)
            calculos.Linha(++idCalculo, 1, 0, mesBaixa, agora.contaPatrimonial, agora.gerencial, agora.filial, 0,
                           mesBaixa, saida, agora.contaPatrimonial, agora.gerencial, agora.filial, id);

        char codigo[16];
        char plaqueta[16];
        char nota[16];
        std::snprintf(codigo, sizeof codigo, "%06d", id);
        std::snprintf(plaqueta, sizeof plaqueta, "PT-%06d", id);
        std::snprintf(nota, sizeof nota, "%06d", 100000 + static_cast<int>(g.Proximo() % 800000));
        const std::int64_t ultimoMes =
            agora.dataBaixa != 0 ? DmaParaMa(static_cast<WORD>(agora.dataBaixa)) : mesFinal;
        const std::int64_t acumulada = acumuladaNoFimDe(valor, ultimoMes - 1);
        // The asset's own values, those of the company's month (or of its write-off): the value,
        // the accumulated depreciation and both in index units.
        const std::int64_t acumuladaPropria = acumuladaNoFimDe(valor, ultimoMes);
        const bool credito = especie->codigo == 102 || especie->codigo == 201;
        const char* marca = kMarcas[g.Proximo() % std::size(kMarcas)];
        std::string descricao = std::string(especie->descricao) + " nº " + std::to_string(id);
        if (origem != 0)
            descricao += " (parte do nº " + std::to_string(origem) + ")";
        bens.Linha(id, static_cast<std::int64_t>(agora.atributos | 1u), std::string(codigo), especie->codigo, 0, 0,
                   std::string(plaqueta), agora.filial, agora.contaPatrimonial, agora.gerencial, agora.planta,
                   agora.local, aquisicao, agora.dataBaixa, quantidade_, descricao, std::string(nota) + "\n" + marca, 1,
                   aquisicao, std::string(nota), std::string(marca),
                   std::string("Modelo ") + std::to_string(anoAquisicao), anoAquisicao, valor, EmIndice(valor, indice),
                   acumuladaPropria, valor, EmIndice(acumuladaPropria, indice), static_cast<double>(conta.taxa),
                   agora.filial, especie->contaPatrimonial, agora.gerencial, id, valor - acumulada, acumulada,
                   credito ? 2 : 65535, credito ? 1 : 0, credito ? 3 : 0, credito ? 1.65 : 0.0, credito ? 7.6 : 0.0,
                   credito ? 12 : 0);

        // The month values of the months the demo's requests read, while the asset is there
        // (from its acquisition to its write-off): the month before and the month of each
        // transaction (the audit's transfer check reads the month before a transfer), January
        // 2023, December 2023 to December 2024 (the months of the account records) and every
        // month of 2025 (the card's year). Each month holds the value the asset had then.
        const std::int64_t ultimoValor = agora.dataBaixa != 0 ? ultimoMes : ultimoMesValores;
        std::sort(mesesLidos.begin(), mesesLidos.end());
        std::int64_t gravado = 0;
        for (const std::int64_t m : mesesLidos) {
            if (m < mesAquisicao || m > ultimoValor || m == gravado)
                continue;
            gravado = m;
            const std::int64_t v = valorNoMes(m);
            const std::int64_t ate = acumuladaNoFimDe(v, m);
            const std::int64_t doMes = ate - acumuladaNoFimDe(v, m - 1);
            const EmIndices emIndice = ValoresEmIndice(v, ate, doMes, indice);
            valores.Linha(id, m, v, emIndice.valor, 0, ate, v, emIndice.acumulada, doMes, emIndice.doMes);
        }

        // Now and then the asset leaves its location for some days in 2024 (while in use).
        if (id % kMovimentosACada == 0 && mesAquisicao < Mes(1, 2024) && agora.dataBaixa == 0) {
            const std::int64_t saidaLocal = Dia(1, 1, 2024) + g.Entre(0, 330);
            movimentos.push_back({agora.local, id, saidaLocal, g.Entre(0, 3) == 0 ? 0 : saidaLocal + g.Entre(1, 20),
                                  g.Entre(7, 17)});
        }
    }

    // The movement items, location by location: each with its asset, the hour it left, 'S' while
    // it is out, the day it came back, the document (four characters, as the report prints them)
    // and the user.
    std::stable_sort(movimentos.begin(), movimentos.end(),
                     [](const Movimento& a, const Movimento& b) { return a.local < b.local; });
    Insercao itens(banco, "ItemMovimento",
                   {"Ordem", "Id", "Local", "Grupo", "CodBem", "Dia", "Hora", "Numero", "Letra", "DiaRetorno",
                    "Texto1", "Texto2"});
    int ordem = 0;
    for (const Movimento& m : movimentos) {
        ++ordem;
        char codigo[16];
        std::snprintf(codigo, sizeof codigo, "%06d", m.id);
        itens.Linha(ordem, ordem, m.local, ordem, std::string(codigo), m.saida, m.hora * 3600, 1,
                    std::string(m.retorno == 0 ? "S" : "N"), m.retorno, "M" + ComZeros(ordem % 1000, 3),
                    std::string("CEF"));
    }
    meses.Grava(banco);
}
}   // namespace

void SemeiaBensGerados(sqlite3* banco, int quantidade)
{
    // The month values' index by month is built once they are all written: millions of rows
    // in the order of the assets would each land in another place of it.
    std::string indice;
    {
        sqlite3_stmt* consulta = nullptr;
        if (sqlite3_prepare_v2(banco, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = "
                               "'RegValoresCalculadosPorMes'", -1, &consulta, nullptr) == SQLITE_OK &&
            sqlite3_step(consulta) == SQLITE_ROW)
            indice = reinterpret_cast<const char*>(sqlite3_column_text(consulta, 0));
        sqlite3_finalize(consulta);
        if (!indice.empty())
            sqlite3_exec(banco, "DROP INDEX RegValoresCalculadosPorMes", nullptr, nullptr, nullptr);
    }
    GeraBens(banco, quantidade);
    if (!indice.empty() && sqlite3_exec(banco, indice.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(banco));
}
}   // namespace qk::semeadura
