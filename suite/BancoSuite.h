// The suite's database of one company (suite.db in its data folder) as the stand-ins use
// it: one connection per database file as it is, shared by every stand-in of the process that
// opened that company while the file stays unchanged, prepared statements with their
// parameters, and records read from rows through the record tables (RecordTables.h).
#pragma once

#include "platform/win/MemoriaGrande.h"
#include "suite/RecordTables.h"
#include "suite/RegistrosCompactos.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_mutex;
struct sqlite3_stmt;
struct sqlite3_value;

namespace qk::suite {

// A failure of SQLite inside a stand-in's call; the call answers E_FAIL. One of a statement
// keeps the table it reads or writes and the database's own text, apart.
class ErroBanco : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ErroBanco(const std::string& texto, std::string tabela, std::string motivo)
        : std::runtime_error(texto), tabela_(std::move(tabela)), motivo_(std::move(motivo))
    {
    }

    const std::string& Tabela() const { return tabela_; }
    const std::string& Motivo() const { return motivo_; }

private:
    std::string tabela_;
    std::string motivo_;
};

class GuardaComandos;
struct ComandoPreparado;
struct DescritoresArquivo;

// One prepared statement. Texts bound are Latin-1 (stored as UTF-8, the form every text has
// in the database); texts read come back in Latin-1 (Latin1FromText).
//
// A statement prepared through BancoSuite::Prepara goes back to its database when the
// Consulta ends (reset, parameters cleared) and serves the next Consulta of the same SQL:
// reading one record per call would otherwise spend most of its time compiling SQL. Queries
// prepared there run in the connection's short read batch (BancoSuite.cpp, GuardaComandos):
// one shared lock for a run of consecutive queries instead of one per query.
class Consulta {
public:
    ~Consulta();
    Consulta(const Consulta&) = delete;
    Consulta& operator=(const Consulta&) = delete;
    Consulta(Consulta&& outra) noexcept;
    Consulta& operator=(Consulta&&) = delete;

    // Parameters by position, from 1.
    Consulta& Liga(int indice, std::int64_t valor);
    Consulta& Liga(int indice, double valor);
    Consulta& Liga(int indice, std::string_view textoLatin1);
    Consulta& Liga(int indice, std::span<const std::uint8_t> bytes);
    Consulta& Liga(int indice, std::nullptr_t);

    // The parameters in order, from 1.
    template <class... Valores>
    Consulta& LigaTodos(const Valores&... valores)
    {
        int indice = 0;
        (LigaUm(++indice, valores), ...);
        return *this;
    }

    // Steps to the next row: true on a row, false at the end. Throws ErroBanco on an error.
    bool Proxima();
    // Runs a statement that gives no rows.
    void Executa();

    // Holds the connection's mutex while it lives: a row's many columns read under it each
    // only re-enter it instead of taking it afresh.
    class LinhaTravada {
    public:
        explicit LinhaTravada(sqlite3* banco);
        ~LinhaTravada();
        LinhaTravada(const LinhaTravada&) = delete;
        LinhaTravada& operator=(const LinhaTravada&) = delete;

    private:
        sqlite3_mutex* trava_;
    };
    LinhaTravada TravaLinha() const { return LinhaTravada(banco_); }

    // A column read as a number: NULL is 0, a text that is wholly a number that number; a
    // value that is none (a text that is not a number, bytes), or a real beyond the 64-bit
    // range read as an integer, is a fault of the table, noted and thrown (IntegerOf, RealOf).
    // `largura`: the bytes of the field the caller keeps it in (a WORD: 2).
    std::int64_t Inteiro(int coluna, std::size_t largura = 8) const;
    double Real(int coluna) const;
    std::string Texto(int coluna) const;
    bool Nulo(int coluna) const;
    // The index of the first result column named `nome` (without regard to case), or -1.
    int Indice(std::string_view nome) const;

    // How the rows of this statement fill records of `tabela`: worked out once per prepared
    // statement and table, and again only when the statement's columns change. A statement
    // that reads whole rows (SELECT *) needs every column of the record; one that names some
    // columns, those only (NeededColumns). Throws ColumnFault when the table's columns cannot
    // fill the record (RecordBuilder).
    const RecordBuilder& Construtor(const RecordTable& tabela, NeededColumns necessarias = NeededColumns::All);

private:
    friend class BancoSuite;
    Consulta(std::unique_ptr<ComandoPreparado> preparado, std::shared_ptr<GuardaComandos> guarda);

    template <class Valor>
    void LigaUm(int indice, const Valor& valor)
    {
        if constexpr (std::is_integral_v<Valor>)
            Liga(indice, static_cast<std::int64_t>(valor));
        else if constexpr (std::is_floating_point_v<Valor>)
            Liga(indice, static_cast<double>(valor));
        else
            Liga(indice, valor);
    }

    sqlite3* banco_ = nullptr;
    sqlite3_stmt* comando_ = nullptr;
    std::unique_ptr<ComandoPreparado> preparado_;
    std::shared_ptr<GuardaComandos> guarda_;   // null: finalized at the end
};

