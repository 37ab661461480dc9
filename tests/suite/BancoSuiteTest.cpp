// Which files the stand-ins take for a company's database.
#include "suite/BancoSuite.h"
#include "platform/com/RequestScope.h"
#include "idl/suite/RegistrosCadastro.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using qk::suite::BancoSuite;

// Statements run by a connection of their own, as another process would (the file is made
// when it does not exist).
void CriaBanco(const std::string& caminho, const char* sql)
{
    sqlite3* banco = nullptr;
    ASSERT_EQ(sqlite3_open(caminho.c_str(), &banco), SQLITE_OK);
    sqlite3_busy_timeout(banco, 5000);   // another connection's lock is waited for, as the stand-ins do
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

// Statements are kept prepared between reads: what a reader sees must stay what a fresh
// statement would give.
TEST(BancoSuite, AKeptStatementEndsItsReadAndForgetsItsParameters)
{
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    CriaBanco(caminho, "CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (1), (2), (3)");
    auto banco = BancoSuite::Abre(caminho);
    ASSERT_NE(banco, nullptr);
    const char* sql = "SELECT N FROM T WHERE N >= ? ORDER BY N";

    {
        // Left after its first row: its read must end with it, or the writer below would wait.
        auto consulta = banco->Prepara(sql);
        consulta.Liga(1, std::int64_t{2});
        ASSERT_TRUE(consulta.Proxima());
        EXPECT_EQ(consulta.Inteiro(0), 2);
    }
    CriaBanco(caminho, "BEGIN EXCLUSIVE; INSERT INTO T VALUES (4); COMMIT");

    // The same SQL again: the other connection's row is seen, and the earlier parameter is gone
    // (NULL compares to nothing).
    {
        auto consulta = banco->Prepara(sql);
        EXPECT_FALSE(consulta.Proxima());
    }
    EXPECT_EQ(banco->Escalar("SELECT count(*) FROM T WHERE N >= ?", -1, 2), 3);

    // Two readers of one SQL at once each have their own statement.
    auto a = banco->Prepara(sql);
    auto b = banco->Prepara(sql);
    a.Liga(1, std::int64_t{1});
    b.Liga(1, std::int64_t{3});
    ASSERT_TRUE(a.Proxima());
    ASSERT_TRUE(b.Proxima());
    EXPECT_EQ(a.Inteiro(0), 1);
    EXPECT_EQ(b.Inteiro(0), 3);
    ASSERT_TRUE(a.Proxima());
    EXPECT_EQ(a.Inteiro(0), 2);

    // A reader may outlive the database object that prepared it.
    banco.reset();
    ASSERT_TRUE(b.Proxima());
    EXPECT_EQ(b.Inteiro(0), 4);
    EXPECT_FALSE(b.Proxima());
}

// One-row reads are answered from memory while the file is unchanged: every change, by another
// connection, by this one, or inside a transaction not yet committed, must still be read.
TEST(BancoSuite, ARememberedReadGivesWayToEveryChange)
{
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    CriaBanco(caminho, "CREATE TABLE RegFilial (Filial INTEGER, Codigo INTEGER, Nome TEXT);"
                       "INSERT INTO RegFilial VALUES (1, 11, 'Matriz')");
    auto banco = BancoSuite::Abre(caminho);
    ASSERT_NE(banco, nullptr);
    auto nome = [&] {
        const auto filial = banco->LeRegistro<RegFilial>("WHERE Filial = ?", 1);
        return filial ? std::string(filial->Nome) : std::string("(nenhuma)");
    };
    auto filiais = [&] { return banco->Escalar("SELECT count(*) FROM RegFilial WHERE Codigo >= ?", -1, 10); };
    EXPECT_EQ(nome(), "Matriz");
    EXPECT_EQ(nome(), "Matriz");
    EXPECT_EQ(filiais(), 1);

    CriaBanco(caminho, "UPDATE RegFilial SET Nome = 'Sede'; INSERT INTO RegFilial VALUES (2, 12, 'Sul')");
    EXPECT_EQ(nome(), "Sede");
    EXPECT_EQ(filiais(), 2);

    banco->Executa("DELETE FROM RegFilial WHERE Filial = ?", 1);
    EXPECT_EQ(nome(), "(nenhuma)");
    banco->Executa("INSERT INTO RegFilial VALUES (1, 11, 'Nova')");
    EXPECT_EQ(nome(), "Nova");

    banco->Executa("BEGIN");
    banco->Executa("UPDATE RegFilial SET Nome = 'Provisoria'");
    EXPECT_EQ(nome(), "Provisoria");
    EXPECT_EQ(filiais(), 2);
    banco->Executa("ROLLBACK");
    EXPECT_EQ(nome(), "Nova");

    // A change of the same size by another connection still moves the version.
    CriaBanco(caminho, "UPDATE RegFilial SET Nome = 'Novo' WHERE Filial = 1");
    EXPECT_EQ(nome(), "Novo");
}

// In WAL mode a commit leaves the file's change counter alone: nothing is remembered there.
TEST(BancoSuite, AWalDatabaseIsReadAfreshEveryTime)
{
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    CriaBanco(caminho, "PRAGMA journal_mode = WAL; CREATE TABLE RegFilial (Filial INTEGER, Codigo INTEGER, Nome TEXT);"
                       "INSERT INTO RegFilial VALUES (1, 11, 'Matriz')");
    auto banco = BancoSuite::Abre(caminho);
    ASSERT_NE(banco, nullptr);
    EXPECT_EQ(banco->Escalar("SELECT Codigo FROM RegFilial WHERE Filial = ?", -1, 1), 11);
    CriaBanco(caminho, "UPDATE RegFilial SET Codigo = 12");
    EXPECT_EQ(banco->Escalar("SELECT Codigo FROM RegFilial WHERE Filial = ?", -1, 1), 12);
}

// A table whose columns change while its statement is kept: the record is still filled by name.
TEST(BancoSuite, AKeptStatementFollowsAChangedTable)
{
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    CriaBanco(caminho, "CREATE TABLE RegFilial (Filial INTEGER, Codigo INTEGER, Nome TEXT);"
                       "INSERT INTO RegFilial VALUES (1, 11, 'Matriz')");
    auto banco = BancoSuite::Abre(caminho);
    ASSERT_NE(banco, nullptr);
    auto antes = banco->LeRegistro<RegFilial>("WHERE Filial = ?", 1);
    ASSERT_TRUE(antes);
    EXPECT_EQ(antes->Codigo, 11);
    EXPECT_STREQ(antes->Nome, "Matriz");

    CriaBanco(caminho, "DROP TABLE RegFilial; CREATE TABLE RegFilial (Nome TEXT, Filial INTEGER, Codigo INTEGER);"
                           "INSERT INTO RegFilial VALUES ('Filial Sul', 1, 22)");
    auto depois = banco->LeRegistro<RegFilial>("WHERE Filial = ?", 1);
    ASSERT_TRUE(depois);
    EXPECT_EQ(depois->Codigo, 22);
    EXPECT_STREQ(depois->Nome, "Filial Sul");
}

// Records read with a column that is no field of theirs, each row's value beside its record;
// the column named in any case; no such column is an error, not a list of zeros.
TEST(BancoSuite, RecordsAndAnOuterColumnComeFromTheSameRows)
{
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    CriaBanco(caminho, "CREATE TABLE RegFilial (Filial INTEGER, Codigo INTEGER, Nome TEXT, Grupo INTEGER);"
                       "INSERT INTO RegFilial VALUES (1, 11, 'Matriz', 7), (2, 22, 'Norte', NULL), "
                       "(3, 33, 'Sul', -5), (4, 44, 'Leste', 4294967296)");
    auto banco = BancoSuite::Abre(caminho);
    ASSERT_NE(banco, nullptr);

    std::vector<RegFilial> filiais(1);   // earlier contents go
    std::vector<std::int64_t> grupos{99};
    banco->LeRegistrosEChaves(filiais, grupos, "gRUPO", "WHERE Filial > ? ORDER BY Filial DESC", 1);
    ASSERT_EQ(filiais.size(), 3u);
    EXPECT_EQ(grupos, (std::vector<std::int64_t>{4294967296, -5, 0}));
    const std::int64_t codigos[] = {44, 33, 22};
    const char* nomes[] = {"Leste", "Sul", "Norte"};
    for (std::size_t i = 0; i < filiais.size(); ++i) {
        EXPECT_EQ(filiais[i].Codigo, codigos[i]);
        EXPECT_STREQ(filiais[i].Nome, nomes[i]);
    }

    EXPECT_THROW(banco->LeRegistrosEChaves(filiais, grupos, "Grup", "ORDER BY Filial"), qk::suite::ErroBanco);
    // No row: nothing asked of the column, nothing read.
    banco->LeRegistrosEChaves(filiais, grupos, "Nenhuma", "WHERE Filial > 9");
    EXPECT_TRUE(filiais.empty());
    EXPECT_TRUE(grupos.empty());
}

// The stand-ins' consecutive queries share one read transaction; what they write is still
// committed at once, a transaction of their own still begins and commits, and another
// connection's write gets in while they go on reading.
class LoteDeLeitura : public ::testing::Test {
protected:
    void SetUp() override
    {
        CriaBanco(caminho_, "CREATE TABLE RegFilial (Filial INTEGER, Codigo INTEGER, Nome TEXT);"
                            "INSERT INTO RegFilial VALUES (1, 11, 'Matriz'), (2, 22, 'Norte')");
        banco_ = BancoSuite::Abre(caminho_);
        ASSERT_NE(banco_, nullptr);
    }

    // Straight from SQLite, never from what the connection remembers.
    std::int64_t Codigo(int filial) const
    {
        auto consulta = banco_->Prepara("SELECT Codigo FROM RegFilial WHERE Filial = ?");
        consulta.LigaTodos(filial);
        return consulta.Proxima() ? consulta.Inteiro(0) : -1;
    }

    // What another connection, one that does not wait for locks, reads.
    std::int64_t CodigoDeFora(int filial) const
    {
        sqlite3* outro = nullptr;
        EXPECT_EQ(sqlite3_open(caminho_.c_str(), &outro), SQLITE_OK);
        sqlite3_stmt* comando = nullptr;
        std::int64_t codigo = -1;
        if (sqlite3_prepare_v2(outro, "SELECT Codigo FROM RegFilial WHERE Filial = ?", -1, &comando, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_int(comando, 1, filial);
            if (sqlite3_step(comando) == SQLITE_ROW)
                codigo = sqlite3_column_int64(comando, 0);
        }
        sqlite3_finalize(comando);
        sqlite3_close(outro);
        return codigo;
    }

    qk::test::TempDir pasta_;
    std::string caminho_ = (pasta_ / "suite.db").string();
    std::shared_ptr<BancoSuite> banco_;
};

TEST_F(LoteDeLeitura, AWriteAfterReadsIsCommittedAtOnce)
{
    EXPECT_EQ(Codigo(1), 11);
    EXPECT_EQ(Codigo(2), 22);
    banco_->Executa("UPDATE RegFilial SET Codigo = ? WHERE Filial = ?", 12, 1);
    EXPECT_EQ(CodigoDeFora(1), 12);
    EXPECT_EQ(Codigo(1), 12);
}

TEST_F(LoteDeLeitura, AStandInsOwnTransactionAfterReadsBeginsAndCommits)
{
    EXPECT_EQ(Codigo(1), 11);
    EXPECT_NO_THROW(banco_->Executa("BEGIN"));
    banco_->Executa("INSERT INTO RegFilial VALUES (3, 33, 'Sul')");
    EXPECT_EQ(Codigo(3), 33);   // its own write, inside its transaction
    EXPECT_NO_THROW(banco_->Executa("COMMIT"));
    EXPECT_EQ(CodigoDeFora(3), 33);
    EXPECT_EQ(Codigo(1), 11);
}

TEST_F(LoteDeLeitura, AnotherConnectionsWriteGetsInWhileReadsGoOn)
{
    EXPECT_EQ(Codigo(1), 11);   // the batch is open now
    std::atomic<bool> escrito{false};
    std::atomic<int> resultado{-1};
    std::thread escritor([&] {
        sqlite3* outro = nullptr;
        if (sqlite3_open(caminho_.c_str(), &outro) == SQLITE_OK) {
            sqlite3_busy_timeout(outro, 5000);
            resultado = sqlite3_exec(outro, "UPDATE RegFilial SET Codigo = 13 WHERE Filial = 1", nullptr, nullptr,
                                     nullptr);
        }
        sqlite3_close(outro);
        escrito = true;
    });
    // Reading without a pause: the batch must still give way well within the writer's wait.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    std::int64_t visto = 0;
    while (!escrito && std::chrono::steady_clock::now() < limite)
        visto = Codigo(1);
    escritor.join();
    EXPECT_EQ(resultado, SQLITE_OK);
    EXPECT_NE(visto, 0);
    EXPECT_EQ(Codigo(1), 13);   // committed before this read began: this read sees it
}


// ---- A client's request over the database (com::RequestScope) ----------------------------

using qk::com::RequestScope;

// A statement that fails in a request is noted with its table and SQLite's text; a refusal
// by a constraint is an answer about the data, not a fault.
TEST_F(LoteDeLeitura, AFailedStatementInARequestIsNotedWithItsTableAndTheDatabasesText)
{
    banco_->Executa("CREATE UNIQUE INDEX FilialUnica ON RegFilial (Filial)");
    const struct {
        const char* sql;
        const char* tabela;   // null: no fault
        const char* texto;
    } casos[] = {
        {"SELECT * FROM RegBem WHERE IdBem = 1", "RegBem", "no such table: RegBem"},
        {"SELECT count(*) FROM \"RegEspecie\"", "RegEspecie", "no such table: RegEspecie"},
        {"SELECT Inexistente FROM RegFilial", "RegFilial", "no such column: Inexistente"},
        {"UPDATE RegTransacao SET Valor = 1", "RegTransacao", "no such table: RegTransacao"},
        {"INSERT INTO RegFilial VALUES (1, 99, 'Outra')", nullptr, nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sql);
        RequestScope escopo;
        EXPECT_THROW(banco_->Executa(caso.sql), qk::suite::ErroBanco);
        EXPECT_EQ(Codigo(1), 11);   // the connection goes on reading
        const auto falha = escopo.Fault();
        if (!caso.tabela) {
            EXPECT_FALSE(falha.has_value());
            continue;
        }
        ASSERT_TRUE(falha.has_value());
        EXPECT_EQ(falha->where, caso.tabela);
        EXPECT_EQ(falha->text, caso.texto);
    }
    // Outside a request nothing is noted anywhere; a request opened later starts clean.
    EXPECT_THROW(banco_->Executa("SELECT * FROM RegBem"), qk::suite::ErroBanco);
    RequestScope depois;
    EXPECT_FALSE(depois.Fault().has_value());
}

// A record not found is an answer, not a fault.
TEST_F(LoteDeLeitura, ARecordNotFoundIsNoFault)
{
    RequestScope escopo;
    EXPECT_EQ(Codigo(9), -1);
    EXPECT_FALSE(banco_->LeRegistro<RegFilial>("WHERE Filial = ?", 9).has_value());
    EXPECT_FALSE(escopo.Fault().has_value());
    EXPECT_FALSE(escopo.DataChanged());
}

// Rollback-journal mode: the reads stay in short batches, so another connection's commit gets
// through while the request is open; the request then knows it read two states.
TEST_F(LoteDeLeitura, ACommitBetweenTwoReadsOfARequestMarksItsDataAsChanged)
{
    for (const bool comCommit : {false, true}) {
        SCOPED_TRACE(comCommit);
        RequestScope escopo;
        EXPECT_EQ(Codigo(1), 11);
        // More than the longest batch: the next read is in another batch.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        if (comCommit)
            CriaBanco(caminho_, "UPDATE RegFilial SET Codigo = Codigo + 100");   // asserts it committed
        EXPECT_EQ(Codigo(2), comCommit ? 122 : 22);
        EXPECT_EQ(escopo.DataChanged(), comCommit);
    }
}

// The request's own writes are no change of somebody else's.
TEST_F(LoteDeLeitura, ARequestsOwnWriteIsNoChangeOfItsData)
{
    RequestScope escopo;
    EXPECT_EQ(Codigo(1), 11);
    banco_->Executa("UPDATE RegFilial SET Codigo = ? WHERE Filial = ?", 12, 1);
    EXPECT_EQ(Codigo(1), 12);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(Codigo(2), 22);
    EXPECT_FALSE(escopo.DataChanged());
    EXPECT_FALSE(escopo.Fault().has_value());
}

// A scope inside another hands on what it noted.
TEST_F(LoteDeLeitura, AnInnerScopeHandsItsNotesToTheOuterOne)
{
    RequestScope fora;
    EXPECT_EQ(Codigo(1), 11);
    {
        RequestScope dentro;
        EXPECT_THROW(banco_->Executa("SELECT * FROM RegBem"), qk::suite::ErroBanco);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        CriaBanco(caminho_, "UPDATE RegFilial SET Codigo = 5");
        EXPECT_EQ(Codigo(1), 5);
        EXPECT_FALSE(dentro.DataChanged());   // it read one state only
    }
    EXPECT_TRUE(fora.DataChanged());
    ASSERT_TRUE(fora.Fault().has_value());
    EXPECT_EQ(fora.Fault()->where, "RegBem");
}

// A WAL company's writes reach the disk when their transaction ends: a full disk then fails the
// end of the transaction (the RELEASE of a posting's savepoint), which the request notes as a
// write of the tables the transaction wrote, not as a read of no table.
TEST(BancoSuite, AFailedEndOfAWalTransactionIsAWriteOfItsTables)
{
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    CriaBanco(caminho, "PRAGMA journal_mode = WAL; CREATE TABLE RegFilial (Filial INTEGER, Codigo INTEGER, Nome TEXT);"
                       "CREATE TABLE RegLancamento (Id INTEGER, Chave INTEGER);"
                       "INSERT INTO RegFilial VALUES (1, 11, 'Matriz')");
    auto banco = BancoSuite::Abre(caminho);
    ASSERT_NE(banco, nullptr);
    RequestScope escopo;
    EXPECT_EQ(banco->Escalar("SELECT count(*) FROM RegFilial", -1), 1);
    banco->Executa("SAVEPOINT PostagemInteira");
    banco->Executa("INSERT INTO RegLancamento VALUES (1, 7)");
    banco->Executa("UPDATE RegFilial SET Codigo = 12 WHERE Filial = 1");
    // The disk is full from here: no file of this process grows past a few bytes.
    std::optional<qk::test::DiscoCheio> cheio;
    cheio.emplace(100);
    bool falhou = false;
    try {
        banco->Executa("RELEASE PostagemInteira");
    } catch (const qk::suite::ErroBanco&) {
        falhou = true;
    }
    cheio.reset();
    ASSERT_TRUE(falhou) << "the end of the transaction was written";
    const auto falha = escopo.Fault();
    ASSERT_TRUE(falha.has_value());
    EXPECT_TRUE(falha->write);
    EXPECT_EQ(falha->where, "RegLancamento, RegFilial");
    try {
        banco->Executa("ROLLBACK");
    } catch (const qk::suite::ErroBanco&) {
        // Already undone by the database itself.
    }
}

// WAL mode: the request reads one snapshot from its first read to its end, and a writer is not
// held up by it (it commits without waiting while the request is open).
TEST(BancoSuite, AWalRequestReadsOneSnapshotAndWritersGoOn)
{
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    CriaBanco(caminho, "PRAGMA journal_mode = WAL; CREATE TABLE RegFilial (Filial INTEGER, Codigo INTEGER, Nome TEXT);"
                       "INSERT INTO RegFilial VALUES (1, 11, 'Matriz'), (2, 22, 'Norte')");
    auto banco = BancoSuite::Abre(caminho);
    ASSERT_NE(banco, nullptr);
    auto codigo = [&](int filial) {
        auto consulta = banco->Prepara("SELECT Codigo FROM RegFilial WHERE Filial = ?");
        consulta.LigaTodos(filial);
        return consulta.Proxima() ? consulta.Inteiro(0) : -1;
    };
    {
        RequestScope escopo;
        EXPECT_EQ(codigo(1), 11);
        sqlite3* outro = nullptr;
        ASSERT_EQ(sqlite3_open(caminho.c_str(), &outro), SQLITE_OK);   // no busy wait: it must not wait
        EXPECT_EQ(sqlite3_exec(outro, "UPDATE RegFilial SET Codigo = Codigo + 100", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(outro);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(codigo(2), 22);   // the snapshot of the first read
        EXPECT_EQ(codigo(1), 11);
        EXPECT_FALSE(escopo.DataChanged());
    }
    EXPECT_EQ(codigo(1), 111);   // the request over, the commit is read
    EXPECT_EQ(codigo(2), 122);
    {
        // A write of the request's own ends its snapshot; a commit of another connection after
        // it is then a change of the request's data.
        RequestScope escopo;
        EXPECT_EQ(codigo(1), 111);
        banco->Executa("UPDATE RegFilial SET Codigo = 1 WHERE Filial = 1");
        CriaBanco(caminho, "UPDATE RegFilial SET Codigo = 2 WHERE Filial = 2");
        EXPECT_EQ(codigo(1), 1);
        EXPECT_EQ(codigo(2), 2);
        EXPECT_TRUE(escopo.DataChanged());
    }
    {
        // Its own write alone is no change.
        RequestScope escopo;
        EXPECT_EQ(codigo(1), 1);
        banco->Executa("UPDATE RegFilial SET Codigo = 3 WHERE Filial = 1");
        EXPECT_EQ(codigo(1), 3);
        EXPECT_FALSE(escopo.DataChanged());
    }
}

// ---- The file at the path replaced or rewritten ------------------------------------------

// A company file as a running process keeps finding it: its modification an hour ago, as
// any file a while in place (so that a change now shows in its times however fine or coarse
// the clock).
void EnvelheceArquivo(const std::string& caminho)
{
    const timespec horaAtras[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, caminho.c_str(), horaAtras, 0), 0);
}

// The change counter of a database file (header +24, big-endian).
std::uint32_t ContadorDeMudancas(const std::string& caminho)
{
    const std::string bytes = qk::test::ReadFile(caminho);
    if (bytes.size() < 28)
        return 0;
    const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    return (b(24) << 24) | (b(25) << 16) | (b(26) << 8) | b(27);
}

// The bytes of `origem` written over `destino` in place, as cp does: same inode, new contents.
void CopiaPorCima(const std::string& origem, const std::string& destino)
{
    const std::string bytes = qk::test::ReadFile(origem);
    const int descritor = ::open(destino.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(descritor, 0);
    ASSERT_EQ(::write(descritor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(descritor);
}

void Renomeia(const std::string& origem, const std::string& destino)
{
    std::filesystem::rename(origem, destino);
}

// The company the process reads first: three commits (change counter 3), two pages.
const char* const kEmpresa = "CREATE TABLE RegFilial (Filial INTEGER, Codigo INTEGER, Nome TEXT);"
                             "INSERT INTO RegFilial VALUES (1, 11, 'Matriz');"
                             "UPDATE RegFilial SET Codigo = 12";
// Another company made the same way: the same counter and size, other data.
const char* const kOutra = "CREATE TABLE RegFilial (Filial INTEGER, Codigo INTEGER, Nome TEXT);"
                           "INSERT INTO RegFilial VALUES (1, 21, 'Filial');"
                           "UPDATE RegFilial SET Codigo = 22";
// A copy of the first from before its last commit; one edit brings its counter back to 3.
const char* const kAnterior = "CREATE TABLE RegFilial (Filial INTEGER, Codigo INTEGER, Nome TEXT);"
                              "INSERT INTO RegFilial VALUES (1, 11, 'Matriz')";
const char* const kEdicao = "UPDATE RegFilial SET Nome = 'Filial', Codigo = 22";

struct Substituicao {
    const char* nome;
    void (*substitui)(const std::string& nova, const std::string& caminho);   // puts `nova` at `caminho`
    const char* sqlNova;   // makes the file put in place
    const char* edicao;    // run on the file in place afterwards, or null
    bool mantemConexao;    // the connection to the first file is still held (a stand-in alive)
};
void PrintTo(const Substituicao& s, std::ostream* os)
{
    *os << s.nome << (s.mantemConexao ? " (conexão mantida)" : "");
}

// Each way of putting another company file at the path, where the change counter and the
// size alone cannot tell it from the one the process read.
const Substituicao kSubstituicoes[] = {
    {"renomeada", Renomeia, kOutra, nullptr, false},
    {"renomeada", Renomeia, kOutra, nullptr, true},
    {"copiada por cima", CopiaPorCima, kOutra, nullptr, false},
    {"copiada por cima", CopiaPorCima, kOutra, nullptr, true},
    // A backup restored and edited once: the old data but for the edit, at the counter read.
    {"cópia anterior copiada por cima e editada", CopiaPorCima, kAnterior, kEdicao, true},
    {"cópia anterior renomeada e editada", Renomeia, kAnterior, kEdicao, false},
};

class ArquivoSubstituido : public ::testing::TestWithParam<Substituicao> {};

// What a request reads of the company: a whole table kept for the process, and one record
// through the one-row memory. Counts the times the table was read from the file.
struct Leitura {
    std::vector<std::int64_t> codigos;
    std::string nome;
};
Leitura Le(const BancoSuite& banco, int& leiturasDaTabela)
{
    Leitura leitura;
    leitura.codigos = *banco.Memoriza<std::vector<std::int64_t>>("RegFilial Codigo", [&] {
        ++leiturasDaTabela;
        std::vector<std::int64_t> codigos;
        auto consulta = banco.Prepara("SELECT Codigo FROM RegFilial ORDER BY Filial");
        while (consulta.Proxima())
            codigos.push_back(consulta.Inteiro(0));
        return codigos;
    });
    const auto filial = banco.LeRegistro<RegFilial>("WHERE Filial = ?", 1);
    leitura.nome = filial ? std::string(filial->Nome) : std::string("(nenhuma)");
    return leitura;
}

TEST_P(ArquivoSubstituido, TheNextOpenReadsTheNewFileNeverWhatWasKeptOfTheOld)
{
    const Substituicao& caso = GetParam();
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    const std::string nova = (pasta / "nova.db").string();
    CriaBanco(caminho, kEmpresa);
    CriaBanco(nova, caso.sqlNova);
    EnvelheceArquivo(caminho);

    int leituras = 0;
    auto antiga = BancoSuite::Abre(caminho);
    ASSERT_NE(antiga, nullptr);
    const Leitura antes = Le(*antiga, leituras);
    EXPECT_EQ(antes.codigos, std::vector<std::int64_t>{12});
    EXPECT_EQ(antes.nome, "Matriz");
    EXPECT_EQ(leituras, 1);
    if (!caso.mantemConexao)
        antiga.reset();

    caso.substitui(nova, caminho);
    if (caso.edicao)
        CriaBanco(caminho, caso.edicao);
    // What makes this case hard: the counter and the size are those the process read.
    EXPECT_EQ(ContadorDeMudancas(caminho), 3u);
    EXPECT_EQ(std::filesystem::file_size(caminho), 8192u);

    auto aberta = BancoSuite::Abre(caminho);
    ASSERT_NE(aberta, nullptr);
    if (antiga) {
        EXPECT_NE(aberta, antiga) << "a new connection for the new file";
    }
    const Leitura depois = Le(*aberta, leituras);
    EXPECT_EQ(depois.codigos, std::vector<std::int64_t>{22});
    EXPECT_EQ(depois.nome, "Filial");
    EXPECT_EQ(leituras, 2);
}

INSTANTIATE_TEST_SUITE_P(BancoSuite, ArquivoSubstituido, ::testing::ValuesIn(kSubstituicoes));

// While the file stays as it is, what was kept serves every open of it, through the same
// connection or a new one (the stand-ins of a request come and go): a request does not read
// whole tables again because another one ran before it. A commit ends that.
TEST(BancoSuite, AnUnchangedFileKeepsItsConnectionAndTablesAcrossOpens)
{
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    CriaBanco(caminho, kEmpresa);
    EnvelheceArquivo(caminho);
    int leituras = 0;

    auto primeira = BancoSuite::Abre(caminho);
    ASSERT_NE(primeira, nullptr);
    EXPECT_EQ(Le(*primeira, leituras).codigos, std::vector<std::int64_t>{12});
    auto mesma = BancoSuite::Abre(caminho);
    EXPECT_EQ(mesma, primeira);
    mesma.reset();
    primeira.reset();

    auto outra = BancoSuite::Abre(caminho);
    ASSERT_NE(outra, nullptr);
    EXPECT_EQ(Le(*outra, leituras).codigos, std::vector<std::int64_t>{12});
    EXPECT_EQ(leituras, 1);

    CriaBanco(caminho, "UPDATE RegFilial SET Codigo = 13");
    auto depois = BancoSuite::Abre(caminho);
    ASSERT_NE(depois, nullptr);
    EXPECT_NE(depois, outra);
    EXPECT_EQ(Le(*depois, leituras).codigos, std::vector<std::int64_t>{13});
    EXPECT_EQ(Le(*outra, leituras).codigos, std::vector<std::int64_t>{13}) << "an open connection sees commits";
    EXPECT_EQ(leituras, 2);
}

// A company whose file another connection holds locked is busy, not missing nor damaged;
// once the lock is gone it opens.
TEST(BancoSuite, ALockedFileIsBusyNotUnavailable)
{
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    CriaBanco(caminho, kEmpresa);
    sqlite3* outra = nullptr;
    ASSERT_EQ(sqlite3_open(caminho.c_str(), &outra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outra, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    BancoSuite::Abertura abertura = BancoSuite::Abertura::Aberto;
    EXPECT_EQ(BancoSuite::Abre(caminho, &abertura), nullptr);
    EXPECT_EQ(abertura, BancoSuite::Abertura::Ocupado);
    // Missing and damaged files are still told apart from it.
    EXPECT_EQ(BancoSuite::Abre((pasta / "nao-existe.db").string(), &abertura), nullptr);
    EXPECT_EQ(abertura, BancoSuite::Abertura::Indisponivel);

    ASSERT_EQ(sqlite3_exec(outra, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(outra);
    auto banco = BancoSuite::Abre(caminho, &abertura);
    ASSERT_NE(banco, nullptr);
    EXPECT_EQ(abertura, BancoSuite::Abertura::Aberto);
}

// An account after another reads its assets' pages again: once a report goes group by group,
// the page cache holds them for a company of a million assets as for one of a hundred
// thousand; before, it keeps the size that recycles its pages; a pass over a whole table
// leaves it at the size it had.
TEST(BancoSuite, ThePageCacheGrowsWithTheCompanysAssets)
{
    struct Caso {
        const char* tabela;   // statements after the company's tables
        int kib;
    };
    const Caso casos[] = {
        {"", BancoSuite::kPaginasGuardadas},   // no asset table
        {"CREATE TABLE RegBem (IdBem INTEGER NOT NULL, PRIMARY KEY (IdBem));", BancoSuite::kPaginasGuardadas},
        {"CREATE TABLE RegBem (IdBem INTEGER NOT NULL, PRIMARY KEY (IdBem)); INSERT INTO RegBem VALUES (100000);",
         BancoSuite::kPaginasGuardadas},
        {"CREATE TABLE RegBem (IdBem INTEGER NOT NULL, PRIMARY KEY (IdBem)); INSERT INTO RegBem VALUES (999999);",
         999 * 768},
        {"CREATE TABLE RegBem (IdBem INTEGER NOT NULL, PRIMARY KEY (IdBem)); INSERT INTO RegBem VALUES (1200000);",
         1200 * 768},
        {"CREATE TABLE RegBem (IdBem INTEGER NOT NULL, PRIMARY KEY (IdBem)); INSERT INTO RegBem VALUES (1099511627776);",
         BancoSuite::kPaginasGuardadasMaximo},
    };
    // The pragma's value is fixed when its statement is prepared: each read is a statement
    // of its own text, never one kept from before.
    int leitura = 0;
    const auto cache = [&](const BancoSuite& banco) {
        return banco.Escalar("PRAGMA cache_size -- " + std::to_string(++leitura), 0);
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tabela);
        qk::test::TempDir pasta;
        const std::string caminho = (pasta / "suite.db").string();
        CriaBanco(caminho, (std::string(kEmpresa) + ";" + caso.tabela).c_str());
        auto banco = BancoSuite::Abre(caminho);
        ASSERT_NE(banco, nullptr);
        EXPECT_EQ(cache(*banco), -BancoSuite::kPaginasGuardadas);
        banco->GuardaPaginasDaEmpresa();
        EXPECT_EQ(banco->PaginasGuardadas(), caso.kib);
        EXPECT_EQ(cache(*banco), -caso.kib);
        banco->PassaSemGuardarPaginas([&] { EXPECT_EQ(cache(*banco), -BancoSuite::kPaginasDeUmaPassagem); });
        EXPECT_EQ(cache(*banco), -caso.kib);
    }
}

}   // namespace
