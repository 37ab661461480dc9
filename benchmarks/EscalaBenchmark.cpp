// How the cost of every demo request grows with the company: each request file of the demo
// (demo/relatorios/*.pedido) asked of the report server program as qk-relatorio asks it, over
// generated companies of two sizes (qk-seed-demo --bens N), by default 100,000 and 999,999
// assets. QK_BENCH_TAMANHOS sets the sizes ("2000,20000" for a quick run; one to 999,999 each);
// QK_BENCH_EMPRESAS, a comma-separated list of folders of companies seeded before (each with
// dados/ and relatorios/, as `qk-seed-demo DIR/dados --relatorios DIR/relatorios --bens N`
// makes them), one per size in the same order, copies those instead of seeding (a company of
// a million assets takes some two minutes and 3.5 GB to seed).
//
// Each request is measured at both sizes, one after the other, before the next request. Per
// size and request, a report server of its own (started by the species listing) serves
// the request once (not counted: the server reads its tables) and then QK_BENCH_VEZES times
// (2 by default), warm; the median is the request's time, and the server's peak memory
// (VmHWM) after them its peak. The posting request CP0032Contabilizacao, which changes the
// company's data, goes last. The baseline, measured in the same run, is a plain program that
// reads the rows the request reads through the SQLite C API (every column of every row of
// the tables the report reads, the month's calculated values alone, one asset's rows for the
// card), and does nothing else with them.
//
// The closing table gives per request the time and the server's peak at both sizes, the ratio
// of the times (target: at most 11 for 100,000 to 999,999 assets, that is no request grows
// faster than its data; scaled by the ratio of the sizes for others), and the baseline at both.
#include "benchmarks/Comparacao.h"
#include "benchmarks/EmpresaDemo.h"
#include "benchmarks/EmpresaContas.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qk::bench::Falha;

// The sizes of the run and the folders to copy (empty: seeded).
std::vector<int> gTamanhos;
std::vector<std::string> gOrigens;

std::vector<std::string> Lista(const char* texto)
{
    std::vector<std::string> itens;
    if (!texto)
        return itens;
    std::stringstream fluxo(texto);
    for (std::string item; std::getline(fluxo, item, ',');)
        if (!item.empty())
            itens.push_back(item);
    return itens;
}

void LeConfiguracao()
{
    for (const std::string& item : Lista(std::getenv("QK_BENCH_TAMANHOS"))) {
        const int n = std::atoi(item.c_str());
        if (n >= 1 && n <= 999999)
            gTamanhos.push_back(n);
    }
    if (gTamanhos.size() != 2)
        gTamanhos = {100000, 999999};
    gOrigens = Lista(std::getenv("QK_BENCH_EMPRESAS"));
    if (gOrigens.size() != gTamanhos.size())
        gOrigens.assign(gTamanhos.size(), std::string());
}

int Vezes()
{
    const char* valor = std::getenv("QK_BENCH_VEZES");
    const int n = valor ? std::atoi(valor) : 2;
    return n >= 1 && n <= 50 ? n : 2;
}

// The companies of the run, one per size, made when first used and kept to the end: the two
// sizes of a request are measured one after the other, so that a change in the machine's load
// during the run weighs on both (at 100,000 and 999,999 assets they take 4 GB of disk
// together).
std::vector<std::unique_ptr<qk::bench::EmpresaDemo>> gEmpresas;

qk::bench::EmpresaDemo& Empresa(std::size_t indice)
{
    gEmpresas.resize(gTamanhos.size());
    std::unique_ptr<qk::bench::EmpresaDemo>& empresa = gEmpresas[indice];
    if (!empresa)
        empresa = std::make_unique<qk::bench::EmpresaDemo>(
            [](sqlite3*) {}, std::vector<std::string>{"--bens", std::to_string(gTamanhos[indice])},
            std::filesystem::path(gOrigens[indice]));
    empresa->Ativa();
    return *empresa;
}

