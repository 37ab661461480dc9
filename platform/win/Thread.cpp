#include "platform/win/Thread.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kNiceMinimo = -20;
constexpr int kNiceMaximo = 19;

struct PrioridadeDaThread {
    bool conhecida = false;
    int niceNormal = 0;   // the thread's nice value at its normal level
    int nivel = THREAD_PRIORITY_NORMAL;
};
thread_local PrioridadeDaThread t_prioridade;

// Nice offset of a level from the thread's normal one; false for an unknown level.
bool DeslocamentoDoNivel(int nivel, int& deslocamento)
{
    switch (nivel) {
    case THREAD_PRIORITY_TIME_CRITICAL: deslocamento = -7; return true;
    case THREAD_PRIORITY_HIGHEST: deslocamento = -2; return true;
    case THREAD_PRIORITY_ABOVE_NORMAL: deslocamento = -1; return true;
    case THREAD_PRIORITY_NORMAL: deslocamento = 0; return true;
    case THREAD_PRIORITY_BELOW_NORMAL: deslocamento = 1; return true;
    case THREAD_PRIORITY_LOWEST: deslocamento = 2; return true;
    case THREAD_PRIORITY_IDLE: deslocamento = 7; return true;
    default: return false;
    }
}

pid_t IdDaThread()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

int NiceAtual()
{
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(IdDaThread()));
}

PrioridadeDaThread& Prioridade()
{
    if (!t_prioridade.conhecida) {
        t_prioridade.niceNormal = NiceAtual();
        t_prioridade.conhecida = true;
    }
    return t_prioridade;
}

bool TemCapSysNice()
{
    __user_cap_header_struct cabecalho{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct dados[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &cabecalho, dados) != 0)
        return false;
    return (dados[CAP_SYS_NICE / 32].effective & (1u << (CAP_SYS_NICE % 32))) != 0;
}

// RLIMIT_NICE counts nice values from the top: a limit of L admits nice values down to 20 - L.
rlim_t LimiteParaNice(int nice)
{
    return static_cast<rlim_t>(20 - nice);
}

// Whether the thread may bring its nice value down to `nice` (with the soft limit raised
// to the hard one if need be).
bool PodeDescerPara(int nice)
{
    if (TemCapSysNice())
        return true;
    rlimit limite{};
    if (::getrlimit(RLIMIT_NICE, &limite) != 0)
        return false;
    return limite.rlim_max == RLIM_INFINITY || LimiteParaNice(nice) <= limite.rlim_max;
}

bool DefineNice(int nice)
{
    const auto tid = static_cast<id_t>(IdDaThread());
    if (::setpriority(PRIO_PROCESS, tid, nice) == 0)
        return true;
    if (errno != EPERM && errno != EACCES)
        return false;
    // Unprivileged: the soft RLIMIT_NICE may be raised up to the hard one; then try again.
    rlimit limite{};
    if (::getrlimit(RLIMIT_NICE, &limite) != 0)
        return false;
    const rlim_t preciso = LimiteParaNice(nice);
    if (limite.rlim_max != RLIM_INFINITY && preciso > limite.rlim_max)
        return false;
    if (limite.rlim_cur != RLIM_INFINITY && limite.rlim_cur < preciso) {
        limite.rlim_cur = preciso;
        if (::setrlimit(RLIMIT_NICE, &limite) != 0)
            return false;
    }
    return ::setpriority(PRIO_PROCESS, tid, nice) == 0;
}

bool ThreadAtual(HANDLE thread)
{
    return thread == GetCurrentThread();
}

}   // namespace

HANDLE GetCurrentThread()
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));
}

int GetThreadPriority(HANDLE thread)
{
    if (!ThreadAtual(thread))
        return THREAD_PRIORITY_ERROR_RETURN;
    return Prioridade().nivel;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    int deslocamento = 0;
    if (!ThreadAtual(thread) || !DeslocamentoDoNivel(priority, deslocamento))
        return FALSE;
    PrioridadeDaThread& atual = Prioridade();
    const int alvo = std::clamp(atual.niceNormal + deslocamento, kNiceMinimo, kNiceMaximo);
    const int niceAtual = NiceAtual();
    // Lowering a thread that could never come back would leave it low for good.
    if (alvo > niceAtual && !PodeDescerPara(niceAtual))
        return FALSE;
    if (alvo != niceAtual && !DefineNice(alvo))
        return FALSE;
    atual.nivel = priority;
    return TRUE;
}

int RestoreNormalPriority()
{
    if (NiceAtual() == 0)
        return 0;
    errno = 0;
    if (DefineNice(0)) {
        t_prioridade = PrioridadeDaThread{};
        return 0;
    }
    return errno != 0 ? errno : EPERM;
}
