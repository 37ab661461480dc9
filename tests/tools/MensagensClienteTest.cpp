// What the client says and leaves, as its user meets it: the client program against the real
// report server, in a registry and runtime folder of the test's own, with the demo company
// seeded where a report is printed.
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using qk::test::ExecutaPrograma;
using qk::test::ReadFile;

// A text of this source (Latin-1 in the program) as the client writes it (UTF-8).
std::string U(const std::string& latin1)
{
    return qk::platform::Latin1ToUtf8(latin1);
}

struct SaidaCliente {
    int codigo = -1;
    std::string saida;   // UTF-8, as the client writes it to a pipe
    std::string erros;
};

// The client with `argumentos`, run through /usr/bin/env so that `ambiente` ("-u", "NAME",
// "NAME=VALUE") changes its environment alone.
SaidaCliente RodaCliente(const fs::path& pasta, const std::vector<std::string>& argumentos,
                         const std::vector<std::string>& ambiente = {})
{
    std::vector<std::string> linha = ambiente;
    linha.push_back(QK_RELATORIO);
    linha.insert(linha.end(), argumentos.begin(), argumentos.end());
    SaidaCliente resultado;
    resultado.codigo = ExecutaPrograma("/usr/bin/env", linha, 60s, {pasta / "cliente.out", pasta / "cliente.err"});
    resultado.saida = ReadFile(pasta / "cliente.out");
    resultado.erros = ReadFile(pasta / "cliente.err");
    return resultado;
}

// The test's registry and runtime folder, nothing registered: every server the test started
// is ended with it.
class MensagensSemServidor : public ::testing::Test {
protected:
    ~MensagensSemServidor() override
    {
        qk::test::EncerraServidores(QK_ZTCPFORMULASS, "QK_RUNTIME_DIR=" + gerador_.runtime());
    }

    qk::test::AmbienteServidor gerador_{QK_ZTCPGERADORS};
    qk::test::TempDir pasta_;
};

// ... with both servers registered and the demo seeded into the test's folder.
class MensagensComDemo : public MensagensSemServidor {
protected:
    MensagensComDemo()
    {
        fs::create_directories(pasta_ / "dados");
        fs::create_directories(pasta_ / "relatorios");
        EXPECT_EQ(ExecutaPrograma(QK_SEED_DEMO, {(pasta_ / "dados").string(), "--relatorios",
                                                 (pasta_ / "relatorios").string()}),
                  0);
        EXPECT_EQ(ExecutaPrograma(QK_ZTCPGERADORS, {"-RegServer"}), 0);
        EXPECT_EQ(ExecutaPrograma(QK_ZTCPFORMULASS, {"-RegServer"}), 0);
    }

    std::string Pedido(const std::string& layout) const { return (pasta_ / "relatorios" / (layout + ".pedido")).string(); }
};

