// The tolerance as the user types it: digits, ',' as decimal separator, at most four
// decimals, read as an exact currency amount (never through a double).
#pragma once

#include "platform/win/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

// The amount of a text such as "0,01", "12", "1.234,5" ('.' thousands separators are
// skipped), "-0,5" or "" (zero); nothing for any other text or an amount beyond the range.
std::optional<CY> ValorDeTexto(std::string_view texto);
// The text of an amount with ',' and at least `decimais` decimals (at most four): "0,00".
std::string TextoDeValor(CY valor, int decimais);
