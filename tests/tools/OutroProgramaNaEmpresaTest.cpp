// Another program writing to or locking a company while a real report server prints one of
// its reports through the client: a generated company whose tables the report reads in parts
// (the servers' fewest rows of a part lowered for it), the writer or locker a connection of
// this test process (the server is a process of its own).
#include "platform/win/Hooks.h"
#include "tests/support/ProgramasServidores.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qk::test::ExecutaPrograma;

const std::string kClienteOutro = QK_RELATORIO;
const std::string kSemeiaOutro = QK_SEED_DEMO;
const std::string kGeradorOutro = QK_ZTCPGERADORS;
const std::string kFormulasOutro = QK_ZTCPFORMULASS;

// More assets than two parts of a read in parts hold, at the fewest rows of a part the servers
// are given (QK_LINHAS_POR_PARTE): the asset list, the transactions and a month's values are
// read in parts, and the transactions in ranges, as in a company of some 100,000 assets at the
// servers' own 25,000.
constexpr const char* kBensDaEmpresaWal = "3000";
constexpr const char* kLinhasPorParte = "250";

// The issue a user met: one transaction that changes both what the listing reads whole at its
// start (the descriptions) and what it reads asset by asset as it prints (the month's values).
constexpr const char* kCommitDuplo =
    "BEGIN; UPDATE RegValoresCalculados SET Var1070 = Var1070 + 10000 WHERE Mes = 2124; "
    "UPDATE RegBem SET Descricao = Descricao || ' NEW'; COMMIT;";

// The listing of every asset with its transactions (report 2), and one transaction that
// changes what it reads whole at its start (the descriptions) and what it reads in ranges of
// assets as it prints (the transactions).
constexpr const char* kListagem = "CP0002Bens.pedido";
constexpr const char* kCommitTransacoes =
    "BEGIN; UPDATE RegTransacao SET Montantes_0 = Montantes_0 + 10000; "
    "UPDATE RegBem SET Descricao = Descricao || ' NEW'; COMMIT;";

struct Impressao {
    int codigo = -1;
    std::string relatorio;   // emission date and time masked
    std::string erros;
};

std::string SemDataDeEmissao(const std::string& latin1)
{
    static const std::regex emissao("Emiss\xe3o: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d");
    return std::regex_replace(latin1, emissao, "Emiss\xe3o: dd/mm/aaaa hh:mm");
}

