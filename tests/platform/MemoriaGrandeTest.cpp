#include "platform/win/MemoriaGrande.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory_resource>
#include <new>
#include <vector>

#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using qk::platform::AlocadorGrande;

constexpr std::size_t MB = std::size_t{1} << 20;

// For one test: no block kept from before it and at most `limite` bytes kept during it; the
// default limit of these tests (256 MB) again at its end.
class LimiteDoTeste {
public:
    explicit LimiteDoTeste(std::size_t limite)
    {
        qk::platform::FixaLimiteGuardados(0);
        qk::platform::FixaLimiteGuardados(limite);
    }
    ~LimiteDoTeste()
    {
        qk::platform::FixaLimiteGuardados(0);
        qk::platform::FixaLimiteGuardados(256 * MB);
    }
    LimiteDoTeste(const LimiteDoTeste&) = delete;
    LimiteDoTeste& operator=(const LimiteDoTeste&) = delete;
};

// Small and large arrays, at and around the sizes where the block changes kind, hold what is
// written in them through growth, and come aligned for their element.
TEST(MemoriaGrande, ArraysOfEverySizeHoldTheirElements)
{
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, (std::size_t{4} << 20) / 8 - 1,
                          (std::size_t{4} << 20) / 8, (std::size_t{5} << 20) / 8 + 3}) {
        SCOPED_TRACE(n);
        std::vector<std::uint64_t, AlocadorGrande<std::uint64_t>> v(n);
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(v[k], 0u);
            v[k] = k * 7;
        }
        v.push_back(1);   // grown: copied into a new block
        for (std::size_t k = 0; k < n; ++k)
            ASSERT_EQ(v[k], k * 7);
        EXPECT_EQ(v.back(), 1u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % alignof(std::max_align_t), 0u);
    }
}

// The pages of this process in memory (/proc/self/statm), in bytes.
std::size_t Residente()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0;
    std::size_t residente = 0;
    statm >> total >> residente;
    return residente * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A fresh block of many megabytes comes already in memory (faulted in by several threads, where
// the kernel allows it), whole and no further: its first and last bytes, and every part
// between, hold what is written.
TEST(MemoriaGrande, AFreshLargeBlockIsFaultedInWhole)
{
    cpu_set_t conjunto;
    CPU_ZERO(&conjunto);
    ASSERT_EQ(::sched_getaffinity(0, sizeof conjunto, &conjunto), 0);
    const LimiteDoTeste limite(0);   // nothing kept: the block is a fresh one
    constexpr std::size_t kTamanho = (std::size_t{100} << 20) + 12345;
    const std::size_t antes = Residente();
    auto* bloco = static_cast<unsigned char*>(qk::platform::AlocaGrande(kTamanho));
    const std::size_t depois = Residente();
    for (std::size_t k = 0; k < kTamanho; k += std::size_t{1} << 20)
        bloco[k] = static_cast<unsigned char>(k >> 20);
    bloco[kTamanho - 1] = 0xA5;
    for (std::size_t k = 0; k < kTamanho; k += std::size_t{1} << 20)
        ASSERT_EQ(bloco[k], static_cast<unsigned char>(k >> 20));
    EXPECT_EQ(bloco[kTamanho - 1], 0xA5);
    qk::platform::LiberaGrande(bloco);
    if (CPU_COUNT(&conjunto) < 2)
        GTEST_SKIP() << "one processor: the block is faulted in as it is written";
    // A kernel before 5.14 refuses to fault a block in ahead.
    void* sonda = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(sonda, MAP_FAILED);
    const bool povoa = ::madvise(sonda, 4096, 23 /* MADV_POPULATE_WRITE */) == 0;
    ::munmap(sonda, 4096);
    if (!povoa)
        GTEST_SKIP() << "the kernel does not fault memory in ahead";
    EXPECT_GE(depois, antes + kTamanho / 10 * 9) << "resident before " << antes << ", after " << depois;
}

TEST(MemoriaGrande, ACountBeyondMemoryIsRefusedNotAllocated)
{
    AlocadorGrande<std::uint64_t> alocador;
    EXPECT_THROW(static_cast<void>(alocador.allocate(std::numeric_limits<std::size_t>::max() / 4)), std::bad_alloc);
    EXPECT_THROW(static_cast<void>(qk::platform::AlocaGrande(std::numeric_limits<std::size_t>::max() - 5)),
                 std::bad_alloc);
    qk::platform::LiberaGrande(nullptr);
}

// A freed large block counts for the size asked for, rounded up to whole 2 MB pages as it was
// allocated: not for what the heap happened to map beyond it, which varies with the address
// the block got.
TEST(MemoriaGrande, AFreedLargeBlockCountsForTheSizeAskedForInWholeHugePages)
{
    using qk::platform::BytesGuardados;
    using qk::platform::FixaLimiteGuardados;
    const LimiteDoTeste limite(64 * MB);
    const struct {
        std::size_t pedido;
        std::size_t contado;
    } casos[] = {{4 * MB, 4 * MB}, {4 * MB + 1, 6 * MB}, {20 * MB, 20 * MB}, {41 * MB, 42 * MB}, {42 * MB - 1, 42 * MB}};
    for (int vez = 0; vez < 2; ++vez)   // twice: once the heap has freed large blocks, it places the next ones elsewhere
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.pedido);
            FixaLimiteGuardados(0);
            FixaLimiteGuardados(64 * MB);
            void* bloco = qk::platform::AlocaGrande(caso.pedido);
            static_cast<char*>(bloco)[caso.pedido - 1] = 1;
            qk::platform::LiberaGrande(bloco);
            EXPECT_EQ(BytesGuardados(), caso.contado);
        }
}