// What tells one state of a database file from another without reading its data: the file
// (device and inode), its size, its times of modification and status change, and its
// 100-byte header (change counter, page count, schema cookie...). A commit changes it; so does
// a file put in its place (rename, re-seeding) or copied over it, even one whose header is the
// same, since its times are new.
struct IdentidadeArquivo {
    std::uint64_t dispositivo = 0;
    std::uint64_t inode = 0;
    std::int64_t tamanho = 0;
    std::int64_t modificacao = 0;   // nanoseconds
    std::int64_t mudanca = 0;       // nanoseconds
    std::array<unsigned char, 100> cabecalho{};

    bool operator==(const IdentidadeArquivo&) const = default;
};

class BancoSuite {
public:
    // How an open of a company's database ended.
    enum class Abertura {
        Aberto,
        Indisponivel,   // no such file, or not a database with tables
        Ocupado,        // another connection holds a lock that the wait did not outlast
    };

    // The database of the file at `caminho`, which must exist and be a database. The
    // connection of a file that the process already holds open is shared while the file is
    // as it was when that connection was opened; once it has changed in any way (a commit,
    // another file put in its place or copied over it) a new connection is opened for it, so
    // that what is opened now reads the file as it is now, never pages or tables kept from
    // another file. Null when the file cannot be opened as a database, with the reason in
    // `abertura` when given.
    static std::shared_ptr<BancoSuite> Abre(const std::string& caminho, Abertura* abertura = nullptr);

    ~BancoSuite();
    BancoSuite(const BancoSuite&) = delete;
    BancoSuite& operator=(const BancoSuite&) = delete;

    const std::string& Caminho() const { return caminho_; }

    // The page cache of a connection, in KiB: room for the records a report over a large
    // company goes back to, its assets and their transactions with their indexes (about
    // 70 MB for 100,000 assets), which an account after another reads again. The room is
    // taken only as pages are read.
    static constexpr int kPaginasGuardadas = 98304;
    // A company larger than that has each account read those pages from the file once more:
    // once a report reads a second group of the same selection, the cache grows to the
    // company's (GuardaPaginasDaEmpresa), kKiBPorMilBens per thousand assets (by the highest
    // asset id), up to kPaginasGuardadasMaximo (PaginasGuardadasPara). Not before: every new
    // page of a larger cache is memory written for the first time, which costs a report that
    // reads its pages once more than the reads it would save.
    static constexpr int kKiBPorMilBens = 768;
    static constexpr int kPaginasGuardadasMaximo = 1048576;
    static int PaginasGuardadasPara(std::int64_t bens);
    int PaginasGuardadas() const { return paginasGuardadas_.load(std::memory_order_relaxed); }
    void GuardaPaginasDaEmpresa() const;
    // That of a pass over a whole table (PassaSemGuardarPaginas).
    static constexpr int kPaginasDeUmaPassagem = 2048;
    void DefinePaginasGuardadas(int kib) const;

    // A statement of `sql`, taken from those this database keeps prepared when one is free.
    Consulta Prepara(std::string_view sql) const;   // throws ErroBanco

    // One statement with its parameters, no rows.
    template <class... Valores>
    void Executa(std::string_view sql, const Valores&... valores) const
    {
        Prepara(sql).LigaTodos(valores...).Executa();
    }

    // Runs `passa`, a pass over a whole table, through a small page cache: through the
    // connection's own (PaginasGuardadas) its pages would push out those a report goes back
    // to, and hold the process's memory at the cache's full size for pages no later call
    // reads. The cache is its own size again afterwards (empty).
    template <class Passagem>
    decltype(auto) PassaSemGuardarPaginas(Passagem&& passa) const
    {
        struct Restaura {
            const BancoSuite& banco;
            ~Restaura() { banco.DefinePaginasGuardadas(banco.PaginasGuardadas()); }
        } restaura{*this};
        DefinePaginasGuardadas(kPaginasDeUmaPassagem);
        return passa();
    }

    // The integer of the first column of the first row, or `padrao` when there is no row
    // or it is NULL.
    template <class... Valores>
    std::int64_t Escalar(std::string_view sql, std::int64_t padrao, const Valores&... valores) const
    {
        Lembranca lembranca(*this, "E", sql, valores...);
        if (const std::string* guardado = lembranca.Guardado()) {
            std::int64_t valor = padrao;
            if (!guardado->empty())
                std::memcpy(&valor, guardado->data(), sizeof valor);
            return valor;
        }
        Consulta consulta = Prepara(sql);
        consulta.LigaTodos(valores...);
        if (!consulta.Proxima() || consulta.Nulo(0)) {
            lembranca.Guarda({});
            return padrao;
        }
        const std::int64_t valor = consulta.Inteiro(0);
        lembranca.Guarda(std::string(reinterpret_cast<const char*>(&valor), sizeof valor));
        return valor;
    }

