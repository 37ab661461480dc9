// Memory for arrays of many megabytes that are written once and then read through, such as
// the answer of a query read into the caller's array. Such a block is asked of the kernel in
// huge pages: written for the first time in small pages, a 20 MB array takes some five
// thousand page faults, which cost more than the work done with it. Smaller blocks are
// ordinary heap memory.
#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace qk::platform {

// A block of `bytes` bytes, aligned for any type; freed with LiberaGrande. Throws
// std::bad_alloc when out of memory. The block comes from the C heap: std::free and
// std::realloc take it too (task memory relies on it).
void* AlocaGrande(std::size_t bytes);
void LiberaGrande(void* bloco) noexcept;   // null is allowed

// The allocator of a std::vector of such an array.
template <class T>
class AlocadorGrande {
public:
    static_assert(alignof(T) <= alignof(std::max_align_t));
    using value_type = T;

    AlocadorGrande() = default;
    template <class U>
    AlocadorGrande(const AlocadorGrande<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AlocaGrande(n * sizeof(T)));
    }
    void deallocate(T* bloco, std::size_t) noexcept { LiberaGrande(bloco); }

    template <class U>
    bool operator==(const AlocadorGrande<U>&) const noexcept
    {
        return true;
    }
};

}   // namespace qk::platform
