#include "framework/QKClock.h"

#include "platform/win/Hooks.h"

#include <chrono>
#include <cstdint>
#include <ctime>

LONG QKNowAsTime32()
{
    const std::time_t agora = std::chrono::system_clock::to_time_t(qk::platform::Now());
    std::tm local{};
    if (!localtime_r(&agora, &local))
        return 0;
    // The installation's shift ("QK_DATETIME") is applied here, to the local time, before
    // it is turned back into a moment; daylight saving is then decided by the system.
    local.tm_isdst = -1;
    const std::time_t momento = std::mktime(&local);
    if (momento < INT32_MIN || momento > INT32_MAX || (momento == -1 && agora != -1))
        return 0;
    return static_cast<LONG>(momento);
}
