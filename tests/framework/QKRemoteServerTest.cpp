/*
 * Checks the lookup of a COM class's remote server name in the registry and the running of a ping
 * program with captured output. The lookup test is table-driven: each case gets its own registry
 * fixture, writes the class key and the AppID key as raw bytes, then compares the returned name.
 * The ping tests put small shell scripts in a temporary folder and install them through
 * SetPingProgram, so arguments, timeout and start failure can be seen from the output. That
 * setting outlives a test, which is why the ping fixture resets it.
 */
#include "TestSupport.h"
#include "framework/QKRemoteServer.h"

#include "platform/registry/Registry.h"
#include "platform/win/Guid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr CLSID kClasseRemota = qk::MakeGuid("{A7975E90-693B-11D4-B05B-00A0C99213AC}");
constexpr const char* kChaveClasse = "CLSID\\{A7975E90-693B-11D4-B05B-00A0C99213AC}";

// Creates the key when it is missing and stores the bytes exactly as given. The ASSERT macros
// return from this helper alone, so after a failed write the calling test still goes on, already
// marked as failed.
void Grava(const std::string& chave, const char* nome, DWORD tipo, const std::string& dados)
{
    HKEY aberta = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, chave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                             &aberta, nullptr),
              ERROR_SUCCESS);
    // The size is that of the string with no terminator added, so a case chooses between
    // terminated and unterminated data by using Sz or not.
    ASSERT_EQ(RegSetValueEx(aberta, nome, 0, tipo, reinterpret_cast<const BYTE*>(dados.data()),
                            static_cast<DWORD>(dados.size())),
              ERROR_SUCCESS);
    RegCloseKey(aberta);
}

// A string value as the registry keeps it, with its NUL.
std::string Sz(const std::string& texto) { return texto + '\0'; }

