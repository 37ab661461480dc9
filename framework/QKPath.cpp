/*
 * Takes paths apart and joins them as plain text, and does the file work built on them: temporary
 * files, existence and write tests, moving, deleting a tree and choosing a folder. The text
 * functions do not look at the disk and treat a null path as an empty one. Folders are separated
 * by '/', while remote paths and registry keys use '\' through the same joining function. The file
 * functions report failure by their result. The folder chooser is a replaceable callback, shared
 * under a mutex.
 */
#include "framework/QKPath.h"

#include "framework/FuncoesDiversas.h"
#include "platform/win/Errors.h"
#include "framework/QKRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/win/Hooks.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Texto(const char* p) { return p ? p : ""; }

bool EhSeparadorQualquer(char c) { return c == '/' || c == '\\'; }

// The '.' that starts the extension of the path's file name; npos when it has none.
std::size_t PontoDaExtensao(const std::string& caminho)
{
    // A '/' after the last dot means that the dot belongs to a folder: "a.b/c" has no extension,
    // while "a/b.tar.gz" has one starting at ".gz".
    const auto ponto = caminho.rfind('.');
    if (ponto == std::string::npos || caminho.find(qk::kSeparadorPasta, ponto) != std::string::npos)
        return std::string::npos;
    return ponto;
}

// Guards g_navegador, which SetNavegadorPastas replaces and QKBrowseForFolder copies.
std::mutex g_navegadorMutex;
qk::NavegadorPastas g_navegador;

constexpr const char* kChaveUltimaPasta = "Software\\QK Sistemas\\Quarel Empresarial";
constexpr const char* kValorUltimaPasta = "LastDirectorySearch";

// A file descriptor closed when it goes out of scope.
class Descritor {
public:
    // Takes ownership of the descriptor; a negative one, from a failed open, is held but not
    // closed.
    explicit Descritor(int fd) : fd_(fd) {}
    ~Descritor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice, the second time perhaps one that had been
    // reused.
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    bool aberto() const { return fd_ >= 0; }

private:
    int fd_;
};

// Puts the Win32 code into the low half of a failure HRESULT: code 5, access denied, gives
// 0x80070005.
HRESULT ResultadoDoErro(int numero) { return static_cast<HRESULT>(0x80070000u | qk::platform::Win32ErrorFromErrno(numero)); }

}   // namespace

namespace qk {

std::string JuntaComSeparador(const char* pasta, const char* nome, char separador)
{
    if (!pasta || !*pasta)
        return Texto(nome);
    if (!nome)
        return pasta;
    // Leaves one separator at the joint: "a" with "b", "a/" with "b", and "a/" with "/b" all give
    // "a/b". An empty but non-null name still leaves the folder with its separator.
    std::string resultado = pasta;
    const bool pastaTermina = resultado.back() == separador;
    const bool nomeComeca = nome[0] == separador;
    if (pastaTermina && nomeComeca)
        resultado += nome + 1;
    else if (!pastaTermina && !nomeComeca)
        resultado.append(1, separador).append(nome);
    else
        resultado += nome;
    return resultado;
}

std::string& CompletaPasta(std::string& pasta)
{
    if (!pasta.empty() && pasta.back() != kSeparadorPasta)
        pasta += kSeparadorPasta;
    return pasta;
}

void SetNavegadorPastas(NavegadorPastas navegador)
{
    std::lock_guard lock(g_navegadorMutex);
    g_navegador = std::move(navegador);
}

}   // namespace qk

std::string QKJoinPath(const char* folder, const char* name)
{
    return qk::JuntaComSeparador(folder, name, qk::kSeparadorPasta);
}

std::string JuntaCaminho(const char* pasta, const char* nome)
{
    return qk::JuntaComSeparador(pasta, nome, qk::kSeparadorPasta);
}

std::string QKMakeRemotePath(const char* machine, const char* path)
{
    if (!machine || !*machine)
        return Texto(path);
    // The machine may come as "SRV" or "\\SRV"; the pairs are removed here and the leading one is
    // put back by the last join.
    std::string maquina = machine;
    for (auto par = maquina.find("\\\\"); par != std::string::npos; par = maquina.find("\\\\", par))
        maquina.erase(par, 2);
    std::string caminho = Texto(path);
    // A drive becomes its administrative share: "C:\Dados" on SRV ends as "\\SRV\C$\Dados".
    for (char& c : caminho)
        if (c == ':')
            c = '$';
    // A path that already names a machine loses that name: "\\OLD\share\x" is cut to "\share\x"
    // and then joined to the new machine. With nothing after the name, no path is left.
    if (caminho.compare(0, 2, "\\\\") == 0) {
        const auto barra = caminho.find('\\', 2);
        caminho.erase(0, barra == std::string::npos ? caminho.size() : barra);
    }
    const std::string maquinaECaminho = qk::JuntaComSeparador(maquina.c_str(), caminho.c_str(), qk::kSeparadorChave);
    return qk::JuntaComSeparador("\\\\", maquinaECaminho.c_str(), qk::kSeparadorChave);
}

