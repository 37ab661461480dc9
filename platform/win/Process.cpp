#include "platform/win/Process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qk::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for output lasts before the program's end is looked at again.
constexpr int kPollMilliseconds = 20;

// The Win32 code CreateProcess would give for what kept a program from starting.
DWORD StartError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_FUNCTION;
    }
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Keeps a pipe end away from 0, 1 and 2, so that putting it on the child's standard output
// is always a real dup2 (which drops close-on-exec) and never closes it.
bool AboveStandardDescriptors(Fd& fd)
{
    if (fd.get() > 2)
        return true;
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0)
        return false;
    fd.reset(moved);
    return true;
}

struct SpawnSettings {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    explicit SpawnSettings(int outputFd)
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);

        posix_spawnattr_init(&attributes);
        // A group of its own (so a timeout can end everything it started), no blocked
        // signals and every signal at its default action, whatever the caller set.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attributes, 0);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t all;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigdefault(&attributes, &all);
    }
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

int ExitCode(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// waitpid without blocking (or blocking when asked), retried on EINTR; true once the child
// has ended (also when someone else reaped it).
bool Reap(pid_t pid, int& status, bool block)
{
    while (true) {
        const pid_t done = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        if (done == pid)
            return true;
        if (done == 0)
            return false;
        if (errno != EINTR) {
            status = 0;
            return true;
        }
    }
}

}   // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeLimit, std::size_t outputLimit)
{
    ProgramRun run;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        run.error = StartError(errno);
        return run;
    }
    Fd readEnd(ends[0]);
    Fd writeEnd(ends[1]);
    if (!AboveStandardDescriptors(readEnd) || !AboveStandardDescriptors(writeEnd) ||
        ::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK) != 0) {
        run.error = StartError(errno);
        return run;
    }

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    int spawned;
    {
        SpawnSettings settings(writeEnd.get());
        spawned = ::posix_spawnp(&pid, program.c_str(), &settings.actions, &settings.attributes, argv.data(), environ);
    }
    // Only the child holds the write end now: its end (and its children's) closes the pipe.
    writeEnd.reset();
    if (spawned != 0) {
        run.error = StartError(spawned);
        return run;
    }
    run.started = true;

    const auto deadline = Clock::now() + timeLimit;
    bool ended = false;
    bool pipeClosed = false;
    int status = 0;
    char buffer[4096];
    while (true) {
        // Whether the program has ended is settled before the pipe is looked at, so that
        // everything it wrote before its end is already there to be read.
        if (!ended)
            ended = Reap(pid, status, false);
        bool drained = false;
        if (!pipeClosed) {
            pollfd waiting{readEnd.get(), POLLIN, 0};
            const int ready = ::poll(&waiting, 1, ended ? 0 : kPollMilliseconds);
            if (ready > 0) {
                const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
                if (got > 0) {
                    const std::size_t room = outputLimit - std::min(outputLimit, run.output.size());
                    run.output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
                } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                    pipeClosed = true;
                }
            } else if (ready == 0) {
                drained = ended;
            } else if (errno != EINTR) {
                pipeClosed = true;
            }
        } else if (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
        }
        // Done when the program has ended and nothing more waits in the pipe (something it
        // left running may still hold the pipe open: that is not waited for).
        if (ended && (drained || pipeClosed))
            break;
        if (Clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            if (!ended)
                Reap(pid, status, true);
            run.timedOut = true;
            break;
        }
    }
    run.exitCode = ExitCode(status);
    return run;
}

bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    if (::access(program.c_str(), X_OK) != 0)
        return false;
    // Everything the children need is made before fork: after it only async-signal-safe calls.
    std::vector<std::string> textos;
    textos.reserve(arguments.size() + 1);
    textos.push_back(program);
    textos.insert(textos.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& texto : textos)
        argv.push_back(texto.data());
    argv.push_back(nullptr);
    const pid_t intermediario = ::fork();
    if (intermediario < 0)
        return false;
    if (intermediario == 0) {
        ::setsid();
        const pid_t programa = ::fork();
        if (programa == 0) {
            const int nulo = ::open("/dev/null", O_RDWR);
            if (nulo >= 0) {
                ::dup2(nulo, STDIN_FILENO);
                if (nulo > STDERR_FILENO)
                    ::close(nulo);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::_exit(programa < 0 ? 1 : 0);
    }
    int situacao = 0;
    while (::waitpid(intermediario, &situacao, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(situacao) && WEXITSTATUS(situacao) == 0;
}

unsigned OpenNullOnClosedStandardDescriptors()
{
    unsigned fechados = 0;
    for (int descritor = 0; descritor <= 2; ++descritor) {
        if (::fcntl(descritor, F_GETFD) != -1 || errno != EBADF)
            continue;
        fechados |= 1u << descritor;
        // The lowest free descriptor is the closed one.
        const int aberto = ::open("/dev/null", O_RDWR);
        if (aberto >= 0 && aberto != descritor) {
            ::dup2(aberto, descritor);
            ::close(aberto);
        }
    }
    return fechados;
}

}   // namespace qk::platform
