// The species listing of a company with 10,000 species (QK_BENCH_ESPECIES: up to 1,000,000),
// asked of the report server program
// as the client qk-relatorio asks it: one object created in the server's process per
// request, the request's calls, the report streamed back in 1019-byte chunks. Measured beside
// it in the same run: the same request on an object in this process, and the chunk calls as
// raw round trips on a Unix socket; and, for 1,000 species, the layout with a column of a
// stored formula (two calls to the formula store per species) beside the plain layout. The
// closing table gives each ratio and its target.
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "benchmarks/Comparacao.h"
#include "benchmarks/TempoEtapas.h"
#include "platform/com/Com.h"
#include "platform/win/Hooks.h"
#include "suite/Servidores.h"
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
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Where the company goes: a memory file system (/dev/shm) when there is one and TMPDIR names
// no other place. The listing of a million species writes, reads back and deletes a 94 MB
// report file on both paths measured; on a disk shared with other work, that file's
// write-back, the discard of its blocks at the deletion (a file system mounted with
// "discard") and the servers' fsyncs wait on whatever else the disk is doing, and the
// request's wall time with them. In memory both paths measure their own work.
std::filesystem::path PastaTemporaria()
{
    std::error_code erro;
    if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", erro) &&
        ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// The species of the company: QK_BENCH_ESPECIES, 10,000 by default.
int Especies()
{
    const char* valor = std::getenv("QK_BENCH_ESPECIES");
    const int especies = valor ? std::atoi(valor) : 10000;
    return especies >= 1 && especies <= 1000000 ? especies : 10000;
}
// The demo's layouts of the species listing: plain, and with a column of stored formula 1.
constexpr const char* kLayoutEspecies = "CP0003Especies.rel";
constexpr const char* kLayoutNatureza = "CP0003EspeciesNatureza.rel";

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

// The demo company with its species replaced by Especies() of them under the mask "999.99"
// ("99999.99" past 100,000 of them),
// in a folder of the benchmark's own with its registry and runtime folder; the servers
// registered there. At the end every server it started is ended and the folder removed.
class Empresa {
public:
    Empresa()
    {
        std::string modelo = (PastaTemporaria() / "qkbench-XXXXXX").string();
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

    // The report servers that serve this company now.
    std::vector<pid_t> Geradores() const { return qk::test::ProcessosDe(QK_ZTCPGERADORS, "QK_RUNTIME_DIR=" + runtime_); }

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
        const int especies = Especies();
        const bool larga = especies > 100000;   // codes of seven digits
        Sql(banco, std::string("BEGIN; DELETE FROM RegEspecie; UPDATE RegPropriedades SET MascaraEspecie = '") +
                       (larga ? "99999.99" : "999.99") + "';");
        for (int i = 0; i < especies; ++i) {
            char linha[256];
            std::snprintf(linha, sizeof linha,
                          larga ? "INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) "
                                  "VALUES (%d, '%07d', '%05d.%02d', 'Espécie de ensaio número %d');"
                                : "INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) "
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

using Relogio = std::chrono::steady_clock;

const Empresa* gEmpresa = nullptr;

// The CPU time of this process so far, in seconds.
double CpuDesteProcesso()
{
    timespec agora{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &agora);
    return static_cast<double>(agora.tv_sec) + static_cast<double>(agora.tv_nsec) / 1e9;
}

// Where the request is served.
enum class Onde { Servidor, NoProcesso };

// The chunk calls of the last request (one LerArquivo per 1019 bytes).
std::size_t gTrechos = 0;

// One request of the species listing with `layout` for `quantas` species (0: all), timed as
// a whole; the report's lines and bytes are counted.
void ListagemDeEspecies(benchmark::State& state, const char* layout, std::int64_t quantas, Onde onde,
                        const char* nome)
{
    qk::cliente::PedidoRelatorio pedido;
    for (const auto& [campo, valor] : {std::pair{"sEmpresa", "DEMO"}, std::pair{"hFilial", "1"},
                                       std::pair{"hUsuario", "1"}, std::pair{"hMetodoAcesso", "3"},
                                       std::pair{"sNomeMetodo", "0003"}, std::pair{"sNomeArquivoADR", layout}})
        qk::cliente::AtribuiCampo(pedido, campo, valor);
    for (std::int64_t id = 1; id <= quantas; ++id)
        pedido.posicoesEspecies.push_back(_RegPosicao{static_cast<std::uint32_t>(id)});

    std::size_t linhas = 0;
    std::size_t bytes = 0;
    std::size_t trechos = 0;
    const qk::cliente::Destino destino = [&](std::string_view trecho) {
        linhas += static_cast<std::size_t>(std::count(trecho.begin(), trecho.end(), '\n'));
        bytes += trecho.size();
        ++trechos;
        return true;
    };
    qk::bench::TempoEtapas etapas;
    const auto pede = [&](bool cronometrado) {
        if (cronometrado)
            etapas.Inicio();
        qk::com::ComPtr<IZTCPGerador> gerador;
        const HRESULT hr = onde == Onde::Servidor
                               ? qk::cliente::CriaGerador("", gerador)
                               : CZTCPGerador::CreateInstance(IID_IZTCPGerador, gerador.ReleaseAndGetVoidAddress());
        if (FAILED(hr)) {
            state.SkipWithError(("ZTCPGerador não pôde ser criado: " + qk::cliente::TextoResultado(hr)).c_str());
            return false;
        }
        const auto resultado = qk::cliente::ExecutaPedido(*gerador, pedido, destino, nullptr,
                                                          cronometrado ? &etapas.Aviso() : nullptr);
        if (resultado.situacao != qk::cliente::Situacao::Impresso) {
            state.SkipWithError(("a listagem não foi impressa: " + resultado.mensagem).c_str());
            return false;
        }
        gerador = nullptr;
        if (cronometrado)
            etapas.Fim();
        return true;
    };
    // Both paths are timed warm: one request first, not counted, starts the server (which
    // then serves the timed ones) and fills what either side keeps between requests.
    if (!pede(false))
        return;
    linhas = bytes = trechos = 0;
    // The CPU time of both processes, beside the wall time that other work on the machine
    // lengthens.
    const std::vector<pid_t> servidores = onde == Onde::Servidor ? gEmpresa->Geradores() : std::vector<pid_t>{};
    const auto cpuServidor = [&] { return servidores.size() == 1 ? qk::bench::CpuDoProcesso(servidores[0]) : 0.0; };
    double cpuCliente = -CpuDesteProcesso();
    double cpuDoServidor = -cpuServidor();
    qk::bench::Amostras amostras(state, nome);
    for (auto _ : state) {
        amostras.Inicio();
        if (!pede(true))
            break;
        amostras.Fim();
    }
    cpuCliente += CpuDesteProcesso();
    cpuDoServidor += cpuServidor();
    const double requisicoes = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["linhas_por_requisicao"] = static_cast<double>(linhas) / requisicoes;
    state.counters["bytes_por_requisicao"] = static_cast<double>(bytes) / requisicoes;
    state.counters["trechos_por_requisicao"] = static_cast<double>(trechos) / requisicoes;
    etapas.Contadores(state);
    state.counters["cpu_cliente_ms"] = cpuCliente * 1000 / requisicoes;
    if (!servidores.empty())
        state.counters["cpu_servidor_ms"] = cpuDoServidor * 1000 / requisicoes;
    if (state.iterations() > 0)
        gTrechos = static_cast<std::size_t>(static_cast<double>(trechos) / requisicoes + 0.5);
}

// The chunk calls of one listing as raw round trips on a Unix socket: a request of a
// call's head, a reply of a call's head and one marshalled strBuffer.
void TrechosBrutos(benchmark::State& state, qk::bench::EcoBruto* eco)
{
    qk::bench::Amostras amostras(state, "list10000/raw");
    const std::size_t trechos = gTrechos;
    for (auto _ : state) {
        amostras.Inicio();
        for (std::size_t i = 0; i < trechos; ++i)
            eco->Volta(45, 12 + sizeof(strBuffer) + 4);
        amostras.Fim();
    }
    state.counters["trechos"] = static_cast<double>(trechos);
}

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    qk::bench::EcoBruto eco;   // forked before anything else runs
    // The in-process request calls the suite's servers as the report server's program does.
    qk::suite::RegistraServidores();
    try {
        Empresa preparada;
        gEmpresa = &preparada;
        const auto registra = [](const char* nome, auto&&... args) {
            benchmark::RegisterBenchmark(nome, args...)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
        };
        // In-process first: a report server that has just ended lingers for a second before it
        // exits (its pause at the end), and would run beside the in-process requests.
        // The whole listing's names carry the company's count of species.
        static const std::string todas = "Listing" + std::to_string(Especies());
        registra((todas + "/InProcess").c_str(), ListagemDeEspecies, kLayoutEspecies, 0, Onde::NoProcesso,
                 "list10000/inprocess");
        registra((todas + "/RawRoundTripsOfItsChunks").c_str(), TrechosBrutos, &eco);
        registra((todas + "/ThroughServer").c_str(), ListagemDeEspecies, kLayoutEspecies, 0, Onde::Servidor,
                 "list10000/server");
        registra("Listing1000/Plain", ListagemDeEspecies, kLayoutEspecies, 1000, Onde::Servidor, "list1000/plain");
        registra("Listing1000/StoredFormula", ListagemDeEspecies, kLayoutNatureza, 1000, Onde::Servidor,
                 "list1000/formula");
        registra("Listing1/ThroughServer", ListagemDeEspecies, kLayoutEspecies, 1, Onde::Servidor, "list1/server");
        benchmark::RunSpecifiedBenchmarks();
        gEmpresa = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_cliente_relatorio: %s\n", qk::platform::Latin1ToUtf8(e.what()).c_str());
        return 1;
    }
    benchmark::Shutdown();

    auto& r = qk::bench::Registro();
    std::printf("\nMedians against the baseline measured in this run:\n");
    const std::string especies = std::to_string(Especies()) + " species";
    if (r.count("list10000/server") && r.count("list10000/inprocess") && r.count("list10000/raw"))
        qk::bench::Compara((especies + " through the server / (in-process + raw trips)").c_str(),
                           r["list10000/server"].mediana / 1000,
                           (r["list10000/inprocess"].mediana + r["list10000/raw"].mediana) / 1000, 1.5, false, "ms");
    if (r.count("list10000/server") && r.count("list10000/inprocess"))
        qk::bench::Compara((especies + " through the server / in-process").c_str(), r["list10000/server"].mediana / 1000,
                           r["list10000/inprocess"].mediana / 1000, 1.3, false, "ms");
    if (r.count("list1000/formula") && r.count("list1000/plain"))
        qk::bench::Compara("1,000 species, stored-formula layout / plain layout", r["list1000/formula"].mediana / 1000,
                           r["list1000/plain"].mediana / 1000, 1.3, false, "ms");
    return 0;
}
