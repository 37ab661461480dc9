// The statements of the stand-ins that a report runs once per record (an asset, a movement
// item, a transaction, an account of a listing) find their rows through an index or the key:
// a pass over a whole table at each record makes the report grow with the square of the
// company. The table below holds every such statement; the demo's requests, printed over a
// generated company with every statement counted as it runs, prove that none is missing from
// it, and the query plan of each statement of the table may scan no whole table.
#include "RequisicaoTeste.h"

#include "ZTCPFormulasS/ZTCPFormulas.h"
#include "suite/RecordTables.h"
#include "tests/support/ProgramasServidores.h"
#include "tools/cliente/ClienteRelatorio.h"
#include "tools/cliente/PedidoRelatorio.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace qk::test {
namespace {

// A statement run once per record, what one run looks for and, for one that wants every row
// of a table (a few rows that describe the company), that table: its plan may scan it.
struct ConsultaPorRegistro {
    const char* sql;
    const char* busca;
    const char* tabelaInteira = nullptr;
};

const ConsultaPorRegistro kConsultasPorRegistro[] = {
    // Assets.
    {"SELECT * FROM RegBem WHERE IdBem = ?", "an asset by id"},
    {"SELECT * FROM RegEspecie WHERE CodigoEspecie = ?", "a species by code"},
    {"SELECT IdBem FROM RegBem WHERE CodBem = ? ORDER BY Adicao, IdBem LIMIT 1",
     "the asset of a code, the record of its lowest addition (a movement item's asset)"},
    {"SELECT * FROM RegTextoBem WHERE ChaveBem = ? ORDER BY Ordem", "an asset's texts"},
    {"SELECT count(*) FROM BemSemCiap WHERE IdBem = ?", "whether an asset has no CIAP"},
    {"SELECT * FROM Registro144 WHERE IdBem = ? AND Mes = ?", "an asset's record 144 of a month"},
    // Transactions and calculated values.
    {"SELECT * FROM RegTransacao WHERE IdTransacao = ?", "a transaction by id"},
    {"SELECT * FROM RegTransacao WHERE IdBem = ? ORDER BY Data, IdTransacao", "an asset's transactions"},
    {"SELECT * FROM RegValoresCalculados WHERE IdBem = ? AND Mes = ?", "an asset's values of a month"},
    {"SELECT * FROM RegCalculoMensal WHERE ContaPatrimonial = ? AND Mes BETWEEN ? AND ? "
     "ORDER BY ContaGerencial, Filial, Mes",
     "an account's cells of the calculation file over a range of months"},
    {"SELECT IdMovimento FROM RegMovimentoBem WHERE Mes BETWEEN ? AND ? ORDER BY Mes, IdBem, IdMovimento",
     "the special-rate movements of a range of months"},
    // Charts, plants and locations, branches.
    {"SELECT * FROM RegContaPlano WHERE Plano = ? AND Id = ?", "an account of a chart by id"},
    {"SELECT Id FROM RegContaPlano WHERE Plano = ? AND Classificacao = ? ORDER BY Id LIMIT 1",
     "an account of a chart by its classification"},
    {"SELECT * FROM RegContaParalela WHERE Plano = ? AND IdConta = ?", "a parallel account"},
    {"SELECT * FROM ItemPlantaLocal WHERE Tipo = ? AND Numero = ?", "a plant or location by number"},
    {"SELECT Filial FROM RegFilial ORDER BY Filial", "every branch, when the user has no choice of branches kept",
     "RegFilial"},
    // Accounting integration: report 39 reads a link's entries for each asset entry it posts
    // (a generated company has an entry per asset bought).
    {"SELECT * FROM RegEntradaIntegracao WHERE Codigo = ? ORDER BY Ordem", "an accounting link's entries by its code"},
    // Currency indexes.
    {"SELECT * FROM ValorIndiceMoeda WHERE Indice = ? AND Dia < ? ORDER BY Dia DESC LIMIT 1",
     "an index's last value before a day"},
    {"SELECT * FROM ValorIndiceMoeda WHERE Indice = ? AND Dia BETWEEN ? AND ? ORDER BY Dia DESC LIMIT 1",
     "an index's last value of a range of days"},
    {"SELECT * FROM ValorIndiceMoeda WHERE Indice = ? AND Dia BETWEEN ? AND ? ORDER BY Dia LIMIT 1",
     "an index's first value of a range of days"},
    {"SELECT count(*) FROM ValorIndiceMoeda WHERE Indice = ? AND Dia BETWEEN ? AND ?",
     "an index's values of a range of days"},
};

// A statement run this many times or more by one request runs once per record: the demo's
// requests run the others once, or once per branch, month or level.
constexpr std::int64_t kVezesPorRegistro = 10;

// The number of runs of each statement (by its SQL text, parameters unbound) of every
// connection opened while it lives, on any thread: the stand-ins' own and those of the read
// in parts.
class ExecucoesDeComandos {
public:
    ExecucoesDeComandos()
    {
        atual_ = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Conecta));
    }
    ~ExecucoesDeComandos()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Conecta));
        std::lock_guard trava(mutex_);
        atual_ = nullptr;
    }
    ExecucoesDeComandos(const ExecucoesDeComandos&) = delete;
    ExecucoesDeComandos& operator=(const ExecucoesDeComandos&) = delete;

    // The runs since the last call.
    std::map<std::string, std::int64_t> Toma()
    {
        std::lock_guard trava(mutex_);
        return std::exchange(execucoes_, {});
    }

    // The rows each statement gave since the last call.
    std::map<std::string, std::int64_t> TomaLinhas()
    {
        std::lock_guard trava(mutex_);
        return std::exchange(linhas_, {});
    }

