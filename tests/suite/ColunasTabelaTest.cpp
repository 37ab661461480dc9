// A table of the company whose rows the stand-ins cannot read into their records: a column
// that the record needs and the table lacks, or a value that is no number where the record
// keeps one. The call fails, and the request learns the table and the column, as it learns of
// a missing table; the records of the other rows and tables are read as before.
#include "EmpresaTeste.h"

#include "idl/suite/IBens.h"
#include "idl/suite/ITransacoes.h"
#include "platform/com/RequestScope.h"
#include "platform/com/TaskMemory.h"
#include "suite/BancoSuite.h"
#include "suite/ServidorSuite.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qk::test {
namespace {

using com::RequestScope;
using suite::BancoSuite;

class ColunasTabela : public EmpresaTeste {
protected:
    ColunasTabela()
    {
        // 600 assets and a transaction of each: read whole, in parts of 50 rows.
        BancoSuite::FixaLinhasPorParte(50);
        Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
            "INSERT INTO RegBem (IdBem, CodBem, Especie, Descricao, ValoresProprios_0, Taxa) "
            "SELECT i, printf('%06d', i), 101, 'Bem ' || i, i * 10000, 10.0 FROM n");
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Montantes_0, Var1511) "
            "SELECT IdBem, IdBem, 60000, 100, 1.0 FROM RegBem");
    }
    ~ColunasTabela() override { BancoSuite::FixaLinhasPorParte(0); }

    std::shared_ptr<BancoSuite> Banco() { return BancoSuite::Abre((Pasta() / suite::kArquivoBanco).string()); }

    // The fault that a request met, as "table: text".
    static std::string Falha(const RequestScope& escopo)
    {
        const auto falha = escopo.Fault();
        return falha ? falha->where + ": " + falha->text : "(none)";
    }
};

// The asset table rebuilt without the description: no read of whole asset records gives one,
// through the stand-in or in parts at once, and the request is told the table and the column.
TEST_F(ColunasTabela, ATableWithoutAColumnOfItsRecordIsAFaultNamingTheColumn)
{
    Sql("ALTER TABLE RegBem DROP COLUMN Descricao");
    const std::string esperada = "RegBem: no such column: Descricao";
    {
        RequestScope escopo;
        auto bens = Aberto<IBens>(CLSID_Bens);
        RegBem bem{};
        EXPECT_EQ(bens->LeBem(7, &bem), E_FAIL);
        EXPECT_EQ(Falha(escopo), esperada);
    }
    auto banco = Banco();
    ASSERT_NE(banco, nullptr);
    {
        RequestScope escopo;
        BancoSuite::RegistrosGrandes<RegBem> bens;
        EXPECT_THROW(banco->LeTabelaInteira(bens, "IdBem", "", "IdBem"), std::runtime_error);
        EXPECT_EQ(Falha(escopo), esperada);
    }
    {
        RequestScope escopo;
        EXPECT_THROW(banco->LeRegistros<RegBem>("WHERE IdBem < 3"), std::runtime_error);
        EXPECT_EQ(Falha(escopo), esperada);
    }
    // A read of the columns the table has is no fault, nor are the other tables.
    RequestScope escopo;
    const auto codigo = banco->LeColunas<RegBem>("IdBem, CodBem", "WHERE IdBem = ?", 7);
    ASSERT_TRUE(codigo.has_value());
    EXPECT_EQ(TextoEm(&*codigo, 4), "000007");
    EXPECT_EQ(banco->LeRegistros<RegTransacao>("").size(), 600u);
    EXPECT_FALSE(escopo.Fault().has_value());
}

// A text that is no number in a column of numbers: the row gives no record, whichever way it is
// read (a whole record, the transaction summaries read column by column), and the fault names
// the column and the value; the rows around it are read.
TEST_F(ColunasTabela, ATextWhereTheRecordKeepsANumberIsAFaultNamingTheColumn)
{
    Sql("UPDATE RegBem SET ValoresProprios_0 = 'cem reais' WHERE IdBem = 9");
    Sql("UPDATE RegTransacao SET Montantes_0 = 'x' WHERE IdTransacao = 300");
    // A text that is a number is read as that number.
    Sql("UPDATE RegBem SET ValoresProprios_0 = ' 123 ' WHERE IdBem = 8");
    {
        RequestScope escopo;
        auto bens = Aberto<IBens>(CLSID_Bens);
        RegBem bem{};
        ASSERT_EQ(bens->LeBem(8, &bem), S_OK);
        EXPECT_EQ(Em<std::int64_t>(&bem, 794), 123);
        EXPECT_FALSE(escopo.Fault().has_value());
        EXPECT_EQ(bens->LeBem(9, &bem), E_FAIL);
        EXPECT_EQ(Falha(escopo),
                  "RegBem: datatype mismatch: column ValoresProprios_0 holds 'cem reais' where a number is needed");
    }
    {
        RequestScope escopo;
        auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
        DWORD quantidade = 0;
        RegTransacaoCompleto* resumos = nullptr;
        EXPECT_NE(transacoes->LeResumos(&quantidade, &resumos), S_OK);
        CoTaskMemFree(resumos);
        EXPECT_EQ(Falha(escopo), "RegTransacao: datatype mismatch: column Montantes_0 holds 'x' where a number is needed");
    }
    auto banco = Banco();
    ASSERT_NE(banco, nullptr);
    RequestScope escopo;
    BancoSuite::RegistrosGrandes<RegTransacao> transacoes;
    EXPECT_THROW(banco->LeTabelaInteira(transacoes, "IdBem", "", "IdBem"), std::runtime_error);
    EXPECT_EQ(Falha(escopo), "RegTransacao: datatype mismatch: column Montantes_0 holds 'x' where a number is needed");
}

