// qk-relatorio: asks the report server ZTCPGeradorS for one report, as the suite's client
// does, and writes the printed report to standard output or to a file. `qk-relatorio
// --help` tells how.
#include "framework/PastasRegistro.h"
#include "framework/QKProduct.h"
#include "platform/win/Process.h"
#include "platform/com/Com.h"
#include "platform/com/ServerRegistry.h"
#include "platform/com/transport/LocalSocket.h"
#include "platform/registry/Registry.h"
#include "platform/win/Guid.h"
#include "platform/win/Hooks.h"
#include "tools/cliente/Andamento.h"
#include "tools/cliente/ClienteRelatorio.h"
#include "tools/cliente/Interrupcao.h"
#include "tools/cliente/PedidoRelatorio.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using qk::cliente::ErroPedido;
using qk::cliente::PedidoRelatorio;
using qk::cliente::Situacao;

// Exit statuses.
constexpr int kImpresso = 0;
constexpr int kNaoImpresso = 1;      // the server did not print the report
constexpr int kPedidoInvalido = 2;   // bad command line or request
constexpr int kFalhaServidor = 3;    // the report server could not be created, called or read
constexpr int kFalhaSaida = 4;       // the output file could not be written
constexpr int kLeitorFoiEmbora = 128 + SIGPIPE;   // standard output's reader stopped reading

// Standard output was closed when the client started: /dev/null stands in its place, and
// what is asked to go there fails as a write to a closed descriptor does.
bool gSaidaPadraoFechada = false;

constexpr const char* kAjuda = R"(Uso: qk-relatorio [opções] [ARQUIVO_PEDIDO]

Pede um relatório ao servidor de relatórios ZTCPGeradorS (iniciado pelo COM no seu próprio
processo quando ainda não está em execução) e escreve o relatório impresso na saída padrão
ou num arquivo.

O pedido vem de um arquivo de pedido e das opções (as opções valem depois do arquivo, na
ordem em que aparecem). O arquivo tem uma linha nome=valor por campo, com os nomes dos
campos dos registros do pedido (DEF_PARAMETROS_DIALOGO, DEF_RELATORIOS, DCP_REL_PARAMETROS,
DCP_REL_PESQUISA, DEF_DADOS_INFORMADOS, DEF_FILIAIS_ATIVAS); linhas vazias e linhas que
começam com # ou ; são ignoradas; um valor entre aspas duplas guarda o que está dentro delas.
Exemplo:

    sEmpresa=DEMO
    hFilial=1
    hMetodoAcesso=3
    sNomeMetodo=0003
    sNomeArquivoADR=CP0003Especies.rel
    cabeca="Espécies do patrimônio"

Opções:
  -p, --pedido ARQUIVO     arquivo de pedido (o mesmo que ARQUIVO_PEDIDO; - lê a
                           entrada padrão)
  -e, --empresa EMPRESA    empresa (sEmpresa)
  -f, --filial N           filial (hFilial)
  -u, --usuario N          usuário (hUsuario)
  -s, --secao N            seção (nSecao)
  -r, --relatorio N        número do relatório (hMetodoAcesso), de 2 a 40
  -c, --codigo CODIGO      código do relatório, até 4 caracteres (sNomeMetodo); entra no
                           nome dos arquivos do relatório no servidor
  -l, --layout ARQUIVO     layout do relatório na pasta de relatórios (sNomeArquivoADR)
  -D, --campo NOME=VALOR   qualquer campo do pedido (veja --campos); pode repetir
  -o, --saida ARQUIVO      grava o relatório no ARQUIVO (em Latin-1, como o servidor o
                           envia) em vez da saída padrão; -o - escreve na saída padrão
                           os mesmos bytes (Latin-1) que -o ARQUIVO grava
      --mapa ARQUIVO       grava também o arquivo de mapa do relatório no ARQUIVO, quando o
                           layout gera um (indicador de mapa da linha *s); senão diz que
                           não há mapa e não grava o ARQUIVO; --mapa - o escreve na saída
                           padrão
      --erros ARQUIVO      grava o relatório de erros no ARQUIVO, só quando ele tem linhas:
                           sem linhas, o ARQUIVO não é criado nem alterado (um erro do
                           layout vem na mensagem do servidor, na saída de erros). Sem esta
                           opção ele vai para a saída de erros quando não está vazio;
                           --erros - o escreve na saída padrão
      --latin1             escreve o relatório na saída padrão em Latin-1, sem converter
                           para UTF-8
      --maquina NOME       cria o objeto no servidor de outra máquina (NOME[:porta],
                           [IPv6][:porta], a porta de 1 a 65535); localhost, 127.0.0.1,
                           ::1 e o nome desta máquina são sempre servidos localmente. Um
                           NOME que não tem essa forma é recusado antes do pedido (saída 2)
      --campos             lista os campos que o pedido aceita
  -h, --help               mostra esta ajuda

Valores: números em decimal; datas como número de dia ou mês, dd/mm/aaaa (número de dia)
ou mm/aaaa (número de mês), de 1927 a 2026; valores em reais com vírgula (1234,56); listas
de números separados por vírgulas (FiliaisAtivas=1,2, SetPosicoesEspecies=3,1,2,
SetPonteiros.3=10,11). Um campo que existe em dois registros é escrito com o registro:
DCP_REL_PESQUISA.adicao.

O registro vem do arquivo indicado por QK_REGISTRY (sem ela, o padrão:
$HOME/.qk/registry.reg); o servidor ZTCPGeradorS precisa estar registrado nele
(ZTCPGeradorS -RegServer).

