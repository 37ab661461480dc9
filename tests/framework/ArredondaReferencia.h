// The rounding of report values as it was first written, kept as the reference of the
// randomized comparison (ArredondaReferenciaTest.cpp) and of the benchmark of Arredonda: the
// twelve-decimal text printed once by Trunca and once more by Arredonda, read back with the
// C library's strtod.
#pragma once

#include "platform/win/WinTypes.h"

#include <charconv>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

namespace qk::test {

struct ImpressoReferencia {
    explicit ImpressoReferencia(double x)
    {
        const auto [fim, erro] = std::to_chars(texto, texto + sizeof texto - 1, x, std::chars_format::fixed, 12);
        comprimento = erro == std::errc() ? std::size_t(fim - texto) : 0;
        texto[comprimento] = '\0';
    }
    std::size_t Ponto() const
    {
        const void* ponto = std::memchr(texto, '.', comprimento);
        return ponto ? std::size_t(static_cast<const char*>(ponto) - texto) : comprimento;
    }
    char texto[340];
    std::size_t comprimento;
};

inline double LeReferencia(const char* texto)
{
    static const locale_t localeC = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(texto, nullptr, localeC);
}

inline double TruncaReferencia(double x, SHORT n)
{
    if (n < 0 || n > 12)
        return x;
    ImpressoReferencia impresso(x);
    const std::size_t ponto = impresso.Ponto();
    if (ponto < impresso.comprimento)
        impresso.texto[n == 0 ? ponto : ponto + 1 + n] = '\0';
    return LeReferencia(impresso.texto);
}

inline double ArredondaReferencia(double x, SHORT n)
{
    if (n < 0 || n > 12)
        return x;
    double r = TruncaReferencia(x, n);
    const ImpressoReferencia impresso(x);
    const std::size_t ponto = impresso.Ponto();
    if (ponto == impresso.comprimento)
        return r;
    const std::size_t posicao = ponto + 1 + n;
    const char digito = posicao < impresso.comprimento ? impresso.texto[posicao] : '0';
    if (digito >= '5') {
        double passo = 1.0;
        for (int i = 0; i < n; ++i)
            passo *= 10.0;
        passo = 1.0 / passo;
        r = x > 0 ? r + passo : r - passo;
    }
    return r;
}

}   // namespace qk::test