    // The rows of "<antes>(?, ...)<depois>" for the ids, in groups of kIdsPorConsulta (the last
    // id repeated, so that one statement serves every group): `porLinha(consulta)` at each row.
    // Where `antes` ends in "IN " and `depois` orders by the id, ids given in increasing order
    // give their rows in that order.
    static constexpr std::size_t kIdsPorConsulta = 256;
    template <class PorLinha>
    void PorGruposDeIds(std::string_view antes, std::string_view depois, std::span<const std::uint32_t> ids,
                        PorLinha&& porLinha) const
    {
        if (ids.empty())
            return;
        std::string sql(antes);
        sql += "(?";
        for (std::size_t i = 1; i < kIdsPorConsulta; ++i)
            sql += ",?";
        (sql += ')') += depois;
        for (std::size_t inicio = 0; inicio < ids.size(); inicio += kIdsPorConsulta) {
            const std::size_t n = std::min(kIdsPorConsulta, ids.size() - inicio);
            Consulta consulta = Prepara(sql);
            for (std::size_t i = 0; i < kIdsPorConsulta; ++i)
                consulta.Liga(static_cast<int>(i + 1), std::int64_t{ids[inicio + std::min(i, n - 1)]});
            while (consulta.Proxima())
                porLinha(consulta);
        }
    }

    // The rows of "<select> WHERE <coluna> ... <depois>" whose integer `coluna` is one of the
    // ids (in increasing order, each once), `depois` ordering by that column first: where the
    // ids lie close together, one pass over their range (the rows of other ids passed over),
    // else groups of them (PorGruposDeIds). `porLinha(consulta)` at each row, in the order of
    // the ids.
    template <class PorLinha>
    void PorIds(std::string_view select, std::string_view coluna, std::string_view depois,
                std::span<const std::uint32_t> ids, PorLinha&& porLinha) const
    {
        const std::size_t n = ids.size();
        if (n < kIdsPorConsulta || std::size_t{ids.back() - ids.front()} >= 2 * n) {
            PorGruposDeIds(std::string(select) + " WHERE " + std::string(coluna) + " IN ", depois, ids,
                           std::forward<PorLinha>(porLinha));
            return;
        }
        Consulta consulta =
            Prepara(std::string(select) + " WHERE " + std::string(coluna) + " BETWEEN ? AND ?" + std::string(depois));
        consulta.LigaTodos(std::int64_t{ids.front()}, std::int64_t{ids.back()});
        int indice = -1;
        std::size_t proximo = 0;
        while (consulta.Proxima()) {
            if (indice < 0 && (indice = consulta.Indice(coluna)) < 0)
                throw ErroBanco("no column " + std::string(coluna));
            const std::int64_t id = consulta.Inteiro(indice);
            while (proximo < n && ids[proximo] < id)
                ++proximo;
            if (proximo < n && ids[proximo] == id)
                porLinha(consulta);
        }
    }

    // The record of the first row of "SELECT * FROM <its table> <resto>", or nothing.
    template <class Registro, class... Valores>
    std::optional<Registro> LeRegistro(std::string_view resto, const Valores&... valores) const
    {
        return LeColunas<Registro>("*", resto, valores...);
    }

    // The same with only the named columns read ("A, B"): the record's other fields are zero.
    template <class Registro, class... Valores>
    std::optional<Registro> LeColunas(std::string_view colunas, std::string_view resto, const Valores&... valores) const
    {
        const RecordTable& tabela = RecordTableOf<Registro>();
        const std::string sql = SqlDaTabela(tabela, colunas, resto);
        Lembranca lembranca(*this, "R", sql, valores...);
        if (const std::string* guardado = lembranca.Guardado()) {
            if (guardado->size() != sizeof(Registro))
                return std::nullopt;
            Registro registro;
            std::memcpy(&registro, guardado->data(), sizeof registro);
            return registro;
        }
        Consulta consulta = Prepara(sql);
        consulta.LigaTodos(valores...);
        if (!consulta.Proxima()) {
            lembranca.Guarda({});
            return std::nullopt;
        }
        Registro registro;
        consulta.Construtor(tabela, colunas == "*" ? NeededColumns::All : NeededColumns::Selected).Build(registro);
        lembranca.Guarda(std::string(reinterpret_cast<const char*>(&registro), sizeof registro));
        return registro;
    }

    // The records of every row of "SELECT * FROM <its table> <resto>", in row order.
    template <class Registro, class... Valores>
    std::vector<Registro> LeRegistros(std::string_view resto, const Valores&... valores) const
    {
        return LeRegistrosReservando<Registro>(0, resto, valores...);
    }

    // The same with room made for `reserva` records first (a whole table read at once).
    template <class Registro, class Alocador = std::allocator<Registro>, class... Valores>
    std::vector<Registro, Alocador> LeRegistrosReservando(std::size_t reserva, std::string_view resto,
                                                          const Valores&... valores) const
    {
        std::vector<Registro, Alocador> registros;
        registros.reserve(reserva);
        LeRegistrosEm(registros, resto, valores...);
        return registros;
    }

    // A whole table's records, many megabytes written once, in huge pages (MemoriaGrande.h):
    // in small pages their first writes would cost more in page faults than the reading. A
    // record made without a value (resize, emplace_back()) is not zeroed: whoever makes one so
    // writes all of it (RecordBuilder::Build zeroes what it fills), so that the parts of a
    // read made at once (LeTabelaInteira) each touch their own pages first.
    template <class Registro>
    using RegistrosGrandes = std::vector<Registro, qk::platform::AlocadorGrandeSemZerar<Registro>>;

    template <class Registro, class... Valores>
    RegistrosGrandes<Registro> LeRegistrosGrandes(std::size_t reserva, std::string_view resto,
                                                  const Valores&... valores) const
    {
        return LeRegistrosReservando<Registro, qk::platform::AlocadorGrandeSemZerar<Registro>>(reserva, resto,
                                                                                                 valores...);
    }

