// The demo's account reports read as a user reads them, beside their column titles: the demo
// company seeded into a folder of the test, its reports printed by the real report server
// through the client, and what each printed line says checked against what its titles name
// and against the assets the company holds.
#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/RelatorioImpresso.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace contas_da_demo {

using namespace std::chrono_literals;

using qk::test::Linhas;
using qk::test::ValoresDaLinha;

// A text of this program (Latin-1) as the client prints it.
std::string Texto(const std::string& latin1)
{
    return qk::platform::Latin1ToUtf8(latin1);
}

std::string Reais(std::int64_t centavos)
{
    std::ostringstream texto;
    texto << (centavos < 0 ? "-" : "") << std::llabs(centavos) / 100 << ',' << (std::llabs(centavos) % 100 < 10 ? "0" : "")
          << std::llabs(centavos) % 100;
    return texto.str();
}

// The demo company (or, with `kBensGerados`, a generated company of so many assets) seeded once
// for the suite, with the report server and the formula store registered in the test's
// registry; every server started ends with the suite.
template <int kBensGerados>
class ContasDaEmpresa : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ambiente_ = std::make_unique<Ambiente>(); }
    static void TearDownTestSuite() { ambiente_.reset(); }

    // The report of the request file `pedido` beside the demo's layouts, with `extras` after
    // it, as the client prints it (in UTF-8; this program's texts are Latin-1: see Texto).
    static std::string Imprime(const std::string& pedido, const std::vector<std::string>& extras = {})
    {
        const auto pasta = ambiente_->pasta.path();
        std::vector<std::string> argumentos{(pasta / "relatorios" / pedido).string()};
        argumentos.insert(argumentos.end(), extras.begin(), extras.end());
        const int codigo =
            qk::test::ExecutaPrograma(QK_RELATORIO, argumentos, 120s, {pasta / "saida.txt", pasta / "erros.txt"});
        EXPECT_EQ(codigo, 0) << qk::test::ReadFile(pasta / "erros.txt");
        return qk::test::ReadFile(pasta / "saida.txt");
    }

    // The integers of each row of `sql` over the company's database.
    static std::vector<std::vector<std::int64_t>> Consulta(const std::string& sql)
    {
        sqlite3* banco = nullptr;
        EXPECT_EQ(sqlite3_open_v2((ambiente_->pasta.path() / "dados" / "suite.db").c_str(), &banco,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(banco, 5000);
        std::vector<std::vector<std::int64_t>> linhas;
        sqlite3_stmt* consulta = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(banco, sql.c_str(), -1, &consulta, nullptr), SQLITE_OK) << sql;
        while (consulta && sqlite3_step(consulta) == SQLITE_ROW) {
            auto& linha = linhas.emplace_back();
            for (int i = 0; i < sqlite3_column_count(consulta); ++i)
                linha.push_back(sqlite3_column_int64(consulta, i));
        }
        sqlite3_finalize(consulta);
        sqlite3_close(banco);
        return linhas;
    }

private:
    struct Ambiente {
        Ambiente()
        {
            EXPECT_EQ(qk::test::ExecutaPrograma(QK_ZTCPGERADORS, {"-RegServer"}), 0);
            std::filesystem::create_directories(pasta / "dados");
            std::filesystem::create_directories(pasta / "relatorios");
            std::vector<std::string> argumentos{(pasta / "dados").string(), "--relatorios",
                                                (pasta / "relatorios").string()};
            if (kBensGerados > 0)
                argumentos.insert(argumentos.end(), {"--bens", std::to_string(kBensGerados)});
            EXPECT_EQ(qk::test::ExecutaPrograma(QK_SEED_DEMO, argumentos, 120s), 0);
            EXPECT_EQ(qk::test::ExecutaPrograma(QK_ZTCPFORMULASS, {"-RegServer"}), 0);
        }
        ~Ambiente() { qk::test::EncerraServidores(QK_ZTCPFORMULASS, "QK_RUNTIME_DIR=" + gerador.runtime()); }
        qk::test::AmbienteServidor gerador{QK_ZTCPGERADORS};
        qk::test::TempDir pasta;
    };
    static inline std::unique_ptr<Ambiente> ambiente_;
};