// The demo's request files, by name, the posting one last.
std::vector<std::string> Pedidos(const qk::bench::EmpresaDemo& empresa)
{
    std::vector<std::string> nomes;
    for (const auto& entrada : std::filesystem::directory_iterator(empresa.Relatorios()))
        if (entrada.path().extension() == ".pedido")
            nomes.push_back(entrada.path().stem().string());
    std::sort(nomes.begin(), nomes.end(), [](const std::string& a, const std::string& b) {
        const bool postaA = a == "CP0032Contabilizacao";
        const bool postaB = b == "CP0032Contabilizacao";
        return postaA != postaB ? postaB : a < b;
    });
    return nomes;
}

// ---- What each size measured ------------------------------------------------------------------

struct Medida {
    double segundos = -1;   // median of the warm requests
    long picoKb = 0;        // the server's VmHWM
    double linhas = 0;
    double base = -1;       // the plain reader's seconds
    std::string erro;
};
std::map<std::string, std::map<int, Medida>> gMedidas;   // request -> size -> figures
std::vector<std::string> gOrdem;                          // the requests in the order run

void Pedido(benchmark::State& state, std::size_t indice, std::string nome)
{
    Medida& medida = gMedidas[nome][gTamanhos[indice]];
    try {
        qk::bench::EmpresaDemo& empresa = Empresa(indice);
        const std::string arquivo = nome + ".pedido";
        empresa.EncerraGerador();
        std::size_t linhas = 0;
        if (!qk::bench::PedeArquivo(state, empresa, "CP0003Especies.pedido", linhas) ||
            !qk::bench::PedeArquivo(state, empresa, arquivo.c_str(), linhas)) {
            medida.erro = "not printed";
            return;
        }
        qk::bench::Amostras amostras(state, nome + "@" + std::to_string(gTamanhos[indice]));
        std::vector<double> tempos;
        for (auto _ : state) {
            const auto inicio = std::chrono::steady_clock::now();
            amostras.Inicio();
            if (!qk::bench::PedeArquivo(state, empresa, arquivo.c_str(), linhas)) {
                medida.erro = "not printed";
                return;
            }
            amostras.Fim();
            tempos.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
        }
        std::sort(tempos.begin(), tempos.end());
        medida.segundos = tempos.empty() ? -1 : tempos[tempos.size() / 2];
        medida.picoKb = empresa.PicoDoGerador();
        medida.linhas = static_cast<double>(linhas);
        empresa.EncerraGerador();
        state.counters["linhas"] = medida.linhas;
        state.counters["pico_mb"] = static_cast<double>(medida.picoKb) / 1024;
    } catch (const std::exception& e) {
        medida.erro = e.what();
        state.SkipWithError(e.what());
    }
}

// ---- The plain reader -------------------------------------------------------------------------

// December 2024, the month of the demo's requests, as a month number.
constexpr int kDezembro2024 = qk::bench::kJaneiro2024 + 11;

// The queries of the rows a report reads, by its report number.
std::vector<std::string> ConsultasDo(int relatorio)
{
    const std::string bens = "SELECT * FROM RegBem";
    const std::string transacoes = "SELECT * FROM RegTransacao";
    const std::string valores = "SELECT * FROM RegValoresCalculados WHERE Mes = " + std::to_string(kDezembro2024);
    const std::string contas = "SELECT * FROM RegContaPatrimonial; SELECT * FROM RegContaPlano";
    const std::string movimento = "SELECT * FROM RegMovimentoBem; SELECT * FROM RegCalculoBem; SELECT * FROM RegCalculoMensal";
    switch (relatorio) {
    case 2: case 8: case 9: case 10: case 11: case 12: case 14: case 15: case 16: case 17: case 18:
        return {bens, transacoes, valores, contas};
    case 6: case 22: case 38:
        return {bens, valores, contas};
    case 3: return {"SELECT * FROM RegEspecie"};
    case 4: case 5: return {"SELECT * FROM ItemPlantaLocal", "SELECT * FROM RegRequerente"};
    case 7: case 35: return {contas, "SELECT * FROM RegVinculoContabil"};
    case 13: case 23: case 31: case 27: case 28: case 30: case 20: case 21:
        return {movimento, transacoes, contas};
    case 19:
        return {"SELECT * FROM RegBem WHERE CodBem = '0102-000041'",
                "SELECT * FROM RegTransacao WHERE IdBem IN (SELECT IdBem FROM RegBem WHERE CodBem = '0102-000041')",
                "SELECT * FROM RegValoresCalculados WHERE IdBem IN (SELECT IdBem FROM RegBem WHERE CodBem = '0102-000041')"};
    case 24: case 25: case 26: return {"SELECT * FROM RegInventario", bens};
    case 29: return {"SELECT * FROM RegLocalizacao", "SELECT * FROM RegMunicipio"};
    case 32: return {movimento, contas, "SELECT * FROM RegIntegracaoContabil"};
    case 33: return {"SELECT * FROM RegListaGerencial"};
    case 34: return {"SELECT * FROM RegGerencialContabil"};
    case 36: return {"SELECT * FROM RegVinculoGerencial"};
    case 37: return {"SELECT * FROM RegMovimentoBem", bens};
    case 39: case 40: return {"SELECT * FROM RegLancamento"};
    default: return {bens};
    }
}

