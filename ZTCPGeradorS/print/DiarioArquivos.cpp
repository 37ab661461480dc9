#include "ZTCPGeradorS/print/DiarioArquivos.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DiarioArquivos {
namespace {

constexpr const char* kPrefixo = "ZTCPGeradorS-";
constexpr const char* kSufixo = ".arquivos";
// Past this size the journal is written again with only the files that still exist.
constexpr off_t kTamanhoCompacta = off_t{1} << 20;

struct Diario {
    std::mutex mutex;
    int fd = -1;
    std::string caminho;
    std::map<std::string, Identidade> anotados;   // by name: the last identity journalled
};

Diario& ODiario()
{
    static Diario diario;
    return diario;
}

std::string Linha(const std::string& caminho, const Identidade& id)
{
    char cabeca[80];
    std::snprintf(cabeca, sizeof cabeca, "%" PRIu64 " %" PRIu64 " %" PRId64 " ", id.dispositivo, id.inode,
                  id.mudanca);
    return cabeca + caminho + '\n';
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

// The journal's entries, by name (a later line of a name replaces an earlier one). Lines
// that do not read as entries are skipped.
std::map<std::string, Identidade> LeEntradas(int fd)
{
    std::string texto;
    char bloco[65536];
    ssize_t n;
    while ((n = ::read(fd, bloco, sizeof bloco)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            texto.append(bloco, static_cast<std::size_t>(n));
    std::map<std::string, Identidade> entradas;
    std::istringstream linhas(texto);
    std::string linha;
    while (std::getline(linhas, linha)) {
        Identidade id;
        int usados = 0;
        if (std::sscanf(linha.c_str(), "%" SCNu64 " %" SCNu64 " %" SCNd64 " %n", &id.dispositivo, &id.inode,
                        &id.mudanca, &usados) == 3 &&
            usados > 0 && static_cast<std::size_t>(usados) < linha.size())
            entradas[linha.substr(static_cast<std::size_t>(usados))] = id;
    }
    return entradas;
}

// Writes the journal again with the entries whose files are still there.
void Compacta(Diario& diario)
{
    std::erase_if(diario.anotados, [](const auto& entrada) { return !MesmoArquivo(entrada.first, entrada.second); });
    std::string texto;
    for (const auto& [caminho, id] : diario.anotados)
        texto += Linha(caminho, id);
    if (::ftruncate(diario.fd, 0) == 0 && ::lseek(diario.fd, 0, SEEK_SET) == 0)
        EscreveTudo(diario.fd, texto);
}

}   // namespace

bool MesmoArquivo(const std::string& caminho, const Identidade& id)
{
    struct stat estado {};
    return ::lstat(caminho.c_str(), &estado) == 0 && S_ISREG(estado.st_mode) &&
           static_cast<std::uint64_t>(estado.st_dev) == id.dispositivo &&
           static_cast<std::uint64_t>(estado.st_ino) == id.inode &&
           static_cast<std::int64_t>(estado.st_ctim.tv_sec) * 1'000'000'000 + estado.st_ctim.tv_nsec == id.mudanca;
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
    diario.anotados.clear();
}

void Anota(const std::string& caminho, const Identidade& identidade)
{
    Diario& diario = ODiario();
    std::lock_guard trava(diario.mutex);
    if (diario.fd < 0 || caminho.find('\n') != std::string::npos)
        return;
    diario.anotados[caminho] = identidade;
    EscreveTudo(diario.fd, Linha(caminho, identidade));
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
        for (const auto& [caminho, id] : LeEntradas(fd))
            if (MesmoArquivo(caminho, id) && ::unlink(caminho.c_str()) == 0)
                ++excluidos;
        ::unlink(item.path().c_str());
        ::close(fd);
    }
    return excluidos;
}

}   // namespace DiarioArquivos
