#include "suite/BancoSuite.h"

#include "platform/com/RequestScope.h"
#include "platform/win/Hooks.h"
#include "suite/CriacaoIndices.h"
#include "suite/InstantaneoRequisicao.h"
#include "suite/TabelasGuardadas.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace qk::suite {

namespace {

// The open databases of the process by file: a stand-in that opens a company already open
// shares its connection, so that one stand-in's writes are seen by the others at once.
std::mutex g_bancosMutex;
std::map<std::string, std::weak_ptr<BancoSuite>>& Bancos()
{
    static std::map<std::string, std::weak_ptr<BancoSuite>> bancos;
    return bancos;
}

std::string Chave(const std::string& caminho)
{
    std::error_code erro;
    const auto canonico = std::filesystem::weakly_canonical(caminho, erro);
    return erro ? caminho : canonico.string();
}

// The table a statement reads or writes: the name after its first FROM, INTO or UPDATE
// (quotes and brackets taken off); empty when there is none.
std::string TabelaDoSql(std::string_view sql)
{
    auto palavra = [&](std::size_t i, std::string_view chave) {
        if (i + chave.size() > sql.size())
            return false;
        for (std::size_t k = 0; k < chave.size(); ++k)
            if (std::toupper(static_cast<unsigned char>(sql[i + k])) != chave[k])
                return false;
        const bool antes = i == 0 || std::isspace(static_cast<unsigned char>(sql[i - 1]));
        const std::size_t fim = i + chave.size();
        return antes && fim < sql.size() && std::isspace(static_cast<unsigned char>(sql[fim]));
    };
    for (std::size_t i = 0; i < sql.size(); ++i) {
        std::size_t j = std::string_view::npos;
        for (std::string_view chave : {"FROM", "INTO", "UPDATE"})
            if (palavra(i, chave))
                j = i + chave.size();
        if (j == std::string_view::npos)
            continue;
        while (j < sql.size() && std::isspace(static_cast<unsigned char>(sql[j])))
            ++j;
        std::string nome;
        for (; j < sql.size(); ++j) {
            const char c = sql[j];
            if (c == '"' || c == '[' || c == ']' || c == '`')
                continue;
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                break;
            nome += c;
        }
        return nome;
    }
    return {};
}

// A statement of `sql` failed. Unless the database refused it as breaking a constraint (an
// answer about the data, not a fault), the fault is noted for the request under way: a
// stand-in answers it with a failure that its caller may take for "not found", and the
// request must not pass what it read for the whole.
// A connection's error code and text, taken at once after the call that failed.
struct ErroSqlite {
    int codigo = SQLITE_ERROR;
    std::string texto = "sem banco";
};

// A database that cannot open a file it needs beside it (the journal of a write, the shared
// memory of a WAL file) says only "unable to open database file": when the folder cannot be
// written, that is said, with the system's reason (short: the request's message is of a fixed
// size).
std::string PastaSemGravacao(sqlite3* banco)
{
    const char* arquivo = sqlite3_db_filename(banco, "main");
    if (!arquivo || !*arquivo)
        return {};
    std::string pasta = std::filesystem::path(arquivo).parent_path().string();
    if (pasta.empty())
        pasta = ".";
    if (::access(pasta.c_str(), W_OK) == 0)
        return {};
    const int erro = errno;
    return "a pasta " + pasta + " não pode ser gravada (" + std::strerror(erro) + ")";
}

ErroSqlite ErroDe(sqlite3* banco)
{
    if (!banco)
        return {};
    // The database's text is UTF-8 (a trigger's own message may be any text); the system's
    // texts are Latin-1.
    ErroSqlite erro{sqlite3_errcode(banco), Latin1FromText(sqlite3_errmsg(banco))};
    if ((erro.codigo & 0xff) == SQLITE_CANTOPEN || (erro.codigo & 0xff) == SQLITE_READONLY)
        if (const std::string pasta = PastaSemGravacao(banco); !pasta.empty())
            erro.texto += ": " + pasta;
    return erro;
}

bool Bloqueado(int resultado)
{
    return (resultado & 0xff) == SQLITE_BUSY || (resultado & 0xff) == SQLITE_LOCKED;
}

int EsperaPorBloqueio(void*, int vezes);

// The text of column `coluna` of the current row, or "".
std::string TextoDaColuna(sqlite3_stmt* comando, int coluna)
{
    const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(comando, coluna));
    return texto ? texto : "";
}