Em -o, --mapa e --erros, - é a saída padrão, e também o é um ARQUIVO que nomeia o pipe, o
terminal ou o socket da própria saída padrão (/dev/stdout, /proc/self/fd/1). Essas opções
pedem destinos diferentes; é recusado antes do pedido (saída 2): o mesmo arquivo em duas
delas; duas saídas na saída padrão (sem -o, o relatório vai para ela); quando a saída
padrão é um arquivo (> ARQUIVO), esse mesmo arquivo em --mapa ou --erros; o arquivo de
pedido ou o layout do relatório como saída (comparados pelo arquivo, qualquer que seja o
caminho escrito).

Saída: 0 relatório impresso (ou executado sem nada a imprimir: o servidor não gerou arquivo
impresso, ou o gerou sem nenhuma linha, o que é dito na saída de erros); 1 o servidor não
imprimiu o relatório (a mensagem dele vai para a saída de erros) ou a empresa não é
conhecida; 2 pedido inválido (também um NOME de --maquina mal formado); 3 falha ao criar ou
chamar o servidor de relatórios ou ao receber os arquivos dele; 4 o arquivo de saída não
pôde ser gravado (também uma saída pedida na saída padrão quando ela está fechada, >&-,
dito antes do pedido); 128 + o número do sinal quando interrompido (130 por Ctrl-C,
SIGINT; 143 SIGTERM; 129 SIGHUP: o arquivo de saída em gravação é apagado); 141 quando
quem lê a saída padrão deixou de ler (SIGPIPE, como com | head), sem mensagem: quando
ainda havia relatório a escrever depois que ele saiu; um relatório que cabe inteiro no
pipe (64 KiB no Linux) pode já ter sido todo escrito, e a saída é então 0.

Na saída de erros, quando ela é um terminal, uma linha mostra o andamento: o servidor
ocupado com outro pedido ou gerando o relatório, e as páginas recebidas.
)";

// Texts of the program are Latin-1; the terminal reads UTF-8.
void Mostra(FILE* saida, const std::string& latin1)
{
    std::string texto = qk::platform::Latin1ToUtf8(latin1);
    if (!texto.empty() && texto.back() != '\n')
        texto += '\n';
    std::fputs(texto.c_str(), saida);
}

void Erro(const std::string& latin1)
{
    Mostra(stderr, "qk-relatorio: " + latin1);
}

struct Opcoes {
    std::optional<std::string> pedido;
    std::vector<std::pair<std::string, std::string>> campos;   // in command-line order
    std::optional<std::string> saida;
    std::optional<std::string> mapa;
    std::optional<std::string> erros;
    // The output that goes to standard output instead of a file: "-", or a path that names
    // standard output's own pipe, socket or terminal. Its file above is then empty.
    bool saidaPadrao = false;
    bool mapaPadrao = false;
    bool errosPadrao = false;
    // Each output option as given, for the messages.
    std::string saidaDada, mapaDada, errosDada;
    std::string maquina;
    bool maquinaDada = false;   // --maquina was given (its value may be empty)
    bool latin1 = false;
    bool ajuda = false;
    bool listaCampos = false;
};

// The options of the command line. Throws ErroPedido for an unknown option or a missing value.
Opcoes LeOpcoes(int argc, char** argv)
{
    struct Atalho {
        const char* curta;
        const char* longa;
        const char* campo;   // the request field it sets, or null
    };
    static constexpr Atalho kAtalhos[] = {
        {"-e", "--empresa", "sEmpresa"},     {"-f", "--filial", "hFilial"},
        {"-u", "--usuario", "hUsuario"},     {"-s", "--secao", "nSecao"},
        {"-r", "--relatorio", "hMetodoAcesso"}, {"-c", "--codigo", "sNomeMetodo"},
        {"-l", "--layout", "sNomeArquivoADR"}, {"-D", "--campo", nullptr},
        {"-p", "--pedido", nullptr},         {"-o", "--saida", nullptr},
        {nullptr, "--mapa", nullptr},        {nullptr, "--erros", nullptr},
        {nullptr, "--maquina", nullptr},
    };
    Opcoes opcoes;
    const auto definePedido = [&opcoes](const std::string& arquivo) {
        if (opcoes.pedido)
            throw ErroPedido("Só um arquivo de pedido pode ser dado.");
        opcoes.pedido = arquivo;
    };
    for (int i = 1; i < argc; ++i) {
        std::string argumento = argv[i];
        if (argumento == "-h" || argumento == "--help") {
            opcoes.ajuda = true;
            continue;
        }
        if (argumento == "--campos") {
            opcoes.listaCampos = true;
            continue;
        }
        if (argumento == "--latin1") {
            opcoes.latin1 = true;
            continue;
        }
        if (argumento.empty() || argumento[0] != '-' || argumento == "-") {
            definePedido(argumento);
            continue;
        }
        // "--opcao=valor" or "--opcao valor", "-x valor".
        std::optional<std::string> valor;
        if (const std::size_t igual = argumento.find('='); argumento.starts_with("--") && igual != std::string::npos) {
            valor = argumento.substr(igual + 1);
            argumento.resize(igual);
        }
        const Atalho* atalho = nullptr;
        for (const Atalho& a : kAtalhos)
            if ((a.curta && argumento == a.curta) || argumento == a.longa)
                atalho = &a;
        if (!atalho)
            throw ErroPedido("Opção desconhecida: " + argumento + " (veja --help).");
        if (!valor) {
            if (i + 1 >= argc)
                throw ErroPedido("Falta o valor da opção " + argumento + ".");
            valor = argv[++i];
        }
        const std::string longa = atalho->longa;
        if (atalho->campo) {
            opcoes.campos.emplace_back(atalho->campo, *valor);
        } else if (longa == "--campo") {
            const std::size_t igual = valor->find('=');
            if (igual == std::string::npos || igual == 0)
                throw ErroPedido("Esperado NOME=VALOR em " + argumento + " " + *valor + ".");
            opcoes.campos.emplace_back(valor->substr(0, igual), valor->substr(igual + 1));
        } else if (longa == "--pedido") {
            definePedido(*valor);
        } else if (longa == "--saida") {
            opcoes.saida = *valor;
            opcoes.saidaDada = argumento + " " + *valor;
        } else if (longa == "--mapa") {
            opcoes.mapa = *valor;
            opcoes.mapaDada = argumento + " " + *valor;
        } else if (longa == "--erros") {
            opcoes.erros = *valor;
            opcoes.errosDada = argumento + " " + *valor;
        } else if (longa == "--maquina") {
            opcoes.maquina = *valor;
            opcoes.maquinaDada = true;
        }
    }
    // "-o -" is standard output, as for the shell's tools: the bytes -o writes into a file
    // (Latin-1, as the server sends them), so that "-o - > FILE" and "-o FILE" give one file.
    // So are "--mapa -" and "--erros -": those files' bytes, as they would be written.
    for (auto [nome, padrao] : {std::pair{&opcoes.saida, &opcoes.saidaPadrao}, std::pair{&opcoes.mapa, &opcoes.mapaPadrao},
                                std::pair{&opcoes.erros, &opcoes.errosPadrao}})
        if (*nome && **nome == "-") {
            nome->reset();
            *padrao = true;
        }
    if (opcoes.saidaPadrao)
        opcoes.latin1 = true;
    return opcoes;
}