using ContasDaDemo = ContasDaEmpresa<0>;
using ContasDaGerada = ContasDaEmpresa<2000>;

// ---- Balances of the account reports (27 and 30) ------------------------------------------------

struct Periodo {
    const char* pedido;
    std::vector<std::string> extras;
};

void PrintTo(const Periodo& p, std::ostream* os)
{
    *os << p.pedido;
    for (const auto& e : p.extras)
        *os << ' ' << e;
}

class SaldosDasContas : public ContasDaDemo, public ::testing::WithParamInterface<Periodo> {};

// Every line and total of eight amounts under "Saldo Anterior, Aquisições, Baixas, Transf.
// Entr., Transf. Saída, Saldo Atual, Depr. Acum., Residual": the opening balance plus what came
// in less what went out is the current balance, which is no negative amount (the assets of a
// line are worth what they are worth), and the residual is the current balance less the
// accumulated depreciation.
TEST_P(SaldosDasContas, CadaLinhaFechaDoSaldoAnteriorAoAtualSemSaldoNegativo)
{
    const std::string texto = Imprime(GetParam().pedido, GetParam().extras);
    ASSERT_NE(texto.find(Texto("Saldo Anterior         Aquisições             Baixas      Transf. Entr.      "
                               "Transf. Saída        Saldo Atual        Depr. Acum.           Residual")),
              std::string::npos)
        << texto;
    int conferidas = 0;
    for (const std::string& linha : Linhas(texto)) {
        const auto v = ValoresDaLinha(linha);
        if (v.size() != 8)
            continue;
        ++conferidas;
        EXPECT_EQ(Reais(v[0] + v[1] - v[2] + v[3] - v[4]), Reais(v[5])) << linha;
        EXPECT_GE(v[5], 0) << linha;
        EXPECT_EQ(Reais(v[5] - v[6]), Reais(v[7])) << linha;
        // No more depreciation than value, and none below zero.
        EXPECT_GE(v[6], 0) << linha;
        EXPECT_LE(v[6], v[5]) << linha;
    }
    EXPECT_GT(conferidas, 10) << texto;
}

// Over the year and over its first half (the truck of the logistics sold in June: the last
// month of the second period).
INSTANTIATE_TEST_SUITE_P(Periodos, SaldosDasContas,
                         ::testing::Values(Periodo{"CP0030ContaGerencial.pedido", {}},
                                           Periodo{"CP0030ContaGerencial.pedido", {"-D", "datfim=06/2024"}},
                                           Periodo{"CP0030GerencialConta.pedido", {}},
                                           Periodo{"CP0027Composicao.pedido", {}},
                                           Periodo{"CP0027Composicao.pedido", {"-D", "datfim=06/2024"}},
                                           Periodo{"CP0027ComposicaoGerencial.pedido", {}}));

// What a report's lines are: the pairs of an account and a managerial account under the account
// (27 and 30 by account) or under the managerial account (30 by managerial account), or the
// accounts alone (28).
enum class Agrupamento { kContaGerencial, kGerencialConta, kConta };

struct Movimentos {
    const char* pedido;
    Agrupamento linhas;
};

void PrintTo(const Movimentos& m, std::ostream* os)
{
    *os << m.pedido;
}

class MovimentosDasContas : public ContasDaDemo, public ::testing::WithParamInterface<Movimentos> {};