bool MesmoNomeSql(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A name as SQL quotes it.
std::string NomeSql(const std::string& nome)
{
    std::string texto = "\"";
    for (const char c : nome)
        texto += c == '"' ? std::string("\"\"") : std::string(1, c);
    return texto + "\"";
}

// The rows of a PRAGMA, each column as text.
std::vector<std::vector<std::string>> LinhasDoPragma(sqlite3* banco, const std::string& pragma)
{
    std::vector<std::vector<std::string>> linhas;
    sqlite3_stmt* comando = nullptr;
    if (sqlite3_prepare_v2(banco, pragma.c_str(), -1, &comando, nullptr) == SQLITE_OK)
        while (sqlite3_step(comando) == SQLITE_ROW) {
            auto& linha = linhas.emplace_back();
            for (int coluna = 0; coluna < sqlite3_column_count(comando); ++coluna)
                linha.push_back(TextoDaColuna(comando, coluna));
        }
    sqlite3_finalize(comando);
    return linhas;
}

// Whether the table of `indice` has an index that answers the statements written for it: a
// whole one (not partial) whose first keys are the columns of `indice` in order, each under
// the collation the column compares with (an index on CodBem COLLATE NOCASE does not answer
// "CodBem = ?" over a column of binary collation).
bool TemIndiceQueResponde(sqlite3* banco, const IndiceConsultas& indice)
{
    std::vector<std::pair<std::string, std::string>> esperadas;   // column, collation
    for (const char* coluna : indice.colunas) {
        if (!coluna)
            break;
        const char* colacao = nullptr;
        if (sqlite3_table_column_metadata(banco, "main", indice.tabela, coluna, nullptr, &colacao, nullptr, nullptr,
                                          nullptr) != SQLITE_OK)
            return true;   // a table without the column: no statement of this index runs on it
        esperadas.emplace_back(coluna, colacao ? colacao : "BINARY");
    }
    // index_list: seq, name, unique, origin, partial; index_xinfo: seqno, cid, name, desc, coll, key.
    for (const auto& lista : LinhasDoPragma(banco, std::string("PRAGMA index_list(") + NomeSql(indice.tabela) + ")")) {
        if (lista.size() < 5 || lista[4] != "0")
            continue;
        std::size_t casadas = 0;
        for (const auto& chave : LinhasDoPragma(banco, "PRAGMA index_xinfo(" + NomeSql(lista[1]) + ")")) {
            if (casadas == esperadas.size() || chave.size() < 6 || chave[5] != "1")
                continue;
            if (!MesmoNomeSql(chave[2], esperadas[casadas].first) || !MesmoNomeSql(chave[4], esperadas[casadas].second))
                break;
            ++casadas;
        }
        if (casadas == esperadas.size())
            return true;
    }
    return false;
}

// How long the opening of a company waits for another process that is giving it its indexes
// (another server that opened the old company at the same moment: about a second at 50,000
// assets, several on a loaded machine), after which the company is read as it is.
constexpr std::chrono::milliseconds kEsperaCriacaoIndices{15000};

struct EsperaIndices {
    int descritor;
    std::chrono::steady_clock::time_point ate;
};

// The busy handler while the indexes are made: the write lock is waited for only while another
// process holds it to make them, up to the wait's end. Another program's write transaction,
// which may last, is not waited for.
int EsperaQuemCriaIndices(void* dados, int)
{
    const auto& espera = *static_cast<const EsperaIndices*>(dados);
    if (std::chrono::steady_clock::now() >= espera.ate || !OutroCriaIndices(espera.descritor))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 1;
}

// Whether the user lets this process write the file: a write bit in its mode, and the process's
// own access. Root passes access() whatever the mode: a file its owner made read-only (chmod
// a-w) is not written by a server that runs as root either.
bool GravacaoPermitida(const std::string& caminho)
{
    struct stat estado {};
    return ::stat(caminho.c_str(), &estado) == 0 && (estado.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::access(caminho.c_str(), W_OK) == 0;
}

// Gives a company's database the indexes its statements are written for when it lacks one (a
// company made before the index existed, or with an index that answers other statements), as
// long as the user lets it be written: without them a look-up made once per asset reads the
// whole table each time. The indexes are made in one write transaction, under the lock of
// kByteCriandoIndices on `descritor` (the file's). Another server that opens the company
// meanwhile waits for them, a bounded time, and finds them made; a lock held by another program
// is not waited for: the database is then read as it is. True when the file has changed by
// indexes made now (here or by the process waited for).
bool CriaIndicesQueFaltam(sqlite3* banco, const std::string& caminho, int descritor)
{
    const auto faltam = [banco] {
        for (const IndiceConsultas& indice : IndicesDasConsultas())
            if (!TemIndiceQueResponde(banco, indice))
                return true;
        return false;
    };
    if (!faltam())
        return false;
    const std::string pasta = std::filesystem::path(caminho).parent_path().string();
    if (sqlite3_db_readonly(banco, "main") != 0 || !GravacaoPermitida(caminho) ||
        ::access(pasta.empty() ? "." : pasta.c_str(), W_OK | X_OK) != 0)
        return false;
    const bool marcado = TravaCriandoIndices(descritor, F_RDLCK);
    EsperaIndices espera{descritor, std::chrono::steady_clock::now() + kEsperaCriacaoIndices};
    sqlite3_busy_handler(banco, EsperaQuemCriaIndices, &espera);
    bool mudou = false;
    bool criado = false;
    if (sqlite3_exec(banco, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        // Under the write lock the schema is the file's now: what the process waited for made.
        for (const IndiceConsultas& indice : IndicesDasConsultas()) {
            if (TemIndiceQueResponde(banco, indice))
                continue;
            // The name may be taken by the index that does not answer: the new one takes the next free.
            std::string nome = indice.nome;
            for (int n = 2;; ++n) {
                sqlite3_stmt* existe = nullptr;
                sqlite3_prepare_v2(banco, "SELECT 1 FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE", -1, &existe,
                                   nullptr);
                sqlite3_bind_text(existe, 1, nome.c_str(), -1, SQLITE_TRANSIENT);
                const bool tomado = existe && sqlite3_step(existe) == SQLITE_ROW;
                sqlite3_finalize(existe);
                if (!tomado || n > 99)
                    break;
                nome = std::string(indice.nome) + std::to_string(n);
            }
            criado = sqlite3_exec(banco, CriaIndiceSql(indice, nome).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ||
                     criado;
        }
        if (sqlite3_exec(banco, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            mudou = criado || !faltam();
        else
            sqlite3_exec(banco, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_busy_handler(banco, EsperaPorBloqueio, nullptr);
    if (marcado)
        TravaCriandoIndices(descritor, F_UNLCK);
    return mudou;
}

// The first word of a statement, in capitals.
std::string PrimeiraPalavra(std::string_view sql)
{
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i])))
        ++i;
    std::string palavra;
    for (; i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])); ++i)
        palavra += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i])));
    return palavra;
}

// Whether a statement writes the data: its first word is one of SQL's writes.
bool EscreveDados(std::string_view sql)
{
    const std::string palavra = PrimeiraPalavra(sql);
    return palavra == "INSERT" || palavra == "UPDATE" || palavra == "DELETE" || palavra == "REPLACE";
}

// Whether a statement ends a transaction by keeping its writes (a COMMIT, or the RELEASE of
// the outermost savepoint): in WAL mode, and when the cache held them, the writes reach the
// file only then, and a full disk fails there.
bool ConcluiTransacao(std::string_view sql)
{
    const std::string palavra = PrimeiraPalavra(sql);
    return palavra == "COMMIT" || palavra == "END" || palavra == "RELEASE";
}

// The tables this thread's open transaction wrote, in the order of their first write: a
// transaction's end that fails is a failed write of them. Each stand-in's call runs on one
// thread from its first write to its end.
thread_local std::vector<std::string> t_tabelasGravadas;

// Notes what a statement that ran did to the open transaction's tables.
void AnotaExecutado(sqlite3* banco, std::string_view sql)
{
    if (EscreveDados(sql)) {
        const std::string tabela = TabelaDoSql(sql);
        if (!tabela.empty() &&
            std::find(t_tabelasGravadas.begin(), t_tabelasGravadas.end(), tabela) == t_tabelasGravadas.end())
            t_tabelasGravadas.push_back(tabela);
    } else if (sqlite3_get_autocommit(banco) != 0) {
        t_tabelasGravadas.clear();
    }
}

