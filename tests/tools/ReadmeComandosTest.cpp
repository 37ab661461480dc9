// Every command that README.md shows to its users runs as written, against a demo company
// seeded and registered as scripts/run leaves it, with the programs of this build in place of
// build/, and ends with the status the README gives: 0, or the one its trailing comment
// "# exit status N" states. A command whose comment ends "# opens its window" waits for a
// user: it must still be running after a few seconds (no early failure), and is then ended.
//
// Not run here, each for its reason:
//   - the users' part ends at "## For developers"; the code blocks after it are build and
//     test commands or diagrams, and must show no command of the demo (checked below);
//   - "## Remote use" has its own test (ReadmeUsoRemoto in UsoRemotoTest.cpp), which runs
//     its commands on one machine; its systemd unit needs a service manager;
//   - a code block after a line "<!-- README test: skip KEY -->", for the reasons of
//     kMotivosParaPular (an unknown KEY fails the test).
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using qk::test::ReadFile;
using qk::test::WriteFile;

// The blocks a test cannot run, by the key that marks them in the README.
const std::map<std::string, std::string> kMotivosParaPular{
    {"builds", "scripts/run and scripts/test build the whole tree (and scripts/test runs every test, "
               "this one included); ScriptsRun.PedidoQuebradoFazARodadaFalhar runs scripts/run on a built tree"},
    {"window", "the audit's report is written only after a user presses OK in the audit window; "
               "tests/auditoria/DemoAuditoriaTest.cpp drives that window over the demo company"},
};

struct Comando {
    int linha = 0;          // of README.md, 1-based
    std::string texto;      // as bash reads it (continuation lines and here-documents included)
    int esperado = 0;       // exit status
    bool janela = false;    // waits for a user
    std::string secao;      // the "## " heading it stands under
};

struct Readme {
    std::vector<Comando> comandos;
    std::vector<std::string> pulados;               // "line: key"
    std::vector<std::string> comandosDesenvolvedor;  // demo commands in the developers' part
};

