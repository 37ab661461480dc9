/*
 * Keeps one progress line on the terminal, redrawn in place by a watcher thread, while a report is
 * awaited and received. The caller announces each stage through Entra, passes the received bytes
 * to Recebe and finishes with Encerra, which the destructor also calls. These calls only update
 * counters and flags, or erase the line; drawing is left to Vigia. Both sides share that state
 * under trava_, which is also held while the terminal function runs, so that function must not
 * call back into the object.
 */
#include "tools/cliente/Andamento.h"

#include "platform/win/Hooks.h"
#include "tools/cliente/Interrupcao.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace qk::cliente {
namespace {

// A page of a printed report starts with its heading, which carries its number after this
// word (Latin-1).
constexpr std::string_view kPalavraPagina = "P\xE1gina";
constexpr auto kIntervaloVigia = std::chrono::milliseconds(200);

// Dots go in from the right, so earlier insertions don't shift later positions: 1234567 becomes
// 1234.567, then 1.234.567.
std::string Milhares(std::int64_t n)
{
    std::string texto = std::to_string(n);
    for (int i = static_cast<int>(texto.size()) - 3; i > 0; i -= 3)
        texto.insert(static_cast<std::size_t>(i), 1, '.');
    return texto;
}

}   // namespace

Andamento::Andamento(bool ativo, bool recebimento, std::chrono::milliseconds atraso, Terminal terminal)
    : ativo_(ativo), recebimento_(recebimento), atraso_(atraso), terminal_(std::move(terminal))
{
    if (!terminal_)
        terminal_ = [](std::string_view bytes) {
            std::fwrite(bytes.data(), 1, bytes.size(), stderr);
            std::fflush(stderr);
        };
    if (!ativo_)
        return;
    // The thread takes no signal: the interruption's handler runs on the main thread, where
    // the files it removes are registered.
    sigset_t todos, anterior;
    // A new thread inherits its creator's signal mask, so the signals are blocked just around its
    // creation.
    sigfillset(&todos);
    ::pthread_sigmask(SIG_BLOCK, &todos, &anterior);
    vigia_ = std::thread([this] { Vigia(); });
    ::pthread_sigmask(SIG_SETMASK, &anterior, nullptr);
}

Andamento::~Andamento()
{
    Encerra();
}

std::string Andamento::Texto(Etapa etapa, std::int64_t segundos, std::int64_t paginas, std::int64_t linhas)
{
    switch (etapa) {
    case Etapa::Preparacao:
        return "Aguardando o servidor de relatórios, ocupado com outro pedido... " + std::to_string(segundos) + " s";
    case Etapa::Geracao:
        return "O servidor está gerando o relatório... " + std::to_string(segundos) + " s";
    case Etapa::Recebimento:
        break;
    }
    // Pages are left out until a heading is counted: 1 page and 1234 lines give "1 página, 1.234
    // linhas".
    std::string texto = "Recebendo o relatório: ";
    if (paginas > 0)
        texto += Milhares(paginas) + (paginas == 1 ? " página, " : " páginas, ");
    return texto + Milhares(linhas) + (linhas == 1 ? " linha" : " linhas");
}

void Andamento::Entra(Etapa etapa)
{
    if (!ativo_)
        return;
    std::lock_guard trava(trava_);
    etapa_ = etapa;
    // Both the delay and the seconds shown count from the start of the current stage.
    inicio_ = Relogio::now();
    if (etapa == Etapa::Recebimento && !recebimento_ && visivel_)
        Apaga();
    aviso_.notify_all();
}

void Andamento::Recebe(std::string_view trecho)
{
    if (!ativo_)
        return;
    std::lock_guard trava(trava_);
    if (!recebimento_) {
        // The report goes to this terminal: the line gives way to it.
        if (visivel_)
            Apaga();
        fim_ = true;
        aviso_.notify_all();
        return;
    }
    linhas_ += std::count(trecho.begin(), trecho.end(), '\n');
    std::string texto = resto_;
    texto.append(trecho);
    for (std::size_t p = texto.find(kPalavraPagina); p != std::string::npos;
         p = texto.find(kPalavraPagina, p + kPalavraPagina.size()))
        ++paginas_;
    // A heading cut by the chunk's end is counted with the next chunk.
    const std::size_t guarda = std::min(texto.size(), kPalavraPagina.size() - 1);
    // At most five bytes are kept, one less than the word, so a heading already counted can't be
    // counted again.
    resto_ = texto.substr(texto.size() - guarda);
    if (resto_.find(kPalavraPagina.front()) == std::string::npos)
        resto_.clear();
}

void Andamento::Encerra()
{
    if (!ativo_)
        return;
    {
        std::lock_guard trava(trava_);
        fim_ = true;
        if (visivel_)
            Apaga();
        aviso_.notify_all();
    }
    // Joined with the lock released, since Vigia must retake it to leave its wait. A second call
    // finds nothing to join.
    if (vigia_.joinable())
        vigia_.join();
}

void Andamento::Vigia()
{
    std::unique_lock trava(trava_);
    while (!fim_) {
        aviso_.wait_for(trava, kIntervaloVigia);
        // Checked again because the wait releases the lock: drawing now would bring back a line
        // already erased.
        if (fim_)
            break;
        const auto decorrido = Relogio::now() - inicio_;
        // A stage shows itself once it lasted the delay; the line, once shown, goes on.
        if (!visivel_ && decorrido < atraso_)
            continue;
        // With no line on screen yet, receipt shows nothing before the first line feed arrives.
        if (etapa_ == Etapa::Recebimento && (!recebimento_ || (linhas_ == 0 && !visivel_)))
            continue;
        const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(decorrido).count();
        Mostra(Texto(etapa_, segundos, paginas_, linhas_));
    }
}

void Andamento::Mostra(const std::string& latin1)
{
    // The erase to the end of the line removes what a longer previous text left behind.
    const std::string linha = "\r" + qk::platform::Latin1ToUtf8(latin1) + "\033[K";
    // Set before drawing and, in Apaga, cleared after erasing, so the flag covers the whole time
    // the line is displayed.
    LinhaDeAndamentoNoTerminal(true);
    visivel_ = true;
    terminal_(linha);
}

void Andamento::Apaga()
{
    terminal_("\r\033[K");
    visivel_ = false;
    LinhaDeAndamentoNoTerminal(false);
}

}   // namespace qk::cliente
