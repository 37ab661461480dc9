/*
 * Converts between typed amounts and CY, whose int64 counts ten-thousandths, with integer
 * arithmetic throughout. TextoDeValor writes no thousands separators.
 */
#include "ZTCPAuditoria/ValorTexto.h"

#include <cstdint>
#include <limits>

std::optional<CY> ValorDeTexto(std::string_view texto)
{
    while (!texto.empty() && texto.front() == ' ')
        texto.remove_prefix(1);
    while (!texto.empty() && texto.back() == ' ')
        texto.remove_suffix(1);
    bool negativo = false;
    if (!texto.empty() && (texto.front() == '-' || texto.front() == '+')) {
        negativo = texto.front() == '-';
        texto.remove_prefix(1);
    }
    __int128 inteiro = 0;
    std::int64_t fracao = 0;
    int decimais = 0;
    bool virgula = false;
    for (char c : texto) {
        // Points are dropped wherever they stand before the comma, so "1.5" reads as 15; after the
        // comma a point fails the digit test below.
        if (c == '.' && !virgula)
            continue;
        if (c == ',' && !virgula) {
            virgula = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        if (virgula) {
            if (++decimais > 4)
                return std::nullopt;
            fracao = fracao * 10 + (c - '0');
        } else {
            inteiro = inteiro * 10 + (c - '0');
            // Checked at every digit, so that a long text cannot overflow the 128 bits.
            if (inteiro > std::numeric_limits<std::int64_t>::max())
                return std::nullopt;
        }
    }
    // Scales the decimals to ten-thousandths: "0,5" has one decimal, so 5 becomes 5000.
    for (int i = decimais; i < 4; ++i)
        fracao *= 10;
    const __int128 total = inteiro * 10000 + fracao;
    if (total > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    CY valor{};
    valor.int64 = static_cast<std::int64_t>(negativo ? -total : total);
    return valor;
}

std::string TextoDeValor(CY valor, int decimais)
{
    if (decimais < 0)
        decimais = 0;
    if (decimais > 4)
        decimais = 4;
    const bool negativo = valor.int64 < 0;
    // Widened before the negation, because the lowest int64 has no positive counterpart in 64
    // bits.
    const unsigned __int128 absoluto =
        negativo ? static_cast<unsigned __int128>(-static_cast<__int128>(valor.int64)) : valor.int64;
    std::string texto = std::to_string(static_cast<unsigned long long>(absoluto / 10000));
    std::string fracao = std::to_string(static_cast<unsigned>(absoluto % 10000));
    fracao.insert(0, 4 - fracao.size(), '0');
    // Stops at the first nonzero digit or at the requested width: 150 with two decimals goes from
    // "0150" to "015", giving "0,015".
    while (static_cast<int>(fracao.size()) > decimais && fracao.back() == '0')
        fracao.pop_back();
    if (!fracao.empty())
        texto += ',' + fracao;
    return (negativo ? "-" : "") + texto;
}
