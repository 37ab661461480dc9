// The species listing of a company with 10,000 species, asked of the report server program
// as the client qk-relatorio asks it: one object created in the server's process per
// request, the request's calls, the report streamed back in 1019-byte chunks. Reports the
// time per request and per printed line.
#include "platform/com/Com.h"
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tools/cliente/ClienteRelatorio.h"
#include "tools/cliente/PedidoRelatorio.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEspecies = 10000;
// The demo's layout of the species listing.
constexpr const char* kLayoutEspecies = "CP0003Especies.rel";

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

// The demo company with its species replaced by kEspecies of them under the mask "999.99",
// in a folder of the benchmark's own with its registry and runtime folder; the servers
// registered there. At the end every server it started is ended and the folder removed.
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
        const auto dados = pasta_ / "dados";
        const auto relatorios = pasta_ / "relatorios";
        std::filesystem::create_directories(dados);
        std::filesystem::create_directories(relatorios);
        using qk::test::ExecutaPrograma;
        if (ExecutaPrograma(QK_SEED_DEMO, {dados.string(), "--relatorios", relatorios.string()}) != 0 ||
            ExecutaPrograma(QK_ZTCPGERADORS, {"-RegServer"}) != 0 || ExecutaPrograma(QK_ZTCPFORMULASS, {"-RegServer"}) != 0)
            Falha("a empresa de demonstração não pôde ser preparada");

        sqlite3* banco = nullptr;
        if (sqlite3_open((dados / "suite.db").c_str(), &banco) != SQLITE_OK)
            Falha("suite.db");
        Sql(banco, "BEGIN; DELETE FROM RegEspecie; UPDATE RegPropriedades SET MascaraEspecie = '999.99';");
        for (int i = 0; i < kEspecies; ++i) {
            char linha[256];
            std::snprintf(linha, sizeof linha,
                          "INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) "
                          "VALUES (%d, '%05d', '%03d.%02d', 'Espécie de ensaio número %d');",
                          i + 1, i, i / 100, i % 100, i + 1);
            Sql(banco, qk::platform::Latin1ToUtf8(linha));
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

// Argument: how many species the client chooses (SetPosicoesEspecies); 0 lists them all.
void ListagemDeEspecies(benchmark::State& state)
{
    qk::cliente::PedidoRelatorio pedido;
    for (const auto& [nome, valor] : {std::pair{"sEmpresa", "DEMO"}, std::pair{"hFilial", "1"},
                                      std::pair{"hUsuario", "1"}, std::pair{"hMetodoAcesso", "3"},
                                      std::pair{"sNomeMetodo", "0003"}, std::pair{"sNomeArquivoADR", kLayoutEspecies}})
        qk::cliente::AtribuiCampo(pedido, nome, valor);
    for (std::int64_t id = 1; id <= state.range(0); ++id)
        pedido.posicoesEspecies.push_back(_RegPosicao{static_cast<std::uint32_t>(id)});

    using Relogio = std::chrono::steady_clock;
    std::size_t linhas = 0;
    std::size_t bytes = 0;
    Relogio::time_point inicio, primeiroTrecho;
    double impressao = 0;   // seconds from the request's start to the first chunk of the report
    const qk::cliente::Destino destino = [&](std::string_view trecho) {
        if (primeiroTrecho == Relogio::time_point{})
            primeiroTrecho = Relogio::now();
        linhas += static_cast<std::size_t>(std::count(trecho.begin(), trecho.end(), '\n'));
        bytes += trecho.size();
        return true;
    };
    for (auto _ : state) {
        inicio = Relogio::now();
        primeiroTrecho = {};
        qk::com::ComPtr<IZTCPGerador> gerador;
        if (const HRESULT hr = qk::cliente::CriaGerador("", gerador); FAILED(hr)) {
            state.SkipWithError(("ZTCPGerador não pôde ser criado: " + qk::cliente::TextoResultado(hr)).c_str());
            break;
        }
        const auto resultado = qk::cliente::ExecutaPedido(*gerador, pedido, destino);
        if (resultado.situacao != qk::cliente::Situacao::Impresso) {
            state.SkipWithError(("a listagem não foi impressa: " + resultado.mensagem).c_str());
            break;
        }
        impressao += std::chrono::duration<double>(primeiroTrecho - inicio).count();
    }
    const double requisicoes = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["linhas_por_requisicao"] = static_cast<double>(linhas) / requisicoes;
    state.counters["bytes_por_requisicao"] = static_cast<double>(bytes) / requisicoes;
    // Until the first chunk: creation, parameters, ImprimirRelatorio (the report printed
    // into its file on the server); the rest of the time is the streaming of the file.
    state.counters["ms_ate_o_primeiro_trecho"] = impressao * 1000.0 / requisicoes;
    // Time per printed line (the inverse of the lines printed per second).
    state.counters["tempo_por_linha"] =
        benchmark::Counter(static_cast<double>(linhas), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ListagemDeEspecies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
        std::fprintf(stderr, "bench_cliente_relatorio: %s\n", qk::platform::Latin1ToUtf8(e.what()).c_str());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
