// BancoSuite's reads of a whole table in parts, on connections of their own beside the
// company's: the table's keys cut into ranges, each range read by the next free reader.
#include "suite/BancoSuite.h"

#include "platform/com/RequestScope.h"
#include "platform/win/Hooks.h"
#include "suite/InstantaneoRequisicao.h"

#include <sqlite3.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qk::suite {

namespace {

constexpr std::size_t kLinhasPorParte = 25000;
constexpr std::size_t kMaisPartes = 8;
// The process's default fewest rows of a part: QK_LINHAS_POR_PARTE when it is a whole number
// from 1 (a test reaches the reads in parts and in ranges with a small company so), else
// kLinhasPorParte.
std::size_t LinhasPorParteDoAmbiente()
{
    const char* texto = std::getenv("QK_LINHAS_POR_PARTE");
    std::size_t linhas = 0;
    if (!texto || !*texto)
        return kLinhasPorParte;
    const char* fim = texto + std::strlen(texto);
    const auto [ate, erro] = std::from_chars(texto, fim, linhas);
    return erro == std::errc{} && ate == fim && linhas > 0 ? linhas : kLinhasPorParte;
}
std::size_t LinhasPorParteNormal()
{
    static const std::size_t linhas = LinhasPorParteDoAmbiente();
    return linhas;
}
// Ranges per connection of a read in parts: each connection takes the next range not yet
// taken, so that one that runs slower (a part of the table with wider rows, a processor
// another program takes for a while) leaves its last ranges to the others.
constexpr std::size_t kFaixasPorLeitor = 4;
std::atomic<std::size_t> g_linhasPorParte{0};   // 0: LinhasPorParteNormal()

// The processors the process may run on (its affinity, not the machine's count).
std::size_t Processadores()
{
    cpu_set_t conjunto;
    CPU_ZERO(&conjunto);
    if (::sched_getaffinity(0, sizeof conjunto, &conjunto) == 0)
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&conjunto)));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs `tarefa(k)` for every k < n at once, k = 0 on the calling thread; false when any
// of them threw, or when a thread could not be started (the caller then does without).
template <class Tarefa>
bool EmParalelo(std::size_t n, const Tarefa& tarefa)
{
    std::atomic<bool> falhou{false};
    auto roda = [&](std::size_t k) {
        try {
            tarefa(k);
        } catch (...) {
            falhou = true;
        }
    };
    {
        std::vector<std::jthread> threads;
        try {
            threads.reserve(n);
            for (std::size_t k = 1; k < n; ++k)
                threads.emplace_back(roda, k);
        } catch (const std::exception&) {
            return false;   // the threads started are joined as they go
        }
        roda(0);
    }
    return !falhou;
}

// Runs `tarefa(leitor, k)` for every k < faixas on `leitores` threads at once (as EmParalelo),
// each thread taking the next k not yet taken.
template <class Tarefa>
bool EmTurnos(std::size_t leitores, std::size_t faixas, const Tarefa& tarefa)
{
    std::atomic<std::size_t> proxima{0};
    return EmParalelo(leitores, [&](std::size_t leitor) {
        for (std::size_t k = proxima++; k < faixas; k = proxima++)
            tarefa(leitor, k);
    });
}

}   // namespace

std::size_t BancoSuite::LinhasPorParte()
{
    const std::size_t linhas = g_linhasPorParte.load(std::memory_order_relaxed);
    return linhas != 0 ? linhas : LinhasPorParteNormal();
}

void BancoSuite::FixaLinhasPorParte(std::size_t linhas)
{
    g_linhasPorParte.store(linhas, std::memory_order_relaxed);
}

