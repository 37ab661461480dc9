// Sums of raw currency counts (signed 64-bit ten-thousandths) as the reports add them: plain
// two's complement additions without an overflow test, and checked ones. Amounts read from a
// damaged company file can be anywhere in the 64-bit range; their sums then wrap instead of
// being undefined, and a total that must not wrap is taken through the checked forms.
// Values, not references: the amounts mostly live in packed records.
#pragma once

#include <cstdint>

namespace moeda {

constexpr std::int64_t Soma(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// Any number of amounts, left to right.
template <class... Resto>
constexpr std::int64_t Soma(std::int64_t a, std::int64_t b, Resto... resto)
{
    return Soma(Soma(a, b), resto...);
}

constexpr std::int64_t Oposto(std::int64_t a)
{
    return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a));
}

constexpr std::int64_t Subtrai(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

// The amount with the sign of `sinal` applied (negative: the opposite; otherwise as it is).
constexpr std::int64_t ComSinal(std::int64_t a, int sinal)
{
    return sinal < 0 ? Oposto(a) : a;
}

// Checked forms, for totals that must not wrap: false when the exact result leaves the 64-bit
// range (`resultado` then holds the wrapped one, as the plain forms give it).
inline bool SomaVerificada(std::int64_t a, std::int64_t b, std::int64_t& resultado)
{
    return !__builtin_add_overflow(a, b, &resultado);
}

inline bool SubtraiVerificada(std::int64_t a, std::int64_t b, std::int64_t& resultado)
{
    return !__builtin_sub_overflow(a, b, &resultado);
}

inline bool OpostoVerificado(std::int64_t a, std::int64_t& resultado)
{
    return !__builtin_sub_overflow(std::int64_t{0}, a, &resultado);
}

}   // namespace moeda
