// The demo seeder's assets and transactions: the demo's assets with their month values, the
// third level of the hierarchies, the card's and the agregados' assets, the grouped codes, the
// physical inventory and the movement items.

#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "suite/RecordTables.h"
#include "suite/ServidorSuite.h"
#include "tools/RelatoriosDemo.h"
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

namespace {

// One month's calculated values of an asset: its value (1070, and 1074), the accumulated
// depreciation (1073), the month's depreciation (1079) and no correction (1072), and the value,
// the accumulated depreciation and the month's depreciation in index units (1071, 1075, 1087)
// over `indice`, the index of the asset's day.
void InsereValoresMes(Banco& banco, int id, std::int64_t mes, std::int64_t valor, std::int64_t acumulada,
                      std::int64_t doMes, std::int64_t indice)
{
    const EmIndices emIndice = ValoresEmIndice(valor, acumulada, doMes, indice);
    banco.Insere("RegValoresCalculados", {{"IdBem", id},
                                          {"Mes", mes},
                                          {"Var1070", valor},
                                          {"Var1071", emIndice.valor},
                                          {"Var1072", 0},
                                          {"Var1073", acumulada},
                                          {"Var1074", valor},
                                          {"Var1075", emIndice.acumulada},
                                          {"Var1079", doMes},
                                          {"Var1087", emIndice.doMes}});
}

}   // namespace

// ---- Assets, their transactions and month values -------------------------------------------

std::map<int, std::vector<MesesDoBem::Parte>> PartesDosBens()
{
    std::map<int, std::vector<MesesDoBem::Parte>> partes;
    for (const Transacao& t : kTransacoes) {
        if (!t.ativa || (t.tipo != kBaixaParcial && t.tipo != kVendaParcial))
            continue;
        for (std::size_t i = 0; i < std::size(kBens); ++i)
            if (kBens[i].numero == t.bem && kBens[i].adicao == 0)
                partes[static_cast<int>(i + 1)].push_back({Mes(t.data.mes, t.data.ano), Reais(t.valor)});
    }
    return partes;
}