    // Every row of "SELECT * FROM <its table> [WHERE <condicao>] ORDER BY <ordem>" into
    // `registros`, where `coluna`, an integer column, leads `ordem`. A read of many rows is
    // made in parts, ranges of `coluna` read at once (LeEmPartes); otherwise, or when it cannot
    // be made so, in one pass. The records are the same either way.
    template <class Registro, class... Valores>
    void LeTabelaInteira(RegistrosGrandes<Registro>& registros, std::string_view coluna, std::string_view condicao,
                         std::string_view ordem, const Valores&... valores) const
    {
        LeTabelaEmPartes<Registro, std::int64_t>(registros, nullptr, coluna, condicao, ordem, valores...);
    }

    // The same with the integer of `coluna` of each row into `chaves`, side by side with the
    // records (as LeRegistrosEChaves).
    template <class Registro, class Inteiro, class... Valores>
    void LeTabelaInteiraEChaves(RegistrosGrandes<Registro>& registros, std::vector<Inteiro>& chaves,
                                std::string_view coluna, std::string_view condicao, std::string_view ordem,
                                const Valores&... valores) const
    {
        LeTabelaEmPartes<Registro, Inteiro>(registros, &chaves, coluna, condicao, ordem, valores...);
    }

    // The same kept compact (RegistrosCompactos.h): each part of a read in parts compacts its
    // own records as it reads them, so that the whole table is never held at its full size.
    template <class Registro, class Inteiro, class... Valores>
    void LeTabelaInteiraEChaves(RegistrosCompactos<Registro>& registros, std::vector<Inteiro>& chaves,
                                std::string_view coluna, std::string_view condicao, std::string_view ordem,
                                const Valores&... valores) const
    {
        const RecordTable& tabela = RecordTableOf<Registro>();
        const std::string deTabela = std::string("FROM ") + tabela.name;
        LeConsultaCompacta(
            registros, &chaves, "SELECT * " + deTabela, deTabela, coluna, condicao, ordem,
            [&tabela](Consulta& consulta, Registro& registro) { consulta.Construtor(tabela).Build(registro); },
            valores...);
    }

    // The rows of "<select> [WHERE <condicao>] ORDER BY <ordem>" kept compact, each made into a
    // record by `preenche(consulta, registro)`, where `de` is the FROM clause that counts them
    // and `coluna`, an integer column, leads `ordem` (as LeConsultaEmPartes); with the integer
    // of `coluna` of each row into `chaves` when it is given. Read in parts at once where it
    // can be, each part compacting its own rows; otherwise in one pass.
    template <class Registro, class Inteiro, class Preenche, class... Valores>
    void LeConsultaCompacta(RegistrosCompactos<Registro>& registros, std::vector<Inteiro>* chaves,
                            std::string_view select, std::string_view de, std::string_view coluna,
                            std::string_view condicao, std::string_view ordem, Preenche&& preenche,
                            const Valores&... valores) const
    {
        using Compactos = RegistrosCompactos<Registro>;
        std::atomic<int> indice{-1};   // of `coluna`, the same in every part's statement
        std::mutex mutex;
        std::vector<typename Compactos::Parte> partes;
        struct PorParte {
            Preenche& preenche;
            std::vector<Inteiro>* chaves;
            std::string_view coluna;
            std::atomic<int>& indice;
            std::mutex& mutex;
            std::vector<typename Compactos::Parte>& partes;
            typename Compactos::Parte parte;
            Registro lido{};

            void operator()(Consulta& consulta, std::size_t posicao)
            {
                preenche(consulta, lido);
                parte.Acrescenta(lido);
                if (chaves)
                    (*chaves)[posicao] = static_cast<Inteiro>(consulta.Inteiro(IndiceDe(consulta, coluna, indice)));
            }
            void Fim()
            {
                std::lock_guard lock(mutex);
                partes.push_back(std::move(parte));
            }
        };
        const bool lidas = LeConsultaEmPartesPorParte(
            select, de, coluna, condicao, ordem,
            [&](std::size_t total) {
                if (chaves)
                    chaves->resize(total);
            },
            [&](std::size_t inicio, std::size_t quantas) {
                return PorParte{preenche, chaves, coluna, indice, mutex, partes, typename Compactos::Parte(inicio, quantas)};
            },
            valores...);
        if (lidas) {
            registros = Compactos::Junta(std::move(partes));
            return;
        }
        // In one pass.
        if (chaves)
            chaves->clear();
        const std::string onde = condicao.empty() ? std::string() : " WHERE " + std::string(condicao);
        Consulta consulta = Prepara(std::string(select) + onde + " ORDER BY " + std::string(ordem));
        consulta.LigaTodos(valores...);
        typename Compactos::Parte parte;
        Registro lido{};
        while (consulta.Proxima()) {
            preenche(consulta, lido);
            parte.Acrescenta(lido);
            if (chaves)
                chaves->push_back(static_cast<Inteiro>(consulta.Inteiro(IndiceDe(consulta, coluna, indice))));
        }
        partes.clear();
        partes.push_back(std::move(parte));
        registros = Compactos::Junta(std::move(partes));
    }