// "Baixas" of a line is the value of what its pair of accounts wrote off or sold in the year,
// the whole asset or the part that left (the truck the logistics sold in June, 285.000,00; the
// gauges written off in part in February, 2.100,00, and the robot's gripper sold in September,
// 21.000,00, both of the machining), and "Transf. Entr." and "Transf. Saída" the value of the
// assets that the year's transfers between accounts took into and out of it (the compressor
// moved from machinery to installations in September, 67.800,00): what the assets are worth,
// not their value and residual together, the same in every account report of the year.
TEST_P(MovimentosDasContas, BaixasETransferenciasValemOValorDosBensQueSairamOuPassaram)
{
    const std::string texto = Imprime(GetParam().pedido);
    const Agrupamento tipo = GetParam().linhas;
    std::map<std::int64_t, std::string> classificacaoDaConta, classificacaoDoGerencial;
    for (const auto& l : Consulta("SELECT p.IdConta, CAST(replace(c.Classificacao, '.', '') AS INTEGER) FROM "
                                  "RegContaPatrimonial p JOIN RegContaPlano c ON c.Plano = 'C' AND "
                                  "c.Id = p.IdContaContabil"))
        classificacaoDaConta[l[0]] = std::to_string(l[1]);
    for (const auto& l : Consulta("SELECT Id, CAST(replace(Classificacao, '.', '') AS INTEGER) FROM RegContaPlano "
                                  "WHERE Plano = 'G'"))
        classificacaoDoGerencial[l[0]] = std::to_string(l[1]);

    // Per line (account and managerial classifications without dots): write-offs, in, out.
    std::map<std::string, std::array<std::int64_t, 3>> esperado;
    const auto linha = [&](std::int64_t conta, std::int64_t gerencial) -> std::array<std::int64_t, 3>& {
        return esperado[classificacaoDaConta.at(conta) +
                        (tipo == Agrupamento::kConta ? "" : " " + classificacaoDoGerencial.at(gerencial))];
    };
    const int janeiro = 12 * (2024 - 1848) + 1;
    for (const auto& t : Consulta("SELECT t.Data, (t.Atributos >> 1) & 255, t.Atributos, t.ContaPatrimonialOrigem, "
                                  "t.ContaGerencialOrigem, t.ContaPatrimonialDestino, t.ContaGerencialDestino, "
                                  "b.ValoresProprios_0 / 100, t.Montantes_0 / 100 FROM RegTransacao t JOIN RegBem b "
                                  "ON b.IdBem = t.IdBem WHERE (t.Atributos & 1) = 1")) {
        const int mes = DmaParaMa(static_cast<WORD>(t[0]));
        if (mes < janeiro || mes > janeiro + 11)
            continue;
        if (t[1] == 5 || t[1] == 7) {
            linha(t[3], t[4])[0] += t[7];
        } else if (t[1] == 6 || t[1] == 8) {
            linha(t[3], t[4])[0] += t[8];
        } else if (t[1] == 11 && (t[2] & 0x600) != 0) {
            const std::int64_t conta = t[5] ? t[5] : t[3];
            const std::int64_t gerencial = t[6] ? t[6] : t[4];
            if (tipo == Agrupamento::kConta && conta == t[3])
                continue;
            linha(t[3], t[4])[2] += t[7];
            linha(conta, gerencial)[1] += t[7];
        }
    }
    ASSERT_FALSE(esperado.empty());

    static const std::regex conta(R"(^(\d)\.(\d)\.(\d)\.(\d\d)\s)");
    static const std::regex gerencial(R"(^(\d\d)\.(\d\d\d)\s)");
    static const std::regex contaNaLinha(R"(^  (\d)\.(\d)\.(\d)\.(\d\d)\s)");
    static const std::regex gerencialNaLinha(R"(^  (\d\d)\.(\d\d\d)\s)");
    const auto numero = [](const std::smatch& m) {
        std::string digitos;
        for (std::size_t i = 1; i < m.size(); ++i)
            digitos += m[i].str();
        return std::to_string(std::stoll(digitos));
    };
    std::string grupo;
    int conferidas = 0;
    for (const std::string& l : Linhas(texto)) {
        std::smatch m;
        std::string chave;
        if (tipo == Agrupamento::kConta) {
            if (!std::regex_search(l, m, conta))
                continue;
            chave = numero(m);
        } else {
            const std::regex& cabecalho = tipo == Agrupamento::kContaGerencial ? conta : gerencial;
            const std::regex& daLinha = tipo == Agrupamento::kContaGerencial ? gerencialNaLinha : contaNaLinha;
            if (std::regex_search(l, m, cabecalho)) {
                grupo = numero(m);
                continue;
            }
            if (!std::regex_search(l, m, daLinha))
                continue;
            chave = tipo == Agrupamento::kContaGerencial ? grupo + " " + numero(m) : numero(m) + " " + grupo;
        }
        const auto v = ValoresDaLinha(l);
        ASSERT_EQ(v.size(), 8u) << l;
        const auto achado = esperado.find(chave);
        const std::array<std::int64_t, 3> e = achado == esperado.end() ? std::array<std::int64_t, 3>{} : achado->second;
        EXPECT_EQ(Reais(v[2]), Reais(e[0])) << "Baixas: " << l;
        EXPECT_EQ(Reais(v[3]), Reais(e[1])) << "Transf. Entr.: " << l;
        EXPECT_EQ(Reais(v[4]), Reais(e[2])) << "Transf. Sa\xc3\xad" "da: " << l;
        if (achado != esperado.end())
            ++conferidas;
    }
    // The truck's sale, the machining's partial write-off and sale, and the compressor's
    // transfer out of one line and into another.
    EXPECT_EQ(conferidas, tipo == Agrupamento::kConta ? 3 : 4) << texto;
}

