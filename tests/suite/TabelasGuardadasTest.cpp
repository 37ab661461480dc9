// What the stand-ins keep between calls over all companies: one total limit, the least
// recently used company's values given back first.
#include "suite/BancoSuite.h"
#include "suite/TabelasGuardadas.h"
#include "platform/registry/Registry.h"
#include "platform/win/MemoriaGrande.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace tg = qk::suite::tabelas_guardadas;
using qk::suite::BancoSuite;

class TabelasGuardadas : public ::testing::Test {
protected:
    ~TabelasGuardadas() override { tg::FixaLimite(std::nullopt); }
    qk::test::RegistryFixture registro_;
};

std::shared_ptr<const void> Valor(int n)
{
    return std::make_shared<const int>(n);
}

int Lido(const std::shared_ptr<const void>& valor)
{
    return valor ? *std::static_pointer_cast<const int>(valor) : -1;
}

TEST_F(TabelasGuardadas, TheLeastRecentlyUsedCompanyGoesFirst)
{
    tg::FixaLimite(0);   // nothing of earlier tests stays
    tg::FixaLimite(400);   // 300 for the values, 100 for blocks kept for reuse
    tg::Guarda("A", "A\nx", 1, Valor(1), 90);
    tg::Guarda("A", "A\ny", 1, Valor(2), 30);
    tg::Guarda("B", "B\nx", 1, Valor(3), 120);
    EXPECT_EQ(tg::BytesGuardados(), 240u);
    EXPECT_EQ(Lido(tg::Busca("A", "A\nx", 1)), 1);   // A is now the most recently used
    tg::Guarda("C", "C\nx", 1, Valor(4), 120);         // 360 > 300: B goes, whole
    EXPECT_EQ(Lido(tg::Busca("B", "B\nx", 1)), -1);
    EXPECT_EQ(Lido(tg::Busca("A", "A\ny", 1)), 2);
    EXPECT_EQ(Lido(tg::Busca("C", "C\nx", 1)), 4);
    EXPECT_EQ(tg::BytesGuardados(), 240u);
    EXPECT_EQ(tg::EmpresasGuardadas(), 2u);

    // Another version of the data is not the value kept; a new one replaces it.
    EXPECT_EQ(Lido(tg::Busca("C", "C\nx", 2)), -1);
    tg::Guarda("C", "C\nx", 2, Valor(5), 60);
    EXPECT_EQ(Lido(tg::Busca("C", "C\nx", 2)), 5);
    EXPECT_EQ(tg::BytesGuardados(), 180u);

    // The company being read keeps its values while it alone fits: the others go.
    tg::Guarda("C", "C\ny", 2, Valor(6), 210);
    EXPECT_EQ(Lido(tg::Busca("A", "A\nx", 1)), -1);
    EXPECT_EQ(Lido(tg::Busca("C", "C\nx", 2)), 5);
    EXPECT_EQ(tg::BytesGuardados(), 270u);
    // A value that does not fit is not kept, and takes nothing away.
    tg::Guarda("C", "C\nz", 2, Valor(7), 301);
    EXPECT_EQ(Lido(tg::Busca("C", "C\nz", 2)), -1);
    EXPECT_EQ(tg::BytesGuardados(), 270u);
    // Version 0 forgets.
    tg::Guarda("C", "C\ny", 0, nullptr, 0);
    EXPECT_EQ(tg::BytesGuardados(), 60u);
    // A lower limit gives back at once.
    tg::FixaLimite(10);
    EXPECT_EQ(tg::BytesGuardados(), 0u);
}

TEST_F(TabelasGuardadas, TheLimitIsTheRegistrysElseAQuarterOfMemory)
{
    tg::FixaLimite(std::nullopt);
    const std::size_t memoria = static_cast<std::size_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
    EXPECT_EQ(tg::Limite(), memoria / 4);
    HKEY chave = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas\\Suite", 0, nullptr, 0, KEY_WRITE, nullptr,
                             &chave, nullptr),
              ERROR_SUCCESS);
    const DWORD megabytes = 3;
    ASSERT_EQ(RegSetValueEx(chave, "LimiteTabelasMB", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&megabytes),
                            sizeof megabytes),
              ERROR_SUCCESS);
    RegCloseKey(chave);
    tg::FixaLimite(std::nullopt);
    EXPECT_EQ(tg::Limite(), std::size_t{3} << 20);
}

