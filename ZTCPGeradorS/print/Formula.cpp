#include "ZTCPGeradorS/print/Formula.h"

#include "ZTCPGeradorS/print/ImpressaoInterno.h"
#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "platform/com/CreateServer.h"
#include "platform/com/Activation.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The formula text reaches the store's record cut to this.
constexpr std::size_t TAMANHO_TEXTO_FORMULA = sizeof(LEE_ZTEFFORMULA::formul) - 1;
// Widest arithmetic token and widest comparison value of a condition.
constexpr std::size_t TAMANHO_TOKEN = 35;
constexpr std::size_t TAMANHO_VALOR_COMPARACAO = 31;
// Deepest nesting of parentheses an arithmetic formula may have.
constexpr int PROFUNDIDADE_MAXIMA = 100;
// Codes an arithmetic operand may name.
constexpr unsigned long PRIMEIRO_CODIGO_OPERANDO = 21;
constexpr unsigned long ULTIMO_CODIGO_OPERANDO = 11025;

constexpr std::string_view kErroFormula = "Erro na Fórmula: ";
constexpr std::string_view kFormulaInvalida = "Fórmula inválida:\n";
constexpr std::string_view kNaoCadastrada = "Fórmula não cadastrada.";
constexpr std::string_view kCodigoNaoDefinido = "Código de memória não definido.: ";
constexpr std::string_view kTipoInvalido = "Tipo do código inválido.: ";
constexpr std::string_view kNaoCalculada = "Não foi calculada nenhuma fórmula com o código: ";
constexpr std::string_view kNenhumaCalculada = "Não existe nenhuma fórmula calculada.";

bool Digito(char c)
{
    return c >= '0' && c <= '9';
}

// A run of digits from `posicao` on, moving past it; saturates instead of overflowing.
unsigned long LeNumero(const std::string& texto, std::size_t& posicao)
{
    unsigned long numero = 0;
    for (; posicao < texto.size() && Digito(texto[posicao]); ++posicao)
        numero = std::min<unsigned long>(numero * 10 + static_cast<unsigned long>(texto[posicao] - '0'), 99999999);
    return numero;
}

// A variable code: codes beyond 16 bits name nothing, so they stay at the last one.
CodigoVariavel CodigoDe(unsigned long numero)
{
    return static_cast<CodigoVariavel>(std::min<unsigned long>(numero, std::numeric_limits<CodigoVariavel>::max()));
}

// Values behind a resolved address may be unaligned; a null address reads as zero.
using qk::impressao::Le;

std::int64_t DoubleParaInteiro(double valor)
{
    constexpr double limite = 9.2e18;
    if (std::isnan(valor))
        return 0;
    return static_cast<std::int64_t>(std::clamp(std::trunc(valor), -limite, limite));
}

// The value behind an address read by its type, as a number, a double or a text.
double ComoDouble(TipoVariavel tipo, const void* endereco)
{
    switch (tipo) {
    case TV_DOUBLE: return Le<double>(endereco);
    case TV_FLOAT: return Le<float>(endereco);
    case TV_MOEDA: return CurrencyParaDouble(Le<CY>(endereco));
    case TV_TEXTO: return endereco ? qk::LeDouble(static_cast<const char*>(endereco)) : 0.0;
    case TV_INTEIRO:
    case TV_INTEIRO_1:
    case TV_DMA:
    case TV_MA:
    case TV_HORA: return Le<WORD>(endereco);
    case TV_INTEIRO32_2:
    case TV_INTEIRO32_3:
    case TV_INTEIRO32:
    case TV_INTEIRO32_5: return Le<std::int32_t>(endereco);
    case TV_CARACTER: return Le<char>(endereco);
    case TV_BYTE: return Le<BYTE>(endereco);
    case TV_INTEIRO64: return static_cast<double>(Le<std::int64_t>(endereco));
    default: return 0.0;
    }
}

std::int64_t ComoInteiro(TipoVariavel tipo, const void* endereco)
{
    switch (tipo) {
    case TV_DOUBLE:
    case TV_FLOAT:
    case TV_MOEDA: return DoubleParaInteiro(ComoDouble(tipo, endereco));
    case TV_TEXTO: return endereco ? std::strtoll(static_cast<const char*>(endereco), nullptr, 10) : 0;
    case TV_INTEIRO64: return Le<std::int64_t>(endereco);
    default: return static_cast<std::int64_t>(ComoDouble(tipo, endereco));
    }
}