INSTANTIATE_TEST_SUITE_P(Relatorios, MovimentosDasContas,
                         ::testing::Values(Movimentos{"CP0027Composicao.pedido", Agrupamento::kContaGerencial},
                                           Movimentos{"CP0030ContaGerencial.pedido", Agrupamento::kContaGerencial},
                                           Movimentos{"CP0030GerencialConta.pedido", Agrupamento::kGerencialConta},
                                           Movimentos{"CP0028ContasNivel.pedido", Agrupamento::kConta}));

// The account reports of the accounting chart add up to the same company: over the year their
// grand totals print the same opening balance, acquisitions, write-offs, transfers in and out,
// current balance, accumulated depreciation and residual.
TEST_F(ContasDaDemo, OsRelatoriosDeContasFechamComOsMesmosTotais)
{
    std::map<std::string, std::vector<std::int64_t>> totais;
    for (const char* pedido : {"CP0027Composicao.pedido", "CP0028ContasNivel.pedido", "CP0030ContaGerencial.pedido",
                               "CP0030GerencialConta.pedido"}) {
        std::vector<std::int64_t> ultima;
        for (const std::string& linha : Linhas(Imprime(pedido)))
            if (const auto v = ValoresDaLinha(linha); v.size() == 8)
                ultima = v;
        totais[pedido] = ultima;
    }
    const std::vector<std::int64_t>& primeiro = totais.begin()->second;
    ASSERT_EQ(primeiro.size(), 8u);
    EXPECT_GT(primeiro[2], 0);   // the year's write-offs and sales
    EXPECT_GT(primeiro[3], 0);   // and its transfer between accounts
    for (const auto& [pedido, v] : totais) {
        std::string texto, esperado;
        for (std::size_t i = 0; i < v.size(); ++i)
            texto += Reais(v[i]) + " ";
        for (std::size_t i = 0; i < primeiro.size(); ++i)
            esperado += Reais(primeiro[i]) + " ";
        EXPECT_EQ(texto, esperado) << pedido << " against " << totais.begin()->first;
    }
}

// ---- Transfers in the ledgers (reports 13 and 31) ------------------------------------------------

// A ledger's line of a transfer prints the value the transfer moved (the forklift sent to
// Campinas on 15/03/2023: 142.000,00), which its account's totals count.
TEST_F(ContasDaDemo, ALinhaDaTransferenciaNoRazaoTemOValorQueElaMoveu)
{
    std::map<std::string, std::int64_t> doDia;   // "dd/mm" of 2023 -> value the day's transfers moved
    for (const auto& t : Consulta("SELECT t.Data, b.ValoresProprios_0 / 100 FROM RegTransacao t JOIN RegBem b ON "
                                  "b.IdBem = t.IdBem WHERE (t.Atributos & 1) = 1 AND ((t.Atributos >> 1) & 255) = 11")) {
        int dia = 0, mes = 0;
        int ano = 0;
        if (DmaParaDiaMesAno(static_cast<WORD>(t[0]), &dia, &mes, &ano) != 2023)
            continue;
        char chave[8];
        std::snprintf(chave, sizeof chave, "%02d/%02d", dia % 100, mes % 100);
        doDia[chave] += t[1];
    }
    static const std::regex transferencia(Texto(R"(^\s+(\d\d/\d\d)\s+(Entrada|Saída) por Transferência)"));
    int conferidas = 0;
    for (const char* pedido : {"CP0013Razao.pedido", "CP0013RazaoFiliais.pedido", "CP0031ResumoNivel.pedido"}) {
        for (const std::string& linha : Linhas(Imprime(pedido))) {
            std::smatch m;
            if (!std::regex_search(linha, m, transferencia))
                continue;
            const auto v = ValoresDaLinha(linha);
            ASSERT_FALSE(v.empty()) << pedido << ": " << linha;
            ASSERT_TRUE(doDia.count(m[1].str())) << pedido << ": " << linha;
            EXPECT_EQ(Reais(v[0]), Reais(doDia.at(m[1].str()))) << pedido << ": " << linha;
            ++conferidas;
        }
    }
    EXPECT_GE(conferidas, 6);
}

