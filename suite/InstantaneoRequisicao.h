// Which state of a company's database file a connection reads, and the request's snapshot of
// a file in WAL mode:
//   - the descriptors the process keeps of each file it has connections to, closed only with
//     the last of those connections (DescritoresArquivo);
//   - the file's data version and identity, read from its header without SQLite's locks;
//   - the state of a WAL file's log (MarcaDoLog), the same for every connection at the same
//     commit, and a snapshot taken at a known state of it (IniciaInstantaneo): a request reads
//     one snapshot, and a connection of its own (a part of a read in parts) reads with it only
//     when its snapshot has the same mark.
#pragma once

#include "suite/BancoSuite.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace qk::suite {

// The descriptors the process keeps of one database file (by device and inode): the file
// itself, read for its version and identity, and its log index ("<file>-shm", opened when
// first needed), read for the state of the log. They are closed only once no connection of
// the process to that file is left. The locks SQLite takes on a file are the process's, not a
// descriptor's: closing any descriptor of the file lets go of all of them, SQLite's too. A
// connection would then read on without its locks, and another program could checkpoint the
// log past the snapshot it reads (its later pages would be the other program's), delete the
// log as the last one to use it, or commit into a file a read batch holds its shared lock on.
struct DescritoresArquivo {
    explicit DescritoresArquivo(int descritor) : banco(descritor) {}
    ~DescritoresArquivo();
    DescritoresArquivo(const DescritoresArquivo&) = delete;
    DescritoresArquivo& operator=(const DescritoresArquivo&) = delete;

    // The log index of the file at `caminho`, -1 when there is none yet (tried again later).
    int Indice(const std::string& caminho);

    const int banco;
    std::mutex mutex;
    int indice = -1;
    // Other descriptors of the same file, opened meanwhile (DescritoresDoArquivo, under its lock).
    std::vector<int> outros;
};

// Whether the database file behind `arquivo` is in WAL mode (read and write versions 2 at
// +18 of its header).
bool EmWal(int arquivo);

// The state of a WAL file's log as every connection to it sees it, as one number: the file
// (device and inode) and the log index header at the start of "<file>-shm" (the log's salts,
// its last committed frame and the counter each commit advances) hashed together, read
// without locks. Every commit changes it, and so does a restart of the log (new salts). 0 when
// it cannot be read, or when the header's two copies differ (a commit is writing them now).
std::uint64_t MarcaDoLog(const std::string& caminho, DescritoresArquivo* arquivo);

// Begins a read transaction of `banco`, a connection to the WAL file at `caminho` (the file
// behind `arquivo`), and takes its snapshot: SQLite's code of the failure, with no
// transaction, when it cannot be had (SQLITE_OK when it is). `marca` tells the state the
// snapshot reads (MarcaDoLog): the log is in the same state before and after the snapshot
// was taken only when no commit came between, and the snapshot is then that state. 0 when
// that was not had in a few tries.
int IniciaInstantaneo(sqlite3* banco, const std::string& caminho, DescritoresArquivo* arquivo, std::uint64_t& marca);

// A mark for a snapshot whose state is not known: like no other.
std::uint64_t MarcaDesconhecida();

// The data version of the database file behind `arquivo` (see BancoSuite::Versao), 0 when
// it has none worth keeping anything for.
std::uint64_t LeVersao(int arquivo);

// What a request notes of the file behind `arquivo` as its version: LeVersao's (odd), or, for
// a file in WAL mode, kVersaoEmWal (whose snapshots are noted apart, by their MarcaDoLog), so
// that a request that read the file in one journal mode and then in the other has met a
// change of the file; 0 when it cannot be read.
inline constexpr std::uint64_t kVersaoEmWal = 2;
std::uint64_t VersaoNotada(int arquivo);

// The version a header gives (see LeVersao).
std::uint64_t VersaoDoCabecalho(const std::array<unsigned char, 100>& cabecalho);

// The identity of the regular file behind `arquivo` now; false when there is none (the
// identity is then left zeroed). Read without SQLite's locks, as LeVersao.
bool LeIdentidade(int arquivo, IdentidadeArquivo& id);

// The descriptors of the regular file at `caminho`, with its identity now; null when there is
// none. A file the process keeps descriptors of is read through them; a descriptor opened
// here for a file that turns out to have them (another file was put at the path meanwhile) is
// kept with them, never closed while its connections may hold locks.
std::shared_ptr<DescritoresArquivo> DescritoresDoArquivo(const std::string& caminho, IdentidadeArquivo& identidade);

// Whether the path names the file behind `descritor` (and not one put in its place since).
bool CaminhoDoArquivo(const std::string& caminho, int descritor);

}   // namespace qk::suite
