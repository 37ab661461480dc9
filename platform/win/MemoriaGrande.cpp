#include "platform/win/MemoriaGrande.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sched.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace qk::platform {

namespace {

using Relogio = std::chrono::steady_clock;

constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;
// From this size on a block is worth its huge pages (and the rounding up to them).
constexpr std::size_t kLimiar = std::size_t{4} << 20;
// A block kept longer than this is given back to the system at the next allocation or free.
constexpr auto kOcioso = std::chrono::seconds(30);
// At this many entries the table of the large blocks handed out is emptied (see Guardados::feitos).
constexpr std::size_t kMaximoFeitos = 4096;

std::size_t LimitePadrao()
{
    const long paginas = ::sysconf(_SC_PHYS_PAGES);
    const long tamanho = ::sysconf(_SC_PAGESIZE);
    if (paginas <= 0 || tamanho <= 0)
        return std::size_t{256} << 20;
    return static_cast<std::size_t>(paginas) / 16 * static_cast<std::size_t>(tamanho);
}

// The large blocks freed and kept for the next arrays: a request's arrays are taken again
// by the next request of the same size, and a kept block is already mapped, so it costs
// neither the page faults nor the kernel's zeroing of fresh memory.
struct Guardados {
    struct Bloco {
        void* endereco;
        std::size_t tamanho;
        Relogio::time_point quando;
    };
    std::mutex mutex;
    std::vector<Bloco> blocos;   // oldest first
    std::size_t total = 0;
    // The large blocks handed out and not freed yet, by address, with the size each counts for
    // once it is kept: the size asked for in whole huge pages, as it was allocated. The heap's
    // own size of the block (malloc_usable_size) is no measure of it: an aligned block gets up
    // to a huge page more than it asked for, depending on the address the kernel mapped it
    // at, so that the same arrays would fit the limit together one time and not the next. A
    // block freed some other way (std::free, std::realloc) leaves its entry until its address
    // is handed out again; an entry never counts for more than the heap says the block holds.
    std::unordered_map<void*, std::size_t> feitos;
    std::size_t limite = LimitePadrao();