// A large block that was made smaller after it was allocated (realloc, as task memory does)
// counts for no more than it now holds, and serves no request larger than that.
TEST(MemoriaGrande, ALargeBlockMadeSmallerServesNoLargerRequest)
{
    using qk::platform::BytesGuardados;
    const LimiteDoTeste limite(64 * MB);
    void* bloco = std::realloc(qk::platform::AlocaGrande(20 * MB), 5 * MB);
    ASSERT_NE(bloco, nullptr);
    const std::size_t cabe = ::malloc_usable_size(bloco);
    qk::platform::LiberaGrande(bloco);
    EXPECT_LE(BytesGuardados(), cabe);
    for (const std::size_t pedido : {5 * MB, 10 * MB}) {
        SCOPED_TRACE(pedido);
        void* outro = qk::platform::AlocaGrande(pedido);
        EXPECT_GE(::malloc_usable_size(outro), pedido);
        static_cast<char*>(outro)[pedido - 1] = 1;
        qk::platform::LiberaGrande(outro);
    }
}

// A block given back (DevolveGrande) is not kept, and DevolveGuardados gives back every block
// kept: a run that frees its large arrays leaves none of them resident.
TEST(MemoriaGrande, BlocksGivenBackAreNotKept)
{
    using qk::platform::BytesGuardados;
    const LimiteDoTeste limite(64 * MB);
    void* devolvido = qk::platform::AlocaGrande(8 * MB);
    static_cast<char*>(devolvido)[8 * MB - 1] = 1;
    qk::platform::DevolveGrande(devolvido);
    EXPECT_EQ(BytesGuardados(), 0u);
    for (const std::size_t pedido : {4 * MB, 10 * MB, 20 * MB}) {
        void* bloco = qk::platform::AlocaGrande(pedido);
        static_cast<char*>(bloco)[pedido - 1] = 1;
        qk::platform::LiberaGrande(bloco);
    }
    EXPECT_EQ(BytesGuardados(), 34 * MB);
    qk::platform::DevolveGuardados();
    EXPECT_EQ(BytesGuardados(), 0u);
    // What is allocated afterwards is a fresh block, whole.
    void* novo = qk::platform::AlocaGrande(10 * MB);
    static_cast<char*>(novo)[10 * MB - 1] = 2;
    qk::platform::LiberaGrande(novo);
    EXPECT_EQ(BytesGuardados(), 10 * MB);
}