private:
    static int Conecta(sqlite3* banco, char**, const sqlite3_api_routines*)
    {
        sqlite3_trace_v2(banco, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &Comeca, nullptr);
        return SQLITE_OK;
    }
    static int Comeca(unsigned evento, void*, void* comando, void*)
    {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(comando));
        std::lock_guard trava(mutex_);
        if (atual_ && sql)
            ++(evento == SQLITE_TRACE_ROW ? atual_->linhas_ : atual_->execucoes_)[sql];
        return 0;
    }

    static inline std::mutex mutex_;
    static inline ExecucoesDeComandos* atual_ = nullptr;
    std::map<std::string, std::int64_t> execucoes_;
    std::map<std::string, std::int64_t> linhas_;
};

// Whether a statement reads or writes the data: the transaction statements of the read batches
// (BEGIN, COMMIT...) and the reads of the schema that take a connection's lock run as often as
// the timing of the calls makes them.
bool LeOuGravaDados(const std::string& sql)
{
    static const std::regex kControle("^\\s*(BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE|PRAGMA)\\b", std::regex::icase);
    static const std::regex kEsquema("^SELECT count\\(\\*\\) FROM sqlite_(schema|master)$", std::regex::icase);
    return !std::regex_search(sql, kControle) && !std::regex_search(sql, kEsquema);
}

// The lines of the query plan of `sql` over the database `banco`, or the error that refused it.
std::vector<std::string> PlanoDaConsulta(sqlite3* banco, const std::string& sql)
{
    std::vector<std::string> linhas;
    sqlite3_stmt* comando = nullptr;
    if (sqlite3_prepare_v2(banco, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &comando, nullptr) != SQLITE_OK) {
        linhas.push_back(std::string("error: ") + sqlite3_errmsg(banco));
        return linhas;
    }
    while (sqlite3_step(comando) == SQLITE_ROW)
        linhas.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(comando, 3)));
    sqlite3_finalize(comando);
    return linhas;
}

// The lines of a plan that step through a whole table, or a whole index of one ("SCAN RegBem",
// "SCAN t USING COVERING INDEX ..."), other than `permitida`; a scan of a constant row reads no
// table. A statement SQLite refused is one line "error: ...".
std::vector<std::string> Varreduras(const std::vector<std::string>& plano, const char* permitida)
{
    static const std::regex kVarredura("^SCAN (?!CONSTANT ROW)");
    std::vector<std::string> varreduras;
    for (const std::string& linha : plano) {
        if (permitida && std::regex_search(linha, std::regex(std::string("^SCAN ") + permitida + "\\b")))
            continue;
        if (std::regex_search(linha, kVarredura) || linha.starts_with("error: "))
            varreduras.push_back(linha);
    }
    return varreduras;
}

std::string Juntas(const std::vector<std::string>& linhas)
{
    std::string texto;
    for (const std::string& linha : linhas)
        texto += "    " + linha + "\n";
    return texto;
}

// Each statement of the table finds what it seeks without a pass over a whole table, in a
// company database as the stand-ins' schema makes it.
TEST(ConsultasPorRegistro, NenhumaVarreUmaTabelaInteira)
{
    sqlite3* banco = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &banco), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(banco, suite::RecordTablesSql().c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    for (const ConsultaPorRegistro& consulta : kConsultasPorRegistro) {
        const std::vector<std::string> plano = PlanoDaConsulta(banco, consulta.sql);
        EXPECT_TRUE(Varreduras(plano, consulta.tabelaInteira).empty())
            << consulta.sql << "\n  (" << consulta.busca << ") scans a whole table:\n" << Juntas(plano);
    }
    sqlite3_close(banco);
}