void SemeiaBens(Banco& banco)
{
    const std::int64_t mesFinal = Mes(kMesFinal, kAnoFinal);

    // Ids follow the list: an asset's additions come right after it.
    std::map<int, int> idDoBem;   // code number -> id of its record of addition 0
    std::vector<Situacao> situacoes;
    for (std::size_t i = 0; i < std::size(kBens); ++i) {
        const Bem& b = kBens[i];
        if (b.adicao == 0)
            idDoBem[b.numero] = static_cast<int>(i + 1);
        situacoes.push_back({b.filial, b.planta, b.local, b.gerencial, EspecieDe(b.especie).contaPatrimonial});
    }

    const std::vector<Situacao> iniciais = situacoes;
    std::vector<std::vector<Evento>> eventos(situacoes.size());

    // Transactions, and what they leave in the asset records.
    int idTransacao = 0;
    for (const Transacao& t : kTransacoes) {
        const int id = idDoBem.at(t.bem);
        Situacao& antes = situacoes[id - 1];
        Situacao depois = antes;
        std::uint32_t atributos = (t.tipo << 1) | (t.ativa ? 1u : 0u);
        if (t.tipo == kTransferencia) {
            if (t.filial && t.filial != antes.filial) {
                depois.filial = t.filial;
                atributos |= 0x10000;
            }
            // A plant transfer carries both plant bits: readers take either as "plant".
            if (t.planta && t.planta != antes.planta) {
                depois.planta = t.planta;
                atributos |= 0x800 | 0x20000;
            }
            if (t.local && t.local != antes.local) {
                depois.local = t.local;
                atributos |= 0x40000;
            }
            if (t.gerencial && t.gerencial != antes.gerencial) {
                depois.gerencial = t.gerencial;
                atributos |= 0x400;
            }
            if (t.contaPatrimonial && t.contaPatrimonial != antes.contaPatrimonial) {
                depois.contaPatrimonial = t.contaPatrimonial;
                atributos |= 0x200;
            }
        }
        const Bem& b = kBens[id - 1];
        const ContaPatrimonial& conta = ContaDe(antes.contaPatrimonial);
        const Depreciacao depreciacao{Reais(b.valor), conta.taxa / 1200.0};
        const int meses = static_cast<int>(Mes(t.data.mes, t.data.ano) - Mes(b.aquisicao.mes, b.aquisicao.ano));
        const std::int64_t dia = Dia(t.data.dia, t.data.mes, t.data.ano);
        const ValoresTransacao v = ValoresDaTransacao(
            t.tipo, Reais(b.valor), AcumuladaDaTransacao(t.tipo, depreciacao.Acumulada(meses), depreciacao.Acumulada(meses + 1)),
            Reais(t.valor));
        banco.Insere("RegTransacao", {{"IdTransacao", ++idTransacao},
                                      {"Data", dia},
                                      {"Atributos", atributos},
                                      {"IdBem", id},
                                      {"FilialOrigem", antes.filial},
                                      {"ContaPatrimonialOrigem", antes.contaPatrimonial},
                                      {"ContaGerencialOrigem", antes.gerencial},
                                      {"PlantaOrigem", antes.planta},
                                      {"LocalOrigem", antes.local},
                                      {"FilialDestino", depois.filial},
                                      {"ContaPatrimonialDestino", depois.contaPatrimonial},
                                      {"ContaGerencialDestino", depois.gerencial},
                                      {"PlantaDestino", depois.planta},
                                      {"LocalDestino", depois.local},
                                      {"Var1511", 1.0},
                                      {"Historico", t.historico},
                                      {"Complemento", t.complemento},
                                      {"Var1514", "NF"},
                                      {"Var1515", "1"},
                                      {"Montantes_0", v.valor},
                                      {"Montantes_1", 0},
                                      {"Montantes_2", Reais(t.valor)},
                                      {"Valores_0", v.correcao},
                                      {"Valores_5", v.depreciacao},
                                      {"Valores_6", 0},
                                      {"Valores_7", v.correcaoDepr},
                                      {"Valores_12", v.saida},
                                      {"Valores_13", v.preco}});
        if (!t.ativa)
            continue;
        depois.atributos = antes.atributos | BitDoTipo(t.tipo);
        if (t.tipo == kBaixaTotal || t.tipo == kVendaTotal)
            depois.dataBaixa = dia;
        antes = depois;
        eventos[id - 1].push_back({idTransacao, Mes(t.data.mes, t.data.ano), t.tipo, depois});
    }

    const auto partes = PartesDosBens();
    for (std::size_t i = 0; i < std::size(kBens); ++i) {
        const Bem& b = kBens[i];
        const int id = static_cast<int>(i + 1);
        const Situacao& agora = situacoes[i];
        const ContaPatrimonial& conta = ContaDe(EspecieDe(b.especie).contaPatrimonial);
        const Depreciacao depreciacao{Reais(b.valor), conta.taxa / 1200.0};
        const std::int64_t mesAquisicao = Mes(b.aquisicao.mes, b.aquisicao.ano);
        const std::int64_t ultimoMes = agora.dataBaixa != 0 ? DmaParaMa(static_cast<WORD>(agora.dataBaixa)) : mesFinal;

        const std::string codigo = ComZeros(b.numero, 6);
        const std::string plaqueta = "PT-" + ComZeros(1000 + id, 5);
        const std::int64_t acumulada = depreciacao.Acumulada(static_cast<int>(ultimoMes - mesAquisicao));
        banco.Insere("RegBem", {{"IdBem", id},
                                {"Atributos", agora.atributos | 1u},   // bit 0: an active record
                                {"CodBem", codigo},
                                {"Especie", b.especie},
                                {"Tipo", 0},   // "Imobilizado", value base VO
                                {"Adicao", b.adicao},
                                {"Plaqueta", plaqueta},
                                {"IdPrincipal", b.principal ? idDoBem.at(b.principal) : 0},
                                {"Filial", agora.filial},
                                {"ContaPatrimonial", agora.contaPatrimonial},
                                {"ContaGerencial", agora.gerencial},
                                {"Planta", agora.planta},
                                {"Local", agora.local},
                                {"DataAquisicao", Dia(b.aquisicao.dia, b.aquisicao.mes, b.aquisicao.ano)},
                                {"DataBaixa", agora.dataBaixa},
                                {"Quantidade", 1.0},
                                {"Descricao", b.descricao},
                                {"Complemento", std::string(b.notaFiscal) + "\n" + b.marca},
                                {"Historico", b.adicao == 0 ? 1 : 7},
                                {"DataInicioUso", Dia(b.aquisicao.dia, b.aquisicao.mes, b.aquisicao.ano)},
                                {"Vinculo", 0},
                                {"NotaFiscal", b.notaFiscal},
                                {"ModeloDocumento", "55"},
                                {"Serie", "1"},
                                {"Marca", b.marca},
                                {"Modelo", b.modelo},
                                {"Ano", b.aquisicao.ano},
                                {"ValoresProprios_0", Reais(b.valor)},
                                {"Taxa", static_cast<double>(conta.taxa)},
                                {"SegundaFilial", agora.filial},
                                {"ContaPatrimonialInclusao", EspecieDe(b.especie).contaPatrimonial},
                                {"ContaGerencialInclusao", b.gerencial},
                                {"ChaveTextos", id},
                                {"Residual_0", Reais(b.valor) - acumulada},
                                {"Residual_1", acumulada},
                                {"IndicadorCredito", 0xFFFF},
                                {"MesPisCofins", 0}});

        // The month values from the acquisition month to the last month (or the write-off): from
        // the month of a partial write-off on, those of what stays.
        const std::int64_t indice = UfirDoDia(b.aquisicao, true);
        const auto achadas = partes.find(id);
        const MesesDoBem valores(depreciacao, mesAquisicao,
                                 achadas == partes.end() ? std::vector<MesesDoBem::Parte>{} : achadas->second);
        for (std::int64_t mes = mesAquisicao; mes <= ultimoMes; ++mes) {
            const MesesDoBem::Valores v = valores.No(mes);
            InsereValoresMes(banco, id, mes, v.valor, v.acumulada, v.doMes, indice);
        }
    }
    SemeiaCalculos(banco, iniciais, eventos, situacoes);
    SemeiaRazao(banco, iniciais);
}