// One file named by two of -o, --mapa and --erros (the same name, another spelling of it, a
// symbolic or a hard link to it) is refused before the server is asked: status 2, both options named, the file
// as it was. A character device may take both.
TEST_F(MensagensComDemo, OMesmoArquivoEmDuasOpcoesERecusadoAntesDoPedido)
{
    const fs::path arquivo = pasta_ / "relatorio.txt";
    fs::create_symlink(arquivo, pasta_ / "ligacao.txt");
    qk::test::WriteFile(arquivo, "o que havia antes\n");
    fs::create_hard_link(arquivo, pasta_ / "outro-nome.txt");
    struct Caso {
        std::vector<std::string> opcoes;
        std::string primeira, segunda;   // as the message names them
    };
    const std::string a = arquivo.string();
    const std::string outraGrafia = (pasta_ / "." / "relatorio.txt").string();
    const Caso casos[] = {
        {{"-o", a, "--mapa", a}, "-o (--saida)", "--mapa"},
        {{"--saida", a, "--mapa", outraGrafia}, "-o (--saida)", "--mapa"},
        {{"-o", a, "--mapa", (pasta_ / "ligacao.txt").string()}, "-o (--saida)", "--mapa"},
        // Another name of the same file (a hard link): the same device and inode.
        {{"-o", a, "--mapa", (pasta_ / "outro-nome.txt").string()}, "-o (--saida)", "--mapa"},
        {{"--erros", (pasta_ / "outro-nome.txt").string(), "-o", a}, "-o (--saida)", "--erros"},
        {{"--erros", a, "-o", a}, "-o (--saida)", "--erros"},
        {{"--mapa", a, "--erros", a}, "--mapa", "--erros"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(::testing::PrintToString(caso.opcoes));
        qk::test::WriteFile(arquivo, "o que havia antes\n");
        std::vector<std::string> argumentos{Pedido("CP0003Especies")};
        argumentos.insert(argumentos.end(), caso.opcoes.begin(), caso.opcoes.end());
        const SaidaCliente r = RodaCliente(pasta_.path(), argumentos);
        EXPECT_EQ(r.codigo, 2) << r.erros;
        EXPECT_NE(r.erros.find(U("As opções ") + caso.primeira + " "), std::string::npos) << r.erros;
        EXPECT_NE(r.erros.find(" e " + caso.segunda + " "), std::string::npos) << r.erros;
        EXPECT_NE(r.erros.find("nomeiam o mesmo arquivo"), std::string::npos) << r.erros;
        EXPECT_EQ(ReadFile(arquivo), "o que havia antes\n");
        EXPECT_TRUE(gerador_.Servidores().empty()) << "the server was asked";
    }
    const SaidaCliente nulo =
        RodaCliente(pasta_.path(), {Pedido("CP0003Especies"), "-o", "/dev/null", "--mapa", "/dev/null"});
    EXPECT_EQ(nulo.codigo, 0) << nulo.erros;
}

// A Latin-1 printout with its emission minute masked: two prints of the same report may fall
// in two minutes.
std::string SemMinutoDaEmissao(const std::string& latin1)
{
    static const std::regex emissao("Emiss\xE3o: [0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}");
    return std::regex_replace(latin1, emissao, "Emiss\xE3o: dd/mm/aaaa hh:mm");
}

// "-o -" is standard output, as for the shell's tools: the same bytes as -o FILE (Latin-1), and
// no file named "-" in the current folder; --help says so.
TEST_F(MensagensComDemo, OMenosEASaidaPadraoComOsBytesDoArquivo)
{
    const fs::path arquivo = pasta_ / "especies.txt";
    const fs::path atual = pasta_ / "atual";
    fs::create_directories(atual);
    const SaidaCliente noArquivo = RodaCliente(pasta_.path(), {Pedido("CP0003Especies"), "-o", arquivo.string()});
    ASSERT_EQ(noArquivo.codigo, 0) << noArquivo.erros;
    const std::string latin1 = SemMinutoDaEmissao(ReadFile(arquivo));
    ASSERT_NE(latin1.find("\xE9"), std::string::npos) << "the species listing has an accented letter";
    for (const std::vector<std::string>& opcoes :
         {std::vector<std::string>{"-o", "-"}, {"--saida", "-"}, {"--saida=-"}, {"-o", arquivo.string(), "-o", "-"}}) {
        SCOPED_TRACE(::testing::PrintToString(opcoes));
        std::vector<std::string> argumentos{Pedido("CP0003Especies")};
        argumentos.insert(argumentos.end(), opcoes.begin(), opcoes.end());
        const SaidaCliente r = RodaCliente(pasta_.path(), argumentos, {"-C", atual.string()});
        EXPECT_EQ(r.codigo, 0) << r.erros;
        EXPECT_EQ(r.erros, "");
        EXPECT_TRUE(SemMinutoDaEmissao(r.saida) == latin1) << "standard output differs from the -o file (" << r.saida.size() << " and "
                                       << latin1.size() << " bytes)";
        EXPECT_TRUE(fs::is_empty(atual)) << "a file was made in the current folder";
    }
    const SaidaCliente ajuda = RodaCliente(pasta_.path(), {"--help"});
    EXPECT_NE(ajuda.saida.find(U("-o - escreve na saída padrão")), std::string::npos) << ajuda.saida;
}

// The client's output options as a shell user gives them, each case a command line run by
// bash in a folder holding the request p.pedido, a file m.txt and the layout ZZMapa.rel (the
// species listing with a map line). No output ever takes the place of another or of an input:
// standard output redirected to a file is that file for --mapa and --erros too; a closed
// standard output is not taken by a file the client opens, and an output asked for there ends
// with 4 before the request, saying so (it ended with 0, the output lost); -o, --mapa or
// --erros naming the request file or the layout (however the path is spelled) is refused
// naming both; "-" is standard output for every output option and two outputs there are
// refused; a path that is standard output's own pipe is written as "-" is. Refusals end with 2
// and leave every file as it was.
TEST_F(MensagensComDemo, AsSaidasDoClienteNuncaTomamOLugarDeOutraNemDeUmaEntrada)
{
    const fs::path relatorios = pasta_ / "relatorios";
    const std::string layoutOriginal = ReadFile(relatorios / "CP0003Especies.rel");
    const std::string layoutMapa = layoutOriginal + "*s|sep|1|1|1|!|13-66|1\n";
    qk::test::WriteFile(relatorios / "ZZMapa.rel", layoutMapa);
    const fs::path aqui = pasta_ / "aqui";
    fs::create_directories(aqui);
    const std::string pedido = ReadFile(Pedido("CP0003Especies"));
    // What -o FILE and --mapa FILE write, for the cases to compare with.
    qk::test::WriteFile(aqui / "p.pedido", pedido);
    const SaidaCliente referencia = RodaCliente(
        pasta_.path(), {(aqui / "p.pedido").string(), "-l", "ZZMapa.rel", "-o", (pasta_ / "ref.txt").string(),
                        "--mapa", (pasta_ / "refmapa.txt").string()});
    ASSERT_EQ(referencia.codigo, 0) << referencia.erros;
    const std::string relatorio = SemMinutoDaEmissao(ReadFile(pasta_ / "ref.txt"));
    const std::string mapa = ReadFile(pasta_ / "refmapa.txt");
    ASSERT_FALSE(mapa.empty());

    constexpr const char* kAntes = "precious\n";
    const auto kFechada = [](const std::string& oque) {
        return "qk-relatorio: Não foi possível gravar " + oque +
               " na saída padrão: ela estava fechada quando o qk-relatorio começou (Bad file descriptor).\n";
    };
    struct Caso {
        const char* comando;                               // after "$C " (the client), in bash
        int codigo;
        std::vector<std::string> mensagem;                 // parts of standard error (Latin-1)
        std::vector<std::pair<const char*, std::string>> arquivos;   // name in aqui: its bytes after
    };
    const std::vector<std::pair<const char*, std::string>> intactos{{"p.pedido", pedido}, {"m.txt", kAntes}};
    const auto com = [&](std::vector<std::pair<const char*, std::string>> mais) {
        mais.insert(mais.end(), intactos.begin(), intactos.end());
        return mais;
    };
    const std::vector<Caso> casos{
        // Standard output and --mapa or --erros as one file.
        {"p.pedido -l ZZMapa.rel -o - --mapa out.txt > out.txt", 2, {"--mapa out.txt", "saída padrão"}, intactos},
        {"p.pedido -l ZZMapa.rel -o - --mapa /dev/stdout > out.txt", 2, {"--mapa /dev/stdout", "saída padrão"}, intactos},
        {"p.pedido -l ZZMapa.rel -o - --mapa /proc/self/fd/1 > out.txt", 2, {"--mapa /proc/self/fd/1"}, intactos},
        {"p.pedido -l ZZMapa.rel --erros ./out.txt > out.txt", 2, {"--erros ./out.txt", "saída padrão"}, intactos},
        // Closed standard descriptors: no file the client opens takes their place. An output
        // asked for on a closed standard output is a failed write (4), told before the server
        // is asked, whether it is the report, the map or the error report, however named.
        {"p.pedido -l ZZMapa.rel -o out.txt --mapa m.txt <&- >&- 2>&-", 0, {},
         {{"m.txt", mapa}, {"out.txt", relatorio}, {"p.pedido", pedido}}},
        {"p.pedido -l ZZMapa.rel -o - --mapa m.txt >&-", 4, {kFechada("o relatório")}, com({{"out.txt", ""}})},
        {"p.pedido -l ZZMapa.rel >&-", 4, {kFechada("o relatório")}, com({{"out.txt", ""}})},
        {"p.pedido -l ZZMapa.rel -o /dev/stdout >&-", 4, {kFechada("o relatório")}, com({{"out.txt", ""}})},
        {"p.pedido -l ZZMapa.rel -o /proc/self/fd/1 >&-", 4, {kFechada("o relatório")}, com({{"out.txt", ""}})},
        {"p.pedido -l ZZMapa.rel -o out.txt --mapa - >&-", 4, {kFechada("o mapa do relatório")},
         com({{"out.txt", ""}})},
        {"p.pedido -l ZZMapa.rel -o out.txt --mapa /dev/fd/1 >&-", 4, {kFechada("o mapa do relatório")},
         com({{"out.txt", ""}})},
        {"p.pedido -l ZZMapa.rel -o out.txt --erros - >&-", 4, {kFechada("o relatório de erros")},
         com({{"out.txt", ""}})},
        {"p.pedido -l ZZMapa.rel -o out.txt --mapa m.txt --erros - >&-", 4, {kFechada("o relatório de erros")},
         com({{"out.txt", ""}})},
        // /dev/null is no name of a closed standard output: written as any device is.
        {"p.pedido -l ZZMapa.rel -o /dev/null --mapa m.txt >&-", 0, {}, {{"m.txt", mapa}, {"p.pedido", pedido}}},
        // A standard output that cannot take what is written: the write's reason.
        {"p.pedido -l ZZMapa.rel -o out.txt --mapa - > /dev/full", 4,
         {"qk-relatorio: Não foi possível gravar o mapa do relatório na saída padrão (No space left on device).\n"},
         com({{"out.txt", relatorio}})},
        {"p.pedido -l ZZMapa.rel -o - > /dev/full", 4,
         {"qk-relatorio: Não foi possível gravar o relatório na saída padrão (No space left on device).\n"},
         intactos},
        // The request file or the layout as an output, however named.
        {"p.pedido -o p.pedido", 2, {"-o p.pedido", "o arquivo de pedido p.pedido"}, intactos},
        {"p.pedido -o ./p.pedido", 2, {"-o ./p.pedido", "o arquivo de pedido p.pedido"}, intactos},
        {"p.pedido -o x/../p.pedido", 2, {"-o x/../p.pedido"}, intactos},
        {"p.pedido --mapa ligacao.pedido", 2, {"--mapa ligacao.pedido", "o arquivo de pedido p.pedido"}, intactos},
        {"- -o p.pedido < p.pedido", 2, {"-o p.pedido", "o arquivo de pedido lido da entrada padrão"}, intactos},
        {"p.pedido -l ZZMapa.rel -o ../relatorios/ZZMapa.rel", 2, {"-o ../relatorios/ZZMapa.rel", "o layout ZZMapa.rel"},
         intactos},
        {"p.pedido -l ZZMapa.rel --erros layout.rel", 2, {"--erros layout.rel", "o layout ZZMapa.rel"}, intactos},
        // "-" for every output option; two outputs to standard output.
        {"p.pedido -l ZZMapa.rel -o out.txt --mapa - > stdout.txt", 0, {},
         com({{"out.txt", relatorio}, {"stdout.txt", mapa}, {"-", ""}})},
        {"p.pedido -l ZZMapa.rel -o out.txt --erros -", 0, {}, com({{"out.txt", relatorio}, {"-", ""}})},
        {"p.pedido -l ZZMapa.rel -o - --mapa -", 2, {"-o -", "--mapa -", "saída padrão"}, com({{"-", ""}})},
        {"p.pedido -l ZZMapa.rel --mapa -", 2, {"--mapa -", "saída padrão"}, com({{"-", ""}})},
        {"p.pedido -o out.txt --mapa - --erros -", 2, {"--mapa -", "--erros -"}, com({{"-", ""}})},
        // A path that is standard output's own pipe is standard output.
        {"p.pedido -l ZZMapa.rel -o /dev/stdout | cat > out.txt", 0, {}, com({{"out.txt", relatorio}})},
        {"p.pedido -l ZZMapa.rel -o out.txt --mapa /dev/stdout | cat > stdout.txt", 0, {},
         com({{"out.txt", relatorio}, {"stdout.txt", mapa}})},
        {"p.pedido -o /dev/stdout --mapa - | cat", 2, {"-o /dev/stdout", "--mapa -"}, intactos},
    };
    fs::create_directories(aqui / "x");
    fs::create_symlink("p.pedido", aqui / "ligacao.pedido");
    fs::create_symlink(relatorios / "ZZMapa.rel", aqui / "layout.rel");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.comando);
        qk::test::WriteFile(aqui / "p.pedido", pedido);
        qk::test::WriteFile(aqui / "m.txt", kAntes);
        for (const char* nome : {"out.txt", "stdout.txt", "-"})
            fs::remove(aqui / nome);
        const std::string script = "set -o pipefail; cd '" + aqui.string() + "' && \"$QK_CLIENTE\" " + caso.comando;
        const SaidaCliente r =
            [&] {
                SaidaCliente resultado;
                resultado.codigo = ExecutaPrograma("/usr/bin/env", {"QK_CLIENTE=" QK_RELATORIO, "/bin/bash", "-c", script},
                                                   60s, {pasta_ / "cliente.out", pasta_ / "cliente.err"});
                resultado.saida = ReadFile(pasta_ / "cliente.out");
                resultado.erros = ReadFile(pasta_ / "cliente.err");
                return resultado;
            }();
        EXPECT_EQ(r.codigo, caso.codigo) << r.erros;
        for (const std::string& parte : caso.mensagem)
            EXPECT_NE(r.erros.find(U(parte)), std::string::npos) << parte << "\n" << r.erros;
        for (const auto& [nome, conteudo] : caso.arquivos) {
            if (std::string(nome) == "-") {
                EXPECT_FALSE(fs::exists(aqui / "-")) << "a file named \"-\" was made";
                continue;
            }
            const std::string lido = ReadFile(aqui / nome);
            EXPECT_TRUE(SemMinutoDaEmissao(lido) == conteudo)
                << nome << ": " << lido.size() << " bytes, expected " << conteudo.size();
        }
        EXPECT_EQ(ReadFile(relatorios / "ZZMapa.rel"), layoutMapa);
    }
    const SaidaCliente ajuda = RodaCliente(pasta_.path(), {"--help"});
    EXPECT_NE(ajuda.saida.find(U("Em -o, --mapa e --erros, - é a saída padrão")), std::string::npos) << ajuda.saida;
    EXPECT_NE(ajuda.saida.find(U("--mapa - o escreve na saída")), std::string::npos) << ajuda.saida;
    EXPECT_NE(ajuda.saida.find(U("saída padrão quando ela está fechada")), std::string::npos) << ajuda.saida;
}

