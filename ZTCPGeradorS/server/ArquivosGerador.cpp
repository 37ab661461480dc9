// The file methods of CZTCPGerador. The client may run on another machine, so it never
// opens the server's files itself: text moves between the server's disk and the client in
// chunks of at most 1019 bytes.
//
// - Generic file methods: any file of a folder that the client names by a registry key and
//   value of this machine; at most one generic file open at a time.
// - Output methods: the printed report (or the map file) and the error report of the last
//   report, by the full names the print engine keeps in CMemorias; each file is deleted once
//   its end has been read.
//
// Result codes in `retorno`: 0 success, 2 a file could not be opened (or a generic file is
// already open), 4 a streamed file could not be deleted, 14 the folder value is missing,
// 15 the folder key is missing. `ret_erro` carries the Win32 error code that goes with them.
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/LeituraTexto.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "platform/win/Errors.h"
#include "platform/registry/Registry.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A chunk: at most 1019 bytes of text and the NUL that ends them.
constexpr std::size_t TAMANHO_TRECHO = sizeof(strBuffer) - 1;
// LerArquivo puts this byte right after the last chunk's text: clients stop at the chunk
// that holds it.
constexpr char MARCA_FIM = static_cast<char>(0xFF);
// Folder and file name joined never pass this length; a longer path is refused, never cut
// (a cut path could name another file).
constexpr std::size_t TAMANHO_MAXIMO_CAMINHO = 267;
// Longest layout-file name that MontaListaArquivos lists.
constexpr std::size_t TAMANHO_MAXIMO_NOME_LISTA = 68;
// The report code of MontaListaArquivos: at most its first four characters.
constexpr std::size_t TAMANHO_CODIGO = 4;

constexpr std::int16_t RETORNO_OK = 0;
constexpr std::int16_t RETORNO_ABERTURA = 2;
constexpr std::int16_t RETORNO_EXCLUSAO = 4;
constexpr std::int16_t RETORNO_SEM_VALOR = 14;
constexpr std::int16_t RETORNO_SEM_CHAVE = 15;

constexpr DWORD ERRO_NOME_INVALIDO = 123;   // ERROR_INVALID_NAME
constexpr DWORD ERRO_NOME_LONGO = 206;      // ERROR_FILENAME_EXCED_RANGE

template <typename T, typename V>
void Escreve(T* destino, V valor)
{
    if (destino)
        *destino = static_cast<T>(valor);
}

template <std::size_t N>
std::string TextoCampo(const char (&campo)[N])
{
    return {campo, qk::FixedTextLength(campo, N)};
}

// The folder that a registry key and value name, completed with '/'. False with
// nErroRelatorio 15 (key) or 14 (value) and the registry's code.
bool LeDiretorio(const std::string& chave, const std::string& valor, std::string& diretorio, DWORD* erroRegistro)
{
    HKEY hChave = nullptr;
    LONG erro = RegOpenKeyEx(HKEY_LOCAL_MACHINE, chave.c_str(), 0, KEY_QUERY_VALUE, &hChave);
    if (erro != ERROR_SUCCESS) {
        nErroRelatorio = RETORNO_SEM_CHAVE;
        Escreve(erroRegistro, erro);
        return false;
    }
    DWORD tamanho = 0;
    erro = RegQueryValueEx(hChave, valor.c_str(), nullptr, nullptr, nullptr, &tamanho);
    std::string dados(erro == ERROR_SUCCESS ? tamanho : 0, '\0');
    if (erro == ERROR_SUCCESS && tamanho > 0)
        erro = RegQueryValueEx(hChave, valor.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(dados.data()),
                               &tamanho);
    RegCloseKey(hChave);
    if (erro != ERROR_SUCCESS) {
        nErroRelatorio = RETORNO_SEM_VALOR;
        Escreve(erroRegistro, erro);
        return false;
    }
    diretorio = dados.substr(0, std::min<std::size_t>(dados.find('\0'), tamanho));
    if (diretorio.empty() || diretorio.back() != '/')
        diretorio += '/';
    return true;
}

// Folder + name, or the Win32 code that refuses the name.
struct Caminho {
    std::string diretorio;
    std::string nome;
    std::string texto;   // folder + name
    DWORD erro = 0;
};

Caminho CaminhoNoDiretorio(const std::string& diretorio, const std::string& nome, bool curingas)
{
    Caminho caminho{diretorio, nome, diretorio + nome, ERROR_SUCCESS};
    if (!CZTCPGerador::NomeArquivoSimples(nome, curingas))
        caminho.erro = ERRO_NOME_INVALIDO;
    else if (caminho.texto.size() > TAMANHO_MAXIMO_CAMINHO)
        caminho.erro = ERRO_NOME_LONGO;
    return caminho;
}