    // A range of an integer column, both ends included.
    struct Faixa {
        std::int64_t de = 0;
        std::int64_t ate = 0;
    };
    // `partes` ranges that cover `limites` in order, as even as integers allow (fewer when the
    // range has fewer integers).
    static std::vector<Faixa> Corta(Faixa limites, std::size_t partes);
    // How a read in parts reads: `conta(leitor, faixa)` counts the rows of a range (all of
    // the read's rows for a null one); `limites(leitor)` gives the range of the integer column
    // that the parts cut; `dimensiona(total)` makes room for the rows; `le(leitor, faixa,
    // inicio, quantas)` reads the range's rows into their place from `inicio`, and throws when
    // it does not find `quantas` of them. Each part is read through one of the read's
    // connections (`leitor`, its statements prepared as any), each on a thread of its own;
    // a connection reads its parts one after the other.
    struct LeituraEmPartes {
        std::function<std::int64_t(const BancoSuite& leitor, const Faixa* faixa)> conta;
        std::function<Faixa(const BancoSuite& leitor)> limites;
        std::function<void(std::size_t total)> dimensiona;
        std::function<void(const BancoSuite& leitor, Faixa faixa, std::size_t inicio, std::size_t quantas)> le;
    };

    // Reads the rows in parts read at once, through as many connections as the processors the
    // process may run on (at most 8) and as the rows allow, LinhasPorParte() rows each at least.
    // Their range is cut in four parts per connection, and each connection reads the next part
    // not yet taken until none is left. The first connection counts the rows and finds their
    // range; every connection takes its shared lock before any part is read, the first holding
    // the file as it is until the last has its own, so that every part reads one state of the
    // file, the one the database's connection would have read. This connection reads nothing.
    // False, with nothing kept, when the read is not made so: too few rows or one processor,
    // a file in WAL mode, inside a transaction of this connection's that may have written, a
    // lock that cannot be had at once, another file now at the path, counts that do not add
    // up (rows outside the integer ranges: NULLs, texts, fractions) or any failure of a part;
    // the caller then reads in one pass.
    bool LeEmPartes(const LeituraEmPartes& leitura) const;

    // `n` connections of their own to the file, each with its read begun at this connection's
    // state (the request's snapshot of a WAL file), for a read beside this connection's work
    // on threads of their own, one thread per connection at a time: read only, nothing
    // remembered, as LeEmPartes's. Empty when they cannot be had so (fewer than two processors,
    // no version to read at, another state reached).
    std::vector<std::unique_ptr<BancoSuite>> LeitoresNoEstado(std::size_t n) const;

    // On a connection of LeitoresNoEstado over a rollback-journal file: ends its read, letting
    // its shared lock go, and begins another at the same state, without waiting for any lock;
    // false when that state cannot be had (another program's commit came between, or a writer
    // waits for its turn), and the connection then reads nothing more. A long read so lets
    // writers in between its parts instead of holding them back to its end. A WAL snapshot,
    // which holds no writer back, is kept as it is (true).
    bool RetomaLeitura() const;

    // How long a statement waits for a lock another connection holds on the file (by
    // default 5 s), and a new wait (0: the default); a request waits that long at most for all
    // its statements together. A request whose statement gave up waiting waits for no lock
    // again (it ends as busy, RequestScope::Busy).
    static std::chrono::milliseconds EsperaBloqueio();
    static void FixaEsperaBloqueio(std::chrono::milliseconds espera);

    // The fewest rows of a part (by default 25,000, or the environment's QK_LINHAS_POR_PARTE),
    // and a new number (0: the default).
    static std::size_t LinhasPorParte();
    static void FixaLinhasPorParte(std::size_t linhas);

    // The same into `registros`, whose earlier contents go (its room stays: a caller that
    // reads a few records per asset keeps one vector).
    template <class Registro, class Alocador, class... Valores>
    void LeRegistrosEm(std::vector<Registro, Alocador>& registros, std::string_view resto, const Valores&... valores) const
    {
        LeLinhas(registros, resto, [](const Consulta&) {}, valores...);
    }

    // The same, with the integer of the column named `coluna` of each row (a column of the
    // table that is no field of the record, such as a key) into `chaves`, side by side with
    // the records: one read of the rows for both. Throws ErroBanco when there is no such column.
    template <class Registro, class Alocador, class Inteiro, class... Valores>
    void LeRegistrosEChaves(std::vector<Registro, Alocador>& registros, std::vector<Inteiro>& chaves,
                            std::string_view coluna, std::string_view resto, const Valores&... valores) const
    {
        chaves.clear();
        int indice = -1;
        LeLinhas(
            registros, resto,
            [&](const Consulta& consulta) {
                if (indice < 0 && (indice = consulta.Indice(coluna)) < 0)
                    throw ErroBanco("no column " + std::string(coluna));
                chaves.push_back(static_cast<Inteiro>(consulta.Inteiro(indice)));
            },
            valores...);
    }

    // The data version of the database file: its change counter (header +24), which every
    // committed write of any connection or process advances, with its size.
    std::uint64_t Versao() const;

    // The same where what is read now may be kept for later reads at the same version: 0 in
    // a transaction that may have written (its writes are not in the version yet) and where
    // the file has no version.
    std::uint64_t VersaoParaLembrar() const { return PodeLembrar() ? Versao() : 0; }

