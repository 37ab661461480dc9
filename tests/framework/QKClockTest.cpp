#include "framework/QKClock.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(QKClock, NowAsTime32CountsSecondsSince1970)
{
    using namespace std::chrono;
    qk::test::HookGuard guarda;
    struct Caso {
        sys_seconds agora;
        LONG esperado;
    };
    const Caso casos[] = {
        {sys_days{2024y / July / 5} + 12h, 1720180800},
        {sys_days{2038y / January / 19} + 3h + 14min + 7s, 2147483647},
        {sys_days{2038y / January / 19} + 3h + 14min + 8s, 0},   // past 32 bits
        {sys_days{2040y / January / 1}, 0},
    };
    for (const Caso& c : casos) {
        qk::platform::SetClockHook([&] { return c.agora; });
        EXPECT_EQ(QKNowAsTime32(), c.esperado) << c.agora.time_since_epoch().count();
    }
}