void ExecutaSql(const std::filesystem::path& banco, const std::string& sql)
{
    sqlite3* conexao = nullptr;
    ASSERT_EQ(sqlite3_open(banco.c_str(), &conexao), SQLITE_OK);
    sqlite3_busy_timeout(conexao, 30000);
    char* erro = nullptr;
    EXPECT_EQ(sqlite3_exec(conexao, sql.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    sqlite3_free(erro);
    sqlite3_close(conexao);
}

// A generated company seeded once for the suite (the seed takes most of a test's time); each
// case puts a copy of it in place, in WAL or rollback-journal mode, before its report, with
// no report server running.
class OutroProgramaNaEmpresa : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ambiente_ = std::make_unique<Ambiente>();
        const auto dados = ambiente_->pasta.path() / "dados";
        std::filesystem::create_directories(dados);
        std::filesystem::create_directories(ambiente_->pasta.path() / "relatorios");
        ASSERT_EQ(ExecutaPrograma(kSemeiaOutro,
                                  {dados.string(), "--relatorios", (ambiente_->pasta.path() / "relatorios").string(),
                                   "--bens", kBensDaEmpresaWal},
                                  180s),
                  0);
        ASSERT_EQ(ExecutaPrograma(kGeradorOutro, {"-RegServer"}), 0);
        ASSERT_EQ(ExecutaPrograma(kFormulasOutro, {"-RegServer"}), 0);
        std::filesystem::copy_file(dados / "suite.db", ambiente_->pasta.path() / "semeado.db");
    }
    static void TearDownTestSuite()
    {
        antesWal_.reset();
        ambiente_.reset();
    }

    static std::filesystem::path Banco() { return ambiente_->pasta.path() / "dados" / "suite.db"; }

    // The seeded company back in place as a new file, in `modo` (WAL, DELETE), optionally
    // with `sql` committed, and no report server left that read another.
    static void Restaura(const std::string& modo, const std::string& sql = {})
    {
        qk::test::EncerraServidores(kGeradorOutro, "QK_RUNTIME_DIR=" + ambiente_->gerador.runtime());
        for (const char* sufixo : {"-wal", "-shm", "-journal"})
            std::filesystem::remove(Banco().string() + sufixo);
        const auto novo = Banco().string() + ".novo";
        std::filesystem::copy_file(ambiente_->pasta.path() / "semeado.db", novo,
                                   std::filesystem::copy_options::overwrite_existing);
        ExecutaSql(novo, "PRAGMA journal_mode=" + modo + ";" + sql);
        std::filesystem::rename(novo, Banco());
    }

    // Report 8 of the company (every asset of the chart with its month's values), or the
    // request file given, through the client.
    static Impressao Imprime(const char* pedido = "CP0008PlanoBens.pedido")
    {
        const auto pasta = ambiente_->pasta.path();
        Impressao impressao;
        impressao.codigo = ExecutaPrograma(kClienteOutro,
                                           {(pasta / "relatorios" / pedido).string(), "-o",
                                            (pasta / "relatorio.txt").string()},
                                           240s, {pasta / "saida.txt", pasta / "erros.txt"});
        if (std::filesystem::exists(pasta / "relatorio.txt")) {
            impressao.relatorio = SemDataDeEmissao(qk::test::ReadFile(pasta / "relatorio.txt"));
            std::filesystem::remove(pasta / "relatorio.txt");
        }
        impressao.erros = qk::test::ReadFile(pasta / "erros.txt");
        return impressao;
    }

    // The report printed while `outro` runs on a thread of its own (the other program), which
    // is told through `fim` that the client has ended.
    template <class Outro>
    static Impressao ImprimeDurante(Outro&& outro, const char* pedido = "CP0008PlanoBens.pedido")
    {
        std::atomic<bool> fim{false};
        std::thread outroPrograma([&] { outro(fim); });
        Impressao impressao = Imprime(pedido);
        fim = true;
        outroPrograma.join();
        return impressao;
    }

    // The WAL company's report before any commit, printed once for the suite, with how long it
    // took.
    static const Impressao& AntesWal(std::chrono::steady_clock::duration* duracao = nullptr)
    {
        if (!antesWal_) {
            Restaura("WAL");
            const auto inicio = std::chrono::steady_clock::now();
            antesWal_ = Imprime();
            duracaoAntes_ = std::chrono::steady_clock::now() - inicio;
        }
        if (duracao)
            *duracao = duracaoAntes_;
        return *antesWal_;
    }

    struct Ambiente {
        Ambiente()
        {
            setenv("QK_GERADOR_IDLE_MS", "60000", 1);
            setenv("QK_LINHAS_POR_PARTE", kLinhasPorParte, 1);
        }
        ~Ambiente()
        {
            qk::test::EncerraServidores(kFormulasOutro, "QK_RUNTIME_DIR=" + gerador.runtime());
            unsetenv("QK_GERADOR_IDLE_MS");
            unsetenv("QK_LINHAS_POR_PARTE");
        }
        qk::test::AmbienteServidor gerador{kGeradorOutro};
        qk::test::TempDir pasta;
    };
    static inline std::unique_ptr<Ambiente> ambiente_;
    static inline std::optional<Impressao> antesWal_;
    static inline std::chrono::steady_clock::duration duracaoAntes_{};
};

// The same, each a ctest test of its own (a process that seeds its own company): the cases of
// a rollback-journal company's listing, and the switch of its journal mode, which prints the
// listing at several moments.
class OutroProgramaNaListagem : public OutroProgramaNaEmpresa {};
class TrocaDeModoNaListagem : public OutroProgramaNaEmpresa {};

// A printout's whole lines (each ended by its '\n').
std::vector<std::string> LinhasInteiras(const std::string& texto)
{
    std::vector<std::string> todas;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = texto.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
        todas.push_back(texto.substr(inicio, fim - inicio));
    return todas;
}

// Lines of `durante` that differ from both reports, where those two differ from each other.
std::size_t LinhasMisturadas(const std::string& antes, const std::string& depois, const std::string& durante)
{
    const auto a = LinhasInteiras(antes), d = LinhasInteiras(depois), x = LinhasInteiras(durante);
    std::size_t misturadas = 0;
    for (std::size_t i = 0; i < std::min({a.size(), d.size(), x.size()}); ++i)
        misturadas += a[i] != d[i] && x[i] != a[i] && x[i] != d[i];
    return misturadas;
}