    // For a file in WAL mode, which has no version: in a request, the mark of the snapshot the
    // request reads (MarcaDoLog, the same at the same commit for every connection), under
    // which what is read now may be kept for the later reads of that snapshot. 0 outside a
    // request, where the snapshot's state is not known, in a transaction that may have
    // written, and for a file with a version (VersaoParaLembrar answers there).
    std::uint64_t InstantaneoParaLembrar() const;

    // A value computed from the data (a whole table read for a bulk slot), kept for the
    // process under the path and `nome`, and computed again once the file has changed: it is
    // kept with the identity of the file at the version it was read at (the file, its times
    // and its header), so that a commit, or another file put at the path or copied over it,
    // is never answered from it, while every connection to the file as it was shares it. The
    // value is shared: a stand-in may keep it after the data change. What the process keeps
    // over all companies has one limit (TabelasGuardadas.h).
    template <class T, class Calculo>
    std::shared_ptr<const T> Memoriza(std::string_view nome, Calculo&& calcula) const
    {
        return MemorizaOuRecusa<T>(nome, std::forward<Calculo>(calcula), false);
    }

    // The same for a value its caller can do without (it then reads row by row): null once the
    // limit refused to keep it at this data version, so it is not computed for every call.
    template <class T, class Calculo>
    std::shared_ptr<const T> MemorizaSeCouber(std::string_view nome, Calculo&& calcula) const
    {
        return MemorizaOuRecusa<T>(nome, std::forward<Calculo>(calcula), true);
    }

    // The value kept under `nome` for the file as it is now, or null: nothing is computed (a
    // read that can take part of its rows from another kept value asks for it so);
    // `recusado`, when given, tells whether the limit refused to keep it at this state.
    template <class T>
    std::shared_ptr<const T> JaMemorizado(std::string_view nome, bool* recusado = nullptr) const
    {
        bool recusa = false;
        auto guardado = std::static_pointer_cast<const T>(Memorizado(nome, MarcaAgora(), recusa));
        if (recusado)
            *recusado = recusa;
        return guardado;
    }

    // The state of the file now, as what is kept for it is marked (0: nothing can be kept).
    std::uint64_t MarcaAgora() const
    {
        IdentidadeArquivo estado;
        return MarcaDoEstado(estado, Versao(estado));
    }

    // A value read over a while (beside the request, by other connections at the state
    // `marca` was taken at) kept as Memoriza keeps what it computes, when the limit allows
    // (its reader may keep it for itself either way).
    void MemorizaLido(std::string_view nome, std::uint64_t marca, std::shared_ptr<const void> valor,
                      std::size_t bytes) const
    {
        Memoriza(caminho_ + '\n' + std::string(nome), marca, std::move(valor), bytes);
    }

private:
    BancoSuite(std::string caminho, sqlite3* banco, std::shared_ptr<DescritoresArquivo> arquivo,
               const IdentidadeArquivo& identidade, bool doProcesso = true);

    // In a request over a WAL file, the connection stays open until the request ends: its
    // snapshot is the request's, and a connection opened anew would read the file as it is
    // then.
    static void RetemNaRequisicao(const std::shared_ptr<BancoSuite>& banco);

    // A connection of its own to the same file, for one part of a read in parts: read only,
    // not shared, no read batch, nothing remembered.
    std::unique_ptr<BancoSuite> AbreLeitor() const;
    // The same with its read begun: at the request's snapshot `instantaneo` of a WAL file (0:
    // none), otherwise with the shared lock taken now; null when that cannot be had.
    std::unique_ptr<BancoSuite> AbreLeitorNoEstado(std::uint64_t instantaneo) const;
    // Begins a read transaction and takes the shared lock now; false when it cannot be had.
    bool TomaLeitura() const;

    // The index of the column `coluna` in the statement (kept in `indice`, the same in every
    // part's statement); throws ErroBanco when there is no such column.
    static int IndiceDe(const Consulta& consulta, std::string_view coluna, std::atomic<int>& indice)
    {
        int i = indice.load(std::memory_order_relaxed);
        if (i < 0) {
            if ((i = consulta.Indice(coluna)) < 0)
                throw ErroBanco("no column " + std::string(coluna));
            indice.store(i, std::memory_order_relaxed);
        }
        return i;
    }

