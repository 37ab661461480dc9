// The registrar's scripts on the registry, and the server programs' command line.
#include "platform/com/Registrar.h"
#include "platform/com/ServerCommandLine.h"
#include "platform/registry/Registry.h"
#include "TestSupport.h"
#include "tests/support/RegistroTeste.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using qk::test::CriaHKCR;
using qk::test::ExisteHKCR;
using qk::test::ValorHKCR;
using qk::com::ApplyRegistrarScript;
using qk::com::ServerCommand;

// Reads a number from HKEY_CLASSES_ROOT. A missing key, a missing value, another type or data
// longer than four bytes all give nullopt, so a test comparing with a number fails instead of
// reading a wrong one.
std::optional<DWORD> Numero(const std::string& chave, const char* nome)
{
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, chave.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD valor = 0, tipo = 0, tamanho = sizeof(valor);
    const LONG r = RegQueryValueEx(h, nome, nullptr, &tipo, reinterpret_cast<BYTE*>(&valor), &tamanho);
    RegCloseKey(h);
    return r == ERROR_SUCCESS && tipo == REG_DWORD ? std::optional<DWORD>(valor) : std::nullopt;
}

// Uses each form of the script language the tests rely on. A doubled quote stands for one quote,
// %MODULE% is replaced from the map and %% gives one percent sign. "val" makes a named value where
// a bare name makes a subkey, and d marks a number. NoRemove keeps CLSID on removal, while
// ForceRemove clears the class key before it is written.
constexpr const char* kScript = R"(
HKCR
{
    Teste.Classe = s 'Classe ''Teste'''
    {
        CurVer = s 'Teste.Classe.1'
    }
    NoRemove CLSID
    {
        ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Classe'
        {
            LocalServer32 = s '%MODULE%'
            val AppID = s '{AAAAAAAA-2222-3333-4444-555555555555}'
            val Porta = d '4660'
            'Com espaço' = s '100%%'
        }
    }
}
)";

// Gives each test a registry of its own and the one replacement that kScript needs.
class RegistrarTest : public ::testing::Test {
protected:
    qk::test::RegistryFixture registro_;
    const qk::com::RegistrarReplacements trocas_{{"MODULE", "/opt/qk/bin/Servidor"}};
};

TEST_F(RegistrarTest, RegistraChavesValoresESubstituicoes)
{
    ASSERT_EQ(ApplyRegistrarScript(kScript, true, trocas_), S_OK);
    EXPECT_EQ(ValorHKCR("Teste.Classe"), "Classe 'Teste'");
    EXPECT_EQ(ValorHKCR("Teste.Classe\\CurVer"), "Teste.Classe.1");
    const std::string classe = "CLSID\\{11111111-2222-3333-4444-555555555555}";
    EXPECT_EQ(ValorHKCR(classe), "Classe");
    EXPECT_EQ(ValorHKCR(classe + "\\LocalServer32"), "/opt/qk/bin/Servidor");
    EXPECT_EQ(ValorHKCR(classe, "AppID"), "{AAAAAAAA-2222-3333-4444-555555555555}");
    EXPECT_EQ(Numero(classe, "Porta"), 4660u);
    EXPECT_EQ(ValorHKCR(classe + "\\Com espaço"), "100%");
}

TEST_F(RegistrarTest, ForceRemoveTrocaAChaveInteiraAoRegistrar)
{
    const std::string classe = "CLSID\\{11111111-2222-3333-4444-555555555555}";
    // Stands for what an earlier registration left. A plain key would keep this subkey;
    // ForceRemove must drop it before writing the new ones.
    CriaHKCR(classe + "\\InprocServer32");
    ASSERT_EQ(ApplyRegistrarScript(kScript, true, trocas_), S_OK);
    EXPECT_FALSE(ExisteHKCR(classe + "\\InprocServer32"));
    EXPECT_TRUE(ExisteHKCR(classe + "\\LocalServer32"));
}

TEST_F(RegistrarTest, RemoverApagaOQueEDoScriptEPreservaNoRemoveEChavesAlheias)
{
    // Another class under CLSID, which must survive the removal because the script marks CLSID as
    // NoRemove.
    CriaHKCR("CLSID\\{99999999-2222-3333-4444-555555555555}");
    ASSERT_EQ(ApplyRegistrarScript(kScript, true, trocas_), S_OK);
    // A subkey another program put under a plain key keeps that key.
    CriaHKCR("Teste.Classe\\Alheia");

    ASSERT_EQ(ApplyRegistrarScript(kScript, false, trocas_), S_OK);
    EXPECT_FALSE(ExisteHKCR("CLSID\\{11111111-2222-3333-4444-555555555555}"));
    EXPECT_TRUE(ExisteHKCR("CLSID\\{99999999-2222-3333-4444-555555555555}"));
    // The script's own subkey goes even though its parent stays for the sake of the foreign one.
    EXPECT_FALSE(ExisteHKCR("Teste.Classe\\CurVer"));
    EXPECT_TRUE(ExisteHKCR("Teste.Classe\\Alheia"));

    // Removing again finds nothing to remove: no failure.
    EXPECT_EQ(ApplyRegistrarScript(kScript, false, trocas_), S_OK);
}