// Of the lines where the reports before and after differ, how many `durante` takes from each:
// "a before, d after".
std::string LinhasDeCadaEstado(const std::string& antes, const std::string& depois, const std::string& durante)
{
    const auto a = LinhasInteiras(antes), d = LinhasInteiras(depois), x = LinhasInteiras(durante);
    std::size_t deAntes = 0, deDepois = 0;
    for (std::size_t i = 0; i < std::min({a.size(), d.size(), x.size()}); ++i) {
        deAntes += a[i] != d[i] && x[i] == a[i];
        deDepois += a[i] != d[i] && x[i] == d[i];
    }
    return std::to_string(deAntes) + " before, " + std::to_string(deDepois) + " after";
}

// One commit of another program into a WAL company at several moments of the report: the
// report is the company's before the commit or after it, whole, and ends printed.
TEST_F(OutroProgramaNaEmpresa, WalCompanyCommitAtSeveralMomentsPrintsTheStateBeforeOrAfterWhole)
{
    std::chrono::steady_clock::duration duracao{};
    const Impressao& antes = AntesWal(&duracao);
    ASSERT_EQ(antes.codigo, 0) << antes.erros;
    Restaura("WAL", kCommitDuplo);
    const Impressao depois = Imprime();
    ASSERT_EQ(depois.codigo, 0) << depois.erros;
    ASSERT_NE(antes.relatorio, depois.relatorio);

    for (const int porcento : {25, 65}) {
        SCOPED_TRACE("commit at " + std::to_string(porcento) + "% of the report");
        Restaura("WAL");
        const Impressao durante = ImprimeDurante([&](std::atomic<bool>&) {
            std::this_thread::sleep_for(duracao * porcento / 100);
            ExecutaSql(Banco(), kCommitDuplo);
        });
        EXPECT_EQ(durante.codigo, 0) << durante.erros;
        EXPECT_TRUE(durante.relatorio == antes.relatorio || durante.relatorio == depois.relatorio)
            << LinhasMisturadas(antes.relatorio, depois.relatorio, durante.relatorio)
            << " lines are neither the report before nor after the commit";
    }
}

// Another program commits one row every 10 ms, checkpointing each commit into the file, while
// a WAL company's report prints: the report reads one snapshot, needs no second run, and is
// the company's as it was when it began (the rows written are none of the report's).
TEST_F(OutroProgramaNaEmpresa, WalCompanyUnderASteadyWriterPrintsOnceWhatItFoundAtItsStart)
{
    const Impressao& antes = AntesWal();
    ASSERT_EQ(antes.codigo, 0) << antes.erros;

    Restaura("WAL");
    int commits = 0;
    const Impressao durante = ImprimeDurante([&](std::atomic<bool>& fim) {
        sqlite3* escritor = nullptr;
        ASSERT_EQ(sqlite3_open(Banco().c_str(), &escritor), SQLITE_OK);
        sqlite3_busy_timeout(escritor, 5000);
        sqlite3_exec(escritor, "PRAGMA wal_autocheckpoint = 1", nullptr, nullptr, nullptr);
        // Bounded: a report that hangs is ended by the client's own limit.
        for (int i = 0; !fim && i < 30000; ++i) {
            if (sqlite3_exec(escritor,
                             "UPDATE RegValoresCalculados SET Var1070 = Var1070 + 1 WHERE rowid = "
                             "(SELECT rowid FROM RegValoresCalculados WHERE Mes = "
                             "(SELECT min(Mes) FROM RegValoresCalculados) LIMIT 1)",
                             nullptr, nullptr, nullptr) == SQLITE_OK)
                ++commits;
            std::this_thread::sleep_for(10ms);
        }
        sqlite3_close(escritor);
    });
    EXPECT_GT(commits, 10);
    EXPECT_EQ(durante.codigo, 0) << durante.erros;
    EXPECT_TRUE(durante.relatorio == antes.relatorio);
}

// Where two texts first differ, with a few bytes of each from there.
std::string PrimeiraDiferenca(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return std::to_string(i) + ": '" + a.substr(i, 60) + "' / '" + b.substr(i, 60) + "'";
}

