// The layout reader: reads a report layout file into the request's tables (items, print
// conditions, vertical lines) and the page settings of the context.
//
// A line is a keyword and values, each after a '|'. The lexer (ProximoToken) knows a
// keyword only at a line start and a value only after a line's first token, so a line
// that ends early shows as the next line's keyword where a value or separator should
// stand, and the fault is reported at that next line. Faults that end the read go through
// ErroLayout and false; a value that is not the number, flag or letter it should be
// records the same text and counts as 0, and the read goes on.
#include "ZTCPGeradorS/print/LayoutADR.h"
#include "ZTCPGeradorS/print/LayoutADRLeitura.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/LeituraTexto.h"
#include "ZTCPGeradorS/print/LimitesPagina.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Errors.h"
#include "platform/win/Records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

using qk::impressao::MAX_COLUNAS_EXCEL;
using qk::impressao::MAX_COLUNAS_PAGINA;
using qk::impressao::MAX_ITENS_LAYOUT;
using qk::impressao::MAX_LINHAS_PAGINA;
using qk::impressao::MAX_PAGINA_INICIAL;

namespace {

constexpr int FIM = -1;                          // current character at the end of the file
constexpr std::size_t MAX_VALOR = 4095;          // the token buffer holds 4096 bytes

// Layout item codes with a meaning of their own.
// Variables of the standard header.
constexpr CodigoVariavel VAR_DATA = 2;
constexpr CodigoVariavel VAR_HORA = 3;
constexpr CodigoVariavel VAR_PAGINA = 4;
constexpr CodigoVariavel VAR_TEXTO_EMPRESA = 870;








// The parts after the first "-" (the id before it is the caller's): the kind part ('C' 0,
// 'P' 1 with the number after the next "-", 'S' 2 with the numbers after the next three),
// then an optional "D" part with the decimals, then everything after the following "-",
// further "-" included, as the formula text (empty when no "-" follows).




std::int32_t TamanhoDoTexto(const char* texto)
{
    return static_cast<std::int32_t>(std::strlen(texto)) + 1;
}

}   // namespace

// ---- Entry points ----

CLayoutADR::CLayoutADR(CMemorias& memorias, DEF_CONTEXTO_RELATORIO& contexto,
                       std::span<const strTexto> camposSolicitados)
    : m_memorias(memorias), m_contexto(contexto), m_camposSolicitados(camposSolicitados)
{
}

void CLayoutADR::DefineFlags(bool lCabecalhoPadrao, bool lDelimitado, bool lMapa)
{
    m_lCabecalhoPadraoInicial = lCabecalhoPadrao ? 1 : 0;
    m_lDelimitadoInicial = lDelimitado ? 1 : 0;
    m_lMapaInicial = lMapa ? 1 : 0;
}

bool CLayoutADR::Le(const std::string& caminho, TabelasLayout& tabelas)
{
    // A read starts from nothing: no tables of an earlier read, and none of the settings
    // that this read fills.
    tabelas = TabelasLayout{};
    m_tabelas = &tabelas;
    m_nLinhaErro = 0;
    m_contexto.nLinhasPagina = 0;
    m_contexto.nColunas = 0;
    m_contexto.cOrientacao = 0;
    m_contexto.nPaginaInicial = 0;
    m_contexto.lPosicional = 0;
    m_contexto.cSeparador = 0;
    m_contexto.cDelimitador = 0;
    m_contexto.nTamanhoLinha = 0;
    m_leitor = EstadoLeitor{};
    m_leitor.lCabecalhoPadrao = m_lCabecalhoPadraoInicial;
    m_leitor.lDelimitado = m_lDelimitadoInicial;
    m_leitor.lMapa = m_lMapaInicial;

    bool lido = AbreLayout(caminho);
    if (lido)
        lido = LeSecoes();
    FechaLayout();
    m_contexto.lCabecalhoPadrao = m_leitor.lCabecalhoPadrao;
    m_contexto.lDelimitado = m_leitor.lDelimitado;
    m_contexto.lMapa = m_leitor.lMapa;
    m_tabelas = nullptr;
    return lido;
}