// Folder + sNomeArquivo for the methods that answer only by lResultado: nothing when the
// folder lookup or the name fails.
std::optional<Caminho> CaminhoDoCliente(const strParArquivo& rParArquivo, bool curingas)
{
    std::string diretorio;
    if (!CZTCPGerador::BuscaDiretorio(rParArquivo, diretorio))
        return std::nullopt;
    Caminho caminho = CaminhoNoDiretorio(diretorio, TextoCampo(rParArquivo.sNomeArquivo), curingas);
    if (caminho.erro != ERROR_SUCCESS)
        return std::nullopt;
    return caminho;
}

// The C library mode of AbrirArquivo: 'r', 'w' or 'a', then each of '+', 'b' and 't' at most
// once ('b' and 't' not together). Without 'b' the file is a text file.
struct ModoAbertura {
    std::string fopen;
    bool texto = true;
};

std::optional<ModoAbertura> LeModo(std::string_view modo)
{
    if (modo.empty() || std::string_view("rwa").find(modo.front()) == std::string_view::npos)
        return std::nullopt;
    bool mais = false;
    bool binario = false;
    bool texto = false;
    for (const char c : modo.substr(1)) {
        bool* opcao = c == '+' ? &mais : c == 'b' ? &binario : c == 't' ? &texto : nullptr;
        if (!opcao || *opcao)
            return std::nullopt;
        *opcao = true;
    }
    if (binario && texto)
        return std::nullopt;
    // 'e': the descriptor is not inherited by programs the server starts.
    return ModoAbertura{std::string(1, modo.front()) + (mais ? "+" : "") + "e", !binario};
}