std::vector<BancoSuite::Faixa> BancoSuite::Corta(Faixa limites, std::size_t partes)
{
    std::vector<Faixa> faixas;
    const auto largura = static_cast<unsigned __int128>(static_cast<__int128>(limites.ate) - limites.de + 1);
    if (partes > largura)
        partes = static_cast<std::size_t>(largura);
    __int128 inicio = limites.de;
    for (std::size_t k = 0; k < partes; ++k) {
        const auto fim = static_cast<__int128>(limites.de) +
                         static_cast<__int128>(largura * (k + 1) / partes) - 1;
        faixas.push_back({static_cast<std::int64_t>(inicio), static_cast<std::int64_t>(fim)});
        inicio = fim + 1;
    }
    return faixas;
}

std::unique_ptr<BancoSuite> BancoSuite::AbreLeitor() const
{
    sqlite3* banco = nullptr;
    if (sqlite3_open_v2(caminho_.c_str(), &banco, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(banco);
        return nullptr;
    }
    // No descriptor: without a version it keeps no batch and remembers nothing.
    return std::unique_ptr<BancoSuite>(new BancoSuite(caminho_, banco, nullptr, identidade_, false));
}

std::unique_ptr<BancoSuite> BancoSuite::AbreLeitorNoEstado(std::uint64_t instantaneo) const
{
    auto leitor = AbreLeitor();
    std::uint64_t marca = 0;
    const bool lendo =
        leitor && (instantaneo != 0
                       ? IniciaInstantaneo(leitor->banco_, caminho_, descritores_.get(), marca) == SQLITE_OK &&
                             marca == instantaneo
                       : leitor->TomaLeitura());
    return lendo ? std::move(leitor) : nullptr;
}

bool BancoSuite::TomaLeitura() const
{
    // No wait for a lock: a writer about to commit holds it back, and it waits for the locks
    // already taken. BEGIN alone takes none; the schema read takes the shared lock.
    if (sqlite3_exec(banco_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    return sqlite3_exec(banco_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::vector<std::unique_ptr<BancoSuite>> BancoSuite::LeitoresNoEstado(std::size_t n) const
{
    std::vector<std::unique_ptr<BancoSuite>> leitores;
    if (n == 0 || Processadores() < 2 || arquivo_ < 0 || !PodeLembrar())
        return leitores;
    const std::uint64_t instantaneo = LeVersao(arquivo_) == 0 ? guarda_->MarcaDoInstantaneo() : 0;
    if (LeVersao(arquivo_) == 0 && instantaneo == 0)
        return leitores;
    // The first connection's lock holds the file as it is (a WAL file's commits do not wait:
    // each connection must find the request's snapshot), as in LeEmPartes.
    for (std::size_t k = 0; k < n; ++k) {
        auto leitor = AbreLeitorNoEstado(instantaneo);
        if (!leitor)
            return {};
        leitores.push_back(std::move(leitor));
    }
    if (!CaminhoDoArquivo(caminho_, arquivo_))
        return {};
    std::uint64_t versao = 0;
    if (instantaneo == 0) {
        versao = LeVersao(arquivo_);
        if (versao == 0)
            return {};
        if (com::RequestScope::Serial() != 0)
            com::RequestScope::NoteVersion(caminho_, versao);
    }
    for (const auto& leitor : leitores) {
        leitor->descritoresDoEstado_ = descritores_;
        leitor->instantaneoDoEstado_ = instantaneo;
        leitor->versaoDoEstado_ = versao;
    }
    return leitores;
}

bool BancoSuite::RetomaLeitura() const
{
    if (!descritoresDoEstado_)
        return false;
    if (instantaneoDoEstado_ != 0)
        return true;
    sqlite3_exec(banco_, "COMMIT", nullptr, nullptr, nullptr);
    // Under the shared lock just taken no commit can end: the version read now is the one the
    // connection reads.
    const bool mesmo = TomaLeitura() && LeVersao(descritoresDoEstado_->banco) == versaoDoEstado_;
    if (!mesmo) {
        sqlite3_exec(banco_, "ROLLBACK", nullptr, nullptr, nullptr);
        descritoresDoEstado_.reset();
    }
    return mesmo;
}

bool BancoSuite::LeEmPartes(const LeituraEmPartes& leitura) const
{
    const std::size_t porParte = std::max<std::size_t>(1, LinhasPorParte());
    const std::size_t maisPartes = std::min(Processadores(), kMaisPartes);
    if (maisPartes < 2 || arquivo_ < 0 || !PodeLembrar())
        return false;
    // A WAL file is read in parts only in a request, on the request's snapshot.
    const std::uint64_t instantaneo = LeVersao(arquivo_) == 0 ? guarda_->MarcaDoInstantaneo() : 0;
    if (LeVersao(arquivo_) == 0 && instantaneo == 0)
        return false;

    // The connections, each with its shared lock: the first's first, then the others' at once.
    // While the first holds its lock no commit can end, so every other one's state is the
    // first one's. A WAL file's commits do not wait for readers: there each connection takes
    // its snapshot and must find the request's (the same mark), or the read is made in one
    // pass, on the request's snapshot. The first also counts the rows and finds their range:
    // the pages it reads for them go into its own page cache, which ends with the read, not
    // into this connection's.
    std::vector<std::unique_ptr<BancoSuite>> leitores(1);
    const auto abre = [&](std::size_t k) {
        if (!(leitores[k] = AbreLeitorNoEstado(instantaneo)))
            throw std::runtime_error("no reader");
    };
    std::int64_t total = -1;
    Faixa limites;
    std::vector<Faixa> faixas;
    try {
        abre(0);
        total = leitura.conta(*leitores[0], nullptr);
        if (total < 0 || static_cast<std::size_t>(total) / porParte < 2)
            return false;
        limites = leitura.limites(*leitores[0]);
        if (limites.ate < limites.de)
            return false;
        const std::size_t quantos = std::min(maisPartes, static_cast<std::size_t>(total) / porParte);
        faixas = Corta(limites, quantos * kFaixasPorLeitor);
        if (faixas.size() < 2)
            return false;
        leitores.resize(std::min(quantos, faixas.size()));
    } catch (const std::exception&) {
        return false;
    }
    if (!EmParalelo(leitores.size() - 1, [&](std::size_t k) { abre(k + 1); }))
        return false;
    // The same file as this connection's, at the version a request notes (a WAL file's
    // snapshot is noted by this connection's).
    if (!CaminhoDoArquivo(caminho_, arquivo_))
        return false;
    if (instantaneo == 0) {
        const std::uint64_t versao = LeVersao(arquivo_);
        if (versao == 0)
            return false;
        if (com::RequestScope::Serial() != 0)
            com::RequestScope::NoteVersion(caminho_, versao);
    }

    // Every row of the read, NULL keys and all, against what the ranges hold. Where there are
    // as many rows as integers in the range (a key column without gaps, such as an id), each
    // part has as many rows as integers in its range and needs no count of its own: a part
    // that finds another number of rows fails the read, which is then made in one pass.
    std::vector<std::int64_t> contagens(faixas.size(), -1);
    const auto largura = static_cast<__int128>(limites.ate) - limites.de + 1;
    if (largura == total) {
        for (std::size_t k = 0; k < faixas.size(); ++k)
            contagens[k] = faixas[k].ate - faixas[k].de + 1;
    } else if (!EmTurnos(leitores.size(), faixas.size(), [&](std::size_t leitor, std::size_t k) {
                   contagens[k] = leitura.conta(*leitores[leitor], &faixas[k]);
               })) {
        return false;
    }
    std::vector<std::size_t> inicios;
    std::int64_t soma = 0;
    for (const std::int64_t n : contagens) {
        if (n < 0)
            return false;
        inicios.push_back(static_cast<std::size_t>(soma));
        soma += n;
    }
    if (soma != total)
        return false;
    leitura.dimensiona(static_cast<std::size_t>(total));
    return EmTurnos(leitores.size(), faixas.size(), [&](std::size_t leitor, std::size_t k) {
        leitura.le(*leitores[leitor], faixas[k], inicios[k], static_cast<std::size_t>(contagens[k]));
    });
}

}   // namespace qk::suite
