// A request's snapshot of a WAL file holds against another program: the process's locks stay
// while it opens the company again and reads the state of the log, so another process's
// checkpoint stops at the snapshot and the pages the request reads later are still its own.
#include "suite/InstantaneoRequisicao.h"

#include "platform/com/RequestScope.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using qk::suite::BancoSuite;

// A WAL file of `linhas` rows of wide texts (many pages), every frame checkpointed.
void CriaBancoWal(const std::string& caminho, int linhas)
{
    sqlite3* banco = nullptr;
    ASSERT_EQ(sqlite3_open(caminho.c_str(), &banco), SQLITE_OK);
    const std::string sql = "PRAGMA journal_mode = WAL; CREATE TABLE Linha (Id INTEGER PRIMARY KEY, Texto TEXT);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(linhas) +
                            ") INSERT INTO Linha SELECT i, 'velho' || printf('%.400c', 'x') FROM n;"
                            "PRAGMA wal_checkpoint(TRUNCATE);";
    ASSERT_EQ(sqlite3_exec(banco, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(banco);
}

// Another process (this program again, run for the case below alone): every row rewritten,
// then a checkpoint that must wait for no reader (RESTART). 0 when a reader held the
// checkpoint back, 1 when it went through, 2 on a failure. Not a fork of this process: the
// child would inherit SQLite's own record of this process's connections and locks.
int OutroProgramaReescreveECheckpoint(const std::string& caminho)
{
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::setenv("QK_TESTE_REESCREVE", caminho.c_str(), 1);
        ::execl("/proc/self/exe", "test_suite", "--gtest_filter=OutroProgramaNoArquivo.ReescreveECheckpoint",
                static_cast<char*>(nullptr));
        ::_exit(2);
    }
    int estado = 0;
    if (filho < 0 || ::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado))
        return 2;
    return WEXITSTATUS(estado);
}

// The other process's part (skipped unless run so).
TEST(OutroProgramaNoArquivo, ReescreveECheckpoint)
{
    const char* caminho = std::getenv("QK_TESTE_REESCREVE");
    if (!caminho)
        GTEST_SKIP() << "run by InstantaneoDaRequisicao as another process";
    sqlite3* banco = nullptr;
    if (sqlite3_open(caminho, &banco) != SQLITE_OK ||
        sqlite3_exec(banco, "UPDATE Linha SET Texto = 'novo' || substr(Texto, 6)", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
        ::_exit(2);
    int noLog = 0;
    int copiados = 0;
    const int codigo = sqlite3_wal_checkpoint_v2(banco, nullptr, SQLITE_CHECKPOINT_RESTART, &noLog, &copiados);
    ::_exit(codigo == SQLITE_BUSY ? 0 : codigo == SQLITE_OK ? 1 : 2);
}

// What the request does between its first read and the other program's commit: each is one
// way the process came to close a descriptor of the file or of its log index.
struct Intervalo {
    const char* nome;
    void (*faz)(const std::string& caminho);
};

const Intervalo kIntervalos[] = {
    {"AnotherStandInOpensTheCompany",
     [](const std::string& caminho) { EXPECT_NE(BancoSuite::Abre(caminho), nullptr); }},
    {"AnotherConnectionTakesItsSnapshot",
     [](const std::string& caminho) {
         sqlite3* outra = nullptr;
         ASSERT_EQ(sqlite3_open_v2(caminho.c_str(), &outra, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
         qk::suite::IdentidadeArquivo identidade;
         auto arquivo = qk::suite::DescritoresDoArquivo(caminho, identidade);
         ASSERT_NE(arquivo, nullptr);
         std::uint64_t marca = 0;
         EXPECT_EQ(qk::suite::IniciaInstantaneo(outra, caminho, arquivo.get(), marca), SQLITE_OK);
         EXPECT_NE(marca, 0u);
         EXPECT_NE(qk::suite::MarcaDoLog(caminho, arquivo.get()), 0u);
         sqlite3_exec(outra, "COMMIT", nullptr, nullptr, nullptr);
         sqlite3_close(outra);
     }},
};

void PrintTo(const Intervalo& intervalo, std::ostream* saida)
{
    *saida << intervalo.nome;
}

class InstantaneoDaRequisicao : public ::testing::TestWithParam<Intervalo> {};

TEST_P(InstantaneoDaRequisicao, AnotherProcessCheckpointsNoFurtherThanTheSnapshot)
{
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    CriaBancoWal(caminho, 4000);

    qk::com::RequestScope escopo;
    auto banco = BancoSuite::Abre(caminho);
    ASSERT_NE(banco, nullptr);
    EXPECT_EQ(banco->Escalar("SELECT Id FROM Linha WHERE Id = 1", 0), 1);   // the snapshot is taken

    GetParam().faz(caminho);
    EXPECT_EQ(OutroProgramaReescreveECheckpoint(caminho), 0) << "the checkpoint went past the request's snapshot";

    // Rows the request had not read yet are as they were when it began.
    EXPECT_EQ(banco->Escalar("SELECT count(*) FROM Linha WHERE Texto LIKE 'velho%'", -1), 4000);
    EXPECT_FALSE(escopo.DataChanged());
}

INSTANTIATE_TEST_SUITE_P(Wal, InstantaneoDaRequisicao, ::testing::ValuesIn(kIntervalos),
                         [](const auto& info) { return std::string(info.param.nome); });

}   // namespace