// ---- The two variants of the account composition (report 27) -------------------------------------

// The lines of a report 27 by their pair of accounts ("1.2.3.05 03.002": the asset-chart
// account's classification, then the managerial account's), whichever of the two heads the
// group: each with its eight amounts.
std::map<std::string, std::vector<std::int64_t>> LinhasPorPar(const std::string& texto)
{
    static const std::regex cabecalho(R"(^(\d[\d.]*\d)\s)");
    static const std::regex linha(R"(^  (\d[\d.]*\d)\s)");
    static const std::regex patrimonial(R"(^\d\.\d\.\d\.\d\d$)");
    std::map<std::string, std::vector<std::int64_t>> pares;
    std::string grupo;
    for (const std::string& l : Linhas(texto)) {
        std::smatch m;
        if (std::regex_search(l, m, cabecalho)) {
            grupo = m[1];
        } else if (std::regex_search(l, m, linha)) {
            const std::string outra = m[1];
            const std::string par = std::regex_match(outra, patrimonial) ? outra + " " + grupo : grupo + " " + outra;
            EXPECT_EQ(pares.count(par), 0u) << par << " printed twice";
            pares[par] = ValoresDaLinha(l);
        }
    }
    return pares;
}

// By asset-chart account or by managerial account, a pair of accounts is the same assets over
// the same months: its line prints the same eight amounts in both.
void ConfereVariantes(const std::map<std::string, std::vector<std::int64_t>>& porConta,
                      const std::map<std::string, std::vector<std::int64_t>>& porGerencial)
{
    EXPECT_GT(porConta.size(), 20u);
    for (const auto& [par, valores] : porConta) {
        ASSERT_EQ(valores.size(), 8u) << par;
        const auto outro = porGerencial.find(par);
        if (outro == porGerencial.end()) {
            ADD_FAILURE() << par << " is missing by managerial account";
            continue;
        }
        for (std::size_t i = 0; i < valores.size(); ++i)
            EXPECT_EQ(Reais(outro->second.at(i)), Reais(valores[i])) << par << ", amount " << i + 1;
    }
    for (const auto& [par, valores] : porGerencial)
        EXPECT_EQ(porConta.count(par), 1u) << par << " is missing by asset-chart account";
}

// The demo's pairs, the truck the logistics sold in June among the write-offs of its pair in
// both variants.
TEST_F(ContasDaDemo, AsDuasVariantesDaComposicaoImprimemOsMesmosValoresPorParDeContas)
{
    const auto porConta = LinhasPorPar(Imprime("CP0027Composicao.pedido"));
    const auto porGerencial = LinhasPorPar(Imprime("CP0027ComposicaoGerencial.pedido"));
    ConfereVariantes(porConta, porGerencial);
    for (const auto* variante : {&porConta, &porGerencial}) {
        const auto caminhao = variante->find("1.2.3.05 03.002");
        ASSERT_NE(caminhao, variante->end());
        EXPECT_EQ(Reais(caminhao->second.at(2)), "285000,00") << "Baixas of Ve\xc3\xad" "culos/Log\xc3\xad" "stica";
    }
}

