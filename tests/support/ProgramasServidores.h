// The server programs in the tests: running a program with a command line, finding the
// servers this test started (by program and runtime folder) and ending every one of them.
#pragma once

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qk::test {

template <class Predicate>
bool EsperaAte(Predicate predicate, std::chrono::milliseconds limite = std::chrono::seconds(15))
{
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= fim)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Alive and not a zombie (a server started by COM is handed to init).
inline bool Vivo(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidTexto, nome, estado;
    stat >> pidTexto >> nome >> estado;
    return estado != "Z";
}

// Where a child's standard output and error go: its own when empty, else these files
// (created or emptied).
struct SaidasPrograma {
    std::filesystem::path saida;
    std::filesystem::path erros;
};

// Runs `programa` with `argumentos` as this process's child: its exit code, or -1 when it
// did not end within `limite` (it is then killed).
inline int ExecutaPrograma(const std::string& programa, const std::vector<std::string>& argumentos,
                           std::chrono::milliseconds limite = std::chrono::seconds(20),
                           const SaidasPrograma& saidas = {})
{
    std::vector<char*> argv{const_cast<char*>(programa.c_str())};
    for (const auto& a : argumentos)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t filho = ::fork();
    if (filho == 0) {
        const auto redireciona = [](const std::filesystem::path& arquivo, int fd) {
            if (arquivo.empty())
                return true;
            const int aberto = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            return aberto >= 0 && ::dup2(aberto, fd) >= 0;
        };
        if (!redireciona(saidas.saida, 1) || !redireciona(saidas.erros, 2))
            ::_exit(126);
        ::execv(programa.c_str(), argv.data());
        ::_exit(127);
    }
    if (filho < 0)
        return -1;
    int estado = 0;
    if (!EsperaAte([&] { return ::waitpid(filho, &estado, WNOHANG) == filho; }, limite)) {
        ::kill(filho, SIGKILL);
        ::waitpid(filho, &estado, 0);
        return -1;
    }
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// The parent of a process (0 when unknown).
inline pid_t PaiDe(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidTexto, nome, estado;
    long pai = 0;
    stat >> pidTexto >> nome >> estado >> pai;
    return static_cast<pid_t>(pai);
}

// The live processes of `programa` whose environment holds `variavel` (such as
// "QK_RUNTIME_DIR=/tmp/x"): the servers one test started. A helper process that a server
// forks for a moment (the sanitizer's leak check at its end) is not counted.
inline std::vector<pid_t> ProcessosDe(const std::string& programa, const std::string& variavel)
{
    std::vector<pid_t> candidatos;
    std::error_code erro;
    for (const auto& entrada : std::filesystem::directory_iterator("/proc", erro)) {
        const std::string nome = entrada.path().filename().string();
        if (nome.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code e;
        if (std::filesystem::read_symlink(entrada.path() / "exe", e).string() != programa)
            continue;
        std::ifstream arquivo(entrada.path() / "environ", std::ios::binary);
        const std::string ambiente((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
        const pid_t pid = static_cast<pid_t>(std::stol(nome));
        if (ambiente.find(variavel + '\0') != std::string::npos && Vivo(pid))
            candidatos.push_back(pid);
    }
    std::vector<pid_t> pids;
    for (const pid_t pid : candidatos) {
        const pid_t pai = PaiDe(pid);
        if (std::find(candidatos.begin(), candidatos.end(), pai) == candidatos.end())
            pids.push_back(pid);
    }
    return pids;
}

// The peak memory (kB, VmHWM) of the live process `pid`; 0 when it cannot be read.
inline long PicoDeMemoria(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string linha; std::getline(status, linha);)
        if (linha.rfind("VmHWM:", 0) == 0)
            return std::atol(linha.c_str() + 6);
    return 0;
}

// Ends every server of `programa` with `variavel` still alive (at the end of a test).
inline void EncerraServidores(const std::string& programa, const std::string& variavel)
{
    for (const pid_t pid : ProcessosDe(programa, variavel)) {
        ::kill(pid, SIGKILL);
        EsperaAte([pid] { return !Vivo(pid); }, std::chrono::seconds(5));
    }
}

// Starts `programa` as COM would (-Embedding) for a client that then never connects, and
// follows it: how long it lived, or nothing when it did not end within `limite` (it is
// then killed).
inline std::optional<std::chrono::milliseconds> VidaSemCliente(const std::string& programa,
                                                                std::chrono::milliseconds limite = std::chrono::seconds(15))
{
    const auto inicio = std::chrono::steady_clock::now();
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::execl(programa.c_str(), programa.c_str(), "-Embedding", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (filho < 0)
        return std::nullopt;
    int estado = 0;
    if (!EsperaAte([&] { return ::waitpid(filho, &estado, WNOHANG) == filho; }, limite)) {
        ::kill(filho, SIGKILL);
        ::waitpid(filho, &estado, 0);
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
}

// Runs `trabalho` in a child process that ends with its result without releasing anything
// (a client that dies holding its objects): the child's exit code, or -1.
inline int ExecutaEmFilho(const std::function<int()>& trabalho)
{
    const pid_t filho = ::fork();
    if (filho == 0)
        ::_exit(trabalho());
    int estado = 0;
    if (filho < 0 || ::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado))
        return -1;
    return WEXITSTATUS(estado);
}

// The registry and runtime folder of one test of a server program: every server of the
// program that the test started is ended with it.
class AmbienteServidor {
public:
    explicit AmbienteServidor(std::string programa) : programa_(std::move(programa))
    {
        setenv("QK_RUNTIME_DIR", runtime().c_str(), 1);
    }
    ~AmbienteServidor()
    {
        EncerraServidores(programa_, "QK_RUNTIME_DIR=" + runtime());
        unsetenv("QK_RUNTIME_DIR");
    }
    AmbienteServidor(const AmbienteServidor&) = delete;
    AmbienteServidor& operator=(const AmbienteServidor&) = delete;

    std::string runtime() const { return (pasta_.path() / "run").string(); }
    // The live servers this test started.
    std::vector<pid_t> Servidores() const { return ProcessosDe(programa_, "QK_RUNTIME_DIR=" + runtime()); }

private:
    RegistryFixture registro_;
    TempDir pasta_;
    std::string programa_;
};

}   // namespace qk::test
