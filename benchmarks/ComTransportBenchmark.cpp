// The local transport against the raw Unix socket it runs on, measured side by side:
// - a call through the local server (a server process on the user's Unix socket) against a
//   round trip of the same bytes on a Unix socket to a process that only echoes them: a call
//   without arguments, and a 1019-byte chunk of file text (one strBuffer) each way; medians
//   and 99th percentiles;
// - the creation of an object of a server that is not running, up to its first answered
//   call, against fork + exec + exit of a trivial C++ program.
// - a printed report of 32 MiB fetched chunk by chunk to its end (CopiaArquivoImpresso, in
//   batches across the process) from the report server's object in the server program,
//   against the same object in this process.
// The same calls on an object in this process are shown as well. The closing table gives
// each ratio and its target.
#include "idl/gerador/IZTCPGerador.h"
#include "benchmarks/Comparacao.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "tests/platform/comserver/ComTestServer.h"
#include "tests/platform/comserver/EcoGerador.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using qk::bench::Amostras;
using qk::com::ComPtr;

// The frames of the local transport: a request head of 45 bytes, a reply head of 12, each
// after its 4-byte length; the marshalled strBuffer and its 4-byte length prefix.
constexpr std::uint32_t kCabecaPedido = 45;
constexpr std::uint32_t kCabecaResposta = 12;
constexpr std::uint32_t kTrecho = sizeof(strBuffer) + 4;

// A registry and a runtime folder of the benchmark's own, removed at the end.
struct Setting {
    std::filesystem::path folder;

    Setting()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qkbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        ::setenv("QK_REGISTRY", (folder / "registry.reg").c_str(), 1);
        ::setenv("QK_RUNTIME_DIR", (folder / "run").c_str(), 1);
        ::setenv("QK_TEST_SERVER_EVENTS", Events().c_str(), 1);
        std::filesystem::create_directories(Saidas());
        ::setenv("QK_TEST_SAIDAS", Saidas().c_str(), 1);
        for (const CLSID& clsid : {qk::test::CLSID_TestEco, qk::test::CLSID_TestSaidas}) {
            const std::string key = "CLSID\\" + qk::GuidToString(clsid) + "\\LocalServer32";
            HKEY handle = nullptr;
            RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr);
            const std::string server = QK_COM_TEST_SERVER;
            RegSetValueEx(handle, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                          static_cast<DWORD>(server.size() + 1));
            RegCloseKey(handle);
        }
    }
    ~Setting()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Events() const { return (folder / "events").string(); }
    // Where the report server's object of the server program finds its output files.
    std::filesystem::path Saidas() const { return folder / "saidas"; }
};

Setting* gSetting = nullptr;

using Eco = qk::bench::EcoBruto;
Eco* gEco = nullptr;

// The object in the server that the call benchmarks use (null: theirs is gRemote).
ComPtr<IZTCPGerador> gRemote;

// ---- The calls ---------------------------------------------------------------------------

ComPtr<IZTCPGerador> Remote()
{
    ComPtr<IZTCPGerador> object;
    if (FAILED(CoCreateInstance(qk::test::CLSID_TestEco, nullptr, CLSCTX_LOCAL_SERVER, IID_IZTCPGerador,
                                object.ReleaseAndGetVoidAddress())))
        std::abort();
    return object;
}

ComPtr<IZTCPGerador> Local()
{
    ComPtr<IZTCPGerador> object;
    qk::com::CreateInstanceOf<qk::test::CEcoGerador>(nullptr, IID_IZTCPGerador, object.ReleaseAndGetVoidAddress());
    return object;
}

strBuffer Chunk()
{
    strBuffer chunk{};
    std::memset(&chunk, 'x', 1019);
    return chunk;
}

void SmallCall(benchmark::State& state, IZTCPGerador* object, const char* nome)
{
    if (!object)
        object = gRemote.Get();
    Amostras amostras(state, nome);
    for (auto _ : state) {
        amostras.Inicio();
        benchmark::DoNotOptimize(object->FecharArquivo());
        amostras.Fim();
    }
}

