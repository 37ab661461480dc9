// What the plant-level listing's run (MAPlantaBemNivel.cpp) and its asset lines
// (LinhaPlantaBemNivel.cpp) share: the source name of their errors, the positions of the
// values record and the fixed-field texts.
#pragma once

#include "framework/TextoRelatorio.h"
#include "idl/suite/RegistrosCadastro.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace plantabem {

inline constexpr const char* kFonteMAPlantaBemNivel = "MAPlantaBemNivel";
// The characters of the asset's complement that make the history's line list.
inline constexpr std::size_t kComplementoHistoricoMAPlantaBemNivel = 186;

// Currency positions (byte offset / 8) of the 576-byte values record.
inline constexpr std::size_t V(std::size_t offset)
{
    return offset / 8;
}

inline std::string SemBrancosFinais(std::string_view texto)
{
    const auto fim = texto.find_last_not_of(' ');
    return std::string(fim == std::string_view::npos ? std::string_view() : texto.substr(0, fim + 1));
}

// What the history of an asset or a transaction expands to: its template with the
// complement's lines.
template <std::size_t N>
void ExpandeHistorico(const RegHistorico& historico, const char* complemento, std::size_t largura, char (&saida)[N])
{
    const std::string modelo(qk::FixedText(historico.Texto));
    const std::string linhas(complemento, strnlen(complemento, std::min(largura, kComplementoHistoricoMAPlantaBemNivel)));
    std::memset(saida, 0, N);
    ExpandeTextoRelatorio(modelo.c_str(), linhas.c_str(), saida);
}

}   // namespace plantabem