void TabelasLayout::Publica(DEF_CONTEXTO_RELATORIO& contexto)
{
    const auto dados = [](auto& tabela) { return tabela.empty() ? nullptr : tabela.data(); };
    contexto.pCampos = dados(campos);
    contexto.nCampos = static_cast<std::int32_t>(campos.size());
    contexto.pCondicoes = dados(condicoes);
    contexto.nCondicoes = static_cast<std::int32_t>(condicoes.size());
    contexto.pLinhasVerticais = dados(linhasVerticais);
    contexto.nLinhasVerticais = static_cast<std::int32_t>(linhasVerticais.size());
    contexto.sModoExportacao = sModoExportacao.get();
}

void TabelasLayout::Retira(DEF_CONTEXTO_RELATORIO& contexto)
{
    contexto.pCampos = nullptr;
    contexto.nCampos = 0;
    contexto.pCondicoes = nullptr;
    contexto.nCondicoes = 0;
    contexto.pLinhasVerticais = nullptr;
    contexto.nLinhasVerticais = 0;
    contexto.sModoExportacao = nullptr;
}

// ---- Opening, closing, errors ----

bool CLayoutADR::AbreLayout(const std::string& caminho)
{
    auto& leitor = m_leitor;
    leitor.nLinha = 1;
    leitor.lInicioLinha = true;
    leitor.lFimArquivo = false;
    leitor.sToken.reserve(MAX_VALOR + 1);

    // Opened without waiting and read only when it is a regular file: a pipe or device under
    // a layout's name would hold the server, and every client after it, in the open.
    leitor.arquivo.reset();
    int erro = 0;
    const int descritor = ::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descritor < 0) {
        erro = errno;
    } else {
        struct stat estado {};
        if (::fstat(descritor, &estado) != 0 || !S_ISREG(estado.st_mode)) {
            erro = S_ISDIR(estado.st_mode) ? EISDIR : EACCES;   // a folder or a device is no layout file
            ::close(descritor);
        } else {
            ::fcntl(descritor, F_SETFL, ::fcntl(descritor, F_GETFL) & ~O_NONBLOCK);
            leitor.arquivo.reset(::fdopen(descritor, "r"));
            if (!leitor.arquivo) {
                erro = errno;
                ::close(descritor);
            }
        }
    }
    if (!leitor.arquivo) {
        nErroRelatorio = 2;
        nErroSO = qk::platform::Win32ErrorFromErrno(erro);
        return false;
    }
    leitor.sCaminho = caminho;
    leitor.cAtual = LeCaracter();
    ProximoToken();
    return true;
}

void CLayoutADR::FechaLayout()
{
    m_leitor.arquivo.reset();
    std::string().swap(m_leitor.sToken);
    std::string().swap(m_leitor.sCaminho);
}

void CLayoutADR::ErroLayout()
{
    m_nLinhaErro = m_leitor.nLinha;
    std::snprintf(m_memorias.sMsgErro, sizeof m_memorias.sMsgErro, "Erro no arquivo\n%s\nLinha: %d",
                  m_leitor.sCaminho.c_str(), m_leitor.nLinha);
}

void CLayoutADR::ErroLinhaVerticalForaDoLugar(int linha)
{
    m_nLinhaErro = linha;
    std::snprintf(m_memorias.sMsgErro, sizeof m_memorias.sMsgErro,
                  "Erro no arquivo\n%s\nLinha: %d\nA linha *s vai no fim do layout, após as linhas c, *l e de "
                  "opções.",
                  m_leitor.sCaminho.c_str(), linha);
}

