// The chart-level, currency and depreciation family (this folder, reports/niveis); this is its
// shared unit. What each member supplies: MAPPlanoBemNivel (reports 8 and 9) the assets under
// the accounting or managerial chart's levels, grouped or not, and the PIS/COFINS listing;
// CMAContaBemME (reports 14 to 18) the assets per account in up to five currencies; MAPlanoCP
// (report 7) the asset-chart accounts with their posting links; MADepreciacao (reports 20 and
// 21) twelve monthly cells per account, over the ledgers' RazaoComum. Beside them, no
// report number selects: ListaMovimentos (the movement lister that MAPPlanoBemNivel holds),
// PegaResidualDoMes and Totalizacao (loaders of the same design).
//
// What the reports that list assets under the accounts of the asset chart (by chart level,
// in foreign currency) share: the level feed of an account (closing the levels it does not
// lie under, opening the account and walking its titles), the texts of variables 500 to 505
// and the movement kinds' totals.
#pragma once

#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/print/FilaNiveis.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/RegistrosConta.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class CImpressao;

namespace planobem {

// The nature of an attribute word: its top two bits (2 debit).
inline std::int32_t Natureza(DWORD atributos)
{
    return static_cast<std::int32_t>(atributos >> 30);
}

// The 494-byte record of variables 500 to 505, at the places the variable catalogue reads.
#pragma pack(push, 1)
struct RegTextos494 {
    char TipoValor[5];            // 500
    char TipoBem[25];             // 501
    char Vinculo[25];             // 502
    char Natureza[5];             // 503
    char Descricao[350];          // 504
    char Codigo[84];              // 505
};
#pragma pack(pop)
static_assert(sizeof(RegTextos494) == 494);
static_assert(offsetof(RegTextos494, TipoBem) == 5 && offsetof(RegTextos494, Vinculo) == 30);
static_assert(offsetof(RegTextos494, Natureza) == 55 && offsetof(RegTextos494, Descricao) == 60);
static_assert(offsetof(RegTextos494, Codigo) == 410);

// The value-base text of variable 500 (codes 0 to 5), the asset-type text of 501 and the
// encumbrance text of 502; any other code gives no text.
const char* TextoTipoValor(unsigned codigo);
const char* TextoTipoBem(unsigned codigo);
const char* TextoVinculo(unsigned codigo);

// The amounts of a transaction that are signed and totalled: +324, +332 and +364 to +476.
inline constexpr std::array<std::size_t, 17> kMontantesTransacao = {324, 332, 364, 372, 380, 388, 396, 404, 412,
                                                                    420, 428, 436, 444, 452, 460, 468, 476};

// Labels of the movement totals, in the order of the movement flags: sales total and
// partial, write-offs total and partial, transfers out and in.
inline constexpr const char* kRotulosMovimento[6] = {
    "*** Total de Venda total ",   "*** Total de Venda parcial ",  "*** Total de Baixa total ",
    "*** Total de Baixa parcial ", "*** Total de transf. saidas ", "*** Total de transf. entradas ",
};

// Closes (band 5, printed when `imprime`) the open levels that the account does not lie
// under, when the stack's last parent is set and is not the account's title: level after
// level until the stack is empty (titles then go in as new roots) or the account's
// classification begins with the top level's (titles then go in sorted).
void FechaNiveis(CFilaNiveis& fila, CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto,
                 std::int32_t imprime, const ItemConta& conta);

// The level node of an analytic account of the table.
NoNivel NoDaConta(const ItemConta& conta, float taxa);

// Opens the account's level and makes its title the stack's last parent.
void AbreConta(CFilaNiveis& fila, const ItemConta& conta, float taxa);

// With a title, sets the level limit and walks the titles from it upwards through the chart
// (`falhou` is told of each title that could not be read; it goes in from a zeroed record).
// The walk ends at a title without parent, at one that is its own parent, or at one already
// walked.
void EmpilhaTitulos(CFilaNiveis& fila, DWORD idTitulo, float taxa, std::int32_t nivel, IPlanoQK* plano,
                    const std::function<void()>& falhou);

}   // namespace planobem
