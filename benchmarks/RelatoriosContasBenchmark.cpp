// Two account reports asked of the report server program as the client asks it, for the 12
// months of 2024, each against the species listing (report 3) of the same company as baseline
// (the fixed cost of a request):
// - the account balance report (report 28) of a company with 2,000 asset-chart accounts under
//   20 titles of the accounting chart, a calculation file record per account, branch (5) and
//   month (120,000 records), every level printed;
// - the accounts within each managerial account (report 30 with composicao_conta) of a company
//   with 500 asset-chart and 200 managerial accounts and 20,000 monthly records over 5 branches.
// Argument 1: the demo's movement items and month calculation records stay (37 assets a month,
// which every line's month sums reload); 0: they are removed first.
//
// Then the demo's requests of the account reports over a generated company (qk-seed-demo
// --bens N; N is QK_BENCH_BENS, 100,000 by default), asked as qk-relatorio asks them of a warm
// report server (the first request of each is not counted): the composition in both variants
// (CP0027Composicao, CP0027ComposicaoGerencial), the account balance report (CP0028ContasNivel)
// and both managerial account reports (CP0030ContaGerencial, CP0030GerencialConta), beside the
// simple asset listing of the same company (CP0022BensSimples, one line per asset) and a plain
// program's work over the rows those reports sum: the period's movement items, month
// calculation records and transactions read through the SQLite C API and summed per pair of
// accounts and month. The closing table gives each request against report 22 (target: at most
// 0.4 times) and against the plain program, and each report server's peak memory over its
// requests of one report (a server started for them) against the listing's.
#include "Comparacao.h"
#include "EmpresaContas.h"
#include "EmpresaDemo.h"
#include "framework/DiaMesAno.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

using qk::bench::Sql;

constexpr int kFiliais = 5;
constexpr int kMeses = 12;
constexpr int kPrimeiroMes = qk::bench::kJaneiro2024;

void PreparaContasNivel(sqlite3* banco)
{
    qk::bench::PreparaContasFiliais(banco, kMeses);
}

void SemItensDoMes(const qk::bench::EmpresaDemo& empresa, benchmark::State& state)
{
    if (state.range(0) == 0)
        qk::bench::SqlNoBanco(empresa.Banco(), "DELETE FROM RegMovimentoBem; DELETE FROM RegCalculoBem;");
}

