#include "platform/win/MemoriaGrande.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace {

using qk::platform::AlocadorGrande;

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

TEST(MemoriaGrande, ACountBeyondMemoryIsRefusedNotAllocated)
{
    AlocadorGrande<std::uint64_t> alocador;
    EXPECT_THROW(static_cast<void>(alocador.allocate(std::numeric_limits<std::size_t>::max() / 4)), std::bad_alloc);
    EXPECT_THROW(static_cast<void>(qk::platform::AlocaGrande(std::numeric_limits<std::size_t>::max() - 5)),
                 std::bad_alloc);
    qk::platform::LiberaGrande(nullptr);
}

}   // namespace
