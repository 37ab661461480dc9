#include "ZTCPAuditoria/Progresso.h"

#include "platform/com/Activation.h"

#include <chrono>
#include <future>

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

void ExecutaBombeando(IProgressoAuditoria* progresso, const std::function<void()>& trabalho)
{
    if (!progresso) {
        trabalho();
        return;
    }
    // The suite's servers are in this process, in the multithreaded apartment: the thread
    // joins it for the step, while this one only pumps the window's events.
    auto feito = std::async(std::launch::async, [&trabalho] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        struct Sai {
            ~Sai() { CoUninitialize(); }
        } sai;
        trabalho();
    });
    while (feito.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        progresso->BombeiaMensagens();
    feito.get();
}
