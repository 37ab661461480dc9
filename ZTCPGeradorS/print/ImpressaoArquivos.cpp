// CImpressao: the output files of a report run (printed report, error report, map file),
// the vertical separator lines of the layout and the map lines that tell the client where
// they were drawn.
#include "ZTCPGeradorS/print/Impressao.h"

#include "ZTCPGeradorS/print/ImpressaoInterno.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/PastasRegistro.h"
#include "framework/QKRegistry.h"
#include "platform/win/Errors.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

using namespace qk::impressao;

namespace {

constexpr int ERRO_ABERTURA_IMPRESSO = 200;   // nErroRelatorio: the printed report did not open
constexpr int TENTATIVAS_NOME = 10000;        // milliseconds' names tried for a new report's files

// The most a request may write to its output files. The value "TamanhoMaximoRelatorioKB"
// (kilobytes, REG_DWORD) of HKLM "Software\QK Sistemas\" sets it; without it (or with 0) it
// is 2 GiB, or half the space left on the report's file system when the request starts if
// that is less. No real report comes near 2 GiB (a listing of 100,000 assets takes some
// 15 MB), while a broken layout writes megabytes per record; half the free space keeps one
// runaway request from filling the disk that the other reports and the companies' data share.
constexpr const char* VALOR_LIMITE_SAIDA = "TamanhoMaximoRelatorioKB";
constexpr std::uint64_t LIMITE_SAIDA_PADRAO = std::uint64_t{2} << 30;

std::uint64_t LimiteSaida(int descritor)
{
    const DWORD definido =
        QKReadRegistryDWORD(HKEY_LOCAL_MACHINE, "Software\\QK Sistemas\\", VALOR_LIMITE_SAIDA, 0, nullptr);
    if (definido != 0)
        return std::uint64_t{definido} * 1024;
    struct statvfs disco {};
    if (::fstatvfs(descritor, &disco) != 0)
        return LIMITE_SAIDA_PADRAO;
    return std::min(LIMITE_SAIDA_PADRAO, std::uint64_t{disco.f_bavail} * disco.f_frsize / 2);
}

// The numbers of a list such as "1-5-80", in order, until an entry that is not a number
// (an empty one included). False when the list ended at such an entry.
template <typename F>
bool PercorreLista(std::string_view lista, F&& cada)
{
    std::size_t inicio = 0;
    while (true) {
        const std::size_t hifen = lista.find('-', inicio);
        const std::string entrada(lista.substr(inicio, hifen == std::string_view::npos ? std::string_view::npos
                                                                                       : hifen - inicio));
        // A number as the layout reads one: its leading digits, when they give a value or
        // the entry begins with 0.
        const long numero = std::strtol(entrada.c_str(), nullptr, 10);
        if (numero == 0 && (entrada.empty() || entrada[0] != '0'))
            return false;
        cada(static_cast<std::int32_t>(std::clamp<long>(numero, INT32_MIN, INT32_MAX)));
        if (hifen == std::string_view::npos)
            return true;
        inicio = hifen + 1;
    }
}

// The same name with another extension in place of ".txt".
void TrocaExtensao(char (&destino)[260], const char* origem, const char* extensao)
{
    std::string nome(origem);
    if (nome.size() >= 4)
        nome.resize(nome.size() - 4);
    nome += extensao;
    qk::CopyFixedText(destino, nome.c_str());
}

}   // namespace

// ---- File names and files ----