// A layout whose *s line stands among its header lines, or after them but before its bands, is
// refused naming the *s line itself and where it goes (the next line was named, as if it were
// the wrong one); the README says where the *s line goes.
TEST_F(MensagensComDemo, ALinhaSForaDoLugarENomeadaComOndeElaVai)
{
    const std::string original = ReadFile(pasta_ / "relatorios" / "CP0003Especies.rel");
    const std::string linhaS = "*s|sep|1|1|1|!|13-66|1\n";
    // The line (1, 2, ...) after which the *s line is put.
    for (const int depois : {2, 3, 5}) {
        SCOPED_TRACE(depois);
        std::string layout;
        std::size_t inicio = 0;
        for (int linha = 1; linha <= depois; ++linha)
            inicio = original.find('\n', inicio) + 1;
        layout = original.substr(0, inicio) + linhaS + original.substr(inicio);
        qk::test::WriteFile(pasta_ / "relatorios" / "ZZForaDoLugar.rel", layout);
        const SaidaCliente r = RodaCliente(pasta_.path(), {Pedido("CP0003Especies"), "-l", "ZZForaDoLugar.rel"});
        EXPECT_EQ(r.codigo, 1) << r.erros;
        EXPECT_NE(r.erros.find("Linha: " + std::to_string(depois + 1) + "\n"), std::string::npos) << r.erros;
        EXPECT_NE(r.erros.find(U("A linha *s vai no fim do layout, após as linhas c, *l e de opções.")),
                  std::string::npos)
            << r.erros;
    }
    const std::string readme = ReadFile(fs::path(QK_FONTES) / "README.md");
    EXPECT_NE(readme.find("added as the layout's last line, after its bands"), std::string::npos);
}