// The report printed by a server that runs on one processor (it reads each table in one pass
// on its own connection), started by the client for it.
Impressao ImprimeNumProcessador(const std::function<Impressao()>& imprime)
{
    cpu_set_t antes;
    CPU_ZERO(&antes);
    if (::sched_getaffinity(0, sizeof antes, &antes) != 0 || CPU_COUNT(&antes) < 2)
        return imprime();
    int primeiro = 0;
    while (!CPU_ISSET(primeiro, &antes))
        ++primeiro;
    cpu_set_t um;
    CPU_ZERO(&um);
    CPU_SET(primeiro, &um);
    ::sched_setaffinity(0, sizeof um, &um);
    Impressao impressao = imprime();
    ::sched_setaffinity(0, sizeof antes, &antes);
    return impressao;
}

// The listing of every asset with its transactions (report 2) of a rollback-journal company:
// its server reads the transactions in ranges of assets while it prints, on connections of
// its own. The report is the one a server on one processor prints (which reads each table in
// one pass) and the one the same server prints again from the table it then keeps; a commit
// of another program while it prints, changing the transactions and the descriptions at once,
// gives the report before the commit or after it, whole.
TEST_F(OutroProgramaNaListagem, AListingWhoseTransactionsAreReadAsItPrintsIsOneStateOfTheCompany)
{
    Restaura("DELETE");
    const Impressao numProcessador = ImprimeNumProcessador([&] { return Imprime(kListagem); });
    ASSERT_EQ(numProcessador.codigo, 0) << numProcessador.erros;
    Restaura("DELETE");
    const auto inicio = std::chrono::steady_clock::now();
    const Impressao antes = Imprime(kListagem);
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    ASSERT_EQ(antes.codigo, 0) << antes.erros;
    EXPECT_TRUE(antes.relatorio == numProcessador.relatorio)
        << "first difference at byte " << PrimeiraDiferenca(numProcessador.relatorio, antes.relatorio);
    const Impressao outraVez = Imprime(kListagem);
    EXPECT_EQ(outraVez.codigo, 0) << outraVez.erros;
    EXPECT_TRUE(outraVez.relatorio == antes.relatorio) << "the kept table prints another report";
    Restaura("DELETE", kCommitTransacoes);
    const Impressao depois = Imprime(kListagem);
    ASSERT_EQ(depois.codigo, 0) << depois.erros;
    ASSERT_NE(antes.relatorio, depois.relatorio);

    for (const int porcento : {45, 75}) {
        SCOPED_TRACE("commit at " + std::to_string(porcento) + "% of the report");
        Restaura("DELETE");
        const Impressao durante = ImprimeDurante(
            [&](std::atomic<bool>&) {
                std::this_thread::sleep_for(duracao * porcento / 100);
                ExecutaSql(Banco(), kCommitTransacoes);
            },
            kListagem);
        EXPECT_EQ(durante.codigo, 0) << durante.erros;
        EXPECT_TRUE(durante.relatorio == antes.relatorio || durante.relatorio == depois.relatorio)
            << LinhasMisturadas(antes.relatorio, depois.relatorio, durante.relatorio)
            << " lines are neither the report before nor after the commit";
    }
}

// Another program puts the rollback-journal company into WAL mode and commits a change to the
// descriptions and the transactions while its listing prints: a change of journal mode is a
// change of the file like any other, and the report is one state of the company (before or
// after), printed again for it, or refused as changed; never the descriptions read before the
// switch beside the transactions read after it. The other program switches and commits in
// exclusive locking mode, so that no connection reads between the two (it finds the file as
// it was, or switched and committed): the moment of the switch is the moment given.
TEST_F(TrocaDeModoNaListagem, ACompanySwitchedToWalWhileItsListingPrintsIsOneStateOfIt)
{
    Restaura("DELETE");
    const auto inicio = std::chrono::steady_clock::now();
    const Impressao antes = Imprime(kListagem);
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    ASSERT_EQ(antes.codigo, 0) << antes.erros;
    Restaura("WAL", kCommitTransacoes);
    const Impressao depois = Imprime(kListagem);
    ASSERT_EQ(depois.codigo, 0) << depois.erros;
    ASSERT_NE(antes.relatorio, depois.relatorio);

    const std::string alterados = qk::platform::Latin1ToUtf8(
        "Os dados da empresa foram alterados durante a emiss\xe3o: o relat\xf3rio n\xe3o foi emitido.");
    for (const int porcento : {30, 50, 70, 90}) {
        SCOPED_TRACE("switched at " + std::to_string(porcento) + "% of the report");
        Restaura("DELETE");
        const Impressao durante = ImprimeDurante(
            [&](std::atomic<bool>&) {
                std::this_thread::sleep_for(duracao * porcento / 100);
                ExecutaSql(Banco(), std::string("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT; "
                                                "PRAGMA journal_mode = WAL; ") +
                                        kCommitTransacoes);
            },
            kListagem);
        if (durante.codigo == 1) {
            EXPECT_NE(durante.erros.find(alterados), std::string::npos) << durante.erros;
            continue;
        }
        EXPECT_EQ(durante.codigo, 0) << durante.erros;
        EXPECT_TRUE(durante.relatorio == antes.relatorio || durante.relatorio == depois.relatorio)
            << "the lines that differ between the reports before and after the switch: "
            << LinhasDeCadaEstado(antes.relatorio, depois.relatorio, durante.relatorio) << ", "
            << LinhasMisturadas(antes.relatorio, depois.relatorio, durante.relatorio) << " neither";
    }
}