class PedidosDaDemo : public RequisicaoTeste {
protected:
    PedidosDaDemo()
    {
        EXPECT_EQ(ExecutaPrograma(QK_SEED_DEMO, {empresa_.str(), "--bens", "500"}, std::chrono::seconds(300)), 0);
        GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\DEMO", "CP", empresa_.str());
        RegistraZTCPFormulasEmProcesso();
    }

    cliente::ResultadoPedido Imprime(const demo::LayoutDemo& layout)
    {
        WriteFile(relatorios_ / layout.nome, layout.texto());
        cliente::PedidoRelatorio pedido;
        std::istringstream texto(demo::TextoPedido(layout));
        cliente::LePedido(pedido, texto, layout.nome);
        return cliente::ExecutaPedido(*gerador_, pedido, [](std::string_view) { return true; });
    }

    TempDir empresa_;
};

// Every statement that a demo request runs once per record is in the table above (and the
// table holds no statement that no request runs): a new one is added there, and so has its
// plan checked.
TEST_F(PedidosDaDemo, CadaConsultaPorRegistroEstaNaTabela)
{
    std::set<std::string> tabela;
    for (const ConsultaPorRegistro& consulta : kConsultasPorRegistro)
        tabela.insert(consulta.sql);

    ExecucoesDeComandos execucoes;
    std::map<std::string, std::pair<std::string, std::int64_t>> porRegistro;   // by SQL: request, runs
    std::set<std::string> executadas;                                          // by any request
    for (const demo::LayoutDemo& layout : demo::kLayoutsDemo) {
        execucoes.Toma();
        const cliente::ResultadoPedido r = Imprime(layout);
        // A report with nothing to print over this company ends so.
        EXPECT_TRUE(r.situacao == cliente::Situacao::Impresso || r.situacao == cliente::Situacao::ImpressoSemArquivo)
            << layout.nome << ": " << r.mensagem;
        for (const auto& [sql, vezes] : execucoes.Toma()) {
            executadas.insert(sql);
            if (vezes >= kVezesPorRegistro && LeOuGravaDados(sql) && vezes > porRegistro[sql].second)
                porRegistro[sql] = {layout.nome, vezes};
        }
    }

    sqlite3* banco = nullptr;
    ASSERT_EQ(sqlite3_open_v2((empresa_.path() / "suite.db").c_str(), &banco, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    for (const auto& [sql, onde] : porRegistro)
        EXPECT_TRUE(tabela.contains(sql)) << onde.first << " runs " << onde.second
                                          << " times a statement that is not in the table:\n  " << sql
                                          << "\n  its plan:\n"
                                          << Juntas(PlanoDaConsulta(banco, sql));
    sqlite3_close(banco);
    // A statement of the table that no request runs any more has gone. One that a request runs
    // near the count (a look-up per species, per account) may fall under it in one run and over
    // it in the next, as the kept tables answer some of its calls: it stays in the table.
    for (const std::string& sql : tabela)
        EXPECT_TRUE(executadas.contains(sql)) << "no demo request runs:\n  " << sql;
}

// The card of one asset reads that asset's record, not the company's: over a company of 500
// assets the whole asset records it reads (the rows of the statements that read every column
// of RegBem) are a handful. Each asset the selection holds is tested against the asset list
// by its code, which its key record gives.
TEST_F(PedidosDaDemo, AFichaDeUmBemLeOsRegistrosDesseBem)
{
    const auto ficha = std::find_if(std::begin(demo::kLayoutsDemo), std::end(demo::kLayoutsDemo),
                                    [](const demo::LayoutDemo& l) { return std::string(l.nome) == "CP0019Ficha.rel"; });
    ASSERT_NE(ficha, std::end(demo::kLayoutsDemo));
    ExecucoesDeComandos execucoes;
    const cliente::ResultadoPedido r = Imprime(*ficha);
    ASSERT_EQ(r.situacao, cliente::Situacao::Impresso) << r.mensagem;
    std::int64_t registros = 0;
    std::string quais;
    for (const auto& [sql, linhas] : execucoes.TomaLinhas())
        if (sql.starts_with("SELECT * FROM RegBem ")) {
            registros += linhas;
            quais += "  " + std::to_string(linhas) + ": " + sql + "\n";
        }
    EXPECT_LE(registros, 5) << quais;
}

}   // namespace
}   // namespace qk::test