void ChunkToServer(benchmark::State& state, IZTCPGerador* object, const char* nome)
{
    if (!object)
        object = gRemote.Get();
    Amostras amostras(state, nome);
    const strBuffer chunk = Chunk();
    for (auto _ : state) {
        amostras.Inicio();
        benchmark::DoNotOptimize(object->GravarArquivo(chunk));
        amostras.Fim();
        object->Inicializa();   // keeps the echo's log from growing
    }
}

void ChunkFromServer(benchmark::State& state, IZTCPGerador* object, const char* nome)
{
    if (!object)
        object = gRemote.Get();
    Amostras amostras(state, nome);
    object->GravarArquivo(Chunk());
    strBuffer read{};
    for (auto _ : state) {
        amostras.Inicio();
        benchmark::DoNotOptimize(object->LerArquivo(&read));
        amostras.Fim();
        benchmark::ClobberMemory();
    }
}

void RawRoundTrip(benchmark::State& state, std::uint32_t pedido, std::uint32_t resposta, const char* nome)
{
    Amostras amostras(state, nome);
    for (auto _ : state) {
        amostras.Inicio();
        gEco->Volta(pedido, resposta);
        amostras.Fim();
    }
}

// ---- A printed report fetched to its end ---------------------------------------------------

constexpr std::size_t kRelatorio = std::size_t{32} << 20;

