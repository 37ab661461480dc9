// The shared asset loader over a generated company of 100,000 assets and about 300,000
// transactions (qk-seed-demo --bens 100000), in the user's order with a description key
// (species description, code, value type, addition): the time of CarregaBens, from the
// loader's construction to its sorted records. The baseline, measured in the same run, is
// what any load pays the suite's servers: the bulk reads of the asset-list records (asset
// server slots 145 and 146) and of the transaction summaries (transactions server slots 45,
// 44 and 46), with nothing filed, judged or sorted, once the stand-ins have read the
// company's tables (that first read, which the first load of a run pays, is printed apart).
// Both allocate their arrays afresh on every run, as a report does, and in the same memory
// (the loader's array type, task memory): on machines where the first touch of memory is
// slow that cost is in both.
#include "ZTCPGeradorS/data/CargaBens.h"
#include "ZTCPGeradorS/data/ZTCPMapSort.h"
#include "framework/DiaMesAno.h"
#include "platform/com/CreateServer.h"
#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"
#include "suite/Servidores.h"
#include "tests/support/ProgramasServidores.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBens = 100000;
constexpr const char* kEmpresa = "DEMO";

[[noreturn]] void Falha(const std::string& texto)
{
    throw std::runtime_error(texto);
}

// The generated company in a folder of the benchmark's own, with its own registry file; the
// stand-ins registered in this process. The folder goes at the end.
class Empresa {
public:
    Empresa()
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "qkbench-carga-XXXXXX").string();
        if (!::mkdtemp(modelo.data()))
            Falha("mkdtemp");
        pasta_ = modelo;
        ::setenv("QK_REGISTRY", (pasta_ / "registro.txt").c_str(), 1);
        const int codigo = qk::test::ExecutaPrograma(
            QK_SEED_DEMO, {(pasta_ / "dados").string(), "--bens", std::to_string(kBens)}, std::chrono::minutes(10),
            {{}, "/dev/null"});
        if (codigo != 0) {
            Limpa();
            Falha("qk-seed-demo terminou com " + std::to_string(codigo));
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

Empresa* g_empresa = nullptr;
double g_segundosCarga = 0;
double g_segundosBase = 0;
// The first read of the company by the asset server stand-in, which keeps the asset records
// it read until the data change: the first load of the run pays it.
double g_primeiraLeitura = -1;   // seconds

DCP_REL_PARAMETROS Parametros()
{
    DCP_REL_PARAMETROS p{};
    p.DT_CALCULO = MaDeMesAno(12, 2024);
    p.mParam_Sort[0] = eTipoSortBem::eDescricaoEspecie;
    p.mParam_Sort[1] = eTipoSortBem::eCodigo;
    p.mParam_Sort[2] = eTipoSortBem::eTipoValor;
    p.mParam_Sort[3] = eTipoSortBem::eAdicao;
    return p;
}

void CarregaBens(benchmark::State& state)
{
    const DCP_REL_PARAMETROS parametros = Parametros();
    RegPesquisaBens pesquisa{};
    pesquisa.CRED_PIS_COFINS = 9;
    DWORD carregados = 0;
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        CCargaBens carga;
        int erro = 0;
        if (!carga.Conecta(&erro, kEmpresa, 1, 0, parametros, &pesquisa, nullptr))
            state.SkipWithError(("Conecta: " + std::to_string(erro)).c_str());
        carga.SetDataCalculo(parametros.DT_CALCULO);
        if (!carga.CarregaBens(&erro, &carregados))
            state.SkipWithError(("CarregaBens: " + std::to_string(erro)).c_str());
        benchmark::DoNotOptimize(carga.Bens());
        segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    state.counters["bens"] = carregados;
    g_segundosCarga = segundos / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void LeituraDosServidores(benchmark::State& state)
{
    qk::com::ComPtr<IBens> bens;
    qk::com::ComPtr<ITransacoes> transacoes;
    if (FAILED(qk::com::CreateServer(CLSID_Bens, bens)) || FAILED(qk::com::CreateServer(CLSID_Transacoes, transacoes))) {
        state.SkipWithError("servidores");
        return;
    }
    const qk::Bstr empresa(kEmpresa);
    bens->Abre(empresa, 1, 0);
    transacoes->Abre(empresa, 1, 0);
    double segundos = 0;
    DWORD resumosLidos = 0;
    auto leitura = [&] {
        DWORD n = 0;
        bens->QuantidadeLista(&n);
        CCargaBens::ArrayBens lista(n);
        bens->LeLista(n, lista.data());
        transacoes->PreparaResumos();
        RegTransacaoCompleto* resumos = nullptr;
        transacoes->LeResumos(&resumosLidos, &resumos);
        benchmark::DoNotOptimize(resumos);
        CoTaskMemFree(resumos);
        transacoes->EncerraResumos();
    };
    // The first read of the run, untimed by the benchmark: the stand-ins read the tables.
    const auto primeira = std::chrono::steady_clock::now();
    leitura();
    g_primeiraLeitura = std::chrono::duration<double>(std::chrono::steady_clock::now() - primeira).count();
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        leitura();
        segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    state.counters["resumos"] = resumosLidos;
    g_segundosBase = segundos / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

BENCHMARK(LeituraDosServidores)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(CarregaBens)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}   // namespace

int main(int argc, char** argv)
{
    try {
        benchmark::Initialize(&argc, argv);
        Empresa empresa;
        g_empresa = &empresa;
        benchmark::RunSpecifiedBenchmarks();
        if (g_primeiraLeitura >= 0)
            std::printf("first bulk read of the run (the stand-ins read the company's tables): %.1f ms\n",
                        g_primeiraLeitura * 1000.0);
        if (g_segundosBase > 0 && g_segundosCarga > 0)
            std::printf("baseline (bulk reads of the servers): %.1f ms; CarregaBens: %.1f ms; ratio %.2f\n",
                        g_segundosBase * 1000.0, g_segundosCarga * 1000.0, g_segundosCarga / g_segundosBase);
        benchmark::Shutdown();
        g_empresa = nullptr;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_carga_bens: %s\n", qk::platform::Latin1ToUtf8(e.what()).c_str());
        return 1;
    }
}
