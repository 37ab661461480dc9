#include "suite/InstantaneoRequisicao.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <utility>

namespace qk::suite {

namespace {

std::int64_t Nanossegundos(const timespec& tempo)
{
    return std::int64_t{tempo.tv_sec} * 1'000'000'000 + tempo.tv_nsec;
}

// The process's descriptors of its database files (DescritoresDoArquivo).
std::mutex g_descritoresMutex;

}   // namespace

DescritoresArquivo::~DescritoresArquivo()
{
    for (const int descritor : {banco, indice})
        if (descritor >= 0)
            ::close(descritor);
    for (const int descritor : outros)
        ::close(descritor);
}

int DescritoresArquivo::Indice(const std::string& caminho)
{
    std::lock_guard trava(mutex);
    if (indice < 0)
        indice = ::open((caminho + "-shm").c_str(), O_RDONLY | O_CLOEXEC);
    return indice;
}

// Whether the database file behind `arquivo` is in WAL mode (read and write versions 2 at
// +18 of its header).
bool EmWal(int arquivo)
{
    unsigned char versoes[2]{};
    return arquivo >= 0 && ::pread(arquivo, versoes, sizeof versoes, 18) == static_cast<ssize_t>(sizeof versoes) &&
           (versoes[0] == 2 || versoes[1] == 2);
}


// The state of a WAL file's log as every connection to it sees it, as one number: the file
// (device and inode) and the log index header at the start of "<file>-shm" (the log's salts,
// its last committed frame and the counter each commit advances) hashed together, read
// without locks. Every commit changes it, and so does a restart of the log (new salts). 0 when
// it cannot be read, or when the header's two copies differ (a commit is writing them now).
std::uint64_t MarcaDoLog(const std::string& caminho, DescritoresArquivo* arquivo)
{
    struct stat estado {};
    if (!arquivo || ::fstat(arquivo->banco, &estado) != 0)
        return 0;
    const int descritor = arquivo->Indice(caminho);
    if (descritor < 0)
        return 0;
    constexpr std::size_t kCabecalho = 48;
    std::array<unsigned char, 2 * kCabecalho> copias{};
    const bool lido = ::pread(descritor, copias.data(), copias.size(), 0) == static_cast<ssize_t>(copias.size());
    if (!lido || !std::equal(copias.begin(), copias.begin() + kCabecalho, copias.begin() + kCabecalho))
        return 0;
    std::uint64_t hash = 14695981039346656037ull;
    const auto mistura = [&hash](std::uint64_t valor) { hash = (hash ^ valor) * 1099511628211ull; };
    mistura(estado.st_dev);
    mistura(estado.st_ino);
    for (std::size_t i = 0; i < kCabecalho; ++i)
        mistura(copias[i]);
    return (hash & 0x7fff'ffff'ffff'ffffull) | 1u;
}

// Begins a read transaction of `banco`, a connection to the WAL file at `caminho` (the file
// behind `arquivo`), and takes its snapshot: SQLite's code of the failure, with no
// transaction, when it cannot be had (SQLITE_OK when it is). `marca` tells the state the
// snapshot reads (MarcaDoLog): the log is in the same state before and after the snapshot
// was taken only when no commit came between, and the snapshot is then that state. 0 when
// that was not had in a few tries.
int IniciaInstantaneo(sqlite3* banco, const std::string& caminho, DescritoresArquivo* arquivo, std::uint64_t& marca)
{
    constexpr int kTentativas = 3;
    marca = 0;
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        const std::uint64_t antes = MarcaDoLog(caminho, arquivo);
        // BEGIN alone reads nothing: the schema read takes the snapshot.
        if (const int codigo = sqlite3_exec(banco, "BEGIN", nullptr, nullptr, nullptr); codigo != SQLITE_OK)
            return codigo;
        if (const int codigo = sqlite3_exec(banco, "PRAGMA schema_version", nullptr, nullptr, nullptr);
            codigo != SQLITE_OK) {
            sqlite3_exec(banco, "ROLLBACK", nullptr, nullptr, nullptr);
            return codigo;
        }
        if (antes != 0 && MarcaDoLog(caminho, arquivo) == antes) {
            marca = antes;
            return SQLITE_OK;
        }
        if (tentativa + 1 == kTentativas)
            break;
        sqlite3_exec(banco, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return SQLITE_OK;
}

// A mark for a snapshot whose state is not known: like no other.
std::uint64_t MarcaDesconhecida()
{
    static std::atomic<std::uint64_t> proxima{0};
    return 0x8000'0000'0000'0000ull | ++proxima;
}

// The data version of the database file behind `arquivo` (see BancoSuite::Versao), 0 when
// it has none worth keeping anything for.
std::uint64_t LeVersao(int arquivo)
{
    // The file change counter is big-endian at +24 of the header, advanced by every commit of
    // a file in rollback-journal mode. It is read without SQLite's locks: a commit under way
    // shows the version before it, and the data read after it is at least as new. A file that
    // cannot be read, or one in WAL mode (whose commits leave the counter alone; read and
    // write versions 2 at +18), has no version worth keeping anything for.
    if (arquivo < 0)
        return 0;
    unsigned char cabecalho[10]{};   // +18 .. +27
    if (::pread(arquivo, cabecalho, sizeof cabecalho, 18) != static_cast<ssize_t>(sizeof cabecalho))
        return 0;
    if (cabecalho[0] == 2 || cabecalho[1] == 2)
        return 0;
    const std::uint64_t contador = (std::uint64_t{cabecalho[6]} << 24) | (std::uint64_t{cabecalho[7]} << 16) |
                                   (std::uint64_t{cabecalho[8]} << 8) | cabecalho[9];
    return (contador << 1) | 1u;
}

std::uint64_t VersaoNotada(int arquivo)
{
    const std::uint64_t versao = LeVersao(arquivo);
    return versao == 0 && EmWal(arquivo) ? kVersaoEmWal : versao;
}

// The version a header gives (see LeVersao).
std::uint64_t VersaoDoCabecalho(const std::array<unsigned char, 100>& cabecalho)
{
    if (cabecalho[18] == 2 || cabecalho[19] == 2)
        return 0;
    const std::uint64_t contador = (std::uint64_t{cabecalho[24]} << 24) | (std::uint64_t{cabecalho[25]} << 16) |
                                   (std::uint64_t{cabecalho[26]} << 8) | cabecalho[27];
    return (contador << 1) | 1u;
}

// The identity of the regular file behind `arquivo` now; false when there is none (the
// identity is then left zeroed). Read without SQLite's locks, as LeVersao.
bool LeIdentidade(int arquivo, IdentidadeArquivo& id)
{
    id = {};
    struct stat estado {};
    if (arquivo < 0 || ::fstat(arquivo, &estado) != 0 || !S_ISREG(estado.st_mode))
        return false;
    id.dispositivo = estado.st_dev;
    id.inode = estado.st_ino;
    id.tamanho = estado.st_size;
    id.modificacao = Nanossegundos(estado.st_mtim);
    id.mudanca = Nanossegundos(estado.st_ctim);
    // A shorter file (an empty one) keeps zeros past its end.
    if (::pread(arquivo, id.cabecalho.data(), id.cabecalho.size(), 0) < 0)
        id.cabecalho.fill(0);
    return true;
}

// The descriptors the process keeps of each database file it has connections to, by device
// and inode (under g_descritoresMutex).
namespace {

std::map<std::pair<std::uint64_t, std::uint64_t>, std::weak_ptr<DescritoresArquivo>>& Descritores()
{
    static std::map<std::pair<std::uint64_t, std::uint64_t>, std::weak_ptr<DescritoresArquivo>> descritores;
    return descritores;
}

}   // namespace

// The descriptors of the regular file at `caminho`, with its identity now; null when there is
// none. A file the process keeps descriptors of is read through them; a
// descriptor opened here for a file that turns out to have them (another file was put at the
// path meanwhile) is kept with them, never closed while its connections may hold locks.
std::shared_ptr<DescritoresArquivo> DescritoresDoArquivo(const std::string& caminho, IdentidadeArquivo& identidade)
{
    std::lock_guard trava(g_descritoresMutex);
    auto& descritores = Descritores();
    std::erase_if(descritores, [](const auto& par) { return par.second.expired(); });
    struct stat estado {};
    if (::stat(caminho.c_str(), &estado) != 0 || !S_ISREG(estado.st_mode))
        return nullptr;
    if (auto guardados = descritores[{estado.st_dev, estado.st_ino}].lock())
        return LeIdentidade(guardados->banco, identidade) ? guardados : nullptr;
    const int descritor = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (descritor < 0)
        return nullptr;
    if (::fstat(descritor, &estado) != 0) {
        ::close(descritor);
        return nullptr;
    }
    auto& guardado = descritores[{estado.st_dev, estado.st_ino}];
    auto arquivo = guardado.lock();
    if (arquivo) {
        arquivo->outros.push_back(descritor);
    } else {
        arquivo = std::make_shared<DescritoresArquivo>(descritor);
        guardado = arquivo;
    }
    return LeIdentidade(arquivo->banco, identidade) ? arquivo : nullptr;
}

// Whether the path names the file behind `descritor` (and not one put in its place since).
bool CaminhoDoArquivo(const std::string& caminho, int descritor)
{
    struct stat doCaminho {};
    struct stat doDescritor {};
    return ::stat(caminho.c_str(), &doCaminho) == 0 && ::fstat(descritor, &doDescritor) == 0 &&
           doCaminho.st_dev == doDescritor.st_dev && doCaminho.st_ino == doDescritor.st_ino;
}


// The state of the file a kept value was read from, as one number: its identity (the file, its
// times, its header) and data version hashed together, so that another file put at the path
// or copied over it, even with the same change counter, never finds it. 0 (nothing kept) when
// the file has no version. Asked at every kept read: hashed eight bytes at a time (FNV-1a's
// step over words, then a final mix, as FNV over words leaves the high bits weak).
std::uint64_t BancoSuite::MarcaDoEstado(const IdentidadeArquivo& arquivo, std::uint64_t versao)
{
    if (versao == 0)
        return 0;
    std::uint64_t hash = 14695981039346656037ull;
    const auto palavra = [&hash](std::uint64_t valor) { hash = (hash ^ valor) * 1099511628211ull; };
    palavra(arquivo.dispositivo);
    palavra(arquivo.inode);
    palavra(static_cast<std::uint64_t>(arquivo.tamanho));
    palavra(static_cast<std::uint64_t>(arquivo.modificacao));
    palavra(static_cast<std::uint64_t>(arquivo.mudanca));
    static_assert(sizeof arquivo.cabecalho % 4 == 0);
    std::size_t i = 0;
    for (; i + 8 <= arquivo.cabecalho.size(); i += 8) {
        std::uint64_t valor;
        std::memcpy(&valor, arquivo.cabecalho.data() + i, sizeof valor);
        palavra(valor);
    }
    std::uint32_t resto;
    std::memcpy(&resto, arquivo.cabecalho.data() + i, sizeof resto);
    palavra(resto);
    palavra(versao);
    // The final mix of splitmix64: every input bit reaches every bit of the mark.
    hash ^= hash >> 30;
    hash *= 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 27;
    hash *= 0x94D049BB133111EBull;
    hash ^= hash >> 31;
    return hash == 0 ? 1 : hash;
}

}   // namespace qk::suite