// A lock another connection held past the wait for it is noted too: the request learns that
// the company is busy (and waits for no lock again).
[[noreturn]] void Falha(const ErroSqlite& erro, std::string_view onde)
{
    if (Bloqueado(erro.codigo))
        com::RequestScope::NoteBusy();
    std::string tabela = TabelaDoSql(onde);
    bool escrita = EscreveDados(onde);
    // The end of a transaction that kept writes: a write of the tables it wrote.
    if (tabela.empty() && ConcluiTransacao(onde) && !t_tabelasGravadas.empty()) {
        escrita = true;
        for (const std::string& gravada : t_tabelasGravadas)
            tabela += (tabela.empty() ? "" : ", ") + gravada;
    }
    if ((erro.codigo & 0xff) != SQLITE_CONSTRAINT)
        com::RequestScope::NoteFault(tabela, erro.texto, escrita);
    std::string texto(onde);
    texto += ": ";
    texto += erro.texto;
    throw ErroBanco(texto, tabela, erro.texto);
}

[[noreturn]] void Falha(sqlite3* banco, std::string_view onde)
{
    Falha(ErroDe(banco), onde);
}

// Holds a connection's own (recursive) mutex while a call and the reading of its error run:
// another thread's statement on the connection (the read batch's watcher ending its
// transaction) would otherwise put "not an error" in place of the failure's text.
class TravaConexao {
public:
    explicit TravaConexao(sqlite3* banco) : trava_(sqlite3_db_mutex(banco)) { sqlite3_mutex_enter(trava_); }
    ~TravaConexao() { sqlite3_mutex_leave(trava_); }
    TravaConexao(const TravaConexao&) = delete;
    TravaConexao& operator=(const TravaConexao&) = delete;

private:
    sqlite3_mutex* trava_;
};

// Whether a statement only reads and may run inside the connection's read batch: a query
// (SELECT or WITH) that writes nothing. Transaction control, PRAGMA, ATTACH and the like
// never run inside it.
bool SoLeitura(sqlite3_stmt* comando, std::string_view sql)
{
    if (!sqlite3_stmt_readonly(comando))
        return false;
    std::size_t i = 0;
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '('))
        ++i;
    auto comeca = [&](std::string_view palavra) {
        if (sql.size() - i < palavra.size())
            return false;
        for (std::size_t k = 0; k < palavra.size(); ++k)
            if (std::toupper(static_cast<unsigned char>(sql[i + k])) != palavra[k])
                return false;
        return true;
    };
    return comeca("SELECT") || comeca("WITH");
}

}   // namespace

// ---- Statements kept prepared ---------------------------------------------------------

// A prepared statement with what was worked out about its rows.
struct ComandoPreparado {
    explicit ComandoPreparado(sqlite3_stmt* c, std::string_view texto)
        : comando(c), sql(texto), leitura(SoLeitura(c, texto))
    {
    }
    ~ComandoPreparado() { sqlite3_finalize(comando); }
    ComandoPreparado(const ComandoPreparado&) = delete;
    ComandoPreparado& operator=(const ComandoPreparado&) = delete;

    sqlite3_stmt* comando = nullptr;
    std::string sql;
    bool leitura = false;   // may run inside the read batch (SoLeitura)
    // The record builder of the last table read through the statement, with the column names
    // it was made for (a statement prepared again after a schema change may have others) and
    // the number of times SQLite had prepared it again then: while that number stays, so do
    // the names, and they need not be compared at each query.
    const RecordTable* tabela = nullptr;
    NeededColumns necessarias = NeededColumns::Selected;
    std::vector<std::string> colunas;
    int repreparacoes = -1;
    std::optional<RecordBuilder> construtor;
    // In a request, a statement run outside the read batch: the file's version before it ran
    // (checked again once it has run, GuardaComandos::Devolve).
    bool foraDoLote = false;
    std::uint64_t versaoAntes = 0;
    std::uint64_t marcaAntes = 0;   // a write to a WAL file: the log's state before it (MarcaDoLog)
};

// The free prepared statements of one connection, by SQL, and the connection's read batch.
//
// Statements kept: bounded, since SQL texts that differ by their values instead of their
// parameters would otherwise pile up.
//
// The read batch: a report asks the stand-ins for a few records per asset, one statement
// each, and in autocommit mode every statement takes and drops the file's shared lock and
// checks the header and the journal again (about six system calls, most of a one-row read).
// So consecutive queries run inside one read transaction of ours (BEGIN ... COMMIT), which
// keeps the shared lock and the page cache between them. It is short-lived, since a shared
// lock held keeps every other connection's writes waiting: it ends once no statement of the
// connection has run for kOcioso (a thread of its own watches for that), after kFatia at the
// latest, and before any statement that writes or controls transactions, so that writes are
// committed as they were without it. In rollback-journal mode (the companies' files) another
// connection's commit waits for the batch to end, so whatever it committed before a call is
// read by that call, as without the batch.
//
// A client's request (com::RequestScope) reads one state of the company or learns that it
// did not. In rollback-journal mode the batch stays short, as above, so that writers wait no
// longer than without a request; each batch the request reads through, and each statement
// it runs outside one, notes the file's version in the request, which then knows whether a
// commit came between two of its reads. A WAL file (where readers do not hold writers up)
// keeps one read transaction, a snapshot, from the request's first read to its end or to a
// write of its own; the request notes the state each snapshot reads (IniciaInstantaneo), the
// same for every connection to the file at the same commit, so that a snapshot of another
// connection, or a later one, at another commit is a change of the request's data.
class GuardaComandos : public std::enable_shared_from_this<GuardaComandos> {
public:
    static constexpr std::size_t kPorTexto = 4;
    static constexpr std::size_t kTextos = 512;
    static constexpr std::chrono::milliseconds kOcioso{2};
    static constexpr std::chrono::milliseconds kFatia{50};

    GuardaComandos(sqlite3* banco, std::shared_ptr<DescritoresArquivo> descritores, std::string caminho)
        : banco_(banco), descritores_(std::move(descritores)), arquivo_(descritores_ ? descritores_->banco : -1),
          caminho_(std::move(caminho))
    {
    }
    ~GuardaComandos() { Fecha(); }
    GuardaComandos(const GuardaComandos&) = delete;
    GuardaComandos& operator=(const GuardaComandos&) = delete;

