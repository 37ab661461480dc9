// The report road: one report request of a client, from its two input records to the
// printed flag and the error text. The request builds its context, gives CMemorias its
// accumulators, reaches the company/branch component through the data layer, puts the
// branch texts into CMemorias, reads the layout file, hands the request to the dispatcher
// and frees what it built. The printed report stays in the files that the client fetches
// afterwards with the file methods.
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "framework/QKString.h"
#include "platform/com/CallContext.h"
#include "platform/com/RequestScope.h"
#include "platform/com/transport/Transport.h"
#include "platform/win/EventLog.h"
#include "platform/win/ErrorText.h"
#include "platform/win/Hooks.h"
#include "platform/win/Records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace {

// Opens the message of a layout that could not be read.
constexpr char PREFIXO_LAYOUT[] = "Problemas na interpretação do relatório.\n\n";

// Runs of one request, in all, when each meets a change of the company's data made meanwhile.
constexpr int TENTATIVAS_LEITURA = 3;

// Offset of the company text in the company record that CPropriedades reads.
constexpr std::size_t OFFSET_TEXTO_EMPRESA = 442;

// Texts of the file and posting errors 301 to 309 of nErroRelatorio.
constexpr int PRIMEIRO_ERRO_ARQUIVO = 301;
constexpr const char* TEXTOS_ERRO_ARQUIVO[] = {
    "Período fiscal não informado",       // 301
    "Período fiscal não informado",       // 302
    "Tipo de lançamento inválido",        // 303
    "Data de lançamento inválido",        // 304
    "Arquivo fechado",                    // 305
    "Problema ao consultar lançamento",   // 306
    "Endereço do arquivo inválido",       // 307
    "Chave duplicada",                    // 308
    "Registro não lido",                  // 309
};

const char* TextoErroArquivo(int numero)
{
    const int indice = numero - PRIMEIRO_ERRO_ARQUIVO;
    constexpr int quantidade = static_cast<int>(std::size(TEXTOS_ERRO_ARQUIVO));
    return indice >= 0 && indice < quantidade ? TEXTOS_ERRO_ARQUIVO[indice] : "";
}

template <std::size_t N>
std::string TextoDoCampo(const char (&campo)[N])
{
    return {campo, qk::FixedTextLength(campo, N)};
}

// The text of a request that found the company's data locked by another program for longer
// than a statement waits for a lock, at its start or halfway.
std::string TextoDadosOcupados(const char (&empresa)[sizeof DEF_PARAMETROS_DIALOGO::sEmpresa])
{
    return "Os dados da empresa " + TextoDoCampo(empresa) +
           " estão ocupados (bloqueados por outro programa). Tente imprimir o relatório novamente em instantes.";
}

// The whole message of MontaMensagemErro, before it is cut to the client's field.
std::string ComposicaoErro(const char* prefixo, const char* detalhe)
{
    std::string texto = prefixo ? prefixo : "";
    if (detalhe && *detalhe)
        return texto + detalhe;

    if (hrUltimo != 0) {
        const auto codigo = static_cast<unsigned>(hrUltimo);
        // Only a failure code has a text of the system; a positive one is the server's own.
        const std::string sistema = hrUltimo < 0 ? qk::platform::SystemMessageText(codigo) : std::string();
        if (!sistema.empty()) {
            texto += "Falha na comunicação com o servidor.\n\n";
            texto += CQKString::FormatText("Retorno (0x%x): %s\n", codigo, sistema.c_str());
        } else {
            texto += CQKString::FormatText("Retorno QK (%ld - 0x%x)\n",
                                           static_cast<long>(static_cast<std::uint16_t>(codigo)), codigo);
        }
    } else if (nErroRelatorio != 0) {
        if (nErroSO != 0)
            texto += CQKString::FormatText("Retorno (%d - %d): %s\n", nErroRelatorio, static_cast<int>(nErroSO),
                                           qk::platform::SystemMessageText(nErroSO).c_str());
        else
            texto += CQKString::FormatText("Retorno (%d): ", nErroRelatorio) + TextoErroArquivo(nErroRelatorio) + "\n";
    }
    if (nLocalErro != 0)
        texto += CQKString::FormatText("Local: (%d)", nLocalErro);
    return texto;
}

