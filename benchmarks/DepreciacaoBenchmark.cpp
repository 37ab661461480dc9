// The monthly depreciation reports (report 20, and report 21 over the same records) asked of
// the report server program as the client asks them, against the species listing (report 3) of the same company as baseline (the
// fixed cost of a request): 2,000 asset-chart accounts x 5 branches x 24 months of calculation
// records (240,000), 10,000 partial write-offs and 10,000 partial sales spread over the
// accounts, branches and months, one section per branch (TipoEmissao 1), every value base
// selected.
#include "EmpresaContas.h"
#include "EmpresaDemo.h"
#include "framework/DiaMesAno.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

using qk::bench::Sql;

constexpr int kMeses = 24;
constexpr int kMovimentos = 20000;

void PreparaDepreciacao(sqlite3* banco)
{
    qk::bench::PreparaContasFiliais(banco, kMeses);
    // The base of report 20's month value.
    Sql(banco, "UPDATE RegCalculoMensal SET Valores_9 = Valores_5 + 700; DELETE FROM RegTransacao;"
               // Each section reads its branch's company record and complementary data.
               "INSERT OR REPLACE INTO RegEmpresa (Filial, CodigoFilial) VALUES (4, 4), (5, 5);"
               "INSERT OR REPLACE INTO DadosComplementaresFilial (Filial, Var863) VALUES (4, 'Filial 4'), (5, 'Filial 5');");
    char linha[512];
    for (int k = 0; k < kMovimentos; ++k) {
        const int conta = 1 + k % qk::bench::kContasFiliais;
        const int filial = 1 + (k / qk::bench::kContasFiliais) % qk::bench::kFiliaisContas;
        const int mes = qk::bench::kJaneiro2024 + (k * 7) % kMeses;
        // Partial write-offs and partial sales in turn; the amount at 420.
        const int tipo = k % 2 == 0 ? 6 : 8;
        std::snprintf(linha, sizeof linha,
                      "INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem, FilialOrigem, "
                      "ContaPatrimonialOrigem, FilialDestino, ContaPatrimonialDestino, Valores_7) "
                      "VALUES (%d, %d, %d, %d, %d, %d, %d, %d, %d);",
                      k + 1, static_cast<int>(MaParaDma(1 + k % 28, static_cast<WORD>(mes))), 1 | (tipo << 1), k + 1,
                      filial, conta, filial, conta, 10000 + k);
        Sql(banco, linha);
    }
}

// The argument is the report number (20 or 21; both print with the layout of report code 0020).
void Depreciacao(benchmark::State& state)
{
    try {
        const qk::bench::EmpresaDemo empresa(PreparaDepreciacao);
        qk::bench::SqlNoBanco(empresa.Banco(), "DELETE FROM RegMovimentoBem; DELETE FROM RegCalculoBem;");
        const std::string relatorio = std::to_string(state.range(0));
        qk::bench::ComparaComBase(state,
                                  qk::bench::Pedido({{"hMetodoAcesso", relatorio.c_str()}, {"sNomeMetodo", "0020"},
                                                     {"sNomeArquivoADR", "CP0020Depreciacao.rel"},
                                                     {"datini", "01/2024"}, {"datfim", "12/2025"},
                                                     {"TipoFilial", "0"}, {"TipoEmissao", "1"},
                                                     {"DCP_REL_PARAMETROS.valori", "1"},
                                                     {"DCP_REL_PARAMETROS.adicao", "1"},
                                                     {"DCP_REL_PARAMETROS.lautec", "1"},
                                                     {"DCP_REL_PARAMETROS.decret", "1"},
                                                     {"DCP_REL_PARAMETROS.coresp", "1"},
                                                     {"DCP_REL_PARAMETROS.vlrsoc", "1"}}),
                                  "depreciacao");
        state.counters["contas"] = qk::bench::kContasFiliais;
        state.counters["movimentos"] = kMovimentos;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(Depreciacao)->Arg(20)->Arg(21)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