// fopen that opens only a regular file, and never waits: a pipe or device named by a client
// would hold the server (and every client after it) in the open. The descriptor is opened
// without blocking, looked at, and only then truncated ("w") and handed to the C library.
std::FILE* AbreArquivo(const std::string& caminho, const char* modo, DWORD& erro)
{
    const std::string_view texto(modo);
    const bool mais = texto.find('+') != std::string_view::npos;
    int flags = mais ? O_RDWR : (texto.front() == 'r' ? O_RDONLY : O_WRONLY);
    if (texto.front() != 'r')
        flags |= O_CREAT;
    if (texto.front() == 'a')
        flags |= O_APPEND;
    const int descritor = ::open(caminho.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descritor < 0) {
        // ENXIO: a pipe that nobody reads, no file either.
        erro = errno == ENXIO ? ERROR_ACCESS_DENIED : qk::platform::Win32ErrorFromErrno(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(descritor, &info) != 0 || !S_ISREG(info.st_mode) ||
        (texto.front() == 'w' && ::ftruncate(descritor, 0) != 0)) {
        ::close(descritor);
        erro = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    ::fcntl(descritor, F_SETFL, ::fcntl(descritor, F_GETFL) & ~O_NONBLOCK);
    std::string modoDescritor(modo);
    std::erase(modoDescritor, 'e');
    std::FILE* arquivo = ::fdopen(descritor, modoDescritor.c_str());
    if (!arquivo) {
        erro = qk::platform::Win32ErrorFromErrno(errno);
        ::close(descritor);
        return nullptr;
    }
    erro = ERROR_SUCCESS;
    return arquivo;
}

// Reads up to `tamanho` bytes; fewer only when the end of the file was reached (or the file
// cannot be read further). In text mode a CR right before an LF is dropped: such files may
// come from Windows with CR LF line ends.
std::size_t LeTrecho(std::FILE* arquivo, char* destino, std::size_t tamanho, bool texto)
{
    if (!texto)
        return std::fread(destino, 1, tamanho, arquivo);
    std::size_t lidos = 0;
    while (lidos < tamanho) {
        const int c = LeCaracterTexto(arquivo);
        if (c == EOF)
            break;
        destino[lidos++] = static_cast<char>(c);
    }
    return lidos;
}

// A directory search: '*' stands for any run of characters, '?' for one; the rest matches
// exactly (file names are case-sensitive here).
bool CasaPadrao(std::string_view padrao, std::string_view nome)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t estrela = std::string_view::npos;
    std::size_t retomada = 0;
    while (n < nome.size()) {
        if (p < padrao.size() && padrao[p] == '*') {
            estrela = p++;
            retomada = n;
        } else if (p < padrao.size() && (padrao[p] == '?' || padrao[p] == nome[n])) {
            ++p;
            ++n;
        } else if (estrela != std::string_view::npos) {
            p = estrela + 1;
            n = ++retomada;
        } else {
            return false;
        }
    }
    while (p < padrao.size() && padrao[p] == '*')
        ++p;
    return p == padrao.size();
}

// The files (not folders) of `diretorio` whose names match the pattern, in ascending byte
// order of the names: the platform's order for a directory search, so results repeat.
std::vector<std::string> BuscaArquivos(const std::string& diretorio, std::string_view padrao)
{
    std::vector<std::string> nomes;
    std::error_code erro;
    for (std::filesystem::directory_iterator item(diretorio, erro), fim; !erro && item != fim; item.increment(erro)) {
        std::string nome = item->path().filename().string();
        std::error_code erroTipo;
        if (CasaPadrao(padrao, nome) && !item->is_directory(erroTipo))
            nomes.push_back(std::move(nome));
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// The size of the stream's file now; -1 when it is not a regular file (or fstat fails).
std::int64_t TamanhoDoArquivo(std::FILE* fluxo)
{
    struct stat estado {};
    if (::fstat(::fileno(fluxo), &estado) != 0 || !S_ISREG(estado.st_mode))
        return -1;
    return static_cast<std::int64_t>(estado.st_size);
}

// One chunk of an output file of the last report. The stream opens on the first call, by
// the name held then, and keeps that file's name: the call that reaches its end deletes
// that same file, whatever the later calls ask for. The text comes as it was printed (the
// print engine writes LF line ends), byte for byte. With `buffer`, the stream reads through
// it (its `tamanhoBuffer` bytes are the stream's until it closes).
template <typename Arquivo, class Posicao>
void CopiaSaida(Arquivo& fluxo, std::string& caminhoAberto, Posicao& posicao, const char* nome,
                std::size_t tamanhoNome, std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                std::int32_t* lFimDeArquivo, char* buffer = nullptr, std::size_t tamanhoBuffer = 0)
{
    Escreve(retorno, RETORNO_OK);
    Escreve(ret_erro, ERROR_SUCCESS);
    Escreve(lFimDeArquivo, 0);
    if (!rBuffer)
        return;
    std::memset(rBuffer, 0, sizeof *rBuffer);
    if (!fluxo) {
        caminhoAberto.assign(nome, qk::FixedTextLength(nome, tamanhoNome));
        DWORD erro = ERROR_SUCCESS;
        fluxo.reset(AbreArquivo(caminhoAberto, "rbe", erro));
        if (!fluxo) {
            Escreve(retorno, RETORNO_ABERTURA);
            Escreve(ret_erro, erro);
            return;
        }
        posicao = {0, TamanhoDoArquivo(fluxo.get())};
        if (buffer)
            std::setvbuf(fluxo.get(), buffer, _IOFBF, tamanhoBuffer);
    }
    const std::size_t lidos = LeTrecho(fluxo.get(), reinterpret_cast<char*>(rBuffer), TAMANHO_TRECHO, false);
    posicao.lidos += static_cast<std::int64_t>(lidos);
    if (lidos == TAMANHO_TRECHO)
        return;
    Escreve(lFimDeArquivo, 1);
    fluxo.reset();
    if (::unlink(caminhoAberto.c_str()) != 0) {
        const int numero = errno;
        Escreve(retorno, RETORNO_EXCLUSAO);
        Escreve(ret_erro, qk::platform::Win32ErrorFromErrno(numero));
    }
}

}   // namespace

// ---- Folders ----

bool CZTCPGerador::BuscaDiretorio(const strParArquivo& rParArquivo, std::string& sDiretorio, DWORD* erroRegistro)
{
    return LeDiretorio(TextoCampo(rParArquivo.sRegistro), TextoCampo(rParArquivo.sChave), sDiretorio, erroRegistro);
}

bool CZTCPGerador::BuscaDiretorioRelatorios(std::string& sDiretorio, DWORD* erroRegistro)
{
    return LeDiretorio("Software\\QK Sistemas\\", "Relatorios", sDiretorio, erroRegistro);
}

// A name the client gives for a file of the folder: a plain name, never a path that could
// leave the folder. Wildcards only where a directory search takes them.
bool CZTCPGerador::NomeArquivoSimples(std::string_view nome, bool curingas)
{
    if (nome.empty() || nome == "." || nome == "..")
        return false;
    const std::string_view proibidos = curingas ? "/\\:" : "/\\:*?";
    return nome.find_first_of(proibidos) == std::string_view::npos;
}

// ---- Generic file ----

HRESULT CZTCPGerador::AbrirArquivo(std::int16_t* retorno, std::uint32_t* ret_erro, strParArquivo rParArquivo,
                                   std::int32_t* lResultado)
{
    Escreve(ret_erro, ERROR_SUCCESS);
    Escreve(lResultado, 0);
    std::string diretorio;
    DWORD erroRegistro = ERROR_SUCCESS;
    if (!BuscaDiretorio(rParArquivo, diretorio, &erroRegistro)) {
        Escreve(retorno, nErroRelatorio);
        Escreve(ret_erro, erroRegistro);
        return S_OK;
    }
    // One generic file at a time: the open one stays open.
    if (m_arquivoGenerico) {
        Escreve(retorno, RETORNO_ABERTURA);
        return S_OK;
    }
    Caminho caminho = CaminhoNoDiretorio(diretorio, TextoCampo(rParArquivo.sNomeArquivo), false);
    const auto modo = LeModo(TextoCampo(rParArquivo.sModo));
    if (caminho.erro == ERROR_SUCCESS && !modo)
        caminho.erro = ERROR_INVALID_PARAMETER;
    if (caminho.erro == ERROR_SUCCESS)
        m_arquivoGenerico.reset(AbreArquivo(caminho.texto, modo->fopen.c_str(), caminho.erro));
    if (!m_arquivoGenerico) {
        Escreve(retorno, RETORNO_ABERTURA);
        Escreve(ret_erro, caminho.erro);
        return S_OK;
    }
    m_lGenericoTexto = modo->texto;
    Escreve(retorno, RETORNO_OK);
    Escreve(lResultado, 1);
    return S_OK;
}

// What is still buffered is written at the close: a failure there is the client's to know.
HRESULT CZTCPGerador::FecharArquivo()
{
    std::FILE* arquivo = m_arquivoGenerico.release();
    if (!arquivo)
        return S_OK;
    errno = 0;
    const bool falhou = std::fflush(arquivo) != 0 || std::ferror(arquivo);
    int numero = errno;
    if (std::fclose(arquivo) != 0 && !falhou)
        numero = errno;
    else if (!falhou)
        return S_OK;
    return HRESULT_FROM_WIN32(qk::platform::Win32ErrorFromErrno(numero ? numero : EIO));
}

// With no file open the chunk is empty and carries the end mark, so a client never waits
// for more.
HRESULT CZTCPGerador::LerArquivo(strBuffer* rBuffer)
{
    if (!rBuffer)
        return S_OK;
    std::memset(rBuffer, 0, sizeof *rBuffer);
    auto* texto = reinterpret_cast<char*>(rBuffer);
    const std::size_t lidos =
        m_arquivoGenerico ? LeTrecho(m_arquivoGenerico.get(), texto, TAMANHO_TRECHO, m_lGenericoTexto) : 0;
    // The mark goes at the first NUL, where a client reading the chunk as text finds it.
    if (lidos < TAMANHO_TRECHO)
        texto[qk::FixedTextLength(texto, sizeof *rBuffer)] = MARCA_FIM;
    return S_OK;
}

// The text up to the record's first NUL, nothing added.
HRESULT CZTCPGerador::GravarArquivo(strBuffer rBuffer)
{
    if (m_arquivoGenerico) {
        const auto* texto = reinterpret_cast<const char*>(&rBuffer);
        const std::size_t tamanho = qk::FixedTextLength(texto, sizeof rBuffer);
        errno = 0;
        if (std::fwrite(texto, 1, tamanho, m_arquivoGenerico.get()) != tamanho)
            return HRESULT_FROM_WIN32(qk::platform::Win32ErrorFromErrno(errno ? errno : EIO));
    }
    return S_OK;
}

HRESULT CZTCPGerador::ExcluirArquivo(strParArquivo rParArquivo, std::int32_t* lResultado)
{
    Escreve(lResultado, 0);
    const auto caminho = CaminhoDoCliente(rParArquivo, false);
    // unlink, not remove: a folder is never deleted as a file.
    if (caminho && ::unlink(caminho->texto.c_str()) == 0)
        Escreve(lResultado, 1);
    return S_OK;
}

HRESULT CZTCPGerador::VerificaSeArquivoExiste(strParArquivo rParArquivo, std::int32_t* lResultado)
{
    Escreve(lResultado, 0);
    const auto padrao = CaminhoDoCliente(rParArquivo, true);
    if (padrao && !BuscaArquivos(padrao->diretorio, padrao->nome).empty())
        Escreve(lResultado, 1);
    return S_OK;
}

// ---- Layout-file list ----

HRESULT CZTCPGerador::MontaListaArquivos(strParArquivo rParArquivo, char* sNomeMetodo, std::int16_t* hNumArquivos)
{
    Escreve(hNumArquivos, 0);
    std::string diretorio;
    if (!BuscaDiretorio(rParArquivo, diretorio))
        return S_OK;
    // A list of an earlier call is never handed out for this one.
    m_listaArquivos = std::vector<strListaArquivos>{};
    const std::string codigo = sNomeMetodo ? std::string(sNomeMetodo, qk::FixedTextLength(sNomeMetodo, TAMANHO_CODIGO))
                                           : std::string();
    const std::string padrao = "CP" + codigo + "*.rel";
    if (CaminhoNoDiretorio(diretorio, padrao, true).erro != ERROR_SUCCESS)
        return S_OK;
    for (const std::string& nome : BuscaArquivos(diretorio, padrao)) {
        if (m_listaArquivos.size() == static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
            break;
        if (nome.size() > TAMANHO_MAXIMO_NOME_LISTA)
            continue;
        strListaArquivos item{};
        qk::CopyFixedText(item.sNomeArquivo, nome.c_str());
        m_listaArquivos.push_back(item);
    }
    Escreve(hNumArquivos, m_listaArquivos.size());
    return S_OK;
}

HRESULT CZTCPGerador::BuscaListaArquivos(std::int16_t nTamanho, strListaArquivos* pTabArquivos)
{
    if (m_listaArquivos.empty())
        return S_OK;
    const auto quantidade = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int16_t>(nTamanho, 0)),
                                                  m_listaArquivos.size());
    if (pTabArquivos)
        std::copy_n(m_listaArquivos.begin(), quantidade, pTabArquivos);
    m_listaArquivos = std::vector<strListaArquivos>{};
    return S_OK;
}

// ---- Output files of the last report ----

HRESULT CZTCPGerador::CopiaArquivoImpresso(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                           std::int32_t* lFimDeArquivo, std::int32_t lMapeamento)
{
    const auto& nome = lMapeamento == 0 ? m_memorias.sArquivoImpresso : m_memorias.sArquivoMapa;
    // No other stream uses the buffer: only this one, opened when closed.
    if (!m_bufferImpresso)
        m_bufferImpresso = std::make_unique<char[]>(kBufferImpresso);
    CopiaSaida(m_arquivoImpresso, m_sCaminhoImpresso, m_posicaoImpresso, nome, sizeof nome, retorno, ret_erro, rBuffer,
               lFimDeArquivo, m_bufferImpresso.get(), kBufferImpresso);
    return S_OK;
}

HRESULT CZTCPGerador::CopiaArqDeErroDoRlto(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                           std::int32_t* lFimDeArquivo)
{
    CopiaSaida(m_arquivoErro, m_sCaminhoErro, m_posicaoErro, m_memorias.sArquivoErroRelatorio,
               sizeof m_memorias.sArquivoErroRelatorio, retorno, ret_erro, rBuffer, lFimDeArquivo);
    return S_OK;
}

// From the position and size kept with the stream: the file is asked its size again only
// when the one known leaves less than a chunk (a file that grew since).
bool CZTCPGerador::TrechoInteiroAFrente(Saida saida)
{
    std::FILE* fluxo = (saida == Saida::Erro ? m_arquivoErro : m_arquivoImpresso).get();
    PosicaoSaida& posicao = saida == Saida::Erro ? m_posicaoErro : m_posicaoImpresso;
    if (!fluxo || posicao.tamanho < 0)
        return false;
    const auto inteiro = [&] { return posicao.tamanho - posicao.lidos >= static_cast<std::int64_t>(TAMANHO_TRECHO); };
    if (inteiro())
        return true;
    posicao.tamanho = TamanhoDoArquivo(fluxo);
    return posicao.tamanho >= 0 && inteiro();
}

void CZTCPGerador::DevolveTrechos(Saida saida, std::uint32_t chamadas)
{
    std::FILE* fluxo = (saida == Saida::Erro ? m_arquivoErro : m_arquivoImpresso).get();
    PosicaoSaida& posicao = saida == Saida::Erro ? m_posicaoErro : m_posicaoImpresso;
    if (!fluxo)
        return;
    const std::int64_t volta = static_cast<std::int64_t>(
        std::min<std::uint64_t>(chamadas * std::uint64_t{TAMANHO_TRECHO}, static_cast<std::uint64_t>(posicao.lidos)));
    if (std::fseek(fluxo, static_cast<long>(posicao.lidos - volta), SEEK_SET) == 0)
        posicao.lidos -= volta;
}
