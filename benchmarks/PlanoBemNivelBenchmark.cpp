// Report 8 (assets by level of the asset chart) over a generated company of 100,000 asset
// records (qk-seed-demo --bens 100000), three value bases (VO, AD, LT) per asset code, spread
// over 1,000 asset-chart accounts under one title of the accounting chart: the server-side time
// of one whole request, ImprimirRelatorio of a CZTCPGerador in this process with the demo's
// layout CP0008PlanoBens.rel and the values of December 2024 broken by species. Plain: in
// species order, every record listed; grouped (Agrupa): in code order, one line per code with
// its three records summed. The baseline, measured in the same run, is the shared asset
// loader's load of the same records, which any report over them pays.
#include "ZTCPGeradorS/data/CargaBens.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"
#include "suite/Servidores.h"
#include "tests/support/ProgramasServidores.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// QK_BENCH_BENS overrides the number of asset records (a multiple of three), for profiling a
// smaller company.
int Bens()
{
    const char* valor = std::getenv("QK_BENCH_BENS");
    const int n = valor ? std::atoi(valor) : 0;
    return n > 0 ? n : 100000;
}
constexpr int kContas = 1000;
constexpr const char* kEmpresa = "DEMO";

[[noreturn]] void Falha(const std::string& texto)
{
    throw std::runtime_error(texto);
}

void Executa(sqlite3* banco, const std::string& sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(banco, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : "sqlite";
        sqlite3_free(erro);
        Falha(texto);
    }
}

// The generated company, its 1,000 locations and the reports folder, in a folder of the
// benchmark's own with its own registry file; the stand-ins registered in this process.
class Empresa {
public:
    Empresa()
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "qkbench-plano-XXXXXX").string();
        if (!::mkdtemp(modelo.data()))
            Falha("mkdtemp");
        pasta_ = modelo;
        ::setenv("QK_REGISTRY", (pasta_ / "registro.txt").c_str(), 1);
        const int codigo = qk::test::ExecutaPrograma(QK_SEED_DEMO,
                                                     {(pasta_ / "dados").string(), "--relatorios",
                                                      (pasta_ / "relatorios").string(), "--bens", std::to_string(Bens())},
                                                     std::chrono::minutes(10), {{}, "/dev/null"});
        if (codigo != 0) {
            Limpa();
            Falha("qk-seed-demo terminou com " + std::to_string(codigo));
        }
        Contas();
        qk::suite::RegistraServidores();
    }
    ~Empresa()
    {
        qk::suite::RemoveServidores();
        Limpa();
    }

private:
    // Asset-chart accounts 10001 to 11000, each posting to its own analytic account of the
    // accounting chart under the title "1.2.3". Records 3c - 2, 3c - 1 and 3c are the VO, AD
    // and LT records of code c, under account 10001 + c % 1000.
    void Contas()
    {
        sqlite3* banco = nullptr;
        if (sqlite3_open((pasta_ / "dados" / "suite.db").c_str(), &banco) != SQLITE_OK) {
            sqlite3_close(banco);
            Falha("suite.db");
        }
        Executa(banco, "BEGIN");
        for (int k = 0; k < kContas; ++k) {
            const std::string conta = std::to_string(10001 + k);
            const std::string contabil = std::to_string(500001 + k);
            std::string numero = std::to_string(k);
            numero.insert(0, 4 - numero.size(), '0');
            Executa(banco, "INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil, Taxa1, Taxa2) VALUES (" +
                               conta + ", 2147483648, " + contabil + ", 10, 0)");
            Executa(banco, "INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) "
                           "SELECT 'C', " + contabil + ", Id, '1.2.3.9." + numero + "', 'B" + numero + "', 'Bens " +
                               numero + "', 'A' FROM RegContaPlano WHERE Plano = 'C' AND Classificacao = '1.2.3'");
        }
        Executa(banco, "UPDATE RegBem SET CodBem = printf('%06d', (IdBem + 2) / 3), Tipo = ((IdBem - 1) % 3) * 256, "
                       "ContaPatrimonial = 10001 + ((IdBem + 2) / 3) % " + std::to_string(kContas));
        Executa(banco, "COMMIT");
        sqlite3_close(banco);
    }

    void Limpa()
    {
        std::error_code erro;
        std::filesystem::remove_all(pasta_, erro);
    }

    std::filesystem::path pasta_;
};

double g_segundosRelatorio = 0;
double g_segundosAgrupado = 0;
double g_segundosCarga = 0;