std::string ComoTexto(TipoVariavel tipo, const void* endereco)
{
    switch (tipo) {
    case TV_TEXTO: return endereco ? static_cast<const char*>(endereco) : "";
    case TV_CARACTER: return std::string(1, Le<char>(endereco));
    case TV_DOUBLE:
    case TV_FLOAT:
    case TV_MOEDA: return qk::TextoFixo(ComoDouble(tipo, endereco), 4);
    default: return std::to_string(ComoInteiro(tipo, endereco));
    }
}

// ---- Conditions ----

enum class Operador { Igual, Diferente, Maior, Menor, MaiorIgual, MenorIgual, Nenhum };

Operador OperadorDe(const std::string& texto)
{
    static constexpr std::pair<std::string_view, Operador> operadores[] = {
        {"=", Operador::Igual}, {"#", Operador::Diferente},  {">", Operador::Maior},
        {"<", Operador::Menor}, {">=", Operador::MaiorIgual}, {"<=", Operador::MenorIgual},
    };
    for (const auto& [simbolo, operador] : operadores)
        if (texto == simbolo)
            return operador;
    return Operador::Nenhum;
}

// Whether a comparison lets the condition hold. An operator the type does not know decides
// nothing, and the condition holds.
template <typename T>
bool Cumpre(Operador operador, const T& a, const T& b, bool soIgualdade = false)
{
    switch (operador) {
    case Operador::Igual: return a == b;
    case Operador::Diferente: return a != b;
    case Operador::Nenhum: return true;
    default: break;
    }
    if (soIgualdade)
        return true;
    switch (operador) {
    case Operador::Maior: return a > b;
    case Operador::Menor: return a < b;
    case Operador::MaiorIgual: return a >= b;
    case Operador::MenorIgual: return a <= b;
    default: return true;
    }
}

// The right side of a comparison: a literal text, or a referenced value (bracketed).
struct ValorComparado {
    std::string literal;
    bool referenciado = false;
    TipoVariavel tipo = 0;
    const void* endereco = nullptr;

    std::int64_t Inteiro() const { return referenciado ? ComoInteiro(tipo, endereco) : std::strtoll(literal.c_str(), nullptr, 10); }
    std::string Texto() const { return referenciado ? ComoTexto(tipo, endereco) : literal; }
    char Caracter() const { return Texto().c_str()[0]; }
    // A digit stands for its value, as a literal byte is written.
    int Digito() const
    {
        if (referenciado && tipo != TV_CARACTER && tipo != TV_TEXTO)
            return static_cast<int>(ComoInteiro(tipo, endereco));
        return Caracter() - '0';
    }
};

bool CondicaoCumpre(TipoVariavel tipo, const void* endereco, Operador operador, const ValorComparado& direito)
{
    switch (tipo) {
    case TV_INTEIRO:
    case TV_INTEIRO_1: {
        // A literal with a slash is a date, as for day numbers; any other is a number.
        std::int64_t b = direito.Inteiro();
        if (!direito.referenciado && direito.literal.find('/') != std::string::npos)
            b = TextoParaDia(direito.literal.c_str());
        return Cumpre<std::int64_t>(operador, Le<WORD>(endereco), b);
    }
    case TV_DMA:
        return Cumpre<std::int64_t>(operador, Le<WORD>(endereco),
                                    direito.referenciado ? direito.Inteiro() : TextoParaDia(direito.literal.c_str()));
    case TV_MA:
        return Cumpre<std::int64_t>(
            operador, Le<WORD>(endereco),
            direito.referenciado ? direito.Inteiro() : TextoParaCompetencia(direito.literal.c_str()));
    case TV_INTEIRO32_2:
    case TV_INTEIRO32_3:
    case TV_INTEIRO32:
    case TV_INTEIRO32_5:
        return Cumpre<std::int64_t>(operador, Le<std::int32_t>(endereco), direito.Inteiro());
    case TV_DOUBLE:
    case TV_FLOAT:
    case TV_MOEDA: {
        // Whole parts only: 1.9 is not greater than 1.5.
        const double b = direito.referenciado ? ComoDouble(direito.tipo, direito.endereco)
                                              : qk::LeDouble(direito.literal.c_str());
        return Cumpre(operador, std::trunc(ComoDouble(tipo, endereco)), std::trunc(b));
    }
    case TV_INTEIRO64:
        return Cumpre(operador, Le<std::int64_t>(endereco), direito.Inteiro());
    case TV_CARACTER:
        return Cumpre(operador, Le<char>(endereco), direito.Caracter(), true);
    case TV_TEXTO:
        return Cumpre(operador, ComoTexto(tipo, endereco), direito.Texto(), true);
    case TV_BYTE:
        return Cumpre<int>(operador, Le<BYTE>(endereco), direito.Digito(), true);
    default:
        return true;
    }
}

