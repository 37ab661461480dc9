/*
 * Shows that message boxes, process end, sleeping and the clock can all be diverted to callbacks,
 * so code that uses them runs under test without a user, a real exit or a real wait. Each test
 * that sets a hook first creates a HookGuard, then calls the ordinary function and compares what
 * the hook saw. The other tests fix the text encoding: Latin-1 in literals, and its conversion to
 * UTF-8.
 */
#include "TestSupport.h"
#include "platform/win/Hooks.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qk::platform;

TEST(Charset, LiteralsAreLatin1)
{
    // Three letters of one byte each plus the terminator; a build that encoded literals as UTF-8
    // would give 6.
    EXPECT_EQ(sizeof("ção"), 4u);
    EXPECT_EQ(static_cast<unsigned char>("é"[0]), 0xE9);
}

TEST(Hooks, MessageBoxGoesThroughTheHook)
{
    qk::test::HookGuard guard;
    std::string seenCaption, seenText;
    UINT seenStyle = 0;
    SetMessageBoxHook([&](const std::string& c, const std::string& t, UINT s) {
        seenCaption = c;
        seenText = t;
        seenStyle = s;
        return IDNO;
    });
    EXPECT_EQ(MessageBox(nullptr, "Texto", "Título", MB_YESNO | MB_ICONERROR), IDNO);
    EXPECT_EQ(seenCaption, "Título");
    EXPECT_EQ(seenText, "Texto");
    EXPECT_EQ(seenStyle, MB_YESNO | MB_ICONERROR);
}

TEST(Hooks, ProcessEndReachesTheHookAndNeverReturns)
{
    qk::test::HookGuard guard;
    int seen = -1;
    SetProcessEndHook([&](int code) { seen = code; });
    try {
        // The hook returns normally here, and EndProcess must still not come back: it throws
        // ProcessEnded with the exit code.
        EndProcess(7);
        FAIL() << "EndProcess returned";
    } catch (const ProcessEnded& e) {
        EXPECT_EQ(e.exitCode, 7);
    }
    EXPECT_EQ(seen, 7);
}

TEST(Hooks, AnEndWithALoggedTextCarriesIt)
{
    qk::test::HookGuard guard;
    SetProcessEndHook([](int) {});
    try {
        EndProcess(3, "Erro (3): Arquivo: x.cpp\tLinha: 9");
        FAIL() << "EndProcess returned";
    } catch (const ProcessEnded& e) {
        EXPECT_EQ(e.exitCode, 3);
        EXPECT_EQ(e.reason, "Erro (3): Arquivo: x.cpp\tLinha: 9");
    }
    try {
        // An end without a text must not carry the reason of the one before it.
        EndProcess(4);
    } catch (const ProcessEnded& e) {
        EXPECT_EQ(e.reason, "");
    }
}

TEST(Hooks, TheHooksInPlaceCanBeTakenAndPutBack)
{
    qk::test::HookGuard guard;
    EXPECT_FALSE(GetMessageBoxHook());
    EXPECT_FALSE(GetProcessEndHook());
    SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return IDCANCEL; });
    const MessageBoxHook anterior = GetMessageBoxHook();
    ASSERT_TRUE(anterior);
    SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return IDNO; });
    // The hook taken earlier must still work after another replaced it: IDCANCEL below comes from
    // the first hook, IDNO would come from the second.
    SetMessageBoxHook(anterior);
    EXPECT_EQ(MessageBox(nullptr, "Texto", "Título", MB_OK), IDCANCEL);
    // DefaultMessageBox does not go through the hook, which would answer IDCANCEL. It takes the
    // caption first, while MessageBox takes the text first.
    EXPECT_EQ(DefaultMessageBox("Título", "Texto", MB_OK), IDOK);
}

TEST(Hooks, SleepAndClockAreReplaceable)
{
    qk::test::HookGuard guard;
    std::vector<DWORD> sleeps;
    SetSleepHook([&](DWORD ms) { sleeps.push_back(ms); });
    Sleep(500);
    Sleep(3000);
    EXPECT_EQ(sleeps, (std::vector<DWORD>{500, 3000}));

    const auto fixed = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    SetClockHook([&] { return fixed; });
    EXPECT_EQ(Now(), fixed);
}

TEST(Hooks, Latin1ToUtf8)
{
    // A byte from 0x80 up becomes two: 0xE7 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x27 = 0xA7.
    EXPECT_EQ(Latin1ToUtf8("a\xE7\xE3o"), "a\xC3\xA7\xC3\xA3o");
}
