// The general asset listing (report 2) over a generated company of 100,000 assets with about
// three transactions each (qk-seed-demo --bens 100000), server side: ImprimirRelatorio of an
// in-process CZTCPGerador, from the call to the finished report file (transport excluded),
// with a layout of the asset, values, account and species groups and one pass over every
// asset. The baseline, measured in the same run, is the shared asset loader's load of the same
// company with the same parameters (CarregaBens), which the report runs first: the ratio tells
// what the listing adds to it. The time per printed line is printed too.
#include "ZTCPGeradorS/data/CargaBens.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"
#include "suite/Servidores.h"
#include "tests/support/ProgramasServidores.h"
#include "tools/RelatoriosDemo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr int kBens = 100000;
constexpr const char* kEmpresa = "DEMO";
constexpr const char* kLayout = "CP0002Bench.rel";

[[noreturn]] void Falha(const std::string& texto)
{
    throw std::runtime_error(texto);
}

// One line per asset: code, description, value base, nature, species, accounting account and
// three values; one line per branch pass and the closing lines.
std::string Layout()
{
    using namespace qk::demo;
    return CabecalhoDemo("Relação Geral de Bens", "Patrimônio", 132) + ItemLayout(505, "codigo", "Código", 1, 1, 11, 16) +
           ItemLayout(504, "descricao", "Descrição", 1, 18, 11, 44) + ItemLayout(500, "base", "VB", 1, 63, 11, 2) +
           ItemLayout(503, "natureza", "N", 1, 66, 11, 1) + ItemLayout(1101, "especie", "Espécie", 1, 68, 11, 6) +
           ItemLayout(301, "conta", "Conta", 1, 75, 11, 12) + ItemValor(1070, "valor", "Valor", 1, 88) +
           ItemValor(1073, "depreciacao", "Depr.", 1, 103) + ItemValor(1083, "residual", "Residual", 1, 118) +
           TextoLayout(1, std::string(130, '-'), 3, 1) + TextoLayout(2, "Fim.", 4, 1);
}

DCP_REL_PARAMETROS Parametros()
{
    DCP_REL_PARAMETROS p{};
    p.DT_CALCULO = MaDeMesAno(12, 2024);
    p.calcul = 1;
    p.valori = 1;
    p.adicao = 1;
    p.lautec = 1;
    p.decret = 1;
    p.coresp = 1;
    p.vlrsoc = 1;
    p.cQuebrarBensPorFilial = 'n';
    return p;
}

// The generated company and its reports folder in a folder of the benchmark's own, with its
// own registry file; the stand-ins registered in this process. The folder goes at the end.
class Empresa {
public:
    Empresa()
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "qkbench-bens-XXXXXX").string();
        if (!::mkdtemp(modelo.data()))
            Falha("mkdtemp");
        pasta_ = modelo;
        ::setenv("QK_REGISTRY", (pasta_ / "registro.txt").c_str(), 1);
        const int codigo = qk::test::ExecutaPrograma(
            QK_SEED_DEMO,
            {(pasta_ / "dados").string(), "--relatorios", (pasta_ / "relatorios").string(), "--bens",
             std::to_string(kBens)},
            std::chrono::minutes(10), {{}, "/dev/null"});
        if (codigo != 0) {
            Limpa();
            Falha("qk-seed-demo terminou com " + std::to_string(codigo));
        }
        std::ofstream(Relatorios() / kLayout, std::ios::binary) << Layout();
        qk::suite::RegistraServidores();
    }
    ~Empresa()
    {
        qk::suite::RemoveServidores();
        Limpa();
    }

    std::filesystem::path Relatorios() const { return pasta_ / "relatorios"; }

private:
    void Limpa()
    {
        std::error_code erro;
        std::filesystem::remove_all(pasta_, erro);
    }

    std::filesystem::path pasta_;
};

Empresa* g_empresa = nullptr;
double g_segundosRelatorio = 0;
double g_segundosCarga = 0;
std::size_t g_linhas = 0;