// A code block's lines (the four spaces of indentation removed), split into commands.
void SeparaComandos(const std::vector<std::pair<int, std::string>>& bloco, const std::string& secao,
                    std::vector<Comando>& comandos)
{
    static const std::regex aquiDocumento(R"(<<-?\s*['"]?([A-Za-z_][A-Za-z0-9_]*)['"]?)");
    static const std::regex saida(R"(#\s*exit status ([0-9]+)\s*$)");
    static const std::regex janela(R"(#\s*opens its window\s*$)");
    for (std::size_t i = 0; i < bloco.size(); ++i) {
        const auto& [numero, primeira] = bloco[i];
        if (primeira.find_first_not_of(' ') == std::string::npos || primeira.starts_with("#"))
            continue;
        Comando comando{numero, primeira, 0, false, secao};
        std::string linhaDeComando = primeira;
        while (linhaDeComando.ends_with("\\") && i + 1 < bloco.size()) {
            linhaDeComando = bloco[++i].second;
            comando.texto += "\n" + linhaDeComando;
        }
        std::smatch achado;
        if (std::regex_search(comando.texto, achado, saida))
            comando.esperado = std::stoi(achado[1]);
        comando.janela = std::regex_search(comando.texto, janela);
        if (std::regex_search(comando.texto, achado, aquiDocumento)) {
            const std::string fim = achado[1];
            while (i + 1 < bloco.size()) {
                comando.texto += "\n" + bloco[++i].second;
                if (bloco[i].second == fim)
                    break;
            }
        }
        comandos.push_back(comando);
    }
}

Readme LeReadme(const std::string& texto)
{
    static const std::regex marca(R"(^<!-- README test: skip (\S+) -->$)");
    Readme readme;
    std::istringstream entrada(texto);
    bool desenvolvedores = false;
    bool remoto = false;
    std::string pular;
    std::string secao;
    std::vector<std::pair<int, std::string>> bloco;
    int numero = 0;
    const auto fechaBloco = [&] {
        while (!bloco.empty() && bloco.back().second.empty())
            bloco.pop_back();
        if (bloco.empty())
            return;
        if (desenvolvedores) {
            for (const auto& [n, linha] : bloco)
                if (linha.starts_with("build/") || linha.starts_with("export QK_REGISTRY") ||
                    linha.find("qk-relatorio ") == 0)
                    readme.comandosDesenvolvedor.push_back(std::to_string(n) + ": " + linha);
        } else if (!pular.empty()) {
            readme.pulados.push_back(std::to_string(bloco.front().first) + ": " + pular);
        } else if (!remoto) {
            SeparaComandos(bloco, secao, readme.comandos);
        }
        bloco.clear();
        pular.clear();
    };
    for (std::string linha; std::getline(entrada, linha);) {
        ++numero;
        if (linha.starts_with("    ") || (linha.empty() && !bloco.empty())) {
            bloco.emplace_back(numero, linha.empty() ? linha : linha.substr(4));
            continue;
        }
        fechaBloco();
        if (linha.starts_with("## ")) {
            secao = linha;
            remoto = linha == "## Remote use";
            if (linha == "## For developers")
                desenvolvedores = true;
        }
        std::smatch achado;
        if (std::regex_match(linha, achado, marca)) {
            pular = achado[1];
            if (!kMotivosParaPular.contains(pular))
                ADD_FAILURE() << "README.md:" << numero << ": no reason known for skipping \"" << pular << "\"";
        }
    }
    fechaBloco();
    return readme;
}

// The parser itself, on a small README: commands, continuation lines, a here-document with a
// comment line inside, the statuses stated, the parts it leaves out.
TEST(ReadmeComandos, OLeitorSeparaOsComandosComoOBashOsLe)
{
    const Readme readme = LeReadme("# Title\n"
                                   "\n"
                                   "    export A=1\n"
                                   "    # a comment\n"
                                   "    prog x \\\n"
                                   "        -y   # exit status 2\n"
                                   "\n"
                                   "    cat > f <<'FIM'\n"
                                   "    # kept\n"
                                   "    k=v\n"
                                   "    FIM\n"
                                   "    prog -E   # opens its window\n"
                                   "\n"
                                   "<!-- README test: skip builds -->\n"
                                   "\n"
                                   "    scripts/run\n"
                                   "\n"
                                   "## Remote use\n"
                                   "\n"
                                   "    remote command\n"
                                   "\n"
                                   "### Sub\n"
                                   "\n"
                                   "    remote too\n"
                                   "\n"
                                   "## Back\n"
                                   "\n"
                                   "    last\n"
                                   "\n"
                                   "## For developers\n"
                                   "\n"
                                   "    build/tools/qk-relatorio x\n"
                                   "    cmake --build build\n");
    ASSERT_EQ(readme.comandos.size(), 5u);
    EXPECT_EQ(readme.comandos[0].texto, "export A=1");
    EXPECT_EQ(readme.comandos[0].linha, 3);
    EXPECT_EQ(readme.comandos[1].texto, "prog x \\\n    -y   # exit status 2");
    EXPECT_EQ(readme.comandos[1].esperado, 2);
    EXPECT_EQ(readme.comandos[1].linha, 5);
    EXPECT_EQ(readme.comandos[2].texto, "cat > f <<'FIM'\n# kept\nk=v\nFIM");
    EXPECT_EQ(readme.comandos[2].esperado, 0);
    EXPECT_TRUE(readme.comandos[3].janela);
    EXPECT_FALSE(readme.comandos[2].janela);
    EXPECT_EQ(readme.comandos[4].texto, "last");
    EXPECT_EQ(readme.pulados, std::vector<std::string>{"16: builds"});
    EXPECT_EQ(readme.comandosDesenvolvedor, std::vector<std::string>{"32: build/tools/qk-relatorio x"});
}

// The words of the suite that the users' part uses are explained in its "Words used here":
// each is named at the head of one of its items ("- **Band**: ...").
TEST(ReadmeComandos, AsPalavrasDaSuiteSaoExplicadas)
{
    const std::string readme = ReadFile(fs::path(QK_FONTES) / "README.md");
    const std::size_t inicio = readme.find("\n## Words used here\n");
    ASSERT_LT(inicio, readme.find("\n## For developers\n"));
    std::string cabecas;
    std::istringstream palavras(readme.substr(inicio, readme.find("\n## ", inicio + 1) - inicio));
    for (std::string linha; std::getline(palavras, linha);)
        if (linha.starts_with("- **"))
            cabecas += linha.substr(0, linha.find(':')) + "\n";
    for (const char* palavra :
         {"hMetodoAcesso", "Band", "VO", "AD", "LT", "Agregados", "Plano Patrimonial", "asset chart", "Nature"})
        EXPECT_NE(cabecas.find(palavra), std::string::npos) << palavra << " is not explained:\n" << cabecas;
}

// The words the reports and the audit print are explained there too, each at the head of an
// item, and a word of which the README says how it differs from another (Local, Localização)
// in the same item.
TEST(ReadmeComandos, AsPalavrasDosRelatoriosSaoExplicadas)
{
    const std::string readme = ReadFile(fs::path(QK_FONTES) / "README.md");
    const std::size_t inicio = readme.find("\n## Words used here\n");
    ASSERT_NE(inicio, std::string::npos);
    std::vector<std::string> cabecas;
    std::istringstream palavras(readme.substr(inicio, readme.find("\n## ", inicio + 1) - inicio));
    for (std::string linha; std::getline(palavras, linha);)
        if (linha.starts_with("- **"))
            cabecas.push_back(linha.substr(0, linha.find(':')));
    const auto cabecaCom = [&](const std::string& palavra) {
        for (const std::string& cabeca : cabecas)
            if (cabeca.find(palavra) != std::string::npos)
                return cabeca;
        return std::string();
    };
    // Words as the reports print them (UTF-8, as the README is written).
    for (const char* palavra :
         {"Aglutinação", "Baixa Parcial", "Venda Parcial", "Transferência", "Entrada Transf.", "Saída Transf.",
          "Corrigido", "Depr. Acum.", "Residual", "Plaqueta", "Coleta", "Filial", "Centro", "Local", "Localização",
          "VB", "TV", "Cód. Red.", "UFIR", "PIS/COFINS", "SPED", "Números", "implantação"})
        EXPECT_NE(cabecaCom(qk::platform::Latin1ToUtf8(palavra)), "")
            << palavra << " is not explained:\n" << ::testing::PrintToString(cabecas);
    const std::string local = cabecaCom("**Local**");
    EXPECT_NE(local.find(qk::platform::Latin1ToUtf8("**Localização**")), std::string::npos) << local;
}

// A row of the README's table of the demo's reports: its layout and what it shows.
struct LinhaTabela {
    std::string layout;               // without ".rel"
    std::vector<std::string> citados; // the texts in double quotes of "What it shows"
};

std::vector<LinhaTabela> TabelaDosRelatorios(const std::string& readme)
{
    static const std::regex linha(R"(^\| [0-9]+ \| `([A-Za-z0-9]+)\.rel` \| `[A-Za-z0-9]+\.pedido` \| (.*) \|$)");
    static const std::regex citado("\"([^\"]+)\"");
    std::vector<LinhaTabela> linhas;
    std::istringstream entrada(readme);
    for (std::string texto; std::getline(entrada, texto);) {
        std::smatch achado;
        if (!std::regex_match(texto, achado, linha))
            continue;
        LinhaTabela l{achado[1], {}};
        const std::string mostra = achado[2];
        for (auto c = std::sregex_iterator(mostra.begin(), mostra.end(), citado); c != std::sregex_iterator(); ++c)
            l.citados.push_back((*c)[1]);
        linhas.push_back(l);
    }
    return linhas;
}

// The table's rows name what the report prints by its own words: every text a row quotes is
// in what its request file prints on the demo (the rows in the table's order, so the
// posting-off report 32 before the posting one), and the rows of the reports whose columns or
// texts a reader asked about quote them. The two report-32 requests print different titles.
TEST(ReadmeTabelaDosRelatorios, AsLinhasCitamOQueORelatorioImprime)
{
    const std::vector<LinhaTabela> linhas = TabelaDosRelatorios(ReadFile(fs::path(QK_FONTES) / "README.md"));
    ASSERT_GE(linhas.size(), 50u);
    for (const char* layout : {"CP0004Locais", "CP0006Agregados", "CP0024Inventario", "CP0032ContabilizacaoSemPostar"}) {
        const auto l = std::find_if(linhas.begin(), linhas.end(), [&](const LinhaTabela& x) { return x.layout == layout; });
        ASSERT_NE(l, linhas.end()) << layout;
        EXPECT_FALSE(l->citados.empty()) << layout << ": the row quotes nothing the report prints";
    }

    qk::test::TempDir pasta;
    const std::string registro = "QK_REGISTRY=" + (pasta / "registry.reg").string();
    const std::string runtime = "QK_RUNTIME_DIR=" + (pasta / "run").string();
    struct Encerra {
        std::string runtime;
        ~Encerra()
        {
            qk::test::EncerraServidores(QK_ZTCPGERADORS, runtime);
            qk::test::EncerraServidores(QK_ZTCPFORMULASS, runtime);
        }
    } encerra{runtime};
    fs::create_directories(pasta / "dados");
    fs::create_directories(pasta / "relatorios");
    const auto executa = [&](const std::vector<std::string>& comando, const fs::path& saida) {
        std::vector<std::string> linha{registro, runtime};
        linha.insert(linha.end(), comando.begin(), comando.end());
        return qk::test::ExecutaPrograma("/usr/bin/env", linha, 120s, {saida, pasta / "erros.txt"});
    };
    ASSERT_EQ(executa({QK_SEED_DEMO, (pasta / "dados").string(), "--relatorios", (pasta / "relatorios").string()},
                      pasta / "semente.txt"),
              0);
    ASSERT_EQ(executa({QK_ZTCPGERADORS, "-RegServer"}, pasta / "registro.txt"), 0);
    ASSERT_EQ(executa({QK_ZTCPFORMULASS, "-RegServer"}, pasta / "registro.txt"), 0);

    std::map<std::string, std::string> impressos;   // UTF-8, the emission line left out
    for (const LinhaTabela& l : linhas) {
        if (l.citados.empty() && !l.layout.starts_with("CP0032"))
            continue;
        const fs::path saida = pasta / (l.layout + ".txt");
        ASSERT_EQ(executa({QK_RELATORIO, (pasta / "relatorios" / (l.layout + ".pedido")).string()}, saida), 0)
            << l.layout << ": " << ReadFile(pasta / "erros.txt");
        std::string texto;
        std::istringstream impresso(ReadFile(saida));
        for (std::string linha; std::getline(impresso, linha);)
            if (linha.find(qk::platform::Latin1ToUtf8("Emissão:")) == std::string::npos)
                texto += linha + "\n";
        for (const std::string& citado : l.citados)
            EXPECT_NE(texto.find(citado), std::string::npos)
                << l.layout << ": the README quotes \"" << citado << "\", which the report does not print";
        impressos[l.layout] = texto;
    }
    EXPECT_NE(impressos["CP0032ContabilizacaoSemPostar"], impressos["CP0032Contabilizacao"])
        << "the two report-32 requests print the same page";
}

// The bash script that runs them: each command's status into a file, its output beside it.
std::string Roteiro(const std::vector<Comando>& comandos, const fs::path& pasta, const fs::path& saidas)
{
    static const std::regex comentarioFinal(R"(\s+#[^\n]*$)");
    std::string roteiro = "cd '" + pasta.string() + "' || exit 99\n";
    // As scripts/run leaves the demo: seeded with its reports folder, both servers registered.
    roteiro += "build/tools/qk-seed-demo demo/dados --relatorios demo/relatorios >/dev/null || exit 99\n"
               "build/ZTCPGeradorS/server/ZTCPGeradorS -RegServer >/dev/null || exit 99\n"
               "build/ZTCPFormulasS/ZTCPFormulasS -RegServer >/dev/null || exit 99\n";
    for (std::size_t i = 0; i < comandos.size(); ++i) {
        const std::string n = std::to_string(i);
        const std::string redirecoes = " >'" + (saidas / (n + ".out")).string() + "' 2>'" +
                                       (saidas / (n + ".err")).string() + "' </dev/null";
        const std::string registra = "echo \"" + n + " $?\" >>'" + (saidas / "codigos").string() + "'\n";
        if (comandos[i].janela) {
            // Alive after 5 s: it waits for its user; then it is ended.
            roteiro += std::regex_replace(comandos[i].texto, comentarioFinal, "") + redirecoes + " &\n" +
                       "pid=$!\nsleep 5\n"
                       "if kill -0 $pid 2>/dev/null; then kill -KILL $pid; wait $pid; echo \"" + n +
                       " janela\" >>'" + (saidas / "codigos").string() + "'\nelse wait $pid; " + registra + "fi\n";
        } else {
            roteiro += "{ " + comandos[i].texto + "\n}" + redirecoes + "\n" + registra;
        }
    }
    return roteiro;
}

// What the users' part must hold, so that a parser gone wrong cannot pass by running nothing.
TEST(ReadmeComandos, OsComandosDosUsuariosSaoLidos)
{
    const Readme readme = LeReadme(ReadFile(fs::path(QK_FONTES) / "README.md"));
    EXPECT_TRUE(readme.comandosDesenvolvedor.empty())
        << "a demo command in the developers' part, which this test does not run: "
        << ::testing::PrintToString(readme.comandosDesenvolvedor);
    ASSERT_GE(readme.comandos.size(), 60u);
    const auto algum = [&](const std::string& trecho) {
        for (const Comando& c : readme.comandos)
            if (c.texto.find(trecho) != std::string::npos)
                return true;
        return false;
    };
    for (const char* trecho : {"build/tools/qk-relatorio", "build/tools/qk-seed-demo", "iconv -f latin1",
                               "build/ZTCPAuditoria/ZTCPAuditoria", "<<'FIM'"})
        EXPECT_TRUE(algum(trecho)) << trecho;
    EXPECT_TRUE(std::any_of(readme.comandos.begin(), readme.comandos.end(), [](const Comando& c) { return c.esperado != 0; }));
    EXPECT_TRUE(std::any_of(readme.comandos.begin(), readme.comandos.end(), [](const Comando& c) { return c.janela; }));
    for (const std::string& pulado : readme.pulados)
        std::cout << "skipped README.md:" << pulado << " (" << kMotivosParaPular.at(pulado.substr(pulado.find(": ") + 2))
                  << ")\n";
}

// The users' commands run in two parts, each over a demo of its own as scripts/run leaves it, so
// that the two run side by side and each stays well within its time on a loaded machine: the
// first runs the commands up to the report examples (their section included), the second the
// client's options and everything after them.
constexpr const char* kSecaoDaSegundaParte = "## The report client: options and exit statuses";

class ReadmeComandosPorParte : public ::testing::TestWithParam<int> {};

TEST_P(ReadmeComandosPorParte, CadaComandoTerminaComoOReadmeDiz)
{
    const Readme inteiro = LeReadme(ReadFile(fs::path(QK_FONTES) / "README.md"));
    const auto segunda = std::find_if(inteiro.comandos.begin(), inteiro.comandos.end(),
                                      [](const Comando& c) { return c.secao == kSecaoDaSegundaParte; });
    ASSERT_NE(segunda, inteiro.comandos.end()) << kSecaoDaSegundaParte;
    Readme readme;
    if (GetParam() == 0)
        readme.comandos.assign(inteiro.comandos.begin(), segunda);
    else
        readme.comandos.assign(segunda, inteiro.comandos.end());
    ASSERT_GE(readme.comandos.size(), 20u);

    qk::test::TempDir pasta;
    fs::create_symlink(QK_BINARIOS, pasta / "build");
    fs::create_directories(pasta / "demo" / "dados");
    fs::create_directories(pasta / "demo" / "relatorios");
    const fs::path saidas = pasta / "saidas";
    fs::create_directories(saidas);
    const std::string runtime = (pasta / "run").string();
    struct Encerra {
        std::string runtime;
        std::string outra;   // the README's "demo of its own" has its own runtime folder
        ~Encerra()
        {
            for (const std::string& pasta : {runtime, outra}) {
                qk::test::EncerraServidores(QK_ZTCPGERADORS, "QK_RUNTIME_DIR=" + pasta);
                qk::test::EncerraServidores(QK_ZTCPFORMULASS, "QK_RUNTIME_DIR=" + pasta);
            }
        }
    } encerra{runtime, (pasta / "outra" / "run").string()};
    WriteFile(pasta / "readme.sh", Roteiro(readme.comandos, pasta.path(), saidas));
    const int codigo = qk::test::ExecutaPrograma(
        "/usr/bin/env",
        {"QK_REGISTRY=" + (pasta / "demo" / "registry.reg").string(), "QK_RUNTIME_DIR=" + runtime,
         "QT_QPA_PLATFORM=offscreen", "/bin/bash", (pasta / "readme.sh").string()},
        540s, {pasta / "readme.out", pasta / "readme.err"});
    ASSERT_NE(codigo, 99) << "seeding the demo failed: " << ReadFile(pasta / "readme.err");
    ASSERT_NE(codigo, -1) << "the README's commands did not end within 540 s";

    // What the commands made at the top of the repository's folder is ignored by its
    // .gitignore: a "git add -A" after them takes no private key, demo or report.
    EXPECT_EQ(qk::test::NaoIgnorados(pasta.path(), ReadFile(fs::path(QK_FONTES) / ".gitignore"),
                                     {"build", "run", "saidas", "readme.sh", "readme.out", "readme.err"}),
              std::vector<std::string>{});

    std::map<std::size_t, std::string> obtidos;
    std::istringstream codigos(ReadFile(saidas / "codigos"));
    for (std::size_t indice; codigos >> indice;)
        codigos >> obtidos[indice];
    for (std::size_t i = 0; i < readme.comandos.size(); ++i) {
        const Comando& c = readme.comandos[i];
        const std::string esperado = c.janela ? "janela" : std::to_string(c.esperado);
        const std::string n = std::to_string(i);
        EXPECT_EQ(obtidos.contains(i) ? obtidos[i] : "(not run)", esperado)
            << "README.md:" << c.linha << ": " << c.texto << "\n--- its error output:\n"
            << (fs::exists(saidas / (n + ".err")) ? ReadFile(saidas / (n + ".err")).substr(0, 2000) : "");
    }
}

INSTANTIATE_TEST_SUITE_P(AteOsExemplos, ReadmeComandosPorParte, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(DasOpcoesEmDiante, ReadmeComandosPorParte, ::testing::Values(1));

}   // namespace