// ---- The third level of the hierarchies (reports 11 and 12) -----------------------------------

// A CNC cell under the machining hall ("01.01.01") and under the machining line ("02.01.01"),
// each with a requester, and its assets: a lathe with its AD record (value base 1, the same
// code), a robot sold in part in 2024 and a fixture merged into the robot in 2024. Their months
// from their acquisition are in the account reports' records like the other assets': the robot's
// partial sale prints there among the write-offs and sales.
void SemeiaNiveis(Banco& banco)
{
    banco.Insere("RegRequerente", {{"IdRequerente", 6},
                                   {"Var1353", "Paulo Henrique Ramos"},
                                   {"Var1357", "(11) 3641-2290"},
                                   {"Var1354", "Líder da Célula CNC"}});
    banco.Insere("ItemPlantaLocal", {{"Tipo", 0}, {"Numero", 6}, {"Codigo", "01.01.01"}, {"CodigoProprio", "SP-CNC"},
                                     {"Descricao", "Célula de Usinagem CNC"}, {"IdRequerente", 6},
                                     {"IdLocalizacao", 0}, {"Id", 6}});
    banco.Insere("ItemPlantaLocal", {{"Tipo", 1}, {"Numero", 11}, {"Codigo", "02.01.01"}, {"CodigoProprio", "CNC-1"},
                                     {"Descricao", "Célula CNC 1"}, {"IdRequerente", 6}, {"IdLocalizacao", 1},
                                     {"Id", 11}});

    struct Registro {
        int id;
        const char* codigo;
        int tipoValor;          // 0 VO, 1 AD
        const char* descricao;
        double valor;
        Data aquisicao;
        std::uint32_t atributos;   // the kinds of its transactions
    };
    // Their ids follow the demo's assets.
    const int base = static_cast<int>(std::size(kBens));
    const Registro registros[] = {
        {base + 1, "000038", 0, "Centro de torneamento Index B400", 455000.00, {10, 5, 2023}, 0},
        {base + 2, "000038", 1, "Centro de torneamento Index B400 - AD", 45500.00, {10, 5, 2023}, 0},
        {base + 3, "000039", 0, "Robô de alimentação ABB IRB 1300", 264000.00, {1, 8, 2022}, 0x200000 | 0x800},
        {base + 4, "000040", 0, "Dispositivo de fixação hidráulico", 18400.00, {1, 8, 2022}, 0x800},
    };
    const ContaPatrimonial& conta = ContaDe(EspecieDe(102).contaPatrimonial);
    const std::int64_t mesFinal = Mes(kMesFinal, kAnoFinal);

    // A partial sale of the robot and the merge of the fixture into it, both of 2024: the sale
    // takes the spare gripper (its value and price 21.000,00) with its share of the robot's
    // accumulated depreciation.
    struct Movimento {
        int bem;
        std::uint32_t tipo;
        Data data;
        int historico;
        const char* complemento;
        double valor;
    };
    const Movimento movimentos[] = {
        {base + 3, kVendaParcial, {12, 9, 2024}, 3, "Venda da garra reserva\nNF de venda 004790", 21000.00},
        {base + 4, 10, {30, 10, 2024}, 7, "Dispositivo incorporado ao robô", 18400.00},
        {base + 3, 10, {30, 10, 2024}, 7, "Recebe o dispositivo de fixação", 18400.00},
    };
    const auto valoresDe = [&](const Registro& r) {
        std::vector<MesesDoBem::Parte> partes;
        for (const Movimento& m : movimentos)
            if (m.bem == r.id && m.tipo == kVendaParcial)
                partes.push_back({Mes(m.data.mes, m.data.ano), Reais(m.valor)});
        return MesesDoBem(Depreciacao{Reais(r.valor), conta.taxa / 1200.0}, Mes(r.aquisicao.mes, r.aquisicao.ano),
                          partes);
    };

    for (const Registro& r : registros) {
        const std::int64_t mesAquisicao = Mes(r.aquisicao.mes, r.aquisicao.ano);
        const std::int64_t dia = Dia(r.aquisicao.dia, r.aquisicao.mes, r.aquisicao.ano);
        banco.Insere("RegBem", {{"IdBem", r.id},
                                {"Atributos", std::int64_t{r.atributos | 1u}},
                                {"CodBem", r.codigo},
                                {"Especie", 102},
                                {"Tipo", r.tipoValor << 8},
                                {"Adicao", 0},
                                {"Plaqueta", "PT-0" + std::to_string(1000 + r.id)},
                                {"Filial", 1},
                                {"ContaPatrimonial", conta.id},
                                {"ContaGerencial", 6},
                                {"Planta", 6},
                                {"Local", 11},
                                {"DataAquisicao", dia},
                                {"Quantidade", 1.0},
                                {"Descricao", r.descricao},
                                {"Complemento", std::string("NF ") + std::to_string(7000 + r.id)},
                                {"Historico", 1},
                                {"DataInicioUso", dia},
                                {"ValoresProprios_0", Reais(r.valor)},
                                {"Taxa", static_cast<double>(conta.taxa)},
                                {"SegundaFilial", 1},
                                {"ContaPatrimonialInclusao", conta.id},
                                {"ContaGerencialInclusao", 6},
                                {"ChaveTextos", r.id},
                                {"IndicadorCredito", 0xFFFF}});
        const std::int64_t indice = UfirDoDia(r.aquisicao, true);
        const MesesDoBem valores = valoresDe(r);
        for (std::int64_t mes = mesAquisicao; mes <= mesFinal; ++mes) {
            const MesesDoBem::Valores v = valores.No(mes);
            InsereValoresMes(banco, r.id, mes, v.valor, v.acumulada, v.doMes, indice);
        }
    }

    // Their ids follow those of the demo's transactions.
    const auto primeiraTransacao = static_cast<int>(std::size(kTransacoes)) + 1;
    auto id = static_cast<std::int64_t>(primeiraTransacao - 1);
    for (const Movimento& m : movimentos) {
        ValoresTransacao v = ValoresDaTransacao(m.tipo, Reais(m.valor), 0, Reais(m.valor));
        if (m.tipo == kVendaParcial) {
            const Registro& r = *std::find_if(std::begin(registros), std::end(registros),
                                              [&](const Registro& r) { return r.id == m.bem; });
            const std::int64_t mes = Mes(m.data.mes, m.data.ano);
            v.valor = Reais(m.valor);
            v.depreciacao = valoresDe(r).AcumuladaDasPartes(mes);
            v.saida = v.valor;
        }
        banco.Insere("RegTransacao", {{"IdTransacao", ++id},
                                      {"Data", Dia(m.data.dia, m.data.mes, m.data.ano)},
                                      {"Atributos", std::int64_t{(m.tipo << 1) | 1u}},
                                      {"IdBem", m.bem},
                                      {"FilialOrigem", 1},
                                      {"ContaPatrimonialOrigem", conta.id},
                                      {"ContaGerencialOrigem", 6},
                                      {"PlantaOrigem", 6},
                                      {"LocalOrigem", 11},
                                      {"FilialDestino", 1},
                                      {"ContaPatrimonialDestino", conta.id},
                                      {"ContaGerencialDestino", 6},
                                      {"PlantaDestino", 6},
                                      {"LocalDestino", 11},
                                      {"Historico", m.historico},
                                      {"Complemento", m.complemento},
                                      {"Montantes_0", v.valor},
                                      {"Montantes_1", 0},
                                      {"Montantes_2", Reais(m.valor)},
                                      {"Valores_0", v.correcao},
                                      {"Valores_5", v.depreciacao},
                                      {"Valores_6", 0},
                                      {"Valores_7", v.correcaoDepr},
                                      {"Valores_12", v.saida},
                                      {"Valores_13", v.preco}});
    }

    // Their months in the account reports' records, after the demo's assets'.
    MesesDeConta meses;
    const Situacao celula{1, 6, 11, 6, conta.id};
    sqlite3_stmt* consulta = nullptr;
    int proximoId = 1;
    // After the ids of both: a movement item of partials alone has no calculation record.
    if (sqlite3_prepare_v2(banco.Handle(),
                           "SELECT max(coalesce((SELECT max(IdCalculo) FROM RegCalculoBem), 0), "
                           "coalesce((SELECT max(IdMovimento) FROM RegMovimentoBem), 0)) + 1",
                           -1, &consulta, nullptr) == SQLITE_OK &&
        sqlite3_step(consulta) == SQLITE_ROW)
        proximoId = sqlite3_column_int(consulta, 0);
    sqlite3_finalize(consulta);
    for (const Registro& r : registros) {
        std::vector<Evento> eventos;
        int idMovimento = primeiraTransacao;
        for (const Movimento& m : movimentos) {
            if (m.bem == r.id && m.tipo == kVendaParcial)
                eventos.push_back({idMovimento, Mes(m.data.mes, m.data.ano), m.tipo, celula});
            ++idMovimento;
        }
        // From their acquisition (or the first month of the records), and their entries under
        // their value bases: the lathe's AD record enters under AD, which the ledgers' requests
        // read beside VO.
        GravaMesesDoBem(banco, meses, r.id, Reais(r.valor), Mes(r.aquisicao.mes, r.aquisicao.ano), celula, eventos, 0,
                        valoresDe(r), proximoId);
        InsereEntrada(banco, r.id, r.aquisicao, r.tipoValor, celula, Reais(r.valor));
    }
    meses.Grava(banco.Handle());
}

