// What the benchmarks share: per-iteration samples (median and 99th percentile, kept by
// name from the last run of each benchmark) and the closing table that sets each measure
// beside the baseline measured in the same run, with the ratio and its target.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qk::bench {

struct Figuras {
    double mediana = 0;   // microseconds
    double p99 = 0;
    double media = 0;
};

inline std::map<std::string, Figuras>& Registro()
{
    static std::map<std::string, Figuras> registro;
    return registro;
}

// Times each iteration of a benchmark (manual time) and keeps its median and p99.
class Amostras {
public:
    using Relogio = std::chrono::steady_clock;

    explicit Amostras(benchmark::State& state, std::string nome) : state_(state), nome_(std::move(nome)) {}
    ~Amostras()
    {
        if (tempos_.empty())
            return;
        std::vector<double> ordenados = tempos_;
        std::sort(ordenados.begin(), ordenados.end());
        Figuras f;
        f.mediana = ordenados[ordenados.size() / 2];
        f.p99 = ordenados[std::min(ordenados.size() - 1, ordenados.size() * 99 / 100)];
        double soma = 0;
        for (const double t : ordenados)
            soma += t;
        f.media = soma / static_cast<double>(ordenados.size());
        Registro()[nome_] = f;
        state_.counters["mediana_us"] = f.mediana;
        state_.counters["p99_us"] = f.p99;
    }

    void Inicio() { inicio_ = Relogio::now(); }
    void Fim()
    {
        const double segundos = std::chrono::duration<double>(Relogio::now() - inicio_).count();
        state_.SetIterationTime(segundos);
        tempos_.push_back(segundos * 1e6);
    }

private:
    benchmark::State& state_;
    std::string nome_;
    std::vector<double> tempos_;
    Relogio::time_point inicio_;
};

// The mean time of an iteration over the whole run of a benchmark whose iterations are too
// short to time one by one (kept in `media`, microseconds).
class Media {
public:
    using Relogio = std::chrono::steady_clock;

    Media(benchmark::State& state, std::string nome) : state_(state), nome_(std::move(nome)), inicio_(Relogio::now()) {}
    ~Media()
    {
        const double segundos = std::chrono::duration<double>(Relogio::now() - inicio_).count();
        if (state_.iterations() == 0)
            return;
        Figuras f;
        f.media = f.mediana = f.p99 = segundos * 1e6 / static_cast<double>(state_.iterations());
        Registro()[nome_] = f;
    }

private:
    benchmark::State& state_;
    std::string nome_;
    Relogio::time_point inicio_;
};

// One line of the closing table: measure / baseline against the target ratio (a measure
// that must be at most `alvo` times the baseline, or at least that when `noMinimo`).
inline void Compara(const char* oque, double medida, double base, double alvo, bool noMinimo = false,
                    const char* unidade = "us")
{
    const double razao = base > 0 ? medida / base : 0;
    const bool cumpre = noMinimo ? razao >= alvo : razao <= alvo;
    std::printf("%-60s %11.2f %s  baseline %11.2f %s  ratio %6.2f  target %s %.2f  %s\n", oque, medida, unidade,
                base, unidade, razao, noMinimo ? ">=" : "<=", alvo, cumpre ? "met" : "MISSED");
}

// The CPU time (user and system) a process has used so far, in seconds: its own, from
// /proc/<pid>/stat; 0 when the process is gone.
inline double CpuDoProcesso(pid_t pid)
{
    char caminho[64];
    std::snprintf(caminho, sizeof caminho, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* arquivo = std::fopen(caminho, "r");
    if (!arquivo)
        return 0;
    char linha[1024] = {};
    const bool lida = std::fgets(linha, sizeof linha, arquivo) != nullptr;
    std::fclose(arquivo);
    // The command's name, in parentheses, may hold spaces: the fields are counted after it.
    const char* fim = lida ? std::strrchr(linha, ')') : nullptr;
    unsigned long long usuario = 0;
    unsigned long long sistema = 0;
    if (!fim || std::sscanf(fim + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &usuario, &sistema) != 2)
        return 0;
    return static_cast<double>(usuario + sistema) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// ---- The raw socket: a child process that answers each frame with a frame of the length
// the request asks for ----------------------------------------------------------------------

inline bool LeTudo(int fd, void* dados, std::size_t n)
{
    auto* p = static_cast<char*>(dados);
    while (n > 0) {
        const ssize_t lido = ::recv(fd, p, n, MSG_WAITALL);
        if (lido <= 0)
            return false;
        p += lido;
        n -= static_cast<std::size_t>(lido);
    }
    return true;
}

inline bool EscreveTudo(int fd, const void* dados, std::size_t n)
{
    auto* p = static_cast<const char*>(dados);
    while (n > 0) {
        const ssize_t escrito = ::send(fd, p, n, MSG_NOSIGNAL);
        if (escrito <= 0)
            return false;
        p += escrito;
        n -= static_cast<std::size_t>(escrito);
    }
    return true;
}

class EcoBruto {
public:
    EcoBruto()
    {
        int par[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0)
            std::abort();
        filho_ = ::fork();
        if (filho_ == 0) {
            ::close(par[0]);
            Serve(par[1]);
            ::_exit(0);
        }
        ::close(par[1]);
        fd_ = par[0];
    }
    ~EcoBruto()
    {
        ::close(fd_);
        ::waitpid(filho_, nullptr, 0);
    }

    // One round trip: a request of `pedido` bytes after its length, a reply of `resposta`.
    void Volta(std::uint32_t pedido, std::uint32_t resposta)
    {
        std::vector<char>& quadro = quadro_;
        quadro.assign(4 + pedido, 'x');
        std::memcpy(quadro.data(), &pedido, 4);
        std::memcpy(quadro.data() + 4, &resposta, 4);
        std::uint32_t tamanho = 0;
        if (!EscreveTudo(fd_, quadro.data(), quadro.size()) || !LeTudo(fd_, &tamanho, 4))
            std::abort();
        volta_.resize(tamanho);
        if (!LeTudo(fd_, volta_.data(), tamanho))
            std::abort();
    }

private:
    static void Serve(int fd)
    {
        std::vector<char> quadro;
        for (;;) {
            std::uint32_t tamanho = 0;
            if (!LeTudo(fd, &tamanho, 4))
                return;
            quadro.resize(std::max<std::uint32_t>(tamanho, 4));
            if (!LeTudo(fd, quadro.data(), tamanho))
                return;
            std::uint32_t resposta = 0;
            std::memcpy(&resposta, quadro.data(), 4);
            quadro.assign(4 + resposta, 'y');
            std::memcpy(quadro.data(), &resposta, 4);
            if (!EscreveTudo(fd, quadro.data(), quadro.size()))
                return;
        }
    }

    pid_t filho_ = -1;
    int fd_ = -1;
    std::vector<char> quadro_;
    std::vector<char> volta_;
};

}   // namespace qk::bench