    template <class Registro, class Inteiro, class... Valores>
    void LeTabelaEmPartes(RegistrosGrandes<Registro>& registros, std::vector<Inteiro>* chaves, std::string_view coluna,
                          std::string_view condicao, std::string_view ordem, const Valores&... valores) const
    {
        const RecordTable& tabela = RecordTableOf<Registro>();
        const std::string deTabela = std::string("FROM ") + tabela.name;
        std::atomic<int> indice{-1};   // of `coluna`, the same in every part's statement
        const bool lidas = LeConsultaEmPartes(
            "SELECT * " + deTabela, deTabela, coluna, condicao, ordem,
            [&](std::size_t total) {
                registros.resize(total);
                if (chaves)
                    chaves->resize(total);
            },
            [&](Consulta& consulta, std::size_t posicao) {
                consulta.Construtor(tabela).Build(registros[posicao]);
                if (!chaves)
                    return;
                (*chaves)[posicao] = static_cast<Inteiro>(consulta.Inteiro(IndiceDe(consulta, coluna, indice)));
            },
            valores...);
        if (lidas)
            return;
        const std::string onde = condicao.empty() ? std::string() : " WHERE " + std::string(condicao);
        const std::string resto = onde + " ORDER BY " + std::string(ordem);
        registros.clear();
        registros.reserve(
            static_cast<std::size_t>(std::max<std::int64_t>(Escalar("SELECT count(*) " + deTabela + onde, 0, valores...), 0)));
        if (chaves)
            LeRegistrosEChaves(registros, *chaves, coluna, resto, valores...);
        else
            LeRegistrosEm(registros, resto, valores...);
    }

public:
    // The rows of "<select> [WHERE <condicao>] ORDER BY <ordem>" read in parts at once
    // (LeEmPartes), where `de` is the FROM clause that counts them (one row per row of the
    // select) and `coluna`, an integer column, leads `ordem`: `dimensiona(total)` makes room,
    // then `porLinha(consulta, posicao)` takes each row into its place, on the part's thread.
    // False, with nothing kept, when the read is not made so (too few rows, or as LeEmPartes
    // says): the caller then reads in one pass.
    template <class Dimensiona, class PorLinha, class... Valores>
    bool LeConsultaEmPartes(std::string_view select, std::string_view de, std::string_view coluna,
                            std::string_view condicao, std::string_view ordem, Dimensiona&& dimensiona,
                            PorLinha&& porLinha, const Valores&... valores) const
    {
        struct SoLinhas {
            PorLinha& porLinha;
            void operator()(Consulta& consulta, std::size_t posicao) { porLinha(consulta, posicao); }
            void Fim() {}
        };
        return LeConsultaEmPartesPorParte(
            select, de, coluna, condicao, ordem, std::forward<Dimensiona>(dimensiona),
            [&](std::size_t, std::size_t) { return SoLinhas{porLinha}; }, valores...);
    }

    // The same where each part has what takes its rows: `novaParte(inicio, quantas)`, on the
    // part's thread, gives it; each row goes to `parte(consulta, posicao)`, then `parte.Fim()`
    // once the part has all its rows.
    template <class Dimensiona, class NovaParte, class... Valores>
    bool LeConsultaEmPartesPorParte(std::string_view select, std::string_view de, std::string_view coluna,
                                    std::string_view condicao, std::string_view ordem, Dimensiona&& dimensiona,
                                    NovaParte&& novaParte, const Valores&... valores) const
    {
        const std::string onde = condicao.empty() ? std::string() : " WHERE " + std::string(condicao);
        const std::string contaTudo = "SELECT count(*) " + std::string(de) + onde;
        const std::string col(coluna);
        const std::string minimo = "SELECT min(" + col + ") " + std::string(de) + onde;
        const std::string maximo = "SELECT max(" + col + ") " + std::string(de) + onde;
        const std::string ondeParte = (onde.empty() ? " WHERE " : onde + " AND ") + col + " BETWEEN ? AND ?";
        const std::string contaParte = "SELECT count(*) " + std::string(de) + ondeParte;
        const std::string leParte = std::string(select) + ondeParte + " ORDER BY " + std::string(ordem);
        LeituraEmPartes leitura;
        leitura.conta = [&](const BancoSuite& leitor, const Faixa* faixa) {
            return faixa ? leitor.Escalar(contaParte, -1, valores..., faixa->de, faixa->ate)
                         : leitor.Escalar(contaTudo, -1, valores...);
        };
        leitura.limites = [&](const BancoSuite& leitor) {
            return Faixa{leitor.Escalar(minimo, 0, valores...), leitor.Escalar(maximo, 0, valores...)};
        };
        leitura.dimensiona = dimensiona;
        leitura.le = [&](const BancoSuite& leitor, Faixa faixa, std::size_t inicio, std::size_t quantas) {
            Consulta consulta = leitor.Prepara(leParte);
            consulta.LigaTodos(valores..., faixa.de, faixa.ate);
            auto parte = novaParte(inicio, quantas);
            std::size_t lidas = 0;
            for (; consulta.Proxima(); ++lidas) {
                if (lidas == quantas)
                    throw ErroBanco("a part has more rows than counted");
                parte(consulta, inicio + lidas);
            }
            if (lidas != quantas)
                throw ErroBanco("a part has fewer rows than counted");
            parte.Fim();
        };
        return LeEmPartes(leitura);
    }

private:
    // Every row of "SELECT * FROM <its table> <resto>" into `registros` (cleared first), with
    // `porLinha(consulta)` called at each row once its record is built.
    template <class Registro, class Alocador, class PorLinha, class... Valores>
    void LeLinhas(std::vector<Registro, Alocador>& registros, std::string_view resto, PorLinha&& porLinha,
                  const Valores&... valores) const
    {
        registros.clear();
        Consulta consulta = PreparaTabela(RecordTableOf<Registro>(), resto);
        consulta.LigaTodos(valores...);
        const RecordBuilder& construtor = consulta.Construtor(RecordTableOf<Registro>());
        while (consulta.Proxima()) {
            registros.emplace_back();
            construtor.Build(registros.back());
            porLinha(static_cast<const Consulta&>(consulta));
        }
    }

