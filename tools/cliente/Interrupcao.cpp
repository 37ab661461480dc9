/*
 * Turns an interrupting signal into file removal, a message and a fixed exit code. Normal code
 * prepares everything ahead: InstalaInterrupcao converts and stores the messages,
 * TemporarioInterrompivel copies file names into a fixed table of slots, and
 * LinhaDeAndamentoNoTerminal sets a flag. TrataInterrupcao then only reads that shared state and
 * builds no text of its own. Slot changes run under SinaisBloqueados, which holds the three
 * signals back on the calling thread.
 */
#include "tools/cliente/Interrupcao.h"

#include "platform/win/Hooks.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace qk::cliente {
namespace {

constexpr int kMaxTemporarios = 8;
constexpr std::size_t kTamanhoCaminho = 4096;
// The position in this list also picks the entry of g_mensagens and of kNomes, so the three must
// keep the same order and length.
constexpr int kSinaisInterrupcao[] = {SIGINT, SIGTERM, SIGHUP};

// The names the handler removes; a slot is in use while its flag is set. Both are changed only
// with the signals blocked.
char g_temporarios[kMaxTemporarios][kTamanhoCaminho];
volatile std::sig_atomic_t g_emUso[kMaxTemporarios];

// The messages, made when the handlers are installed (UTF-8, as the terminal reads them).
struct Mensagem {
    char texto[256];
    std::size_t tamanho = 0;
};
Mensagem g_mensagens[3];
std::atomic<bool> g_linhaAndamento{false};

// write may take only part of the text, so the loop goes on from the first byte not written; EINTR
// tries again and another failure gives up quietly.
void EscreveTudo(const char* texto, std::size_t tamanho)
{
    while (tamanho > 0) {
        const ssize_t escrito = ::write(STDERR_FILENO, texto, tamanho);
        if (escrito < 0 && errno == EINTR)
            continue;
        if (escrito <= 0)
            return;
        texto += escrito;
        tamanho -= static_cast<std::size_t>(escrito);
    }
}

extern "C" void TrataInterrupcao(int sinal)
{
    for (int i = 0; i < kMaxTemporarios; ++i)
        if (g_emUso[i])
            ::unlink(g_temporarios[i]);
    if (g_linhaAndamento.load())
        EscreveTudo("\r\033[K", 4);
    // SIGPIPE matches none of the three, so it leaves no message; SIGINT (2) prints its own and
    // exits with 130.
    for (std::size_t i = 0; i < std::size(kSinaisInterrupcao); ++i)
        if (kSinaisInterrupcao[i] == sinal)
            EscreveTudo(g_mensagens[i].texto, g_mensagens[i].tamanho);
    ::_exit(128 + sinal);
}

sigset_t SinaisDeInterrupcao()
{
    sigset_t conjunto;
    sigemptyset(&conjunto);
    for (int sinal : kSinaisInterrupcao)
        sigaddset(&conjunto, sinal);
    return conjunto;
}

}   // namespace

void InstalaInterrupcao(const std::string& programa)
{
    constexpr const char* kNomes[] = {"SIGINT", "SIGTERM", "SIGHUP"};
    for (std::size_t i = 0; i < std::size(kSinaisInterrupcao); ++i) {
        const std::string texto = qk::platform::Latin1ToUtf8(
            programa + ": relatório interrompido (" + kNomes[i] + ").\n");
        Mensagem& m = g_mensagens[i];
        m.tamanho = std::min(texto.size(), sizeof m.texto);
        std::memcpy(m.texto, texto.data(), m.tamanho);
    }
    struct sigaction acao {};
    acao.sa_handler = TrataInterrupcao;
    sigemptyset(&acao.sa_mask);
    // While one signal is handled the others wait: the files are removed once.
    for (int sinal : kSinaisInterrupcao)
        sigaddset(&acao.sa_mask, sinal);
    // The handler itself writes to standard error: with SIGPIPE blocked, a closed pipe there makes
    // write fail and EscreveTudo return, instead of interrupting the handler.
    sigaddset(&acao.sa_mask, SIGPIPE);
    for (int sinal : kSinaisInterrupcao) {
        // A signal the program was started ignoring (nohup) stays ignored.
        struct sigaction atual {};
        if (::sigaction(sinal, nullptr, &atual) == 0 && atual.sa_handler == SIG_IGN)
            continue;
        ::sigaction(sinal, &acao, nullptr);
    }
    ::sigaction(SIGPIPE, &acao, nullptr);
}

// An object holds one slot at a time: a name registered earlier is released first, even when the
// new one is then refused.
bool TemporarioInterrompivel::Registra(const std::string& caminho)
{
    Libera();
    if (caminho.size() >= kTamanhoCaminho)
        return false;
    SinaisBloqueados bloqueio;
    for (int i = 0; i < kMaxTemporarios; ++i) {
        if (g_emUso[i])
            continue;
        // The name is whole, NUL included, before the flag is set, as the handler goes by the flag
        // alone.
        std::memcpy(g_temporarios[i], caminho.c_str(), caminho.size() + 1);
        g_emUso[i] = 1;
        posicao_ = i;
        return true;
    }
    return false;
}

void TemporarioInterrompivel::Libera()
{
    if (posicao_ < 0)
        return;
    SinaisBloqueados bloqueio;
    g_emUso[posicao_] = 0;
    posicao_ = -1;
}

SinaisBloqueados::SinaisBloqueados()
{
    const sigset_t conjunto = SinaisDeInterrupcao();
    ::pthread_sigmask(SIG_BLOCK, &conjunto, &anterior_);
}

SinaisBloqueados::~SinaisBloqueados()
{
    ::pthread_sigmask(SIG_SETMASK, &anterior_, nullptr);
}

void LinhaDeAndamentoNoTerminal(bool presente)
{
    g_linhaAndamento.store(presente);
}

}   // namespace qk::cliente