void ContasNivel(benchmark::State& state)
{
    try {
        const qk::bench::EmpresaDemo empresa(PreparaContasNivel);
        SemItensDoMes(empresa, state);
        qk::bench::ComparaComBase(state,
                                  qk::bench::Pedido({{"hMetodoAcesso", "28"}, {"sNomeMetodo", "0028"},
                                                     {"sNomeArquivoADR", "CP0028ContasNivel.rel"},
                                                     {"datini", "01/2024"}, {"datfim", "12/2024"}, {"Nivel", "99"}}),
                                  "contas_nivel");
        state.counters["contas"] = qk::bench::kContasFiliais;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(ContasNivel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

constexpr int kContasPatrimoniais = 500;
constexpr int kGerenciais = 200;
constexpr int kRegistros = 20000;

void PreparaGerencialConta(sqlite3* banco)
{
    Sql(banco, "DELETE FROM RegContaPatrimonial; DELETE FROM RegCalculoMensal; "
               "DELETE FROM RegContaPlano WHERE Plano = 'G';"
               "INSERT OR REPLACE INTO RegFilial (Filial, Codigo, Nome) VALUES (4, 4, 'Filial 4'), (5, 5, 'Filial 5');");
    char linha[640];
    for (int i = 1; i <= kContasPatrimoniais; ++i) {
        std::snprintf(linha, sizeof linha,
                      "INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES (%d, %d, %d);"
                      "INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) "
                      "VALUES ('C', %d, 3, '1.2.6.%03d', '126%03d', 'Conta de ensaio %d', 'A');",
                      i, 0x80000000, 10000 + i, 10000 + i, i, i, i);
        Sql(banco, linha);
    }
    // Managerial accounts are numbered 1 to n without gaps.
    for (int g = 1; g <= kGerenciais; ++g) {
        std::snprintf(linha, sizeof linha,
                      "INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) "
                      "VALUES ('G', %d, 0, '09.%03d', '09%03d', 'Centro de ensaio %d', 'A');",
                      g, g, g, g);
        Sql(banco, linha);
    }
    // Each run of 12 records is one account, managerial account and branch over the months;
    // the managerial account also moves with each round over the accounts, so that no two runs
    // share the three.
    for (int k = 0; k < kRegistros; ++k) {
        const int j = k / kMeses;
        const int gerencial = 1 + (j / kContasPatrimoniais * 37 + j * 7) % kGerenciais;
        std::snprintf(linha, sizeof linha,
                      "INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, Valores_0, "
                      "Valores_5, Valores_7) VALUES (%d, %d, %d, %d, %d, %d, %d);",
                      1 + j % kContasPatrimoniais, gerencial, 1 + j % kFiliais,
                      kPrimeiroMes + k % kMeses, 100000 * (1 + j % 97), 1000, 1000 * (1 + k % kMeses));
        Sql(banco, linha);
    }
}

void GerencialConta(benchmark::State& state)
{
    try {
        const qk::bench::EmpresaDemo empresa(PreparaGerencialConta);
        SemItensDoMes(empresa, state);
        qk::bench::ComparaComBase(state,
                                  qk::bench::Pedido({{"hMetodoAcesso", "30"}, {"sNomeMetodo", "0030"},
                                                     {"sNomeArquivoADR", "CP0030GerencialConta.rel"},
                                                     {"datini", "01/2024"}, {"datfim", "12/2024"},
                                                     {"composicao_conta", "1"}}),
                                  "gerencial_conta");
        state.counters["registros"] = kRegistros;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(GerencialConta)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// ---- The demo's account requests over a generated company ---------------------------------

// The company, made at the first benchmark that needs it.
std::unique_ptr<qk::bench::EmpresaDemo> gGerada;

qk::bench::EmpresaDemo& Gerada()
{
    if (!gGerada)
        gGerada = std::make_unique<qk::bench::EmpresaDemo>([](sqlite3*) {},
                                                           std::vector<std::string>{"--bens", std::to_string(qk::bench::BensGerados())});
    return *gGerada;
}

// The requests compared, report 22 last.
constexpr const char* kPedidosGerados[] = {"CP0027Composicao", "CP0027ComposicaoGerencial", "CP0028ContasNivel",
                                           "CP0030ContaGerencial", "CP0030GerencialConta", "CP0022BensSimples"};
std::map<std::string, double> gLinhasGeradas;

void RelatorioGerado(benchmark::State& state, std::string nome)
{
    try {
        qk::bench::EmpresaDemo& empresa = Gerada();
        const std::string arquivo = nome + ".pedido";
        std::size_t linhas = 0;
        if (!qk::bench::PedeArquivo(state, empresa, arquivo.c_str(), linhas))
            return;
        qk::bench::Amostras amostras(state, nome);
        for (auto _ : state) {
            amostras.Inicio();
            if (!qk::bench::PedeArquivo(state, empresa, arquivo.c_str(), linhas))
                break;
            amostras.Fim();
        }
        gLinhasGeradas[nome] = static_cast<double>(linhas);
        state.counters["linhas"] = static_cast<double>(linhas);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// ---- The plain program: the same rows read through the SQLite C API and summed per pair ------

constexpr WORD kMesInicialGerado = qk::bench::kJaneiro2024;
constexpr WORD kMesFinalGerado = qk::bench::kJaneiro2024 + 11;

// The fourteen amounts of a transaction that the sums take.
struct Quatorze {
    std::int64_t v[14] = {};
    void Soma(const Quatorze& outro)
    {
        for (int k = 0; k < 14; ++k)
            v[k] += outro.v[k];
    }
};

struct SomaPar {
    std::int64_t totais[4] = {};
    Quatorze movimentos;   // partial write-offs and sales, transfers
    Quatorze calculos;     // the calculation records' transactions
};

void SomasSimples(benchmark::State& state)
{
    qk::bench::EmpresaDemo& empresa = Gerada();
    qk::bench::Amostras amostras(state, "simples");
    std::size_t pares = 0;
    for (auto _ : state) {
        amostras.Inicio();
        sqlite3* banco = nullptr;
        if (sqlite3_open_v2(empresa.Banco().c_str(), &banco, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qk::bench::Falha("suite.db");
        const auto consulta = [&](const char* sql, auto&& linha) {
            sqlite3_stmt* comando = nullptr;
            if (sqlite3_prepare_v2(banco, sql, -1, &comando, nullptr) != SQLITE_OK)
                qk::bench::Falha(std::string("SQL: ") + sqlite3_errmsg(banco));
            while (sqlite3_step(comando) == SQLITE_ROW)
                linha(comando);
            sqlite3_finalize(comando);
        };
        const auto quatorze = [](sqlite3_stmt* comando, int primeira) {
            Quatorze q;
            for (int k = 0; k < 14; ++k)
                q.v[k] = sqlite3_column_int64(comando, primeira + k);
            return q;
        };
        constexpr const char* kValores = "Montantes_0, Montantes_1, Valores_0, Valores_1, Valores_2, Valores_3, "
                                         "Valores_4, Valores_5, Valores_6, Valores_7, Valores_8, Valores_9, "
                                         "Valores_10, Valores_11";
        // The period's transactions (and those of the month before), by id.
        struct Transacao {
            std::int64_t bem = 0;
            int tipo = 0;
            std::uint32_t contaOrigem = 0, gerencialOrigem = 0, contaDestino = 0, gerencialDestino = 0;
            Quatorze valores;
        };
        std::unordered_map<std::int64_t, Transacao> transacoes;
        std::unordered_map<std::int64_t, std::vector<const Transacao*>> transacoesDoBem;
        char sql[640];
        std::snprintf(sql, sizeof sql,
                      "SELECT IdTransacao, IdBem, Atributos, ContaPatrimonialOrigem, ContaGerencialOrigem, "
                      "ContaPatrimonialDestino, ContaGerencialDestino, %s FROM RegTransacao WHERE Data BETWEEN %d AND %d",
                      kValores, MaParaDma(1, static_cast<WORD>(kMesInicialGerado - 1)), MaParaDma(31, kMesFinalGerado));
        consulta(sql, [&](sqlite3_stmt* c) {
            Transacao& t = transacoes[sqlite3_column_int64(c, 0)];
            t.bem = sqlite3_column_int64(c, 1);
            t.tipo = static_cast<int>((sqlite3_column_int64(c, 2) >> 1) & 0xFF);
            t.contaOrigem = static_cast<std::uint32_t>(sqlite3_column_int64(c, 3));
            t.gerencialOrigem = static_cast<std::uint32_t>(sqlite3_column_int64(c, 4));
            t.contaDestino = static_cast<std::uint32_t>(sqlite3_column_int64(c, 5));
            t.gerencialDestino = static_cast<std::uint32_t>(sqlite3_column_int64(c, 6));
            t.valores = quatorze(c, 7);
        });
        for (const auto& [id, t] : transacoes)
            transacoesDoBem[t.bem].push_back(&t);
        // Per pair and month: the calculation records' totals and transactions ...
        std::map<std::tuple<std::uint32_t, std::uint32_t, int>, SomaPar> somas;
        std::snprintf(sql, sizeof sql,
                      "SELECT ContaPatrimonial, ContaGerencial, Mes, Valores_0, Valores_1, Valores_2, Valores_3, "
                      "IdTransacao FROM RegCalculoBem WHERE Mes BETWEEN %d AND %d",
                      kMesInicialGerado, kMesFinalGerado);
        consulta(sql, [&](sqlite3_stmt* c) {
            SomaPar& par = somas[{static_cast<std::uint32_t>(sqlite3_column_int64(c, 0)),
                                  static_cast<std::uint32_t>(sqlite3_column_int64(c, 1)), sqlite3_column_int(c, 2)}];
            for (int k = 0; k < 4; ++k)
                par.totais[k] += sqlite3_column_int64(c, 3 + k);
            if (const auto t = transacoes.find(sqlite3_column_int64(c, 7)); t != transacoes.end())
                par.calculos.Soma(t->second.valores);
        });
        // ... and the movement items' partial write-offs and sales and transfers, by the
        // pairs they leave and enter.
        std::snprintf(sql, sizeof sql,
                      "SELECT IdBem, Mes, Atributos, ContaPatrimonial, ContaGerencial FROM RegMovimentoBem "
                      "WHERE Mes BETWEEN %d AND %d",
                      kMesInicialGerado - 1, kMesFinalGerado);
        consulta(sql, [&](sqlite3_stmt* c) {
            const auto doBem = transacoesDoBem.find(sqlite3_column_int64(c, 0));
            if (doBem == transacoesDoBem.end())
                return;
            const int mes = sqlite3_column_int(c, 1);
            const auto atributos = sqlite3_column_int64(c, 2);
            for (const Transacao* t : doBem->second) {
                if ((atributos & 0x800) && (t->tipo == 6 || t->tipo == 8))
                    somas[{t->contaOrigem, t->gerencialOrigem, mes}].movimentos.Soma(t->valores);
                else if ((atributos & 0x200) && t->tipo == 11) {
                    somas[{t->contaOrigem, t->gerencialOrigem, mes + 1}].movimentos.Soma(t->valores);
                    somas[{t->contaDestino, t->gerencialDestino, mes + 1}].movimentos.Soma(t->valores);
                }
            }
        });
        sqlite3_close(banco);
        pares = somas.size();
        benchmark::DoNotOptimize(somas);
        amostras.Fim();
    }
    state.counters["pares_meses"] = static_cast<double>(pares);
}

// The peak memory of a report server (kB, VmHWM) started for one report's requests: the species
// listing, then the report twice.
std::map<std::string, long> gPicos;

void MemoriaGerada(benchmark::State& state)
{
    qk::bench::EmpresaDemo& empresa = Gerada();
    for (auto _ : state) {
        for (const char* nome : kPedidosGerados) {
            empresa.EncerraGerador();
            std::size_t linhas = 0;
            const std::string arquivo = std::string(nome) + ".pedido";
            if (!qk::bench::PedeArquivo(state, empresa, "CP0003Especies.pedido", linhas) ||
                !qk::bench::PedeArquivo(state, empresa, arquivo.c_str(), linhas) ||
                !qk::bench::PedeArquivo(state, empresa, arquivo.c_str(), linhas))
                return;
            gPicos[nome] = empresa.PicoDoGerador();
            state.counters[std::string(nome) + "_pico_kb"] = static_cast<double>(gPicos[nome]);
        }
    }
}

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const auto registra = [](const std::string& nome, auto&&... args) {
        return benchmark::RegisterBenchmark(nome.c_str(), args...)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    for (const char* nome : kPedidosGerados)
        registra(std::string("Generated/") + nome, RelatorioGerado, std::string(nome))->Iterations(3);
    registra("Generated/PlainSumsPerPair", SomasSimples)->Iterations(3);
    benchmark::RegisterBenchmark("Generated/ServerPeakMemory", MemoriaGerada)->Iterations(1);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_relatorios_contas: %s\n", e.what());
        gGerada.reset();
        return 1;
    }
    benchmark::Shutdown();

    auto& r = qk::bench::Registro();
    if (r.count("CP0022BensSimples")) {
        std::printf("\nThe account requests over %d generated assets, warm, medians (report 22: %.0f lines):\n",
                    qk::bench::BensGerados(), gLinhasGeradas["CP0022BensSimples"]);
        const double listagem = r["CP0022BensSimples"].mediana / 1e6;
        for (const char* nome : kPedidosGerados) {
            if (!r.count(nome) || std::string(nome) == "CP0022BensSimples")
                continue;
            qk::bench::Compara((std::string(nome) + " / report 22").c_str(), r[nome].mediana / 1e6, listagem, 0.4,
                               false, "s");
        }
        if (r.count("simples")) {
            const double simples = r["simples"].mediana / 1e6;
            for (const char* nome : kPedidosGerados)
                if (r.count(nome))
                    std::printf("%-60s %11.3f s  plain sums %8.3f s  ratio %8.1f\n", nome, r[nome].mediana / 1e6,
                                simples, r[nome].mediana / 1e6 / simples);
        }
    }
    if (gPicos.count("CP0022BensSimples")) {
        std::printf("\nPeak memory of a report server over one report's requests:\n");
        for (const char* nome : kPedidosGerados)
            if (gPicos.count(nome))
                qk::bench::Compara((std::string(nome) + " peak / report 22's").c_str(),
                                   static_cast<double>(gPicos[nome]), static_cast<double>(gPicos["CP0022BensSimples"]),
                                   1.0, false, "kB");
    }
    gGerada.reset();
    return 0;
}
