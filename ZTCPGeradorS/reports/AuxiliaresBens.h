// Small helpers of the asset reports that read the suite's records field by field: texts of
// fixed fields, a text copied into a fixed field, a currency read or written at a byte offset,
// and the Plano QK open block of a chart.
#pragma once

#include "framework/Arredonda.h"
#include "idl/suite/IPlanoQK.h"
#include "platform/win/Records.h"
#include "platform/win/WinTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace auxbens {

// The text of a fixed field: up to its first zero byte or its width.
inline std::string Texto(const char* campo, std::size_t largura)
{
    return std::string(campo, qk::FixedTextLength(campo, largura));
}

template <std::size_t N>
std::string Texto(const char (&campo)[N])
{
    return Texto(campo, N);
}

// Texto's text ended with a NUL in a buffer of its own, for the texts a printed line passes
// on as C strings (no allocation per line).
template <std::size_t N>
struct TextoTerminado {
    char texto[N + 1];
    const char* c_str() const { return texto; }
};

template <std::size_t N>
TextoTerminado<N> TextoC(const char (&campo)[N], std::size_t largura = N)
{
    TextoTerminado<N> saida;
    const std::size_t n = qk::FixedTextLength(campo, std::min(largura, N));
    std::memcpy(saida.texto, campo, n);
    saida.texto[n] = '\0';
    return saida;
}

inline std::string SemBrancosFinais(std::string texto)
{
    texto.erase(texto.find_last_not_of(' ') + 1);
    return texto;
}

inline std::string_view SemBrancosFinais(std::string_view texto)
{
    return texto.substr(0, texto.find_last_not_of(' ') + 1);
}

// The field zero-filled, then at most `limite` characters of the text (always ended).
template <std::size_t N>
void Copia(char (&campo)[N], std::string_view texto, std::size_t limite = N - 1)
{
    std::memset(campo, 0, N);
    std::memcpy(campo, texto.data(), std::min({texto.size(), limite, N - 1}));
}

// Copia of the texts one after the other (their concatenation, cut to the field).
template <std::size_t N>
void Copia(char (&campo)[N], std::initializer_list<std::string_view> partes)
{
    std::memset(campo, 0, N);
    std::size_t usado = 0;
    for (const std::string_view parte : partes) {
        const std::size_t n = std::min(parte.size(), N - 1 - usado);
        std::memcpy(campo + usado, parte.data(), n);
        usado += n;
    }
}

inline std::int64_t Moeda(const void* registro, std::size_t deslocamento)
{
    std::int64_t valor;
    std::memcpy(&valor, static_cast<const std::uint8_t*>(registro) + deslocamento, sizeof valor);
    return valor;
}

inline void GravaMoeda(void* registro, std::size_t deslocamento, std::int64_t valor)
{
    std::memcpy(static_cast<std::uint8_t*>(registro) + deslocamento, &valor, sizeof valor);
}

// The months a depreciation still takes: (depreciable - depreciated) / monthly amount in
// doubles, raised to the next whole number when it has a fraction. A quotient beyond any
// month count (a tiny monthly amount) is held within +-1e9 months, which an int holds.
inline double MesesAteFimDepreciacao(std::int64_t depreciavel, std::int64_t depreciado, std::int64_t cota)
{
    const double q = (static_cast<double>(depreciavel) - static_cast<double>(depreciado)) / static_cast<double>(cota);
    const double inteiro = Arredonda(q, 0);
    return std::clamp(q - inteiro > 0 ? inteiro + 1 : inteiro, -1.0e9, 1.0e9);
}

// The 32-byte open block of the Plano QK server for a chart ('C' or 'G'): idl/suite/IPlanoQK.h.
using ::BlocoPlano;

}   // namespace auxbens
