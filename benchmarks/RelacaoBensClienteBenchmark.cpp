// The general asset listing (report 2) of a generated company (qk-seed-demo --bens N; N is
// QK_BENCH_BENS, 100,000 by default) asked as qk-relatorio asks it: the demo's request file
// CP0002Bens.pedido sent to the report server program, the printed report streamed back to
// the client and written to a file.
// - Warm: the server of the request before serves it (the run's first request is not counted).
// - Cold: the server is ended before each request, which so starts it.
// The baseline, measured in the same run, is a plain program's work over the same data: the
// same rows (the assets, their transactions and December 2024's calculated values) read
// through the SQLite C API, the assets sorted by code, and as many 132-column lines as the
// report printed written with snprintf into a file. The closing table gives each ratio; the
// report server's peak and resident memory after the warm requests are printed too.
// QK_BENCH_LIMITE_MB sets the limit of what the server keeps (the registry's LimiteTabelasMB);
// QK_BENCH_SAIDA names a file that keeps a copy of the last printed report.
#include "benchmarks/Comparacao.h"
#include "benchmarks/EmpresaDemo.h"
#include "benchmarks/TempoEtapas.h"
#include "platform/registry/Registry.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using qk::bench::Falha;

qk::bench::EmpresaDemo* gEmpresa = nullptr;
std::size_t gLinhas = 0;   // the printed report's lines

// One request of report 2 through the server, its report written to a file.
bool Pede(benchmark::State& state, std::size_t& linhas, qk::bench::TempoEtapas* etapas = nullptr)
{
    return qk::bench::PedeArquivo(state, *gEmpresa, "CP0002Bens.pedido", linhas, etapas);
}

void PeloCliente(benchmark::State& state, bool frio, const char* nome)
{
    std::size_t linhas = 0;
    if (!frio && !Pede(state, linhas))   // the server started and its tables read once
        return;
    qk::bench::TempoEtapas etapas;
    // Warm, the one server's CPU time over the requests, beside their wall time.
    const std::vector<pid_t> servidor = frio ? std::vector<pid_t>{} : gEmpresa->Geradores();
    const auto cpuServidor = [&] { return servidor.size() == 1 ? qk::bench::CpuDoProcesso(servidor[0]) : 0.0; };
    const double cpuAntes = cpuServidor();
    qk::bench::Amostras amostras(state, nome);
    for (auto _ : state) {
        if (frio)
            gEmpresa->EncerraGerador();
        amostras.Inicio();
        if (!Pede(state, linhas, &etapas))
            break;
        amostras.Fim();
    }
    gLinhas = linhas;
    state.counters["linhas"] = static_cast<double>(linhas);
    etapas.Contadores(state);
    if (servidor.size() == 1 && state.iterations() > 0)
        state.counters["cpu_servidor_ms"] =
            (cpuServidor() - cpuAntes) * 1000 / static_cast<double>(state.iterations());
}

// ---- The plain reader and formatter -------------------------------------------------------

struct Bem {
    std::int64_t id = 0;
    std::string codigo;
    std::string descricao;
    std::int64_t especie = 0;
    std::int64_t conta = 0;
    std::int64_t tipo = 0;
    double movimento = 0;   // the sum of its transactions' values
    std::int64_t valores[3] = {};
};

void Prepara(sqlite3* banco, const char* sql, sqlite3_stmt*& comando)
{
    if (sqlite3_prepare_v2(banco, sql, -1, &comando, nullptr) != SQLITE_OK)
        Falha(std::string("SQL: ") + sqlite3_errmsg(banco));
}

std::string Texto(sqlite3_stmt* comando, int coluna)
{
    const auto* texto = sqlite3_column_text(comando, coluna);
    return texto ? reinterpret_cast<const char*>(texto) : "";
}

