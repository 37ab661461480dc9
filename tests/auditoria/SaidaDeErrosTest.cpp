// What the audit program writes on standard error, run as a script runs it on the offscreen
// platform in a session without XDG_RUNTIME_DIR: the tool's own words and nothing of Qt's,
// and the registry file named with where its name came from.
#include "TestSupport.h"
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qk::test {
namespace {

namespace fs = std::filesystem;

// The audit program with `argumentos`, in this process's environment without XDG_RUNTIME_DIR
// and changed by `ambiente` (its "-u NAME" first, then NAME=VALUE); its status (-1 when it was still running after `limite` and was ended).
int Audita(const fs::path& erros, const std::vector<std::string>& ambiente, const std::vector<std::string>& argumentos,
           std::chrono::milliseconds limite)
{
    // env takes its -u options before its assignments.
    std::vector<std::string> linha{"-u", "XDG_RUNTIME_DIR"};
    linha.insert(linha.end(), ambiente.begin(), ambiente.end());
    linha.push_back("QT_QPA_PLATFORM=offscreen");
    linha.push_back(QK_ZTCPAUDITORIA);
    linha.insert(linha.end(), argumentos.begin(), argumentos.end());
    return ExecutaPrograma("/usr/bin/env", linha, limite, {"/dev/null", erros});
}

// The demo company seeded into `pasta` (its folders dados and relatorios), the registry file
// named by `registro` (QK_REGISTRY=FILE) made to know it; the seeder's status.
int SemeiaDemo(const TempDir& pasta, const std::string& registro)
{
    fs::create_directories(pasta / "dados");
    fs::create_directories(pasta / "relatorios");
    return ExecutaPrograma("/usr/bin/env", {registro, QK_SEED_DEMO, (pasta / "dados").string(), "--relatorios",
                                            (pasta / "relatorios").string()},
                           std::chrono::seconds(120), {"/dev/null", pasta / "semente.txt"});
}

// A company the default registry does not know: standard error holds the refusal alone, which
// says that the file read is the default one (QK_REGISTRY unset) and how to read another.
TEST(SaidaDeErrosAuditoria, SoAsPalavrasDaFerramentaEORegistroPadraoDitoComoTal)
{
    TempDir pasta;
    const fs::path erros = pasta / "erros.txt";
    EXPECT_EQ(Audita(erros, {"-u", "QK_REGISTRY", "HOME=" + (pasta / "casa").string()}, {"-ENOPE", "-U1", "-L0"},
                     std::chrono::seconds(120)),
              1);
    const std::string esperado =
        "A empresa NOPE n\xE3o foi encontrada: ela \xE9 procurada no valor CP da chave "
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas\\Empresas\\NOPE do registro " +
        (pasta / "casa" / ".qk" / "registry.reg").string() +
        " (o arquivo padr\xE3o, pois a vari\xE1vel QK_REGISTRY n\xE3o est\xE1 definida; QK_REGISTRY=ARQUIVO faz ler "
        "outro). A auditoria n\xE3o foi executada.\n";
    EXPECT_EQ(ReadFile(erros), platform::Latin1ToUtf8(esperado));
}

// The window open on the demo company, waiting for its user: nothing on standard error.
TEST(SaidaDeErrosAuditoria, AJanelaAbertaNaoDeixaNadaNaSaidaDeErros)
{
    TempDir pasta;
    const std::string registro = "QK_REGISTRY=" + (pasta / "registry.reg").string();
    ASSERT_EQ(SemeiaDemo(pasta, registro), 0);
    const fs::path erros = pasta / "erros.txt";
    // It waits for a user: still running after a few seconds, and then ended.
    EXPECT_EQ(Audita(erros, {registro}, {"-EDEMO", "-U1", "-L0"}, std::chrono::seconds(4)), -1);
    EXPECT_EQ(ReadFile(erros), "");
}

// With no display to open its window on (none named, a variable that names one set but empty,
// or one that is not there) and no platform chosen, the tool ends with status 3 and says, in
// its own words only, what it needs and the ways to give it one, where Qt's abort ended it
// with 134 and Qt's account of its plugins.
TEST(SaidaDeErrosAuditoria, SemTelaDizComoDarUmaEEncerraComTres)
{
    TempDir pasta;
    // The company is there: the arguments are good, and the display is what is missing.
    const std::string registro = "QK_REGISTRY=" + (pasta / "registry.reg").string();
    ASSERT_EQ(SemeiaDemo(pasta, registro), 0);
    struct Caso {
        std::vector<std::string> ambiente;   // after env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
        std::string achado;                  // what the message says it found
    };
    const Caso casos[] = {
        {{}, "(nem DISPLAY nem WAYLAND_DISPLAY est\xE1 definida nem QT_QPA_PLATFORM)"},
        {{"DISPLAY=:97"}, "(a tela DISPLAY=:97 n\xE3o p\xF4" "de ser aberta)"},
        // Set but empty names no display either, and is said as such.
        {{"DISPLAY="},
         "(DISPLAY est\xE1 definida, mas vazia, e WAYLAND_DISPLAY e QT_QPA_PLATFORM n\xE3o est\xE3o definidas)"},
        {{"DISPLAY=", "WAYLAND_DISPLAY="},
         "(DISPLAY e WAYLAND_DISPLAY est\xE3o definidas, mas vazias, e QT_QPA_PLATFORM n\xE3o est\xE1 definida)"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(::testing::PrintToString(caso.ambiente));
        std::vector<std::string> linha{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
        linha.push_back(registro);
        linha.insert(linha.end(), caso.ambiente.begin(), caso.ambiente.end());
        linha.insert(linha.end(), {QK_ZTCPAUDITORIA, "-EDEMO", "-U1", "-L0"});
        const fs::path erros = pasta / "erros.txt";
        EXPECT_EQ(ExecutaPrograma("/usr/bin/env", linha, std::chrono::seconds(60), {"/dev/null", erros}), 3);
        const std::string texto = ReadFile(erros);
        const std::string inicio = "ZTCPAuditoria precisa de uma tela para a sua janela e n\xE3o encontrou nenhuma ";
        EXPECT_EQ(texto.rfind(platform::Latin1ToUtf8(inicio + caso.achado), 0), 0u) << texto;
        for (const char* caminho : {"DISPLAY ou WAYLAND_DISPLAY", "xvfb-run", "QT_QPA_PLATFORM=offscreen"})
            EXPECT_NE(texto.find(caminho), std::string::npos) << caminho << "\n" << texto;
        // One line, the tool's: nothing of Qt's plugins.
        EXPECT_EQ(texto.find('\n'), texto.size() - 1) << texto;
    }
}

// Without a display the arguments are still looked at first: a company that is not there ends
// with 1 and says so, as with a display; only a good command line ends with 3 for the display.
TEST(SaidaDeErrosAuditoria, SemTelaOsArgumentosVemPrimeiro)
{
    TempDir pasta;
    const fs::path erros = pasta / "erros.txt";
    const std::string registro = "QK_REGISTRY=" + (pasta / "registry.reg").string();
    WriteFile(pasta / "registry.reg", "Windows Registry Editor Version 5.00\n");
    EXPECT_EQ(ExecutaPrograma("/usr/bin/env",
                              {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", registro,
                               QK_ZTCPAUDITORIA, "-ENOPE", "-U1", "-L0"},
                              std::chrono::seconds(60), {"/dev/null", erros}),
              1);
    const std::string texto = ReadFile(erros);
    EXPECT_EQ(texto.rfind(platform::Latin1ToUtf8("A empresa NOPE n\xE3o foi encontrada"), 0), 0u) << texto;
    EXPECT_EQ(texto.find("precisa de uma tela"), std::string::npos) << texto;
}

// The viewer the tool opens after OK shares the tool's standard error: run as the tool starts
// it, on the offscreen platform in a session without XDG_RUNTIME_DIR, it leaves nothing there
// (Qt's note of the runtime folder it took under /tmp included).
TEST(SaidaDeErrosAuditoria, OVisualizadorNaoDeixaNadaNaSaidaDeErros)
{
    TempDir pasta;
    const fs::path relatorio = pasta / "relAuditBens.txt";
    WriteFile(relatorio, "Auditoria\r\n");
    const fs::path erros = pasta / "erros.txt";
    // It waits for its user: still running after a few seconds, and then ended.
    EXPECT_EQ(ExecutaPrograma("/usr/bin/env",
                              {"-u", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM=offscreen", QK_ZTEDITOR, "-f", relatorio.string()},
                              std::chrono::seconds(3), {"/dev/null", erros}),
              -1);
    EXPECT_EQ(ReadFile(erros), "");
}

}   // namespace
}   // namespace qk::test