// The report number of a request file (hMetodoAcesso).
int RelatorioDo(const qk::bench::EmpresaDemo& empresa, const std::string& nome)
{
    std::ifstream arquivo(empresa.Relatorios() / (nome + ".pedido"));
    for (std::string linha; std::getline(arquivo, linha);)
        if (linha.rfind("hMetodoAcesso=", 0) == 0)
            return std::atoi(linha.c_str() + 14);
    return 0;
}

void Simples(benchmark::State& state, std::size_t indice, std::string nome)
{
    Medida& medida = gMedidas[nome][gTamanhos[indice]];
    try {
        qk::bench::EmpresaDemo& empresa = Empresa(indice);
        const std::vector<std::string> consultas = ConsultasDo(RelatorioDo(empresa, nome));
        std::vector<double> tempos;
        std::int64_t soma = 0;
        for (auto _ : state) {
            const auto inicio = std::chrono::steady_clock::now();
            sqlite3* banco = nullptr;
            if (sqlite3_open_v2(empresa.Banco().c_str(), &banco, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
                Falha("suite.db");
            for (const std::string& texto : consultas) {
                const char* resto = texto.c_str();
                while (resto && *resto) {
                    sqlite3_stmt* comando = nullptr;
                    if (sqlite3_prepare_v2(banco, resto, -1, &comando, &resto) != SQLITE_OK) {
                        sqlite3_close(banco);
                        Falha(std::string("SQL: ") + texto);
                    }
                    if (!comando)
                        break;
                    const int colunas = sqlite3_column_count(comando);
                    while (sqlite3_step(comando) == SQLITE_ROW)
                        for (int c = 0; c < colunas; ++c)
                            soma += sqlite3_column_type(comando, c) == SQLITE_INTEGER ? sqlite3_column_int64(comando, c)
                                                                                       : sqlite3_column_bytes(comando, c);
                    sqlite3_finalize(comando);
                }
            }
            sqlite3_close(banco);
            const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
            state.SetIterationTime(segundos);
            tempos.push_back(segundos);
        }
        benchmark::DoNotOptimize(soma);
        std::sort(tempos.begin(), tempos.end());
        medida.base = tempos.empty() ? -1 : tempos[tempos.size() / 2];
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void Tabela()
{
    const int pequeno = gTamanhos[0];
    const int grande = gTamanhos[1];
    const double alvo = 1.1 * static_cast<double>(grande) / static_cast<double>(pequeno);
    std::printf("\nEvery demo request at %d and %d generated assets (%s), warm, medians of %d requests; each "
                "request's report server started for it (peak = its VmHWM); target: time at %d at most %.1f x "
                "time at %d:\n",
                pequeno, grande, gOrigens[0].empty() ? "seeded" : "copied", Vezes(), grande, alvo, pequeno);
    std::printf("%-30s %9s %9s %7s %6s %9s %9s %9s %9s %9s\n", "request", "t_small_s", "t_large_s", "ratio", "",
                "peak_s_MB", "peak_l_MB", "plain_s_s", "plain_l_s", "lines_l");
    int falhas = 0;
    for (const std::string& nome : gOrdem) {
        const Medida& p = gMedidas[nome][pequeno];
        const Medida& g = gMedidas[nome][grande];
        if (p.segundos < 0 && g.segundos < 0 && p.erro.empty() && g.erro.empty())
            continue;   // not run (--benchmark_filter)
        if (p.segundos < 0 || g.segundos < 0) {
            std::printf("%-30s not printed: %s\n", nome.c_str(), (p.erro.empty() ? g.erro : p.erro).c_str());
            ++falhas;
            continue;
        }
        const double razao = p.segundos > 0 ? g.segundos / p.segundos : 0;
        const bool cumpre = razao <= alvo;
        falhas += cumpre ? 0 : 1;
        std::printf("%-30s %9.3f %9.3f %7.2f %6s %9.0f %9.0f %9.3f %9.3f %9.0f\n", nome.c_str(), p.segundos, g.segundos,
                    razao, cumpre ? "met" : "MISSED", static_cast<double>(p.picoKb) / 1024,
                    static_cast<double>(g.picoKb) / 1024, p.base, g.base, g.linhas);
    }
    const auto pico = [&](const char* nome, int tamanho) {
        return static_cast<double>(gMedidas[nome][tamanho].picoKb);
    };
    const auto tempo = [&](const char* nome, int tamanho) { return gMedidas[nome][tamanho].segundos; };
    // Each comparison only where both requests ran (a filter may leave either out).
    for (const int tamanho : {pequeno, grande})
        if (pico("CP0022BensSimples", tamanho) > 0 && pico("CP0002Bens", tamanho) > 0)
            qk::bench::Compara(("CP0002Bens peak / CP0022BensSimples peak at " + std::to_string(tamanho)).c_str(),
                               pico("CP0002Bens", tamanho) / 1024, pico("CP0022BensSimples", tamanho) / 1024, 1.5,
                               false, "MB");
    // The card of one asset against the listing of every asset, and ledger 13 against ledger
    // 31 (the same figures), at the large size.
    const std::string emGrande = " at " + std::to_string(grande);
    if (tempo("CP0019Ficha", grande) > 0 && tempo("CP0022BensSimples", grande) > 0) {
        qk::bench::Compara(("CP0019Ficha time / CP0022BensSimples time" + emGrande).c_str(),
                           tempo("CP0019Ficha", grande), tempo("CP0022BensSimples", grande), 0.05, false, "s ");
        qk::bench::Compara(("CP0019Ficha peak / CP0022BensSimples peak" + emGrande).c_str(),
                           pico("CP0019Ficha", grande) / 1024, pico("CP0022BensSimples", grande) / 1024, 0.2, false,
                           "MB");
    }
    if (tempo("CP0013Razao", grande) > 0 && tempo("CP0031ResumoNivel", grande) > 0)
        qk::bench::Compara(("CP0013Razao time / CP0031ResumoNivel time" + emGrande).c_str(),
                           tempo("CP0013Razao", grande), tempo("CP0031ResumoNivel", grande), 1.2, false, "s ");
    std::printf("%d request(s) over the target or not printed\n", falhas);
}

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    LeConfiguracao();
    try {
        // The requests are those of the first company (the seeder writes the same files); each
        // is measured at every size before the next.
        gOrdem = Pedidos(Empresa(0));
        for (const std::string& nome : gOrdem) {
            for (std::size_t i = 0; i < gTamanhos.size(); ++i) {
                const std::string tamanho = std::to_string(gTamanhos[i]);
                benchmark::RegisterBenchmark(("Scale/" + tamanho + "/" + nome).c_str(), Pedido, i, nome)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(Vezes());
                benchmark::RegisterBenchmark(("Scale/" + tamanho + "/" + nome + "/PlainSQLite").c_str(), Simples, i, nome)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(Vezes());
            }
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        Tabela();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_escala: %s\n", e.what());
        gEmpresas.clear();
        return 1;
    }
    gEmpresas.clear();
    return 0;
}
