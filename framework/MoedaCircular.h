// Sums of raw currency counts (signed 64-bit ten-thousandths) as the reports add them. Amounts
// read from a damaged company file can be anywhere in the 64-bit range: a result beyond it
// wraps around (never undefined) and is told to avisoEstouro; the checked forms at the end
// answer it to their caller, which names what overflowed.
// Values, not references: the amounts mostly live in packed records.
#pragma once

#include <charconv>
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

// An amount as a money item of two decimals prints it, in ten-thousandths: the double of the
// amount rounded to the cent as the print engine rounds it. Nothing when the amount is beyond
// the reach of an exact double (no real amount is).
inline bool CentavosImpressos(std::int64_t valor, std::int64_t& impresso)
{
    constexpr std::int64_t kExato = std::int64_t(1) << 53;
    if (valor <= -kExato || valor >= kExato)
        return false;
    const double absoluto = static_cast<double>(valor < 0 ? -valor : valor) / 10000.0;
    char texto[32];
    const auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, absoluto, std::chars_format::fixed, 2);
    if (erro != std::errc())
        return false;
    std::int64_t centavos = 0;
    for (const char* c = texto; c != fim; ++c)
        if (*c >= '0' && *c <= '9')
            centavos = centavos * 10 + (*c - '0');
    impresso = (valor < 0 ? -centavos : centavos) * 100;
    return true;
}

// a - b as a reader of the two printed amounts makes it: each rounded to the cent on its own
// first, so that a line that prints a, b and their difference adds up. The exact difference
// when either is beyond an exact double.
inline std::int64_t DiferencaImpressa(std::int64_t a, std::int64_t b)
{
    std::int64_t impressoA = 0;
    std::int64_t impressoB = 0;
    if (CentavosImpressos(a, impressoA) && CentavosImpressos(b, impressoB))
        return impressoA - impressoB;
    return Subtrai(a, b);
}

}   // namespace moeda
