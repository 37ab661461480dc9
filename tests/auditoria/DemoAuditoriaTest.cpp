// The audit of the demo company as a user runs it: the tool's window on the offscreen
// platform, the three boxes checked, OK. The report holds the blocks of the demo's planted
// findings and no other.
#include "ZTCPAuditoria/qt/ZTCPAuditoriaDlg.h"

#include "AplicacaoQt.h"
#include "TestSupport.h"
#include "platform/win/Hooks.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"
#include "tests/support/ProgramasServidores.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCheckBox>
#include <QPushButton>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace qk::test {
namespace {

namespace fs = std::filesystem;

class DemoAuditoria : public ::testing::Test {
protected:
    DemoAuditoria()
    {
        AplicacaoQt();
        platform::SetMessageBoxHook([this](const std::string&, const std::string& texto, UINT) {
            caixas.push_back(texto);
            return IDOK;
        });
    }
    ~DemoAuditoria() override
    {
        suite::RemoveServidores();
        suite::ClearCallFailures();
    }

    // The user's run: the three boxes checked, OK.
    static void AuditaComAsTresCaixas(CZTCPAuditoriaDlg& dlg)
    {
        dlg.show();
        dlg.m_chkImplantacao->setChecked(true);
        dlg.m_chkTransacoes->setChecked(true);
        dlg.m_chkNatureza->setChecked(true);
        dlg.m_btnOk->click();
    }

    RegistryFixture registro_;
    TempDir pasta_;
    HookGuard ganchos_;
    std::vector<std::string> caixas;
};

// The lines of the report that begin with "Bem:", with the line after each header.
std::vector<std::string> LinhasBem(const std::string& relatorio)
{
    std::vector<std::string> linhas;
    std::istringstream entrada(relatorio);
    std::string linha;
    while (std::getline(entrada, linha))
        if (linha.rfind("Bem:", 0) == 0 || linha.rfind("     ", 0) == 0 || linha.rfind("  ", 0) == 0)
            linhas.push_back(linha);
    return linhas;
}

TEST_F(DemoAuditoria, TheThreeBoxesFindThePlantedAssetsAndTheDemosMerge)
{
    ASSERT_EQ(ExecutaPrograma(QK_SEED_DEMO,
                              {(pasta_.path() / "dados").string(), "--relatorios", (pasta_.path() / "relatorios").string()},
                              std::chrono::seconds(120), {{}, "/dev/null"}),
              0);
    suite::RegistraServidores();

    CZTCPAuditoriaDlg dlg("DEMO", 1, 0);
    std::vector<std::string> visualizador;
    dlg.Execucao().DefineVisualizador([&](const std::string& programa, const std::vector<std::string>& argumentos) {
        visualizador.push_back(programa);
        visualizador.insert(visualizador.end(), argumentos.begin(), argumentos.end());
    });
    AuditaComAsTresCaixas(dlg);
    EXPECT_TRUE(caixas.empty()) << (caixas.empty() ? "" : caixas[0]);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.isEnabled()) << "enabled again after the run";

    const fs::path caminho = pasta_.path() / "relatorios" / "relAuditBens.txt";
    std::string relatorio = ReadFile(caminho);
    ASSERT_FALSE(relatorio.empty());
    // CR LF line ends, Latin-1.
    EXPECT_EQ(relatorio.rfind("\t\t    Relat\xF3rio de Auditoria - ZTPatrimonial    \r\n\r\n\r\n", 0), 0u);
    std::string semCr;
    for (char c : relatorio)
        if (c != '\r')
            semCr += c;
    const std::vector<std::string> esperado = {
        "Bem: 000002 - Tipo de valor: VO - Adi\xE7\xE3o: 1 ->Natureza Do Bem diferente da natureza da Conta ",
        "Bem: 000004 - Tipo de valor: VO - Adi\xE7\xE3o: 1",
        "     Transfer\xEAncia:",
        "Bem: 000007 - Tipo de valor: VO - Adi\xE7\xE3o: 0",
    };
    const auto linhas = LinhasBem(semCr);
    // The report's order is the map's: compare as sets of lines, then each block's own lines.
    for (const std::string& linha : linhas) {
        SCOPED_TRACE(linha);
        const bool planejada = linha.find("000002") != std::string::npos || linha.find("000004") != std::string::npos ||
                               linha.find("000007") != std::string::npos || linha.find("000039") != std::string::npos ||
                               linha.find("000040") != std::string::npos || linha.find("MOLDE-01") != std::string::npos ||
                               linha.rfind("     ", 0) == 0 ||
                               linha.rfind("  ", 0) == 0;
        EXPECT_TRUE(planejada);
    }
    EXPECT_NE(semCr.find(esperado[0]), std::string::npos);
    EXPECT_NE(semCr.find(esperado[1] + "\n" + esperado[2] + "\n                 Conta origem: "), std::string::npos);
    EXPECT_NE(semCr.find("    Destino: 0\n\n"), std::string::npos);
    EXPECT_NE(semCr.find(esperado[3] + "\n     N\xFAmeros     - Informado: "), std::string::npos);
    std::size_t blocos = 0;
    for (const auto& linha : linhas)
        blocos += linha.rfind("Bem:", 0) == 0;
    // Besides the three planted findings, the demo's merge of the fixture into the robot: the
    // robot's original value is not the sum of what was merged into it, as the check wants of
    // a merge, so each of the two merge transactions is reported.
    const std::string aglutinacao = " - Tipo de valor: VO - Adi\xE7\xE3o: 0\n     Aglutina\xE7\xE3o:\n"
                                    "                 VLR_ORIGINAL AGLUTINACAO: 0.000000    VLR_ORIGINAL BENS: 18400.000000\n";
    EXPECT_NE(semCr.find("Bem: 000039" + aglutinacao), std::string::npos);
    EXPECT_NE(semCr.find("Bem: 000040" + aglutinacao), std::string::npos);
    // And the LT record of the mould MOLDE-01, of credit nature under its VO record and its
    // debit account (the grouped chart-level listings subtract it).
    const std::string molde = "Bem: MOLDE-01 - Tipo de valor: LT - Adi\xE7\xE3o: 0";
    EXPECT_NE(semCr.find(molde + "\n     Natureza da Adi\xE7\xE3o 0 diferente da Natureza do bem VO:\n"),
              std::string::npos);
    EXPECT_NE(semCr.find(molde + " ->Natureza Do Bem diferente da natureza da Conta \n"), std::string::npos);
    EXPECT_EQ(blocos, 7u) << semCr;
    // The README's account of the demo's findings names every asset the audit reports.
    const std::string readme = ReadFile(fs::path(QK_FONTES) / "README.md");
    const std::size_t achados = readme.find("The demo company has");
    ASSERT_NE(achados, std::string::npos);
    const std::string relato = readme.substr(achados, readme.find("To read the report again", achados) - achados);
    for (const auto& linha : linhas) {
        if (linha.rfind("Bem: ", 0) == 0) {
            EXPECT_NE(relato.find(linha.substr(5, linha.find(" - ") - 5)), std::string::npos)
                << linha << "\n" << relato;
        }
    }