// Reports folder + "CPRel" + code + local time "HHmmss" + milliseconds + ".txt", for the
// moment `agora`.
bool CImpressao::MontaNomeArquivos(char (&nome)[260], const char* codigo, std::chrono::system_clock::time_point agora)
{
    char pasta[MAX_PATH] = "";
    int erro = 0;
    if (!LePastaRelatoriosCodigo(pasta, &erro)) {
        nErroRelatorio = static_cast<std::int16_t>(erro);
        return false;
    }
    const std::time_t segundos = std::chrono::system_clock::to_time_t(agora);
    std::tm local{};
    localtime_r(&segundos, &local);
    char hora[16] = "";
    std::strftime(hora, sizeof hora, "%H%M%S", &local);
    const auto desdeEpoca = std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count();
    const auto milissegundos = ((desdeEpoca % 1000) + 1000) % 1000;

    // The code comes from the client: one that names a folder would put the report outside
    // the reports folder, so it is refused as a name that cannot be opened.
    if (std::strchr(codigo, '/')) {
        nErroRelatorio = ERRO_ABERTURA_IMPRESSO;
        nErroSO = ERROR_INVALID_NAME;
        return false;
    }
    const std::string completo =
        std::string(pasta) + "CPRel" + codigo + hora + std::to_string(milissegundos) + ".txt";
    // A name cut to the field would name another file: it is refused instead.
    if (completo.size() >= sizeof nome) {
        nErroRelatorio = ERRO_ABERTURA_IMPRESSO;
        nErroSO = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    qk::CopyFixedText(nome, completo.c_str());
    return true;
}

// An output file, opened without following a link and without waiting on a device or pipe:
// only a regular file is written. `flags` say how (O_EXCL for a new one).
CImpressao::Arquivo CImpressao::AbreSaida(const char* caminho, int flags, const char* modo)
{
    const int descritor = ::open(caminho, flags | O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descritor < 0) {
        if (errno == ENXIO)   // a pipe nobody reads: no file either
            errno = EINVAL;
        return nullptr;
    }
    struct stat estado {};
    if (::fstat(descritor, &estado) != 0 || !S_ISREG(estado.st_mode)) {
        ::close(descritor);
        errno = EINVAL;
        return nullptr;
    }
    ::fcntl(descritor, F_SETFL, ::fcntl(descritor, F_GETFL) & ~O_NONBLOCK);
    std::FILE* arquivo = ::fdopen(descritor, modo);
    if (!arquivo) {
        ::close(descritor);
        return nullptr;
    }
    return Arquivo(arquivo);
}

// The files of a new report, created here and by no one else: a name another report (of this
// server or another on the same folder) already took, or anything planted under it, moves on
// to the next millisecond's name of the same form.
bool CImpressao::CriaArquivosNovos(bool mapa)
{
    CMemorias& memorias = *m_contexto.pMemorias;
    const char* metodo = m_contexto.rRelatorio.sNomeMetodo;
    const std::string codigo(metodo, qk::FixedTextLength(metodo, sizeof m_contexto.rRelatorio.sNomeMetodo));
    const auto inicio = qk::platform::Now();
    const auto falha = [&](int numero) {
        nErroRelatorio = ERRO_ABERTURA_IMPRESSO;
        nErroSO = qk::platform::Win32ErrorFromErrno(numero);
        FechaArquivos();
        return false;
    };

    int erro = EEXIST;
    for (int passo = 0; passo < TENTATIVAS_NOME && !m_arquivoImpresso; ++passo) {
        if (!MontaNomeArquivos(memorias.sArquivoImpresso, codigo.c_str(), inicio + std::chrono::milliseconds(passo)))
            return false;
        TrocaExtensao(memorias.sArquivoErroRelatorio, memorias.sArquivoImpresso, ".err");
        Arquivo impresso = AbreSaida(memorias.sArquivoImpresso, O_CREAT | O_EXCL, "wb");
        erro = errno;
        if (!impresso) {
            if (erro != EEXIST)
                return falha(erro);
            continue;
        }
        Arquivo errado = AbreSaida(memorias.sArquivoErroRelatorio, O_CREAT | O_EXCL, "wb");
        erro = errno;
        if (!errado) {
            impresso.reset();
            ::unlink(memorias.sArquivoImpresso);
            if (erro != EEXIST)
                return falha(erro);
            continue;
        }
        memorias.RegistraArquivoCriado(memorias.sArquivoImpresso, ::fileno(impresso.get()));
        memorias.RegistraArquivoCriado(memorias.sArquivoErroRelatorio, ::fileno(errado.get()));
        m_arquivoImpresso = std::move(impresso);
        m_arquivoErro = std::move(errado);
    }
    if (!m_arquivoImpresso)
        return falha(erro);
    nPaginasGravadas = 0;

    for (int passo = 0; mapa && passo < TENTATIVAS_NOME && !m_arquivoMapa; ++passo) {
        if (!MontaNomeArquivos(memorias.sArquivoMapa, "MAP", inicio + std::chrono::milliseconds(passo))) {
            FechaArquivos();
            return false;
        }
        m_arquivoMapa = AbreSaida(memorias.sArquivoMapa, O_CREAT | O_EXCL, "wb");
        erro = errno;
        if (m_arquivoMapa)
            memorias.RegistraArquivoCriado(memorias.sArquivoMapa, ::fileno(m_arquivoMapa.get()));
        else if (erro != EEXIST)
            return falha(erro);
    }
    if (mapa && !m_arquivoMapa)
        return falha(erro);
    return true;
}

bool CImpressao::AbreArquivos()
{
    lDescartado = 0;
    if (!AbreArquivosRelatorio())
        return false;
    lImpressoAberto = 1;
    lMapaAberto = m_arquivoMapa ? 1 : 0;
    // No other file uses the buffer: this engine had no printed report open before.
    if (!m_bufferImpresso)
        m_bufferImpresso = std::make_unique<char[]>(kBufferImpresso);
    std::setvbuf(m_arquivoImpresso.get(), m_bufferImpresso.get(), _IOFBF, kBufferImpresso);
    m_contexto.pMemorias->nLimiteSaida = LimiteSaida(::fileno(m_arquivoImpresso.get()));
    return true;
}

bool CImpressao::AbreArquivosRelatorio()
{
    CMemorias& memorias = *m_contexto.pMemorias;
    const bool mapa = m_contexto.lMapa != 0;
    lErroGravacao = 0;
    lClienteAusente = 0;
    if (m_contexto.rRelatorio.lCriarArquivo)
        return CriaArquivosNovos(mapa);

    // Another report of the same request object: its pages follow the earlier ones. With
    // no map named before, this report's map lines are not written.
    if (memorias.sArquivoImpresso[0])
        m_arquivoImpresso = AbreSaida(memorias.sArquivoImpresso, O_CREAT | O_APPEND, "ab");
    const int erro = m_arquivoImpresso ? 0 : (memorias.sArquivoImpresso[0] ? errno : ENOENT);
    if (memorias.sArquivoErroRelatorio[0])
        m_arquivoErro = AbreSaida(memorias.sArquivoErroRelatorio, O_CREAT | O_TRUNC, "wb");
    if (mapa && memorias.sArquivoMapa[0])
        m_arquivoMapa = AbreSaida(memorias.sArquivoMapa, O_CREAT | O_APPEND, "ab");
    if (!m_arquivoImpresso) {
        nErroRelatorio = ERRO_ABERTURA_IMPRESSO;
        nErroSO = erro == ENOENT ? ERROR_FILE_NOT_FOUND : qk::platform::Win32ErrorFromErrno(erro);
        FechaArquivos();
        return false;
    }
    return true;
}

// Every write of an output file is checked: the first that fails (a full disk, a file grown
// past its limit) stops the report, which then ends as not printed with the system's reason.
// So does the first that would take the request's output past its limit: nothing of it is
// written.
void CImpressao::GravaSaida(std::FILE* arquivo, const void* dados, std::size_t tamanho)
{
    if (!arquivo || lErroGravacao || tamanho == 0)
        return;
    CMemorias* memorias = m_contexto.pMemorias;
    if (memorias && memorias->nLimiteSaida > 0 &&
        (memorias->nBytesSaida > memorias->nLimiteSaida || tamanho > memorias->nLimiteSaida - memorias->nBytesSaida)) {
        lErroGravacao = 1;
        nErroRelatorio = ERRO_LIMITE_RELATORIO;
        nErroSO = 0;
        return;
    }
    errno = 0;
    if (std::fwrite(dados, 1, tamanho, arquivo) != tamanho)
        FalhaGravacao(errno ? errno : EIO);
    else if (memorias)
        memorias->nBytesSaida += tamanho;
}

void CImpressao::FalhaGravacao(int numero)
{
    if (lErroGravacao)
        return;
    lErroGravacao = 1;
    nErroRelatorio = ERRO_GRAVACAO_RELATORIO;
    nErroSO = qk::platform::Win32ErrorFromErrno(numero);
}

// A report whose client has gone (its process ended, its session cut) prints for no one and
// would keep every other client of the server waiting: it stops as after a failed write. The
// question costs a system call, so it is asked at most every 50 ms; and since a band prints in
// a few microseconds, the clock itself is read only at every kBandasPorRelogio-th band.
bool CImpressao::ClienteAusente()
{
    if (lClienteAusente)
        return true;
    if (!m_contexto.clienteAusente)
        return false;
    if (nBandasAteRelogio > 0) {
        --nBandasAteRelogio;
        return false;
    }
    nBandasAteRelogio = kBandasPorRelogio - 1;
    const auto agora = std::chrono::steady_clock::now();
    if (agora < m_proximaConsultaCliente)
        return false;
    m_proximaConsultaCliente = agora + std::chrono::milliseconds(50);
    if (!m_contexto.clienteAusente())
        return false;
    lClienteAusente = 1;
    nErroRelatorio = ERRO_CLIENTE_AUSENTE;
    nErroSO = 0;
    return true;
}

// A report cut short by a failed write, by its output's limit or by its client's going is no
// report: the part written is not kept for anyone to take as one (once, and only the files
// this engine wrote).
void CImpressao::DescartaInterrompido()
{
    CMemorias* memorias = m_contexto.pMemorias;
    if ((!lErroGravacao && !lClienteAusente) || lDescartado || !memorias)
        return;
    lDescartado = 1;
    if (lImpressoAberto && memorias->sArquivoImpresso[0])
        ::unlink(memorias->sArquivoImpresso);
    if (lMapaAberto && memorias->sArquivoMapa[0])
        ::unlink(memorias->sArquivoMapa);
}

void CImpressao::FechaArquivos()
{
    // What is still buffered goes to the disk here: a failure now is a failed write too. The
    // object keeps each file's identity after its last write (see CMemorias).
    CMemorias* memorias = m_contexto.pMemorias;
    const std::pair<Arquivo*, const char*> arquivos[] = {
        {&m_arquivoImpresso, memorias ? memorias->sArquivoImpresso : nullptr},
        {&m_arquivoMapa, memorias ? memorias->sArquivoMapa : nullptr},
        {&m_arquivoErro, memorias ? memorias->sArquivoErroRelatorio : nullptr}};
    for (const auto& [arquivo, nome] : arquivos) {
        std::FILE* aberto = arquivo->release();
        if (!aberto)
            continue;
        errno = 0;
        const bool falhou = std::fflush(aberto) != 0 || std::ferror(aberto);
        const int numero = errno ? errno : EIO;
        if (memorias && !falhou)
            memorias->RegistraArquivoCriado(nome, ::fileno(aberto));
        if (std::fclose(aberto) != 0 || falhou)
            FalhaGravacao(falhou ? numero : (errno ? errno : EIO));
    }
}

// ---- Vertical lines ----

// The band's vertical-line definitions over the `linhas` lines it used: on all of them, or
// on the printed lines of the band lines the definition names.
void CImpressao::ImprimeLinhasVerticais(std::int32_t faixa, std::int32_t linhas)
{
    for (const DEF_LINHA_VERTICAL& definicao : LinhasVerticais()) {
        if (definicao.hFaixa != faixa)
            continue;
        if (definicao.lTodasLinhas) {
            for (std::int32_t linha = 1; linha <= linhas; ++linha)
                DesenhaLinhaVertical(definicao, linha);
            continue;
        }
        PercorreLista(std::string_view(definicao.sLinhas, qk::FixedTextLength(definicao.sLinhas, sizeof definicao.sLinhas)),
                      [&](std::int32_t linhaFaixa) {
                          if (const std::int32_t linha = LinhaImpressa(linhaFaixa))
                              DesenhaLinhaVertical(definicao, linha);
                      });
    }
    m_faixa.mapa.clear();
}

// The character goes on the columns of the list that are blank on that line; the map file
// gets the line's absolute number and the columns drawn. A list broken by an entry that is
// not a number draws what came before and writes no map line.
void CImpressao::DesenhaLinhaVertical(const DEF_LINHA_VERTICAL& definicao, std::int32_t linha)
{
    char* texto = LinhaPagina(std::int64_t{nLinhaAtual} + linha);
    if (!texto)
        return;   // a line the page cannot hold: nothing drawn, nothing mapped
    std::string colunas;
    const bool completa = PercorreLista(
        std::string_view(definicao.sColunas, qk::FixedTextLength(definicao.sColunas, sizeof definicao.sColunas)),
        [&](std::int32_t coluna) {
            if (coluna < 1 || coluna > m_contexto.nColunas || texto[coluna - 1] != ' ')
                return;
            texto[coluna - 1] = definicao.cCaracter;
            if (!colunas.empty())
                colunas += '-';
            colunas += std::to_string(coluna);
        });
    if (!completa || !definicao.lMapa || !m_arquivoMapa)
        return;
    const std::int64_t linhaPagina = std::int64_t{nLinhaAtual} + linha;
    if (definicao.hFaixa != FAIXA_CABECALHO && definicao.hFaixa != FAIXA_RODAPE && linhaPagina > LimiteCorpo())
        m_mapaPendente.push_back({linhaPagina, std::move(colunas)});
    else
        GravaLinhaMapa(linhaPagina, colunas);
}

// N:c1-c2...: the line's number counted over all pages written, and the columns drawn.
void CImpressao::GravaLinhaMapa(std::int64_t linhaPagina, const std::string& colunas)
{
    if (!m_arquivoMapa)
        return;
    const std::int64_t absoluta = std::int64_t{nPaginasGravadas} * m_contexto.nLinhasPagina + linhaPagina;
    const std::string registro = std::to_string(absoluta) + ':' + colunas + '\n';
    GravaSaida(m_arquivoMapa.get(), registro.data(), registro.size());
}

// The lines `primeira` to `primeira` + `quantidade` - 1 of the last page now stand from line
// `destino` of this one: their map lines follow them (and wait again when still below the
// body). Map lines of lines that did not move are dropped with them.
void CImpressao::MoveLinhasMapa(std::int32_t primeira, std::int32_t quantidade, std::int32_t destino)
{
    std::vector<LinhaMapa> pendentes;
    pendentes.swap(m_mapaPendente);
    for (auto& pendente : pendentes) {
        const std::int64_t deslocamento = pendente.linhaPagina - primeira;
        if (deslocamento < 0 || deslocamento >= quantidade)
            continue;
        pendente.linhaPagina = destino + deslocamento;
        if (pendente.linhaPagina > LimiteCorpo())
            m_mapaPendente.push_back(std::move(pendente));
        else
            GravaLinhaMapa(pendente.linhaPagina, pendente.colunas);
    }
}

// What still waits when a page is closed stays where it was drawn.
void CImpressao::GravaLinhasMapaPendentes()
{
    for (const auto& pendente : m_mapaPendente)
        GravaLinhaMapa(pendente.linhaPagina, pendente.colunas);
    m_mapaPendente.clear();
}

// The printed line of a band line: 0 when the band did not print it, or when an earlier line
// of the band landed on the same printed line (it was taken out).
std::int32_t CImpressao::LinhaImpressa(std::int32_t linhaFaixa) const
{
    for (std::size_t k = 0; k < m_faixa.mapa.size(); ++k) {
        if (m_faixa.mapa[k].first != linhaFaixa)
            continue;
        const std::int32_t impressa = m_faixa.mapa[k].second;
        for (std::size_t j = 0; j < k; ++j)
            if (m_faixa.mapa[j].second == impressa)
                return 0;
        return impressa;
    }
    return 0;
}

void CImpressao::RegistraLinhaFaixa(std::int32_t linhaFaixa, std::int32_t ultimaLinha)
{
    for (const auto& par : m_faixa.mapa)
        if (par.first == linhaFaixa)
            return;
    m_faixa.mapa.emplace_back(linhaFaixa, ultimaLinha);
}
