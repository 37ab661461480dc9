/*
 * Checks that Trace hands its text alone to the platform's trace hook, once a call and in call
 * order, and that without a hook it writes nothing to stdout or stderr.
 */
#include "framework/QKTrace.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(QKTrace, TextsReachTheHookInOrder)
{
    qk::test::HookGuard guard;
    std::vector<std::string> vistos;
    qk::platform::SetTraceHook([&](const std::string& texto) { vistos.push_back(texto); });
    Trace("Bem não encontrado: 000123", "MABens.cpp", 412);
    // A null text is not dropped: it still reaches the hook, as an empty string.
    Trace(nullptr, nullptr, 0);
    Trace("Conta 1.2.03", "MAContas.cpp", 88);
    EXPECT_EQ(vistos, (std::vector<std::string>{"Bem não encontrado: 000123", "", "Conta 1.2.03"}));
}

TEST(QKTrace, WithoutAHookNothingHappens)
{
    qk::test::HookGuard guard;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Trace("texto", "arquivo.cpp", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