// ---- The asset card and the assets with agregados (reports 19 and 6) --------------------------

// Assets bought in 2025, after the demo's last calculated month: the listings of December 2024
// (and the loader's reports of earlier months) leave them out. An injection moulding machine
// with two partial write-offs in March and a partial sale in May, and its month values of 2025
// (the demo's card); a bottling line with two agregados, which come before it so that the
// agregados report can start at the first of them. Their ids follow the third level's assets.
void SemeiaFichaAgregados(Banco& banco)
{
    const int ficha = static_cast<int>(std::size(kBens)) + 5;   // after the third level's four
    if (ficha != qk::demo::kBemFichaDemo || ficha + 1 != qk::demo::kPrimeiroAgregadoDemo)
        throw std::runtime_error("os ids da ficha e dos agregados da demonstração mudaram");
    const ContaPatrimonial& conta = ContaDe(EspecieDe(102).contaPatrimonial);

    struct Registro {
        int id;
        const char* codigo;
        const char* descricao;
        double valor;
        Data aquisicao;
        int principal;           // id of its principal (0 = none)
        int planta, local, gerencial;
        std::uint32_t atributos;   // the kinds of its transactions
    };
    const Registro registros[] = {
        {ficha, "000041", "Injetora de plásticos Romi EN 250", 480000.00, {10, 1, 2025}, 0, 2, 6, 6,
         0x100000 | 0x200000},
        {ficha + 1, "000042", "Esteira transportadora modular", 38500.00, {3, 2, 2025}, ficha + 3, 3, 7, 7, 0},
        {ficha + 2, "000043", "Rotuladora automática", 52300.00, {3, 2, 2025}, ficha + 3, 3, 7, 7, 0},
        {ficha + 3, "000044", "Linha de envase automática", 615000.00, {3, 2, 2025}, 0, 3, 7, 7, 0},
    };
    for (const Registro& r : registros) {
        const std::int64_t dia = Dia(r.aquisicao.dia, r.aquisicao.mes, r.aquisicao.ano);
        banco.Insere("RegBem", {{"IdBem", r.id},
                                {"Atributos", std::int64_t{r.atributos | 1u}},
                                {"CodBem", r.codigo},
                                {"Especie", 102},
                                {"Tipo", 0},
                                {"Adicao", 0},
                                {"Plaqueta", "PT-0" + std::to_string(1000 + r.id)},
                                {"IdPrincipal", r.principal},
                                {"Filial", 1},
                                {"ContaPatrimonial", conta.id},
                                {"ContaGerencial", r.gerencial},
                                {"Planta", r.planta},
                                {"Local", r.local},
                                {"DataAquisicao", dia},
                                {"Quantidade", 1.0},
                                {"Descricao", r.descricao},
                                {"Complemento", std::string("NF ") + std::to_string(9000 + r.id)},
                                {"Historico", 1},
                                {"DataInicioUso", dia},
                                {"ValoresProprios_0", Reais(r.valor)},
                                {"Taxa", static_cast<double>(conta.taxa)},
                                {"SegundaFilial", 1},
                                {"ContaPatrimonialInclusao", conta.id},
                                {"ContaGerencialInclusao", r.gerencial},
                                {"ChaveTextos", r.id},
                                {"IndicadorCredito", 0xFFFF}});
    }

    // The machine's write-offs and sale: the value of the part (+324), its accumulated
    // depreciation (+404), the value that left (+460) and, for the sale, its price (+468).
    struct Movimento {
        std::uint32_t tipo;
        Data data;
        int historico;
        const char* complemento;
        double valor, depreciacao, preco;
    };
    const Movimento movimentos[] = {
        {kBaixaParcial, {14, 3, 2025}, 2, "Molde danificado\nLaudo técnico 007/2025", 24000.00, 400.00, 0.0},
        {kBaixaParcial, {28, 3, 2025}, 2, "Extravio de periférico\nBO 2025/031", 6000.00, 100.00, 0.0},
        {8, {20, 5, 2025}, 3, "Venda do alimentador\nNF de venda 005102", 30000.00, 1000.00, 35000.00},
    };
    const std::int64_t primeiraTransacao =
        static_cast<std::int64_t>(std::size(kTransacoes)) + 4;   // after the third level's three
    std::int64_t idTransacao = primeiraTransacao - 1;
    for (const Movimento& m : movimentos) {
        const ValoresTransacao v = ValoresDaTransacao(m.tipo, Reais(m.valor), Reais(m.depreciacao), Reais(m.valor));
        banco.Insere("RegTransacao", {{"IdTransacao", ++idTransacao},
                                      {"Data", Dia(m.data.dia, m.data.mes, m.data.ano)},
                                      {"Atributos", std::int64_t{(m.tipo << 1) | 1u}},
                                      {"IdBem", ficha},
                                      {"FilialOrigem", 1},
                                      {"ContaPatrimonialOrigem", conta.id},
                                      {"ContaGerencialOrigem", 6},
                                      {"PlantaOrigem", 2},
                                      {"LocalOrigem", 6},
                                      {"FilialDestino", 1},
                                      {"ContaPatrimonialDestino", conta.id},
                                      {"ContaGerencialDestino", 6},
                                      {"PlantaDestino", 2},
                                      {"LocalDestino", 6},
                                      {"Historico", m.historico},
                                      {"Complemento", m.complemento},
                                      {"Montantes_0", Reais(m.valor)},
                                      {"Montantes_1", 0},
                                      {"Montantes_2", 0},
                                      {"Valores_0", v.correcao},
                                      {"Valores_5", v.depreciacao},
                                      {"Valores_6", 0},
                                      {"Valores_7", v.correcaoDepr},
                                      {"Valores_12", v.saida},
                                      {"Valores_13", Reais(m.preco)}});
    }

    // The machine's months of 2025: its value less what left it (1070), a tenth of it a year as
    // the depreciation of the month, the accumulated depreciation less that of the parts that
    // left (1073) and no correction (1072); the three in index units over the UFIR of its day of
    // acquisition (1071, 1087, 1075).
    const std::int64_t indice = UfirDoDia(registros[0].aquisicao, true);
    std::int64_t valor = Reais(480000.00);
    std::int64_t acumulada = 0;
    for (int mes = 1; mes <= 12; ++mes) {
        for (const Movimento& m : movimentos)
            if (m.data.mes == mes && m.data.ano == 2025) {
                valor -= Reais(m.valor);
                acumulada -= Reais(m.depreciacao);
            }
        const std::int64_t doMes = valor / 120;
        acumulada += doMes;
        InsereValoresMes(banco, ficha, Mes(mes, 2025), valor, acumulada, doMes, indice);
    }

    // The UFIR index that the properties name, day by day through 2025 (after its monthly values,
    // which the ledgers read): 1,2000 on the first day, one ten-thousandth more each day.
    const std::int64_t primeiro = Dia(1, 1, 2025);
    const std::int64_t ultimo = Dia(31, 12, 2025);
    for (std::int64_t dia = primeiro; dia <= ultimo; ++dia)
        banco.Insere("ValorIndiceMoeda", {{"Indice", std::string("UFIR")},
                                          {"Dia", dia},
                                          {"Valor", UfirDe2025(dia)}});
}
// ---- Asset codes of several records (the grouped chart-level listings) -----------------------