// A report code with '/' would name the report's files outside the reports folder: the server
// refuses it, and the client says why (it said only that the report was not printed).
TEST_F(MensagensComDemo, UmCodigoQueSaiDaPastaDeRelatoriosEExplicado)
{
    for (const char* codigo : {"../x", "/x"}) {
        SCOPED_TRACE(codigo);
        const SaidaCliente r = RodaCliente(pasta_.path(), {Pedido("CP0003Especies"), "-c", codigo});
        EXPECT_EQ(r.codigo, 1) << r.erros;
        EXPECT_NE(r.erros.find(U("nomearia um arquivo fora da pasta de relatórios do servidor")), std::string::npos)
            << r.erros;
        EXPECT_NE(r.erros.find(std::string("\"") + codigo + "\""), std::string::npos) << r.erros;
    }
}

// A printed file with no lines (the movements of a location that had none) ends with 0, and
// standard error says that the report printed nothing; with -o the file is there, empty.
TEST_F(MensagensComDemo, UmRelatorioImpressoSemLinhasDizQueNaoImprimiuNada)
{
    const std::string vazio = (pasta_ / "vazio.txt").string();
    for (const std::vector<std::string>& saida : {std::vector<std::string>{}, {"-o", vazio}}) {
        std::vector<std::string> argumentos{Pedido("CP0037MovBensLocal"), "-D", "SetPonteiros.7=1"};
        argumentos.insert(argumentos.end(), saida.begin(), saida.end());
        const SaidaCliente r = RodaCliente(pasta_.path(), argumentos);
        EXPECT_EQ(r.codigo, 0) << r.erros;
        EXPECT_EQ(r.saida, "");
        EXPECT_EQ(r.erros,
                  U("qk-relatorio: o relatório foi executado e não imprimiu nada (o arquivo impresso que o servidor "
                    "entregou não tem nenhuma linha).\n"));
    }
    EXPECT_TRUE(fs::exists(vazio));
    EXPECT_EQ(fs::file_size(vazio), 0u);
    // A report with lines says nothing of the kind.
    const SaidaCliente cheio = RodaCliente(pasta_.path(), {Pedido("CP0037MovBensLocal")});
    EXPECT_EQ(cheio.codigo, 0);
    EXPECT_EQ(cheio.erros, "");
    EXPECT_NE(cheio.saida, "");
}