    std::unique_ptr<ComandoPreparado> Toma(std::string_view sql)
    {
        std::lock_guard trava(mutex_);
        auto it = livres_.find(sql);
        if (it == livres_.end() || it->second.empty())
            return nullptr;
        auto comando = std::move(it->second.back());
        it->second.pop_back();
        return comando;
    }

    // A Consulta of `comando` starts: a query joins the read batch (opening one when the
    // connection is not in a transaction), anything else ends the batch first.
    void Inicia(ComandoPreparado& comando)
    {
        std::lock_guard trava(lote_);
        const auto agora = std::chrono::steady_clock::now();
        if (comando.leitura) {
            if (aberto_ && !instantaneo_ && agora - inicio_ >= kFatia)
                TerminaLote();
            if (!aberto_ && !encerrado_ && escritas_ == 0 && sqlite3_get_autocommit(banco_))
                AbreLote(agora);
        } else {
            if (aberto_)
                TerminaLote();
            ++escritas_;
        }
        ++consultas_;
        comando.foraDoLote = false;
        if (com::RequestScope::Serial() == 0)
            return;
        if (aberto_) {
            NotaLote();
        } else {
            comando.foraDoLote = true;
            comando.versaoAntes = LeVersao(arquivo_);
            if (comando.leitura)
                com::RequestScope::NoteVersion(caminho_, VersaoNotada(arquivo_));
            else if (comando.versaoAntes == 0 && EmWal(arquivo_))
                comando.marcaAntes = MarcaDoLog(caminho_, descritores_.get());
        }
    }

    // Takes back a statement whose Consulta ended: reset (which ends its read) and cleared.
    void Devolve(std::unique_ptr<ComandoPreparado> comando)
    {
        sqlite3_reset(comando->comando);
        sqlite3_clear_bindings(comando->comando);
        const bool leitura = comando->leitura;
        if (comando->foraDoLote) {
            // Run (and, for a write, committed) outside a batch: the version now tells whether
            // another commit came while it ran.
            const std::uint64_t depois = LeVersao(arquivo_);
            if (leitura) {
                com::RequestScope::NoteVersion(caminho_, VersaoNotada(arquivo_));
            } else if (comando->versaoAntes == 0 && EmWal(arquivo_)) {
                // In WAL mode, the state of the log the request's snapshots are noted by.
                com::RequestScope::NoteOwnWrite(caminho_ + "\nWAL", comando->marcaAntes,
                                                MarcaDoLog(caminho_, descritores_.get()));
            } else {
                com::RequestScope::NoteOwnWrite(caminho_, comando->versaoAntes, depois);
            }
            comando->foraDoLote = false;
        }
        {
            std::lock_guard trava(mutex_);
            if (!fechada_) {
                auto it = livres_.find(std::string_view(comando->sql));
                if (it == livres_.end() && livres_.size() < kTextos)
                    it = livres_.emplace(comando->sql, std::vector<std::unique_ptr<ComandoPreparado>>{}).first;
                if (it != livres_.end() && it->second.size() < kPorTexto)
                    it->second.push_back(std::move(comando));
            }
        }
        comando.reset();
        std::lock_guard trava(lote_);
        --consultas_;
        if (!leitura)
            --escritas_;
        ultimoUso_ = std::chrono::steady_clock::now();
    }

    // The data version of the file, through the read batch: its shared lock keeps the file as
    // it was, so the version read when it opened holds without a system call. A caller that
    // checks the version of what it keeps, and runs no query while its answers are kept, opens
    // a batch here too (it ends as any other: idle for kOcioso, or after kFatia). 0 when the
    // file has none (WAL mode, unreadable).
    // With `estado`, the file's identity at that version too (read with the version when the
    // batch opened).
    std::uint64_t Versao(IdentidadeArquivo* estado = nullptr)
    {
        std::lock_guard trava(lote_);
        const auto agora = std::chrono::steady_clock::now();
        if (aberto_ && !instantaneo_ && agora - inicio_ >= kFatia)
            TerminaLote();
        if (!aberto_ && !encerrado_ && escritas_ == 0 && sqlite3_get_autocommit(banco_))
            AbreLote(agora);
        if (!aberto_) {
            std::uint64_t versao = 0;
            if (!estado)
                versao = LeVersao(arquivo_);
            else
                versao = LeIdentidade(arquivo_, *estado) ? VersaoDoCabecalho(estado->cabecalho) : 0;
            if (com::RequestScope::Serial() != 0)
                com::RequestScope::NoteVersion(caminho_, versao != 0 ? versao : VersaoNotada(arquivo_));
            return versao;
        }
        NotaLote();
        ultimoUso_ = agora;
        if (estado)
            *estado = estado_;
        return versao_;
    }

    // In a request over a WAL file, the mark of the request's snapshot (opened here when it is
    // not yet), which the connections of a read in parts must read too; 0 when there is none
    // or its state is not known.
    std::uint64_t MarcaDoInstantaneo()
    {
        std::lock_guard trava(lote_);
        if (!aberto_ && !encerrado_ && escritas_ == 0 && sqlite3_get_autocommit(banco_))
            AbreLote(std::chrono::steady_clock::now());
        if (aberto_)
            NotaLote();   // what the other connections then read is the request's too
        return aberto_ && instantaneo_ && marcaConhecida_ ? marcaDoLog_ : 0;
    }

    bool LoteAberto()
    {
        std::lock_guard trava(lote_);
        return aberto_;
    }