// Moulds bought in 2025 (after the demo's last calculated month, so the listings of December
// 2024 leave them out), each code with records of several value bases: a code with its VO, AD
// and LT records, the LT one of credit nature (a group subtracts it; NaturezasAgrupados marks
// it once the audit's data gave every asset its debit account's nature); a code without a VO
// record; two codes that differ only in letter case, the second in branch 2 under the tools
// species. Their month values run to December 2025; their own values hold December 2025's.
// Their ids follow the agregados'; the grouped requests choose them by code range.

namespace {

struct RegistroAgrupado {
    const char* codigo;
    int tipoValor;             // 0 VO, 1 AD, 2 LT
    bool credito;              // of credit nature in the debit account
    const char* descricao;
    double valor;
    int especie, filial, planta, local, gerencial;
    Data aquisicao;
};
const RegistroAgrupado kRegistrosAgrupados[] = {
    {"MOLDE-01", 0, false, "Molde de injeção para tampas", 120000.00, 102, 1, 2, 6, 6, {6, 2, 2025}},
    {"MOLDE-01", 1, false, "Molde de injeção para tampas - cavidades extras", 15000.00, 102, 1, 2, 6, 6, {6, 2, 2025}},
    {"MOLDE-01", 2, true, "Molde de injeção para tampas - laudo técnico", 8000.00, 102, 1, 2, 6, 6, {6, 2, 2025}},
    {"MOLDE-02", 1, false, "Molde de sopro para frascos - adição", 22000.00, 102, 1, 2, 6, 6, {14, 4, 2025}},
    {"MOLDE-02", 2, false, "Molde de sopro para frascos - laudo técnico", 3000.00, 102, 1, 2, 6, 6, {14, 4, 2025}},
    {"MOLDE-03", 0, false, "Molde de extrusão de perfis", 64000.00, 102, 1, 2, 6, 6, {3, 6, 2025}},
    {"Molde-03", 0, false, "Calibrador do molde de extrusão", 41000.00, 201, 2, 4, 8, 10, {3, 6, 2025}},
    {"Molde-03", 1, false, "Calibrador do molde de extrusão - adição", 5000.00, 201, 2, 4, 8, 10, {3, 6, 2025}},
};

}   // namespace

