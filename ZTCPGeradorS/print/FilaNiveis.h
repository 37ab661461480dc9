// Level totals of the reports that list assets under the accounts of a chart (accounting or
// managerial): a stack of the open levels of the chart, from the highest title still open
// (bottom) to the analytic account that assets are added to (top). Closing a level adds its
// totals into the level below, so every level's total line shows everything listed under it.
#pragma once

#include "ZTCPGeradorS/print/PilhaNiveis.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"

#include <cstdint>

class CImpressao;

// One level: an account and its 45 totals. Totals 1-14 show as variables 1070-1083, 15-22 in
// the asset record image (bytes 794-857), 23-28 are only carried, 29-38 show as 1851-1860,
// 39-45 as 2124, 2125, 2122, 2123, 2126, 2127 and 2121.
using NoNivel = niveis::NoConta<45>;

class CFilaNiveis : public niveis::BaseFila<CFilaNiveis, NoNivel> {
public:
    CFilaNiveis() = default;
    virtual ~CFilaNiveis() { Esvazia(); }
    CFilaNiveis(const CFilaNiveis&) = delete;
    CFilaNiveis& operator=(const CFilaNiveis&) = delete;

    void ImprimeCabecalhos(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto, std::int32_t faixa);
    void ImprimeTotais(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto, std::int32_t faixa,
                       std::int32_t imprime);
    // A level total that leaves the 64-bit range is named in the request's message by the
    // level's account and the caption its variable prints under in the layout ("o total da
    // conta 1.2.3.03 (Depr. Acum.)"); set after nTipoPlano, once the layout is read.
    void NomeiaTotais(const CImpressao& impressao);

    // Set by the owner.
    std::int32_t nNivelLimite = 0;        // deepest level with header and total lines; 0, 99 all
    std::int32_t nUltimoPai = 0;          // parent id of the account last pushed (owner's)
    std::int32_t nTipoPlano = 0;          // 1 accounting chart, 2 managerial chart
    std::int32_t lInsercaoOrdenada = 0;   // how Empilha places a title
    std::int16_t nOpcaoLayout1 = 0;       // the two "*a" flags; the second makes titles print
    std::uint8_t nOpcaoLayout2 = 0;
    std::int32_t nLinhasTotal = 0;        // lines a total line needs
};
