// Helpers for the fixed-size records that cross a boundary.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qk {

// Copies a NUL-terminated text into a fixed field of `size` bytes: cut to size - 1
// characters and always ended with a NUL. A null source gives an empty text.
inline void CopyFixedText(char* dst, std::size_t size, const char* src)
{
    if (!dst || size == 0)
        return;
    std::size_t n = 0;
    if (src) {
        n = ::strnlen(src, size - 1);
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
    return ::strnlen(field, size);
}

// The text held in a fixed field of bytes: up to its first NUL, its end or `limit`
// characters, whichever comes first; never reads past the field.
template <std::size_t N, class T>
    requires(sizeof(T) == 1)
std::string_view FixedText(const T (&field)[N], std::size_t limit = N)
{
    const auto* text = reinterpret_cast<const char*>(field);
    return {text, FixedTextLength(text, std::min(N, limit))};
}

// The same text, as a string of its own.
template <std::size_t N, class T>
    requires(sizeof(T) == 1)
std::string FixedString(const T (&field)[N], std::size_t limit = N)
{
    return std::string(FixedText(field, limit));
}

// Puts a text into a fixed field: cut to `limit` characters and to the field less its NUL,
// the rest of the field zeroed.
template <std::size_t N, class T>
    requires(sizeof(T) == 1)
void PutFixedText(T (&field)[N], std::string_view text, std::size_t limit = N - 1)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min({text.size(), limit, N - 1}));
}

// Asks the processor to bring `tamanho` bytes from `dados` (records about to be read in order)
// into its caches ahead of their use: every cache line of the range, the last one included.
inline void PreBusca(const void* dados, std::size_t tamanho)
{
    const auto* inicio = static_cast<const char*>(dados);
    for (std::size_t i = 0; i < tamanho; i += 64)
        __builtin_prefetch(inicio + i);
    if (tamanho > 0)
        __builtin_prefetch(inicio + tamanho - 1);
}

}   // namespace qk