// An unknown variable code: the variable memory's own text.
void CLayoutADR::ErroVariavelLayout()
{
    m_nLinhaErro = m_leitor.nLinha;
    qk::CopyFixedText(m_memorias.sMsgErro, m_memorias.TextoErroVariavel());
}

// ---- Lexer ----

// The next character of the file. A carriage return before a line feed is dropped; the
// byte 0xFF reads as the end of the file, and the end stays the end.
int CLayoutADR::LeCaracter()
{
    auto& leitor = m_leitor;
    if (!leitor.arquivo || leitor.lFimArquivo)
        return FIM;
    const int c = LeCaracterTexto(leitor.arquivo.get());
    if (c == EOF || c == 0xFF) {
        leitor.lFimArquivo = true;
        return FIM;
    }
    return c;
}

TokenLayout CLayoutADR::ProximoToken()
{
    auto& leitor = m_leitor;
    leitor.sToken.clear();
    for (;;) {
        const int c = leitor.cAtual;
        if (c == ' ' || c == '\t') {
            leitor.cAtual = LeCaracter();
        } else if (c == '\n') {
            ++leitor.nLinha;
            leitor.lInicioLinha = true;
            leitor.cAtual = LeCaracter();
        } else if (c == '#') {   // a comment runs to the end of its line
            int resto = LeCaracter();
            while (resto != '\n' && resto != FIM)
                resto = LeCaracter();
            ++leitor.nLinha;
            leitor.lInicioLinha = true;
            leitor.cAtual = resto == FIM ? FIM : LeCaracter();
        } else {
            break;
        }
    }
    if (leitor.lInicioLinha) {
        leitor.lInicioLinha = false;
        leitor.nToken = LeChave();
    } else if (leitor.cAtual == '|' || leitor.cAtual == FIM) {
        leitor.nToken = LeChave();
    } else {
        leitor.nToken = LeValor();
    }
    return leitor.nToken;
}

// A keyword, the separator or the end of the file. Nothing is consumed at the end.
TokenLayout CLayoutADR::LeChave()
{
    auto& leitor = m_leitor;
    const int c = leitor.cAtual;
    if (c == FIM)
        return TokenLayout::Fim;
    leitor.cAtual = LeCaracter();
    switch (c) {
    case '|': return TokenLayout::Separador;
    case 'C':
    case 'c': return TokenLayout::Campo;
    case 'E':
    case 'e': return TokenLayout::LinhaE;
    case 'M':
    case 'm': return TokenLayout::LinhaM;
    case '\\': return TokenLayout::Barra;
    case '*': break;
    default:
        std::printf("Caracter Invalido:%c\n", c);
        return TokenLayout::Invalido;
    }
    TokenLayout chave = TokenLayout::Invalido;
    switch (leitor.cAtual == FIM ? '\0' : layoutadr::Minuscula(leitor.cAtual)) {
    case 't': chave = TokenLayout::Titulo; break;
    case 'p': chave = TokenLayout::Pagina; break;
    case 'f': chave = TokenLayout::CabecalhoIgnorado; break;
    case 'r': chave = TokenLayout::Rodape; break;
    case 'd': chave = TokenLayout::Emissao; break;
    case 'e': chave = TokenLayout::Delimitado; break;
    case 'l': chave = TokenLayout::Condicao; break;
    case 'v': chave = TokenLayout::OpcaoV; break;
    case 'a': chave = TokenLayout::OpcaoA; break;
    case 'o': chave = TokenLayout::OpcaoO; break;
    case 's': chave = TokenLayout::LinhaVertical; break;
    case 'c': chave = TokenLayout::AsteriscoC; break;
    default: return TokenLayout::Invalido;
    }
    leitor.cAtual = LeCaracter();
    return chave;
}