// The formula store's server was not started, or did not come to serve within this
// server's wait for it: said with that wait and where it comes from, since a short one set
// in this server's environment is the usual cause.
std::string TextoServidorNaoIniciado()
{
    const long long espera = qk::com::ServerStartTimeout().count();
    const char* variavel = std::getenv(qk::com::kStartWaitVariable);
    const std::string origem = variavel && *variavel
                                   ? std::string(qk::com::kStartWaitVariable) + "=" + variavel +
                                         " no ambiente do servidor de relatórios"
                                   : "o padrão; " + std::string(qk::com::kStartWaitVariable) + " a muda";
    return "O servidor de fórmulas (ZTCPFormulasS) não pôde ser iniciado ou não começou a servir a tempo: o "
           "servidor de relatórios esperou por ele " + std::to_string(espera) + " ms (" + origem + ").";
}

}   // namespace

CFormula::CFormula() : m_pMemorias(&m_MemoriasPropria) {}

CFormula::~CFormula()
{
    m_Resultados.clear();
    Desconecta();
    if (m_pFormulas)
        m_hr = m_pFormulas->Fechar(&m_retorno, &m_ret_erro);
}

// ---- The store ----

bool CFormula::Conecta(const char* empresa)
{
    if (m_lAberto)
        return true;
    if (!m_pFormulas) {
        // The machine comes from the class's registration.
        m_hr = qk::com::CreateServer(CLSID_ZTCPFormulas, m_pFormulas);
        if (m_hr == CO_E_SERVER_EXEC_FAILURE)
            EscreveMensagem(TextoServidorNaoIniciado());
        if (FAILED(m_hr))
            return false;
    }
    // The store reads the company's bytes as single-byte text.
    const char* texto = empresa ? empresa : "";
    qk::Bstr bstrEmpresa;
    bstrEmpresa.Attach(SysAllocStringByteLen(texto, static_cast<UINT>(std::strlen(texto))));
    m_retorno = 0;
    m_hr = m_pFormulas->Inicializa(&m_retorno, bstrEmpresa, 0, 0);
    if (FAILED(m_hr) || m_retorno != 0)
        return false;
    m_hr = m_pFormulas->Abrir(&m_retorno, &m_ret_erro);
    if (FAILED(m_hr) || m_retorno != 0)
        return false;
    m_lAberto = true;
    return true;
}

void CFormula::Desconecta()
{
    if (!m_lAberto)
        return;
    if (m_pFormulas)
        m_hr = m_pFormulas->Fechar(&m_retorno, &m_ret_erro);
    m_lAberto = false;
}

// ---- Evaluation ----

bool CFormula::Calcula(WORD codigo, const char* empresa, char* sMensagem)
{
    m_sMensagem = sMensagem;
    if (!Conecta(empresa))
        return false;
    LEE_ZTEFFORMULA_Pes1 chave{codigo};
    m_hr = m_pFormulas->LerFormula(&m_retorno, &m_ret_erro, &chave);
    if (FAILED(m_hr))
        return false;
    if (m_retorno != 0) {
        EscreveMensagem(kNaoCadastrada);
        return false;
    }
    LEE_ZTEFFORMULA registro{};
    m_hr = m_pFormulas->RecuperarEstrutura(&m_retorno, &m_ret_erro, &registro);
    if (FAILED(m_hr) || m_retorno != 0)
        return false;
    m_Registro = registro;
    m_Registro.formul[TAMANHO_TEXTO_FORMULA] = '\0';
    m_sFormula.assign(m_Registro.formul, strnlen(m_Registro.formul, TAMANHO_TEXTO_FORMULA));
    // A stored formula gets no reference list: entries left by an inline formula may point
    // at results replaced since.
    LimpaReferencias();
    return TerminaAvaliacao(Avalia());
}

bool CFormula::CalculaTexto(const char* texto, int tipo, int decimais, char* sMensagem, TipoVariavel tipoResultado,
                            WORD codigo, BYTE escopo, BYTE idcamp, BYTE tplanc)
{
    m_sMensagem = sMensagem;
    m_sFormula = texto ? texto : "";
    m_Registro = LEE_ZTEFFORMULA{};
    m_Registro.codfor = codigo;
    m_Registro.ndecim = static_cast<std::uint16_t>(decimais);
    m_Registro.tpform = static_cast<std::uint8_t>(tipo);
    m_Registro.tpresu = tipoResultado;
    m_Registro.escopo = escopo;
    m_Registro.idcamp = idcamp;
    m_Registro.tplanc = tplanc;
    std::memcpy(m_Registro.formul, m_sFormula.data(), std::min(m_sFormula.size(), TAMANHO_TEXTO_FORMULA));
    if (tipo < 0 || tipo > 2)
        return false;
    return TerminaAvaliacao(Avalia());
}

