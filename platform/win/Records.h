// Helpers for the fixed-size records that cross a boundary.
#pragma once

#include <cstddef>
#include <cstring>

namespace qk {

// Copies a NUL-terminated text into a fixed field of `size` bytes: cut to size - 1
// characters and always ended with a NUL. A null source gives an empty text.
inline void CopyFixedText(char* dst, std::size_t size, const char* src)
{
    if (!dst || size == 0)
        return;
    std::size_t n = 0;
    if (src) {
        while (n + 1 < size && src[n] != '\0')
            ++n;
        std::memmove(dst, src, n);
    }
    dst[n] = '\0';
}

template <std::size_t N>
void CopyFixedText(char (&dst)[N], const char* src)
{
    CopyFixedText(dst, N, src);
}

template <std::size_t N>
void CopyFixedText(unsigned char (&dst)[N], const char* src)
{
    CopyFixedText(reinterpret_cast<char*>(dst), N, src);
}

// Length of a text held in a fixed field, never reading past the field.
inline std::size_t FixedTextLength(const char* field, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && field[n] != '\0')
        ++n;
    return n;
}

}   // namespace qk
