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
    fs::create_directories(pasta / "dados");
    fs::create_directories(pasta / "relatorios");
    ASSERT_EQ(ExecutaPrograma("/usr/bin/env", {registro, QK_SEED_DEMO, (pasta / "dados").string(), "--relatorios",
                                               (pasta / "relatorios").string()},
                              std::chrono::seconds(120), {"/dev/null", pasta / "semente.txt"}),
              0);
    const fs::path erros = pasta / "erros.txt";
    // It waits for a user: still running after a few seconds, and then ended.
    EXPECT_EQ(Audita(erros, {registro}, {"-EDEMO", "-U1", "-L0"}, std::chrono::seconds(4)), -1);
    EXPECT_EQ(ReadFile(erros), "");
}

}   // namespace
}   // namespace qk::test