std::string QKChangeExtension(const char* path, const char* extension)
{
    if (!path || !extension || !*path)
        return {};
    std::string caminho = path;
    const auto ponto = caminho.rfind('.');
    if (ponto != std::string::npos) {
        // A '/' after the dot tells three cases apart: "a.b/" is a folder and returned as it is,
        // "a.b/c" keeps its dot and gains the extension, and "a.txt" is cut to "a" first.
        const auto barra = caminho.find(qk::kSeparadorPasta, ponto);
        if (barra == caminho.size() - 1)
            return caminho;   // a folder: nothing to change
        if (barra == std::string::npos)
            caminho.erase(ponto);
    }
    if (extension[0] != '.')
        caminho += '.';
    return caminho + extension;
}

std::string QKGetFolderOfPath(const char* path)
{
    const std::string caminho = Texto(path);
    const auto barra = caminho.rfind(qk::kSeparadorPasta);
    // The final '/' is kept, so a file name can be appended directly.
    return barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
}

std::string QKGetExtension(const char* path)
{
    const std::string caminho = Texto(path);
    const auto ponto = PontoDaExtensao(caminho);
    return ponto == std::string::npos ? std::string() : caminho.substr(ponto + 1);
}

BOOL QKHasExtension(const char* path)
{
    // A path ending in a dot counts as having an extension, although QKGetExtension gives an empty
    // text for it.
    return PontoDaExtensao(Texto(path)) != std::string::npos;
}

std::string QKGetFileName(const char* path)
{
    const std::string caminho = Texto(path);
    const auto barra = caminho.rfind(qk::kSeparadorPasta);
    return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

std::string QKGetFileTitle(const char* path)
{
    const std::string nome = QKGetFileName(path);
    // Only the last extension goes: "b.tar.gz" gives "b.tar", and ".txt" an empty title.
    const auto ponto = nome.rfind('.');
    return ponto == std::string::npos ? nome : nome.substr(0, ponto);
}

std::string QKGetDrive(const char* path)
{
    const std::string caminho = Texto(path);
    // Gives the drive with its separator when there is one, "C:\x" as "C:\", and otherwise the
    // server part of a network path, "\\srv\share" as "\\srv\". Either kind of slash is accepted.
    const auto doisPontos = caminho.rfind(':');
    if (doisPontos != std::string::npos) {
        std::size_t fim = doisPontos + 1;
        if (fim < caminho.size() && EhSeparadorQualquer(caminho[fim]))
            ++fim;
        return caminho.substr(0, fim);
    }
    if (caminho.size() >= 2 && EhSeparadorQualquer(caminho[0]) && EhSeparadorQualquer(caminho[1])) {
        for (std::size_t i = 2; i < caminho.size(); ++i)
            if (EhSeparadorQualquer(caminho[i]))
                return caminho.substr(0, i + 1);
        return caminho;
    }
    return {};
}

std::string QKGetTempPath()
{
    std::error_code erro;
    std::string pasta = fs::temp_directory_path(erro).string();
    if (erro)
        return {};
    qk::CompletaPasta(pasta);
    // The length must leave room for a NUL within MAX_PATH; a longer folder is given as empty.
    return pasta.size() < MAX_PATH ? pasta : std::string();
}

std::string QKGetTempFileName(const char* prefix)
{
    const std::string pasta = QKGetTempPath();
    if (pasta.empty())
        return {};
    constexpr const char* kSufixo = ".tmp";
    std::string modelo = pasta + (prefix ? prefix : "QK") + "XXXXXX" + kSufixo;
    // mkstemps replaces the six X's and creates the file, which is what reserves the name. The
    // file stays behind, empty, for the caller to use and remove; the length passed keeps ".tmp"
    // out of the replacement.
    const int fd = ::mkstemps(modelo.data(), static_cast<int>(std::strlen(kSufixo)));
    if (fd < 0)
        return {};
    ::close(fd);
    return modelo;
}

BOOL QKMakeSureFolderExists(const char* path)
{
    // Only the part up to the last '/' is created: "a/b/c" makes "a/b/", and "a/b/c/" makes the
    // last folder too. A name without '/' needs no folder.
    const std::string pasta = QKGetFolderOfPath(path);
    if (pasta.empty())
        return TRUE;
    std::error_code erro;
    fs::create_directories(pasta, erro);
    // create_directories also returns false when the folder was already there, so the outcome is
    // judged by the error and a fresh look at the disk.
    return !erro && fs::is_directory(pasta, erro);
}

BOOL QKPathExists(const char* path)
{
    if (!path || !*path)
        return FALSE;
    // Non-blocking, so that a named pipe answers at once.
    return Descritor(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)).aberto();
}