// The printed report's lines, and the report files removed.
std::size_t LinhasImpressas()
{
    std::size_t linhas = 0;
    for (const auto& entrada : std::filesystem::directory_iterator(g_empresa->Relatorios())) {
        const std::string nome = entrada.path().filename().string();
        if (!nome.starts_with("CPRel"))
            continue;
        if (entrada.path().extension() == ".txt") {
            std::ifstream arquivo(entrada.path(), std::ios::binary);
            std::string linha;
            while (std::getline(arquivo, linha))
                if (linha.find_first_not_of(' ') != std::string::npos)
                    ++linhas;
        }
        std::filesystem::remove(entrada.path());
    }
    return linhas;
}

void RelacaoGeralDeBens(benchmark::State& state)
{
    void* interface = nullptr;
    if (CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface) != S_OK) {
        state.SkipWithError("CZTCPGerador");
        return;
    }
    auto* gerador = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
    DEF_PARAMETROS_DIALOGO dialogo{};
    qk::CopyFixedText(dialogo.sEmpresa, kEmpresa);
    dialogo.hFilial = 1;
    dialogo.hUsuario = 1;
    DEF_RELATORIOS relatorio{};
    relatorio.lCriarArquivo = 1;
    relatorio.hMetodoAcesso = 2;
    qk::CopyFixedText(relatorio.sNomeArquivoADR, kLayout);
    DCP_REL_PARAMETROS filtro = Parametros();
    // No PIS/COFINS credit filter.
    DCP_REL_PESQUISA pesquisa{};
    pesquisa.CRED_PIS_COFINS = 9;
    gerador->SetParametrosPesquisa(&pesquisa);
    double segundos = 0;
    for (auto _ : state) {
        gerador->SetParamFiltroBens(&filtro);
        std::int32_t ok = 0;
        char mensagem[CZTCPGerador::TAM_MSG_ERRO]{};
        const auto inicio = std::chrono::steady_clock::now();
        gerador->ImprimirRelatorio(&dialogo, &relatorio, &ok, mensagem);
        segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        if (ok != 1)
            state.SkipWithError(mensagem);
        state.PauseTiming();
        g_linhas = LinhasImpressas();
        state.ResumeTiming();
    }
    gerador->Release();
    state.counters["linhas"] = static_cast<double>(g_linhas);
    g_segundosRelatorio = segundos / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void CargaDosBens(benchmark::State& state)
{
    const DCP_REL_PARAMETROS parametros = Parametros();
    const std::uint64_t mascara[2] = {0x1F0000000ull, 1};
    RegPesquisaBens pesquisa{};
    pesquisa.CRED_PIS_COFINS = 9;
    double segundos = 0;
    DWORD carregados = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        CCargaBens carga;
        int erro = 0;
        carga.Conecta(&erro, kEmpresa, 1, 0, parametros, &pesquisa, mascara);
        carga.SetDataCalculo(parametros.DT_CALCULO);
        if (!carga.CarregaBens(&erro, &carregados))
            state.SkipWithError(("CarregaBens: " + std::to_string(erro)).c_str());
        benchmark::DoNotOptimize(carga.Bens());
        segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    state.counters["bens"] = carregados;
    g_segundosCarga = segundos / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

BENCHMARK(CargaDosBens)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(RelacaoGeralDeBens)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}   // namespace

int main(int argc, char** argv)
{
    try {
        benchmark::Initialize(&argc, argv);
        Empresa empresa;
        g_empresa = &empresa;
        benchmark::RunSpecifiedBenchmarks();
        if (g_segundosCarga > 0 && g_segundosRelatorio > 0) {
            std::printf("baseline (CarregaBens): %.1f ms; report 2: %.1f ms; ratio %.2f\n", g_segundosCarga * 1000.0,
                        g_segundosRelatorio * 1000.0, g_segundosRelatorio / g_segundosCarga);
            if (g_linhas > 0)
                std::printf("printed lines: %zu; %.2f us per line\n", g_linhas,
                            g_segundosRelatorio * 1e6 / static_cast<double>(g_linhas));
        }
        benchmark::Shutdown();
        g_empresa = nullptr;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_relacao_bens: %s\n", e.what());
        return 1;
    }
}
