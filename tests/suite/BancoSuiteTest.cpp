// Which files the stand-ins take for a company's database.
#include "suite/BancoSuite.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

namespace {

using qk::suite::BancoSuite;

// A database made by SQLite from the given statements.
void CriaBanco(const std::string& caminho, const char* sql)
{
    sqlite3* banco = nullptr;
    ASSERT_EQ(sqlite3_open(caminho.c_str(), &banco), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(banco, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(banco);
}

TEST(BancoSuite, AFileWithoutTheCompanysTablesIsNoCompanyDatabase)
{
    qk::test::TempDir pasta;
    const std::string vazio = (pasta / "vazio.db").string();
    qk::test::WriteFile(vazio, "");
    const std::string lixo = (pasta / "lixo.db").string();
    qk::test::WriteFile(lixo, std::string(4096, 'x'));
    const std::string semTabelas = (pasta / "sem-tabelas.db").string();
    CriaBanco(semTabelas, "PRAGMA user_version = 7");
    const std::string comTabela = (pasta / "com-tabela.db").string();
    CriaBanco(comTabela, "CREATE TABLE RegEmpresa (Filial INTEGER)");

    EXPECT_EQ(BancoSuite::Abre(vazio), nullptr);      // 0 bytes: an empty database to SQLite
    EXPECT_EQ(BancoSuite::Abre(lixo), nullptr);
    EXPECT_EQ(BancoSuite::Abre(semTabelas), nullptr);
    EXPECT_EQ(BancoSuite::Abre((pasta / "nao-existe.db").string()), nullptr);
    EXPECT_NE(BancoSuite::Abre(comTabela), nullptr);
}

}   // namespace
