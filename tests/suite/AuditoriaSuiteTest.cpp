// What the audit reads of the stand-ins beyond the reports: the currency index series by day
// (slots 13, 7, 9, 15, 10), the transactions of a group (28, then 10) and the summaries' amounts
// in index units and group (44).
#include "EmpresaTeste.h"

#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/ITransacoes.h"
#include "suite/ServidorSuite.h"
#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"

#include <vector>

namespace qk::test {
namespace {

class AuditoriaSuite : public EmpresaTeste {
protected:
    AuditoriaSuite()
    {
        Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES "
            "('UFIR', 50000, 10000), ('UFIR', 50001, 10100), ('UFIR', 50003, 10300), ('Índice B', 40000, 5)");
        Sql("DELETE FROM RegPropriedades");
        Sql("INSERT INTO RegPropriedades (NomeIndiceUfir) VALUES ('UFIR')");
    }
};

TEST_F(AuditoriaSuite, IndexSeriesByDay)
{
    // The index server reads the company opened last by any stand-in.
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    auto indices = Cria<IIndicesMoeda>(CLSID_IndicesMoeda);
    DWORD encontrado = 7;
    ASSERT_EQ(indices->ExisteIndice(Bstr("UFIR"), &encontrado), S_OK);
    EXPECT_EQ(encontrado, 1u);
    ASSERT_EQ(indices->ExisteIndice(Bstr("OUTRO"), &encontrado), S_OK);
    EXPECT_EQ(encontrado, 0u);

    // The audit selects the series the properties name.
    ASSERT_EQ(indices->SelecionaIndice(Bstr("UFIR")), S_OK);
    WORD primeiro = 0;
    ASSERT_EQ(indices->PrimeiroDia(&primeiro), S_OK);
    EXPECT_EQ(primeiro, 50000);

    struct Caso {
        LONG posicao;
        DWORD encontrado;
        std::int64_t valor;   // after LeValor on a value of 1
    };
    const Caso casos[] = {{1, 1, 10000}, {2, 1, 10100}, {3, 0, 1}, {4, 1, 10300}, {0, 0, 1}, {-5, 0, 1}, {99, 0, 1}};
    for (const Caso& c : casos) {
        ASSERT_EQ(indices->Posiciona(c.posicao, &encontrado), S_OK);
        EXPECT_EQ(encontrado, c.encontrado) << c.posicao;
        CY valor{};
        valor.int64 = 1;
        indices->LeValor(&valor);
        EXPECT_EQ(valor.int64, c.valor) << c.posicao << ": an unfound day writes nothing";
    }

    ASSERT_EQ(indices->SelecionaIndice(Bstr("Índice B")), S_OK);
    ASSERT_EQ(indices->PrimeiroDia(&primeiro), S_OK);
    EXPECT_EQ(primeiro, 40000);
    ASSERT_EQ(indices->Posiciona(1, &encontrado), S_OK);
    CY valor{};
    ASSERT_EQ(indices->LeValor(&valor), S_OK);
    EXPECT_EQ(valor.int64, 5);
    EXPECT_EQ(indices->PrimeiroDia(nullptr), E_POINTER);
}

TEST_F(AuditoriaSuite, TransactionsOfAGroupAndTheSummariesComplement)
{
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, Montantes_0) VALUES "
        "(1, 5, 100, 19, 500), (2, 6, 100, 19, 700), (3, 7, 100, 0, 1), (4, 8, 100, 1, 1)");
    Sql("INSERT INTO ComplementoResumo (IdTransacao, ValorEmIndice, DepreciacaoAcumuladaEmIndice, DepreciacaoMes, "
        "Grupo) VALUES (3, 0, 0, 0, 9), (2, 77, 88, 99, 9), (1, 0, 0, 0, 9), (4, 0, 0, 0, 2)");
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    DWORD n = 0;
    ASSERT_EQ(transacoes->QuantidadeDoGrupo(9, &n), S_OK);
    ASSERT_EQ(n, 3u) << "inactive members too";
    std::vector<DWORD> ids(n);
    ASSERT_EQ(transacoes->LeIds(n, ids.data()), S_OK);
    EXPECT_EQ(ids, (std::vector<DWORD>{1, 2, 3}));

    RegTransacaoCompleto* resumos = nullptr;
    ASSERT_EQ(transacoes->LeResumos(&n, &resumos), S_OK);
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(Em<std::int64_t>(&resumos[1], 94), 77);
    EXPECT_EQ(Em<std::int64_t>(&resumos[1], 130), 88);
    EXPECT_EQ(Em<std::int64_t>(&resumos[1], 138), 99);
    EXPECT_EQ(Em<DWORD>(&resumos[1], 260), 9u);
    EXPECT_EQ(Em<std::int64_t>(&resumos[1], 86), 700);
    CoTaskMemFree(resumos);
}

// The groups are read once and kept while the data stay the same: a write is seen at the next
// call; a member without its transaction record, and a group that is no integer, are in no group.
TEST_F(AuditoriaSuite, AGroupSeesLaterWritesAndOnlyIntegerGroupsOfExistingTransactions)
{
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos) VALUES (1, 5, 100, 19), (2, 6, 100, 19), "
        "(3, 7, 100, 19), (4, 7, 100, 19)");
    Sql("INSERT INTO ComplementoResumo (IdTransacao, Grupo) VALUES (2, 4), (1, 4), (9, 4), (3, 'x'), (4, 4.5)");
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    auto membros = [&](DWORD grupo) {
        DWORD n = 99;
        EXPECT_EQ(transacoes->QuantidadeDoGrupo(grupo, &n), S_OK);
        std::vector<DWORD> ids(n);
        EXPECT_EQ(transacoes->LeIds(n, ids.data()), S_OK);
        return ids;
    };
    EXPECT_EQ(membros(4), (std::vector<DWORD>{1, 2})) << "9 has no transaction record";
    EXPECT_TRUE(membros(0).empty()) << "a group that is no integer is not group 0";
    EXPECT_TRUE(membros(5).empty());

    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos) VALUES (9, 8, 100, 19)");
    Sql("UPDATE ComplementoResumo SET Grupo = 5 WHERE IdTransacao = 1");
    EXPECT_EQ(membros(4), (std::vector<DWORD>{2, 9}));
    EXPECT_EQ(membros(5), (std::vector<DWORD>{1}));
    DWORD n = 0;
    EXPECT_EQ(transacoes->QuantidadeDoGrupo(4, nullptr), E_POINTER);
    suite::InjectCallFailure(CLSID_Transacoes, 28, 1, E_FAIL);
    EXPECT_EQ(transacoes->QuantidadeDoGrupo(4, &n), E_FAIL);
    suite::ClearCallFailures();
}

}   // namespace
}   // namespace qk::test
