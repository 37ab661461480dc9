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
constexpr std::int32_t MAX_PREENCHIMENTO = 4095; // widest fill line

constexpr std::uint8_t ESQUERDA = 0;
constexpr std::uint8_t CENTRO = 1;
constexpr std::uint8_t DIREITA = 2;

// Layout item codes with a meaning of their own.
constexpr std::int32_t CODIGO_ITEM_TEXTO = 1;         // literal or requested text
constexpr std::int32_t CODIGO_PREENCHIMENTO = 7; // fill line
// Variables of the standard header.
constexpr CodigoVariavel VAR_DATA = 2;
constexpr CodigoVariavel VAR_HORA = 3;
constexpr CodigoVariavel VAR_PAGINA = 4;
constexpr CodigoVariavel VAR_TEXTO_EMPRESA = 870;

constexpr const char* ACUMULADOR_INVALIDO = "Não é possivel usar este acumulador!";

char Minuscula(int c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
}

// The C library's decimal conversion of a text's leading digits (atoi), held to 32 bits.
std::int32_t LeInteiro(const char* texto)
{
    const long long valor = std::strtoll(texto, nullptr, 10);
    if (valor > INT32_MAX)
        return INT32_MAX;
    if (valor < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(valor);
}

std::int32_t LeInteiro(const std::string& texto, std::size_t inicio)
{
    return inicio < texto.size() ? LeInteiro(texto.c_str() + inicio) : 0;
}

// A value is a number when its conversion is not 0 or it begins with the digit 0.
bool EhNumero(const std::string& valor, std::int32_t& numero)
{
    numero = LeInteiro(valor.c_str());
    return numero != 0 || (!valor.empty() && valor[0] == '0');
}

// Position just after the first '-' at or after `de`, or npos.
std::size_t AposHifen(const std::string& texto, std::size_t de)
{
    const std::size_t hifen = texto.find('-', de);
    return hifen == std::string::npos ? std::string::npos : hifen + 1;
}

// A formula written in the layout: D<id>-<kind>[-numbers][-D<decimals>]-<text>.
struct FormulaEscrita {
    std::int16_t hTipo = 0;
    std::int16_t hTipoResultado = 0;
    std::int16_t hDecimais = 0;
    std::int16_t hSoma[3]{};
    std::string sTexto;
};

// The parts after the first "-" (the id before it is the caller's): the kind part ('C' 0,
// 'P' 1 with the number after the next "-", 'S' 2 with the numbers after the next three),
// then an optional "D" part with the decimals, then everything after the following "-",
// further "-" included, as the formula text (empty when no "-" follows).
FormulaEscrita LeFormulaEscrita(const std::string& valor)
{
    FormulaEscrita formula;
    std::size_t parte = AposHifen(valor, 1);
    if (parte == std::string::npos)
        return formula;
    const char tipo = parte < valor.size() ? valor[parte] : '\0';
    if (tipo == 'P') {
        formula.hTipo = 1;
        const std::size_t numero = AposHifen(valor, parte);
        if (numero != std::string::npos) {
            formula.hTipoResultado = static_cast<std::int16_t>(LeInteiro(valor, numero));
            parte = numero;
        }
    } else if (tipo == 'S') {
        formula.hTipo = 2;
        for (std::int16_t& soma : formula.hSoma) {
            const std::size_t numero = AposHifen(valor, parte);
            if (numero == std::string::npos)
                break;
            soma = static_cast<std::int16_t>(LeInteiro(valor, numero));
            parte = numero;
        }
    }
    const std::size_t seguinte = AposHifen(valor, parte);
    if (seguinte != std::string::npos && seguinte < valor.size() && valor[seguinte] == 'D') {
        formula.hDecimais = static_cast<std::int16_t>(LeInteiro(valor, seguinte + 1));
        parte = seguinte;
    }
    const std::size_t texto = AposHifen(valor, parte);
    if (texto != std::string::npos)
        formula.sTexto = valor.substr(texto);
    return formula;
}

// The item's own copy of a text, which pValor then reaches.
void DefineTextoProprio(DEF_CAMPO_RELATORIO& campo, std::string_view texto)
{
    campo.pTextoValor = std::make_unique<char[]>(texto.size() + 1);
    std::memcpy(campo.pTextoValor.get(), texto.data(), texto.size());
    campo.pTextoValor[texto.size()] = '\0';
    campo.pValor = campo.pTextoValor.get();
}

// An item of the standard header at its place, printed from its first character to its
// width.
DEF_CAMPO_RELATORIO CampoCabecalho(std::int32_t codigo, std::int32_t faixa, std::int32_t linha, std::int32_t coluna,
                                   std::int32_t tamanho, std::uint8_t alinhamento)
{
    DEF_CAMPO_RELATORIO campo;
    campo.nCodigo = codigo;
    campo.nFaixa = faixa;
    campo.nLinha = linha;
    campo.nColuna = coluna;
    campo.cAlinhamento = alinhamento;
    campo.nTamanho = tamanho;
    campo.nInicio = 1;
    campo.nFim = tamanho;
    return campo;
}

// A text item of the standard header: a literal (code 1, type 11) that the item owns.
DEF_CAMPO_RELATORIO CampoTexto(std::int32_t faixa, std::int32_t linha, std::int32_t coluna, std::int32_t tamanho,
                               std::uint8_t alinhamento, const char* texto)
{
    DEF_CAMPO_RELATORIO campo = CampoCabecalho(CODIGO_ITEM_TEXTO, faixa, linha, coluna, tamanho, alinhamento);
    campo.nTipo = TV_TEXTO;
    campo.lTextoFixo = 1;
    qk::CopyFixedText(campo.sTexto, texto);
    DefineTextoProprio(campo, campo.sTexto);
    return campo;
}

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
    switch (leitor.cAtual == FIM ? '\0' : Minuscula(leitor.cAtual)) {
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

template <typename Usa>
bool CLayoutADR::Valor(bool obrigatorio, Usa usa)
{
    const TokenLayout token = m_leitor.nToken;
    if (token == TokenLayout::Valor) {
        if (!usa(m_leitor.sToken))
            return false;
        ProximoToken();
        return true;
    }
    if (obrigatorio || token == TokenLayout::Invalido) {
        ErroLayout();
        return false;
    }
    return true;   // an empty optional value: the field keeps 0
}

std::int32_t CLayoutADR::ConverteNumero(const std::string& valor)
{
    std::int32_t numero = 0;
    if (!EhNumero(valor, numero))
        ErroLayout();
    return numero;
}

std::uint8_t CLayoutADR::ConverteFlag(const std::string& valor)
{
    std::int32_t numero = 0;
    const bool ehNumero = EhNumero(valor, numero);
    if (ehNumero && (numero == 0 || numero == 1))
        return static_cast<std::uint8_t>(numero);
    ErroLayout();
    return 0;
}

template <typename T>
bool CLayoutADR::Numero(bool obrigatorio, T& destino)
{
    return Valor(obrigatorio, [&](const std::string& valor) {
        destino = static_cast<T>(ConverteNumero(valor));
        return true;
    });
}

template <typename T>
bool CLayoutADR::NumeroLimitado(bool obrigatorio, T& destino, std::int32_t minimo, std::int32_t maximo)
{
    return Valor(obrigatorio, [&](const std::string& valor) {
        const std::int32_t numero = ConverteNumero(valor);
        if (numero < minimo || numero > maximo) {
            ErroLayout();
            return false;
        }
        destino = static_cast<T>(numero);
        return true;
    });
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

// A text into a fixed field: one that does not fit is a fault of the layout, never cut.
template <std::size_t N>
bool CLayoutADR::TextoFixo(bool obrigatorio, char (&destino)[N])
{
    return Valor(obrigatorio, [&](const std::string& valor) {
        if (valor.size() > N - 1 || (obrigatorio && valor.empty())) {
            ErroLayout();
            return false;
        }
        qk::CopyFixedText(destino, valor.c_str());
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
            AdicionaCampo(CampoTexto(0, 1, 1, TamanhoDoTexto(nome.c_str()), ESQUERDA, nome.c_str()));
            if (!AdicionaCampoVariavel(VAR_TEXTO_EMPRESA, 0, 3, 1, 21, ESQUERDA))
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
    while (atual() == TokenLayout::LinhaVertical)
        if (!LeLinhaVertical())
            return false;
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
        AdicionaCampo(CampoTexto(0, 2, 1, TamanhoDoTexto(titulo), CENTRO, titulo));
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
            if (!escolhe(valor.empty() ? '\0' : Minuscula(static_cast<unsigned char>(valor[0]))))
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
        AdicionaCampo(CampoTexto(0, 1, colunas - 10, 6, ESQUERDA, rotulo));
        if (temPrimeira && !AdicionaCampoVariavel(VAR_PAGINA, 0, 1, colunas - 3, 4, DIREITA))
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
        const char c = valor.empty() ? '\0' : Minuscula(static_cast<unsigned char>(valor[0]));
        data = data || c == 'd';
        hora = hora || c == 'h';
        return true;
    };
    if (!Separador() || !Valor(false, escolhe) || !Separador() || !Valor(false, escolhe) || !FimDeLinha())
        return false;
    const std::int32_t colunas = m_contexto.nColunas;
    if (data && !AdicionaCampoVariavel(VAR_DATA, 0, 3, hora ? colunas - 15 : colunas - 9, 10, ESQUERDA, 1))
        return false;
    if (hora && !AdicionaCampoVariavel(VAR_HORA, 0, 3, colunas - 4, 5, ESQUERDA))
        return false;
    if (data || hora) {
        const std::int32_t coluna = data && hora ? colunas - 24 : data ? colunas - 18 : colunas - 13;
        AdicionaCampo(CampoTexto(0, 3, coluna, 8, ESQUERDA, "Emissão: "));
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
        AdicionaCampo(CampoTexto(100, 2, 1, TamanhoDoTexto(texto), ESQUERDA, texto));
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

// ---- Items ----

// One "C" line, 28 values. The separators up to the one after value 24 are required;
// values 25 to 28 may be left off the end of the line.
bool CLayoutADR::LeLinhaCampo()
{
    ProximoToken();
    if (!CabeMaisUm(m_tabelas->campos.size()))
        return false;
    DEF_CAMPO_RELATORIO campo;
    const auto nome = [&](const std::string& valor) {
        if (valor.empty()) {
            ErroLayout();
            return false;
        }
        campo.sNome = valor;
        return true;
    };
    const auto alinhamento = [&](const std::string& valor) {
        switch (Minuscula(static_cast<unsigned char>(valor.empty() ? '\0' : valor[0]))) {
        case 'e': campo.cAlinhamento = ESQUERDA; break;
        case 'c': campo.cAlinhamento = CENTRO; break;
        case 'd': campo.cAlinhamento = DIREITA; break;
        default: campo.cAlinhamento = ESQUERDA; ErroLayout(); break;
        }
        return true;
    };
    const auto tamanho = [&](const std::string& valor) {
        campo.nTamanho = ConverteNumero(valor);
        if (campo.nCodigo == CODIGO_PREENCHIMENTO && campo.nTamanho > MAX_PREENCHIMENTO) {
            ErroLayout();
            return false;
        }
        return true;
    };
    const auto preenchimento = [&](const std::string& valor) {
        campo.cPreenchimento = valor.empty() ? '\0' : valor[0];
        return true;
    };

    if (!Separador() || !Numero(true, campo.nCodigo) || !Separador() || !Valor(true, nome) || !Separador() ||
        !Texto(false, campo.sTitulo) || !Separador() || !Numero(true, campo.nFaixa) || !Separador() ||
        !NumeroLimitado(true, campo.nLinha, -MAX_LINHAS_PAGINA, MAX_LINHAS_PAGINA) || !Separador() ||
        !NumeroLimitado(false, campo.nColuna, -MAX_COLUNAS_PAGINA, MAX_COLUNAS_PAGINA) || !Separador() ||
        !Numero(true, campo.nTipo))
        return false;
    if (!BuscaValor(campo))
        return false;
    if (!Separador() || !Valor(false, alinhamento) || !Separador() || !Numero(false, campo.nFormato) ||
        !Separador() || !Numero(false, campo.nDecimais) || !Separador() || !Valor(false, tamanho) ||
        !Separador() || !Numero(false, campo.nInicio) || !Separador() || !Numero(false, campo.nFim))
        return false;
    for (std::uint8_t* flag : {&campo.lQuebraTexto, &campo.lTotalGeral, &campo.lTotalQuebra, &campo.lSuprimeZero,
                               &campo.lBrancoZero, &campo.lSemNegativo, &campo.lZerosEsquerda,
                               &campo.lZeraAposImprimir, &campo.lOculto})
        if (!Separador() || !Flag(false, *flag))
            return false;
    if (!Separador() || !Valor(false, preenchimento) || !Separador() ||
        !Valor(false, [&](const std::string& valor) { return LeTextoCampo(campo, valor); }))
        return false;

    // The item's own value: a literal or requested text, or the text of a fill line.
    if (campo.nCodigo == CODIGO_ITEM_TEXTO) {
        if (campo.lTextoFixo) {
            campo.nTipo = TV_TEXTO;
            DefineTextoProprio(campo, campo.sTexto);
        } else {
            DefineTipoCampo(campo);
        }
    } else if (campo.nCodigo == CODIGO_PREENCHIMENTO) {
        DefineTextoProprio(campo, std::string(static_cast<std::size_t>(std::max(campo.nTamanho, 0)),
                                              campo.cPreenchimento));
        campo.nTipo = TV_TEXTO;
        campo.nFim = campo.nTamanho;
        campo.cPosse = 'C';
    }
    // Total cells: zeroed, and one size for every type (CelulaCampo), so the item's type
    // need not be known to make them.
    if (campo.lTotalGeral) {
        campo.pTotalGeral = std::make_unique<CelulaCampo>();
        if (campo.cPosse != 'C')
            campo.cPosse = 'G';
    }
    if (campo.lTotalQuebra) {
        campo.pTotalQuebra = std::make_unique<CelulaCampo>();
        if (campo.cPosse != 'C')
            campo.cPosse = 'Q';
    }

    if (!Separador() || !Valor(false, [&](const std::string& valor) { return LeFormulaCampo(campo, valor); }))
        return false;
    if (TemSeparador()) {
        if (!Valor(false, [&](const std::string& valor) { return LeAcumulador(campo, valor); }))
            return false;
        if (TemSeparador()) {
            if (!Flag(false, campo.lAjustaLinha))
                return false;
            if (TemSeparador() && !Numero(false, campo.nContador))
                return false;
        }
    }
    if (!FimDeLinha())
        return false;
    AdicionaCampo(std::move(campo));
    return true;
}

// After value 7: a variable's address and type, unless the item is a text or a fill line
// (their values come later). The type written in the file is replaced.
bool CLayoutADR::BuscaValor(DEF_CAMPO_RELATORIO& campo)
{
    if (campo.nCodigo == CODIGO_ITEM_TEXTO || campo.nCodigo == CODIGO_PREENCHIMENTO)
        return true;
    ReferenciaVariavel referencia;
    if (!m_memorias.BuscaVariavel(static_cast<CodigoVariavel>(campo.nCodigo), referencia)) {
        ErroVariavelLayout();
        return false;
    }
    campo.pValor = referencia.endereco;
    campo.nTipo = referencia.tipo;
    return true;
}

// Value 24: "f<id>-<text>" a literal text; "s<id>-<dialog>-<tab>" followed by up to three
// double-quoted texts (label, text, fixed content) a text that the client may supply.
bool CLayoutADR::LeTextoCampo(DEF_CAMPO_RELATORIO& campo, const std::string& valor)
{
    const auto cabe = [](const std::string& texto) { return texto.size() < sizeof DEF_CAMPO_RELATORIO::sTexto; };
    const char forma = valor.empty() ? '\0' : valor[0];
    if (forma == 'f') {
        campo.lTextoFixo = 1;
        campo.nIdTexto = LeInteiro(valor, 1);
        const std::size_t texto = AposHifen(valor, 0);
        const std::string sTexto = texto == std::string::npos ? std::string() : valor.substr(texto);
        if (!cabe(sTexto)) {
            ErroLayout();
            return false;
        }
        qk::CopyFixedText(campo.sTexto, sTexto.c_str());
        return true;
    }
    if (forma != 's') {
        ErroLayout();
        return false;
    }
    campo.lTextoFixo = 0;
    campo.nIdTexto = LeInteiro(valor, 1);
    const std::size_t dialogo = AposHifen(valor, 1);
    const std::size_t tabulacao = dialogo == std::string::npos ? dialogo : AposHifen(valor, dialogo);
    if (tabulacao == std::string::npos) {
        ErroLayout();
        return false;
    }
    campo.nDialogo = LeInteiro(valor, dialogo);
    campo.nTabulacao = LeInteiro(valor, tabulacao);
    std::size_t de = tabulacao;
    for (char* destino : {campo.sLabel, campo.sTexto, campo.sConteudoFixo}) {
        const std::size_t abre = valor.find('"', de);
        if (abre == std::string::npos)
            break;
        const std::size_t fecha = valor.find('"', abre + 1);
        if (fecha == std::string::npos) {
            ErroLayout();
            return false;
        }
        const std::string texto = valor.substr(abre + 1, fecha - abre - 1);
        if (!cabe(texto)) {
            ErroLayout();
            return false;
        }
        qk::CopyFixedText(destino, sizeof DEF_CAMPO_RELATORIO::sTexto, texto.c_str());
        de = fecha + 1;
    }
    BuscaTextoSolicitado(campo);
    return true;
}

// The client's text for the item's nIdTexto, when it gave one.
void CLayoutADR::BuscaTextoSolicitado(DEF_CAMPO_RELATORIO& campo) const
{
    for (const strTexto& texto : m_camposSolicitados) {
        if (texto.nIdTexto == campo.nIdTexto) {
            const std::size_t comprimento = qk::FixedTextLength(texto.sTexto, sizeof texto.sTexto);
            qk::CopyFixedText(campo.sTexto, std::string(texto.sTexto, comprimento).c_str());
            return;
        }
    }
}

// A requested text takes the type that value 7 wrote: its value is the text itself or a
// cell with the text read as a date, month, number or decimal.
void CLayoutADR::DefineTipoCampo(DEF_CAMPO_RELATORIO& campo)
{
    const auto celula = [&campo](TipoVariavel tipo) -> CelulaCampo& {
        campo.pCelulaValor = std::make_unique<CelulaCampo>();
        campo.pValor = campo.pCelulaValor.get();
        campo.nTipo = tipo;
        return *campo.pCelulaValor;
    };
    switch (campo.nTipo) {
    case 0:
        DefineTextoProprio(campo, campo.sTexto);
        campo.nTipo = TV_CARACTER;
        break;
    case 1: celula(TV_DMA).w = TextoParaDia(campo.sTexto); break;
    case 2: celula(TV_MA).w = TextoParaCompetencia(campo.sTexto); break;
    case 3: celula(TV_INTEIRO32).n = LeInteiro(campo.sTexto); break;
    case 5: celula(TV_DOUBLE).d = std::strtod(campo.sTexto, nullptr); break;
    default:
        // Type 4 is a text; a type outside 0 to 5 has no form of its own and prints as
        // its text too, so the item never lacks a value.
        DefineTextoProprio(campo, campo.sTexto);
        campo.nTipo = TV_TEXTO;
        break;
    }
    campo.cPosse = 'C';
}

// Value 25: "C<id>[-<code>]" a formula of the formula store; "D<id>-<parts>" a formula
// written in the layout.
bool CLayoutADR::LeFormulaCampo(DEF_CAMPO_RELATORIO& campo, const std::string& valor)
{
    const char forma = Minuscula(static_cast<unsigned char>(valor.empty() ? '\0' : valor[0]));
    if (forma == 'c') {
        campo.lFormulaCadastrada = 1;
        campo.nIdFormula = LeInteiro(valor, 1);
        const std::size_t codigo = valor.size() > 2 ? AposHifen(valor, 2) : std::string::npos;
        campo.nCodigoFormula = codigo == std::string::npos ? 0 : LeInteiro(valor, codigo);
        return true;
    }
    if (forma != 'd') {
        ErroLayout();
        return false;
    }
    campo.lFormulaCadastrada = 0;
    campo.nIdFormula = LeInteiro(valor, 1);
    FormulaEscrita formula = LeFormulaEscrita(valor);
    campo.hTipoFormula = formula.hTipo;
    campo.hTipoResultado = formula.hTipoResultado;
    campo.hDecimaisFormula = formula.hDecimais;
    campo.hSoma1 = formula.hSoma[0];
    campo.hSoma2 = formula.hSoma[1];
    campo.hSoma3 = formula.hSoma[2];
    campo.sFormula = std::move(formula.sTexto);
    return true;
}

// Two numbers of at most nine characters joined by the first '-'. A pair that is not two
// numbers records the layout error and counts as 0-0; a part too long is a fault.
bool CLayoutADR::LePar(const std::string& valor, std::int32_t& primeiro, std::int32_t& segundo)
{
    constexpr std::size_t MAX_PARTE = 9;
    primeiro = 0;
    segundo = 0;
    const std::size_t hifen = valor.find('-');
    if (hifen == std::string::npos) {
        ErroLayout();
        return true;
    }
    const std::string antes = valor.substr(0, hifen);
    const std::string depois = valor.substr(hifen + 1);
    if (antes.size() > MAX_PARTE || depois.size() > MAX_PARTE) {
        ErroLayout();
        return false;
    }
    std::int32_t a = 0;
    std::int32_t b = 0;
    if (!EhNumero(antes, a) || !EhNumero(depois, b)) {
        ErroLayout();
        return true;
    }
    primeiro = a;
    segundo = b;
    return true;
}

// Value 26: "<operation>-<code>". With an operation the accumulator is the variable of
// that code, which must be a double.
bool CLayoutADR::LeAcumulador(DEF_CAMPO_RELATORIO& campo, const std::string& valor)
{
    if (!LePar(valor, campo.nOperacaoAcumulador, campo.nCodigoAcumulador))
        return false;
    if (campo.nOperacaoAcumulador == 0)
        return true;
    ReferenciaVariavel referencia;
    if (!m_memorias.BuscaVariavel(static_cast<CodigoVariavel>(campo.nCodigoAcumulador), referencia)) {
        ErroVariavelLayout();
        return false;
    }
    if (referencia.tipo != TV_DOUBLE) {
        m_nLinhaErro = m_leitor.nLinha;
        qk::CopyFixedText(m_memorias.sMsgErro, ACUMULADOR_INVALIDO);
        return false;
    }
    campo.pAcumulador = static_cast<double*>(referencia.endereco);
    return true;
}

bool CLayoutADR::AdicionaCampoVariavel(CodigoVariavel codigo, std::int32_t faixa, std::int32_t linha,
                                         std::int32_t coluna, std::int32_t tamanho, std::uint8_t alinhamento,
                                         std::int32_t formato)
{
    DEF_CAMPO_RELATORIO campo = CampoCabecalho(codigo, faixa, linha, coluna, tamanho, alinhamento);
    campo.nFormato = formato;
    if (!BuscaValor(campo))
        return false;
    AdicionaCampo(std::move(campo));
    return true;
}

void CLayoutADR::AdicionaCampo(DEF_CAMPO_RELATORIO&& campo)
{
    m_tabelas->campos.push_back(std::move(campo));
}

// ---- Conditions ----

// One "*l" line, 18 values; the separator after value 17 is required, value 18 may be
// empty.
bool CLayoutADR::LeLinhaCondicao()
{
    ProximoToken();
    if (!CabeMaisUm(m_tabelas->condicoes.size()))
        return false;
    DEF_CONDICAO_RELATORIO condicao;
    struct Operando {
        std::int32_t& nCodigoFormula;
        std::string& sFormula;
        std::int16_t& hTipo;
        std::int16_t& hTipoResultado;
        std::int16_t& hDecimais;
        std::int16_t* hSoma[3];
    };
    // "C<code>" a stored formula; "D<any>-<parts>" a written one; anything else none.
    const auto formula = [](Operando operando) {
        return [operando](const std::string& valor) {
            const char forma = Minuscula(static_cast<unsigned char>(valor.empty() ? '\0' : valor[0]));
            if (forma == 'c') {
                operando.nCodigoFormula = LeInteiro(valor, 1);
            } else if (forma == 'd') {
                FormulaEscrita escrita = LeFormulaEscrita(valor);
                operando.hTipo = escrita.hTipo;
                operando.hTipoResultado = escrita.hTipoResultado;
                operando.hDecimais = escrita.hDecimais;
                for (int i = 0; i < 3; ++i)
                    *operando.hSoma[i] = escrita.hSoma[i];
                operando.sFormula = std::move(escrita.sTexto);
            }
            return true;
        };
    };
    Operando primeiro{condicao.nCodigoFormula1, condicao.sFormula1, condicao.hTipoFormula1,
                      condicao.hTipoResultado1,  condicao.hDecimais1,
                      {&condicao.hSoma1_1, &condicao.hSoma1_2, &condicao.hSoma1_3}};
    Operando segundo{condicao.nCodigoFormula2, condicao.sFormula2, condicao.hTipoFormula2,
                     condicao.hTipoResultado2,  condicao.hDecimais2,
                     {&condicao.hSoma2_1, &condicao.hSoma2_2, &condicao.hSoma2_3}};

    if (!Separador() || !TextoFixo(true, condicao.sNome) || !Separador() || !Numero(true, condicao.hFaixa) ||
        !Separador() || !Numero(true, condicao.hLinha) || !Separador() || !Numero(true, condicao.hModo))
        return false;
    for (std::int32_t* numero : {&condicao.nOrigem1, &condicao.nCodigo1, &condicao.nIdFormula1,
                                 &condicao.nIdTexto1, &condicao.nContador1})
        if (!Separador() || !Numero(true, *numero))
            return false;
    if (!Separador() || !Valor(true, formula(primeiro)))
        return false;
    for (std::int32_t* numero : {&condicao.nOperador, &condicao.nOrigem2, &condicao.nCodigo2,
                                 &condicao.nIdFormula2, &condicao.nIdTexto2, &condicao.nContador2})
        if (!Separador() || !Numero(true, *numero))
            return false;
    if (!Separador() || !Valor(true, formula(segundo)) || !Separador() || !TextoFixo(false, condicao.sValor) ||
        !FimDeLinha())
        return false;
    m_tabelas->condicoes.push_back(std::move(condicao));
    return true;
}

// ---- Options and vertical lines ----

// One of *v|a|b|c|d|e|f[|g] (read and not used), *a|flag[|flag] and *o|value (not used).
bool CLayoutADR::LeLinhaOpcao()
{
    const TokenLayout chave = m_leitor.nToken;
    ProximoToken();
    std::string valor;
    switch (chave) {
    case TokenLayout::OpcaoV:
        for (int i = 0; i < 6; ++i)
            if (!Separador() || !Texto(true, valor))
                return false;
        if (TemSeparador() && !Texto(false, valor))
            return false;
        break;
    case TokenLayout::OpcaoA:
        if (!Separador() || !Flag(true, m_leitor.lFlagsA[0]))
            return false;
        if (TemSeparador() && !Flag(false, m_leitor.lFlagsA[1]))
            return false;
        break;
    default:
        if (!Separador() || !Texto(true, valor))
            return false;
        break;
    }
    return FimDeLinha();
}

// *s|name|band|all|lines|char|columns|map
bool CLayoutADR::LeLinhaVertical()
{
    ProximoToken();
    if (!CabeMaisUm(m_tabelas->linhasVerticais.size()))
        return false;
    DEF_LINHA_VERTICAL linha;
    const auto caracter = [&linha](const std::string& valor) {
        linha.cCaracter = valor.empty() ? '\0' : valor[0];
        return true;
    };
    if (!Separador() || !TextoFixo(true, linha.sNome) || !Separador() || !Numero(true, linha.hFaixa) ||
        !Separador() || !Flag(true, linha.lTodasLinhas) || !Separador() || !TextoFixo(true, linha.sLinhas) ||
        !Separador() || !Valor(true, caracter) || !Separador() || !TextoFixo(true, linha.sColunas) ||
        !Separador() || !Flag(true, linha.lMapa) || !FimDeLinha())
        return false;
    if (linha.lMapa)
        m_leitor.lMapa = 1;
    m_tabelas->linhasVerticais.push_back(std::move(linha));
    return true;
}
