// The account composition (report 27, accounting variant) of a company with 200 asset-chart
// accounts and 50 analytic managerial accounts, a calculation file record for every pair and
// each of the 12 months of 2024, asked of the report server program as the client asks it.
// Baseline of the same run: the species listing (report 3) of the same company, whose time is
// the fixed cost of a request; the ratio says how many such requests one composition costs.
// Argument 1: the demo's movement items and month calculation records stay (37 assets a
// month, which every pair's month sums reload); 0: they are removed first, so that the time is
// that of the pairs, the calculation file and the sums' own calls.
#include "platform/com/Com.h"
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tools/cliente/ClienteRelatorio.h"
#include "tools/cliente/PedidoRelatorio.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr int kContas = 200;
constexpr int kGerenciais = 50;
constexpr int kMeses = 12;

[[noreturn]] void Falha(const std::string& texto)
{
    throw std::runtime_error(texto);
}

void Sql(sqlite3* banco, const std::string& sql)
{
    char* erro = nullptr;
    if (sqlite3_exec(banco, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : "erro";
        sqlite3_free(erro);
        Falha("SQL: " + texto);
    }
}

// The database of the prepared company.
std::filesystem::path gBanco;

// The demo company with its charts replaced by kContas asset-chart accounts (each with its
// accounting account) and kGerenciais managerial accounts, and a calculation record per pair
// and month; the demo's assets, movement items and month records stay.
class Empresa {
public:
    Empresa()
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "qkbench-XXXXXX").string();
        if (!::mkdtemp(modelo.data()))
            Falha("mkdtemp");
        pasta_ = modelo;
        runtime_ = (pasta_ / "run").string();
        try {
            Prepara();
        } catch (...) {
            Limpa();
            throw;
        }
    }
    ~Empresa() { Limpa(); }
    Empresa(const Empresa&) = delete;
    Empresa& operator=(const Empresa&) = delete;

private:
    void Prepara()
    {
        ::setenv("QK_REGISTRY", (pasta_ / "registry.reg").c_str(), 1);
        ::setenv("QK_RUNTIME_DIR", runtime_.c_str(), 1);
        ::setenv("QK_GERADOR_IDLE_MS", "600000", 1);
        const auto dados = pasta_ / "dados";
        const auto relatorios = pasta_ / "relatorios";
        std::filesystem::create_directories(dados);
        std::filesystem::create_directories(relatorios);
        using qk::test::ExecutaPrograma;
        if (ExecutaPrograma(QK_SEED_DEMO, {dados.string(), "--relatorios", relatorios.string()}) != 0 ||
            ExecutaPrograma(QK_ZTCPGERADORS, {"-RegServer"}) != 0 || ExecutaPrograma(QK_ZTCPFORMULASS, {"-RegServer"}) != 0)
            Falha("a empresa de demonstração não pôde ser preparada");

        gBanco = dados / "suite.db";
        sqlite3* banco = nullptr;
        if (sqlite3_open((dados / "suite.db").c_str(), &banco) != SQLITE_OK)
            Falha("suite.db");
        Sql(banco, "BEGIN; DELETE FROM RegContaPatrimonial; DELETE FROM RegCalculoMensal; "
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
        Sql(banco, "COMMIT;");
        sqlite3_close(banco);
    }

    void Limpa()
    {
        for (const char* programa : {QK_ZTCPGERADORS, QK_ZTCPFORMULASS})
            qk::test::EncerraServidores(programa, "QK_RUNTIME_DIR=" + runtime_);
        std::error_code ignorado;
        std::filesystem::remove_all(pasta_, ignorado);
    }

    std::filesystem::path pasta_;
    std::string runtime_;
};


qk::cliente::PedidoRelatorio Pedido(const char* metodo, const char* codigo, const char* layout)
{
    qk::cliente::PedidoRelatorio pedido;
    for (const auto& [nome, valor] :
         {std::pair{"sEmpresa", "DEMO"}, std::pair{"hFilial", "1"}, std::pair{"hUsuario", "1"},
          std::pair{"hMetodoAcesso", metodo}, std::pair{"sNomeMetodo", codigo}, std::pair{"sNomeArquivoADR", layout},
          std::pair{"datini", "01/2024"}, std::pair{"datfim", "12/2024"}, std::pair{"composicao_conta", "0"}})
        qk::cliente::AtribuiCampo(pedido, nome, valor);
    return pedido;
}

// Seconds of one request, or a negative number when it did not print.
double Executa(const qk::cliente::PedidoRelatorio& pedido, std::size_t& linhas, std::string& erro)
{
    const auto inicio = std::chrono::steady_clock::now();
    qk::com::ComPtr<IZTCPGerador> gerador;
    if (const HRESULT hr = qk::cliente::CriaGerador("", gerador); FAILED(hr)) {
        erro = "ZTCPGerador não pôde ser criado: " + qk::cliente::TextoResultado(hr);
        return -1;
    }
    linhas = 0;
    const auto resultado = qk::cliente::ExecutaPedido(*gerador, pedido, [&](std::string_view trecho) {
        linhas += static_cast<std::size_t>(std::count(trecho.begin(), trecho.end(), '\n'));
        return true;
    });
    if (resultado.situacao != qk::cliente::Situacao::Impresso) {
        erro = "o relatório não foi impresso: " + resultado.mensagem;
        return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void ComposicaoDasContas(benchmark::State& state)
{
    if (state.range(0) == 0) {
        sqlite3* banco = nullptr;
        if (sqlite3_open(gBanco.c_str(), &banco) != SQLITE_OK) {
            state.SkipWithError("suite.db");
            return;
        }
        Sql(banco, "DELETE FROM RegMovimentoBem; DELETE FROM RegCalculoBem;");
        sqlite3_close(banco);
    }
    const auto base = Pedido("3", "0003", "CP0003Especies.rel");
    const auto composicao = Pedido("27", "0027", "CP0027Composicao.rel");
    double tempoBase = 0;
    double tempoComposicao = 0;
    std::size_t linhas = 0;
    std::string erro;
    for (auto _ : state) {
        std::size_t linhasBase = 0;
        const double b = Executa(base, linhasBase, erro);
        const double c = b < 0 ? -1 : Executa(composicao, linhas, erro);
        if (b < 0 || c < 0) {
            state.SkipWithError(erro.c_str());
            break;
        }
        tempoBase += b;
        tempoComposicao += c;
        state.SetIterationTime(c);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["pares"] = kContas * kGerenciais;
    state.counters["linhas"] = static_cast<double>(linhas);
    state.counters["base_ms"] = tempoBase * 1000.0 / n;
    state.counters["composicao_ms"] = tempoComposicao * 1000.0 / n;
    state.counters["razao"] = tempoBase > 0 ? tempoComposicao / tempoBase : 0;
}
BENCHMARK(ComposicaoDasContas)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        Empresa preparada;
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_composicao_contas: %s\n", qk::platform::Latin1ToUtf8(e.what()).c_str());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
