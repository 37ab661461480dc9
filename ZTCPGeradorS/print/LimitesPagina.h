// Sizes a report layout may ask for. No real report comes near them (a printed page has some
// 66 lines of 80 to 240 columns); they keep a broken or hostile layout from making pages of
// hundreds of megabytes, numbers that overflow in the page arithmetic, or tables that keep
// the server busy for minutes. The layout reader refuses a value past them as a fault of the
// layout at its line; the print engine holds its page to them as well.
#pragma once

#include <cstdint>

namespace qk::impressao {

inline constexpr std::int32_t MAX_LINHAS_PAGINA = 2000;        // lines of a page, and an item's line
inline constexpr std::int32_t MAX_COLUNAS_PAGINA = 2000;       // columns of a page or delimited line, an item's column
inline constexpr std::int32_t MAX_COLUNAS_EXCEL = 500;         // line of the "Excel2000" mode, whose pages have 65,536 lines
inline constexpr std::int32_t MAX_PAGINA_INICIAL = 99999999;   // number of the first page
inline constexpr std::int32_t MAX_ITENS_LAYOUT = 5000;         // items, conditions and vertical lines, each

}   // namespace qk::impressao
