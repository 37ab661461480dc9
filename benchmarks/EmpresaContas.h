// The generated asset chart the account benchmarks share: 2,000 asset-chart accounts under 20
// titles of the accounting chart, five branches, and a calculation file record per account,
// branch and month from January 2024 (the demo's own accounts and records replaced).
#pragma once

#include "EmpresaDemo.h"

#include <sqlite3.h>

#include <cstdio>

namespace qk::bench {

inline constexpr int kTitulosContas = 20;
inline constexpr int kContasPorTitulo = 100;
inline constexpr int kContasFiliais = kTitulosContas * kContasPorTitulo;
inline constexpr int kFiliaisContas = 5;
// January 2024 as a month number.
inline constexpr int kJaneiro2024 = 12 * (2024 - 1848) + 1;

// The accounts 1 to 2,000 (classification 1.2.5.tt.nnn) and their records of `meses` months.
inline void PreparaContasFiliais(sqlite3* banco, int meses)
{
    Sql(banco, "DELETE FROM RegContaPatrimonial; DELETE FROM RegCalculoMensal; "
               "INSERT OR REPLACE INTO RegFilial (Filial, Codigo, Nome) VALUES (4, 4, 'Filial 4'), (5, 5, 'Filial 5');"
               "INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) "
               "VALUES ('C', 900, 2, '1.2.5', '125', 'Ensaio', 'T');");
    char linha[640];
    int conta = 0;
    for (int t = 1; t <= kTitulosContas; ++t) {
        std::snprintf(linha, sizeof linha,
                      "INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) "
                      "VALUES ('C', %d, 900, '1.2.5.%02d', '125%02d', 'Título de ensaio %d', 'T');",
                      900 + t, t, t, t);
        Sql(banco, linha);
        for (int i = 1; i <= kContasPorTitulo; ++i) {
            ++conta;
            std::snprintf(linha, sizeof linha,
                          "INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil, Taxa1) "
                          "VALUES (%d, %d, %d, 10.0);"
                          "INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) "
                          "VALUES ('C', %d, %d, '1.2.5.%02d.%03d', '125%02d%03d', 'Conta de ensaio %d', 'A');",
                          conta, 0x80000000, 10000 + conta, 10000 + conta, 900 + t, t, i, t, i, conta);
            Sql(banco, linha);
            for (int f = 1; f <= kFiliaisContas; ++f)
                for (int m = 0; m < meses; ++m) {
                    std::snprintf(linha, sizeof linha,
                                  "INSERT INTO RegCalculoMensal (ContaPatrimonial, ContaGerencial, Filial, Mes, "
                                  "Valores_0, Valores_3, Valores_5, Valores_7) VALUES (%d, 2, %d, %d, %d, %d, %d, %d);",
                                  conta, f, kJaneiro2024 + m, 100000 * conta, m == 0 ? 5000 : 0, 1000 * (m + 1),
                                  1000 * (m + 1) * (m + 2) / 2);
                    Sql(banco, linha);
                }
        }
    }
}

}   // namespace qk::bench
