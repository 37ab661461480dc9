// The asset listings' own records behind report variables: Registro494, the listing record
// (variables 500-599: value-base, type, encumbrance and nature texts, species and asset
// descriptions and codes, the PIS/COFINS credit periodicity), and Registro576, the values
// record (variables 1070-1099, 2121-2130 and 2401-2415; its ten values at +232 also feed
// 1851-1860). Both are zero-filled for every asset before they are composed.
#pragma once

#include "framework/MoedaCircular.h"
#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct Registro494 {
    char TipoValor[5];            // "VO" .. "VS" (TipoValor), "" above 5
    char TipoBem[25];             // TipoBem, at most 15 characters
    char Vinculo[25];             // VinculoBem, at most 15 characters
    char Natureza[5];             // "D" or "C": the asset's own nature, else its account's
    // The species description (from its 50th character blanked, trailing blanks removed), a
    // blank, the asset's description: at most 349 characters.
    char Descricao[350];
    char Codigo[34];              // the species code text, "-", the asset code: at most 33
    char PisCofins[50];           // the credit periodicity text
};

static_assert(sizeof(Registro494) == 494);
static_assert(offsetof(Registro494, TipoBem) == 5);
static_assert(offsetof(Registro494, Vinculo) == 30);
static_assert(offsetof(Registro494, Natureza) == 55);
static_assert(offsetof(Registro494, Descricao) == 60);
static_assert(offsetof(Registro494, Codigo) == 410);
static_assert(offsetof(Registro494, PisCofins) == 444);

struct Registro576 {
    // +0 .. +112: the asset's values of the calculation month (from its calculated values with
    // `calcul` 1, else from its own record); +104 is (+0) + (+16) and +112 (+0) + (+16) - (+24).
    CY Valores[15];
    BYTE Reservado120[192];
    CY IndiceFinal;               // +312: index value at the end of the calculation month
    CY IndiceInicial;             // +320: at its start
    CY IndiceMes;                 // +328: of the month
    BYTE Reservado336[232];
    CY Valor568;                  // +568: calculated values +422
};

static_assert(sizeof(Registro576) == 576);
static_assert(offsetof(Registro576, IndiceFinal) == 312);
static_assert(offsetof(Registro576, IndiceInicial) == 320);
static_assert(offsetof(Registro576, IndiceMes) == 328);
static_assert(offsetof(Registro576, Valor568) == 568);

#pragma pack(pop)

// Index of a value of Registro576::Valores by its byte offset.
constexpr std::size_t ValorEm(std::size_t deslocamento)
{
    return deslocamento / sizeof(CY);
}

// A line's corrected value (+104: +0 plus +16) and residual (+112: the corrected value less
// +24) in its Registro576::Valores; `estouro(oque)` is told of one that leaves the 64-bit
// range ("o valor corrigido", "o residual"), which is kept wrapped around.
template <class Valores, class Estouro>
void CorrigidoEResidual(Valores& valores, Estouro&& estouro)
{
    std::int64_t corrigido = 0;
    std::int64_t residual = 0;
    if (!moeda::SomaVerificada(valores[0].int64, valores[ValorEm(16)].int64, corrigido))
        estouro("o valor corrigido");
    if (!moeda::SubtraiVerificada(corrigido, valores[ValorEm(24)].int64, residual))
        estouro("o residual");
    valores[ValorEm(104)].int64 = corrigido;
    valores[ValorEm(112)].int64 = residual;
}

// The residual of a line that prints its value, its accumulated depreciation and its residual
// (+112), made the printed corrected value (+104) less the printed accumulated depreciation
// (+24): each figure rounded to the cent on its own, the line adds up as an accountant reads it.
template <class Valores>
void ResidualDosImpressos(Valores& valores)
{
    std::int64_t corrigido = 0;
    std::int64_t depreciacao = 0;
    if (moeda::CentavosImpressos(valores[ValorEm(104)].int64, corrigido) &&
        moeda::CentavosImpressos(valores[ValorEm(24)].int64, depreciacao))
        valores[ValorEm(112)].int64 = corrigido - depreciacao;
}