// The result is kept under the formula's code whatever the outcome. A failed evaluation may
// have left the reference on a cached result, or on one replaced since (its text freed): what
// a failure keeps is an empty value of the reference's type, in its own cells.
bool CFormula::TerminaAvaliacao(bool ok)
{
    if (!ok) {
        const TipoVariavel tipo = m_Resultado.tipo;
        m_Resultado = ReferenciaResultado{};
        ApontaResultado(tipo, m_Resultado.valor);
    }
    GuardaResultado();
    return ok;
}

bool CFormula::Avalia()
{
    switch (m_Registro.tpform) {
    case 0: return CalculaAritmetica();
    case 1: return CalculaCondicao();
    case 2: return CalculaSoma();
    default: return false;
    }
}

const char* CFormula::TextoFormula() const
{
    return m_Registro.formul;
}

TipoVariavel CFormula::TipoResultado() const
{
    return m_Resultado.tipo;
}

void* CFormula::EnderecoResultado() const
{
    return m_Resultado.endereco;
}

void CFormula::DefineMemorias(CMemorias* memorias)
{
    m_pMemorias = memorias ? memorias : &m_MemoriasPropria;
}

void CFormula::EscreveMensagem(std::string_view texto)
{
    if (!m_sMensagem)
        return;
    const std::size_t tamanho = std::min(texto.size(), TAMANHO_MENSAGEM_FORMULA - 1);
    std::memcpy(m_sMensagem, texto.data(), tamanho);
    m_sMensagem[tamanho] = '\0';
}

// ---- Results ----

void CFormula::LimpaReferencias()
{
    m_nReferencias = 0;
    m_nProximaReferencia = 0;
}

bool CFormula::AdicionaReferencia(TipoVariavel tipo, void* endereco)
{
    if (m_nReferencias >= MAX_REFERENCIAS)
        return false;
    m_TiposReferencia[m_nReferencias] = tipo;
    m_EnderecosReferencia[m_nReferencias] = endereco;
    ++m_nReferencias;
    return true;
}

bool CFormula::ProximaReferencia(TipoVariavel& tipo, void*& endereco)
{
    if (m_nProximaReferencia >= m_nReferencias) {
        EscreveMensagem(kNenhumaCalculada);
        return false;
    }
    tipo = m_TiposReferencia[m_nProximaReferencia];
    endereco = m_EnderecosReferencia[m_nProximaReferencia];
    ++m_nProximaReferencia;
    return true;
}

// Points the result reference at the cell of `valor` that its type uses; a type without a
// cell leaves the address as it was.
void CFormula::ApontaResultado(TipoVariavel tipo, ValorResultado& valor)
{
    m_Resultado.tipo = tipo;
    switch (tipo) {
    case TV_INTEIRO:
    case TV_INTEIRO_1:
    case TV_DMA:
    case TV_MA:
    case TV_HORA: m_Resultado.endereco = &valor.nValor16; break;
    case TV_INTEIRO32_2:
    case TV_INTEIRO32_3:
    case TV_INTEIRO32:
    case TV_INTEIRO32_5: m_Resultado.endereco = &valor.nValor32; break;
    case TV_DOUBLE:
    case TV_FLOAT: m_Resultado.endereco = &valor.dValor; break;
    case TV_CARACTER:
    case TV_BYTE: m_Resultado.endereco = &valor.cValor; break;
    case TV_TEXTO: m_Resultado.endereco = valor.sValor.data(); break;
    case TV_INTEIRO64: m_Resultado.endereco = &valor.nValor64; break;
    default: break;
    }
}

bool CFormula::BuscaResultado(char seletor, WORD codigo)
{
    if (!m_Resultados.empty() && seletor == '#') {
        const auto no = ProcuraResultado(codigo);
        if (no == m_Resultados.end()) {
            EscreveMensagem(std::string(kNaoCalculada) + std::to_string(codigo));
            return false;
        }
        ApontaResultado(no->tipo, no->valor);
        return true;
    }
    TipoVariavel tipo = 0;
    void* endereco = nullptr;
    if (!ProximaReferencia(tipo, endereco))
        return false;
    m_Resultado.tipo = tipo;
    if (endereco)
        m_Resultado.endereco = endereco;
    return true;
}