// --erros FILE is written only when the error report has lines: a layout the server cannot
// find or read travels in the server's message, and FILE is neither made nor changed; --help says so.
TEST_F(MensagensComDemo, ErrosSoEGravadoQuandoORelatorioDeErrosTemLinhas)
{
    const fs::path erros = pasta_ / "erros.txt";
    const SaidaCliente r = RodaCliente(
        pasta_.path(), {Pedido("CP0003Especies"), "-l", "NaoExiste.rel", "--erros", erros.string()});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.erros.find(U("Problemas na interpretação do relatório.")), std::string::npos) << r.erros;
    EXPECT_FALSE(fs::exists(erros));

    const SaidaCliente ajuda = RodaCliente(pasta_.path(), {"--help"});
    EXPECT_NE(ajuda.saida.find(U("grava o relatório de erros no ARQUIVO, só quando ele tem linhas")), std::string::npos)
        << ajuda.saida;
}

// A --maquina that names this machine, where the registry has no report server, is told as
// every other failure of --maquina is: host:port (or the host alone without a port) and the
// result code, then that the name is this machine's.
TEST_F(MensagensSemServidor, UmNomeDestaMaquinaEDitoComServidorECodigo)
{
    struct Caso {
        const char* maquina;
        const char* onde;
    };
    for (const Caso& caso : {Caso{"127.0.0.1:45177", "127.0.0.1:45177"}, Caso{"localhost", "localhost"},
                             Caso{"[::1]:45177", "[::1]:45177"}}) {
        SCOPED_TRACE(caso.maquina);
        const SaidaCliente r = RodaCliente(
            pasta_.path(), {"--maquina", caso.maquina, "-e", "DEMO", "-r", "3", "-c", "0003", "-l", "CP0003Especies.rel"});
        EXPECT_EQ(r.codigo, 3);
        EXPECT_EQ(r.erros.rfind(U("qk-relatorio: Não foi possível criar o objeto ZTCPGerador no servidor de relatórios de ") +
                                    caso.onde + " (0x80040154): \"" + caso.maquina + U("\" é esta máquina: "),
                                0),
                  0u)
            << r.erros;
    }
}