// While a request runs, a process end that the code it calls asks for (a fatal error of a
// server, a server that cannot be created) ends the request instead: EndProcess finds this
// hook, which returns, and then throws ProcessEnded up to the road. The server goes on
// serving its other clients. Message boxes still go where they went before, and the last
// text shown is kept: it is what the client is told when the request ends that way.
class GuardaFimDeProcesso {
public:
    GuardaFimDeProcesso()
        : m_caixaAnterior(qk::platform::GetMessageBoxHook()), m_fimAnterior(qk::platform::GetProcessEndHook())
    {
        qk::platform::SetMessageBoxHook([this](const std::string& titulo, const std::string& texto, UINT estilo) {
            m_sUltimaMensagem = texto;
            return m_caixaAnterior ? m_caixaAnterior(titulo, texto, estilo)
                                   : qk::platform::DefaultMessageBox(titulo, texto, estilo);
        });
        qk::platform::SetProcessEndHook([](int) {});
    }
    ~GuardaFimDeProcesso()
    {
        qk::platform::SetMessageBoxHook(std::move(m_caixaAnterior));
        qk::platform::SetProcessEndHook(std::move(m_fimAnterior));
    }
    GuardaFimDeProcesso(const GuardaFimDeProcesso&) = delete;
    GuardaFimDeProcesso& operator=(const GuardaFimDeProcesso&) = delete;

    const std::string& UltimaMensagem() const { return m_sUltimaMensagem; }

private:
    qk::platform::MessageBoxHook m_caixaAnterior;
    qk::platform::ProcessEndHook m_fimAnterior;
    std::string m_sUltimaMensagem;
};

}   // namespace

// What one request answers.
struct CZTCPGerador::RespostaRelatorio {
    HRESULT hr = S_OK;
    bool lEscreveImpressao = true;   // false with 19899: plImpressaoOk is left as it was
    std::int32_t lImpressaoOk = 0;
    char sMsgErro[TAM_MSG_ERRO]{};
};

// What a run of a request changes in the object, the process and the output files, taken
// before the run: Restaura puts it all back, so that the request can run again as if the
// first run had not been (a change of the company's data met halfway).
struct CZTCPGerador::EstadoRequisicao {
    EstadoRequisicao(const CZTCPGerador& gerador, bool acrescenta)
        : memorias(gerador.m_memorias.GuardaEstado()), contexto(gerador.m_contexto),
          contagens{gerador.m_nContas, gerador.m_nBens, gerador.m_nGerencial, gerador.m_nEspecies},
          registrosConta(gerador.m_registrosConta), registroBem(gerador.m_registroBem),
          registroEspecie(gerador.m_registroEspecie), registroPlanta(gerador.m_registroPlanta),
          registroLocal(gerador.m_registroLocal), registroContaPlano(gerador.m_registroContaPlano),
          localErro(nLocalErro)
    {
        const CMemorias& m = gerador.m_memorias;
        // A report added to the files of the one before (lCriarArquivo 0) truncates the error
        // report: its text is kept.
        for (const char* nome : {m.sArquivoImpresso, m.sArquivoMapa, m.sArquivoErroRelatorio})
            saidas.push_back(SaidaAntes::De(nome, acrescenta && nome == m.sArquivoErroRelatorio));
    }

