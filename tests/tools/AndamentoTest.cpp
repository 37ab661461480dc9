// The client's line of progress: what it says at each stage, when it shows, how it counts
// the pages and lines received, and that it erases itself.
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tools/cliente/Andamento.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>

namespace {

using namespace std::chrono_literals;
using qk::cliente::Andamento;
using qk::cliente::Etapa;

// What the line wrote to the terminal, kept across the thread.
class TerminalFalso {
public:
    Andamento::Terminal Escrita()
    {
        return [this](std::string_view bytes) {
            std::lock_guard trava(trava_);
            texto_.append(bytes);
        };
    }
    std::string Texto()
    {
        std::lock_guard trava(trava_);
        return texto_;
    }
    bool Mostrou(const std::string& latin1)
    {
        return qk::test::EsperaAte(
            [&] { return Texto().find(qk::platform::Latin1ToUtf8(latin1)) != std::string::npos; });
    }

private:
    std::mutex trava_;
    std::string texto_;
};

TEST(Andamento, TextosDasEtapas)
{
    EXPECT_EQ(Andamento::Texto(Etapa::Preparacao, 3, 0, 0),
              "Aguardando o servidor de relatórios, ocupado com outro pedido... 3 s");
    EXPECT_EQ(Andamento::Texto(Etapa::Geracao, 12, 0, 0), "O servidor está gerando o relatório... 12 s");
    EXPECT_EQ(Andamento::Texto(Etapa::Recebimento, 0, 1, 1), "Recebendo o relatório: 1 página, 1 linha");
    EXPECT_EQ(Andamento::Texto(Etapa::Recebimento, 0, 1515, 100000),
              "Recebendo o relatório: 1.515 páginas, 100.000 linhas");
    EXPECT_EQ(Andamento::Texto(Etapa::Recebimento, 0, 0, 999), "Recebendo o relatório: 999 linhas");
}

// Each stage shows once it lasted the delay; the pages are counted by their headings, one cut
// between two chunks too; the end erases the line.
TEST(Andamento, MostraCadaEtapaContaAsPaginasEApagaNoFim)
{
    TerminalFalso terminal;
    Andamento andamento(true, true, 0ms, terminal.Escrita());
    andamento.Entra(Etapa::Preparacao);
    EXPECT_TRUE(terminal.Mostrou("ocupado com outro pedido"));
    andamento.Entra(Etapa::Geracao);
    EXPECT_TRUE(terminal.Mostrou("O servidor está gerando o relatório"));
    andamento.Entra(Etapa::Recebimento);
    const std::string pagina = "Matriz                P\xE1gina    1\nlinha\n";
    andamento.Recebe(pagina);
    andamento.Recebe("texto\nMatriz  P\xE1g");
    andamento.Recebe("ina    2\n");
    EXPECT_TRUE(terminal.Mostrou("Recebendo o relatório: 2 páginas, 4 linhas"));
    andamento.Encerra();
    const std::string texto = terminal.Texto();
    EXPECT_TRUE(texto.ends_with("\r\033[K")) << texto;
    EXPECT_EQ(texto.find('\n'), std::string::npos) << "one line, rewritten in place";
}

// Not on a terminal: nothing at all. A quick stage: nothing either. The report on the same
// terminal: the line gives way at its first chunk.
TEST(Andamento, CalaForaDoTerminalNasEtapasCurtasEDianteDoRelatorio)
{
    TerminalFalso fora;
    {
        Andamento andamento(false, true, 0ms, fora.Escrita());
        andamento.Entra(Etapa::Preparacao);
        andamento.Recebe("P\xE1gina 1\n");
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_EQ(fora.Texto(), "");

    TerminalFalso rapido;
    {
        Andamento andamento(true, true, 1h, rapido.Escrita());
        andamento.Entra(Etapa::Preparacao);
        andamento.Entra(Etapa::Geracao);
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_EQ(rapido.Texto(), "");

    TerminalFalso mesmo;
    Andamento andamento(true, false, 0ms, mesmo.Escrita());
    andamento.Entra(Etapa::Geracao);
    EXPECT_TRUE(mesmo.Mostrou("gerando"));
    andamento.Recebe("P\xE1gina 1\n");
    const std::string texto = mesmo.Texto();
    EXPECT_TRUE(texto.ends_with("\r\033[K")) << texto;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(mesmo.Texto(), texto) << "nothing after the report began";
}

}   // namespace