// A generated company's pairs, with their acquisitions and write-offs.
TEST_F(ContasDaGerada, AsDuasVariantesDaComposicaoImprimemOsMesmosValoresPorParDeContas)
{
    const auto porConta = LinhasPorPar(Imprime("CP0027Composicao.pedido"));
    ConfereVariantes(porConta, LinhasPorPar(Imprime("CP0027ComposicaoGerencial.pedido")));
    std::int64_t aquisicoes = 0, baixas = 0;
    for (const auto& [par, valores] : porConta) {
        aquisicoes += valores.at(1);
        baixas += valores.at(2);
    }
    EXPECT_GT(aquisicoes, 0);
    EXPECT_GT(baixas, 0);
}

// ---- Monthly depreciation by account (report 20) -------------------------------------------------

// Each account's cell of each month of 2024 is the depreciation of that month of the assets in
// the account at the month's end, straight-line at each asset's rate until its value is spent,
// in the month of its acquisition and in that of its total write-off or sale too, and from the
// month of a partial write-off or sale on, on what stays (which keeps the accumulated
// depreciation the part did not take): within a cent per asset.
TEST_F(ContasDaDemo, ADepreciacaoDoMesDeCadaContaEhADeSeusBens)
{
    const std::string texto = Imprime("CP0020Depreciacao.pedido");
    std::map<std::string, std::int64_t> contaDaClassificacao;
    // Classifications are "1.2.3.01": kept as the account id beside its number in the plan.
    for (const auto& l : Consulta("SELECT p.IdConta, CAST(replace(c.Classificacao, '.', '') AS INTEGER) FROM "
                                  "RegContaPatrimonial p JOIN RegContaPlano c ON c.Plano = 'C' AND "
                                  "c.Id = p.IdContaContabil"))
        contaDaClassificacao[std::to_string(l[1])] = l[0];
    // Per asset: value, rate x 10000, months of acquisition and write-off, account; its
    // transfers between accounts by month.
    struct Bem {
        double valor, taxa;
        int aquisicao, baixa;
        std::int64_t conta;
        std::vector<std::vector<std::int64_t>> transferencias;   // month, origin, destination
        std::vector<std::pair<int, double>> partes;               // month, value of the part
    };
    std::map<std::int64_t, Bem> bens;
    for (const auto& l : Consulta("SELECT IdBem, ValoresProprios_0, CAST(Taxa * 10000 AS INTEGER), DataAquisicao, "
                                  "DataBaixa, ContaPatrimonial FROM RegBem"))
        bens[l[0]] = {l[1] / 10000.0, l[2] / 10000.0, DmaParaMa(static_cast<WORD>(l[3])),
                      l[4] ? DmaParaMa(static_cast<WORD>(l[4])) : 0, l[5], {}, {}};
    for (const auto& l : Consulta("SELECT IdBem, Data, ContaPatrimonialOrigem, ContaPatrimonialDestino FROM "
                                  "RegTransacao WHERE (Atributos & 1) = 1 AND ((Atributos >> 1) & 255) = 11 "
                                  "ORDER BY Data"))
        bens[l[0]].transferencias.push_back({DmaParaMa(static_cast<WORD>(l[1])), l[2], l[3] ? l[3] : l[2]});
    for (const auto& l : Consulta("SELECT IdBem, Data, Montantes_0 FROM RegTransacao WHERE (Atributos & 1) = 1 AND "
                                  "((Atributos >> 1) & 255) IN (6, 8) ORDER BY Data"))
        bens[l[0]].partes.emplace_back(DmaParaMa(static_cast<WORD>(l[1])), l[2] / 10000.0);
    // The depreciation of the month: that of the part of the asset that stays.
    const auto doMes = [](const Bem& b, int competencia) {
        double valor = b.valor, base = 0;
        int inicio = b.aquisicao;
        const auto acumulada = [&](int meses) { return base + std::min(valor * b.taxa / 1200.0 * meses, valor - base); };
        for (const auto& [mes, parte] : b.partes) {
            if (mes > competencia || mes <= inicio || parte >= valor)
                continue;
            base = acumulada(mes - inicio) * (1 - parte / valor);
            valor -= parte;
            inicio = mes;
        }
        return acumulada(competencia - inicio + 1) - acumulada(competencia - inicio);
    };
    const auto contaNoMes = [](const Bem& b, int mes) {
        for (const auto& t : b.transferencias)
            if (t[0] > mes)
                return t[1];
        return b.transferencias.empty() ? b.conta : b.transferencias.back()[2];
    };

    int contas = 0;
    for (const std::string& linha : Linhas(texto)) {
        std::smatch m;
        static const std::regex conta(R"(^(\d)\.(\d)\.(\d)\.(\d\d)\s)");
        if (!std::regex_search(linha, m, conta))
            continue;
        const std::int64_t id = contaDaClassificacao.at(std::string(m[1]) + m[2].str() + m[3].str() + m[4].str());
        const auto celulas = ValoresDaLinha(linha);
        ASSERT_EQ(celulas.size(), 12u) << linha;
        ++contas;
        for (int mes = 1; mes <= 12; ++mes) {
            const int competencia = 12 * (2024 - 1848) + mes;
            double esperado = 0;
            int quantos = 0;
            for (const auto& [idBem, b] : bens) {
                if (b.aquisicao > competencia || (b.baixa != 0 && b.baixa < competencia) ||
                    contaNoMes(b, competencia) != id)
                    continue;
                esperado += doMes(b, competencia);
                ++quantos;
            }
            EXPECT_LE(std::abs(celulas[mes - 1] - std::llround(esperado * 100)), std::max(quantos, 1))
                << linha << "\nmonth " << mes << ": " << Reais(std::llround(esperado * 100)) << " of " << quantos
                << " assets";
        }
    }
    EXPECT_EQ(contas, 8) << texto;
}

