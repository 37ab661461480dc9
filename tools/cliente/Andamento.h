// The line of progress of the client on a terminal: when a stage of the request is not over
// after a moment (a second), one line on standard error says what the client waits for (the
// server busy with another request, the server making the report) and then how much of the
// report came (pages and lines), rewritten in place; it is erased when the request ends or
// before any other message. Nothing is shown when standard error is not a terminal.
#pragma once

#include "tools/cliente/ClienteRelatorio.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace qk::cliente {

class Andamento {
public:
    // Receives the terminal's bytes (UTF-8): the line with its "\r" and erase sequence.
    using Terminal = std::function<void(std::string_view)>;

    // `ativo` false: nothing is ever shown (and no thread runs). `recebimento` false: the
    // transfer shows nothing (the report itself goes to the same terminal), so that the line
    // is erased when the first chunk comes. Without `terminal`, standard error.
    Andamento(bool ativo, bool recebimento, std::chrono::milliseconds atraso = std::chrono::seconds(1),
              Terminal terminal = {});
    ~Andamento();
    Andamento(const Andamento&) = delete;
    Andamento& operator=(const Andamento&) = delete;

    // The stage that starts now (Preparacao also while the object is created).
    void Entra(Etapa etapa);
    // A chunk of the printed report, before it is written out.
    void Recebe(std::string_view trecho);
    // Ends the line for good: erased, nothing more shown.
    void Encerra();

    // The text of the line (Latin-1) for a stage that lasted `segundos`, with `paginas` and
    // `linhas` received.
    static std::string Texto(Etapa etapa, std::int64_t segundos, std::int64_t paginas, std::int64_t linhas);

private:
    void Vigia();
    void Mostra(const std::string& latin1);   // with the lock held
    void Apaga();                             // with the lock held

    using Relogio = std::chrono::steady_clock;
    const bool ativo_;
    const bool recebimento_;
    const std::chrono::milliseconds atraso_;
    Terminal terminal_;

    std::mutex trava_;
    std::condition_variable aviso_;
    bool fim_ = false;
    bool visivel_ = false;
    Etapa etapa_ = Etapa::Preparacao;
    Relogio::time_point inicio_ = Relogio::now();
    std::int64_t paginas_ = 0;
    std::int64_t linhas_ = 0;
    std::string resto_;   // the end of the last chunk, where a page's heading may begin
    std::thread vigia_;
};

}   // namespace qk::cliente
