// Whole tables read in parts at once (BancoSuite::LeEmPartes): the records, their keys and their
// order are those of one pass, whatever the keys look like, and a read that cannot be split
// exactly is made in one pass.
#include "EmpresaTeste.h"

#include "idl/suite/IBens.h"
#include "idl/suite/ITransacoes.h"
#include "platform/com/RequestScope.h"
#include "platform/com/TaskMemory.h"
#include "suite/BancoSuite.h"
#include "suite/ServidorSuite.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <sched.h>

namespace qk::test {
namespace {

using suite::BancoSuite;

// Whether this process may run on two processors or more: on one, nothing is read in parts.
bool VariosProcessadores()
{
    cpu_set_t conjunto;
    CPU_ZERO(&conjunto);
    return ::sched_getaffinity(0, sizeof conjunto, &conjunto) == 0 && CPU_COUNT(&conjunto) >= 2;
}

class LeituraEmPartes : public EmpresaTeste {
protected:
    // Parts of 50 rows: the few hundred rows of a case make several.
    LeituraEmPartes() { BancoSuite::FixaLinhasPorParte(50); }
    ~LeituraEmPartes() override { BancoSuite::FixaLinhasPorParte(0); }

    std::shared_ptr<BancoSuite> Banco() { return BancoSuite::Abre((Pasta() / suite::kArquivoBanco).string()); }

    // 600 transactions, `chave` giving the asset of transaction i, with days that repeat
    // (ties broken by the id) and texts.
    void Transacoes(const std::string& chave)
    {
        Sql("DELETE FROM RegTransacao");
        Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
            "INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, Montantes_0, Var1511, Complemento) "
            "SELECT i, " + chave + ", (i * 31) % 7, i * 7, i * 1000, i / 4.0, 'Transação ' || i FROM n");
    }

