// What the sources of the asset listing share (MABens.cpp: servers, selections, index values,
// transaction lines; MABensGeral.cpp: the general listing; MABensSimples.cpp: the simple
// listing): bands, error numbers, limits, the values table, and the selection blocks and
// tests that both runs apply alike.
#pragma once

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/reports/AuxiliaresBens.h"
#include "framework/MoedaCircular.h"
#include "idl/gerador/RegistrosGerador.h"
#include "idl/suite/IBens.h"
#include "idl/suite/RegistrosBem.h"
#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mabens {

inline constexpr const char* kFonte = "MABens";

// Bands of the general listing.
inline constexpr std::int32_t kFaixaBem = 1;
inline constexpr std::int32_t kFaixaTransacaoPeriodo = 2;
inline constexpr std::int32_t kFaixaFilial = 3;
inline constexpr std::int32_t kFaixaTotal = 4;
inline constexpr std::int32_t kFaixaTransacao = 20;
inline constexpr std::int32_t kFaixaTaxa = 21;
inline constexpr std::int32_t kFaixaTexto = 22;
inline constexpr std::int32_t kFaixaFinal = 99;
inline constexpr std::int32_t kFaixasTitulo = 2;

// Report error numbers of the run.
inline constexpr std::int16_t kErroConecta = 100;
inline constexpr std::int16_t kErroSelecao = 101;
inline constexpr std::int16_t kErroFiltro = 102;
inline constexpr std::int16_t kErroOrdem = 103;
inline constexpr std::int16_t kErroValores = 107;
inline constexpr std::int16_t kErroFornecedor = 108;
inline constexpr std::int16_t kErroAgregado = 110;
inline constexpr std::int16_t kErroEspecie = 111;
inline constexpr std::int16_t kErroTransacoes = 112;
inline constexpr std::int16_t kErroEmpresa = 35015;
inline constexpr std::int16_t kErroTextoFilial = 36081;

// At most this many branch passes: the first 500 flags of the branch access record.
inline constexpr std::size_t kMaximoFiliais = 500;
// At most this many transaction ids are read for one asset: a count beyond any asset's (a
// server's garbage) must not make the run allocate without bound.
inline constexpr DWORD kMaximoTransacoes = 1'000'000;
// The complement's characters that make the history's line list.
inline constexpr std::size_t kComplementoHistorico = 186;

// Fixed index values of the calculation month.
inline constexpr WORD kJaneiro1989 = 1693;           // DT_CALCULO of January 1989: index 1
inline constexpr WORD kDia30Set1994 = 53600;
inline constexpr WORD kDia31Dez1995 = 54057;         // after it the UFIR value is fixed
inline constexpr std::int64_t kUfirFixa = 8287;      // 0,8287
inline constexpr std::int64_t kUm = 10000;           // 1,0000

// RegTransacao amounts of the derived values.
inline constexpr std::size_t kTransacao324 = offsetof(RegTransacao, Montantes);
inline constexpr std::size_t kTransacao364 = offsetof(RegTransacao, Valores);
static_assert(kTransacao324 == 324 && kTransacao364 == 364);
inline constexpr std::size_t kValor404 = (404 - 364) / sizeof(CY);
inline constexpr std::size_t kValor420 = (420 - 364) / sizeof(CY);

// The value of a record of the values table: from the calculated values with `calcul` 1,
// else from the asset record (SIZE_MAX: zero).
struct OrigemValor {
    std::size_t destino;
    std::size_t calculado;
    std::size_t proprio;
};
inline constexpr std::size_t kZero = SIZE_MAX;
inline constexpr OrigemValor kOrigens[] = {
    {0, 10, 794},   {8, 18, 802},   {16, 50, 810},   {24, 58, 818},   {32, 66, 826},    {48, 82, 834},
    {56, 122, 842}, {64, 130, 850}, {72, 90, kZero}, {80, 98, kZero}, {88, 106, kZero}, {96, 138, kZero},
};

// The value-base and status filter of the asset selection.
inline RegFiltroBens FiltroBens(const DCP_REL_PARAMETROS& p)
{
    RegFiltroBens filtro{};
    filtro.BasesValor = (p.valori ? 0x10000000u : 0) | (p.lautec ? 0x40000000u : 0) | (p.decret ? 0x80000000u : 0) |
                        (p.adicao ? 0x20000000u : 0);
    filtro.Situacao = (p.coresp ? 0x1u : 0) | (p.debito ? 0x2u : 0) | (p.credito ? 0x4u : 0) |
                      (p.BensAtivos != 0 ? 0x40u : 0);
    filtro.Opcoes = p.vlrsoc ? 1u : 0;
    return filtro;
}

// The sort keys: the twelve keys, the word of trans_saida and trans_entrada, Nivel and 0.
inline BlocoOrdemBens OrdemBens(const DCP_REL_PARAMETROS& p)
{
    static_assert(offsetof(DCP_REL_PARAMETROS, Nivel) - offsetof(DCP_REL_PARAMETROS, mParam_Sort) == 13 * sizeof(WORD));
    BlocoOrdemBens ordem{};
    std::memcpy(ordem.Chaves, p.mParam_Sort, 14 * sizeof(WORD));
    return ordem;
}

// The date modes 1, 5 and 6 list only the assets of their acquisition kind (attribute bits
// 0x4 and 0x8): true when the asset falls outside the one asked for.
inline bool ForaDaDataPedida(const DCP_REL_PARAMETROS& p, DWORD atributos)
{
    return (p.reldat == 1 && (atributos & 0xC)) || (p.reldat == 5 && !(atributos & 0x4)) ||
           (p.reldat == 6 && !(atributos & 0x8));
}

// The calculated values of a fully depreciated asset: the sum of the amounts at 10 and 50
// (the corrected value) positive and beyond the amount at 58. A sum that leaves the 64-bit
// range is a fault of the data, noted for the request with the asset's code.
inline bool DepreciacaoAlemDoValor(const RegValoresCalculados& v, const RegBem& bem)
{
    std::int64_t soma = 0;
    if (!moeda::SomaVerificada(auxbens::Moeda(&v, 10), auxbens::Moeda(&v, 50), soma))
        AnotaEstouroSoma("o valor corrigido do bem " + auxbens::SemBrancosFinais(qk::FixedString(bem.CodBem)));
    return soma > 0 && soma > auxbens::Moeda(&v, 58);
}

}   // namespace mabens