// A column of numbers declared as text (the table rebuilt so): every read of the record is a
// fault, even where the texts it holds are numbers.
TEST_F(ColunasTabela, AColumnOfNumbersDeclaredAsTextIsAFault)
{
    Sql("ALTER TABLE RegBem RENAME COLUMN Taxa TO TaxaAntiga");
    Sql("ALTER TABLE RegBem ADD COLUMN Taxa TEXT");
    Sql("UPDATE RegBem SET Taxa = TaxaAntiga");
    Sql("ALTER TABLE RegBem DROP COLUMN TaxaAntiga");
    RequestScope escopo;
    auto bens = Aberto<IBens>(CLSID_Bens);
    RegBem bem{};
    EXPECT_EQ(bens->LeBem(1, &bem), E_FAIL);
    EXPECT_EQ(Falha(escopo), "RegBem: datatype mismatch: column Taxa is declared TEXT where a number is needed");
}


// The key of each row of a whole-table read that is no field of the record (the asset of a
// month's calculated values) is read as a number as the fields are: a text that is no number,
// or bytes, is a fault naming the table and the key's column (read in parts, the bounds of the
// parts meet it first), in one pass or in parts, kept whole or compact alike.
TEST_F(ColunasTabela, AKeyColumnOfAWholeTableReadHoldingNoNumberIsAFaultNamingTheColumn)
{
    Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070) SELECT IdBem, 2124, IdBem FROM RegBem");
    struct Caso {
        const char* valor;    // the key of asset 300's row
        const char* mostra;   // the value as the fault shows it, or none: the keys read are the assets'
    };
    for (const std::size_t linhasPorParte : {std::size_t{0}, std::size_t{50}})
        for (const Caso& caso : {Caso{"300", nullptr}, Caso{"'abc'", "'abc'"}, Caso{"X'3132'", "2 bytes"}}) {
            SCOPED_TRACE(std::string(caso.valor) + " in parts of " + std::to_string(linhasPorParte));
            BancoSuite::FixaLinhasPorParte(linhasPorParte);
            Sql(std::string("UPDATE RegValoresCalculados SET IdBem = ") + caso.valor + " WHERE Var1070 = 300");
            auto banco = Banco();
            ASSERT_NE(banco, nullptr);
            const auto le = [&](auto& registros) {
                RequestScope escopo;
                std::vector<std::int64_t> chaves;
                if (caso.mostra) {
                    EXPECT_THROW(banco->LeTabelaInteiraEChaves(registros, chaves, "IdBem", "Mes = ?", "IdBem", 2124),
                                 std::runtime_error);
                    const std::string falha = Falha(escopo);
                    EXPECT_EQ(falha.rfind("RegValoresCalculados: datatype mismatch: column ", 0), 0u) << falha;
                    EXPECT_NE(falha.find("IdBem"), std::string::npos) << falha;
                    EXPECT_NE(falha.find(std::string(" holds ") + caso.mostra + " where a number is needed"),
                              std::string::npos)
                        << falha;
                    return;
                }
                banco->LeTabelaInteiraEChaves(registros, chaves, "IdBem", "Mes = ?", "IdBem", 2124);
                ASSERT_EQ(chaves.size(), 600u);
                for (std::size_t i = 0; i < chaves.size(); ++i)
                    EXPECT_EQ(chaves[i], static_cast<std::int64_t>(i + 1));
                EXPECT_FALSE(escopo.Fault().has_value());
            };
            BancoSuite::RegistrosGrandes<RegValoresCalculados> grandes;
            le(grandes);
            suite::RegistrosCompactos<RegValoresCalculados> compactos;
            le(compactos);
        }
}

}   // namespace
}   // namespace qk::test