// A value, quoted or not, without its trailing blanks and tabs. A quoted value runs to
// the first double quote directly followed by '|', a line feed or the end; everything
// before it, '|' and double quotes included, belongs to the value. A value longer than
// the token buffer holds is no token the layout accepts.
TokenLayout CLayoutADR::LeValor()
{
    auto& leitor = m_leitor;
    std::string& valor = leitor.sToken;
    if (leitor.cAtual == '"') {
        leitor.cAtual = LeCaracter();
        while (leitor.cAtual != '\n' && leitor.cAtual != FIM) {
            const int c = leitor.cAtual;
            leitor.cAtual = LeCaracter();
            if (c == '"' && (leitor.cAtual == '|' || leitor.cAtual == '\n' || leitor.cAtual == FIM))
                break;
            valor.push_back(static_cast<char>(c));
        }
    } else {
        while (leitor.cAtual != '|' && leitor.cAtual != '\n' && leitor.cAtual != FIM) {
            valor.push_back(static_cast<char>(leitor.cAtual));
            leitor.cAtual = LeCaracter();
        }
    }
    while (!valor.empty() && (valor.back() == ' ' || valor.back() == '\t'))
        valor.pop_back();
    return valor.size() > MAX_VALOR ? TokenLayout::Invalido : TokenLayout::Valor;
}

// ---- Pieces of a line ----

bool CLayoutADR::Separador()
{
    if (m_leitor.nToken != TokenLayout::Separador) {
        ErroLayout();
        return false;
    }
    ProximoToken();
    return true;
}

bool CLayoutADR::TemSeparador()
{
    if (m_leitor.nToken != TokenLayout::Separador)
        return false;
    ProximoToken();
    return true;
}

std::int32_t CLayoutADR::ConverteNumero(const std::string& valor)
{
    std::int32_t numero = 0;
    if (!layoutadr::EhNumero(valor, numero))
        ErroLayout();
    return numero;
}

std::uint8_t CLayoutADR::ConverteFlag(const std::string& valor)
{
    std::int32_t numero = 0;
    const bool ehNumero = layoutadr::EhNumero(valor, numero);
    if (ehNumero && (numero == 0 || numero == 1))
        return static_cast<std::uint8_t>(numero);
    ErroLayout();
    return 0;
}

bool CLayoutADR::CabeMaisUm(std::size_t quantos)
{
    if (quantos < static_cast<std::size_t>(MAX_ITENS_LAYOUT))
        return true;
    ErroLayout();
    return false;
}

bool CLayoutADR::Flag(bool obrigatorio, std::uint8_t& destino)
{
    return Valor(obrigatorio, [&](const std::string& valor) {
        destino = ConverteFlag(valor);
        return true;
    });
}

// A text; a required one must not be empty.
bool CLayoutADR::Texto(bool obrigatorio, std::string& destino)
{
    return Valor(obrigatorio, [&](const std::string& valor) {
        if (obrigatorio && valor.empty()) {
            ErroLayout();
            return false;
        }
        destino = valor;
        return true;
    });
}

// Nothing more on the line: the next token is a keyword or the end.
bool CLayoutADR::FimDeLinha()
{
    if (m_leitor.nToken == TokenLayout::Separador || m_leitor.nToken == TokenLayout::Valor) {
        ErroLayout();
        return false;
    }
    return true;
}

// ---- Order of the sections ----