// The system's reason of the last failure, as the client shows it.
std::string Motivo(int numero)
{
    return std::string(" (") + std::strerror(numero) + ").";
}

// Where an output asked for on a closed standard output goes, after "gravar o relatório".
std::string NaSaidaPadraoFechada()
{
    return "na saída padrão: ela estava fechada quando o qk-relatorio começou" + Motivo(EBADF);
}

// An output file. A regular file (or a name not yet taken) is written beside the file the
// path resolves to and put in its place only when complete, with the mode the file had, so
// that a failed request leaves no half report behind and a link is replaced by nothing but
// what it points at. A device or pipe is written straight into: a rename would replace the
// node itself. Every failed write, flush or close is kept with the system's reason.
class ArquivoSaida {
public:
    explicit ArquivoSaida(std::string nome) : nome_(std::move(nome)) { Abre(); }
    // Standard output, written as the file would be; it stays open at the end.
    struct SaidaPadrao {};
    explicit ArquivoSaida(SaidaPadrao) : nome_("a saída padrão"), arquivo_(stdout), padrao_(true) {}
    ~ArquivoSaida()
    {
        if (arquivo_ && !padrao_)
            std::fclose(arquivo_);
        if (!concluido_ && !temporario_.empty())
            ::unlink(temporario_.c_str());
        interrompivel_.Libera();
    }
    ArquivoSaida(const ArquivoSaida&) = delete;
    ArquivoSaida& operator=(const ArquivoSaida&) = delete;

    bool Aberto() const { return arquivo_ != nullptr; }
    const std::string& Nome() const { return nome_; }
    // Where it is written, as a message puts it after "gravar o relatório".
    std::string Onde() const { return padrao_ ? "na saída padrão" : "no arquivo " + nome_; }
    // Why the last step failed: the system's reason, or a sentence of the client.
    const std::string& Falha() const { return falha_; }
    bool Grava(std::string_view texto)
    {
        errno = 0;
        if (std::fwrite(texto.data(), 1, texto.size(), arquivo_) == texto.size())
            return true;
        falha_ = Motivo(errno ? errno : EIO);
        return false;
    }
    bool Conclui()
    {
        errno = 0;
        const bool gravado = std::fflush(arquivo_) == 0 && !std::ferror(arquivo_);
        int numero = errno;
        if (gravado && regular_ && ::fsync(::fileno(arquivo_)) != 0)
            numero = errno;
        FILE* arquivo = std::exchange(arquivo_, nullptr);
        const bool fechado = padrao_ || std::fclose(arquivo) == 0;
        if (!gravado || !fechado || numero != 0) {
            falha_ = Motivo(numero ? numero : errno ? errno : EIO);
            return false;
        }
        if (regular_ && std::rename(temporario_.c_str(), destino_.c_str()) != 0) {
            falha_ = ": o arquivo temporário " + temporario_ + ", já gravado, não pôde tomar o lugar dele" +
                     Motivo(errno);
            return false;
        }
        concluido_ = true;
        interrompivel_.Libera();
        return true;
    }

private:
    void Abre()
    {
        namespace fs = std::filesystem;
        std::error_code erro;
        // A device, a pipe or a socket is written through the name given: the name a link
        // resolves to may be no path at all (/dev/stdout of a pipe: "pipe:[...]").
        struct stat alvo {};
        if (::stat(nome_.c_str(), &alvo) == 0 && (S_ISCHR(alvo.st_mode) || S_ISFIFO(alvo.st_mode) || S_ISSOCK(alvo.st_mode))) {
            arquivo_ = std::fopen(nome_.c_str(), "wb");
            if (!arquivo_)
                falha_ = Motivo(errno);
            return;
        }
        // The path as it resolves: links followed to the file they name.
        fs::path destino = fs::weakly_canonical(fs::absolute(nome_, erro), erro);
        if (erro)
            destino = nome_;
        destino_ = destino.string();
        struct stat estado {};
        if (::lstat(destino_.c_str(), &estado) == 0) {
            if (S_ISCHR(estado.st_mode) || S_ISFIFO(estado.st_mode)) {
                arquivo_ = std::fopen(destino_.c_str(), "wb");
                if (!arquivo_)
                    falha_ = Motivo(errno);
                return;
            }
            if (!S_ISREG(estado.st_mode)) {
                falha_ = ": não é um arquivo comum nem um dispositivo.";
                return;
            }
        } else if (errno != ENOENT) {
            falha_ = Motivo(errno);
            return;
        }
        // The temporary file is created and registered with the signals held back: an
        // interruption never leaves it behind.
        qk::cliente::SinaisBloqueados bloqueio;
        const std::string padrao = destino_ + ".parcial.XXXXXX";
        std::string modelo = padrao;
        const int descritor = ::mkstemp(modelo.data());
        if (descritor < 0) {
            // The file that failed is the temporary one beside the target, not the target.
            falha_ = ": o relatório é gravado primeiro no arquivo temporário " + padrao +
                     " (na mesma pasta), que não pôde ser criado" + Motivo(errno);
            return;
        }
        temporario_ = modelo;
        interrompivel_.Registra(temporario_);
        // The file keeps the mode it had; a new one gets what the umask leaves of 0666.
        mode_t modo = 0;
        if (estado.st_mode != 0) {
            modo = estado.st_mode & 07777;
        } else {
            const mode_t mascara = ::umask(0);
            ::umask(mascara);
            modo = 0666 & ~mascara;
        }
        ::fchmod(descritor, modo);
        arquivo_ = ::fdopen(descritor, "wb");
        if (!arquivo_) {
            falha_ = Motivo(errno);
            ::close(descritor);
            return;
        }
        // The report comes in chunks of about 1 KB: written to the system 256 KiB at a time
        // (the C library's own buffer would make a write of each 4 KiB).
        buffer_ = std::make_unique<char[]>(kBuffer);
        std::setvbuf(arquivo_, buffer_.get(), _IOFBF, kBuffer);
        regular_ = true;
    }