    // Frees the blocks that are over the limit or idle too long (the mutex held).
    void Poda(Relogio::time_point agora)
    {
        while (!blocos.empty() && (total > limite || agora - blocos.front().quando > kOcioso)) {
            total -= blocos.front().tamanho;
            std::free(blocos.front().endereco);
            blocos.erase(blocos.begin());
        }
    }
};

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23   // Linux 5.14; an older kernel refuses it (the block is then faulted in as used)
#endif

// From this size on a fresh block is faulted in by several threads at once (Povoa), each
// over 8 MB at least: a month's values at 100,000 assets (43.5 MB) get as many as five, one
// per processor the process may run on.
constexpr std::size_t kLimiarParalelo = std::size_t{32} << 20;
constexpr std::size_t kPorThread = std::size_t{8} << 20;
constexpr unsigned kMaximoThreads = 8;

// Faults a fresh block in, a few threads at once, each over its own part: the kernel then
// zeroes its pages in parallel. Written by the one thread that fills it, each of its pages was
// a fault in turn (a huge page zeroed, or, when the kernel has none at hand, a fault every
// 4 KB), which cost more than the writes themselves. Errors are ignored: the pages not
// faulted in now are faulted in as they are written.
void Povoa(void* bloco, std::size_t tamanho)
{
    cpu_set_t conjunto;
    CPU_ZERO(&conjunto);
    const unsigned processadores =
        ::sched_getaffinity(0, sizeof conjunto, &conjunto) == 0 ? static_cast<unsigned>(CPU_COUNT(&conjunto)) : 1;
    const auto partes = static_cast<unsigned>(
        std::min<std::size_t>({processadores, kMaximoThreads, tamanho / kPorThread}));
    if (partes < 2)
        return;
    // Parts of whole huge pages.
    const std::size_t porParte = (tamanho / partes + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande;
    auto povoaParte = [bloco, tamanho, porParte](unsigned parte) {
        const std::size_t inicio = parte * porParte;
        if (inicio < tamanho)
            ::madvise(static_cast<char*>(bloco) + inicio, std::min(porParte, tamanho - inicio), MADV_POPULATE_WRITE);
    };
    std::vector<std::thread> threads;
    unsigned parte = 1;
    try {
        threads.reserve(partes - 1);
        for (; parte < partes; ++parte)
            threads.emplace_back(povoaParte, parte);
    } catch (...) {
        // No more threads: the parts left are this thread's.
    }
    for (unsigned resto = parte; resto < partes; ++resto)
        povoaParte(resto);
    povoaParte(0);
    for (std::thread& t : threads)
        t.join();
}

Guardados& OsGuardados()
{
    static Guardados* guardados = new Guardados;   // used from static destructors too
    return *guardados;
}

// A kept block of at least `bytes` and not more than twice as large (the smallest), or null.
void* TomaGuardado(std::size_t bytes)
{
    Guardados& g = OsGuardados();
    std::lock_guard lock(g.mutex);
    g.Poda(Relogio::now());
    auto melhor = g.blocos.end();
    for (auto it = g.blocos.begin(); it != g.blocos.end(); ++it)
        if (it->tamanho >= bytes && it->tamanho / 2 <= bytes && (melhor == g.blocos.end() || it->tamanho < melhor->tamanho))
            melhor = it;
    if (melhor == g.blocos.end())
        return nullptr;
    void* bloco = melhor->endereco;
    try {
        g.feitos[bloco] = melhor->tamanho;
    } catch (...) {
        // Out of memory: the block counts for what the heap says when it is freed.
    }
    g.total -= melhor->tamanho;
    g.blocos.erase(melhor);
    return bloco;
}

// Notes a fresh large block of `tamanho` bytes handed out.
void RegistraFeito(void* bloco, std::size_t tamanho) noexcept
{
    Guardados& g = OsGuardados();
    std::lock_guard lock(g.mutex);
    try {
        if (g.feitos.size() >= kMaximoFeitos)
            g.feitos.clear();   // most are blocks freed some other way
        g.feitos[bloco] = tamanho;
    } catch (...) {
        // Out of memory: the block counts for what the heap says when it is freed.
    }
}

}   // namespace

void* AlocaGrande(std::size_t bytes)
{
    if (bytes < kLimiar) {
        if (void* bloco = std::malloc(bytes == 0 ? 1 : bytes))
            return bloco;
        throw std::bad_alloc();
    }
    if (bytes > std::numeric_limits<std::size_t>::max() - kPaginaGrande)
        throw std::bad_alloc();
    if (void* guardado = TomaGuardado(bytes))
        return guardado;
    const std::size_t tamanho = (bytes + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande;
    void* bloco = std::aligned_alloc(kPaginaGrande, tamanho);
    if (!bloco)
        throw std::bad_alloc();
    // A kernel without huge pages for the process refuses the advice: the block stays in
    // small pages.
    ::madvise(bloco, tamanho, MADV_HUGEPAGE);
    if (tamanho >= kLimiarParalelo)
        Povoa(bloco, tamanho);
    RegistraFeito(bloco, tamanho);
    return bloco;
}

void LiberaGrande(void* bloco) noexcept
{
    if (!bloco)
        return;
    const std::size_t usavel = ::malloc_usable_size(bloco);
    if (usavel < kLimiar) {
        std::free(bloco);
        return;
    }
    Guardados& g = OsGuardados();
    std::unique_lock lock(g.mutex);
    std::size_t tamanho = usavel;
    if (const auto feito = g.feitos.find(bloco); feito != g.feitos.end()) {
        tamanho = std::min(feito->second, usavel);
        g.feitos.erase(feito);
    }
    if (tamanho < kLimiar || tamanho > g.limite) {
        lock.unlock();
        std::free(bloco);
        return;
    }
    try {
        g.blocos.push_back({bloco, tamanho, Relogio::now()});
    } catch (...) {
        std::free(bloco);
        return;
    }
    g.total += tamanho;
    g.Poda(Relogio::now());
}

void DevolveGrande(void* bloco) noexcept
{
    if (!bloco)
        return;
    {
        Guardados& g = OsGuardados();
        std::lock_guard lock(g.mutex);
        g.feitos.erase(bloco);
    }
    std::free(bloco);
}

void DevolveGuardados() noexcept
{
    Guardados& g = OsGuardados();
    std::lock_guard lock(g.mutex);
    for (const auto& bloco : g.blocos)
        std::free(bloco.endereco);
    g.blocos.clear();
    g.total = 0;
}

void FixaLimiteGuardados(std::size_t bytes) noexcept
{
    Guardados& g = OsGuardados();
    std::lock_guard lock(g.mutex);
    g.limite = bytes;
    g.Poda(Relogio::now());
}

std::size_t BytesGuardados() noexcept
{
    Guardados& g = OsGuardados();
    std::lock_guard lock(g.mutex);
    return g.total;
}

namespace {

class RecursoDeBlocosGrandes final : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t alinhamento) override
    {
        if (alinhamento > alignof(std::max_align_t))
            return std::pmr::new_delete_resource()->allocate(bytes, alinhamento);
        return AlocaGrande(bytes);
    }
    void do_deallocate(void* bloco, std::size_t bytes, std::size_t alinhamento) override
    {
        if (alinhamento > alignof(std::max_align_t))
            std::pmr::new_delete_resource()->deallocate(bloco, bytes, alinhamento);
        else
            LiberaGrande(bloco);
    }
    bool do_is_equal(const std::pmr::memory_resource& outro) const noexcept override { return this == &outro; }
};

}   // namespace

std::pmr::memory_resource* RecursoGrande() noexcept
{
    static RecursoDeBlocosGrandes* recurso = new RecursoDeBlocosGrandes;   // used from static destructors too
    return recurso;
}

}   // namespace qk::platform