// Whether a process other than this one holds a shared lock on the rollback-journal database
// file open as `descritor` (SQLite's: a read lock on the 510 bytes past the pending byte,
// 0x40000000, held while a connection reads). Asked without a lock of this process's own.
bool OutroLeitorNoArquivo(int descritor)
{
    struct flock trava {};
    trava.l_type = F_WRLCK;
    trava.l_whence = SEEK_SET;
    trava.l_start = 0x40000002;
    trava.l_len = 510;
    return ::fcntl(descritor, F_GETLK, &trava) == 0 && trava.l_type != F_UNLCK;
}

// Another program takes a train of short locks, each one released before a statement's wait
// for it ends, from the report's first read on: the request waits for locks no longer in all
// than for one, and ends as a lock held past that wait ends it (the data are busy), while the
// train still runs. (Before, it waited through the whole train and printed.) Between two locks
// the other program waits until the report has read again (its statement got its lock), 150
// ms at most, so that the report goes on by one read per lock however fast the machine prints
// it: a report of a small company is not done in the train's first pauses.
TEST_F(OutroProgramaNaListagem, ATrainOfShortLocksEndsTheReportAsBusyOnceItsWaitsAddUp)
{
    Restaura("DELETE");
    // Open before the train and closed after its connection: closing a descriptor of the file
    // lets go of every lock this process holds on it.
    const int arquivo = ::open(Banco().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(arquivo, 0);
    const auto lendo = [&](std::chrono::milliseconds limite, std::atomic<bool>& fim) {
        const auto ate = std::chrono::steady_clock::now() + limite;
        while (!fim && !OutroLeitorNoArquivo(arquivo) && std::chrono::steady_clock::now() < ate)
            std::this_thread::sleep_for(200us);
    };
    std::atomic<bool> tremAndando{false};
    const Impressao durante = ImprimeDurante([&](std::atomic<bool>& fim) {
        sqlite3* outra = nullptr;
        ASSERT_EQ(sqlite3_open(Banco().c_str(), &outra), SQLITE_OK);
        sqlite3_busy_timeout(outra, 30000);
        lendo(120s, fim);   // the report's first read
        tremAndando = true;
        // Twenty locks of 1.5 s: each is outlasted by a statement's own wait.
        for (int i = 0; i < 20 && !fim; ++i) {
            ASSERT_EQ(sqlite3_exec(outra, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            for (int k = 0; k < 15 && !fim; ++k)
                std::this_thread::sleep_for(100ms);
            ASSERT_EQ(sqlite3_exec(outra, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
            lendo(150ms, fim);
        }
        if (!fim)
            tremAndando = false;   // the train ended before the report did
        sqlite3_close(outra);
    });
    ::close(arquivo);
    EXPECT_EQ(durante.codigo, 1) << durante.erros;
    EXPECT_NE(durante.erros.find(qk::platform::Latin1ToUtf8("Os dados da empresa DEMO est\xe3o ocupados (bloqueados por "
                                                            "outro programa).")),
              std::string::npos)
        << durante.erros;
    EXPECT_TRUE(tremAndando) << "the report waited through the whole train of locks";
}

}   // namespace