    template <class T, class Calculo>
    std::shared_ptr<const T> MemorizaOuRecusa(std::string_view nome, Calculo&& calcula, bool recusavel) const
    {
        IdentidadeArquivo estado;
        const std::uint64_t marca = MarcaDoEstado(estado, Versao(estado));
        bool recusado = false;
        if (auto guardado = Memorizado(nome, marca, recusado))
            return std::static_pointer_cast<const T>(guardado);
        if (recusado && recusavel)
            return nullptr;
        const std::string chave = caminho_ + '\n' + std::string(nome);
        const std::size_t antes = HeapEmUso();
        auto valor = std::make_shared<const T>(calcula());
        const std::size_t depois = HeapEmUso();
        Memoriza(chave, marca, valor, depois > antes ? depois - antes : sizeof(T));
        return valor;
    }

    // One-row reads are remembered with the data version they were read at, and answered
    // again from memory while the file is unchanged: a report asks for the same account,
    // branch or index value for every asset, and each SQLite read pays for its file locks.
    // Nothing is remembered inside a transaction (its own writes are not yet in the version).
    class Lembranca {
    public:
        template <class... Valores>
        Lembranca(const BancoSuite& banco, std::string_view tipo, std::string_view sql, const Valores&... valores)
            : banco_(banco)
        {
            if (!banco.PodeLembrar())
                return;
            chave_.reserve(tipo.size() + sql.size() + 16 * sizeof...(valores) + 2);
            chave_.append(tipo).append(1, '\0').append(sql);
            (Acrescenta(valores), ...);
            ativa_ = true;
        }
        // The remembered answer (empty: no row), or null.
        const std::string* Guardado()
        {
            if (!ativa_)
                return nullptr;
            achado_ = banco_.Lembrado(chave_, versao_);
            return achado_.get();
        }
        void Guarda(std::string resposta)
        {
            if (ativa_)
                banco_.Lembra(std::move(chave_), versao_, std::move(resposta));
        }

    private:
        template <class Valor>
        void Acrescenta(const Valor& valor)
        {
            if constexpr (std::is_integral_v<Valor>) {
                const auto v = static_cast<std::int64_t>(valor);
                chave_.append(1, 'i').append(reinterpret_cast<const char*>(&v), sizeof v);
            } else if constexpr (std::is_floating_point_v<Valor>) {
                const auto v = static_cast<double>(valor);
                chave_.append(1, 'r').append(reinterpret_cast<const char*>(&v), sizeof v);
            } else {
                const std::string_view texto(valor);
                const auto n = static_cast<std::uint64_t>(texto.size());
                chave_.append(1, 't').append(reinterpret_cast<const char*>(&n), sizeof n).append(texto);
            }
        }

        const BancoSuite& banco_;
        std::string chave_;
        std::uint64_t versao_ = 0;
        bool ativa_ = false;
        std::shared_ptr<const std::string> achado_;
    };

    // The version with the file's identity at it.
    std::uint64_t Versao(IdentidadeArquivo& estado) const;

    bool PodeLembrar() const;
    std::shared_ptr<const std::string> Lembrado(const std::string& chave, std::uint64_t& versao) const;
    void Lembra(std::string chave, std::uint64_t versao, std::string resposta) const;

    // The value kept under the name at the mark, or null (`recusado`: it did not fit then).
    std::shared_ptr<const void> Memorizado(std::string_view nome, std::uint64_t marca, bool& recusado) const;
    static void Memoriza(const std::string& chave, std::uint64_t marca, std::shared_ptr<const void> valor,
                         std::size_t bytes);
    static std::uint64_t MarcaDoEstado(const IdentidadeArquivo& arquivo, std::uint64_t versao);
    static std::size_t HeapEmUso();
    Consulta PreparaTabela(const RecordTable& tabela, std::string_view resto) const;
    static std::string SqlDaTabela(const RecordTable& tabela, std::string_view colunas, std::string_view resto);

    std::string caminho_;
    sqlite3* banco_ = nullptr;
    int arquivo_ = -1;   // the file itself, for its version (one of `descritores_`)
    IdentidadeArquivo identidade_;   // the file when the connection was opened
    std::shared_ptr<DescritoresArquivo> descritores_;   // closed with the process's last connection to the file
    std::shared_ptr<GuardaComandos> guarda_;   // statements kept and the read batch

    struct Lembrancas;
    std::unique_ptr<Lembrancas> lembrancas_;
    bool doProcesso_ = true;   // one of the connections the process shares (Abre), not a part's
    // Its page cache, in KiB: the connection is shared by the requests that read the company.
    mutable std::atomic<int> paginasGuardadas_{kPaginasGuardadas};
    int paginasDaEmpresa_ = kPaginasGuardadas;           // that for its company's size
    // A connection of LeitoresNoEstado: the file's descriptors and the state it reads (the
    // request's snapshot of a WAL file, or the file's version), for RetomaLeitura.
    mutable std::shared_ptr<DescritoresArquivo> descritoresDoEstado_;
    std::uint64_t instantaneoDoEstado_ = 0;
    std::uint64_t versaoDoEstado_ = 0;
    std::uint64_t retidoNoEscopo_ = 0;   // the request scope holding it (RetemNaRequisicao), under Abre's lock
};

}   // namespace qk::suite
