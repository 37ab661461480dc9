// Report 14 (assets by account in foreign currency) over a generated company of 100,000 assets
// (qk-seed-demo --bens 100000, about 300,000 transactions) in five currencies: the dollar and
// the euro of the demo and three more series of the same days. The server-side time of one
// whole request, ImprimirRelatorio of a CZTCPGerador in this process with the demo's layout
// CP0014Moedas.rel, the values of December 2024 by species and every movement of 2015 to 2024
// of every kind, so that each asset with a movement is listed with its movement lines. The
// baseline, measured in the same run, is the shared asset loader's load of the same assets,
// which any report over them pays.
#include "ZTCPGeradorS/data/CargaBens.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"
#include "suite/Servidores.h"
#include "tests/support/ProgramasServidores.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// QK_BENCH_BENS overrides the number of assets, for profiling a smaller company.
int Bens()
{
    const char* valor = std::getenv("QK_BENCH_BENS");
    return valor ? std::atoi(valor) : 100000;
}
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

// The generated company with its five currencies and the reports folder, in a folder of the
// benchmark's own with its own registry file; the stand-ins registered in this process.
class Empresa {
public:
    Empresa()
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "qkbench-moedas-XXXXXX").string();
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
        Moedas();
        qk::suite::RegistraServidores();
    }
    ~Empresa()
    {
        qk::suite::RemoveServidores();
        Limpa();
    }

private:
    // Three more currencies from the dollar's days: the pound, the yen and the peso.
    void Moedas()
    {
        sqlite3* banco = nullptr;
        if (sqlite3_open((pasta_ / "dados" / "suite.db").c_str(), &banco) != SQLITE_OK) {
            sqlite3_close(banco);
            Falha("suite.db");
        }
        Executa(banco, "INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) "
                       "SELECT 'LIBRA', Dia, Valor * 3 / 2 FROM ValorIndiceMoeda WHERE Indice = 'DOLAR'; "
                       "INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) "
                       "SELECT 'IENE', Dia, Valor / 150 FROM ValorIndiceMoeda WHERE Indice = 'DOLAR'; "
                       "INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) "
                       "SELECT 'PESO', Dia, Valor / 20 FROM ValorIndiceMoeda WHERE Indice = 'DOLAR'");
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
double g_segundosCarga = 0;

void Nome(std::uint8_t (&campo)[50], const char* nome)
{
    std::memset(campo, 0, sizeof campo);
    std::memcpy(campo, nome, std::strlen(nome));
}

DCP_REL_PARAMETROS Parametros()
{
    DCP_REL_PARAMETROS p{};
    p.DT_CALCULO = MaDeMesAno(12, 2024);
    p.calcul = 1;
    p.valori = 1;
    p.adicao = 1;
    p.Nivel = 99;
    p.ordem_quebra = 1;
    p.mParam_Sort[0] = 17;   // species description
    p.mParam_Sort[1] = 1;    // code
    p.mParam_Sort[2] = 3;    // value base
    p.mParam_Sort[3] = 4;    // addition
    p.datinit = MaParaDma(1, MaDeMesAno(1, 2015));
    p.datfimt = MaParaDma(31, MaDeMesAno(12, 2024));
    p.bemvto = p.bemvpa = p.bembto = p.bembpa = p.bemtra = p.bemdes = p.bemagl = 1;
    p.iQtdMoedas = 5;
    Nome(p.moeda1, "DOLAR");
    Nome(p.moeda2, "EURO");
    Nome(p.moeda3, "LIBRA");
    Nome(p.moeda4, "IENE");
    Nome(p.moeda5, "PESO");
    return p;
}

double Media(double segundos, const benchmark::State& state)
{
    return segundos / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void RelatorioEmMoedas(benchmark::State& state)
{
    void* interface = nullptr;
    if (FAILED(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface))) {
        state.SkipWithError("CZTCPGerador");
        return;
    }
    auto* gerador = static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface));
    DEF_PARAMETROS_DIALOGO dialogo{};
    qk::CopyFixedText(dialogo.sEmpresa, kEmpresa);
    dialogo.hFilial = 1;
    dialogo.hUsuario = 1;
    DEF_RELATORIOS relatorio{};
    relatorio.hMetodoAcesso = 14;
    relatorio.lCriarArquivo = 1;
    qk::CopyFixedText(relatorio.sNomeArquivoADR, "CP0014Moedas.rel");
    std::memcpy(relatorio.sNomeMetodo, "0014", 4);
    DCP_REL_PARAMETROS filtro = Parametros();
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
        // The printed report goes, as a client's fetch would take it; QK_BENCH_SAIDA names a
        // file that keeps a copy (to compare the pages of two builds).
        if (const char* saida = std::getenv("QK_BENCH_SAIDA"))
            std::filesystem::copy_file(gerador->Memorias().sArquivoImpresso, saida,
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(gerador->Memorias().sArquivoImpresso);
        std::filesystem::remove(gerador->Memorias().sArquivoErroRelatorio);
    }
    gerador->Release();
    g_segundosRelatorio = Media(segundos, state);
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
BENCHMARK(RelatorioEmMoedas)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}   // namespace

int main(int argc, char** argv)
{
    try {
        benchmark::Initialize(&argc, argv);
        Empresa empresa;
        benchmark::RunSpecifiedBenchmarks();
        if (g_segundosCarga > 0 && g_segundosRelatorio > 0)
            std::printf("baseline (the loader's load of the assets): %.1f ms; report 14: %.1f ms; ratio %.2f\n",
                        g_segundosCarga * 1000.0, g_segundosRelatorio * 1000.0, g_segundosRelatorio / g_segundosCarga);
        benchmark::Shutdown();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_conta_bem_me: %s\n", e.what());
        return 1;
    }
}