// The report file (lines of 132 characters) is written before each fetch, untimed; the fetch
// ends at the call that gives the end flag, which deletes the file.
void PrintedReport(benchmark::State& state, bool noProcesso, const char* nome)
{
    std::string relatorio;
    relatorio.reserve(kRelatorio);
    for (std::size_t linha = 0; relatorio.size() < kRelatorio; ++linha) {
        char texto[140];
        std::snprintf(texto, sizeof texto, "%-131zu\n", linha);
        relatorio.append(texto, std::min<std::size_t>(132, kRelatorio - relatorio.size()));
    }
    const auto arquivo = gSetting->Saidas() / "impresso.txt";
    std::size_t bytes = 0;
    Amostras amostras(state, nome);
    for (auto _ : state) {
        std::ofstream(arquivo, std::ios::binary) << relatorio;
        ComPtr<IZTCPGerador> object;
        if (noProcesso) {
            CZTCPGerador::CreateInstance(IID_IZTCPGerador, object.ReleaseAndGetVoidAddress());
            if (object)
                qk::test::NomeiaSaidas(*static_cast<CZTCPGerador*>(object.Get()), gSetting->Saidas().string());
        } else {
            CoCreateInstance(qk::test::CLSID_TestSaidas, nullptr, CLSCTX_LOCAL_SERVER, IID_IZTCPGerador,
                             object.ReleaseAndGetVoidAddress());
        }
        if (!object) {
            state.SkipWithError("no report server object");
            break;
        }
        bytes = 0;
        amostras.Inicio();
        for (std::int32_t fim = 0; fim == 0;) {
            std::int16_t retorno = 0;
            std::uint32_t erro = 0;
            strBuffer trecho;
            if (FAILED(object->CopiaArquivoImpresso(&retorno, &erro, &trecho, &fim, 0)) || retorno != 0)
                break;
            bytes += strnlen(reinterpret_cast<const char*>(&trecho), sizeof trecho);
        }
        amostras.Fim();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    if (bytes != kRelatorio)
        state.SkipWithError("the report did not come whole");
}

// ---- Starting a server ---------------------------------------------------------------------

// Waits (untimed) until every server started so far has ended, so the next creation starts
// one again.
void WaitForServersToEnd()
{
    std::ifstream file(gSetting->Events());
    std::vector<pid_t> pids;
    for (std::string line; std::getline(file, line);)
        if (line.rfind("start ", 0) == 0)
            pids.push_back(static_cast<pid_t>(std::stol(line.substr(6))));
    for (const pid_t pid : pids) {
        for (int i = 0; i < 5000; ++i) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string pidText, name, estado;
            if (!(stat >> pidText >> name >> estado) || estado == "Z")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

void ServerStart(benchmark::State& state)
{
    gRemote = nullptr;   // the server of the call benchmarks ends
    Amostras amostras(state, "start/server");
    for (auto _ : state) {
        WaitForServersToEnd();
        amostras.Inicio();
        {
            const ComPtr<IZTCPGerador> object = Remote();
            if (object->FecharArquivo() != S_FALSE)
                std::abort();
            amostras.Fim();
        }
    }
    WaitForServersToEnd();
}

void TrivialStart(benchmark::State& state)
{
    Amostras amostras(state, "start/trivial");
    const char* programa = QK_PROGRAMA_TRIVIAL;
    for (auto _ : state) {
        amostras.Inicio();
        const pid_t filho = ::fork();
        if (filho == 0) {
            ::execl(programa, programa, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(filho, &status, 0);
        amostras.Fim();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
    }
}

}   // namespace

int main(int argc, char** argv)
{
    Eco eco;   // forked before anything else runs
    gEco = &eco;
    Setting setting;
    gSetting = &setting;
    benchmark::Initialize(&argc, argv);
    const ComPtr<IZTCPGerador> local = Local();
    gRemote = Remote();
    const auto registra = [](const char* nome, auto&&... args) {
        return benchmark::RegisterBenchmark(nome, args...)->UseManualTime();
    };
    registra("SmallCall/InProcess", SmallCall, local.Get(), "small/inprocess");
    registra("SmallCall/RawSocket", RawRoundTrip, kCabecaPedido, kCabecaResposta, "small/raw");
    registra("SmallCall/LocalServer", SmallCall, nullptr, "small/local");
    registra("Chunk1019ToServer/InProcess", ChunkToServer, local.Get(), "to/inprocess");
    registra("Chunk1019ToServer/RawSocket", RawRoundTrip, kCabecaPedido + kTrecho, kCabecaResposta, "to/raw");
    registra("Chunk1019ToServer/LocalServer", ChunkToServer, nullptr, "to/local");
    registra("Chunk1019FromServer/InProcess", ChunkFromServer, local.Get(), "from/inprocess");
    registra("Chunk1019FromServer/RawSocket", RawRoundTrip, kCabecaPedido, kCabecaResposta + kTrecho, "from/raw");
    registra("Chunk1019FromServer/LocalServer", ChunkFromServer, nullptr, "from/local");
    registra("PrintedReport32MiB/InProcess", PrintedReport, true, "report/inprocess");
    registra("PrintedReport32MiB/LocalServer", PrintedReport, false, "report/local");
    // Run last: they let the server above go first, so each creation starts one.
    registra("ServerStart/TrivialProgram", TrivialStart)->Iterations(200);
    registra("ServerStart/FirstCall", ServerStart)->Iterations(100);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gRemote = nullptr;

    auto& r = qk::bench::Registro();
    std::printf("\nMedians (p99) against the baseline measured in this run:\n");
    const auto par = [&](const char* oque, const char* medida, const char* base, double alvo, double alvoP99) {
        if (!r.count(medida) || !r.count(base))
            return;
        qk::bench::Compara((std::string(oque) + ", median").c_str(), r[medida].mediana, r[base].mediana, alvo);
        if (alvoP99 > 0)
            qk::bench::Compara((std::string(oque) + ", p99").c_str(), r[medida].p99, r[base].p99, alvoP99);
    };
    par("small call, local server / raw socket round trip", "small/local", "small/raw", 1.5, 3.0);
    par("1019-byte chunk to the server / raw round trip", "to/local", "to/raw", 1.5, 3.0);
    par("1019-byte chunk from the server / raw round trip", "from/local", "from/raw", 1.5, 3.0);
    // The transfer alone has no target of its own: it is a part of a report's time through the
    // server (the species listing's, in bench_cliente_relatorio); its ratio is shown.
    if (r.count("report/local") && r.count("report/inprocess"))
        std::printf("%-60s %11.2f us  baseline %11.2f us  ratio %6.2f\n",
                    "32 MiB printed report from the server / in-process, median", r["report/local"].mediana,
                    r["report/inprocess"].mediana, r["report/local"].mediana / r["report/inprocess"].mediana);
    par("new server up to its first answered call / trivial program", "start/server", "start/trivial", 5.0, 0);
    return 0;
}