TEST(QKGetRemoteServerName, ComesFromTheClassAppIdAndItsRemoteServerName)
{
    struct Caso {
        const char* nome;
        DWORD tipoAppId;
        std::string appId;   // empty: no "AppID" value
        // Whether the key under AppID is created at all, which is a different case from a key that
        // exists without a server name.
        bool chaveAppId;
        DWORD tipoServidor;
        std::string servidor;   // empty: no "RemoteServerName" value
        std::string esperado;
    };
    const std::string appId = "{11111111-2222-3333-4444-555555555555}";
    // The length cases sit on both sides of each limit. An AppID of 63 characters plus NUL is
    // followed, while 64 characters give an empty name with or without the NUL. A server name of
    // 255 characters comes back whole and one of 256 comes back empty, not cut short.
    const Caso casos[] = {
        {"registered", REG_SZ, Sz(appId), true, REG_SZ, Sz("servidor01"), "servidor01"},
        {"expandable strings, taken as written", REG_EXPAND_SZ, Sz(appId), true, REG_EXPAND_SZ, Sz("%MAQUINA%"),
         "%MAQUINA%"},
        {"stored without NUL", REG_SZ, appId, true, REG_SZ, "10.0.0.7", "10.0.0.7"},
        {"class without AppID", REG_SZ, "", true, REG_SZ, Sz("servidor01"), ""},
        {"AppID key missing", REG_SZ, Sz(appId), false, REG_SZ, "", ""},
        {"no RemoteServerName", REG_SZ, Sz(appId), true, REG_SZ, "", ""},
        {"AppID not a string", REG_DWORD, std::string("\x01\0\0\0", 4), true, REG_SZ, Sz("servidor01"), ""},
        {"RemoteServerName not a string", REG_SZ, Sz(appId), true, REG_BINARY, Sz("servidor01"), ""},
        {"AppID of 63 characters", REG_SZ, Sz(std::string(63, 'A')), true, REG_SZ, Sz("s63"), "s63"},
        {"AppID of 64 characters", REG_SZ, Sz(std::string(64, 'A')), true, REG_SZ, Sz("s64"), ""},
        {"AppID of 64 characters without NUL", REG_SZ, std::string(64, 'A'), true, REG_SZ, Sz("s64"), ""},
        {"name of 255 characters", REG_SZ, Sz(appId), true, REG_SZ, Sz(std::string(255, 'n')),
         std::string(255, 'n')},
        {"name of 256 characters", REG_SZ, Sz(appId), true, REG_SZ, Sz(std::string(256, 'n')), ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        qk::test::RegistryFixture registro;
        EXPECT_EQ(QKGetRemoteServerName(kClasseRemota), "");   // nothing registered
        // Makes the class key exist in every case, so "class without AppID" tests a missing value
        // and not a missing class.
        Grava(kChaveClasse, "LocalServer32", REG_SZ, Sz("/opt/qk/servidor"));
        if (!c.appId.empty())
            Grava(kChaveClasse, "AppID", c.tipoAppId, c.appId);
        // The key name must not carry the stored NUL, so the data is cut at the first one. When
        // there is none, find gives npos and substr keeps the whole text.
        const std::string chaveAppId = "AppID\\" + c.appId.substr(0, c.appId.find('\0'));
        if (c.chaveAppId)
            Grava(chaveAppId, "Outro", REG_SZ, Sz("x"));
        if (c.chaveAppId && !c.servidor.empty())
            Grava(chaveAppId, "RemoteServerName", c.tipoServidor, c.servidor);
        EXPECT_EQ(QKGetRemoteServerName(kClasseRemota), c.esperado);
    }
}

// The ping against stand-in programs: no test reaches the network.
class QKPingServerTest : public ::testing::Test {
protected:
    // Without this reset a later test, such as the one for the system ping, would still use the
    // script set here.
    void TearDown() override { qk::framework::SetPingProgram({}); }

    // Writes a shell script into the test's folder and returns its path. The execute permission is
    // needed for the script to be started directly as a program.
    std::string Script(const std::string& nome, const std::string& corpo)
    {
        const std::filesystem::path caminho = pasta / nome;
        qk::test::WriteFile(caminho, "#!/bin/sh\n" + corpo);
        ::chmod(caminho.c_str(), 0755);
        return caminho.string();
    }

    qk::test::TempDir pasta;
};

TEST_F(QKPingServerTest, AnEmptyNameRunsNothing)
{
    const std::string marca = (pasta / "rodou").string();
    // The script's one effect is to create the marker file, so the missing file at the end shows
    // that no process was run.
    qk::framework::SetPingProgram(Script("ping", "touch '" + marca + "'\n"));
    std::string saida = "anterior";
    EXPECT_EQ(QKPingServer("", saida), S_OK);
    EXPECT_EQ(saida, "Falta informar o IP");
    EXPECT_FALSE(std::filesystem::exists(marca));
}

TEST_F(QKPingServerTest, TheNameIsOneArgumentAfterOneEchoRequest)
{
    // Each argument is printed between angle brackets, which makes the boundaries visible: a name
    // split at its blank would show as <a><b> instead of <a b>.
    qk::framework::SetPingProgram(Script("ping", "for a in \"$@\"; do printf '<%s>' \"$a\"; done\necho\n"));
    const std::string marca = (pasta / "invadido").string();
    // Names full of shell syntax must arrive unchanged; if a shell interpreted them, the touch
    // commands would create the marker. The name "-f" shows why "--" comes before the name: it
    // ends the options.
    const std::string nomes[] = {"servidor01", "10.0.0.7", "a b", "x; touch " + marca, "$(touch " + marca + ")",
                                 "`touch " + marca + "`", "-f", "x | y && z > w"};
    for (const std::string& nome : nomes) {
        SCOPED_TRACE(nome);
        std::string saida = "anterior";
        EXPECT_EQ(QKPingServer(nome, saida), S_OK);
        EXPECT_EQ(saida, "<-c><1><--><" + nome + ">\n");
    }
    EXPECT_FALSE(std::filesystem::exists(marca));
}

TEST_F(QKPingServerTest, APingThatHangsIsKilledAndGivesWhatItPrinted)
{
    // With exec the sleep takes over the shell's process, so killing that one process ends
    // everything. A sleep started as a child would live on and hold the output open.
    qk::framework::SetPingProgram(Script("ping", "echo 'PING servidor01'\nexec sleep 30\n"), 300ms);
    const auto inicio = std::chrono::steady_clock::now();
    std::string saida;
    EXPECT_EQ(QKPingServer("servidor01", saida), S_OK);
    EXPECT_EQ(saida, "PING servidor01\n");
    // The bound lies far above the 300 ms limit, to tolerate a slow machine, and far below the 30
    // s sleep, so waiting for the script to end would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s);
}

TEST_F(QKPingServerTest, AProgramThatCannotStartGivesTheWin32Error)
{
    qk::framework::SetPingProgram((pasta / "nao-existe").string());
    std::string saida = "anterior";
    // The Win32 error 2, file not found, wrapped as an HRESULT: 0x80070000 plus 2.
    EXPECT_EQ(QKPingServer("servidor01", saida), static_cast<HRESULT>(0x80070002u));
    EXPECT_EQ(saida, "");
}

// Looks for an executable ping in each folder of PATH. An unset PATH is read as empty text and
// gives false, and empty entries are skipped.
bool PingInstalado()
{
    const char* path = std::getenv("PATH");
    std::stringstream pastas(path ? path : "");
    for (std::string pasta; std::getline(pastas, pasta, ':');)
        if (!pasta.empty() && ::access((pasta + "/ping").c_str(), X_OK) == 0)
            return true;
    return false;
}

TEST(QKPingServer, TheSystemPingOfTheLocalMachineEnds)
{
    if (!PingInstalado())
        GTEST_SKIP() << "no ping program on this machine";
    std::string saida;
    EXPECT_EQ(QKPingServer("127.0.0.1", saida), S_OK);
    // The wording differs between ping programs, so the test only asks for some output.
    EXPECT_NE(saida, "");
}

}   // namespace