void SemeiaAgrupados(Banco& banco)
{
    const int primeiro = static_cast<int>(std::size(kBens)) + 9;   // after the card and the agregados
    const auto& registros = kRegistrosAgrupados;
    if (primeiro != qk::demo::kPrimeiroAgrupadoDemo ||
        primeiro + static_cast<int>(std::size(registros)) - 1 != qk::demo::kUltimoAgrupadoDemo)
        throw std::runtime_error("os ids dos bens agrupados da demonstração mudaram");
    const std::int64_t mesFinal = Mes(12, 2025);
    int id = primeiro;
    for (const RegistroAgrupado& r : registros) {
        const ContaPatrimonial& conta = ContaDe(EspecieDe(r.especie).contaPatrimonial);
        const Depreciacao depreciacao{Reais(r.valor), conta.taxa / 1200.0};
        const std::int64_t mesAquisicao = Mes(r.aquisicao.mes, r.aquisicao.ano);
        const std::int64_t dia = Dia(r.aquisicao.dia, r.aquisicao.mes, r.aquisicao.ano);
        const std::int64_t acumulada = depreciacao.Acumulada(static_cast<int>(mesFinal - mesAquisicao + 1));
        const std::int64_t indice = UfirDoDia(r.aquisicao, true);
        banco.Insere("RegBem", {{"IdBem", id},
                                {"Atributos", 1},
                                {"CodBem", r.codigo},
                                {"Especie", r.especie},
                                {"Tipo", r.tipoValor << 8},
                                {"Adicao", 0},
                                {"Plaqueta", "PT-0" + std::to_string(1000 + id)},
                                {"Filial", r.filial},
                                {"ContaPatrimonial", conta.id},
                                {"ContaGerencial", r.gerencial},
                                {"Planta", r.planta},
                                {"Local", r.local},
                                {"DataAquisicao", dia},
                                {"Quantidade", 1.0},
                                {"Descricao", r.descricao},
                                {"Complemento", std::string("NF ") + std::to_string(9500 + id)},
                                {"Historico", 1},
                                {"DataInicioUso", dia},
                                {"ValoresProprios_0", Reais(r.valor)},
                                {"ValoresProprios_1", EmIndice(Reais(r.valor), indice)},
                                {"ValoresProprios_3", acumulada},
                                {"ValoresProprios_4", Reais(r.valor)},
                                {"ValoresProprios_5", EmIndice(acumulada, indice)},
                                {"Taxa", static_cast<double>(conta.taxa)},
                                {"SegundaFilial", r.filial},
                                {"ContaPatrimonialInclusao", conta.id},
                                {"ContaGerencialInclusao", r.gerencial},
                                {"ChaveTextos", id},
                                {"IndicadorCredito", 0xFFFF}});
        for (std::int64_t mes = mesAquisicao; mes <= mesFinal; ++mes) {
            const int meses = static_cast<int>(mes - mesAquisicao);
            const std::int64_t ate = depreciacao.Acumulada(meses + 1);
            InsereValoresMes(banco, id, mes, Reais(r.valor), ate, ate - depreciacao.Acumulada(meses), indice);
        }
        ++id;
    }
}