    // The connection closes: the batch ends, what is kept is finalized and what comes back
    // later too.
    void Fecha()
    {
        {
            std::lock_guard trava(lote_);
            encerrado_ = true;
            if (aberto_)
                TerminaLote();
        }
        vigia_.notify_all();
        if (liberador_.joinable())
            liberador_.join();
        std::lock_guard trava(mutex_);
        fechada_ = true;
        livres_.clear();
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view texto) const { return std::hash<std::string_view>{}(texto); }
    };

    // Under lote_. BEGIN alone takes no lock: the schema cookie read after it takes the
    // shared lock, so that the version read next is the one the batch sees. Without a batch
    // (a lock that cannot be had now) each statement waits for its own as before.
    void AbreLote(std::chrono::steady_clock::time_point agora)
    {
        // A file without a version (WAL mode) is known from its header before any statement:
        // every version check would otherwise begin and roll back a transaction for nothing.
        // Outside a request a WAL file gets no batch: there a writer does not wait for
        // readers, and a batch would go on reading what was there before its commit. In a
        // request, that is what a WAL file's snapshot is for.
        if (LeVersao(arquivo_) == 0) {
            if (com::RequestScope::Serial() != 0 && EmWal(arquivo_))
                AbreInstantaneo(agora);
            return;
        }
        if (sqlite3_exec(banco_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return;
        if (const int codigo = sqlite3_exec(banco_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
            codigo != SQLITE_OK) {
            sqlite3_exec(banco_, "ROLLBACK", nullptr, nullptr, nullptr);
            if (Bloqueado(codigo))
                com::RequestScope::NoteBusy();
            return;
        }
        versao_ = LeIdentidade(arquivo_, estado_) ? VersaoDoCabecalho(estado_.cabecalho) : 0;
        if (versao_ == 0) {   // the file went over to WAL mode meanwhile
            sqlite3_exec(banco_, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
        aberto_ = true;
        inicio_ = agora;
        ultimoUso_ = agora;
        if (!liberador_.joinable())
            liberador_ = std::thread([this] { Vigia(); });
        vigia_.notify_one();
    }

    // Under lote_, in a request, for a WAL file: the request's snapshot, held until it ends (or
    // until a write of the connection's own).
    void AbreInstantaneo(std::chrono::steady_clock::time_point agora)
    {
        std::uint64_t marca = 0;
        if (const int codigo = IniciaInstantaneo(banco_, caminho_, descritores_.get(), marca); codigo != SQLITE_OK) {
            if (Bloqueado(codigo))
                com::RequestScope::NoteBusy();
            return;
        }
        std::weak_ptr<GuardaComandos> fraco = weak_from_this();
        if (!com::RequestScope::AtEnd([fraco] {
                if (auto guarda = fraco.lock())
                    guarda->FimDaRequisicao();
            })) {
            sqlite3_exec(banco_, "ROLLBACK", nullptr, nullptr, nullptr);
            return;
        }
        instantaneo_ = true;
        marcaDoLog_ = marca != 0 ? marca : MarcaDesconhecida();
        marcaConhecida_ = marca != 0;
        aberto_ = true;
        inicio_ = agora;
        ultimoUso_ = agora;
    }

    // Under lote_. The batch wrote nothing; a COMMIT that fails (it does not, with only
    // queries pending) is rolled back so that the connection is never left in it.
    void TerminaLote()
    {
        if (sqlite3_exec(banco_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(banco_, "ROLLBACK", nullptr, nullptr, nullptr);
        aberto_ = false;
        instantaneo_ = false;
        versao_ = 0;
        marcaDoLog_ = 0;
        marcaConhecida_ = false;
        escopoNotado_ = 0;
    }

    // Under lote_. The open batch's version, noted once per request scope: a batch opened
    // before the request began is read by it too.
    void NotaLote()
    {
        const std::uint64_t escopo = com::RequestScope::Serial();
        if (escopo == 0 || escopo == escopoNotado_)
            return;
        escopoNotado_ = escopo;
        if (instantaneo_) {
            // The file's mode too: a request that read it before it went over to WAL mode read
            // another state of it.
            com::RequestScope::NoteVersion(caminho_, kVersaoEmWal);
            com::RequestScope::NoteVersion(caminho_ + "\nWAL", marcaDoLog_);
        } else
            com::RequestScope::NoteVersion(caminho_, versao_);
    }

    // The request that opened the snapshot ended.
    void FimDaRequisicao()
    {
        std::lock_guard trava(lote_);
        if (aberto_ && instantaneo_)
            TerminaLote();
    }

    // Ends an open batch once the connection has been idle for kOcioso.
    void Vigia()
    {
        std::unique_lock trava(lote_);
        while (!encerrado_) {
            if (!aberto_ || instantaneo_) {
                vigia_.wait(trava);
                continue;
            }
            vigia_.wait_for(trava, kOcioso);
            if (aberto_ && consultas_ == 0 && std::chrono::steady_clock::now() - ultimoUso_ >= kOcioso)
                TerminaLote();
        }
    }

    sqlite3* const banco_;
    // Kept while a statement of the connection may run: the connection's locks with them.
    const std::shared_ptr<DescritoresArquivo> descritores_;
    const int arquivo_;
    const std::string caminho_;   // the file, as requests know it

    std::mutex mutex_;
    bool fechada_ = false;
    std::unordered_map<std::string, std::vector<std::unique_ptr<ComandoPreparado>>, Hash, std::equal_to<>> livres_;

    std::mutex lote_;
    std::condition_variable vigia_;
    std::thread liberador_;
    bool encerrado_ = false;   // the connection closes: no batch opens any more
    bool aberto_ = false;
    int consultas_ = 0;   // Consultas running
    int escritas_ = 0;    // of them, those not part of the batch
    std::uint64_t versao_ = 0;
    bool instantaneo_ = false;          // the batch is a WAL file's snapshot for a request
    std::uint64_t marcaDoLog_ = 0;      // the state the snapshot reads (IniciaInstantaneo)
    bool marcaConhecida_ = false;       // that state is known: other connections can be matched to it
    std::uint64_t escopoNotado_ = 0;    // the request scope the batch's version was noted in
    IdentidadeArquivo estado_;          // the file at that version
    std::chrono::steady_clock::time_point inicio_;
    std::chrono::steady_clock::time_point ultimoUso_;
};

// ---- Consulta ---------------------------------------------------------------------------

namespace {

std::unique_ptr<ComandoPreparado> PreparaComando(sqlite3* banco, std::string_view sql)
{
    sqlite3_stmt* comando = nullptr;
    ErroSqlite erro;
    {
        TravaConexao trava(banco);
        if (sqlite3_prepare_v2(banco, sql.data(), static_cast<int>(sql.size()), &comando, nullptr) == SQLITE_OK &&
            comando)
            return std::make_unique<ComandoPreparado>(comando, sql);
        erro = ErroDe(banco);
    }
    sqlite3_finalize(comando);
    Falha(erro, sql);
}

}   // namespace

Consulta::Consulta(std::unique_ptr<ComandoPreparado> preparado, std::shared_ptr<GuardaComandos> guarda)
    : banco_(sqlite3_db_handle(preparado->comando)), comando_(preparado->comando), preparado_(std::move(preparado)),
      guarda_(std::move(guarda))
{
}

Consulta::~Consulta()
{
    if (preparado_ && guarda_)
        guarda_->Devolve(std::move(preparado_));
}

Consulta::Consulta(Consulta&& outra) noexcept
    : banco_(outra.banco_), comando_(std::exchange(outra.comando_, nullptr)),
      preparado_(std::move(outra.preparado_)), guarda_(std::move(outra.guarda_))
{
}

const RecordBuilder& Consulta::Construtor(const RecordTable& tabela, NeededColumns necessarias)
{
    ComandoPreparado& p = *preparado_;
    const int repreparacoes = sqlite3_stmt_status(comando_, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (p.construtor && p.tabela == &tabela && p.necessarias == necessarias && p.repreparacoes == repreparacoes)
        return *p.construtor;
    p.repreparacoes = repreparacoes;
    const int n = sqlite3_column_count(comando_);
    bool valido = p.construtor && p.tabela == &tabela && p.necessarias == necessarias &&
                  p.colunas.size() == static_cast<std::size_t>(n);
    for (int i = 0; valido && i < n; ++i) {
        const char* nome = sqlite3_column_name(comando_, i);
        valido = nome && p.colunas[static_cast<std::size_t>(i)] == nome;
    }
    if (!valido) {
        p.colunas.clear();
        for (int i = 0; i < n; ++i) {
            const char* nome = sqlite3_column_name(comando_, i);
            p.colunas.emplace_back(nome ? nome : "");
        }
        // A statement whose rows its records cannot be read from keeps no builder: each
        // Consulta of it meets the same fault.
        p.construtor.reset();
        p.tabela = &tabela;
        p.necessarias = necessarias;
        p.construtor.emplace(tabela, comando_, necessarias);
    }
    return *p.construtor;
}

Consulta& Consulta::Liga(int indice, std::int64_t valor)
{
    if (sqlite3_bind_int64(comando_, indice, valor) != SQLITE_OK)
        Falha(banco_, "bind");
    return *this;
}

Consulta& Consulta::Liga(int indice, double valor)
{
    if (sqlite3_bind_double(comando_, indice, valor) != SQLITE_OK)
        Falha(banco_, "bind");
    return *this;
}

Consulta& Consulta::Liga(int indice, std::string_view textoLatin1)
{
    const std::string utf8 = platform::Latin1ToUtf8(std::string(textoLatin1));
    if (sqlite3_bind_text(comando_, indice, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        Falha(banco_, "bind");
    return *this;
}

Consulta& Consulta::Liga(int indice, std::span<const std::uint8_t> bytes)
{
    if (sqlite3_bind_blob(comando_, indice, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        Falha(banco_, "bind");
    return *this;
}

Consulta& Consulta::Liga(int indice, std::nullptr_t)
{
    if (sqlite3_bind_null(comando_, indice) != SQLITE_OK)
        Falha(banco_, "bind");
    return *this;
}

bool Consulta::Proxima()
{
    ErroSqlite erro;
    {
        TravaConexao trava(banco_);
        const int rc = sqlite3_step(comando_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE) {
            AnotaExecutado(banco_, sqlite3_sql(comando_));
            return false;
        }
        erro = ErroDe(banco_);
    }
    Falha(erro, sqlite3_sql(comando_));
}

void Consulta::Executa()
{
    while (Proxima()) {
    }
}

Consulta::LinhaTravada::LinhaTravada(sqlite3* banco) : trava_(sqlite3_db_mutex(banco))
{
    sqlite3_mutex_enter(trava_);
}

Consulta::LinhaTravada::~LinhaTravada()
{
    sqlite3_mutex_leave(trava_);
}

// A column of the current row read as a number (IntegerOf, RealOf), under the connection's
// mutex with what the caller does with it. Most are numbers that fit already: read at once,
// the table and the column named only for a value that needs more.
std::int64_t Consulta::Inteiro(int coluna, std::size_t largura) const
{
    TravaConexao trava(banco_);
    sqlite3_value* valor = sqlite3_column_value(comando_, coluna);
    const int tipo = sqlite3_value_type(valor);
    if (tipo == SQLITE_NULL)
        return 0;
    if (tipo == SQLITE_INTEGER) {
        const std::int64_t inteiro = sqlite3_value_int64(valor);
        if (FitsWidth(inteiro, largura))
            return inteiro;
    }
    const char* nome = sqlite3_column_name(comando_, coluna);
    return IntegerOf(valor, TabelaDoSql(sqlite3_sql(comando_)), nome ? nome : "", largura);
}

double Consulta::Real(int coluna) const
{
    TravaConexao trava(banco_);
    sqlite3_value* valor = sqlite3_column_value(comando_, coluna);
    const int tipo = sqlite3_value_type(valor);
    if (tipo == SQLITE_FLOAT || tipo == SQLITE_INTEGER || tipo == SQLITE_NULL)
        return sqlite3_value_double(valor);
    const char* nome = sqlite3_column_name(comando_, coluna);
    return RealOf(valor, TabelaDoSql(sqlite3_sql(comando_)), nome ? nome : "");
}

std::string Consulta::Texto(int coluna) const
{
    const auto* texto = sqlite3_column_text(comando_, coluna);
    const int tamanho = sqlite3_column_bytes(comando_, coluna);
    if (!texto || tamanho <= 0)
        return {};
    return Latin1FromText(std::string_view(reinterpret_cast<const char*>(texto), static_cast<std::size_t>(tamanho)));
}

bool Consulta::Nulo(int coluna) const
{
    return sqlite3_column_type(comando_, coluna) == SQLITE_NULL;
}

int Consulta::Indice(std::string_view nome) const
{
    const int n = sqlite3_column_count(comando_);
    for (int i = 0; i < n; ++i)
        if (const char* coluna = sqlite3_column_name(comando_, i);
            coluna && std::strlen(coluna) == nome.size() &&
            sqlite3_strnicmp(coluna, nome.data(), static_cast<int>(nome.size())) == 0)
            return i;
    return -1;
}

// ---- BancoSuite -------------------------------------------------------------------------

namespace {

constexpr std::chrono::milliseconds kEsperaBloqueio{5000};
std::atomic<std::int64_t> g_esperaBloqueio{kEsperaBloqueio.count()};   // milliseconds

// What the request under way (by its serial) has waited for locks so far, in milliseconds.
std::mutex g_esperaMutex;
std::uint64_t g_esperaSerial = 0;
std::int64_t g_esperadoNaRequisicao = 0;

// Waits for a lock of another connection as sqlite3_busy_timeout does (short pauses first),
// up to BancoSuite::EsperaBloqueio() for one statement, and in a request up to that long for
// all its statements together: a train of short locks, each outlasted on its own, would
// otherwise hold the client as long as the train lasts. A request that has met a lock held
// past its wait does not wait again: it ends as busy (each wait would add to the client's).
int EsperaPorBloqueio(void*, int vezes)
{
    static constexpr int kPausas[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int kQuantas = static_cast<int>(std::size(kPausas));
    const std::uint64_t serial = com::RequestScope::Serial();
    if (serial != 0 && com::RequestScope::BusyNoted())
        return 0;
    std::int64_t esperado = 0;
    for (int i = 0; i < std::min(vezes, kQuantas); ++i)
        esperado += kPausas[i];
    if (vezes > kQuantas)
        esperado += std::int64_t{kPausas[kQuantas - 1]} * (vezes - kQuantas);
    const std::int64_t limite = g_esperaBloqueio.load(std::memory_order_relaxed);
    if (esperado >= limite)
        return 0;
    std::int64_t pausa = std::min<std::int64_t>(vezes < kQuantas ? kPausas[vezes] : kPausas[kQuantas - 1],
                                                limite - esperado);
    if (serial != 0) {
        std::lock_guard trava(g_esperaMutex);
        if (g_esperaSerial != serial) {
            g_esperaSerial = serial;
            g_esperadoNaRequisicao = 0;
        }
        if (g_esperadoNaRequisicao >= limite)
            return 0;
        pausa = std::min(pausa, limite - g_esperadoNaRequisicao);
    }
    const auto inicio = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(pausa));
    if (serial != 0) {
        const auto dormido =   // a loaded machine makes the pause longer than asked
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        std::lock_guard trava(g_esperaMutex);
        if (g_esperaSerial == serial)
            g_esperadoNaRequisicao += std::max<std::int64_t>(pausa, dormido.count());
    }
    return 1;
}

// The highest asset id of the company, about how many assets it has (0 without its asset
// table): an index's last key, where a count would read the whole table.
std::int64_t MaiorIdBem(sqlite3* banco)
{
    sqlite3_stmt* consulta = nullptr;
    std::int64_t maior = 0;
    if (sqlite3_prepare_v2(banco, "SELECT max(IdBem) FROM RegBem", -1, &consulta, nullptr) == SQLITE_OK &&
        sqlite3_step(consulta) == SQLITE_ROW)
        maior = sqlite3_column_int64(consulta, 0);
    sqlite3_finalize(consulta);
    return maior;
}

}   // namespace

std::shared_ptr<BancoSuite> BancoSuite::Abre(const std::string& caminho, Abertura* abertura)
{
    Abertura ignorada = Abertura::Indisponivel;
    Abertura& resultado = abertura ? *abertura : ignorada;
    resultado = Abertura::Indisponivel;

    const std::string chave = Chave(caminho);
    std::lock_guard trava(g_bancosMutex);
    auto& bancos = Bancos();
    // A file put in place between the look at the path and SQLite's open is looked at again.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        // An existing file only: a company without its database is not created empty here.
        IdentidadeArquivo identidade;
        auto arquivo = DescritoresDoArquivo(chave, identidade);
        if (!arquivo)
            return nullptr;
        // In a request over a WAL file, every stand-in reads the request's snapshot, on the
        // connection the request holds, whatever was committed or checkpointed since then.
        if (auto aberto = bancos[chave].lock();
            aberto && (aberto->identidade_ == identidade ||
                       (aberto->retidoNoEscopo_ != 0 && aberto->retidoNoEscopo_ == com::RequestScope::Serial()))) {
            resultado = Abertura::Aberto;
            RetemNaRequisicao(aberto);
            return aberto;
        }

        sqlite3* banco = nullptr;
        if (sqlite3_open_v2(chave.c_str(), &banco, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(banco);
            return nullptr;
        }
        sqlite3_busy_handler(banco, EsperaPorBloqueio, nullptr);
        // A file that is not a database opens without complaint; its first read fails. An empty
        // file (or a database without tables) reads as a database with nothing in it: a company
        // without its tables is as unreadable as one whose file is damaged. A lock held by
        // another connection past the wait is no damage: the company is busy.
        sqlite3_stmt* prova = nullptr;
        int rc = sqlite3_prepare_v2(banco, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'", -1, &prova,
                                    nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(prova);
        const bool legivel = rc == SQLITE_ROW && sqlite3_column_int64(prova, 0) > 0;
        sqlite3_finalize(prova);
        if (!legivel) {
            sqlite3_close(banco);
            if (Bloqueado(rc)) {
                resultado = Abertura::Ocupado;
                com::RequestScope::NoteBusy();
            }
            return nullptr;
        }
        if (!CaminhoDoArquivo(chave, arquivo->banco)) {
            sqlite3_close(banco);
            continue;
        }
        // The file changes with a new index: it is opened again, as it is now.
        if (tentativa == 0 && CriaIndicesQueFaltam(banco, chave, arquivo->banco)) {
            sqlite3_close(banco);
            continue;
        }
        // Pages stay cached between the read batches while the file is unchanged
        // (kPaginasGuardadas). (After the first read: the pragma reads the schema, and a
        // locked file would make it wait once more.)
        sqlite3_exec(banco, ("PRAGMA cache_size = -" + std::to_string(kPaginasGuardadas)).c_str(), nullptr, nullptr,
                     nullptr);
        std::shared_ptr<BancoSuite> novo(new BancoSuite(chave, banco, std::move(arquivo), identidade));
        novo->paginasDaEmpresa_ = PaginasGuardadasPara(MaiorIdBem(banco));
        bancos[chave] = novo;
        resultado = Abertura::Aberto;
        RetemNaRequisicao(novo);
        return novo;
    }
    return nullptr;
}

int BancoSuite::PaginasGuardadasPara(std::int64_t bens)
{
    const std::int64_t kib = bens / 1000 * kKiBPorMilBens;
    return static_cast<int>(std::clamp<std::int64_t>(kib, kPaginasGuardadas, kPaginasGuardadasMaximo));
}

void BancoSuite::GuardaPaginasDaEmpresa() const
{
    if (paginasGuardadas_.exchange(paginasDaEmpresa_, std::memory_order_relaxed) < paginasDaEmpresa_)
        DefinePaginasGuardadas(paginasDaEmpresa_);
}

void BancoSuite::DefinePaginasGuardadas(int kib) const
{
    sqlite3_exec(banco_, ("PRAGMA cache_size = -" + std::to_string(kib)).c_str(), nullptr, nullptr, nullptr);
}

std::chrono::milliseconds BancoSuite::EsperaBloqueio()
{
    return std::chrono::milliseconds(g_esperaBloqueio.load(std::memory_order_relaxed));
}

void BancoSuite::FixaEsperaBloqueio(std::chrono::milliseconds espera)
{
    g_esperaBloqueio.store(espera.count() > 0 ? espera.count() : kEsperaBloqueio.count(), std::memory_order_relaxed);
}

void BancoSuite::RetemNaRequisicao(const std::shared_ptr<BancoSuite>& banco)
{
    const std::uint64_t escopo = com::RequestScope::Serial();
    if (escopo == 0 || banco->retidoNoEscopo_ == escopo || !EmWal(banco->arquivo_))
        return;
    if (com::RequestScope::AtEnd([banco] {}))
        banco->retidoNoEscopo_ = escopo;
}

BancoSuite::BancoSuite(std::string caminho, sqlite3* banco, std::shared_ptr<DescritoresArquivo> arquivo,
                       const IdentidadeArquivo& identidade, bool doProcesso)
    : caminho_(std::move(caminho)), banco_(banco), arquivo_(arquivo ? arquivo->banco : -1), identidade_(identidade),
      descritores_(std::move(arquivo)), guarda_(std::make_shared<GuardaComandos>(banco_, descritores_, caminho_)),
      lembrancas_(std::make_unique<Lembrancas>()),
      doProcesso_(doProcesso)
{
}

Consulta BancoSuite::Prepara(std::string_view sql) const
{
    auto preparado = guarda_->Toma(sql);
    if (!preparado)
        preparado = PreparaComando(banco_, sql);
    guarda_->Inicia(*preparado);
    return Consulta(std::move(preparado), guarda_);
}

std::uint64_t BancoSuite::Versao() const
{
    return guarda_->Versao();
}

std::uint64_t BancoSuite::Versao(IdentidadeArquivo& estado) const
{
    return guarda_->Versao(&estado);
}

struct BancoSuite::Lembrancas {
    static constexpr std::size_t kLimite = 16u << 20;   // bytes of keys and answers

    std::mutex mutex;
    std::uint64_t versao = 0;
    std::size_t bytes = 0;
    std::unordered_map<std::string, std::shared_ptr<const std::string>> respostas;
};

bool BancoSuite::PodeLembrar() const
{
    // Inside the read batch nothing is written; inside any other transaction its own writes
    // are not yet in the version.
    return arquivo_ >= 0 && (sqlite3_get_autocommit(banco_) != 0 || guarda_->LoteAberto());
}

std::uint64_t BancoSuite::InstantaneoParaLembrar() const
{
    if (arquivo_ < 0 || LeVersao(arquivo_) != 0 || !PodeLembrar())
        return 0;
    return guarda_->MarcaDoInstantaneo();
}

std::shared_ptr<const std::string> BancoSuite::Lembrado(const std::string& chave, std::uint64_t& versao) const
{
    versao = Versao();
    std::lock_guard trava(lembrancas_->mutex);
    if (versao == 0 || versao != lembrancas_->versao)
        return nullptr;
    auto it = lembrancas_->respostas.find(chave);
    if (it == lembrancas_->respostas.end())
        return nullptr;
    return it->second;
}

void BancoSuite::Lembra(std::string chave, std::uint64_t versao, std::string resposta) const
{
    if (versao == 0)
        return;
    auto& l = *lembrancas_;
    std::lock_guard trava(l.mutex);
    const std::size_t tamanho = chave.size() + resposta.size();
    if (versao != l.versao || l.bytes + tamanho > Lembrancas::kLimite) {
        l.respostas.clear();
        l.bytes = 0;
        l.versao = versao;
    }
    if (l.respostas.emplace(std::move(chave), std::make_shared<const std::string>(std::move(resposta))).second)
        l.bytes += tamanho;
}

// The key's company is the database file: what is before the key's first line end.
std::shared_ptr<const void> BancoSuite::Memorizado(std::string_view nome, std::uint64_t marca, bool& recusado) const
{
    // Asked at each call of a stand-in that reads from a whole table: the key is put together
    // in a buffer of the thread's, not in new strings each time.
    thread_local std::string chave;
    chave.assign(caminho_).append(1, '\n').append(nome);
    const std::string_view texto(chave);
    return tabelas_guardadas::Busca(texto.substr(0, texto.find('\n')), texto, marca, &recusado);
}

void BancoSuite::Memoriza(const std::string& chave, std::uint64_t marca, std::shared_ptr<const void> valor,
                          std::size_t bytes)
{
    tabelas_guardadas::Guarda(chave.substr(0, chave.find('\n')), chave, marca, std::move(valor), bytes);
}

std::size_t BancoSuite::HeapEmUso()
{
    return tabelas_guardadas::HeapEmUso();
}

BancoSuite::~BancoSuite()
{
    // A Consulta still running keeps its statement, and close_v2 keeps the connection until
    // that statement is finalized.
    // The file's descriptors go with the process's last connection to it (DescritoresArquivo).
    guarda_->Fecha();
    sqlite3_close_v2(banco_);
    if (!doProcesso_)
        return;
    std::lock_guard trava(g_bancosMutex);
    auto& bancos = Bancos();
    auto it = bancos.find(caminho_);
    if (it != bancos.end() && it->second.expired())
        bancos.erase(it);
}

std::string BancoSuite::SqlDaTabela(const RecordTable& tabela, std::string_view colunas, std::string_view resto)
{
    std::string sql = "SELECT ";
    sql += colunas;
    sql += " FROM ";
    sql += tabela.name;
    sql += ' ';
    sql += resto;
    return sql;
}

Consulta BancoSuite::PreparaTabela(const RecordTable& tabela, std::string_view resto) const
{
    return Prepara(SqlDaTabela(tabela, "*", resto));
}

}   // namespace qk::suite
