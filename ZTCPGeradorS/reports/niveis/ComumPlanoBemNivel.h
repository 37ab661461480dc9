// What the chart-level listing (MAPPlanoBemNivel.cpp), its asset line (LinhaBemNivel.cpp) and
// its grouped listing (AgrupadoBemNivel.cpp) share: the source name of their errors, the text of
// a missing asset-chart account, the fixed-field texts, money at a record's offset and the
// asset's flag bits they test.
#pragma once

#include "framework/MoedaCircular.h"
#include "platform/win/Records.h"
#include "platform/win/WinTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace planobem {

inline constexpr const char* kFonteMAPPlanoBemNivel = "MAPPlanoBemNivel";

// Texts of the lookups that fail.
inline constexpr const char* kTextoContaPatrimonial =
    "Conta da Adm Plano Patrimonial não encontrado ! ->CodBem: %s Adicao: %u .";

// Money at a byte offset of a record.
inline std::int64_t MoedaMAPPlanoBemNivel(const void* registro, std::size_t posicao)
{
    std::int64_t valor = 0;
    std::memcpy(&valor, static_cast<const unsigned char*>(registro) + posicao, sizeof valor);
    return valor;
}

inline void GravaMoedaMAPPlanoBemNivel(void* registro, std::size_t posicao, std::int64_t valor)
{
    std::memcpy(static_cast<unsigned char*>(registro) + posicao, &valor, sizeof valor);
}

// Bit 22 of the asset's flags: it has a transfer (kind 11).
inline constexpr DWORD kBitTransferido = 1u << 22;
inline constexpr DWORD kBitTaxasProprias = 1u << 23;

}   // namespace planobem