// A --maquina value that no machine's name has is a bad command line: refused with status 2,
// naming the value and what is wrong with it, before any server is asked (they ended with 3,
// as if a server had been asked).
TEST_F(MensagensSemServidor, UmaMaquinaMalFormadaERecusadaComDois)
{
    struct Caso {
        const char* maquina;
        const char* causa;   // what follows the value in the message
    };
    const Caso casos[] = {
        {"127.0.0.2:abc", "\"127.0.0.2:abc\": a porta \"abc\" não é válida: dê um número de 1 a 65535"},
        {":47431", "\":47431\": falta o nome da máquina antes de \":47431\""},
        {"127.0.0.3:047431", "\"127.0.0.3:047431\": a porta \"047431\" não é válida"},
        {"127.0.0.2:070", "\"127.0.0.2:070\": a porta \"070\" não é válida"},
        {"127.0.0.2:70000", "\"127.0.0.2:70000\": a porta \"70000\" não é válida"},
        {"127.0.0.2:", "\"127.0.0.2:\": a porta \"\" não é válida"},
        {"rel\tatorios:47431", "\"rel\\tatorios:47431\" tem um caractere de controle (\\t) na posição 4"},
        {"rel atorios", "\"rel atorios\" tem um espaço na posição 4"},
        {"", "nenhum nome foi dado"},
        {"127.0.0.3:47431:1", "\"127.0.0.3:47431:1\" não é um endereço com porta"},
        {"[fd00::2", "\"[fd00::2\" abre um colchete e não o fecha"},
        {"[127.0.0.2]:47431", "\"[127.0.0.2]:47431\": \"127.0.0.2\" não é um endereço IPv6"},
        {"[::1]x", "\"[::1]x\" tem \"x\" depois do colchete"},
        {"rel/atorios:47431", "\"rel/atorios:47431\" tem o caractere \"/\""},
        // A name typed in UTF-8 (the bytes of "sãopaulo") is echoed as typed.
        {"s\xC3\xA3opaulo", "\"s\xE3opaulo\" tem o caractere \"\xE3\""},
        {"s\xC3\xA3o paulo:47431", "\"s\xE3o paulo:47431\" tem um espaço na posição 4"},
        {"\xE6\x9D\xB1:47431", "\"\\u6771:47431\" tem o caractere \"\\u6771\""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.maquina);
        const SaidaCliente r = RodaCliente(
            pasta_.path(), {"--maquina", caso.maquina, "-e", "DEMO", "-r", "3", "-c", "0003", "-l", "CP0003Especies.rel"});
        EXPECT_EQ(r.codigo, 2) << r.erros;
        EXPECT_EQ(r.erros.rfind(U("qk-relatorio: Valor inválido em --maquina: ") + U(caso.causa), 0), 0u) << r.erros;
        EXPECT_EQ(r.erros.find("0x"), std::string::npos) << "a server was asked: " << r.erros;
        EXPECT_TRUE(gerador_.Servidores().empty()) << "a server was started";
    }
}

