// The round trip of a call through the local transport (a server process on the user's Unix
// socket) against the same call on an object in this process: a call without arguments,
// and a 1019-byte chunk of file text (one strBuffer) each way.
#include "idl/gerador/IZTCPGerador.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "tests/platform/comserver/ComTestServer.h"
#include "tests/platform/comserver/EcoGerador.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using qk::com::ComPtr;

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
        const std::string key = "CLSID\\" + qk::GuidToString(qk::test::CLSID_TestEco) + "\\LocalServer32";
        HKEY handle = nullptr;
        RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr);
        const std::string server = QK_COM_TEST_SERVER;
        RegSetValueEx(handle, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                      static_cast<DWORD>(server.size() + 1));
        RegCloseKey(handle);
    }
    ~Setting()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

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

void SmallCall(benchmark::State& state, IZTCPGerador* object)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(object->FecharArquivo());
}

void ChunkToServer(benchmark::State& state, IZTCPGerador* object)
{
    const strBuffer chunk = Chunk();
    for (auto _ : state) {
        benchmark::DoNotOptimize(object->GravarArquivo(chunk));
        object->Inicializa();   // keeps the echo's log from growing
    }
}

void ChunkFromServer(benchmark::State& state, IZTCPGerador* object)
{
    object->GravarArquivo(Chunk());
    strBuffer read{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(object->LerArquivo(&read));
        benchmark::ClobberMemory();
    }
}

}   // namespace

int main(int argc, char** argv)
{
    Setting setting;
    {
        const ComPtr<IZTCPGerador> local = Local();
        const ComPtr<IZTCPGerador> remote = Remote();
        benchmark::RegisterBenchmark("SmallCall/InProcess", SmallCall, local.Get());
        benchmark::RegisterBenchmark("SmallCall/LocalServer", SmallCall, remote.Get());
        benchmark::RegisterBenchmark("Chunk1019ToServer/InProcess", ChunkToServer, local.Get());
        benchmark::RegisterBenchmark("Chunk1019ToServer/LocalServer", ChunkToServer, remote.Get());
        benchmark::RegisterBenchmark("Chunk1019FromServer/InProcess", ChunkFromServer, local.Get());
        benchmark::RegisterBenchmark("Chunk1019FromServer/LocalServer", ChunkFromServer, remote.Get());
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    // The server ends by itself once its object is released.
    return 0;
}
