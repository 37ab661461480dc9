#include "ZTCPAuditoria/Progresso.h"

std::optional<std::string> TextoPercentual(std::int32_t inferior, std::int32_t superior, std::int32_t posicao)
{
    if (superior == inferior)
        return std::nullopt;
    // In 64 bits: the product and the differences of two 32-bit bounds cannot overflow there.
    const std::int64_t p = (static_cast<std::int64_t>(posicao) - inferior) * 100 /
                           (static_cast<std::int64_t>(superior) - inferior);
    const std::int64_t mostrado = p == 100 ? p : p % 100;
    return std::to_string(mostrado) + '%';
}