BOOL QKFileExists(const char* path)
{
    if (!path || !*path)
        return FALSE;
    // Opened for writing, so a read-only file or a folder fails to open, but with an error other
    // than ENOENT, and is still reported as existing.
    const int fd = ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;   // ENOENT also stands for a missing folder on the way
    ::close(fd);
    return TRUE;
}

BOOL QKCanWrite(const char* path)
{
    if (!path || !*path)
        return FALSE;
    std::error_code erro;
    if (fs::is_directory(path, erro)) {
        const std::string teste = QKJoinPath(path, "DF0001.tmp");
        // Must be asked before the open below, which creates the file; a probe file that was
        // already there is then left in place.
        const bool existiaAntes = QKFileExists(teste.c_str());
        const bool abriu = Descritor(::open(teste.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666)).aberto();
        if (abriu && !existiaAntes)
            ::unlink(teste.c_str());
        return abriu;
    }
    // A missing file gives FALSE even when its folder could be written to.
    if (!QKFileExists(path))
        return FALSE;
    // An existing file is tested itself, and never removed.
    return Descritor(::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC)).aberto();
}

BOOL QKMoveFile(const char* source, const char* destination, BOOL failIfExists)
{
    if (!source || !destination)
        return FALSE;
    std::error_code erro;
    if (!fs::is_regular_file(source, erro))
        return FALSE;
    const auto opcao = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    // Copying and then removing also works between file systems, where a rename would fail. If the
    // removal fails, the result is FALSE and both files remain.
    if (!fs::copy_file(source, destination, opcao, erro) || erro)
        return FALSE;
    return ::unlink(source) == 0;
}

HRESULT QKDeleteFolderTree(const char* folder)
{
    const std::string pasta = Texto(folder);
    if (DIR* dir = ::opendir(pasta.c_str())) {
        // Closes the directory on the early returns too, and before the rmdir that follows this
        // block.
        std::unique_ptr<DIR, int (*)(DIR*)> guarda(dir, ::closedir);
        while (const dirent* entrada = ::readdir(dir)) {
            const std::string nome = entrada->d_name;
            if (nome == "." || nome == "..")
                continue;
            const std::string caminho = QKJoinPath(pasta.c_str(), nome.c_str());
            struct stat info {};
            // lstat does not follow links, so a link to a folder is unlinked below and the folder
            // it points to keeps its contents. The first error ends the deletion, leaving the tree
            // partly removed.
            if (::lstat(caminho.c_str(), &info) != 0)
                return ResultadoDoErro(errno);
            if (S_ISDIR(info.st_mode)) {
                if (const HRESULT resultado = QKDeleteFolderTree(caminho.c_str()); resultado != 0)
                    return resultado;
            } else if (::unlink(caminho.c_str()) != 0) {
                return ResultadoDoErro(errno);
            }
        }
    }
    // Reached as well when the folder could not be opened; the error returned in the end is then
    // the one from rmdir.
    if (::rmdir(pasta.c_str()) == 0)
        return S_OK;
    // Something may still hold the folder for a moment (an indexer, a scanner).
    Sleep(500);
    if (::rmdir(pasta.c_str()) == 0)
        return S_OK;
    return ResultadoDoErro(errno);
}

std::string QKBrowseForFolder()
{
    std::string pasta =
        QKReadRegistryString(HKEY_CURRENT_USER, kChaveUltimaPasta, kValorUltimaPasta, nullptr, FALSE, nullptr);
    qk::NavegadorPastas navegador;
    {
        // Copied under the lock and called outside it, so that SetNavegadorPastas does not have to
        // wait while the user chooses.
        std::lock_guard lock(g_navegadorMutex);
        navegador = g_navegador;
    }
    std::string escolhida;
    // Without a browser, or when the choice is cancelled or empty, the remembered folder is kept,
    // written back and returned; the caller cannot tell this from a new choice.
    if (navegador && navegador(pasta, escolhida) && !escolhida.empty())
        pasta = escolhida;
    QKWriteRegistryString(HKEY_CURRENT_USER, kChaveUltimaPasta, kValorUltimaPasta, pasta.c_str(), nullptr);
    return pasta;
}

DWORD QKCrc32(const void* bytes, DWORD length, DWORD start)
{
    // The table holds the remainder for each byte value under the reflected CRC-32 polynomial, so
    // the loop below handles a whole byte at a time.
    std::array<DWORD, 256> tabela{};
    for (DWORD n = 0; n < tabela.size(); ++n) {
        DWORD c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tabela[n] = c;
    }
    // The start value is used as given and the result is not inverted, so the result for one block
    // can be the start for the next. Null bytes or a length of 0 give the start value back.
    DWORD crc = start;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (DWORD i = 0; p && i < length; ++i)
        crc = (crc >> 8) ^ tabela[(crc ^ p[i]) & 0xFFu];
    return crc;
}
