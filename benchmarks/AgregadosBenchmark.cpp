// The assets with agregados (report 6) of a generated company (qk-seed-demo --bens N; N is
// QK_BENCH_BENS, 100,000 by default) in which every tenth asset is the principal of the next
// three, asked as qk-relatorio asks it: the demo's request file CP0006Agregados.pedido sent to
// a warm report server program (the run's first request of each report is not counted), the
// printed report streamed back. Beside it, in the same run and over the same company:
// - the simple asset listing (report 22, CP0022BensSimples.pedido), one line per asset code:
//   report 6 should take about what it takes;
// - the baseline, a plain program's work over the same data: the assets' ids, codes,
//   descriptions and principals read through the SQLite C API, each principal's agregados
//   gathered, the assets that take part in an aggregation sorted by code and one 132-column
//   line written with snprintf for each, into a file.
// The closing table gives each ratio. Against the plain program the target (30 times) is a
// bound that a pass over the asset table per asset would break by far (report 6 took 113 times
// report 22 so at 20,000 assets).
#include "benchmarks/Comparacao.h"
#include "benchmarks/EmpresaDemo.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using qk::bench::Falha;

// Every tenth asset (from the 10th on) the principal of the next three.
void FazAgregados(sqlite3* banco)
{
    qk::bench::Sql(banco, "UPDATE RegBem SET IdPrincipal = IdBem - IdBem % 10 "
                          "WHERE IdBem > 10 AND IdBem % 10 BETWEEN 1 AND 3");
}

qk::bench::EmpresaDemo* gEmpresa = nullptr;
std::size_t gLinhas6 = 0;   // the lines report 6 printed

void Relatorio(benchmark::State& state, const char* arquivoPedido, const char* nome)
{
    std::size_t linhas = 0;
    // Warm: the server started and its tables read before the requests timed.
    if (!qk::bench::PedeArquivo(state, *gEmpresa, arquivoPedido, linhas))
        return;
    qk::bench::Amostras amostras(state, nome);
    for (auto _ : state) {
        amostras.Inicio();
        if (!qk::bench::PedeArquivo(state, *gEmpresa, arquivoPedido, linhas))
            break;
        amostras.Fim();
    }
    if (std::string(nome) == "relatorio6")
        gLinhas6 = linhas;
    state.counters["linhas"] = static_cast<double>(linhas);
}

// ---- The plain reader and formatter -------------------------------------------------------

struct Bem {
    std::int64_t id = 0;
    std::int64_t principal = 0;
    std::string codigo;
    std::string descricao;
};

std::string Texto(sqlite3_stmt* comando, int coluna)
{
    const auto* texto = sqlite3_column_text(comando, coluna);
    return texto ? reinterpret_cast<const char*>(texto) : "";
}

void Simples(benchmark::State& state)
{
    qk::bench::Amostras amostras(state, "simples");
    std::size_t linhas = 0;
    for (auto _ : state) {
        amostras.Inicio();
        sqlite3* banco = nullptr;
        if (sqlite3_open_v2(gEmpresa->Banco().c_str(), &banco, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            Falha("suite.db");
        sqlite3_stmt* comando = nullptr;
        if (sqlite3_prepare_v2(banco, "SELECT IdBem, IdPrincipal, CodBem, Descricao FROM RegBem", -1, &comando,
                               nullptr) != SQLITE_OK)
            Falha(std::string("SQL: ") + sqlite3_errmsg(banco));
        std::vector<Bem> bens;
        while (sqlite3_step(comando) == SQLITE_ROW)
            bens.push_back({sqlite3_column_int64(comando, 0), sqlite3_column_int64(comando, 1), Texto(comando, 2),
                            Texto(comando, 3)});
        sqlite3_finalize(comando);
        sqlite3_close(banco);
        // Each principal's agregados; the assets of an aggregation in code order.
        std::unordered_map<std::int64_t, std::vector<const Bem*>> agregados;
        for (const Bem& bem : bens)
            if (bem.principal != 0 && bem.principal != bem.id)
                agregados[bem.principal].push_back(&bem);
        std::vector<const Bem*> listados;
        for (const Bem& bem : bens)
            if (bem.principal != 0 || agregados.count(bem.id) != 0)
                listados.push_back(&bem);
        std::sort(listados.begin(), listados.end(), [](const Bem* a, const Bem* b) { return a->codigo < b->codigo; });

        std::FILE* arquivo = std::fopen((gEmpresa->Pasta() / "simples.txt").c_str(), "wb");
        if (!arquivo)
            Falha("simples.txt");
        linhas = 0;
        for (const Bem* bem : listados) {
            const auto proprios = agregados.find(bem->id);
            const std::size_t n = proprios == agregados.end() ? 0 : proprios->second.size();
            std::fprintf(arquivo, "  %-16.16s  %-50.50s %4zu %-54s\n", bem->codigo.c_str(), bem->descricao.c_str(), n,
                         "");
            ++linhas;
        }
        std::fclose(arquivo);
        amostras.Fim();
    }
    state.counters["linhas"] = static_cast<double>(linhas);
}

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        qk::bench::EmpresaDemo empresa(FazAgregados, {"--bens", std::to_string(qk::bench::BensGerados())});
        gEmpresa = &empresa;
        const auto registra = [](const char* nome, auto&&... args) {
            return benchmark::RegisterBenchmark(nome, args...)->UseManualTime()->Unit(benchmark::kMillisecond);
        };
        const int vezes = qk::bench::BensGerados() > 200000 ? 1 : 5;
        registra("Report6/Warm", Relatorio, "CP0006Agregados.pedido", "relatorio6")->Iterations(vezes);
        registra("Report22/Warm", Relatorio, "CP0022BensSimples.pedido", "relatorio22")->Iterations(vezes);
        registra("Report6/PlainReaderAndFormatter", Simples)->Iterations(vezes);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        auto& r = qk::bench::Registro();
        std::printf("\nReport 6 over %d assets, 40%% of them in an aggregation (%zu lines), medians:\n",
                    qk::bench::BensGerados(), gLinhas6);
        if (r.count("relatorio6") && r.count("relatorio22"))
            qk::bench::Compara("report 6 / report 22 (warm, through the client)", r["relatorio6"].mediana / 1000,
                               r["relatorio22"].mediana / 1000, 1.5, false, "ms");
        if (r.count("relatorio6") && r.count("simples"))
            qk::bench::Compara("report 6 / plain reader and formatter", r["relatorio6"].mediana / 1000,
                               r["simples"].mediana / 1000, 30.0, false, "ms");
        if (r.count("relatorio22") && r.count("simples"))
            qk::bench::Compara("report 22 / plain reader and formatter", r["relatorio22"].mediana / 1000,
                               r["simples"].mediana / 1000, 30.0, false, "ms");
        gEmpresa = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_agregados: %s\n", e.what());
        return 1;
    }
    return 0;
}