    void Restaura(CZTCPGerador& gerador) const
    {
        // The files are those the run named: each goes back to what it was before the run
        // under its name, or, when the run made it, goes.
        CMemorias& m = gerador.m_memorias;
        for (const char* nome : {m.sArquivoImpresso, m.sArquivoMapa, m.sArquivoErroRelatorio}) {
            if (!*nome)
                continue;
            bool reposto = false;
            for (const SaidaAntes& saida : saidas)
                if (!reposto && saida.existia && saida.caminho == nome)
                    reposto = saida.Repoe(m);
            if (!reposto)
                m.ExcluiArquivoCriado(nome);
        }
        m.RestauraEstado(memorias);
        gerador.m_contexto = contexto;
        gerador.m_nContas = contagens[0];
        gerador.m_nBens = contagens[1];
        gerador.m_nGerencial = contagens[2];
        gerador.m_nEspecies = contagens[3];
        gerador.m_registrosConta = registrosConta;   // the ledgers sort it in place
        gerador.m_registroBem = registroBem;
        gerador.m_registroEspecie = registroEspecie;
        gerador.m_registroPlanta = registroPlanta;
        gerador.m_registroLocal = registroLocal;
        gerador.m_registroContaPlano = registroContaPlano;
        nLocalErro = localErro;
    }

    // An output file as it was before the run.
    struct SaidaAntes {
        std::string caminho;
        bool existia = false;   // a regular file, then of this identity and size
        dev_t dispositivo = 0;
        ino_t inode = 0;
        off_t tamanho = 0;
        // The error report's text: the next report on the same files truncates that file.
        std::optional<std::string> conteudo;