    ASSERT_EQ(visualizador.size(), 3u);
    EXPECT_EQ(fs::path(visualizador[0]).filename(), "ZTEditor.exe");
    EXPECT_TRUE(fs::exists(visualizador[0])) << "the demo's viewer is the suite's stand-in as built";
    EXPECT_EQ(visualizador[1], "-f");
    EXPECT_EQ(visualizador[2], caminho.string());

    // Pressing OK again gives the same report.
    dlg.m_btnOk->click();
    EXPECT_EQ(ReadFile(caminho), relatorio);
}

// A generated company (--bens) has no planted findings: its audit with the three boxes is the
// title alone. Its transfers are checked against the values of the month before each.
TEST_F(DemoAuditoria, AGeneratedCompanyPassesItsOwnAudit)
{
    ASSERT_EQ(ExecutaPrograma(QK_SEED_DEMO,
                              {(pasta_.path() / "dados").string(), "--relatorios", (pasta_.path() / "relatorios").string(),
                               "--bens", "3000"},
                              std::chrono::seconds(120), {{}, "/dev/null"}),
              0);
    suite::RegistraServidores();

    CZTCPAuditoriaDlg dlg("DEMO", 1, 0);
    bool visualizado = false;
    dlg.Execucao().DefineVisualizador([&](const std::string&, const std::vector<std::string>&) { visualizado = true; });
    AuditaComAsTresCaixas(dlg);
    EXPECT_TRUE(caixas.empty()) << (caixas.empty() ? "" : caixas[0]);
    EXPECT_TRUE(visualizado);
    const std::string relatorio = ReadFile(pasta_.path() / "relatorios" / "relAuditBens.txt");
    // Only the beginning of a report that has more.
    EXPECT_TRUE(relatorio == "\t\t    Relat\xF3rio de Auditoria - ZTPatrimonial    \r\n\r\n\r\n")
        << relatorio.size() << " bytes:\n" << relatorio.substr(0, 2000);
}

// A table the audit reads that cannot be read: the run says that the audit was not run, with
// the table and the database's text, and leaves no report (it used to write a clean one, no
// findings) and starts no viewer.
TEST_F(DemoAuditoria, AnUnreadableTableIsNoCleanAuditButAMessageNamingIt)
{
    for (const char* tabela : {"RegBem", "RegTransacao"}) {
        SCOPED_TRACE(tabela);
        const fs::path pasta = pasta_.path() / tabela;
        ASSERT_EQ(ExecutaPrograma(QK_SEED_DEMO,
                                  {(pasta / "dados").string(), "--relatorios", (pasta / "relatorios").string()},
                                  std::chrono::seconds(120), {{}, "/dev/null"}),
                  0);
        sqlite3* banco = nullptr;
        ASSERT_EQ(sqlite3_open((pasta / "dados" / "suite.db").c_str(), &banco), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(banco, (std::string("DROP TABLE ") + tabela).c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(banco);
        suite::RegistraServidores();
        caixas.clear();

        CZTCPAuditoriaDlg dlg("DEMO", 1, 0);
        bool visualizado = false;
        dlg.Execucao().DefineVisualizador([&](const std::string&, const std::vector<std::string>&) { visualizado = true; });
        AuditaComAsTresCaixas(dlg);

        ASSERT_EQ(caixas.size(), 1u);
        EXPECT_EQ(caixas[0], "Erro na leitura dos dados da empresa (tabela " + std::string(tabela) +
                                 ": no such table: " + tabela + "): a auditoria n\xE3o foi executada.");
        EXPECT_FALSE(fs::exists(pasta / "relatorios" / "relAuditBens.txt"));
        EXPECT_FALSE(visualizado);
        suite::RemoveServidores();
    }
}

}   // namespace
}   // namespace qk::test
