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
#include "EmpresaContas.h"
#include "EmpresaDemo.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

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

}   // namespace

BENCHMARK_MAIN();
