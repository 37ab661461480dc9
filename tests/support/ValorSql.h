// A company's database as another program sees it: one integer that a query gives, read on a
// read-only connection of the test's own, and statements run on a connection of its own (the
// servers may hold the file: a busy file is waited for up to 5 s).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace qk::test {

// The first column of the first row as an integer; `seNada` when the file cannot be opened or
// the query gives no row. A query that does not compile is the test's own fault and fails it.
inline std::int64_t ValorSql(const std::filesystem::path& banco, const std::string& sql, std::int64_t seNada = -1)
{
    sqlite3* conexao = nullptr;
    std::int64_t valor = seNada;
    if (sqlite3_open_v2(banco.c_str(), &conexao, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(conexao, 5000);
        sqlite3_stmt* consulta = nullptr;
        if (sqlite3_prepare_v2(conexao, sql.c_str(), -1, &consulta, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(conexao) << ": " << sql;
        else if (sqlite3_step(consulta) == SQLITE_ROW)
            valor = sqlite3_column_int64(consulta, 0);
        sqlite3_finalize(consulta);
    } else {
        ADD_FAILURE() << "cannot open " << banco;
    }
    sqlite3_close(conexao);
    return valor;
}

// Runs `sql` on the file, as another program changing its data would; a failure fails the test.
inline void ExecutaSql(const std::filesystem::path& banco, const std::string& sql)
{
    sqlite3* conexao = nullptr;
    if (sqlite3_open(banco.c_str(), &conexao) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << banco;
        sqlite3_close(conexao);
        return;
    }
    sqlite3_busy_timeout(conexao, 5000);
    char* erro = nullptr;
    EXPECT_EQ(sqlite3_exec(conexao, sql.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "") << sql;
    sqlite3_free(erro);
    sqlite3_close(conexao);
}

}   // namespace qk::test