bool CLayoutADR::LeSecoes()
{
    auto& leitor = m_leitor;
    const auto atual = [&leitor] { return leitor.nToken; };
    const auto exige = [&](TokenLayout chave) {
        if (atual() == chave)
            return true;
        if (atual() == TokenLayout::LinhaVertical)
            ErroLinhaVerticalForaDoLugar(leitor.nLinha);
        else
            ErroLayout();
        return false;
    };

    if (atual() == TokenLayout::Delimitado) {
        if (!LeLinhaDelimitado())
            return false;
        leitor.lCabecalhoPadrao = 0;
        leitor.lDelimitado = 1;
    } else {
        if (atual() == TokenLayout::Titulo) {
            if (!LeLinhaTitulo())
                return false;
        } else {
            leitor.lCabecalhoPadrao = 0;
        }
        if (leitor.lCabecalhoPadrao) {
            // The branch name that the report road put into the work area, and the
            // company text.
            const char* nomeFilial = m_memorias.Trabalho.W2;
            const std::size_t comprimento = qk::FixedTextLength(nomeFilial, sizeof m_memorias.Trabalho.W2);
            const std::string nome(nomeFilial, comprimento);
            AdicionaCampo(layoutadr::CampoTexto(0, 1, 1, TamanhoDoTexto(nome.c_str()), layoutadr::ESQUERDA, nome.c_str()));
            if (!AdicionaCampoVariavel(VAR_TEXTO_EMPRESA, 0, 3, 1, 21, layoutadr::ESQUERDA))
                return false;
            if (!exige(TokenLayout::Pagina) || !LeLinhaPagina())
                return false;
            if (!exige(TokenLayout::Emissao) || !LeLinhaEmissao())
                return false;
        } else if (!exige(TokenLayout::Pagina) || !LeLinhaPagina()) {
            return false;
        }
        if (atual() == TokenLayout::CabecalhoIgnorado && !LeLinhaCabecalhoIgnorado())
            return false;
    }
    if (leitor.lCabecalhoPadrao && (!exige(TokenLayout::Rodape) || !LeLinhaRodape()))
        return false;
    if (atual() == TokenLayout::LinhaE && !LeLinhaE())
        return false;
    if (atual() == TokenLayout::LinhaM && !LeLinhaM())
        return false;
    while (atual() == TokenLayout::Campo)
        if (!LeLinhaCampo())
            return false;
    while (atual() == TokenLayout::Condicao)
        if (!LeLinhaCondicao())
            return false;
    if ((atual() == TokenLayout::OpcaoV || atual() == TokenLayout::OpcaoA || atual() == TokenLayout::OpcaoO) &&
        !LeLinhaOpcao())
        return false;
    // The *s lines end the layout: band lines after them mean that they stood before the bands.
    int primeiraVertical = 0;
    while (atual() == TokenLayout::LinhaVertical) {
        if (primeiraVertical == 0)
            primeiraVertical = leitor.nLinha;
        if (!LeLinhaVertical())
            return false;
    }
    if (primeiraVertical != 0 && atual() != TokenLayout::Fim &&
        (atual() == TokenLayout::Campo || atual() == TokenLayout::Condicao || atual() == TokenLayout::LinhaE ||
         atual() == TokenLayout::LinhaM || atual() == TokenLayout::OpcaoV || atual() == TokenLayout::OpcaoA ||
         atual() == TokenLayout::OpcaoO)) {
        ErroLinhaVerticalForaDoLugar(primeiraVertical);
        return false;
    }
    return exige(TokenLayout::Fim);
}

// ---- Header lines ----

// *e|fixed|[sep]|[delim]|length|mode[|x]. A line length of 0 leaves no room for any value:
// such a layout could print nothing but empty lines, and is refused at its line.
bool CLayoutADR::LeLinhaDelimitado()
{
    ProximoToken();
    std::uint8_t posicional = 0;
    const auto primeiroCaracter = [](char& destino) {
        return [&destino](const std::string& valor) {
            destino = valor.empty() ? '\0' : valor[0];
            return true;
        };
    };
    std::string modo;
    std::string ignorado;
    if (!Separador() || !Flag(true, posicional) || !Separador() ||
        !Valor(false, primeiroCaracter(m_contexto.cSeparador)) || !Separador() ||
        !Valor(false, primeiroCaracter(m_contexto.cDelimitador)) || !Separador() ||
        !NumeroLimitado(true, m_contexto.nTamanhoLinha, 1, MAX_COLUNAS_PAGINA) || !Separador() ||
        !Valor(true, [&](const std::string& valor) {
            // The spreadsheet mode keeps pages of 65,536 lines: its lines are held narrower.
            if (valor.empty() || (valor == "Excel2000" && m_contexto.nTamanhoLinha > MAX_COLUNAS_EXCEL)) {
                ErroLayout();
                return false;
            }
            modo = valor;
            return true;
        }))
        return false;
    if (TemSeparador() && !Texto(true, ignorado))
        return false;
    if (!FimDeLinha())
        return false;
    m_contexto.lPosicional = posicional;
    m_tabelas->sModoExportacao = std::make_unique<char[]>(modo.size() + 1);
    std::memcpy(m_tabelas->sModoExportacao.get(), modo.c_str(), modo.size() + 1);
    return true;
}

