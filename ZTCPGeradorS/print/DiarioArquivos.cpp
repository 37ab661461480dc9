#include "ZTCPGeradorS/print/DiarioArquivos.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace DiarioArquivos {
namespace {

constexpr const char* kPrefixo = "ZTCPGeradorS-";
constexpr const char* kSufixo = ".arquivos";
// Past this size the journal is written again with only the files that still exist.
constexpr off_t kTamanhoCompacta = off_t{1} << 20;

// A created file: its folder (without links) and its name there.
using Chave = std::pair<std::string, std::string>;

struct Diario {
    std::mutex mutex;
    int fd = -1;
    std::string caminho;
    std::string pastaAtual;                 // the folder the journal's last "P" line named
    std::map<Chave, Identidade> anotados;   // the last identity journalled of each file
};

Diario& ODiario()
{
    static Diario diario;
    return diario;
}

std::int64_t Nanossegundos(const struct statx_timestamp& instante)
{
    return static_cast<std::int64_t>(instante.tv_sec) * 1'000'000'000 + instante.tv_nsec;
}

// The identity of what `nome` names relative to `pasta` (a descriptor, or AT_FDCWD), without
// following a link; none unless it is a regular file.
std::optional<Identidade> IdentidadeEm(int pasta, const char* nome, int flags)
{
    struct statx estado {};
    if (::statx(pasta, nome, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &estado) != 0 ||
        !S_ISREG(estado.stx_mode))
        return std::nullopt;
    Identidade id;
    id.dispositivo = static_cast<std::uint64_t>(makedev(estado.stx_dev_major, estado.stx_dev_minor));
    id.inode = estado.stx_ino;
    id.mudanca = Nanossegundos(estado.stx_ctime);
    id.criacao = (estado.stx_mask & STATX_BTIME) ? Nanossegundos(estado.stx_btime) : 0;
    return id;
}

// The same file: device and inode, then the birth time when the journal knows one (the
// change time when it does not).
bool Coincide(const std::optional<Identidade>& atual, const Identidade& anotada)
{
    if (!atual || atual->dispositivo != anotada.dispositivo || atual->inode != anotada.inode)
        return false;
    return anotada.criacao != 0 ? atual->criacao == anotada.criacao : atual->mudanca == anotada.mudanca;
}

std::string LinhaPasta(const std::string& pasta)
{
    return "P " + pasta + '\n';
}

std::string LinhaArquivo(const std::string& nome, const Identidade& id)
{
    char cabeca[96];
    std::snprintf(cabeca, sizeof cabeca, "A %" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " ", id.dispositivo,
                  id.inode, id.criacao, id.mudanca);
    return cabeca + nome + '\n';
}

bool EscreveTudo(int fd, const std::string& texto)
{
    std::size_t feito = 0;
    while (feito < texto.size()) {
        const ssize_t n = ::write(fd, texto.data() + feito, texto.size() - feito);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        feito += static_cast<std::size_t>(n);
    }
    return true;
}

// The journal's entries, by folder and name (a later line of a file replaces an earlier
// one). An entry belongs to the folder of the last "P" line before it; lines that do not
// read as a folder or an entry, and entries before any folder, are skipped.
std::map<Chave, Identidade> LeEntradas(int fd)
{
    std::string texto;
    char bloco[65536];
    ssize_t n;
    while ((n = ::read(fd, bloco, sizeof bloco)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            texto.append(bloco, static_cast<std::size_t>(n));
    std::map<Chave, Identidade> entradas;
    std::istringstream linhas(texto);
    std::string linha;
    std::string pasta;
    while (std::getline(linhas, linha)) {
        if (linha.starts_with("P ")) {
            pasta = linha.substr(2);
            continue;
        }
        Identidade id;
        int usados = 0;
        if (!pasta.empty() && linha.starts_with("A ") &&
            std::sscanf(linha.c_str(), "A %" SCNu64 " %" SCNu64 " %" SCNd64 " %" SCNd64 " %n", &id.dispositivo,
                        &id.inode, &id.criacao, &id.mudanca, &usados) == 4 &&
            usados > 0 && static_cast<std::size_t>(usados) < linha.size())
            entradas[{pasta, linha.substr(static_cast<std::size_t>(usados))}] = id;
    }
    return entradas;
}

// A descriptor of the folder `pasta` (an absolute path) reached from the root one folder at a
// time, none of them a link, "." or ".."; -1 when it cannot be reached so.
int AbrePastaSemLigacoes(const std::string& pasta)
{
    if (!pasta.starts_with('/'))
        return -1;
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::size_t inicio = 1;
    while (fd >= 0 && inicio < pasta.size()) {
        std::size_t barra = pasta.find('/', inicio);
        if (barra == std::string::npos)
            barra = pasta.size();
        const std::string parte = pasta.substr(inicio, barra - inicio);
        inicio = barra + 1;
        if (parte.empty())
            continue;
        const int proximo = parte == "." || parte == ".."
                                ? -1
                                : ::openat(fd, parte.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = proximo;
    }
    return fd;
}

// Writes the journal again with the entries whose files are still there.
void Compacta(Diario& diario)
{
    std::erase_if(diario.anotados, [](const auto& entrada) {
        return !MesmoArquivo(entrada.first.first + '/' + entrada.first.second, entrada.second);
    });
    std::string texto;
    std::string pasta;
    for (const auto& [chave, id] : diario.anotados) {
        if (chave.first != pasta)
            texto += LinhaPasta(pasta = chave.first);
        texto += LinhaArquivo(chave.second, id);
    }
    diario.pastaAtual = pasta;
    if (::ftruncate(diario.fd, 0) == 0 && ::lseek(diario.fd, 0, SEEK_SET) == 0)
        EscreveTudo(diario.fd, texto);
}

bool SoDigitos(std::string_view texto)
{
    return texto.find_first_not_of("0123456789") == std::string_view::npos;
}

}   // namespace

std::optional<Identidade> IdentidadeDe(int descritor)
{
    return IdentidadeEm(descritor, "", AT_EMPTY_PATH);
}

bool NomeDeRelatorio(std::string_view nome)
{
    constexpr std::string_view prefixo = "CPRel";
    if (!nome.starts_with(prefixo) || !(nome.ends_with(".txt") || nome.ends_with(".err")))
        return false;
    const std::string_view meio = nome.substr(prefixo.size(), nome.size() - prefixo.size() - 4);
    if (meio.find('/') != std::string_view::npos || meio.find('\0') != std::string_view::npos)
        return false;
    // The code and then six digits of the time and one to three of the milliseconds.
    for (std::size_t digitos = 7; digitos <= 9 && digitos <= meio.size(); ++digitos)
        if (meio.size() - digitos <= 4 && SoDigitos(meio.substr(meio.size() - digitos)))
            return true;
    return false;
}

bool MesmoArquivo(const std::string& caminho, const Identidade& id)
{
    return Coincide(IdentidadeEm(AT_FDCWD, caminho.c_str(), 0), id);
}

bool Abre(const std::string& pasta)
{
    Diario& diario = ODiario();
    std::lock_guard trava(diario.mutex);
    if (diario.fd >= 0)
        return true;
    const std::string caminho = pasta + "/" + kPrefixo + std::to_string(::getpid()) + kSufixo;
    // A journal left under this number by an earlier process was swept before this.
    const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_APPEND, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        ::unlink(caminho.c_str());
        return false;
    }
    diario.fd = fd;
    diario.caminho = caminho;
    diario.pastaAtual.clear();
    return true;
}

void Fecha()
{
    Diario& diario = ODiario();
    std::lock_guard trava(diario.mutex);
    if (diario.fd < 0)
        return;
    ::unlink(diario.caminho.c_str());
    ::close(diario.fd);
    diario.fd = -1;
    diario.caminho.clear();
    diario.pastaAtual.clear();
    diario.anotados.clear();
}

void Anota(const std::string& caminho, const Identidade& identidade)
{
    Diario& diario = ODiario();
    std::lock_guard trava(diario.mutex);
    if (diario.fd < 0 || caminho.find('\n') != std::string::npos)
        return;
    // The folder as the sweep will reach it: its own path, without links.
    const std::filesystem::path arquivo(caminho);
    char* resolvida = ::realpath(arquivo.has_parent_path() ? arquivo.parent_path().c_str() : ".", nullptr);
    if (!resolvida)
        return;
    Chave chave{resolvida, arquivo.filename().string()};
    std::free(resolvida);
    if (chave.first.find('\n') != std::string::npos)
        return;

    const auto anterior = diario.anotados.find(chave);
    // A file known by its birth time is journalled once: its later writes change nothing.
    if (anterior != diario.anotados.end() && identidade.criacao != 0 &&
        anterior->second.criacao == identidade.criacao && anterior->second.inode == identidade.inode &&
        anterior->second.dispositivo == identidade.dispositivo)
        return;
    std::string texto;
    if (chave.first != diario.pastaAtual)
        texto += LinhaPasta(diario.pastaAtual = chave.first);
    texto += LinhaArquivo(chave.second, identidade);
    diario.anotados[std::move(chave)] = identidade;
    EscreveTudo(diario.fd, texto);
    struct stat estado {};
    if (::fstat(diario.fd, &estado) == 0 && estado.st_size > kTamanhoCompacta)
        Compacta(diario);
}

int Varre(const std::string& pasta)
{
    namespace fs = std::filesystem;
    int excluidos = 0;
    std::error_code erro;
    for (const auto& item : fs::directory_iterator(pasta, erro)) {
        const std::string nome = item.path().filename().string();
        if (!nome.starts_with(kPrefixo) || !nome.ends_with(kSufixo))
            continue;
        const int fd = ::open(item.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat estado {};
        // Only a regular file of this user's, and only when no live process holds it.
        if (::fstat(fd, &estado) != 0 || !S_ISREG(estado.st_mode) || estado.st_uid != ::geteuid() ||
            ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        std::string pastaAberta;
        int fdPasta = -1;
        for (const auto& [chave, id] : LeEntradas(fd)) {
            const auto& [pastaRelatorios, arquivo] = chave;
            if (!NomeDeRelatorio(arquivo))
                continue;
            if (pastaRelatorios != pastaAberta) {
                if (fdPasta >= 0)
                    ::close(fdPasta);
                fdPasta = AbrePastaSemLigacoes(pastaRelatorios);
                pastaAberta = pastaRelatorios;
            }
            if (fdPasta >= 0 && Coincide(IdentidadeEm(fdPasta, arquivo.c_str(), 0), id) &&
                ::unlinkat(fdPasta, arquivo.c_str(), 0) == 0)
                ++excluidos;
        }
        if (fdPasta >= 0)
            ::close(fdPasta);
        ::unlink(item.path().c_str());
        ::close(fd);
    }
    return excluidos;
}

}   // namespace DiarioArquivos
