#include "platform/win/MemoriaGrande.h"

#include <cstdlib>
#include <sys/mman.h>

namespace qk::platform {

namespace {

constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;
// From this size on a block is worth its huge pages (and the rounding up to them).
constexpr std::size_t kLimiar = std::size_t{4} << 20;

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
    const std::size_t tamanho = (bytes + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande;
    void* bloco = std::aligned_alloc(kPaginaGrande, tamanho);
    if (!bloco)
        throw std::bad_alloc();
    // A kernel without huge pages for the process refuses the advice: the block stays in
    // small pages.
    ::madvise(bloco, tamanho, MADV_HUGEPAGE);
    return bloco;
}

void LiberaGrande(void* bloco) noexcept
{
    std::free(bloco);
}

}   // namespace qk::platform