// *t|[title]
bool CLayoutADR::LeLinhaTitulo()
{
    ProximoToken();
    char titulo[sizeof DEF_CAMPO_RELATORIO::sTexto]{};
    if (!Separador() || !TextoFixo(false, titulo) || !FimDeLinha())
        return false;
    if (m_leitor.lCabecalhoPadrao) {
        m_leitor.nMarcaTitulo = static_cast<int>(m_tabelas->campos.size());
        AdicionaCampo(layoutadr::CampoTexto(0, 2, 1, TamanhoDoTexto(titulo), layoutadr::CENTRO, titulo));
    }
    return true;
}

// *p|lines|columns|orientation|label[|first[|x|x|lines2|columns2]]. A page of no lines or
// no columns can hold nothing: refused at its line (lines2 and columns2 of 0 are the ones
// left out).
bool CLayoutADR::LeLinhaPagina()
{
    ProximoToken();
    std::int32_t linhas = 0;
    std::int32_t colunas = 0;
    std::uint8_t orientacao = 0;
    const char* rotulo = "Folha";
    const auto letra = [this](auto escolhe) {
        return [this, escolhe](const std::string& valor) {
            if (!escolhe(valor.empty() ? '\0' : layoutadr::Minuscula(static_cast<unsigned char>(valor[0]))))
                ErroLayout();
            return true;
        };
    };
    if (!Separador() || !NumeroLimitado(true, linhas, 1, MAX_LINHAS_PAGINA) || !Separador() ||
        !NumeroLimitado(true, colunas, 1, MAX_COLUNAS_PAGINA) || !Separador() ||
        !Valor(true, letra([&](char c) {
            orientacao = c == 'r' ? 1 : 0;
            return c == 'r' || c == 'p';
        })) ||
        !Separador() || !Valor(true, letra([&](char c) {
            rotulo = c == 'p' ? "Página" : "Folha";
            return c == 'p' || c == 'f';
        })))
        return false;

    bool temPrimeira = false;
    std::int32_t primeira = 1;
    std::int32_t naoUsado = 0;
    std::int32_t linhasMatricial = 0;
    std::int32_t colunasMatricial = 0;
    if (TemSeparador()) {
        temPrimeira = true;
        if (!NumeroLimitado(true, primeira, 0, MAX_PAGINA_INICIAL))
            return false;
        // Two values not used, then the dot-matrix page size.
        const auto numero = [this](std::int32_t& destino, std::int32_t maximo) {
            return maximo > 0 ? NumeroLimitado(false, destino, 0, maximo) : Numero(false, destino);
        };
        const std::pair<std::int32_t*, std::int32_t> restantes[] = {
            {&naoUsado, 0}, {&naoUsado, 0}, {&linhasMatricial, MAX_LINHAS_PAGINA},
            {&colunasMatricial, MAX_COLUNAS_PAGINA}};
        for (const auto& [destino, maximo] : restantes) {
            if (!TemSeparador())
                break;
            if (!numero(*destino, maximo))
                return false;
        }
    }
    if (!FimDeLinha())
        return false;

    // Dot-matrix printing takes the alternative page size where the line gives one; the
    // header items are placed on the page size that applies.
    if (m_contexto.rParametros.lImprimeMatricial) {
        if (linhasMatricial > 0)
            linhas = linhasMatricial;
        if (colunasMatricial > 0)
            colunas = colunasMatricial;
    }
    m_contexto.nLinhasPagina = linhas;
    m_contexto.nColunas = colunas;
    m_contexto.cOrientacao = orientacao;
    m_contexto.nPaginaInicial = temPrimeira ? primeira : 1;
    if (m_leitor.nMarcaTitulo >= 0) {
        auto& titulo = m_tabelas->campos[static_cast<std::size_t>(m_leitor.nMarcaTitulo)];
        titulo.nTamanho = colunas - 1;
        titulo.nFim = colunas - 1;
    }
    if (m_leitor.lCabecalhoPadrao) {
        AdicionaCampo(layoutadr::CampoTexto(0, 1, colunas - 10, 6, layoutadr::ESQUERDA, rotulo));
        if (temPrimeira && !AdicionaCampoVariavel(VAR_PAGINA, 0, 1, colunas - 3, 4, layoutadr::DIREITA))
            return false;
    }
    return true;
}