std::list<CFormula::NoResultado>::iterator CFormula::ProcuraResultado(WORD codigo)
{
    return std::find_if(m_Resultados.begin(), m_Resultados.end(),
                        [codigo](const NoResultado& n) { return n.codigo == codigo; });
}

void CFormula::GuardaResultado()
{
    const WORD codigo = m_Registro.codfor;
    if (codigo == 0)
        return;
    // The value is read before the node changes: the result may be this node's own cell.
    const TipoVariavel tipo = m_Resultado.tipo;
    const void* endereco = m_Resultado.endereco;
    NoResultado novo{codigo, tipo, {}};
    switch (endereco ? tipo : TV_FORMULA) {
    case TV_INTEIRO:
    case TV_INTEIRO_1:
    case TV_DMA:
    case TV_MA:
    case TV_HORA: novo.valor.nValor16 = Le<WORD>(endereco); break;
    case TV_INTEIRO32_2:
    case TV_INTEIRO32_3:
    case TV_INTEIRO32:
    case TV_INTEIRO32_5: novo.valor.nValor32 = Le<std::int32_t>(endereco); break;
    case TV_DOUBLE:
    case TV_FLOAT:
    case TV_MOEDA:
        // Kept as a double, so it is a double to whoever reads it.
        novo.tipo = TV_DOUBLE;
        novo.valor.dValor = Arredonda(ComoDouble(tipo, endereco), Decimais());
        break;
    case TV_CARACTER:
    case TV_BYTE: novo.valor.cValor = Le<char>(endereco); break;
    case TV_TEXTO: novo.valor.sValor = ComoTexto(tipo, endereco); break;
    case TV_INTEIRO64: novo.valor.nValor64 = Le<std::int64_t>(endereco); break;
    default: break;
    }
    const auto no = ProcuraResultado(codigo);
    if (no == m_Resultados.end())
        m_Resultados.push_back(std::move(novo));
    else
        *no = std::move(novo);
}

void CFormula::ZeraResultado(WORD codigo)
{
    const auto no = ProcuraResultado(codigo);
    if (no == m_Resultados.end())
        return;
    ValorResultado& valor = no->valor;
    valor.cValor = 0;
    valor.dValor = 0.0;
    std::fill(valor.sValor.begin(), valor.sValor.end(), '\0');
    valor.nValor16 = 0;
    valor.nValor32 = 0;
    valor.nValor64 = 0;
}

// ---- Arithmetic formulas ----
//
//   expressão := termo { ('+' | '-') termo }
//   termo     := fator { ('*' | '/') ['-'] fator }
//   fator     := número | '&' código | '(' expressão ')' | anything else: the last factor's value
//
// Only the formula's first factor may carry a leading '-'. Products are rounded to the
// formula's decimals, quotients are not, and a zero divisor leaves the dividend.

bool CFormula::CalculaAritmetica()
{
    m_nCursor = 0;
    m_nFatores = 0;
    m_nProfundidade = 0;
    m_dResultado = 0.0;
    if (!LeToken())
        return false;
    double valor = 0.0;
    if (!Expressao(valor))
        return false;
    m_dResultado = Arredonda(valor, Decimais());
    m_Resultado.valor.dValor = m_dResultado;
    m_Resultado.tipo = TV_DOUBLE;
    m_Resultado.endereco = &m_Resultado.valor.dValor;
    return true;
}

bool CFormula::ErroFormula(std::size_t posicao)
{
    EscreveMensagem(std::string(kErroFormula) + m_sFormula.substr(std::min(posicao, m_sFormula.size())));
    return false;
}