// The moulds' records of credit nature.
void NaturezasAgrupados(Banco& banco)
{
    int id = qk::demo::kPrimeiroAgrupadoDemo;
    for (const RegistroAgrupado& r : kRegistrosAgrupados) {
        if (r.credito)
            banco.Executa("UPDATE RegBem SET Atributos = (Atributos & 1073741823) | 1073741824 WHERE IdBem = " +
                          std::to_string(id));
        ++id;
    }
}

// ---- The physical inventory of 2024 ----------------------------------------------------------
// One inventory file, "INV2024", whose tags the inventory file server has already reconciled
// with the register: filed under the managerial accounts' codes (the inventory by account) and
// under the plants' and locations' own codes (the company's key kind 2). Asset ids are the
// positions of kBens: 1 the land, 2 the shed (additions 3 and 4 in its location), 5 the lathe,
// 6 the machining centre (addition 7), 8 the milling machine, 9 the press, 11 the crane,
// 14 the car, 15 the notebook (agregados 16 and 17), 18 the server, 20 the printer written off
// in 2023, 21 the meeting table.

void SemeiaInventario(Banco& banco)
{
    enum Situacao { kOk, kNaoLocalizada, kNaoColetado, kDeptoErrado, kTrocada };
    struct Coletado {
        const char* chave;
        int situacao;
        int bem;               // 0: a tag of no asset of the register
        const char* texto;     // what the collector typed
    };
    constexpr Coletado kColetados[] = {
        // By managerial account.
        {"01001", kOk, 1, "PT-01001"},
        {"01001", kOk, 14, "PT-01014"},
        {"01001", kDeptoErrado, 21, "PT-01021 na recepção"},
        {"01001", kOk, 16, "PT-01016"},
        {"01002", kOk, 18, "PT-01018"},
        {"01002", kOk, 20, "PT-01020"},
        {"01002", kNaoLocalizada, 0, "PT-09999"},
        {"01003", kOk, 20, "PT-01020"},
        {"02001", kOk, 5, "PT-01005"},
        {"02001", kTrocada, 6, "PT-01008"},
        {"02001", kNaoColetado, 8, ""},
        {"02002", kOk, 9, "PT-01009"},
        {"02002", kOk, 11, "PT-01011"},
        // By plant.
        {"SP", kOk, 1, "PT-01001"},
        {"SP", kOk, 2, "PT-01002"},
        {"SP", kOk, 15, "PT-01015"},
        {"SP-USI", kOk, 6, "PT-01006"},
        {"SP-USI", kDeptoErrado, 5, "PT-01005"},
        {"SP-MON", kOk, 9, "PT-01009"},
        {"SP-MON", kOk, 20, "PT-01020"},
        {"CPS", kOk, 20, "PT-01020"},
        // By location.
        {"DIR", kOk, 14, "PT-01014"},
        {"DIR", kDeptoErrado, 21, "PT-01021"},
        {"DIR", kOk, 16, "PT-01016"},
        {"FIN", kOk, 15, "PT-01015"},
        {"FIN", kOk, 18, "PT-01018"},
        {"PROD-SP", kOk, 2, "PT-01002"},
        {"USI", kOk, 6, "PT-01006"},
        {"USI", kNaoColetado, 8, ""},
        {"ALM", kOk, 20, "PT-01020"},
    };
    int id = 0;
    for (const Coletado& c : kColetados)
        banco.Insere("RegInventario", {{"Arquivo", "INV2024"},
                                       {"Chave", c.chave},
                                       {"IdRegistro", ++id},
                                       {"Situacao", c.situacao},
                                       {"IdBem", c.bem},
                                       {"Texto", c.texto}});
}

