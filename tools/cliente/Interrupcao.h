// How the client ends when it is interrupted. On SIGINT, SIGTERM and SIGHUP it removes the
// temporary files it is writing (an output file is written beside its target and put in its
// place only when complete), says on standard error that the report was interrupted, and
// exits with 128 + the signal's number. On SIGPIPE (standard output read by a program that
// stopped reading, as `| head` does) it ends quietly with 128 + 13. Either way the line of
// progress on the terminal, if one is shown, is erased first.
//
// The handler only calls functions that are safe in a signal handler (unlink, write, _exit):
// the files' names and the message are kept ready in fixed buffers beforehand.
#pragma once

#include <signal.h>

#include <string>

namespace qk::cliente {

// Installs the handlers. `programa` starts the message ("qk-relatorio: ..."), Latin-1.
void InstalaInterrupcao(const std::string& programa);

// A temporary file that the handler removes: registered right after it is created, released
// once it took its target's place or was removed. The registration blocks the signals while
// it changes the list, so that a signal never sees half a name. At most 8 at once; false
// when the list is full or the name too long (the file is then not removed on a signal).
class TemporarioInterrompivel {
public:
    TemporarioInterrompivel() = default;
    explicit TemporarioInterrompivel(const std::string& caminho) { Registra(caminho); }
    ~TemporarioInterrompivel() { Libera(); }
    TemporarioInterrompivel(const TemporarioInterrompivel&) = delete;
    TemporarioInterrompivel& operator=(const TemporarioInterrompivel&) = delete;

    bool Registra(const std::string& caminho);
    void Libera();

private:
    int posicao_ = -1;
};

// Blocks SIGINT, SIGTERM and SIGHUP for its lifetime: a file created in that span is
// registered before a signal can end the process.
class SinaisBloqueados {
public:
    SinaisBloqueados();
    ~SinaisBloqueados();
    SinaisBloqueados(const SinaisBloqueados&) = delete;
    SinaisBloqueados& operator=(const SinaisBloqueados&) = delete;

private:
    sigset_t anterior_;   // the thread's mask before
};

// Whether a line of progress stands on the terminal (standard error) without its line feed:
// the handler erases it before it writes.
void LinhaDeAndamentoNoTerminal(bool presente);

}   // namespace qk::cliente