// ---- Monthly values by account (report 38) --------------------------------------------------------

// One group per account, under titles that name what the cells hold: the value and the
// depreciation of the month, the corporate value of the month beside them where the account
// has one, and the balance of the two ("Saldo da Conta no Mês") the corporate value less the
// account's whole value, or the account's own amounts where there is no corporate value.
TEST_F(ContasDaDemo, ValoresDoMesUmaVezPorContaComOSaldoDoValorSocietario)
{
    const std::string texto = Imprime("CP0038ContaCalculo.pedido");
    static const std::regex titulos(Texto(R"(Mês\s+Valor\s+Depr\. do Mês\s*\n)"));
    EXPECT_TRUE(std::regex_search(texto, titulos)) << texto;
    for (const char* filler : {"Valor 2", "Valor 4", "Valor 6", "Depr. Acum.", "Residual"})
        EXPECT_EQ(texto.find(filler), std::string::npos) << filler;

    std::map<std::string, int> grupos;
    std::string conta;
    std::vector<std::int64_t> original, societario;
    for (const std::string& linha : Linhas(texto)) {
        static const std::regex cabecalho(R"(^(\d\.\d\.\d\.\d\d)\s)");
        std::smatch m;
        if (std::regex_search(linha, m, cabecalho)) {
            conta = m[1];
            ++grupos[conta];
            original.clear();
            societario.clear();
        } else if (linha.find(Texto("Valor Original do Mês")) != std::string::npos) {
            original = ValoresDaLinha(linha);
        } else if (linha.find(Texto("Valor Societário do Mês")) != std::string::npos) {
            societario = ValoresDaLinha(linha);
        } else if (linha.find(Texto("Saldo da Conta no Mês")) != std::string::npos) {
            const auto saldo = ValoresDaLinha(linha);
            ASSERT_EQ(original.size(), 2u) << conta;
            ASSERT_EQ(saldo.size(), 2u) << conta;
            // Each printed amount is rounded to the cent: a difference within a cent of theirs.
            for (std::size_t i = 0; i < 2; ++i)
                EXPECT_LE(std::llabs(saldo[i] - (societario.empty() ? original[i] : societario.at(i) - original[i])),
                          societario.empty() ? 0 : 1)
                    << conta << ": " << linha;
            EXPECT_GE(original[0], 0) << conta;
        }
    }
    EXPECT_EQ(grupos.size(), 8u) << texto;
    for (const auto& [c, n] : grupos)
        EXPECT_EQ(n, 1) << c << " printed in " << n << " groups";
}

