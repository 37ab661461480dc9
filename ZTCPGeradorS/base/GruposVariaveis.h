// The groups of layout variables: ranges of variable codes (those of the print engine's
// catalogue, print/Memorias.cpp) whose records a report reads only when its layout prints a
// variable of the range. The ranges are written here once; the data layer and every report
// ask GruposDoLayout which groups a layout uses.
#pragma once

#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/base/ItensLayout.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace gruposvariaveis {

enum class Grupo : std::uint8_t {
    ContaContabil,    // 300-349: accounting-chart account
    ContaGerencial,   // 350-400: managerial account
    Registro494,      // 500-599: the 494-byte listing record and its texts
    Fornecedor,       // 621-650: business party
    Empresa,          // 861-898: company and branch data
    Bem,              // 1000-1069: the asset record
    Grupo1040,        // 1040-1058 (inside the asset's range)
    Valores,          // 1070-1099: the asset's values
    Especie,          // 1100-1199
    Planta,           // 1300-1349
    Local,            // 1350-1399
    Localizacao,      // 1400-1419
    AtributosConta,   // 1600-1699
    Mes,              // 2187-2203: the month record and the PIS/COFINS texts
    Textos,           // 2350-2400: the asset's extra texts
};

struct Faixa {
    Grupo grupo;
    std::int32_t de;    // first code of the range
    std::int32_t ate;   // last code of the range
};

inline constexpr Faixa kFaixas[] = {
    {Grupo::ContaContabil, 300, 349},   {Grupo::ContaGerencial, 350, 400}, {Grupo::Registro494, 500, 599},
    {Grupo::Fornecedor, 621, 650},      {Grupo::Empresa, 861, 898},        {Grupo::Bem, 1000, 1069},
    {Grupo::Grupo1040, 1040, 1058},     {Grupo::Valores, 1070, 1099},      {Grupo::Especie, 1100, 1199},
    {Grupo::Planta, 1300, 1349},        {Grupo::Local, 1350, 1399},        {Grupo::Localizacao, 1400, 1419},
    {Grupo::AtributosConta, 1600, 1699}, {Grupo::Mes, 2187, 2203},         {Grupo::Textos, 2350, 2400},
};

// The groups a layout uses: a code marks every range that holds it.
class Grupos {
public:
    constexpr bool Tem(Grupo grupo) const { return (m_bits >> static_cast<unsigned>(grupo)) & 1u; }
    constexpr void Marca(Grupo grupo) { m_bits |= 1u << static_cast<unsigned>(grupo); }
    constexpr void MarcaCodigo(std::int32_t codigo)
    {
        for (const Faixa& faixa : kFaixas)
            if (codigo >= faixa.de && codigo <= faixa.ate)
                Marca(faixa.grupo);
    }
    // Whether the layout has an item at all.
    constexpr bool ComItens() const { return m_itens; }
    constexpr void ContaItem() { m_itens = true; }

private:
    std::uint32_t m_bits = 0;
    bool m_itens = false;
};

// The groups of the request's layout items (none without items).
inline Grupos GruposDoLayout(const DEF_CONTEXTO_RELATORIO& contexto)
{
    Grupos grupos;
    for (std::int32_t i = 0; contexto.pCampos && i < contexto.nCampos; ++i) {
        grupos.ContaItem();
        grupos.MarcaCodigo(contexto.pCampos[i].nCodigo);
    }
    return grupos;
}

// A report's flags from the groups: `campos` pairs each flag member with its group.
template <class Flags, std::size_t N>
void Copia(const Grupos& grupos, Flags& flags, const std::pair<Grupo, bool Flags::*> (&campos)[N])
{
    for (const auto& [grupo, campo] : campos)
        flags.*campo = grupos.Tem(grupo);
}

}   // namespace gruposvariaveis