DCP_REL_PARAMETROS Parametros(bool agrupado = false)
{
    DCP_REL_PARAMETROS p{};
    p.DT_CALCULO = MaDeMesAno(12, 2024);
    p.calcul = 1;
    p.valori = 1;
    p.adicao = 1;
    p.lautec = 1;
    p.Nivel = 99;
    p.ordem_quebra = 1;
    p.Agrupa = agrupado ? 1 : 0;
    // Plain: species description, code, value base, addition; grouped: the code first.
    const std::array<WORD, 4> ordem = agrupado ? std::array<WORD, 4>{1, 3, 4, 0} : std::array<WORD, 4>{17, 1, 3, 4};
    std::copy(ordem.begin(), ordem.end(), p.mParam_Sort);
    return p;
}

double Media(double segundos, const benchmark::State& state)
{
    return segundos / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// One whole request of report 8, plain or grouped; its mean time.
double Relatorio(benchmark::State& state, bool agrupado)
{
    void* interface = nullptr;
    if (FAILED(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface))) {
        state.SkipWithError("CZTCPGerador");
        return 0;
    }
    auto* gerador = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
    DEF_PARAMETROS_DIALOGO dialogo{};
    qk::CopyFixedText(dialogo.sEmpresa, kEmpresa);
    dialogo.hFilial = 1;
    dialogo.hUsuario = 1;
    DEF_RELATORIOS relatorio{};
    relatorio.hMetodoAcesso = 8;
    relatorio.lCriarArquivo = 1;
    qk::CopyFixedText(relatorio.sNomeArquivoADR, "CP0008PlanoBens.rel");
    std::memcpy(relatorio.sNomeMetodo, "0008", 4);
    DCP_REL_PARAMETROS filtro = Parametros(agrupado);
    DCP_REL_PESQUISA pesquisa{};
    pesquisa.CRED_PIS_COFINS = 9;
    double segundos = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        gerador->SetParamFiltroBens(&filtro);
        gerador->SetParametrosPesquisa(&pesquisa);
        std::int32_t impresso = 0;
        char mensagem[CZTCPGerador::TAM_MSG_ERRO]{};
        gerador->ImprimirRelatorio(&dialogo, &relatorio, &impresso, mensagem);
        segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        if (impresso != 1)
            state.SkipWithError(("not printed: " + std::string(mensagem)).c_str());
        // The printed report goes, as a client's fetch would take it.
        std::filesystem::remove(gerador->Memorias().sArquivoImpresso);
        std::filesystem::remove(gerador->Memorias().sArquivoErroRelatorio);
    }
    gerador->Release();
    return Media(segundos, state);
}

void RelatorioPorConta(benchmark::State& state)
{
    g_segundosRelatorio = Relatorio(state, false);
}

void RelatorioAgrupado(benchmark::State& state)
{
    g_segundosAgrupado = Relatorio(state, true);
}

void CargaDosBens(benchmark::State& state)
{
    const DCP_REL_PARAMETROS parametros = Parametros();
    RegPesquisaBens pesquisa{};
    pesquisa.CRED_PIS_COFINS = 9;
    double segundos = 0;
    DWORD carregados = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        CCargaBens carga;
        int erro = 0;
        carga.Conecta(&erro, kEmpresa, 1, 0, parametros, &pesquisa, nullptr);
        carga.SetDataCalculo(parametros.DT_CALCULO);
        if (!carga.CarregaBens(&erro, &carregados))
            state.SkipWithError(("CarregaBens: " + std::to_string(erro)).c_str());
        segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
    state.counters["bens"] = carregados;
    g_segundosCarga = Media(segundos, state);
}

// Three repetitions: the first of the process also pays the stand-ins' reads of the tables
// they keep while the data are unchanged (once per data version); the figures printed at the
// end are the last repetition's, what a running server gives for the next request.
BENCHMARK(CargaDosBens)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(RelatorioPorConta)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(RelatorioAgrupado)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

}   // namespace

int main(int argc, char** argv)
{
    try {
        benchmark::Initialize(&argc, argv);
        Empresa empresa;
        benchmark::RunSpecifiedBenchmarks();
        if (g_segundosCarga > 0 && g_segundosRelatorio > 0)
            std::printf("baseline (the loader's load of the assets): %.1f ms; report 8: %.1f ms; ratio %.2f\n",
                        g_segundosCarga * 1000.0, g_segundosRelatorio * 1000.0, g_segundosRelatorio / g_segundosCarga);
        if (g_segundosCarga > 0 && g_segundosAgrupado > 0)
            std::printf("baseline (the loader's load of the assets): %.1f ms; report 8 grouped: %.1f ms; ratio %.2f\n",
                        g_segundosCarga * 1000.0, g_segundosAgrupado * 1000.0, g_segundosAgrupado / g_segundosCarga);
        benchmark::Shutdown();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_plano_bem_nivel: %s\n", e.what());
        return 1;
    }
}