// A freed large block is taken again by the next large array that fits it (at most twice as
// large), up to the limit; a small block, an oversized one and what is over the limit are
// not kept.
TEST(MemoriaGrande, AFreedLargeBlockIsTakenAgainWithinTheLimit)
{
    using qk::platform::AlocaGrande;
    using qk::platform::BytesGuardados;
    using qk::platform::FixaLimiteGuardados;
    using qk::platform::LiberaGrande;
    const LimiteDoTeste limite(64 * MB);
    ASSERT_EQ(BytesGuardados(), 0u);

    void* a = AlocaGrande(20 * MB);
    LiberaGrande(a);
    EXPECT_GE(BytesGuardados(), 20 * MB);
    void* maior = AlocaGrande(41 * MB);
    EXPECT_NE(maior, a) << "a block smaller than the request does not serve it";
    LiberaGrande(maior);   // kept too: some 62 MB
    void* b = AlocaGrande(19 * MB);   // the 20 MB block serves it; the 42 MB one is over twice
    EXPECT_EQ(b, a);
    EXPECT_LT(BytesGuardados(), 44 * MB);
    static_cast<char*>(b)[19 * MB - 1] = 7;   // the whole request is usable
    LiberaGrande(b);
    EXPECT_GE(BytesGuardados(), 62 * MB);

    void* pequeno = AlocaGrande(MB);
    LiberaGrande(pequeno);
    void* grande = AlocaGrande(80 * MB);
    LiberaGrande(grande);
    EXPECT_LE(BytesGuardados(), 64 * MB) << "a block over the limit is not kept";
    EXPECT_GE(BytesGuardados(), 62 * MB);

    // Three blocks of 30 MB: the oldest goes, to stay within 64 MB.
    FixaLimiteGuardados(0);
    EXPECT_EQ(BytesGuardados(), 0u);
    FixaLimiteGuardados(64 * MB);
    void* c[3] = {AlocaGrande(30 * MB), AlocaGrande(30 * MB), AlocaGrande(30 * MB)};
    for (void* bloco : c)
        LiberaGrande(bloco);
    EXPECT_LE(BytesGuardados(), 64 * MB);
    EXPECT_GE(BytesGuardados(), 60 * MB);
    void* d = AlocaGrande(30 * MB);
    EXPECT_TRUE(d == c[1] || d == c[2]) << "the newest two are kept";
    LiberaGrande(d);
    FixaLimiteGuardados(0);
    EXPECT_EQ(BytesGuardados(), 0u);
}

// An arena over the resource of large blocks: the next arena of the same run takes its large
// block again (already mapped) once the first is gone, and a small or an over-aligned block
// comes whole and aligned.
TEST(MemoriaGrande, AnArenasLargeBlockIsTakenAgainByTheNextArena)
{
    using qk::platform::BytesGuardados;
    const LimiteDoTeste limite(64 * MB);
    void* primeiro = nullptr;
    for (int vez = 0; vez < 2; ++vez) {
        std::pmr::monotonic_buffer_resource arena(qk::platform::RecursoGrande());
        void* pequeno = arena.allocate(100, 8);
        static_cast<char*>(pequeno)[99] = 1;
        void* alinhado = arena.allocate(64, 4096);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(alinhado) % 4096, 0u);
        void* grande = arena.allocate(12 * MB, 16);
        static_cast<char*>(grande)[12 * MB - 1] = 2;
        if (vez == 0) {
            primeiro = grande;
            continue;
        }
        EXPECT_EQ(grande, primeiro) << "the block the first arena gave back";
        EXPECT_EQ(BytesGuardados(), 0u);
    }
    EXPECT_GE(BytesGuardados(), 12 * MB);
}

}   // namespace