void Simples(benchmark::State& state)
{
    if (gLinhas == 0) {
        state.SkipWithError("no report's line count yet");
        return;
    }
    qk::bench::Amostras amostras(state, "simples");
    for (auto _ : state) {
        amostras.Inicio();
        sqlite3* banco = nullptr;
        if (sqlite3_open_v2(gEmpresa->Banco().c_str(), &banco, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            Falha("suite.db");
        std::vector<Bem> bens;
        std::vector<std::size_t> posicao;   // by id
        sqlite3_stmt* comando = nullptr;
        Prepara(banco, "SELECT rowid, CodBem, Descricao, Especie, ContaPatrimonial, Tipo FROM RegBem", comando);
        while (sqlite3_step(comando) == SQLITE_ROW) {
            Bem bem;
            bem.id = sqlite3_column_int64(comando, 0);
            bem.codigo = Texto(comando, 1);
            bem.descricao = Texto(comando, 2);
            bem.especie = sqlite3_column_int64(comando, 3);
            bem.conta = sqlite3_column_int64(comando, 4);
            bem.tipo = sqlite3_column_int64(comando, 5);
            if (bem.id >= 0 && static_cast<std::size_t>(bem.id) < 100'000'000) {
                if (posicao.size() <= static_cast<std::size_t>(bem.id))
                    posicao.resize(static_cast<std::size_t>(bem.id) + 1, SIZE_MAX);
                posicao[static_cast<std::size_t>(bem.id)] = bens.size();
            }
            bens.push_back(std::move(bem));
        }
        sqlite3_finalize(comando);
        const auto doId = [&](std::int64_t id) -> Bem* {
            return id >= 0 && static_cast<std::size_t>(id) < posicao.size() && posicao[id] != SIZE_MAX
                       ? &bens[posicao[id]]
                       : nullptr;
        };
        Prepara(banco, "SELECT IdBem, Var1511 FROM RegTransacao", comando);
        while (sqlite3_step(comando) == SQLITE_ROW)
            if (Bem* bem = doId(sqlite3_column_int64(comando, 0)))
                bem->movimento += sqlite3_column_double(comando, 1);
        sqlite3_finalize(comando);
        Prepara(banco,
                "SELECT IdBem, Var1070, Var1073, Var1075 FROM RegValoresCalculados "
                "WHERE Mes = (SELECT max(Mes) FROM RegValoresCalculados)",
                comando);
        while (sqlite3_step(comando) == SQLITE_ROW)
            if (Bem* bem = doId(sqlite3_column_int64(comando, 0)))
                for (int i = 0; i < 3; ++i)
                    bem->valores[i] = sqlite3_column_int64(comando, i + 1);
        sqlite3_finalize(comando);
        sqlite3_close(banco);
        std::sort(bens.begin(), bens.end(), [](const Bem& a, const Bem& b) { return a.codigo < b.codigo; });

        std::FILE* arquivo = std::fopen((gEmpresa->Pasta() / "simples.txt").c_str(), "wb");
        if (!arquivo)
            Falha("simples.txt");
        char linha[160];
        for (std::size_t i = 0; i < gLinhas; ++i) {
            const Bem& b = bens[i % bens.size()];
            const int n = std::snprintf(linha, sizeof linha, "%-16.16s %-44.44s %2lld %1lld %6lld %12lld %14.2f %14.2f %14.2f",
                                        b.codigo.c_str(), b.descricao.c_str(), static_cast<long long>(b.tipo),
                                        static_cast<long long>(b.tipo % 10), static_cast<long long>(b.especie),
                                        static_cast<long long>(b.conta), static_cast<double>(b.valores[0]) / 10000,
                                        static_cast<double>(b.valores[1]) / 10000 + b.movimento,
                                        static_cast<double>(b.valores[2]) / 10000);
            std::fprintf(arquivo, "%-132.*s\n", std::max(0, std::min(n, 132)), linha);
        }
        std::fclose(arquivo);
        amostras.Fim();
    }
}

// The resident and peak memory of the report server now (kB), from /proc.
std::pair<long, long> MemoriaDoServidor()
{
    const auto pids = gEmpresa->Geradores();
    if (pids.empty())
        return {0, 0};
    std::ifstream status("/proc/" + std::to_string(pids.front()) + "/status");
    long residente = 0;
    long pico = 0;
    for (std::string linha; std::getline(status, linha);) {
        if (linha.rfind("VmRSS:", 0) == 0)
            residente = std::atol(linha.c_str() + 6);
        else if (linha.rfind("VmHWM:", 0) == 0)
            pico = std::atol(linha.c_str() + 6);
    }
    return {residente, pico};
}

std::pair<long, long> gMemoria;

void MedeMemoria(benchmark::State& state)
{
    for (auto _ : state)
        gMemoria = MemoriaDoServidor();
    state.counters["rss_kb"] = static_cast<double>(gMemoria.first);
    state.counters["pico_kb"] = static_cast<double>(gMemoria.second);
}

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        qk::bench::EmpresaDemo empresa([](sqlite3*) {}, {"--bens", std::to_string(qk::bench::BensGerados())});
        gEmpresa = &empresa;
        if (const char* limite = std::getenv("QK_BENCH_LIMITE_MB")) {
            HKEY chave = nullptr;
            const DWORD megabytes = static_cast<DWORD>(std::atol(limite));
            if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Suite", 0, nullptr, 0, KEY_WRITE, nullptr,
                               &chave, nullptr) != ERROR_SUCCESS ||
                RegSetValueEx(chave, "LimiteTabelasMB", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&megabytes),
                              sizeof megabytes) != ERROR_SUCCESS)
                Falha("LimiteTabelasMB");
            RegCloseKey(chave);
        }
        const auto registra = [](const char* nome, auto&&... args) {
            return benchmark::RegisterBenchmark(nome, args...)->UseManualTime()->Unit(benchmark::kMillisecond);
        };
        // Medians of a few requests each (a large company's take seconds to a minute).
        const int vezes = qk::bench::BensGerados() > 200000 ? 1 : 5;
        registra("Report2/Warm", PeloCliente, false, "quente")->Iterations(vezes);
        benchmark::RegisterBenchmark("Report2/ServerMemoryAfterWarm", MedeMemoria)->Iterations(1);
        registra("Report2/PlainReaderAndFormatter", Simples)->Iterations(vezes);
        registra("Report2/Cold", PeloCliente, true, "frio")->Iterations(vezes);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        auto& r = qk::bench::Registro();
        std::printf("\nReport 2 over %d assets (%zu lines), medians against the baseline measured in this run:\n",
                    qk::bench::BensGerados(), gLinhas);
        if (r.count("quente") && r.count("simples"))
            qk::bench::Compara("warm request through the client / plain reader and formatter",
                               r["quente"].mediana / 1000, r["simples"].mediana / 1000, 1.3, false, "ms");
        if (r.count("frio") && r.count("simples"))
            qk::bench::Compara("cold request through the client / plain reader and formatter",
                               r["frio"].mediana / 1000, r["simples"].mediana / 1000, 2.0, false, "ms");
        if (gMemoria.first > 0)
            std::printf("report server after the warm requests: peak %.0f MB, resident %.0f MB\n",
                        static_cast<double>(gMemoria.second) / 1024, static_cast<double>(gMemoria.first) / 1024);
        if (const char* saida = std::getenv("QK_BENCH_SAIDA"))
            std::filesystem::copy_file(empresa.Pasta() / "relatorio.txt", saida,
                                       std::filesystem::copy_options::overwrite_existing);
        gEmpresa = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_relacao_bens_cliente: %s\n", e.what());
        return 1;
    }
    return 0;
}