bool CFormula::LeToken()
{
    const std::string& texto = m_sFormula;
    while (m_nCursor < texto.size() && (texto[m_nCursor] == ' ' || texto[m_nCursor] == '\t' || texto[m_nCursor] == '\n'))
        ++m_nCursor;
    m_nInicioToken = m_nCursor;
    m_sToken.clear();
    const char c = m_nCursor < texto.size() ? texto[m_nCursor] : '\0';
    switch (c) {
    case '\0':
    case '>':
    case '<':
    case '=':
    case ':':
        // The end is not consumed: whatever follows is ignored.
        m_nToken = TokenAritmetico::Fim;
        return true;
    case '(': m_nToken = TokenAritmetico::AbreParentese; break;
    case ')': m_nToken = TokenAritmetico::FechaParentese; break;
    case '+': m_nToken = TokenAritmetico::Mais; break;
    case '-': m_nToken = TokenAritmetico::Menos; break;
    case '*': m_nToken = TokenAritmetico::Vezes; break;
    case '/': m_nToken = TokenAritmetico::Dividido; break;
    case '&': {
        m_nToken = TokenAritmetico::Variavel;
        const std::size_t inicio = ++m_nCursor;
        while (m_nCursor < texto.size() && Digito(texto[m_nCursor]))
            ++m_nCursor;
        m_sToken.assign(texto, inicio, m_nCursor - inicio);
        break;
    }
    default:
        if (!Digito(c)) {
            m_nToken = TokenAritmetico::Invalido;
            return ErroFormula(m_nInicioToken);
        }
        // Each digit followed by '.' takes the '.' with it: 12.5 and 3. are numbers.
        m_nToken = TokenAritmetico::Numero;
        while (m_nCursor < texto.size() && Digito(texto[m_nCursor])) {
            ++m_nCursor;
            if (m_nCursor < texto.size() && texto[m_nCursor] == '.')
                ++m_nCursor;
        }
        m_sToken.assign(texto, m_nInicioToken, m_nCursor - m_nInicioToken);
        break;
    }
    if (m_nToken != TokenAritmetico::Variavel && m_nToken != TokenAritmetico::Numero)
        m_sToken.assign(1, texto[m_nCursor++]);
    if (m_sToken.size() > TAMANHO_TOKEN) {
        m_nToken = TokenAritmetico::Invalido;
        return ErroFormula(m_nInicioToken);
    }
    return true;
}

bool CFormula::Expressao(double& valor)
{
    if (++m_nProfundidade > PROFUNDIDADE_MAXIMA)
        return ErroFormula(m_nInicioToken);
    if (!Termo(valor))
        return false;
    while (m_nToken == TokenAritmetico::Mais || m_nToken == TokenAritmetico::Menos) {
        const bool soma = m_nToken == TokenAritmetico::Mais;
        if (!LeToken())
            return false;
        double parcela = 0.0;
        if (!Termo(parcela))
            return false;
        valor = soma ? valor + parcela : valor - parcela;
    }
    --m_nProfundidade;
    return true;
}

bool CFormula::Termo(double& valor)
{
    if (!Fator(valor))
        return false;
    while (m_nToken == TokenAritmetico::Vezes || m_nToken == TokenAritmetico::Dividido) {
        const bool produto = m_nToken == TokenAritmetico::Vezes;
        if (!LeToken())
            return false;
        if (m_nToken == TokenAritmetico::Menos) {
            valor = -valor;
            if (!LeToken())
                return false;
        }
        double fator = 0.0;
        if (!Fator(fator))
            return false;
        if (produto)
            valor = MultiplicaArredondada(valor, fator, Decimais());
        else if (fator != 0.0)
            valor = valor / fator;
    }
    return true;
}

bool CFormula::Fator(double& valor)
{
    bool negativo = false;
    if (m_nFatores == 0) {
        m_dUltimoFator = 0.0;
        if (m_nToken == TokenAritmetico::Menos) {
            negativo = true;
            if (!LeToken())
                return false;
        }
    }
    // Only whether a factor is the formula's first matters, so the count never wraps.
    m_nFatores = 1;
    switch (m_nToken) {
    case TokenAritmetico::Numero: {
        // Digits with points: read as atof reads them (the nearest double to the digits up
        // to a second point), without the C library's locale machinery.
        const char* fim = m_sToken.data() + m_sToken.size();
        if (std::from_chars(m_sToken.data(), fim, valor, std::chars_format::fixed).ec != std::errc())
            valor = qk::LeDouble(m_sToken.c_str());
        break;
    }
    case TokenAritmetico::AbreParentese:
        if (!LeToken() || !Expressao(valor))
            return false;
        break;
    case TokenAritmetico::Variavel:
        if (!ValorVariavel(valor))
            return false;
        break;
    default:
        valor = m_dUltimoFator;
        break;
    }
    if (!LeToken())
        return false;
    if (negativo)
        valor = -valor;
    m_dUltimoFator = valor;
    return true;
}