    // Whether the rows, whose assets range over `limites`, are read in parts: a read that only
    // counts them, failing as a reader does when a part has not the rows it was given.
    bool LidoEmPartes(BancoSuite& banco, BancoSuite::Faixa limites)
    {
        constexpr const char* kDaFaixa = "SELECT count(*) FROM RegTransacao WHERE IdBem BETWEEN ? AND ?";
        BancoSuite::LeituraEmPartes leitura;
        leitura.conta = [&](const BancoSuite& leitor, const BancoSuite::Faixa* faixa) {
            return faixa ? leitor.Escalar(kDaFaixa, -1, faixa->de, faixa->ate)
                         : leitor.Escalar("SELECT count(*) FROM RegTransacao", -1);
        };
        leitura.limites = [limites](const BancoSuite&) { return limites; };
        leitura.dimensiona = [](std::size_t) {};
        leitura.le = [&](const BancoSuite& leitor, BancoSuite::Faixa faixa, std::size_t, std::size_t quantas) {
            if (leitor.Escalar(kDaFaixa, -1, faixa.de, faixa.ate) != static_cast<std::int64_t>(quantas))
                throw suite::ErroBanco("not the rows counted");
        };
        return banco.LeEmPartes(leitura);
    }
};

TEST_F(LeituraEmPartes, TheRecordsKeysAndOrderAreThoseOfOnePass)
{
    struct Caso {
        const char* nome;
        std::string chave;   // the asset of transaction i
        bool emPartes;       // read in parts (given two processors)
        bool foraDoRegistro = false;   // keys beyond the record's 32-bit IdBem: its rows are a fault
    };
    const std::vector<Caso> casos = {
        {"many transactions per asset", "i % 97 + 1", true},
        {"nearly all in one range", "CASE WHEN i <= 590 THEN 5 ELSE 1000000000 + i END", true},
        {"the ends of 64 bits", "CASE i % 3 WHEN 0 THEN -9223372036854775807 - 1 WHEN 1 THEN 9223372036854775807 ELSE i END",
         true, true},
        {"the ends of 32 bits", "CASE i % 3 WHEN 0 THEN -2147483647 - 1 WHEN 1 THEN 4294967295 ELSE i END", true},
        {"a NULL asset", "CASE WHEN i = 300 THEN NULL ELSE i END", false},
        {"a fraction", "CASE WHEN i = 300 THEN 150.5 ELSE i END", false},
        {"one asset", "7", false},
        {"an id per row", "i", true},   // as many rows as ids: no part is counted
        {"as many rows as ids, the first doubled and one of the last missing", "CASE WHEN i = 599 THEN 2 ELSE i END", false},
    };
    const bool partes = VariosProcessadores();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Transacoes(caso.chave);
        auto banco = Banco();
        ASSERT_NE(banco, nullptr);
        const BancoSuite::Faixa limites{banco->Escalar("SELECT min(IdBem) FROM RegTransacao", 0),
                                        banco->Escalar("SELECT max(IdBem) FROM RegTransacao", 0)};
        EXPECT_EQ(LidoEmPartes(*banco, limites), caso.emPartes && partes);
        if (caso.foraDoRegistro) {
            // The parts are counted over the whole range; the records cannot keep the keys, in
            // one pass or in parts.
            std::vector<RegTransacao> umaVez;
            std::vector<std::int64_t> chavesUmaVez;
            EXPECT_THROW(banco->LeRegistrosEChaves(umaVez, chavesUmaVez, "IdBem", "ORDER BY IdBem"),
                         suite::ColumnFault);
            BancoSuite::RegistrosGrandes<RegTransacao> lidas;
            std::vector<std::int64_t> chaves;
            EXPECT_THROW(banco->LeTabelaInteiraEChaves(lidas, chaves, "IdBem", "", "IdBem"), suite::ColumnFault);
            continue;
        }

        std::vector<RegTransacao> umaVez;
        std::vector<std::int64_t> chavesUmaVez;
        banco->LeRegistrosEChaves(umaVez, chavesUmaVez, "IdBem", "ORDER BY IdBem, Data, IdTransacao");
        ASSERT_EQ(umaVez.size(), 600u);
        BancoSuite::RegistrosGrandes<RegTransacao> lidas;
        std::vector<std::int64_t> chaves;
        banco->LeTabelaInteiraEChaves(lidas, chaves, "IdBem", "", "IdBem, Data, IdTransacao");
        ASSERT_EQ(lidas.size(), umaVez.size());
        EXPECT_EQ(chaves, chavesUmaVez);
        for (std::size_t k = 0; k < lidas.size(); ++k)
            ASSERT_EQ(std::memcmp(&lidas[k], &umaVez[k], sizeof(RegTransacao)), 0) << "record " << k;

        // Kept compact, each part compacting its own rows: the same records and keys.
        suite::RegistrosCompactos<RegTransacao> compactas;
        std::vector<std::int64_t> chavesCompactas;
        banco->LeTabelaInteiraEChaves(compactas, chavesCompactas, "IdBem", "", "IdBem, Data, IdTransacao");
        ASSERT_EQ(compactas.size(), umaVez.size());
        EXPECT_EQ(chavesCompactas, chavesUmaVez);
        for (std::size_t k = 0; k < compactas.size(); ++k) {
            RegTransacao lida;
            std::memset(&lida, 0xA5, sizeof lida);
            compactas.Le(k, lida);
            ASSERT_EQ(std::memcmp(&lida, &umaVez[k], sizeof(RegTransacao)), 0) << "compact record " << k;
        }

        // A condition with its own parameter comes before the part's range.
        std::vector<RegTransacao> pares;
        std::vector<std::int64_t> chavesPares;
        banco->LeRegistrosEChaves(pares, chavesPares, "IdBem",
                                  "WHERE Atributos % ? = 0 ORDER BY IdBem, Data, IdTransacao", 14);
        BancoSuite::RegistrosGrandes<RegTransacao> lidasPares;
        banco->LeTabelaInteira(lidasPares, "IdBem", "Atributos % ? = 0", "IdBem, Data, IdTransacao", 14);
        ASSERT_EQ(lidasPares.size(), 300u);
        ASSERT_EQ(lidasPares.size(), pares.size());
        for (std::size_t k = 0; k < pares.size(); ++k)
            ASSERT_EQ(std::memcmp(&lidasPares[k], &pares[k], sizeof(RegTransacao)), 0) << "record " << k;
    }
}