        static SaidaAntes De(const char* caminho, bool guardaConteudo)
        {
            SaidaAntes saida;
            saida.caminho = caminho;
            struct stat estado {};
            if (!*caminho || ::lstat(caminho, &estado) != 0 || !S_ISREG(estado.st_mode))
                return saida;
            saida.existia = true;
            saida.dispositivo = estado.st_dev;
            saida.inode = estado.st_ino;
            saida.tamanho = estado.st_size;
            if (guardaConteudo && estado.st_size <= MAX_CONTEUDO_GUARDADO) {
                std::ifstream arquivo(caminho, std::ios::binary);
                std::string texto((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
                if (arquivo.good() || arquivo.eof())
                    saida.conteudo = std::move(texto);
            }
            return saida;
        }

        // Puts the file back to its size (and text) of before when its name is still that
        // file; false when it is not.
        bool Repoe(CMemorias& memorias) const
        {
            const int descritor = ::open(caminho.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (descritor < 0)
                return false;
            struct stat estado {};
            const bool mesmo = ::fstat(descritor, &estado) == 0 && S_ISREG(estado.st_mode) &&
                               estado.st_dev == dispositivo && estado.st_ino == inode;
            if (mesmo && (conteudo || estado.st_size != tamanho)) {
                if (conteudo) {
                    if (::ftruncate(descritor, 0) == 0)
                        (void)!::pwrite(descritor, conteudo->data(), conteudo->size(), 0);
                } else {
                    (void)!::ftruncate(descritor, tamanho);
                }
                // The run had written to it: the object knows it as it is now.
                memorias.RegistraArquivoCriado(caminho.c_str(), descritor);
            }
            ::close(descritor);
            return mesmo;
        }
    };
    static constexpr off_t MAX_CONTEUDO_GUARDADO = off_t{1} << 20;

    std::vector<unsigned char> memorias;
    DEF_CONTEXTO_RELATORIO contexto;
    std::array<std::uint32_t, 4> contagens;
    std::vector<DCP_REL_REGISTRO_CONTA> registrosConta;
    std::array<std::uint8_t, 1436> registroBem;
    std::array<std::uint8_t, 98> registroEspecie;
    std::array<std::uint8_t, 164> registroPlanta;
    std::array<std::uint8_t, 164> registroLocal;
    std::array<std::uint8_t, 82> registroContaPlano;
    std::uint16_t localErro;
    std::vector<SaidaAntes> saidas;
};

namespace {

// `texto` with every absolute path cut to ".../" and its last name: "a pasta /srv/qk/dados não
// pode ser gravada" becomes "a pasta .../dados não pode ser gravada", and "o arquivo
// /srv data/Ana Maria/CPH8.rel não" becomes "o arquivo .../CPH8.rel não". A path starts with
// '/' at the start of the text or after a blank, a quote, '(' or '='. Its names may hold
// blanks, so it runs to its last '/' before a quote, a parenthesis, a comma, a line's end or
// the next path; its last name ends at a blank, and a '.', ':' or ';' that ends it is the
// sentence's. A '/' in the words after a path (before any of those) is taken as the path's:
// more of the text is cut then, never less of the path.
std::string SemCaminhosDoServidor(const std::string& texto)
{
    const auto branco = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto comeca = [&](std::size_t i) {
        return texto[i] == '/' && (i == 0 || branco(texto[i - 1]) || std::strchr("\"'(=", texto[i - 1]) != nullptr);
    };
    std::string resultado;
    std::size_t i = 0;
    while (i < texto.size()) {
        if (!comeca(i)) {
            resultado += texto[i++];
            continue;
        }
        // Where the path can reach: up to the next quote, parenthesis, comma, line end or path.
        std::size_t alcance = i + 1;
        while (alcance < texto.size() && std::strchr("\"'(),\n\r\t", texto[alcance]) == nullptr &&
               !(branco(texto[alcance - 1]) && comeca(alcance)))
            ++alcance;
        // Its last '/', skipping those that end it ("/srv/qk/dados/").
        std::size_t barra = i;
        for (std::size_t j = i; j < alcance; ++j)
            if (texto[j] == '/' && j + 1 < alcance && texto[j + 1] != '/' && !branco(texto[j + 1]))
                barra = j;
        std::size_t fim = barra + 1;
        while (fim < alcance && !branco(texto[fim]))
            ++fim;
        while (fim > barra + 1 && std::strchr(".:;", texto[fim - 1]) != nullptr)
            --fim;
        std::string nome = texto.substr(barra + 1, fim - barra - 1);
        while (!nome.empty() && nome.back() == '/')
            nome.pop_back();
        resultado += ".../" + nome;
        i = fim;
        // The '/'s that ended the path.
        while (i < texto.size() && texto[i] == '/')
            ++i;
    }
    return resultado;
}

}   // namespace

HRESULT CZTCPGerador::ImprimirRelatorio(DEF_PARAMETROS_DIALOGO* rParam, DEF_RELATORIOS* rRelato,
                                        std::int32_t* plImpressaoOk, char* sMsgErro)
{
    if (sMsgErro)
        std::memset(sMsgErro, 0, TAM_MSG_ERRO);
    if (!rParam || !rRelato)
        return E_POINTER;

    RespostaRelatorio resposta;
    for (int tentativa = 1;; ++tentativa) {
        const EstadoRequisicao antes(*this, rRelato->lCriarArquivo == 0);
        bool repete = false;
        {
            // What the suite's servers meet while serving this attempt: a fault of the
            // company's data or a change committed between two of its reads. Either way the
            // report is not the company's data as it is, and it is not handed over. Its end
            // lets go of what the servers held for it (a snapshot of the company).
            qk::com::RequestScope escopo;
            resposta = Tentativa(*rParam, *rRelato);
            if (resposta.lEscreveImpressao) {
                // A report that printed but read a change made meanwhile is printed again
                // from the start on the company as it is now, unless the request wrote to the
                // company itself (a posting): what it wrote stays written.
                repete = tentativa < TENTATIVAS_LEITURA && resposta.lImpressaoOk != 0 && !escopo.Fault() &&
                         !escopo.Busy() && escopo.DataChanged() && !escopo.Wrote();
                if (!repete)
                    RecusaDadosIncompletos(escopo, *rParam, resposta);
            }
        }
        if (!repete)
            break;
        antes.Restaura(*this);
    }

    if (plImpressaoOk && resposta.lEscreveImpressao)
        *plImpressaoOk = resposta.lImpressaoOk;
    if (sMsgErro) {
        std::string texto = TextoDoCampo(resposta.sMsgErro);
        // A client on another machine learns what failed and why, not where this server keeps
        // its files: each absolute path leaves only its last name. The whole text stays in
        // this server's log.
        if (qk::com::transport::CallerIsRemote())
            if (std::string semCaminhos = SemCaminhosDoServidor(texto); semCaminhos != texto) {
                const std::string registro = "mensagem enviada a um cliente remoto sem os caminhos do servidor; "
                                             "o texto inteiro: " + texto;
                std::fprintf(stderr, "ZTCPGeradorS: %s\n", qk::platform::Latin1ToUtf8(registro).c_str());
                std::fflush(stderr);
                qk::platform::ReportEventText("ZTCPGeradorS", EVENTLOG_WARNING_TYPE, 0, registro);
                texto = std::move(semCaminhos);
            }
        qk::CopyFixedText(sMsgErro, TAM_MSG_ERRO, texto.c_str());
    }
    return resposta.hr;
}

// One run of the request, from its start to its answer: nothing the report does or raises
// goes further.
CZTCPGerador::RespostaRelatorio CZTCPGerador::Tentativa(const DEF_PARAMETROS_DIALOGO& rParam,
                                                        const DEF_RELATORIOS& rRelato)
{
    RespostaRelatorio resposta;
    GuardaFimDeProcesso guarda;
    try {
        resposta = ExecutaRoteiro(rParam, rRelato);
    } catch (const qk::platform::ProcessEnded& fim) {
        // The request is over, not the server: the client learns why from the text that
        // was logged or shown.
        resposta = RespostaRelatorio{};
        const std::string& texto = fim.reason.empty() ? guarda.UltimaMensagem() : fim.reason;
        if (!texto.empty())
            qk::CopyFixedText(resposta.sMsgErro, texto.c_str());
        else
            MontaMensagemErro(resposta.sMsgErro, "", m_memorias.sMsgErro);
    } catch (...) {
        // Nothing a report raises may take the server down with it.
        resposta = RespostaRelatorio{};
        MontaMensagemErro(resposta.sMsgErro, "", m_memorias.sMsgErro);
    }
    return resposta;
}

CZTCPGerador::RespostaRelatorio CZTCPGerador::ExecutaRoteiro(const DEF_PARAMETROS_DIALOGO& rParam,
                                                             const DEF_RELATORIOS& rRelato)
{
    RespostaRelatorio resposta;

    ReiniciaLeitor();
    // The error text of an earlier request of this object never reaches this one.
    std::memset(m_memorias.sMsgErro, 0, sizeof m_memorias.sMsgErro);
    // The output limit holds each request on its own.
    m_memorias.nBytesSaida = 0;
    DefineFlagsLeitor(true, false, false);   // standard header on, delimited output off, map file off

    m_contexto.rParametros = rParam;
    m_contexto.rRelatorio = rRelato;
    m_contexto.nFaixasTitulo = 0;
    m_contexto.pMemorias = &m_memorias;
    m_contexto.clienteAusente = [] { return CoTestCancel() == RPC_E_CALL_CANCELED; };

    // The layout tables and the accumulators are the request's own: freed on every way out,
    // a request ended halfway included.
    struct LiberaRequisicao {
        CZTCPGerador& gerador;
        ~LiberaRequisicao()
        {
            gerador.LiberaLayout();
            gerador.m_memorias.LiberaAcumuladores();
        }
    } libera{*this};
    m_memorias.AlocaAcumuladores();
    // Counters are handed out per request: each request has all 128.
    m_memorias.ReiniciaContadores();

    auto interfaces = m_servicos->CriaInterfaces(m_contexto);
    if (!interfaces || !interfaces->ConectaFilial()) {
        // A company whose data another process holds locked is known: the report is not
        // printed now, and the text says why.
        if (interfaces && interfaces->DadosOcupados()) {
            resposta.lImpressaoOk = 0;
            qk::CopyFixedText(resposta.sMsgErro, TextoDadosOcupados(rParam.sEmpresa).c_str());
            return resposta;
        }
        resposta.hr = RESULTADO_FILIAL_INACESSIVEL;
        resposta.lEscreveImpressao = false;
        return resposta;
    }

    if (auto propriedades = m_servicos->CriaPropriedades()) {
        const std::string empresa = TextoDoCampo(rParam.sEmpresa);
        propriedades->AbreFilial(empresa.c_str(), rParam.hUsuario, rParam.nSecao, true);   // result not used
        if (propriedades->AbreEmpresa(empresa.c_str(), rParam.hUsuario, rParam.nSecao, true))
            GuardaTextosFilial(*interfaces, *propriedades);
        propriedades->Finaliza();
    }
    interfaces->Finaliza();
    interfaces.reset();

    if (!LeLayoutRelatorio(rRelato)) {
        resposta.lImpressaoOk = 0;
        MontaMensagemErro(resposta.sMsgErro, PREFIXO_LAYOUT, m_memorias.sMsgErro);
        return resposta;
    }
    resposta.lImpressaoOk = m_servicos->ExecutaMetodoAcesso(rRelato.hMetodoAcesso, *this);
    qk::CopyFixedText(resposta.sMsgErro, m_memorias.sMsgErro);
    // A report that stopped halfway (a formula that failed, a page that could not be
    // written) is no printed report, whatever the report class answered.
    if (nErroRelatorio == ERRO_FORMULA_RELATORIO) {
        resposta.lImpressaoOk = 0;
        if (!resposta.sMsgErro[0])
            qk::CopyFixedText(resposta.sMsgErro, "Erro na fórmula do relatório.");
    } else if (nErroRelatorio == ERRO_GRAVACAO_RELATORIO) {
        resposta.lImpressaoOk = 0;
        const std::string prefixo = "Não foi possível gravar o relatório\n" + std::string(m_memorias.sArquivoImpresso) + "\n\n";
        MontaMensagemErro(resposta.sMsgErro, prefixo.c_str(), "");
    } else if (nErroRelatorio == ERRO_LIMITE_RELATORIO) {
        resposta.lImpressaoOk = 0;
        qk::CopyFixedText(resposta.sMsgErro,
                          CQKString::FormatText("O relatório ultrapassou o tamanho máximo de saída (%llu KB) e foi "
                                                "interrompido; o arquivo parcial foi excluído.",
                                                static_cast<unsigned long long>(m_memorias.nLimiteSaida / 1024))
                              .c_str());
    } else if (nErroRelatorio == ERRO_CLIENTE_AUSENTE) {
        resposta.lImpressaoOk = 0;
        qk::CopyFixedText(resposta.sMsgErro, "O cliente encerrou a sessão: o relatório foi interrompido.");
    } else if (!sEstouroSoma.empty()) {
        // An amount of the company's data that a total cannot hold: the figures printed
        // would have wrapped around, so nothing is handed over.
        resposta.lImpressaoOk = 0;
        std::string oque = sEstouroSoma;
        oque[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(oque[0])));
        qk::CopyFixedText(resposta.sMsgErro, ("Erro nos dados da empresa: o relatório não foi emitido.\n\n" + oque +
                                              " passa do maior valor que um relatório soma.")
                                                 .c_str());
    }
    return resposta;
}

// A request whose servers met a fault of the company's data, or read it at two states, ends
// as not printed whatever the report answered, with the table and the database's text (the
// first fault: later ones tend to follow from it), after the report's own text if it had one.
// One that met the data locked past the wait for a lock ends as one that finds them locked at
// its start, with that text alone: what the report made of the reads that failed is no news.
void CZTCPGerador::RecusaDadosIncompletos(const qk::com::RequestScope& escopo, const DEF_PARAMETROS_DIALOGO& rParam,
                                          RespostaRelatorio& resposta)
{
    if (escopo.Busy()) {
        resposta.lImpressaoOk = 0;
        qk::CopyFixedText(resposta.sMsgErro, TextoDadosOcupados(rParam.sEmpresa).c_str());
        return;
    }
    std::string texto;
    if (const auto falha = escopo.Fault()) {
        texto = std::string(falha->write ? "Erro na gravação" : "Erro na leitura") +
                " dos dados da empresa: o relatório não foi emitido.\n\n";
        texto += "Tabela: " + (falha->where.empty() ? std::string("(não identificada)") : falha->where) + "\n";
        texto += "Erro do banco de dados: " + falha->text;
    } else if (escopo.DataChanged()) {
        texto = "Os dados da empresa foram alterados durante a emissão: o relatório não foi emitido. "
                "Emita-o novamente.";
    } else {
        return;
    }
    // A report that had already ended as not printed keeps its own text first.
    if (resposta.lImpressaoOk == 0 && resposta.sMsgErro[0])
        texto = TextoDoCampo(resposta.sMsgErro) + "\n\n" + texto;
    resposta.lImpressaoOk = 0;
    qk::CopyFixedText(resposta.sMsgErro, texto.c_str());
}

// The branch of the heading: the name and text of the first branch the user may see (empty
// when the data layer cannot give them) and the company text of the company record.
void CZTCPGerador::GuardaTextosFilial(IInterfacesRoteiro& interfaces, const IPropriedadesRoteiro& propriedades)
{
    TextoFilial sNome{};
    TextoFilial sTexto{};
    interfaces.BuscaNomeFilial(sNome);
    DadosComplementaresFilial dados{};
    if (interfaces.BuscaDadosFilial(sTexto, dados))
        m_memorias.SetDadosComplementaresFilial(&dados);
    const std::string nome = TextoDoCampo(sNome);
    const std::string texto = TextoDoCampo(sTexto);

    const auto registro = propriedades.RegistroEmpresa();
    const char* textoEmpresa = reinterpret_cast<const char*>(registro.data()) + OFFSET_TEXTO_EMPRESA;
    const std::string empresa(textoEmpresa, qk::FixedTextLength(textoEmpresa, registro.size() - OFFSET_TEXTO_EMPRESA));

    m_memorias.SetTexto(&AreaTrabalho::W2, nome.c_str());   // first text of the standard header
    m_memorias.SetTexto(&AreaTrabalho::W11, empresa.c_str());
    m_memorias.SetNomeFilial(nome.c_str());
    m_memorias.SetTextoFilial(texto.c_str());
    m_memorias.SetTexto(&AreaTrabalho::W24, texto.c_str());
    m_memorias.SetTexto(&AreaTrabalho::W23, nome.c_str());
}

// The layout file is the reports folder + sNomeArquivoADR. The name comes from the client:
// anything but a plain file name of that folder fails as a file that cannot be opened
// (nErroRelatorio 2, ERROR_INVALID_NAME), and so does a reports folder that the registry
// does not name (nErroRelatorio 15 or 14, with the registry's code).
bool CZTCPGerador::LeLayoutRelatorio(const DEF_RELATORIOS& rRelato)
{
    std::string pasta;
    DWORD erroRegistro = ERROR_SUCCESS;
    if (!BuscaDiretorioRelatorios(pasta, &erroRegistro)) {
        nErroSO = erroRegistro;
        return false;
    }
    const std::string nome = TextoDoCampo(rRelato.sNomeArquivoADR);
    if (!NomeArquivoSimples(nome, false)) {
        nErroRelatorio = 2;
        nErroSO = ERROR_INVALID_NAME;
        return false;
    }
    return LeLayout(pasta + nome);
}

void CZTCPGerador::MontaMensagemErro(char (&sDestino)[TAM_MSG_ERRO], const char* sPrefixo, const char* sDetalhe)
{
    // Composed apart first: the detail may be the destination itself.
    qk::CopyFixedText(sDestino, ComposicaoErro(sPrefixo, sDetalhe).c_str());
}

void CZTCPGerador::DefineServicosRoteiro(std::unique_ptr<IServicosRoteiro> servicos)
{
    m_servicos = servicos ? std::move(servicos) : CriaServicosRoteiroPadrao();
}
