// The audit with its three boxes checked over a generated company of 100,000 asset records
// and about 300,000 transactions (qk-seed-demo --bens 100000): the time of one run of
// CExecucaoAuditoria::Executa, from the loads to the closed report (the viewer not started).
// The baseline, measured in the same run, is the two loads alone (CarregaTransacoes and
// CarregaBens), which every run pays before its first check. Target: under 5 s a run.
#include "ZTCPAuditoria/ExecucaoAuditoria.h"
#include "platform/win/Hooks.h"
#include "suite/Servidores.h"
#include "tests/support/ProgramasServidores.h"
#include "framework/QKRegistry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBens = 100000;

class Empresa {
public:
    Empresa()
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "qkbench-auditoria-XXXXXX").string();
        if (!::mkdtemp(modelo.data()))
            throw std::runtime_error("mkdtemp");
        pasta_ = modelo;
        ::setenv("QK_REGISTRY", (pasta_ / "registro.txt").c_str(), 1);
        const int codigo = qk::test::ExecutaPrograma(
            QK_SEED_DEMO,
            {(pasta_ / "dados").string(), "--bens", std::to_string(kBens), "--relatorios", (pasta_ / "rel").string()},
            std::chrono::minutes(10), {{}, "/dev/null"});
        if (codigo != 0) {
            Limpa();
            throw std::runtime_error("qk-seed-demo terminou com " + std::to_string(codigo));
        }
        qk::suite::RegistraServidores();
    }
    ~Empresa()
    {
        qk::suite::RemoveServidores();
        Limpa();
    }

private:
    void Limpa()
    {
        std::error_code erro;
        std::filesystem::remove_all(pasta_, erro);
    }
    std::filesystem::path pasta_;
};

double g_segundosBase = 0;
double g_segundosAuditoria = 0;

double Media(double segundos, const benchmark::State& state)
{
    return segundos / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void Cargas(benchmark::State& state)
{
    CAuditoria auditoria("DEMO", 1, 0);
    auditoria.CriaInterfaces();
    auditoria.CarregaBens();   // the stand-ins read the tables once, untimed
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        auditoria.CarregaTransacoes();
        auditoria.CarregaBens();
        segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    state.counters["bens"] = static_cast<double>(auditoria.MapaBens().Quantidade());
    state.counters["transacoes"] = static_cast<double>(auditoria.MapaTransacoes().QuantidadeCopias());
    g_segundosBase = Media(segundos, state);
}

void Auditoria(benchmark::State& state)
{
    CAuditoria auditoria("DEMO", 1, 0);
    auditoria.CriaInterfaces();
    auditoria.SelecionaIndice();
    auditoria.CarregaBens();
    CExecucaoAuditoria execucao(auditoria);
    execucao.DefineVisualizador({});
    OpcoesAuditoria opcoes;
    opcoes.implantacao = opcoes.transacoes = opcoes.natureza = true;
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        if (!execucao.Executa(opcoes, nullptr))
            state.SkipWithError("Executa");
        segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    g_segundosAuditoria = Media(segundos, state);
}

BENCHMARK(Cargas)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Auditoria)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}   // namespace

int main(int argc, char** argv)
{
    try {
        benchmark::Initialize(&argc, argv);
        // Boxes of the run (an index message, if any) go nowhere.
        qk::platform::SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return IDOK; });
        Empresa empresa;
        benchmark::RunSpecifiedBenchmarks();
        if (g_segundosBase > 0 && g_segundosAuditoria > 0)
            std::printf("baseline (the two loads): %.1f ms; audit with three boxes: %.1f ms; ratio %.2f; "
                        "target: under 5000 ms\n",
                        g_segundosBase * 1000.0, g_segundosAuditoria * 1000.0, g_segundosAuditoria / g_segundosBase);
        benchmark::Shutdown();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_auditoria: %s\n", qk::platform::Latin1ToUtf8(e.what()).c_str());
        return 1;
    }
}