    static constexpr std::size_t kBuffer = std::size_t{256} << 10;

    std::string nome_;
    std::string destino_;
    std::string temporario_;
    std::string falha_;
    FILE* arquivo_ = nullptr;
    std::unique_ptr<char[]> buffer_;   // the stream's buffer, kept past its close
    bool regular_ = false;
    bool padrao_ = false;
    bool concluido_ = false;
    qk::cliente::TemporarioInterrompivel interrompivel_;
};

// Whether two output paths name one file: the same path once links are followed, or two
// names of one file that exists (hard links: the same device and inode; each would be
// written through its own name, and one would then no longer be a name of the other). A
// character device (/dev/null, a terminal) may take both.
bool MesmoArquivo(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    struct stat estadoA {}, estadoB {};
    const bool existeA = ::stat(a.c_str(), &estadoA) == 0;
    const bool existeB = ::stat(b.c_str(), &estadoB) == 0;
    if (existeA && S_ISCHR(estadoA.st_mode))
        return false;
    if (existeA && existeB)
        return estadoA.st_dev == estadoB.st_dev && estadoA.st_ino == estadoB.st_ino;
    std::error_code erroA, erroB;
    const fs::path caminhoA = fs::weakly_canonical(fs::absolute(a, erroA), erroA);
    const fs::path caminhoB = fs::weakly_canonical(fs::absolute(b, erroB), erroB);
    return !erroA && !erroB && caminhoA == caminhoB;
}

// The same file named by two of -o, --mapa and --erros would hold only what was written
// last: refused before the server is asked.
void ConfereArquivosDistintos(const Opcoes& opcoes)
{
    const std::pair<const char*, const std::optional<std::string>*> arquivos[] = {
        {"-o (--saida)", &opcoes.saida}, {"--mapa", &opcoes.mapa}, {"--erros", &opcoes.erros}};
    for (std::size_t i = 0; i < std::size(arquivos); ++i)
        for (std::size_t j = i + 1; j < std::size(arquivos); ++j) {
            const auto& [opcaoA, nomeA] = arquivos[i];
            const auto& [opcaoB, nomeB] = arquivos[j];
            if (*nomeA && *nomeB && MesmoArquivo(**nomeA, **nomeB))
                throw ErroPedido(std::string("As opções ") + opcaoA + " " + **nomeA + " e " + opcaoB + " " + **nomeB +
                                 " nomeiam o mesmo arquivo: um gravaria sobre o outro. Dê um arquivo a cada uma.");
        }
}

// The node a path names, links followed; nothing when it names none.
std::optional<struct stat> No(const std::string& caminho)
{
    struct stat estado {};
    if (::stat(caminho.c_str(), &estado) != 0)
        return std::nullopt;
    return estado;
}

std::optional<struct stat> NoDoDescritor(int descritor)
{
    struct stat estado {};
    if (::fstat(descritor, &estado) != 0)
        return std::nullopt;
    return estado;
}