// A registered report server whose program cannot be started: the message names the program,
// the registry value and file that point to it, and what is wrong with it (it said only
// "0x80080005: Falha na execução do servidor").
TEST_F(MensagensSemServidor, UmServidorRegistradoSemProgramaENomeado)
{
    const fs::path copia = pasta_ / "instalado" / "ZTCPGeradorS";
    fs::create_directories(copia.parent_path());
    fs::copy_file(QK_ZTCPGERADORS, copia);
    ASSERT_EQ(ExecutaPrograma(copia.string(), {"-RegServer"}), 0);
    const std::string registro = std::getenv("QK_REGISTRY");
    const std::string onde = U("o valor LocalServer32 da chave HKEY_CLASSES_ROOT\\CLSID\\{D1B148F2-DA56-11D3-B0FA-"
                               "00D0092E5740} (a classe ZTCPGerador) no registro ") +
                             registro + U(" (variável QK_REGISTRY).");
    const std::vector<std::string> pedido{"-e", "DEMO", "-r", "3", "-c", "0003", "-l", "CP0003Especies.rel"};

    fs::permissions(copia, fs::perms::owner_read | fs::perms::owner_write);
    const SaidaCliente semExecucao = RodaCliente(pasta_.path(), pedido);
    EXPECT_EQ(semExecucao.codigo, 3);
    EXPECT_NE(semExecucao.erros.find(U("qk-relatorio: O programa do servidor de relatórios registrado, ") +
                                     copia.string() + U(", não pode ser executado (Permission denied): ele é ") + onde),
              std::string::npos)
        << semExecucao.erros;

    fs::remove(copia);
    const SaidaCliente semPrograma = RodaCliente(pasta_.path(), pedido);
    EXPECT_EQ(semPrograma.codigo, 3);
    EXPECT_NE(semPrograma.erros.find(U("(0x80080005: Falha na execução do servidor).\n")), std::string::npos)
        << semPrograma.erros;
    EXPECT_NE(semPrograma.erros.find(U("qk-relatorio: O programa do servidor de relatórios registrado, ") +
                                     copia.string() + U(", não existe: ele é ") + onde),
              std::string::npos)
        << semPrograma.erros;
}

