// The demo seeder's calculation files, indices and rates: the account reports' and the
// ledgers' calculation records, the correction index and the currencies, special rates, the
// default index series and the PIS/COFINS credits.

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

// The first month of the account sums' records: the calculation file, the movement items and
// the month calculation records cover the months from February 2023 (the month before the
// ledgers' requests, whose movement items tell the sums of March's transfers) to the last month.
constexpr int kMesInicialCalculos = 2;
constexpr int kAnoInicialCalculos = 2023;

void MesesDeConta::Acumula(const Situacao& fim, std::int64_t mes, std::int64_t valor, std::int64_t acumulada,
                           std::int64_t doMes, bool saiu)
{
    auto& c = celulas_[{fim.contaPatrimonial, fim.gerencial, fim.filial, mes}];
    c[0] += valor;
    c[2] += doMes;
    // Like the value, the accumulated depreciation of the month of a total write-off or sale
    // still holds what left: the account reports take the month's write-offs off both.
    static_cast<void>(saiu);
    c[1] += acumulada;
}

void MesesDeConta::Grava(sqlite3* banco) const
{
    sqlite3_stmt* comando = nullptr;
    if (sqlite3_prepare_v2(banco,
                           "INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0, "
                           "Valores_3, Valores_7, Valores_9) VALUES (?, ?, ?, ?, ?, 0, ?, ?) "
                           "ON CONFLICT (ContaPatrimonial, ContaGerencial, Filial, Mes) DO UPDATE SET "
                           "Valores_0 = Valores_0 + excluded.Valores_0, Valores_7 = Valores_7 + excluded.Valores_7, "
                           "Valores_9 = Valores_9 + excluded.Valores_9",
                           -1, &comando, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(banco));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guarda(comando, sqlite3_finalize);
    for (const auto& [chave, c] : celulas_) {
        const auto& [conta, gerencial, filial, mes] = chave;
        sqlite3_bind_int64(comando, 1, conta);
        sqlite3_bind_int64(comando, 2, gerencial);
        sqlite3_bind_int64(comando, 3, filial);
        sqlite3_bind_int64(comando, 4, mes);
        sqlite3_bind_int64(comando, 5, c[0]);
        sqlite3_bind_int64(comando, 6, c[1]);
        sqlite3_bind_int64(comando, 7, c[2]);
        if (sqlite3_step(comando) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(banco));
        sqlite3_reset(comando);
    }
}

void AcumulaMesesDoBem(MesesDeConta& meses, const Situacao& inicial,
                       const std::vector<std::pair<std::int64_t, Situacao>>& historia, std::int64_t mesAquisicao,
                       std::int64_t mesBaixa, const Depreciacao& depreciacao, std::int64_t primeiro,
                       std::int64_t ultimo)
{
    for (std::int64_t mes = std::max(primeiro, mesAquisicao); mes <= ultimo; ++mes) {
        if (mesBaixa != 0 && mes > mesBaixa)
            break;
        Situacao fim = inicial;
        for (const auto& [quando, depois] : historia)
            if (quando <= mes)
                fim = depois;
        const int decorridos = static_cast<int>(mes - mesAquisicao);
        const std::int64_t acumulada = depreciacao.Acumulada(decorridos + 1);
        meses.Acumula(fim, mes, depreciacao.original, acumulada, acumulada - depreciacao.Acumulada(decorridos),
                      mes == mesBaixa);
    }
}

// The calculation records of the account reports, consistent with the month values: per asset
// and month from the first month of the records its movement item (special rates server) and its month
// calculation record (asset server), and per Plano Patrimonial account, managerial account,
// branch and month the calculation file's record, whose cells mean what the ledger reads in
// them: c0 the value of the pair's assets at the month's end, after the month's transfers and
// partial write-offs and sales and before its total write-offs and sales (the readers take
// those off: the ledger's corrected value, the account reports' current balance), c3 the
// monetary correction of the month (none: the assets' index is fixed after 1995), c7 the
// accumulated depreciation at the month's end, after what the month's partial write-offs and
// sales took away and with that of the assets a total write-off or sale took away that month
// still in it (the readers take it off with them), c9 the depreciation of the month (of every
// asset of the pair that month, the one that left included); the cells of the second and third
// measures hold 0 (the company keeps one measure). The asset's month calculation record carries
// the month's acquisition (its first total, which the account reports add as acquisitions; its
// other three totals, the acquisition's correction and its amounts in the other measures, hold
// 0) and points to the month's total write-off or sale, which the account reports take off as
// written off.
//
// A movement item tells the account sums of the transfers of the month after it: the sums take
// a transfer in the month after its item's (the item's accounts are those after the transfer,
// its accounts before those before it). The month's partial write-offs and sales reach the
// sums through the movement item of their month alone (flag 0x800, the first transaction to
// scan and their number), at the asset's accounts at the month's end: an item of its own when
// the month's item already names the accounts of a transfer of the month after.
void GravaMesesDoBem(Banco& banco, MesesDeConta& arquivo, int id, std::int64_t aquisicao, std::int64_t mesAquisicao,
                     const Situacao& inicial, const std::vector<Evento>& eventos, std::int64_t mesBaixa,
                     const MesesDoBem& valores, int& proximoId, std::int64_t desde)
{
    const std::int64_t primeiroMes = std::max(desde, Mes(kMesInicialCalculos, kAnoInicialCalculos));
    const std::int64_t mesFinal = Mes(kMesFinal, kAnoFinal);
    for (std::int64_t mes = std::max(primeiroMes, mesAquisicao); mes <= mesFinal; ++mes) {
        if (mesBaixa != 0 && mes > mesBaixa)
            break;
        Situacao fim = inicial;      // after the month's transactions
        Situacao depois = inicial;   // after those of the month after it
        int primeiraBaixa = 0;   // the month's first partial write-off or sale
        int baixas = 0;          // and their number
        int primeiraTransferencia = 0, transferencias = 0;
        int saidaDoMes = 0;   // the month's total write-off or sale
        for (const Evento& e : eventos) {
            if (e.mes <= mes)
                fim = e.depois;
            if (e.mes <= mes + 1)
                depois = e.depois;
            if (e.mes == mes + 1 && e.tipo == kTransferencia && mes < mesFinal) {
                primeiraTransferencia = primeiraTransferencia ? primeiraTransferencia : e.idTransacao;
                ++transferencias;
            }
            if (e.mes != mes)
                continue;
            if (e.tipo == kBaixaTotal || e.tipo == kVendaTotal)
                saidaDoMes = e.idTransacao;
            if (e.tipo == kBaixaParcial || e.tipo == kVendaParcial) {
                primeiraBaixa = primeiraBaixa ? primeiraBaixa : e.idTransacao;
                ++baixas;
            }
        }
        const Situacao& item = transferencias ? depois : fim;
        const MesesDoBem::Valores v = valores.No(mes);
        const int transacao = saidaDoMes;
        const int idMes = proximoId++;
        // The partials go on the month's item when it names the accounts at the month's end.
        const bool mesmoLugar = item.filial == fim.filial && item.contaPatrimonial == fim.contaPatrimonial &&
                                item.gerencial == fim.gerencial;
        const bool baixasNoItem = baixas && mesmoLugar;
        banco.Insere("RegMovimentoBem",
                     {{"IdMovimento", idMes},
                      {"Mes", mes},
                      {"Atributos", std::int64_t{1 | (2 << 1) | (transferencias ? 0x200 : 0) |
                                                 (baixasNoItem ? kItemComBaixasParciais : 0)}},
                      {"IdBem", id},
                      {"Moeda", 0},
                      {"PrimeiraBaixa", baixasNoItem ? primeiraBaixa : 0},
                      {"PrimeiraTransferencia", primeiraTransferencia},
                      {"QuantidadeBaixas", baixasNoItem ? baixas : 0},
                      {"QuantidadeTransferencias", transferencias},
                      {"Filial", item.filial},
                      {"ContaPatrimonial", item.contaPatrimonial},
                      {"ContaGerencial", item.gerencial},
                      {"ContaPatrimonialAnterior", fim.contaPatrimonial},
                      {"ContaGerencialAnterior", fim.gerencial}});
        if (baixas && !baixasNoItem)
            banco.Insere("RegMovimentoBem", {{"IdMovimento", proximoId++},
                                             {"Mes", mes},
                                             {"Atributos", std::int64_t{1 | (2 << 1) | kItemComBaixasParciais}},
                                             {"IdBem", id},
                                             {"Moeda", 0},
                                             {"PrimeiraBaixa", primeiraBaixa},
                                             {"PrimeiraTransferencia", 0},
                                             {"QuantidadeBaixas", baixas},
                                             {"QuantidadeTransferencias", 0},
                                             {"Filial", fim.filial},
                                             {"ContaPatrimonial", fim.contaPatrimonial},
                                             {"ContaGerencial", fim.gerencial},
                                             {"ContaPatrimonialAnterior", fim.contaPatrimonial},
                                             {"ContaGerencialAnterior", fim.gerencial}});
        banco.Insere("RegCalculoBem", {{"IdCalculo", idMes},
                                       {"Atributos", 1},
                                       {"Moeda", 0},
                                       {"Mes", mes},
                                       {"ContaPatrimonial", fim.contaPatrimonial},
                                       {"ContaGerencial", fim.gerencial},
                                       {"Filial", fim.filial},
                                       {"Valores_0", mes == mesAquisicao ? aquisicao : 0},
                                       {"Valores_1", 0},
                                       {"Valores_2", 0},
                                       {"Valores_3", 0},
                                       {"MesTransacao", transacao ? mes : 0},
                                       {"IdTransacao", transacao},
                                       {"ContaPatrimonialTransacao", fim.contaPatrimonial},
                                       {"ContaGerencialTransacao", fim.gerencial},
                                       {"FilialTransacao", fim.filial},
                                       {"IdBem", id}});
        arquivo.Acumula(fim, mes, v.valor, v.acumulada, v.doMes, mes == mesBaixa);
    }
}

void SemeiaCalculos(Banco& banco, const std::vector<Situacao>& iniciais,
                    const std::vector<std::vector<Evento>>& eventos, const std::vector<Situacao>& finais)
{
    MesesDeConta arquivo;
    const auto partes = PartesDosBens();
    int proximoId = 1;
    for (std::size_t i = 0; i < std::size(kBens); ++i) {
        const Bem& b = kBens[i];
        const int id = static_cast<int>(i + 1);
        const ContaPatrimonial& conta = ContaDe(EspecieDe(b.especie).contaPatrimonial);
        const Depreciacao depreciacao{Reais(b.valor), conta.taxa / 1200.0};
        const std::int64_t mesAquisicao = Mes(b.aquisicao.mes, b.aquisicao.ano);
        const std::int64_t mesBaixa = finais[i].dataBaixa != 0 ? DmaParaMa(static_cast<WORD>(finais[i].dataBaixa)) : 0;
        const auto achadas = partes.find(id);
        const MesesDoBem valores(depreciacao, mesAquisicao,
                                 achadas == partes.end() ? std::vector<MesesDoBem::Parte>{} : achadas->second);
        GravaMesesDoBem(banco, arquivo, id, Reais(b.valor), mesAquisicao, iniciais[i], eventos[i], mesBaixa, valores,
                        proximoId);
    }
    arquivo.Grava(banco.Handle());
}

// The asset server's entry records: per asset its acquisition (under its value base), at its
// first place, which the ledgers read as the month's entries. The ledgers' calculation file
// records are those of SemeiaCalculos.

// The ids of the asset server's entry records follow those of its month calculation records.
constexpr int kPrimeiraEntrada = 900001;

void InsereEntrada(Banco& banco, int id, const Data& aquisicao, int tipoValor, const Situacao& lugar,
                   std::int64_t valor)
{
    banco.Insere("RegEntradaBem", {{"IdCalculo", kPrimeiraEntrada + id - 1},
                                   {"Mes", Mes(aquisicao.mes, aquisicao.ano)},
                                   {"Data", Dia(aquisicao.dia, aquisicao.mes, aquisicao.ano)},
                                   {"Tipo", std::int64_t{tipoValor} << 8},
                                   {"Filial", lugar.filial},
                                   {"ContaPatrimonial", lugar.contaPatrimonial},
                                   {"ContaGerencial", lugar.gerencial},
                                   {"Valores_0", valor},
                                   {"IdBem", id}});
}

void SemeiaRazao(Banco& banco, const std::vector<Situacao>& iniciais)
{
    for (std::size_t i = 0; i < std::size(kBens); ++i)
        InsereEntrada(banco, static_cast<int>(i + 1), kBens[i].aquisicao, 0, iniciais[i], Reais(kBens[i].valor));
}

// The company's correction index (the properties' "UFIR"): one value on the first day of
// each month from 2022 to the last month, growing 0.4% a month.
namespace {

constexpr int kPrimeiroAnoUfir = 2022;

const std::vector<std::int64_t>& UfirMensal()
{
    static const std::vector<std::int64_t> valores = [] {
        std::vector<std::int64_t> v;
        double valor = 1.0;
        for (int ano = kPrimeiroAnoUfir; ano <= kAnoFinal; ++ano) {
            for (int mes = 1; mes <= 12 && (ano < kAnoFinal || mes <= kMesFinal); ++mes) {
                v.push_back(Reais(valor));
                valor *= 1.004;
            }
        }
        return v;
    }();
    return valores;
}

}   // namespace

void SemeiaIndice(Banco& banco)
{
    const auto& valores = UfirMensal();
    for (std::size_t i = 0; i < valores.size(); ++i) {
        const int mes = static_cast<int>(i % 12) + 1;
        const int ano = kPrimeiroAnoUfir + static_cast<int>(i / 12);
        banco.Insere("ValorIndiceMoeda", {{"Indice", "UFIR"}, {"Dia", Dia(1, mes, ano)}, {"Valor", valores[i]}});
    }
}

std::int64_t UfirDoDia(const Data& dia, bool diasDe2025)
{
    if (diasDe2025 && dia.ano == 2025)
        return UfirDe2025(Dia(dia.dia, dia.mes, dia.ano));
    const int indice = (dia.ano - kPrimeiroAnoUfir) * 12 + dia.mes - 1;
    if (dia.dia != 1 || indice < 0 || static_cast<std::size_t>(indice) >= UfirMensal().size())
        return kUfirPadrao;
    return UfirMensal()[static_cast<std::size_t>(indice)];
}

// The currencies the currency report converts into: the dollar and the euro day by day from
// 2015 (the oldest acquisitions) through 2025, each a fixed number of ten-thousandths up a day.
void SemeiaMoedas(Banco& banco)
{
    struct Moeda {
        const char* nome;
        double inicial;
        std::int64_t passo;   // ten-thousandths a day
    };
    constexpr Moeda kMoedas[] = {{"DOLAR", 2.65, 3}, {"EURO", 3.05, 4}};
    const std::int64_t primeiro = Dia(1, 1, 2015);
    const std::int64_t ultimo = Dia(31, 12, 2025);
    for (const Moeda& m : kMoedas)
        for (std::int64_t dia = primeiro; dia <= ultimo; ++dia)
            banco.Insere("ValorIndiceMoeda", {{"Indice", std::string(m.nome)},
                                              {"Dia", dia},
                                              {"Valor", Reais(m.inicial) + (dia - primeiro) * m.passo}});
}
// ---- Special rates and the default index series ------------------------------------------------

// The lathe (asset 5) carries special rates of its own from 2023 and 2024; the asset-chart
// account of the notebooks (that of asset 16) carries special rates for all its assets from
// July 2024. A rate record names its owner by id alone: the account's id is not the lathe's.
void SemeiaTaxasEspeciais(Banco& banco)
{
    banco.Executa("UPDATE RegBem SET Atributos = Atributos | 8388608 WHERE IdBem = 5");
    banco.Executa("UPDATE RegContaPatrimonial SET Atributos = Atributos | 2 WHERE IdConta = "
                  "(SELECT ContaPatrimonial FROM RegBem WHERE IdBem = 16)");
    const auto taxa = [&](int id, std::int64_t mes, const std::string& dono, double t1, double t2, double t3) {
        banco.Executa("INSERT INTO RegTaxaEspecial (IdTaxa, Mes, Atributos, IdDono, Taxa1, Taxa2, Taxa3, Taxa4) "
                      "VALUES (" + std::to_string(id) + ", " + std::to_string(mes) + ", 1024, " + dono + ", " +
                      std::to_string(t1) + ", " + std::to_string(t2) + ", " + std::to_string(t3) + ", 0)");
    };
    taxa(1, Mes(1, 2023), "5", 25.0, 37.5, 50.0);
    taxa(2, Mes(1, 2024), "5", 30.0, 45.0, 60.0);
    taxa(3, Mes(7, 2024), "(SELECT ContaPatrimonial FROM RegBem WHERE IdBem = 16)", 40.0, 60.0, 80.0);
}

// The default index series (no name) that the asset listings read: its value on the last day of
// each month from December 2023 to December 2024, 0.4 % up each month from 1,0000.
void SemeiaIndices(Banco& banco)
{
    double valor = 1.0;
    for (int i = 0; i <= 12; ++i) {
        const int mes = i == 0 ? 12 : i;
        const int ano = i == 0 ? 2023 : 2024;
        const std::int64_t mesNumero = Mes(mes, ano);
        const WORD competencia = static_cast<WORD>(mesNumero);
        banco.Insere("ValorIndiceMoeda", {{"Indice", std::string()},
                                          {"Dia", std::int64_t{DiaDoMesEmDma(31, &competencia)}},
                                          {"Valor", Reais(valor)}});
        valor *= 1.004;
    }
}

// ---- PIS/COFINS ---------------------------------------------------------------------------------

// Machines and measuring tools take PIS/COFINS credits in 12 months on the value of
// acquisition (base 1, group "04 - Máquinas", home market, production, CST 50); two of them
// changed attributes since (their history items), one of which no longer counts.
void SemeiaPisCofins(Banco& banco)
{
    banco.Executa("UPDATE RegBem SET IndicadorCredito = 2, BaseCredito = 1, GrupoBem = 3, OrigemBem = 0, "
                  "UtilizacaoBem = 0, CstPis = 0, CstCofins = 0, TaxaPisCofins1 = 1.65, TaxaPisCofins2 = 7.6, "
                  "MesesCredito = 12 WHERE Especie IN (102, 201)");
    const std::int64_t desde = Mes(1, 2023);
    banco.Executa("UPDATE RegBem SET MesPisCofins = " + std::to_string(desde) +
                  " WHERE IdBem IN (5, 6) AND Adicao = 0");
    struct Item {
        int bem, ordem, indicador, meses;
        std::int64_t mes;
        const char* excluido;
    };
    const Item itens[] = {
        {5, 1, 0, 0, Mes(1, 2023), "n"},    // by depreciation from January 2023
        {5, 2, 4, 48, Mes(7, 2024), "n"},   // 48 months from July 2024
        {6, 1, 3, 24, Mes(3, 2024), "s"},   // a change later cancelled
        {6, 2, 2, 12, Mes(9, 2024), "n"},
    };
    for (const Item& i : itens)
        banco.Insere("ItemHistoricoPisCofins", {{"ChaveBem", i.bem},
                                                {"Ordem", i.ordem},
                                                {"IndicadorCredito", i.indicador},
                                                {"BaseCredito", 1},
                                                {"GrupoBem", 3},
                                                {"TaxaPisCofins1", 1.65},
                                                {"TaxaPisCofins2", 7.6},
                                                {"MesesCredito", i.meses},
                                                {"Mes", i.mes},
                                                {"Excluido", i.excluido}});

    // The credits of December 2024: by depreciation (first kind) for the assets in use, and
    // by acquisition value (second kind) for those acquired in 2024 or later additions.
    const std::string mes = std::to_string(Mes(kMesFinal, kAnoFinal));
    const std::string conta = "(SELECT p.IdContaContabil FROM RegContaPatrimonial p WHERE p.IdConta = "
                              "RegBem.ContaPatrimonial)";
    banco.Executa(
        "INSERT INTO RegCreditoPisCofins346 (MesCalculo, Ordem, Campo0, Var10039, Var10011, Var10040, Var10041, "
        "Var10042, CodigoPis, Pis16, TaxaPis, Pis48, CodigoCofins, Cofins16, TaxaCofins, Cofins48, ContaContabil, "
        "ContaGerencial, Descricao, Filial) "
        "SELECT " + mes + ", IdBem, 9, 1, 0, 1, ValoresProprios_0 / 10000.0, Residual_1 / 10000.0, 50, "
        "round(ValoresProprios_0 / 10000.0 * Taxa / 1200.0, 2), 1.65, "
        "round(ValoresProprios_0 / 10000.0 * Taxa / 1200.0 * 0.0165, 2), 50, "
        "round(ValoresProprios_0 / 10000.0 * Taxa / 1200.0, 2), 7.6, "
        "round(ValoresProprios_0 / 10000.0 * Taxa / 1200.0 * 0.076, 2), " + conta + ", ContaGerencial, Descricao, "
        "Filial FROM RegBem WHERE IndicadorCredito <> 65535 AND DataBaixa = 0 AND Adicao = 0 ORDER BY IdBem");
    banco.Executa(
        "INSERT INTO RegCreditoPisCofins358 (MesCalculo, Ordem, Campo0, Var10039, Var10011, Var10040, Mes, "
        "Var10041, Var10042, Var10046, CodigoPis, Pis16, TaxaPis, Pis48, CodigoCofins, Cofins16, TaxaCofins, "
        "Cofins48, ContaContabil, ContaGerencial, Descricao, Filial) "
        "SELECT " + mes + ", IdBem, 10, 2, 1, 12, " + mes + ", ValoresProprios_0 / 10000.0, "
        "round(ValoresProprios_0 / 10000.0 / 12, 2), 12, 50, round(ValoresProprios_0 / 10000.0 / 12, 2), 1.65, "
        "round(ValoresProprios_0 / 10000.0 / 12 * 0.0165, 2), 50, round(ValoresProprios_0 / 10000.0 / 12, 2), 7.6, "
        "round(ValoresProprios_0 / 10000.0 / 12 * 0.076, 2), " + conta + ", ContaGerencial, Descricao, Filial "
        "FROM RegBem WHERE IndicadorCredito <> 65535 AND Adicao > 0 ORDER BY IdBem");
}
}   // namespace qk::semeadura
