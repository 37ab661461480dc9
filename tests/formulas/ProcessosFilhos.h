// Writers of the formula files in separate processes, for the tests of their exclusion.
#pragma once

#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qk::test {

// Runs trabalho(1) .. trabalho(quantos) at once, each in a child process of its own that
// ends with the value returned, and waits for them all. The exit codes in that order; -1 for
// a child that could not start or did not end by itself.
inline std::vector<int> ExecutaEmProcessos(int quantos, const std::function<int(int)>& trabalho)
{
    std::vector<pid_t> filhos;
    for (int n = 1; n <= quantos; ++n) {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(trabalho(n));
        filhos.push_back(pid);
    }
    std::vector<int> saidas;
    for (pid_t pid : filhos) {
        int estado = 0;
        const bool terminou = pid > 0 && waitpid(pid, &estado, 0) == pid && WIFEXITED(estado);
        saidas.push_back(terminou ? WEXITSTATUS(estado) : -1);
    }
    return saidas;
}

}   // namespace qk::test
