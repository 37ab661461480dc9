// Sums of raw currency counts (signed 64-bit ten-thousandths) as the reports add them. Amounts
// read from a damaged company file can be anywhere in the 64-bit range: a result beyond it
// wraps around (never undefined) and is told to avisoEstouro; the checked forms at the end
// answer it to their caller, which names what overflowed.
// Values, not references: the amounts mostly live in packed records.
#pragma once

#include <cstdint>

namespace moeda {

// Called when a plain sum, difference or opposite leaves the 64-bit range: the report server
// sets it, at each request's start, to end the request as not printed. None: the wrapped
// amount is all.
inline void (*avisoEstouro)() = nullptr;

inline void AvisaEstouro()
{
    if (avisoEstouro)
        avisoEstouro();
}

constexpr std::int64_t Soma(std::int64_t a, std::int64_t b)
{
    std::int64_t total = 0;
    if (__builtin_add_overflow(a, b, &total))
        AvisaEstouro();
    return total;
}

// Any number of amounts, left to right.
template <class... Resto>
constexpr std::int64_t Soma(std::int64_t a, std::int64_t b, Resto... resto)
{
    return Soma(Soma(a, b), resto...);
}

constexpr std::int64_t Oposto(std::int64_t a)
{
    std::int64_t oposto = 0;
    if (__builtin_sub_overflow(std::int64_t{0}, a, &oposto))
        AvisaEstouro();
    return oposto;
}

constexpr std::int64_t Subtrai(std::int64_t a, std::int64_t b)
{
    std::int64_t diferenca = 0;
    if (__builtin_sub_overflow(a, b, &diferenca))
        AvisaEstouro();
    return diferenca;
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
