// What the client says and leaves, as its user meets it: the client program against the real
// report server, in a registry and runtime folder of the test's own, with the demo company
// seeded where a report is printed.
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
// link to it) is refused before the server is asked: status 2, both options named, the file
// as it was. A character device may take both.
TEST_F(MensagensComDemo, OMesmoArquivoEmDuasOpcoesERecusadoAntesDoPedido)
{
    const fs::path arquivo = pasta_ / "relatorio.txt";
    fs::create_symlink(arquivo, pasta_ / "ligacao.txt");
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

// The registry file named in a message: the variable QK_REGISTRY only when it is set; without
// it, that the file is the default one and how to read another.
TEST_F(MensagensSemServidor, ORegistroLidoEDitoComDeOndeVeio)
{
    const std::vector<std::string> pedido{"-e", "DEMO", "-r", "3", "-c", "0003", "-l", "CP0003Especies.rel"};
    const std::string registro = (pasta_ / "outro.reg").string();
    const SaidaCliente comVariavel = RodaCliente(pasta_.path(), pedido, {"QK_REGISTRY=" + registro});
    EXPECT_EQ(comVariavel.codigo, 3);
    EXPECT_NE(comVariavel.erros.find("O registro lido foi " + registro + U(" (variável QK_REGISTRY). ")),
              std::string::npos)
        << comVariavel.erros;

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