TEST_F(RegistrarTest, ScriptQueNaoSeLeNaoEscreveNada)
{
    // In order: an open quote, an unknown root, an unknown type, a number that is not one, an
    // unknown replacement, an open brace and a missing name. The last script begins with a correct
    // block, so finding no "Primeira" shows that the whole text is parsed before anything is
    // written.
    const char* ruins[] = {
        "HKCR { Chave = s 'sem fim }",
        "HKXX { Chave }",
        "HKCR { Chave = x 'tipo' }",
        "HKCR { Chave = d 'doze' }",
        "HKCR { Chave = s '%DESCONHECIDO%' }",
        "HKCR { Chave { Sub }",
        "HKCR { Primeira = s 'a' } HKCR { = }",
    };
    for (const char* script : ruins) {
        EXPECT_EQ(ApplyRegistrarScript(script, true, trocas_), DISP_E_EXCEPTION) << script;
        EXPECT_FALSE(ExisteHKCR("Chave")) << script;
        EXPECT_FALSE(ExisteHKCR("Primeira")) << script;
    }
}

struct Linha {
    const char* texto;
    ServerCommand comando;
};
// gtest finds this by the argument's type and uses it to show the command line in messages, so it
// must stay in the namespace of Linha.
void PrintTo(const Linha& l, std::ostream* os)
{
    *os << '"' << l.texto << '"';
}

class LinhaDeComando : public ::testing::TestWithParam<Linha> {};

TEST_P(LinhaDeComando, DecideORegistroOuOServico)
{
    EXPECT_EQ(qk::com::ParseServerCommandLine(GetParam().texto), GetParam().comando) << GetParam().texto;
}

// A switch matches in any case but must run to the end of the line, so even a trailing space makes
// the server serve. In "--RegServer" the text after the first '-' is "-RegServer", which does not
// match, and the text after the second one does.
INSTANTIATE_TEST_SUITE_P(
    Linhas, LinhaDeComando,
    ::testing::Values(Linha{"/opt/qk/ZTCPGeradorS -RegServer", ServerCommand::Register},
                      Linha{"/opt/qk/ZTCPGeradorS /regserver", ServerCommand::Register},
                      Linha{"/opt/qk/ZTCPGeradorS -rEgSeRvEr", ServerCommand::Register},
                      Linha{"/opt/qk/ZTCPGeradorS -UnregServer", ServerCommand::Unregister},
                      Linha{"/opt/qk/ZTCPGeradorS /UNREGSERVER", ServerCommand::Unregister},
                      // More text after the switch: no match, the server serves.
                      Linha{"/opt/qk/ZTCPGeradorS -RegServer agora", ServerCommand::Serve},
                      Linha{"/opt/qk/ZTCPGeradorS -RegServer ", ServerCommand::Serve},
                      Linha{"/opt/qk/ZTCPGeradorS -Embedding", ServerCommand::Serve},
                      Linha{"/opt/qk/ZTCPGeradorS", ServerCommand::Serve},
                      // A '-' or '/' in the program's path does not stop the scan.
                      Linha{"/opt/qk-sistemas/bin/ZTCPGeradorS /RegServer", ServerCommand::Register},
                      // Only the last switch can match.
                      Linha{"prog -UnregServer -RegServer", ServerCommand::Register},
                      Linha{"prog -RegServer -UnregServer", ServerCommand::Unregister},
                      Linha{"prog --RegServer", ServerCommand::Register}, Linha{"prog -", ServerCommand::Serve},
                      Linha{"", ServerCommand::Serve}));

// The result points just past the separator found, so passing it back in goes on to the next one:
// the '/' at index 2 gives texto + 3, and from there the '-' at index 5 gives texto + 6. No
// separator and a null text both give null.
TEST(ProcuraSeparador, PosicaoDepoisDoPrimeiroSeparador)
{
    const char* texto = "ab/cd-ef";
    EXPECT_EQ(qk::com::ProcuraSeparador(texto, "-/"), texto + 3);
    EXPECT_EQ(qk::com::ProcuraSeparador(texto + 3, "-/"), texto + 6);
    EXPECT_EQ(qk::com::ProcuraSeparador("abc", "-/"), nullptr);
    EXPECT_EQ(qk::com::ProcuraSeparador(nullptr, "-/"), nullptr);
}

// The exit code is the low part of the HRESULT, so 0x80070005 gives 5. The code in 0x80070100 is
// 256, whose low eight bits are 0; a process exit status keeps just those bits and would read as
// success, so it becomes 1. S_FALSE is a success code and gives 0.
TEST(ExitCodeOf, UmaFalhaNuncaSaiComoSucesso)
{
    EXPECT_EQ(qk::com::ExitCodeOf(S_OK), 0);
    EXPECT_EQ(qk::com::ExitCodeOf(S_FALSE), 0);
    EXPECT_EQ(qk::com::ExitCodeOf(E_ACCESSDENIED), 5);
    EXPECT_EQ(qk::com::ExitCodeOf(static_cast<HRESULT>(0x80070100u)), 1);
}

}   // namespace
