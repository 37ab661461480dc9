#include "framework/QKThreadPriority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int NiceDaThread()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

int Nivel()
{
    return GetThreadPriority(GetCurrentThread());
}

bool TemCapSysNice()
{
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("CapEff:", 0) == 0)
            return (std::stoull(linha.substr(7), nullptr, 16) >> 23 & 1) != 0;   // CAP_SYS_NICE
    return false;
}

// Runs `corpo` on a new thread, whose priority starts at its normal level.
void NumaThreadNova(const std::function<void()>& corpo)
{
    std::thread thread(corpo);
    thread.join();
}

// Whether a child of this process can be given a hard RLIMIT_NICE of `limite`.
bool PodeDarLimiteRigido(rlim_t limite)
{
    const pid_t filho = fork();
    if (filho == 0) {
        const rlimit novo{0, limite};
        _exit(setrlimit(RLIMIT_NICE, &novo) == 0 ? 0 : 1);
    }
    int situacao = 0;
    return filho > 0 && waitpid(filho, &situacao, 0) == filho && WIFEXITED(situacao)
           && WEXITSTATUS(situacao) == 0;
}

[[noreturn]] void FilhoComoUsuarioComum(rlim_t limiteRigido, const std::function<std::string()>& corpo)
{
    const rlimit limite{0, limiteRigido};
    const bool root = geteuid() == 0;
    if (setrlimit(RLIMIT_NICE, &limite) != 0
        || (root && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0
                     || setresuid(65534, 65534, 65534) != 0))) {
        std::fputs("could not become an unprivileged user\n", stderr);
        _exit(2);
    }
    std::string falhas;
    NumaThreadNova([&] { falhas = corpo(); });
    std::fputs(falhas.c_str(), stderr);
    _exit(falhas.empty() ? 0 : 1);
}

// Runs `corpo` in a child process that is unprivileged (root becomes "nobody") with the
// given RLIMIT_NICE (soft 0, hard `limiteRigido`); `corpo` returns the checks that failed.
void ComoUsuarioComum(rlim_t limiteRigido, const std::function<std::string()>& corpo)
{
    EXPECT_EXIT(FilhoComoUsuarioComum(limiteRigido, corpo), testing::ExitedWithCode(0), "");
}

void Confere(std::string& falhas, bool condicao, const char* texto)
{
    if (!condicao)
        falhas += std::string(texto) + "\n";
}

}   // namespace

// Whatever the process may do, the thread is back where it was after the guard, and inside
// it is either lowered or, when it could not come back, left as it was.
TEST(QKThreadPriority, BackWhereItWasAfterTheScope)
{
    NumaThreadNova([] {
        const int antes = NiceDaThread();
        {
            CQKThreadPriority relatorio(THREAD_PRIORITY_LOWEST);
            if (Nivel() == THREAD_PRIORITY_LOWEST)
                EXPECT_EQ(NiceDaThread(), std::min(antes + 2, 19));
            else
                EXPECT_EQ(NiceDaThread(), antes);
        }
        EXPECT_EQ(NiceDaThread(), antes);
        EXPECT_EQ(Nivel(), THREAD_PRIORITY_NORMAL);
    });
}

TEST(QKThreadPriority, LowersForTheScopeAndRestoresAfterNested)
{
    if (!TemCapSysNice())
        GTEST_SKIP() << "needs CAP_SYS_NICE; the unprivileged paths are the tests below";
    NumaThreadNova([] {
        const int antes = NiceDaThread();
        {
            CQKThreadPriority relatorio(THREAD_PRIORITY_LOWEST);
            EXPECT_EQ(Nivel(), THREAD_PRIORITY_LOWEST);
            EXPECT_EQ(NiceDaThread(), std::min(antes + 2, 19));
            {
                CQKThreadPriority ocioso(THREAD_PRIORITY_IDLE);
                EXPECT_EQ(Nivel(), THREAD_PRIORITY_IDLE);
                EXPECT_EQ(NiceDaThread(), std::min(antes + 7, 19));
            }
            EXPECT_EQ(Nivel(), THREAD_PRIORITY_LOWEST);
            EXPECT_EQ(NiceDaThread(), std::min(antes + 2, 19));
        }
        EXPECT_EQ(Nivel(), THREAD_PRIORITY_NORMAL);
        EXPECT_EQ(NiceDaThread(), antes);
    });
}

TEST(QKThreadPriority, OnlyTheCallingThreadIsLowered)
{
    if (!TemCapSysNice())
        GTEST_SKIP() << "needs CAP_SYS_NICE";
    const auto principal = static_cast<id_t>(syscall(SYS_gettid));
    const int antes = NiceDaThread();
    NumaThreadNova([principal, antes] {
        CQKThreadPriority relatorio(THREAD_PRIORITY_LOWEST);
        EXPECT_EQ(NiceDaThread(), std::min(antes + 2, 19));
        EXPECT_EQ(getpriority(PRIO_PROCESS, principal), antes);
    });
    EXPECT_EQ(NiceDaThread(), antes);
    EXPECT_EQ(Nivel(), THREAD_PRIORITY_NORMAL);
}

// Without CAP_SYS_NICE, the way back needs the soft RLIMIT_NICE raised: the hard limit
// admits the former nice value, so the thread is lowered and comes back.
TEST(QKThreadPriority, UnprivilegedComesBackThroughTheNiceLimit)
{
    const int antes = NiceDaThread();
    const auto limite = static_cast<rlim_t>(20 - antes);
    if (!PodeDarLimiteRigido(limite))
        GTEST_SKIP() << "the hard RLIMIT_NICE cannot be raised to " << limite << " here (no CAP_SYS_RESOURCE)";
    ComoUsuarioComum(limite, [antes] {
        std::string falhas;
        {
            CQKThreadPriority relatorio(THREAD_PRIORITY_LOWEST);
            Confere(falhas, Nivel() == THREAD_PRIORITY_LOWEST, "level inside is not LOWEST");
            Confere(falhas, NiceDaThread() == std::min(antes + 2, 19), "not lowered inside");
        }
        Confere(falhas, NiceDaThread() == antes, "nice value not restored");
        Confere(falhas, Nivel() == THREAD_PRIORITY_NORMAL, "level not restored");
        rlimit limite{};
        getrlimit(RLIMIT_NICE, &limite);
        Confere(falhas, limite.rlim_cur == static_cast<rlim_t>(20 - antes), "soft limit not raised");
        return falhas;
    });
}

// Without CAP_SYS_NICE and with no room in RLIMIT_NICE, lowering could never be undone:
// the thread stays where it is, and so is where it was after the guard.
TEST(QKThreadPriority, UnprivilegedWithoutRoomIsNotStrandedLow)
{
    const int antes = NiceDaThread();
    ComoUsuarioComum(0, [antes] {
        std::string falhas;
        {
            CQKThreadPriority relatorio(THREAD_PRIORITY_LOWEST);
            Confere(falhas, Nivel() == THREAD_PRIORITY_NORMAL, "level changed although it could not come back");
            Confere(falhas, NiceDaThread() == antes, "lowered although it could not come back");
        }
        Confere(falhas, NiceDaThread() == antes, "nice value changed");
        Confere(falhas, SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST) == FALSE,
                "raised above normal without privilege");
        Confere(falhas, Nivel() == THREAD_PRIORITY_NORMAL, "level changed by a refused raise");
        return falhas;
    });
}