// The movement items of 2024 in two locations (report 37): in the board room the car and the
// meeting table, after a general item without asset; in the machining line the lathe and the
// milling machine. Each item: its day, the hour it left, the quantity, 'S' while out, the day
// it came back, the document and the user who took it.
void SemeiaMovimentos(Banco& banco)
{
    struct Movimento {
        int local, grupo;
        const char* bem;
        Data saida;
        int hora, minuto, quantidade;
        char situacao;
        Data retorno;
        const char* documento;
        const char* usuario;
    };
    constexpr Movimento kMovimentos[] = {
        {2, 0, "", {8, 1, 2024}, 9, 0, 12, 'N', {8, 1, 2024}, "INV", "CEF"},
        {2, 1, "000011", {15, 3, 2024}, 8, 30, 1, 'N', {18, 3, 2024}, "VG01", "CEF"},
        {2, 1, "000011", {2, 9, 2024}, 7, 45, 1, 'S', {0, 0, 0}, "VG07", "APS"},
        {2, 2, "000018", {10, 6, 2024}, 14, 0, 1, 'N', {12, 6, 2024}, "EV03", "CEF"},
        {6, 3, "000003", {5, 2, 2024}, 6, 15, 1, 'N', {9, 2, 2024}, "MP02", "MVO"},
        {6, 3, "000003", {20, 8, 2024}, 6, 10, 1, 'N', {30, 8, 2024}, "MP09", "MVO"},
        {6, 4, "000005", {11, 11, 2024}, 13, 20, 1, 'S', {0, 0, 0}, "MC11", "MVO"},
    };
    int ordem = 0;
    for (const Movimento& m : kMovimentos) {
        ++ordem;
        banco.Insere("ItemMovimento",
                     {{"Ordem", ordem},
                      {"Id", ordem},
                      {"Local", m.local},
                      {"Grupo", m.grupo},
                      {"CodBem", m.bem},
                      {"Dia", Dia(m.saida.dia, m.saida.mes, m.saida.ano)},
                      {"Hora", m.hora * 3600 + m.minuto * 60},
                      {"Numero", m.quantidade},
                      {"Letra", std::string(1, m.situacao)},
                      {"DiaRetorno", m.retorno.dia != 0 ? Dia(m.retorno.dia, m.retorno.mes, m.retorno.ano) : 0},
                      {"Texto1", m.documento},
                      {"Texto2", m.usuario}});
    }
}
}   // namespace qk::semeadura
