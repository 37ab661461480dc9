// The bands of the level listings: the assets under the levels of a chart and under the
// plants or locations.
#pragma once

#include <cstdint>

struct FaixasNiveis {
    static constexpr std::int32_t FAIXA_CABECALHO = 1;     // the pending level headers
    static constexpr std::int32_t FAIXA_BEM = 2;           // an asset line
    static constexpr std::int32_t FAIXA_TRANSACAO = 3;     // one of its transactions
    static constexpr std::int32_t FAIXA_MOVIMENTO = 4;     // a movement total
    static constexpr std::int32_t FAIXA_TOTAL_NIVEL = 5;   // a level total
    static constexpr std::int32_t FAIXA_QUEBRA = 6;        // a break total
    static constexpr std::int32_t FAIXA_FIM_LISTA = 7;     // the end of the lines
    static constexpr std::int32_t FAIXA_FIM = 99;          // the end of the report
};
