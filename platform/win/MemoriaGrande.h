// Memory for arrays of many megabytes that are written once and then read through, such as
// the answer of a query read into the caller's array. Such a block is asked of the kernel in
// huge pages: written for the first time in small pages, a 20 MB array takes some five
// thousand page faults, which cost more than the work done with it. Smaller blocks are
// ordinary heap memory.
//
// A large block that is freed is kept for the next large array (one of at most twice its
// size takes it), up to a total (FixaLimiteGuardados; by default a sixteenth of the
// machine's memory), the oldest given back to the system first; a block kept unused for 30
// seconds is given back at the next allocation or free. So the arrays of one request are
// taken again by the next without new page faults. A block's contents are undefined when
// it is handed out.
#pragma once

#include <cstddef>
#include <limits>
#include <memory_resource>
#include <new>
#include <type_traits>
#include <vector>

namespace qk::platform {

// A block of `bytes` bytes, aligned for any type; freed with LiberaGrande. Throws
// std::bad_alloc when out of memory. The block comes from the C heap: std::free and
// std::realloc take it too (task memory relies on it).
void* AlocaGrande(std::size_t bytes);
void LiberaGrande(void* bloco) noexcept;   // null is allowed; any block of the C heap
// Frees the block back to the system, not kept for the next array: for a block whose memory
// the caller wants gone at once (a read's answer taken apart while larger arrays follow).
void DevolveGrande(void* bloco) noexcept;
// Gives every kept block back to the system now: for a run that has freed a large array and
// goes on without arrays of its size.
void DevolveGuardados() noexcept;

// The most bytes of freed blocks kept for reuse (0: none is kept); what is over it is freed.
void FixaLimiteGuardados(std::size_t bytes) noexcept;
// The bytes of the freed blocks kept now.
std::size_t BytesGuardados() noexcept;

// A memory resource over AlocaGrande and LiberaGrande, for the upstream of an arena
// (std::pmr::monotonic_buffer_resource) that grows to hundreds of megabytes in one run: its
// large blocks are in huge pages, and the next run of the same size takes them again. A block
// aligned beyond std::max_align_t comes from the new-delete resource.
std::pmr::memory_resource* RecursoGrande() noexcept;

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

// A std::vector of such an array.
template <class T>
using VetorGrande = std::vector<T, AlocadorGrande<T>>;

// The same for an array whose elements are written in place once it has its size, several
// parts at once on threads of their own: an element made without a value (resize,
// emplace_back()) is left as the block had it, not zeroed, so that each page is first touched
// by the thread that writes it and the kernel zeroes the pages in parallel. For element types
// that need no construction; whoever makes an element so writes all of it.
template <class T>
class AlocadorGrandeSemZerar : public AlocadorGrande<T> {
public:
    static_assert(std::is_trivially_default_constructible_v<T>);
    template <class U>
    struct rebind {
        using other = AlocadorGrandeSemZerar<U>;
    };

    AlocadorGrandeSemZerar() = default;
    template <class U>
    AlocadorGrandeSemZerar(const AlocadorGrandeSemZerar<U>&) noexcept
    {
    }

    // Made with a value, an element is constructed as with any allocator (std::allocator_traits).
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
};

}   // namespace qk::platform