// A text asset is no asset: the table cannot be read into records, in one pass or in parts,
// and the fault names the column.
TEST_F(LeituraEmPartes, ATextKeyIsAFaultOfTheTableEitherWay)
{
    Transacoes("CASE WHEN i = 300 THEN 'x' ELSE i END");
    auto banco = Banco();
    ASSERT_NE(banco, nullptr);
    for (const bool partes : {false, true}) {
        SCOPED_TRACE(partes);
        try {
            if (partes) {
                BancoSuite::RegistrosGrandes<RegTransacao> lidas;
                std::vector<std::int64_t> chaves;
                banco->LeTabelaInteiraEChaves(lidas, chaves, "IdBem", "", "IdBem, Data, IdTransacao");
            } else {
                std::vector<RegTransacao> lidas;
                std::vector<std::int64_t> chaves;
                banco->LeRegistrosEChaves(lidas, chaves, "IdBem", "ORDER BY IdBem, Data, IdTransacao");
            }
            ADD_FAILURE() << "read";
        } catch (const suite::ColumnFault& falha) {
            EXPECT_EQ(falha.Table(), "RegTransacao");
            EXPECT_EQ(falha.Column(), "IdBem");
        }
    }
}

// No part is read where it could not read the state that one pass would: a file in WAL mode,
// a transaction of the connection's own that wrote, a lock that another connection holds.
TEST_F(LeituraEmPartes, NothingIsReadInPartsWhereThePartsCouldSeeAnotherState)
{
    if (!VariosProcessadores())
        GTEST_SKIP() << "one processor: nothing is read in parts";
    Transacoes("i");
    auto banco = Banco();
    ASSERT_NE(banco, nullptr);
    ASSERT_TRUE(LidoEmPartes(*banco, {1, 600}));

    banco->Executa("BEGIN");
    banco->Executa("UPDATE RegTransacao SET Atributos = 1 WHERE IdTransacao = 1");
    EXPECT_FALSE(LidoEmPartes(*banco, {1, 600})) << "its own write is not the file's";
    banco->Executa("ROLLBACK");
    ASSERT_TRUE(LidoEmPartes(*banco, {1, 600}));

    const std::string caminho = (Pasta() / suite::kArquivoBanco).string();
    sqlite3* outro = nullptr;
    ASSERT_EQ(sqlite3_open(caminho.c_str(), &outro), SQLITE_OK);
    sqlite3_busy_timeout(outro, 5000);
    ASSERT_EQ(sqlite3_exec(outro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(LidoEmPartes(*banco, {1, 600})) << "another connection holds the file";
    ASSERT_EQ(sqlite3_exec(outro, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outro, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(outro);
    banco.reset();
    banco = Banco();
    ASSERT_NE(banco, nullptr);
    EXPECT_FALSE(LidoEmPartes(*banco, {1, 600})) << "WAL mode";
}

// In a request over a WAL file, the parts are read on the request's snapshot: once another
// connection has committed, a reader would see another state, and the read is made in one pass
// on the snapshot. Outside a request a WAL file is never read in parts.
TEST_F(LeituraEmPartes, AWalRequestsPartsReadItsSnapshotOrAreNotRead)
{
    if (!VariosProcessadores())
        GTEST_SKIP() << "one processor: nothing is read in parts";
    Transacoes("i");
    const std::string caminho = (Pasta() / suite::kArquivoBanco).string();
    sqlite3* outro = nullptr;
    ASSERT_EQ(sqlite3_open(caminho.c_str(), &outro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outro, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    auto banco = Banco();
    ASSERT_NE(banco, nullptr);
    EXPECT_FALSE(LidoEmPartes(*banco, {1, 600})) << "outside a request";
    {
        com::RequestScope escopo;
        EXPECT_TRUE(LidoEmPartes(*banco, {1, 600}));
        ASSERT_EQ(sqlite3_exec(outro, "INSERT INTO RegTransacao (IdTransacao, IdBem) VALUES (601, 600)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_FALSE(LidoEmPartes(*banco, {1, 600})) << "a commit after the request's snapshot";
        EXPECT_EQ(banco->Escalar("SELECT count(*) FROM RegTransacao", -1), 600);
        EXPECT_FALSE(escopo.DataChanged());
    }
    {
        com::RequestScope escopo;
        EXPECT_TRUE(LidoEmPartes(*banco, {1, 600})) << "the next request's snapshot";
        EXPECT_EQ(banco->Escalar("SELECT count(*) FROM RegTransacao", -1), 601);
    }
    sqlite3_close(outro);
}

// A read is made in parts only when its rows, counted by the first part's connection, fill
// two parts at least.
TEST_F(LeituraEmPartes, RowsForFewerThanTwoPartsAreReadInOnePass)
{
    if (!VariosProcessadores())
        GTEST_SKIP() << "one processor: nothing is read in parts";
    Transacoes("i % 97 + 1");
    auto banco = Banco();
    ASSERT_NE(banco, nullptr);
    for (const auto& [porParte, emPartes] : std::vector<std::pair<std::size_t, bool>>{{300, true}, {301, false}}) {
        SCOPED_TRACE(porParte);
        BancoSuite::FixaLinhasPorParte(porParte);
        EXPECT_EQ(LidoEmPartes(*banco, {1, 97}), emPartes);
        BancoSuite::RegistrosGrandes<RegTransacao> lidas;
        banco->LeTabelaInteira(lidas, "IdBem", "", "IdBem, Data, IdTransacao");
        EXPECT_EQ(lidas.size(), 600u);
    }
}

// The stand-ins' whole-table reads answer the same in parts as in one pass: the transaction
// summaries with their complements, and the asset list with its texts.
TEST_F(LeituraEmPartes, TheStandInsAnswerTheSameInPartsAsInOnePass)
{
    Transacoes("i % 150 + 1");
    Sql("INSERT INTO ComplementoResumo (IdTransacao, ValorEmIndice, DepreciacaoAcumuladaEmIndice, DepreciacaoMes, Grupo) "
        "SELECT IdTransacao, IdTransacao * 3, IdTransacao * 5, 7, IdTransacao % 4 FROM RegTransacao "
        "WHERE IdTransacao % 3 = 0");
    Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
        "INSERT INTO RegBem (IdBem, CodBem, Descricao, Quantidade, Filial) "
        "SELECT i, printf('B%05d', i), 'Máquina nº ' || i, i / 2.0, i % 3 + 1 FROM n");
    Sql("INSERT INTO ComplementoListaBem (IdBem, Valor2, ValorIndice1) SELECT IdBem, IdBem * 11, 13 FROM RegBem "
        "WHERE IdBem % 2 = 0");

    struct Respostas {
        std::vector<unsigned char> resumos;
        std::vector<RegBemCompleto> lista;
    };
    auto le = [&] {
        Respostas r;
        auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
        DWORD n = 0;
        RegTransacaoCompleto* resumos = nullptr;
        EXPECT_EQ(transacoes->LeResumos(&n, &resumos), S_OK);
        EXPECT_EQ(n, 600u);
        const auto* bytes = reinterpret_cast<const unsigned char*>(resumos);
        r.resumos.assign(bytes, bytes + n * sizeof(RegTransacaoCompleto));
        CoTaskMemFree(resumos);
        auto bens = Aberto<IBens>(CLSID_Bens);
        EXPECT_EQ(bens->QuantidadeLista(&n), S_OK);
        EXPECT_EQ(n, 150u);
        r.lista.resize(n);
        EXPECT_EQ(bens->LeLista(n, r.lista.data()), S_OK);
        return r;
    };
    const Respostas emPartes = le();
    // A new version of the data, read again in one pass.
    BancoSuite::FixaLinhasPorParte(1000000);
    Sql("UPDATE RegTransacao SET Atributos = Atributos");
    Sql("UPDATE RegBem SET Filial = Filial");
    const Respostas umaVez = le();
    EXPECT_EQ(emPartes.resumos, umaVez.resumos);
    ASSERT_EQ(emPartes.lista.size(), umaVez.lista.size());
    for (std::size_t k = 0; k < umaVez.lista.size(); ++k)
        ASSERT_EQ(std::memcmp(&emPartes.lista[k], &umaVez.lista[k], sizeof(RegBemCompleto)), 0) << "asset " << k;
    // What was read is the data: the complement of transaction 3, the text of asset 2.
    RegTransacaoCompleto terceiro;
    std::memcpy(&terceiro, umaVez.resumos.data() + 2 * sizeof terceiro, sizeof terceiro);
    // (Fields of packed records, read by value.)
    const DWORD id = terceiro.IdTransacao;
    const std::int64_t emIndice = terceiro.ValorEmIndice.int64;
    const DWORD grupo = terceiro.Grupo;
    const DWORD bem = umaVez.lista[1].IdBem;
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(emIndice, 9);
    EXPECT_EQ(grupo, 3u);
    EXPECT_EQ(bem, 2u);
}

}   // namespace
}   // namespace qk::test