bool MesmoNo(const std::optional<struct stat>& a, const std::optional<struct stat>& b)
{
    return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

// Whether `caminho` leads, link by link, to this process's descriptor 1 (/dev/stdout,
// /dev/fd/1, /proc/self/fd/1), whatever that descriptor holds.
bool PassaPeloDescritorUm(const std::string& caminho)
{
    namespace fs = std::filesystem;
    const fs::path descritor = fs::path("/proc") / std::to_string(::getpid()) / "fd" / "1";
    std::error_code erro;
    fs::path atual = fs::absolute(caminho, erro);
    for (int passo = 0; !erro && passo < 40; ++passo) {
        const fs::path pasta = fs::canonical(atual.parent_path(), erro);
        if (erro)
            return false;
        const fs::path nome = pasta / atual.filename();
        if (nome == descritor)
            return true;
        if (!fs::is_symlink(nome, erro))
            return false;
        const fs::path alvo = fs::read_symlink(nome, erro);
        atual = alvo.is_absolute() ? alvo : pasta / alvo;
    }
    return false;
}

// Whether `caminho` names standard output's own pipe, socket or terminal (/dev/stdout,
// /proc/self/fd/1): written to as "-" writes, since no file can be put in its place. A
// standard output that was closed at start is named by its own paths too, never by
// /dev/null itself.
bool NomeiaSaidaPadrao(const std::string& caminho)
{
    if (gSaidaPadraoFechada)
        return PassaPeloDescritorUm(caminho);
    const auto no = No(caminho);
    if (!no || S_ISREG(no->st_mode) || !MesmoNo(no, NoDoDescritor(STDOUT_FILENO)))
        return false;
    return S_ISFIFO(no->st_mode) || S_ISSOCK(no->st_mode) || ::isatty(STDOUT_FILENO);
}

// The outputs that go to standard output, and the files that may not be written: two outputs
// on standard output would mix; a file that is standard output's own would lose what one of
// them wrote when the other's file took its place; the request file or the layout given as
// an output would be destroyed by the report they make. Each refused before the server is
// asked, naming both.
void ConfereSaidas(Opcoes& opcoes, const PedidoRelatorio& pedido)
{
    for (auto [nome, padrao] : {std::pair{&opcoes.saida, &opcoes.saidaPadrao}, std::pair{&opcoes.mapa, &opcoes.mapaPadrao},
                                std::pair{&opcoes.erros, &opcoes.errosPadrao}})
        if (*nome && NomeiaSaidaPadrao(**nome)) {
            nome->reset();
            *padrao = true;
        }
    if (opcoes.saidaPadrao)
        opcoes.latin1 = true;

    struct Saida {
        std::string opcao;                        // as the messages name it
        const std::optional<std::string>* arquivo;   // the file, when not standard output
        bool padrao;
    };
    const Saida saidas[] = {
        {opcoes.saidaPadrao ? opcoes.saidaDada : opcoes.saida ? opcoes.saidaDada : "o relatório (sem a opção -o)",
         &opcoes.saida, !opcoes.saida},
        {opcoes.mapaDada, &opcoes.mapa, opcoes.mapaPadrao},
        {opcoes.errosDada, &opcoes.erros, opcoes.errosPadrao},
    };
    for (std::size_t i = 0; i < std::size(saidas); ++i)
        for (std::size_t j = i + 1; j < std::size(saidas); ++j)
            if (saidas[i].padrao && saidas[j].padrao)
                throw ErroPedido(saidas[i].opcao + " e " + saidas[j].opcao +
                                 " escrevem as duas na saída padrão: uma misturaria o que escreve com o da outra. "
                                 "Dê um arquivo a uma delas.");

    // Standard output as a regular file: no other output may be that file.
    const auto saidaPadrao = NoDoDescritor(STDOUT_FILENO);
    const bool usaSaidaPadrao = std::any_of(std::begin(saidas), std::end(saidas), [](const Saida& s) { return s.padrao; });
    if (usaSaidaPadrao && saidaPadrao && S_ISREG(saidaPadrao->st_mode))
        for (const Saida& saida : saidas)
            if (*saida.arquivo && MesmoNo(No(**saida.arquivo), saidaPadrao))
                throw ErroPedido("A opção " + saida.opcao +
                                 " nomeia o arquivo que é a saída padrão, onde vai " +
                                 std::find_if(std::begin(saidas), std::end(saidas), [](const Saida& s) {
                                     return s.padrao;
                                 })->opcao +
                                 ": um gravaria sobre o outro. Dê um arquivo a cada uma.");

    // The files the request reads.
    std::vector<std::pair<std::string, std::optional<struct stat>>> entradas;
    if (opcoes.pedido && *opcoes.pedido == "-") {
        if (const auto no = NoDoDescritor(STDIN_FILENO); no && S_ISREG(no->st_mode))
            entradas.emplace_back("o arquivo de pedido lido da entrada padrão", no);
    } else if (opcoes.pedido) {
        entradas.emplace_back("o arquivo de pedido " + *opcoes.pedido, No(*opcoes.pedido));
    }
    const auto& campoLayout = pedido.relatorio.sNomeArquivoADR;
    const std::string layout(campoLayout, strnlen(campoLayout, sizeof campoLayout));
    if (!layout.empty() && qk::cliente::MaquinaRemota(opcoes.maquina).empty()) {
        const std::string caminho = PastaRelatorios() + layout;
        entradas.emplace_back("o layout " + layout + " (" + caminho + ")", No(caminho));
    }
    for (const Saida& saida : saidas) {
        if (!*saida.arquivo)
            continue;
        const auto no = No(**saida.arquivo);
        for (const auto& [descricao, noEntrada] : entradas)
            if (MesmoNo(no, noEntrada))
                throw ErroPedido("A opção " + saida.opcao + " nomeia " + descricao +
                                 ": gravar a saída nele destruiria o que o pedido lê. Dê outro arquivo.");
    }
}

// Why the registered report server program could not be started (or did not come to serve):
// the program the registry names, where that is said, and what is wrong with it.
std::string CausaFalhaExecucao()
{
    const std::string comando = qk::com::ReadClassServerInfo(CLSID_ZTCPGerador).localServer;
    const std::vector<std::string> palavras = qk::com::SplitServerCommand(comando);
    const std::string programa = palavras.empty() ? comando : palavras[0];
    const std::string onde = "o valor LocalServer32 da chave HKEY_CLASSES_ROOT\\CLSID\\" +
                             qk::GuidToString(CLSID_ZTCPGerador) + " (a classe ZTCPGerador) no registro " +
                             DescricaoRegistro();
    if (programa.empty() || ::access(programa.c_str(), X_OK) != 0) {
        const int numero = programa.empty() ? ENOENT : errno;
        const std::string problema =
            numero == ENOENT ? "não existe" : "não pode ser executado (" + std::string(std::strerror(numero)) + ")";
        return "O programa do servidor de relatórios registrado, " + programa + ", " + problema + ": ele é " + onde +
               ". Registre de novo o servidor com o programa construído (ZTCPGeradorS -RegServer), ou corrija o "
               "valor.";
    }
    return "O programa do servidor de relatórios registrado, " + programa + " (" + onde +
           "), foi iniciado e não passou a servir: terminou ou demorou mais que a espera pelo servidor. O que ele "
           "diz vai para o arquivo indicado por QK_COM_SERVER_LOG, quando essa variável está definida.";
}

// Why the report server's object could not be created, in words.
void ExplicaFalhaCriacao(HRESULT hr, const Opcoes& opcoes)
{
    // Another machine's server, or a name of this machine's: what failed, in words.
    if (const std::string remota = qk::cliente::ExplicaFalhaRemota(hr, opcoes.maquina); !remota.empty()) {
        Erro(remota);
        return;
    }
    Erro("Não foi possível criar o objeto ZTCPGerador do servidor de relatórios (" +
         qk::cliente::TextoResultado(hr) + ").");
    if (opcoes.maquina.empty()) {
        const std::string pasta = qk::com::transport::RuntimeFolder();
        if (const std::string problema = qk::com::transport::RuntimeFolderProblem(pasta); !problema.empty())
            Erro("A pasta de execução " + pasta + " foi recusada: " + problema +
                 ". Ela é QK_RUNTIME_DIR, ou XDG_RUNTIME_DIR/qk, ou /tmp/qk-<uid>.");
    }
    if (hr == REGDB_E_CLASSNOTREG) {
        // A registry file that is not there is the usual cause: a mistyped QK_REGISTRY, or a
        // registry never made on this account.
        std::error_code erro;
        const bool existe = std::filesystem::exists(qk::registry::RegistryPath(), erro);
        Erro("O registro lido foi " + DescricaoRegistro() + ". " +
             (existe ? std::string() : std::string("Esse arquivo não existe. ")) +
             "Registre nele os servidores: ZTCPGeradorS -RegServer e "
             "ZTCPFormulasS -RegServer, com QK_REGISTRY apontando para o mesmo arquivo.");
    }
    if (hr == CO_E_SERVER_EXEC_FAILURE && qk::cliente::MaquinaRemota(opcoes.maquina).empty())
        Erro(CausaFalhaExecucao());
}

// Why the server could not reach the company: the client reads the registry the local server
// reads, so it can tell a company that is not registered from one whose data folder or
// database is missing or cannot be opened. Another machine's registry it cannot read.
std::string CausaEmpresaInacessivel(const std::string& empresa, const Opcoes& opcoes)
{
    if (const std::string remota = qk::cliente::MaquinaRemota(opcoes.maquina); !remota.empty())
        return "A empresa " + empresa + " pode não estar registrada no registro da máquina do servidor (" + remota +
               "), ou os dados dela (suite.db na pasta CP dela naquele registro) podem faltar ou estar vazios ou "
               "danificados.";
    const DiagnosticoEmpresa diagnostico = DiagnosticaEmpresa(empresa);
    const std::string& pasta = diagnostico.pasta;
    const std::string& banco = diagnostico.banco;
    if (diagnostico.causa == CausaEmpresa::NaoRegistrada)
        return "A empresa " + empresa + " não está registrada: ela é procurada no " + diagnostico.Origem() + ".";
    const std::string comoRegistrada = " (" + diagnostico.Origem() + ")";
    switch (diagnostico.causa) {
    case CausaEmpresa::PastaAusente:
        return "A empresa " + empresa + " está registrada, mas a pasta de dados dela, " + pasta + comoRegistrada +
               ", não existe.";
    case CausaEmpresa::BancoAusente:
        return "A empresa " + empresa + " está registrada, mas a pasta de dados dela, " + pasta + comoRegistrada +
               ", não tem o banco de dados suite.db" + Motivo(diagnostico.erro);
    case CausaEmpresa::BancoVazio:
        return "A empresa " + empresa + " está registrada, mas o banco de dados dela, " + banco + comoRegistrada +
               ", está vazio.";
    default:
        return "A empresa " + empresa + " está registrada e o banco de dados dela, " + banco + comoRegistrada +
               ", existe, mas não pôde ser aberto como os dados da empresa: pode estar danificado, não ser um "
               "banco de dados SQLite ou não poder ser lido.";
    }
}

// Completes the output files that are open; false (and said) at the first that fails.
bool ConcluiArquivos(std::optional<ArquivoSaida>& saida, std::optional<ArquivoSaida>& mapa)
{
    for (auto [arquivo, oque] : {std::pair{&saida, "o relatório "}, std::pair{&mapa, "o mapa do relatório "}})
        if (*arquivo && !(*arquivo)->Conclui()) {
            Erro("Não foi possível gravar " + std::string(oque) + (*arquivo)->Onde() + (*arquivo)->Falha());
            return false;
        }
    return true;
}

// The output that goes to standard output (one at most) when it was closed as the client
// started (the client put /dev/null there, so that no file it opens takes its place):
// nothing written there would reach anyone, so it is a failed write, told before the
// server is asked. The error report too, although it is written only when it has lines.
std::string SaidaNaSaidaPadraoFechada(const Opcoes& opcoes)
{
    if (!gSaidaPadraoFechada)
        return {};
    if (!opcoes.saida)
        return "o relatório";
    if (opcoes.mapaPadrao)
        return "o mapa do relatório";
    if (opcoes.errosPadrao)
        return "o relatório de erros";
    return {};
}

int Executa(const Opcoes& dadas)
{
    // A machine's name that no machine can have is a bad command line: no server is asked.
    if (dadas.maquinaDada)
        if (const std::string problema = qk::cliente::ProblemaNomeMaquina(dadas.maquina); !problema.empty())
            throw ErroPedido("Valor inválido em --maquina: " + problema);
    PedidoRelatorio pedido;
    if (dadas.pedido && *dadas.pedido == "-")
        qk::cliente::LePedido(pedido, std::cin, "a entrada padrão");
    else if (dadas.pedido)
        qk::cliente::LeArquivoPedido(pedido, *dadas.pedido);
    for (const auto& [nome, valor] : dadas.campos)
        qk::cliente::AtribuiCampo(pedido, nome, valor);
    qk::cliente::ValidaPedido(pedido);
    Opcoes opcoes = dadas;
    ConfereSaidas(opcoes, pedido);
    ConfereArquivosDistintos(opcoes);
    // Standard output closed: nothing that would go there is asked for.
    if (const std::string oque = SaidaNaSaidaPadraoFechada(opcoes); !oque.empty()) {
        Erro("Não foi possível gravar " + oque + " " + NaSaidaPadraoFechada());
        return kFalhaSaida;
    }

    // The files are opened before the server is asked, so that a bad name costs no report.
    std::optional<ArquivoSaida> saida, mapa;
    if (opcoes.mapaPadrao)
        mapa.emplace(ArquivoSaida::SaidaPadrao{});
    for (auto [nome, arquivo] : {std::pair{&opcoes.saida, &saida}, std::pair{&opcoes.mapa, &mapa}}) {
        if (!*nome)
            continue;
        arquivo->emplace(**nome);
        if (!(*arquivo)->Aberto()) {
            Erro("Não foi possível criar o arquivo " + **nome + (*arquivo)->Falha());
            return kFalhaSaida;
        }
    }

    // The line of progress: on a terminal only; the transfer shows in it unless the report
    // itself goes to the same terminal.
    const bool relatorioNoTerminal = !saida && ::isatty(STDOUT_FILENO);
    qk::cliente::Andamento andamento(::isatty(STDERR_FILENO) != 0, !relatorioNoTerminal);
    andamento.Entra(qk::cliente::Etapa::Preparacao);

    qk::com::ComPtr<IZTCPGerador> gerador;
    const HRESULT hrCriacao = qk::cliente::CriaGerador(opcoes.maquina, gerador);
    if (FAILED(hrCriacao))
        andamento.Encerra();
    if (FAILED(hrCriacao)) {
        ExplicaFalhaCriacao(hrCriacao, opcoes);
        return kFalhaServidor;
    }

    std::string falhaGravacao;
    // The reader of standard output stopped reading (SIGPIPE ignored where the client was
    // started): the client ends as quietly as on SIGPIPE.
    bool leitorFoiEmbora = false;
    std::size_t bytesRecebidos = 0;
    const qk::cliente::Destino relatorio = [&](std::string_view trecho) {
        andamento.Recebe(trecho);
        bytesRecebidos += trecho.size();
        if (saida) {
            if (!saida->Grava(trecho))
                falhaGravacao = "o relatório " + saida->Onde() + saida->Falha();
            return falhaGravacao.empty();
        }
        const std::string texto = opcoes.latin1 ? std::string(trecho) : qk::platform::Latin1ToUtf8(std::string(trecho));
        errno = 0;
        if (std::fwrite(texto.data(), 1, texto.size(), stdout) != texto.size()) {
            leitorFoiEmbora = errno == EPIPE;
            falhaGravacao = "o relatório na saída padrão" + Motivo(errno ? errno : EIO);
        }
        return falhaGravacao.empty();
    };
    const qk::cliente::Destino destinoMapa = [&](std::string_view trecho) {
        if (!mapa->Grava(trecho))
            falhaGravacao = "o mapa do relatório " + mapa->Onde() + mapa->Falha();
        return falhaGravacao.empty();
    };
    const qk::cliente::AvisoEtapa etapa = [&andamento](qk::cliente::Etapa e) { andamento.Entra(e); };
    const qk::cliente::ResultadoPedido resultado =
        qk::cliente::ExecutaPedido(*gerador, pedido, relatorio, mapa ? &destinoMapa : nullptr, &etapa);
    gerador = nullptr;
    andamento.Encerra();
    if (leitorFoiEmbora)
        return kLeitorFoiEmbora;

    // An error report that could not be written fails the run as any other output does.
    bool errosNaoGravados = false;
    if (!resultado.relatorioErros.empty()) {
        if (opcoes.erros || opcoes.errosPadrao) {
            std::optional<ArquivoSaida> erros;
            if (opcoes.errosPadrao)
                erros.emplace(ArquivoSaida::SaidaPadrao{});
            else
                erros.emplace(*opcoes.erros);
            if (!erros->Aberto() || !erros->Grava(resultado.relatorioErros) || !erros->Conclui()) {
                Erro("Não foi possível gravar o relatório de erros " + erros->Onde() + erros->Falha());
                errosNaoGravados = true;
            }
        } else {
            Erro("relatório de erros:");
            Mostra(stderr, resultado.relatorioErros);
        }
    }

    // A layout that asks for no map leaves none: the report alone is written.
    if (resultado.semMapa) {
        mapa.reset();
        Erro("o layout deste relatório não gera arquivo de mapa: " +
             (opcoes.mapa ? *opcoes.mapa + " não foi gravado." : std::string("nada foi escrito para --mapa.")));
    }
    // The report received whole is kept when what came after it failed (the map file, the
    // error report, the end of the request); the run still ends with that failure.
    const auto guardaRelatorioRecebido = [&] {
        if (!resultado.relatorioRecebido)
            return;
        mapa.reset();
        if (ConcluiArquivos(saida, mapa) && saida)
            Erro("o relatório recebido foi gravado em " + saida->Nome() + ".");
        std::fflush(stdout);
    };

    switch (resultado.situacao) {
    case Situacao::Impresso:
        // A report that printed may still carry a warning of the server.
        if (!resultado.mensagem.empty())
            Mostra(stderr, resultado.mensagem);
        // A printed file with no lines is a success too, but the user must not take the empty
        // output for a fault of the client.
        if (bytesRecebidos == 0)
            Erro("o relatório foi executado e não imprimiu nada (o arquivo impresso que o servidor entregou "
                 "não tem nenhuma linha).");
        if (!ConcluiArquivos(saida, mapa))
            return kFalhaSaida;
        if (std::fflush(stdout) != 0) {
            if (errno == EPIPE)
                return kLeitorFoiEmbora;
            Erro("Não foi possível gravar o relatório na saída padrão" + Motivo(errno));
            return kFalhaSaida;
        }
        return errosNaoGravados ? kFalhaSaida : kImpresso;
    case Situacao::ImpressoSemArquivo:
        // A report that gathers without printing (report 39) succeeds with nothing to show.
        if (!resultado.mensagem.empty())
            Mostra(stderr, resultado.mensagem);
        Erro("o relatório foi executado e não imprimiu nada (o servidor não gerou arquivo impresso).");
        if (!ConcluiArquivos(saida, mapa))
            return kFalhaSaida;
        return errosNaoGravados ? kFalhaSaida : kImpresso;
    case Situacao::NaoImpresso:
        Erro("o relatório não foi impresso.");
        Mostra(stderr, resultado.mensagem);
        // The server refuses a code that would name its files outside the reports folder.
        if (const auto& campo = pedido.relatorio.sNomeMetodo;
            std::string_view(campo, strnlen(campo, sizeof campo)).find('/') != std::string_view::npos)
            Erro("o código do relatório \"" + std::string(campo, strnlen(campo, sizeof campo)) +
                 "\" (-c, sNomeMetodo) entra no nome dos arquivos do relatório e, por ter '/', nomearia um arquivo "
                 "fora da pasta de relatórios do servidor. Dê um código sem '/'.");
        // The server's text names the failure; the user also needs to know which layout was
        // asked for, and where the server looks for it.
        if (resultado.mensagem.starts_with("Problemas na interpretação do relatório.") &&
            resultado.mensagem.find("Retorno (2 - ") != std::string::npos) {
            const auto& nome = pedido.relatorio.sNomeArquivoADR;
            const std::string layout(nome, strnlen(nome, sizeof nome));
            const std::string pasta = opcoes.maquina.empty() ? PastaRelatorios() : std::string();
            Mostra(stderr, "\nLayout pedido: " + layout + "; pasta de relatórios " +
                               (pasta.empty() ? std::string("do servidor") : pasta) +
                               " (valor Relatorios de HKEY_LOCAL_MACHINE\\SOFTWARE\\QK Sistemas).\n");
        }
        return kNaoImpresso;
    case Situacao::EmpresaInacessivel: {
        Erro(resultado.mensagem);
        const auto& nome = pedido.parametros.sEmpresa;
        Erro(CausaEmpresaInacessivel(std::string(nome, strnlen(nome, sizeof nome)), opcoes));
        return kNaoImpresso;
    }
    case Situacao::FalhaDestino:
        Erro("Não foi possível gravar " + falhaGravacao);
        guardaRelatorioRecebido();
        return kFalhaSaida;
    case Situacao::FalhaComunicacao:
        break;
    }
    Erro(resultado.mensagem);
    guardaRelatorioRecebido();
    return kFalhaServidor;
}

}   // namespace

int main(int argc, char** argv)
{
    // Standard input, output and error are never a file this program opens; an output asked
    // for on a standard output that was closed is refused (see gSaidaPadraoFechada).
    gSaidaPadraoFechada = (qk::platform::OpenNullOnClosedStandardDescriptors() & (1u << STDOUT_FILENO)) != 0;
    qk::cliente::InstalaInterrupcao("qk-relatorio");
    try {
        if (argc < 2)
            throw ErroPedido("Nenhum pedido foi dado: qk-relatorio ARQUIVO_PEDIDO, ou as opções do pedido "
                             "(veja qk-relatorio --help).");
        const Opcoes opcoes = LeOpcoes(argc, argv);
        if (opcoes.ajuda) {
            Mostra(stdout, kAjuda);
            return kImpresso;
        }
        if (opcoes.listaCampos) {
            Mostra(stdout, qk::cliente::ListaDeCampos());
            return kImpresso;
        }
        return Executa(opcoes);
    } catch (const ErroPedido& e) {
        Erro(e.what());
        return kPedidoInvalido;
    } catch (const std::exception& e) {
        Erro(std::string("erro inesperado: ") + e.what());
        return kFalhaServidor;
    }
}