// The corporate value of an account is a valuation of the same assets as its value: every
// account has one, within a tenth of its value (and of its month's depreciation), and no
// amount is too wide for its column.
void ConfereValorSocietario(const std::string& texto)
{
    EXPECT_EQ(texto.find('*'), std::string::npos) << texto;
    std::string conta;
    std::vector<std::int64_t> original, societario;
    int contas = 0;
    for (const std::string& linha : Linhas(texto)) {
        static const std::regex cabecalho(R"(^(\d\.\d\.\d\.\d\d)\s)");
        std::smatch m;
        if (std::regex_search(linha, m, cabecalho)) {
            conta = m[1];
            original.clear();
            societario.clear();
        } else if (linha.find(Texto("Valor Original do Mês")) != std::string::npos) {
            original = ValoresDaLinha(linha);
        } else if (linha.find(Texto("Valor Societário do Mês")) != std::string::npos) {
            societario = ValoresDaLinha(linha);
        } else if (linha.find(Texto("Saldo da Conta no Mês")) != std::string::npos) {
            ++contas;
            const auto saldo = ValoresDaLinha(linha);
            ASSERT_EQ(original.size(), 2u) << conta << ": " << texto;
            ASSERT_EQ(societario.size(), 2u) << conta << " has no corporate value: " << texto;
            ASSERT_EQ(saldo.size(), 2u) << conta << ": " << linha;
            for (std::size_t i = 0; i < 2; ++i) {
                EXPECT_LE(std::llabs(saldo[i]), original[i] / 10 + 1)
                    << conta << ": " << Reais(saldo[i]) << " against " << Reais(original[i]);
                EXPECT_LE(std::llabs(saldo[i] - (societario[i] - original[i])), 1) << conta << ": " << linha;
            }
        }
    }
    EXPECT_GE(contas, 8) << texto;
}

TEST_F(ContasDaDemo, OValorSocietarioEhODosMesmosBensDaConta)
{
    ConfereValorSocietario(Imprime("CP0038ContaCalculo.pedido"));
}

TEST_F(ContasDaGerada, OValorSocietarioEhODosMesmosBensDaConta)
{
    ConfereValorSocietario(Imprime("CP0038ContaCalculo.pedido"));
}

// A generated company's books hold whole cents: what each transaction moves (a partial
// write-off's part, a split's share, a transfer's or total write-off's value after earlier
// parts left), the value that left, the price, and the value cells of the calculation file. An
// account report prints each column rounded to the cent, so a line whose amounts carry
// fractions of a cent no longer adds up from the opening balance to the current one.
TEST_F(ContasDaGerada, OsValoresDasTransacoesEDoArquivoDeCalculoSaoCentavosInteiros)
{
    const auto transacoes = Consulta("SELECT COUNT(*), SUM(Montantes_0 % 100 <> 0), SUM(Valores_12 % 100 <> 0), "
                                     "SUM(Valores_13 % 100 <> 0) "
                                     "FROM RegTransacao WHERE (Atributos & 1) = 1");
    ASSERT_EQ(transacoes.size(), 1u);
    EXPECT_GT(transacoes[0][0], 1000);
    EXPECT_EQ(transacoes[0][1], 0) << "transactions whose value (+324) is not whole cents";
    EXPECT_EQ(transacoes[0][2], 0) << "transactions whose value that left (+460) is not whole cents";
    EXPECT_EQ(transacoes[0][3], 0) << "sales whose price (+468) is not whole cents";
    const auto meses = Consulta("SELECT COUNT(*), SUM(Valores_0 % 100 <> 0) FROM RegCalculoMensal");
    ASSERT_EQ(meses.size(), 1u);
    EXPECT_GT(meses[0][0], 0);
    EXPECT_EQ(meses[0][1], 0) << "month records of the calculation file whose value (c0) is not whole cents";
    const auto bens = Consulta("SELECT COUNT(*), SUM(ValoresProprios_0 % 100 <> 0) FROM RegBem");
    ASSERT_EQ(bens.size(), 1u);
    EXPECT_EQ(bens[0][1], 0) << "assets whose own value is not whole cents";
}

}   // namespace contas_da_demo