// Through the stand-ins' memo: three companies' tables of about 1.6 MB each with 4 MiB for the
// values; the first company's is read again (computed anew) once the other two came after it,
// and every read gives the table's values.
TEST_F(TabelasGuardadas, AWholeTableOverTheLimitIsReadAgainNotKept)
{
    tg::FixaLimite(0);
    tg::FixaLimite((std::size_t{16} << 20) / 3);
    EXPECT_EQ(qk::platform::BytesGuardados() <= (std::size_t{4} << 20) / 3, true) << "a quarter for reused blocks";
    qk::test::TempDir pasta;
    std::vector<std::shared_ptr<BancoSuite>> bancos;
    for (const char* nome : {"a.db", "b.db", "c.db"}) {
        const std::string caminho = (pasta / nome).string();
        sqlite3* banco = nullptr;
        ASSERT_EQ(sqlite3_open(caminho.c_str(), &banco), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(banco, "CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (7)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(banco);
        bancos.push_back(BancoSuite::Abre(caminho));
        ASSERT_NE(bancos.back(), nullptr);
    }
    int calculos = 0;
    const auto tabela = [&](BancoSuite& banco) {
        return banco.Memoriza<std::vector<std::int64_t>>("T inteira", [&] {
            ++calculos;
            return std::vector<std::int64_t>(200'000, banco.Escalar("SELECT N FROM T", 0));
        });
    };
    for (auto& banco : bancos)
        EXPECT_EQ(tabela(*banco)->at(199'999), 7);
    EXPECT_EQ(calculos, 3);
    EXPECT_LE(tg::BytesGuardados(), std::size_t{4} << 20);
    EXPECT_GE(tg::BytesGuardados(), std::size_t{2} * 1'600'000) << "each counted by what it took";
    EXPECT_EQ(tabela(*bancos[2])->at(0), 7);
    EXPECT_EQ(calculos, 3) << "the last company's is kept";
    EXPECT_EQ(tabela(*bancos[0])->at(0), 7);
    EXPECT_EQ(calculos, 4) << "the least recently used company's was given back";
}

// A table its stand-in can do without (MemorizaSeCouber) that does not fit is computed once
// and used for that call; the calls after it get none, and read as without the table, until
// the data change. A table the stand-in needs is computed again for every call.
TEST_F(TabelasGuardadas, ATableThatDoesNotFitIsReadOnceThenDoneWithout)
{
    tg::FixaLimite(0);
    tg::FixaLimite(std::size_t{1} << 20);   // 768 KiB for values
    qk::test::TempDir pasta;
    const std::string caminho = (pasta / "suite.db").string();
    sqlite3* conexao = nullptr;
    ASSERT_EQ(sqlite3_open(caminho.c_str(), &conexao), SQLITE_OK);
    // The stand-in's read transaction ends a moment after its last read: the UPDATE below
    // waits for it, as every connection of the suite does.
    sqlite3_busy_timeout(conexao, 5000);
    ASSERT_EQ(sqlite3_exec(conexao, "CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (3)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto banco = BancoSuite::Abre(caminho);
    ASSERT_NE(banco, nullptr);
    int calculos = 0;
    const auto calcula = [&] {
        ++calculos;
        return std::vector<std::int64_t>(150'000, banco->Escalar("SELECT N FROM T", 0));   // 1.2 MB
    };
    const auto primeira = banco->MemorizaSeCouber<std::vector<std::int64_t>>("grande", calcula);
    ASSERT_NE(primeira, nullptr);
    EXPECT_EQ(primeira->back(), 3);
    EXPECT_EQ(banco->MemorizaSeCouber<std::vector<std::int64_t>>("grande", calcula), nullptr);
    EXPECT_EQ(calculos, 1);
    EXPECT_EQ(banco->Memoriza<std::vector<std::int64_t>>("necessaria", calcula)->front(), 3);
    EXPECT_EQ(banco->Memoriza<std::vector<std::int64_t>>("necessaria", calcula)->front(), 3);
    EXPECT_EQ(calculos, 3);

    // Another version of the data: offered again, and kept now that the limit is larger.
    ASSERT_EQ(sqlite3_exec(conexao, "UPDATE T SET N = 4", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(conexao);
    tg::FixaLimite(std::size_t{8} << 20);
    EXPECT_EQ(banco->MemorizaSeCouber<std::vector<std::int64_t>>("grande", calcula)->back(), 4);
    EXPECT_EQ(banco->MemorizaSeCouber<std::vector<std::int64_t>>("grande", calcula)->back(), 4);
    EXPECT_EQ(calculos, 4);
}

}   // namespace
