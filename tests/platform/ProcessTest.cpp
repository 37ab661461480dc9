/*
 * Runs small shell scripts through RunProgram and checks what comes back: the output, the exit
 * code, the timeout flag and the start error. Each test writes its script into a temporary folder,
 * runs it with a time limit and compares the result. Where a program could block the caller, the
 * elapsed time is checked too, with a bound well under the time the blocked case would take.
 */
#include "TestSupport.h"
#include "platform/win/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using qk::platform::ProgramRun;
using qk::platform::RunProgram;

using Clock = std::chrono::steady_clock;

// Ended: no such process, or only its exit status left (a zombie that nobody reaps).
bool Ended(pid_t pid)
{
    // Signal 0 delivers nothing and only asks whether the process can be signalled.
    if (::kill(pid, 0) != 0)
        return true;
    const std::string stat = qk::test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The state letter follows the program name, which stands in parentheses and may itself hold a
    // ')', so the search runs from the end. In "12 (sleep) Z" the letter is two places after the
    // last ')'.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z';
}

// A stand-in program: a shell script in the test's folder.
std::string Script(const qk::test::TempDir& dir, const std::string& name, const std::string& body)
{
    const std::filesystem::path path = dir / name;
    qk::test::WriteFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path.string();
}

TEST(RunProgram, EveryArgumentReachesTheProgramAsOneWordUnread)
{
    qk::test::TempDir dir;
    const std::string echo = Script(dir, "args", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    const std::string marker = (dir / "tocado").string();
    // The script prints each word it gets in brackets on its own line, so an argument split at its
    // spaces would show as several lines. The touch commands would create the marker file if a
    // shell read them.
    const std::string arguments[] = {
        "servidor01",
        "a b  c",
        "x; touch " + marker,
        "$(touch " + marker + ")",
        "`id`",
        "|&<>*?",
        "-c",
        "'\"\\",
    };
    for (const std::string& argument : arguments) {
        SCOPED_TRACE(argument);
        const ProgramRun run = RunProgram(echo, {argument}, 10s);
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "[" + argument + "]\n");
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(RunProgram, OutputAndErrorShareThePipeAndInputIsEmpty)
{
    qk::test::TempDir dir;
    // cat ends at once only if its input is empty; with an open input it would wait and the run
    // would time out.
    const std::string program = Script(dir, "mix", "echo saida\necho erro >&2\ncat\nexit 3\n");
    const ProgramRun run = RunProgram(program, {}, 10s);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.output, "saida\nerro\n");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_FALSE(run.timedOut);
}

TEST(RunProgram, MoreOutputThanAPipeHoldsNeverHoldsTheProgram)
{
    qk::test::TempDir dir;
    // 300 000 bytes: several times what a pipe holds.
    const std::string program = Script(dir, "muito", "i=0\nwhile [ $i -lt 3000 ]; do\n"
                                                      "  printf '%099d\\n' $i\n  i=$((i+1))\ndone\n");
    struct Case {
        std::size_t limit;
        std::size_t kept;
    };
    // The script writes 3000 lines of 100 bytes. With a limit of 1000 the first 1000 bytes are
    // kept and the rest must still be read and dropped, or the program would block on a full pipe
    // and never exit with 0.
    for (const Case c : {Case{1000000, 300000}, Case{1000, 1000}}) {
        SCOPED_TRACE(c.limit);
        const auto start = Clock::now();
        const ProgramRun run = RunProgram(program, {}, 30s, c.limit);
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output.size(), c.kept);
        EXPECT_EQ(run.output.substr(0, 100), std::string(99, '0') + "\n");
        EXPECT_LT(Clock::now() - start, 20s);
    }
}

TEST(RunProgram, AProgramThatOutlivesTheLimitIsKilledWithWhatItStarted)
{
    qk::test::TempDir dir;
    const std::string pidFile = (dir / "filho").string();
    // The shell waits for its background sleep, so both are running when the 300 ms end. The text
    // written before the kill is still returned.
    const std::string program =
        Script(dir, "lento", "echo antes\nsleep 30 &\necho $! > '" + pidFile + "'\nwait\necho depois\n");
    const auto start = Clock::now();
    const ProgramRun run = RunProgram(program, {}, 300ms);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.output, "antes\n");
    EXPECT_EQ(run.exitCode, 128 + SIGKILL);
    EXPECT_LT(Clock::now() - start, 10s);

    // The sleep it started went with it (it was in the program's group).
    const pid_t child = std::stoi(qk::test::ReadFile(pidFile));
    bool gone = false;
    // The kill may take a moment to show, so this polls for up to 100 * 20 ms = 2 s.
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = Ended(child);
        if (!gone)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(gone);
}

TEST(RunProgram, SomethingLeftRunningWithThePipeDoesNotHoldTheCaller)
{
    qk::test::TempDir dir;
    // The sleep inherits the pipe and keeps it open for 30 s after the script ends. Waiting for
    // the end of the pipe instead of the end of the program would reach the 20 s limit.
    const std::string program = Script(dir, "deixa", "sleep 30 &\necho pronto\n");
    const auto start = Clock::now();
    const ProgramRun run = RunProgram(program, {}, 20s);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, "pronto\n");
    EXPECT_LT(Clock::now() - start, 10s);
}

TEST(RunProgram, AProgramThatCannotStartSaysWhy)
{
    qk::test::TempDir dir;
    const std::string notExecutable = (dir / "texto").string();
    qk::test::WriteFile(notExecutable, "#!/bin/sh\necho nunca\n");
    struct Case {
        std::string program;
        DWORD error;
    };
    // A missing path and a bare name found nowhere give the same code; a file without execute
    // permission gives another.
    for (const Case& c : {Case{(dir / "nao-existe").string(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)},
                          Case{"qk-programa-que-nao-existe", static_cast<DWORD>(ERROR_FILE_NOT_FOUND)},
                          Case{notExecutable, static_cast<DWORD>(ERROR_ACCESS_DENIED)}}) {
        SCOPED_TRACE(c.program);
        const ProgramRun run = RunProgram(c.program, {}, 10s);
        EXPECT_FALSE(run.started);
        EXPECT_EQ(run.error, c.error);
        EXPECT_EQ(run.output, "");
    }
}

}   // namespace