// A company the server cannot reach: the line after the server's says which cause it is, from
// the registry the local server reads (it said that the data might be missing, empty or
// damaged even of a company that is simply not registered).
TEST_F(MensagensComDemo, AEmpresaInacessivelDizACausa)
{
    const fs::path dados = pasta_ / "dados";
    const std::string registro = std::getenv("QK_REGISTRY");
    const std::string chave = U(" (valor CP da chave HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Empresas\\DEMO do "
                                "registro ") +
                              registro + U(" (variável QK_REGISTRY))");
    struct Caso {
        const char* nome;
        const char* empresa;
        std::function<void()> estraga;   // what is done to the company before the request
        std::string causa;               // the line after the server's
    };
    const Caso casos[] = {
        {"NaoRegistrada", "NOPE", [] {},
         U("A empresa NOPE não está registrada: ela é procurada no valor CP da chave HKEY_LOCAL_MACHINE\\SOFTWARE\\QK "
           "Sistemas\\Empresas\\NOPE do registro ") +
             registro + U(" (variável QK_REGISTRY).")},
        {"SemPasta", "DEMO", [&] { fs::rename(dados, pasta_ / "dados-fora"); },
         U("A empresa DEMO está registrada, mas a pasta de dados dela, ") + dados.string() + "/" + chave +
             U(", não existe.")},
        {"SemBanco", "DEMO", [&] { fs::rename(dados / "suite.db", dados / "suite-fora.db"); },
         U("A empresa DEMO está registrada, mas a pasta de dados dela, ") + dados.string() + "/" + chave +
             U(", não tem o banco de dados suite.db (No such file or directory).")},
        {"BancoVazio", "DEMO", [&] { qk::test::WriteFile(dados / "suite.db", ""); },
         U("A empresa DEMO está registrada, mas o banco de dados dela, ") + (dados / "suite.db").string() + chave +
             U(", está vazio.")},
        {"BancoDanificado", "DEMO", [&] { qk::test::WriteFile(dados / "suite.db", std::string(4096, 'x')); },
         U("A empresa DEMO está registrada e o banco de dados dela, ") + (dados / "suite.db").string() + chave +
             U(", existe, mas não pôde ser aberto como os dados da empresa")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.estraga();
        const SaidaCliente r = RodaCliente(pasta_.path(), {Pedido("CP0003Especies"), "-e", caso.empresa});
        EXPECT_EQ(r.codigo, 1) << r.erros;
        EXPECT_NE(r.erros.find(U("qk-relatorio: A empresa ") + caso.empresa +
                               U(" não é conhecida ou o servidor da empresa e das filiais não pôde ser acessado.\n"
                                 "qk-relatorio: ") +
                               caso.causa),
                  std::string::npos)
            << r.erros;
        // A server that keeps the company's data open would not see the next change.
        qk::test::EncerraServidores(QK_ZTCPGERADORS, "QK_RUNTIME_DIR=" + gerador_.runtime());
        qk::test::EncerraServidores(QK_ZTCPFORMULASS, "QK_RUNTIME_DIR=" + gerador_.runtime());
        if (fs::exists(pasta_ / "dados-fora"))
            fs::rename(pasta_ / "dados-fora", dados);
    }
}

// The seeder says on standard error where it made the company: its data folder, the registry
// file that names it now (the one the servers must read) and, when asked for, the reports
// folder. It named the data folder alone.
TEST_F(MensagensSemServidor, OSemeadorDizOndeCriouAEmpresa)
{
    const fs::path erros = pasta_ / "semeador.err";
    ASSERT_EQ(ExecutaPrograma(QK_SEED_DEMO,
                              {(pasta_ / "dados").string(), "--relatorios", (pasta_ / "relatorios").string()}, 60s,
                              {pasta_ / "semeador.out", erros}),
              0);
    EXPECT_EQ(ReadFile(erros), U("Empresa DEMO criada em " + (pasta_ / "dados").string() +
                                 " e registrada no registro " + std::getenv("QK_REGISTRY") +
                                 " (variável QK_REGISTRY); os layouts e os pedidos dos relatórios em " +
                                 (pasta_ / "relatorios").string() + ".\n"));
    EXPECT_EQ(ReadFile(pasta_ / "semeador.out"), "");
}

// The registry file named in a message: the variable QK_REGISTRY only when it is set; without
// it, that the file is the default one and how to read another; and that it does not exist,
// when it does not.
TEST_F(MensagensSemServidor, ORegistroLidoEDitoComDeOndeVeio)
{
    const std::vector<std::string> pedido{"-e", "DEMO", "-r", "3", "-c", "0003", "-l", "CP0003Especies.rel"};
    const std::string registro = (pasta_ / "outro.reg").string();
    const SaidaCliente comVariavel = RodaCliente(pasta_.path(), pedido, {"QK_REGISTRY=" + registro});
    EXPECT_EQ(comVariavel.codigo, 3);
    EXPECT_NE(comVariavel.erros.find("O registro lido foi " + registro + U(" (variável QK_REGISTRY). ")),
              std::string::npos)
        << comVariavel.erros;
    // A registry file that is not there is said to be missing before the servers are asked
    // to be registered in it; one that is there, without them, is not.
    EXPECT_NE(comVariavel.erros.find(U(" (variável QK_REGISTRY). Esse arquivo não existe. Registre nele os servidores")),
              std::string::npos)
        << comVariavel.erros;
    qk::test::WriteFile(registro, "");
    const SaidaCliente semServidores = RodaCliente(pasta_.path(), pedido, {"QK_REGISTRY=" + registro});
    EXPECT_EQ(semServidores.codigo, 3);
    EXPECT_NE(semServidores.erros.find(U(" (variável QK_REGISTRY). Registre nele os servidores")), std::string::npos)
        << semServidores.erros;

    const fs::path casa = pasta_ / "casa";
    const SaidaCliente semVariavel = RodaCliente(pasta_.path(), pedido, {"-u", "QK_REGISTRY", "HOME=" + casa.string()});
    EXPECT_EQ(semVariavel.codigo, 3);
    EXPECT_NE(semVariavel.erros.find("O registro lido foi " + (casa / ".qk" / "registry.reg").string() +
                                     U(" (o arquivo padrão, pois a variável QK_REGISTRY não está definida; "
                                       "QK_REGISTRY=ARQUIVO faz ler outro). ")),
              std::string::npos)
        << semVariavel.erros;
    EXPECT_EQ(semVariavel.erros.find(U("(variável QK_REGISTRY)")), std::string::npos) << semVariavel.erros;
}

}   // namespace
