// The account composition (report 27, accounting variant) of a company with 200 asset-chart
// accounts and 50 analytic managerial accounts, a calculation file record for every pair and
// each of the 12 months of 2024, asked of the report server program as the client asks it.
// Baseline of the same run: the species listing (report 3) of the same company, whose time is
// the fixed cost of a request; the ratio says how many such requests one composition costs.
// Argument 1: the demo's movement items and month calculation records stay (37 assets a
// month, which every pair's month sums reload); 0: they are removed first, so that the time is
// that of the pairs, the calculation file and the sums' own calls.
#include "EmpresaDemo.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

using qk::bench::Sql;

constexpr int kContas = 200;
constexpr int kGerenciais = 50;
constexpr int kMeses = 12;

// The database of the prepared company.
std::filesystem::path gBanco;

// The demo company with its charts replaced by kContas asset-chart accounts (each with its
// accounting account) and kGerenciais managerial accounts, and a calculation record per pair
// and month; the demo's assets, movement items and month records stay.
void Prepara(sqlite3* banco)
{
    Sql(banco, "DELETE FROM RegContaPatrimonial; DELETE FROM RegCalculoMensal; "
               "DELETE FROM RegContaPlano WHERE Plano = 'G';");
    char linha[512];
    for (int i = 1; i <= kContas; ++i) {
        std::snprintf(linha, sizeof linha,
                      "INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES (%d, %d, %d);"
                      "INSERT OR REPLACE INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, "
                      "Tipo) VALUES ('C', %d, 3, '1.2.5.%03d', '125%03d', 'Conta de ensaio %d', 'A');",
                      i, 0x80000000, 1000 + i, 1000 + i, i, i, i);
        Sql(banco, linha);
    }
    for (int g = 1; g <= kGerenciais; ++g) {
        std::snprintf(linha, sizeof linha,
                      "INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) "
                      "VALUES ('G', %d, 0, '09.%03d', '09%03d', 'Centro de ensaio %d', 'A');",
                      g, g, g, g);
        Sql(banco, linha);
    }
    for (int i = 1; i <= kContas; ++i)
        for (int g = 1; g <= kGerenciais; ++g)
            for (int m = 0; m < kMeses; ++m) {
                // Months of 2024: 12 * (2024 - 1848) + 1 onwards.
                std::snprintf(linha, sizeof linha,
                              "INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, "
                              "Valores_0, Valores_5, Valores_7) VALUES (%d, %d, 1, %d, %d, %d, %d);",
                              i, g, 12 * (2024 - 1848) + 1 + m, 100000 * (i + g), 1000 * (m + 1),
                              1000 * (m + 1) * (m + 2) / 2);
                Sql(banco, linha);
            }
}

void ComposicaoDasContas(benchmark::State& state)
{
    if (state.range(0) == 0)
        qk::bench::SqlNoBanco(gBanco, "DELETE FROM RegMovimentoBem; DELETE FROM RegCalculoBem;");
    qk::bench::ComparaComBase(state,
                              qk::bench::Pedido({{"hMetodoAcesso", "27"}, {"sNomeMetodo", "0027"},
                                                 {"sNomeArquivoADR", "CP0027Composicao.rel"},
                                                 {"datini", "01/2024"}, {"datfim", "12/2024"},
                                                 {"composicao_conta", "0"}}),
                              "composicao");
    state.counters["pares"] = kContas * kGerenciais;
}
BENCHMARK(ComposicaoDasContas)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        qk::bench::EmpresaDemo preparada(Prepara);
        gBanco = preparada.Banco();
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_composicao_contas: %s\n", qk::platform::Latin1ToUtf8(e.what()).c_str());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