bool CFormula::ValorVariavel(double& valor)
{
    std::size_t posicao = 0;
    const unsigned long codigo = LeNumero(m_sToken, posicao);
    if (codigo < PRIMEIRO_CODIGO_OPERANDO || codigo > ULTIMO_CODIGO_OPERANDO) {
        EscreveMensagem(std::string(kCodigoNaoDefinido) + std::to_string(codigo));
        return false;
    }
    if (!m_pMemorias->BuscaVariavel(CodigoDe(codigo), m_Busca)) {
        EscreveMensagem(m_pMemorias->TextoErroVariavel());
        return false;
    }
    switch (m_Busca.tipo) {
    case TV_INTEIRO:
    case TV_DOUBLE:
    case TV_FLOAT:
    case TV_BYTE:
    case TV_MOEDA:
        valor = Arredonda(ComoDouble(m_Busca.tipo, m_Busca.endereco), Decimais());
        return true;
    default:
        EscreveMensagem(std::string(kTipoInvalido) + std::to_string(codigo));
        return false;
    }
}

// ---- Condition formulas ----
//
// Without blanks: operand operator value '=' result-if-true ':' result-if-false, e.g.
// "&1048>=5=1:0". Operands and results in brackets ("[&1048]", "[1]") name a variable or
// take the next entry of the reference list.

// A bracketed operand: "[&" and a variable code, or any other "[" for the next entry of the
// reference list.
bool CFormula::BuscaOperando(const std::string& texto, TipoVariavel& tipo, void*& endereco)
{
    if (texto.size() >= 2 && texto[1] == '&') {
        std::size_t posicao = 2;
        if (!m_pMemorias->BuscaVariavel(CodigoDe(LeNumero(texto, posicao)), m_Busca)) {
            EscreveMensagem(m_pMemorias->TextoErroVariavel());
            return false;
        }
        tipo = m_Busca.tipo;
        endereco = m_Busca.endereco;
        return true;
    }
    return ProximaReferencia(tipo, endereco);
}

bool CFormula::CalculaCondicao()
{
    const std::uint8_t tpresu = m_Registro.tpresu;
    m_Resultado = ReferenciaResultado{};
    m_Resultado.tipo = tpresu;
    m_nProximaReferencia = 0;

    std::string texto;
    std::copy_if(m_sFormula.begin(), m_sFormula.end(), std::back_inserter(texto), [](char c) { return c != ' '; });
    std::size_t posicao = 0;

    // The left operand.
    TipoVariavel tipoEsquerdo = 0;
    void* enderecoEsquerdo = nullptr;
    if (!texto.empty() && texto[0] == '&') {
        posicao = 1;
        if (!m_pMemorias->BuscaVariavel(CodigoDe(LeNumero(texto, posicao)), m_Busca)) {
            EscreveMensagem(m_pMemorias->TextoErroVariavel());
            return false;
        }
        tipoEsquerdo = m_Busca.tipo;
        enderecoEsquerdo = m_Busca.endereco;
    } else {
        // A result reference such as "#F12": the selector, and the number at its third character.
        posicao = std::min(texto.find_first_of("=!><"), texto.size());
        const std::string referencia = texto.substr(0, posicao);
        const char seletor = referencia.empty() ? '\0' : referencia[0];
        const long numero = referencia.size() > 2 ? std::strtol(referencia.c_str() + 2, nullptr, 10) : 0;
        if (!BuscaResultado(seletor, static_cast<WORD>(std::clamp<long>(numero, 0, 65535))))
            return false;
        tipoEsquerdo = m_Resultado.tipo;
        enderecoEsquerdo = m_Resultado.endereco;
    }

    // The operator and the comparison value.
    const std::size_t inicioOperador = posicao;
    while (posicao < texto.size() && std::string_view("!=><#").find(texto[posicao]) != std::string_view::npos)
        ++posicao;
    const Operador operador = OperadorDe(texto.substr(inicioOperador, posicao - inicioOperador));
    const std::size_t fimValor = std::min(texto.find('=', posicao), texto.size());
    ValorComparado direito;
    direito.literal = texto.substr(posicao, fimValor - posicao);
    if (direito.literal.size() > TAMANHO_VALOR_COMPARACAO) {
        EscreveMensagem(std::string(kErroFormula) + texto.substr(posicao));
        return false;
    }
    posicao = std::min(fimValor + 1, texto.size());
    if (!direito.literal.empty() && direito.literal[0] == '[') {
        void* endereco = nullptr;
        if (!BuscaOperando(direito.literal, direito.tipo, endereco))
            return false;
        direito.endereco = endereco;
        direito.referenciado = true;
    }

    // The result: the part before ':' when the condition holds, else the part after it.
    const bool cumpre = CondicaoCumpre(tipoEsquerdo, enderecoEsquerdo, operador, direito);
    const std::size_t doisPontos = texto.find(':', posicao);
    std::string parte;
    if (cumpre)
        parte = texto.substr(posicao, std::min(doisPontos, texto.size()) - posicao);
    else if (doisPontos != std::string::npos)
        parte = texto.substr(doisPontos + 1);
    bool referenciado = false;
    TipoVariavel tipoFonte = 0;
    void* fonte = nullptr;
    if (!parte.empty() && parte[0] == '[') {
        if (!BuscaOperando(parte, tipoFonte, fonte))
            return false;
        referenciado = true;
    }

    ValorResultado& valor = m_Resultado.valor;
    TipoVariavel tipo = 0;
    switch (tpresu) {
    case 0:
        tipo = TV_DOUBLE;
        if (referenciado) {
            valor.dValor = ComoDouble(tipoFonte, fonte);
        } else {
            // The true part's first comma or the false part's last one is the decimal point.
            const std::size_t virgula = cumpre ? parte.find(',') : parte.rfind(',');
            if (virgula != std::string::npos)
                parte[virgula] = '.';
            valor.dValor = Arredonda(qk::LeDouble(parte.c_str()), Decimais());
        }
        break;
    case 1:
        tipo = TV_INTEIRO32;
        valor.nValor32 = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            referenciado ? ComoInteiro(tipoFonte, fonte) : std::strtoll(parte.c_str(), nullptr, 10),
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        break;
    case 2:
        tipo = TV_CARACTER;
        valor.cValor = referenciado ? ComoTexto(tipoFonte, fonte).c_str()[0] : parte.c_str()[0];
        break;
    case 3:
        tipo = TV_TEXTO;
        valor.sValor = referenciado ? ComoTexto(tipoFonte, fonte) : parte;
        break;
    case 4:
        tipo = TV_DMA;
        valor.nValor16 = referenciado ? static_cast<WORD>(ComoInteiro(tipoFonte, fonte)) : TextoParaDia(parte.c_str());
        break;
    case 5:
        tipo = TV_MA;
        valor.nValor16 =
            referenciado ? static_cast<WORD>(ComoInteiro(tipoFonte, fonte)) : TextoParaCompetencia(parte.c_str());
        break;
    default:
        tipo = TV_INTEIRO;
        valor.nValor16 = 0;
        break;
    }
    ApontaResultado(tipo, valor);
    LimpaReferencias();
    return true;
}