// *d|[d]|[h]
bool CLayoutADR::LeLinhaEmissao()
{
    ProximoToken();
    bool data = false;
    bool hora = false;
    const auto escolhe = [&](const std::string& valor) {
        const char c = valor.empty() ? '\0' : layoutadr::Minuscula(static_cast<unsigned char>(valor[0]));
        data = data || c == 'd';
        hora = hora || c == 'h';
        return true;
    };
    if (!Separador() || !Valor(false, escolhe) || !Separador() || !Valor(false, escolhe) || !FimDeLinha())
        return false;
    const std::int32_t colunas = m_contexto.nColunas;
    if (data && !AdicionaCampoVariavel(VAR_DATA, 0, 3, hora ? colunas - 15 : colunas - 9, 10, layoutadr::ESQUERDA, 1))
        return false;
    if (hora && !AdicionaCampoVariavel(VAR_HORA, 0, 3, colunas - 4, 5, layoutadr::ESQUERDA))
        return false;
    if (data || hora) {
        const std::int32_t coluna = data && hora ? colunas - 24 : data ? colunas - 18 : colunas - 13;
        AdicionaCampo(layoutadr::CampoTexto(0, 3, coluna, 8, layoutadr::ESQUERDA, "Emissão: "));
    }
    return true;
}

// *f|a|b|c|d|[e][|f][|g][|h]: read and not used.
bool CLayoutADR::LeLinhaCabecalhoIgnorado()
{
    ProximoToken();
    std::string valor;
    for (int i = 0; i < 4; ++i)
        if (!Separador() || !Texto(true, valor))
            return false;
    if (!Separador() || !Texto(false, valor))
        return false;
    for (int i = 0; i < 3 && TemSeparador(); ++i)
        if (!Texto(false, valor))
            return false;
    return FimDeLinha();
}

// *r|[text]
bool CLayoutADR::LeLinhaRodape()
{
    ProximoToken();
    char texto[sizeof DEF_CAMPO_RELATORIO::sTexto]{};
    if (!Separador() || !TextoFixo(false, texto) || !FimDeLinha())
        return false;
    if (m_leitor.lCabecalhoPadrao)
        AdicionaCampo(layoutadr::CampoTexto(100, 2, 1, TamanhoDoTexto(texto), layoutadr::ESQUERDA, texto));
    return true;
}

// E|value: read and not used.
bool CLayoutADR::LeLinhaE()
{
    ProximoToken();
    std::string valor;
    return Separador() && Texto(true, valor) && FimDeLinha();
}

// M|[value]: read and not used.
bool CLayoutADR::LeLinhaM()
{
    ProximoToken();
    std::string valor;
    return Separador() && Texto(false, valor) && FimDeLinha();
}