// ---- Identifier sums ----
//
//   soma := ['+' | '-'] identificador { ('+' | '-') identificador } fim
//
// An identifier (letters, digits and '.') stands for no value of its own, so a valid sum is
// 0. The text ends at its NUL or at a 0xFF byte.

CFormula::TokenSoma CFormula::LeTokenSoma()
{
    const std::string& texto = m_sFormula;
    const auto atual = [&] { return m_nPosicaoSoma < texto.size() ? texto[m_nPosicaoSoma] : '\0'; };
    while (atual() == ' ' || atual() == '\n' || atual() == '\t')
        ++m_nPosicaoSoma;
    m_cAtual = atual();
    const auto parteDoIdentificador = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || Digito(c) || c == '.';
    };
    if (m_cAtual == '\0' || static_cast<unsigned char>(m_cAtual) == 0xFF)
        m_nTokenSoma = TokenSoma::Fim;
    else if (parteDoIdentificador(m_cAtual)) {
        while (parteDoIdentificador(atual()))
            ++m_nPosicaoSoma;
        m_nTokenSoma = TokenSoma::Identificador;
    } else {
        ++m_nPosicaoSoma;
        m_nTokenSoma = m_cAtual == '+' ? TokenSoma::Mais : m_cAtual == '-' ? TokenSoma::Menos : TokenSoma::Outro;
    }
    return m_nTokenSoma;
}

bool CFormula::CalculaSoma()
{
    const auto invalida = [this] {
        EscreveMensagem(std::string(kFormulaInvalida) + m_sFormula);
        return false;
    };
    m_nPosicaoSoma = 0;
    TokenSoma token = LeTokenSoma();
    if (token == TokenSoma::Mais || token == TokenSoma::Menos)
        token = LeTokenSoma();
    if (token != TokenSoma::Identificador)
        return invalida();
    for (token = LeTokenSoma(); token == TokenSoma::Mais || token == TokenSoma::Menos; token = LeTokenSoma()) {
        if (LeTokenSoma() != TokenSoma::Identificador)
            return invalida();
    }
    if (token != TokenSoma::Fim)
        return invalida();
    m_Resultado.valor.dValor = Arredonda(0.0, Decimais());
    m_Resultado.tipo = TV_DOUBLE;
    m_Resultado.endereco = &m_Resultado.valor.dValor;
    return true;
}
