// CImpressao: one layout item of the band being printed: its value turned into text by its
// type, cut, aligned and wrapped to its width, written into the page or the delimited line,
// added into its totals and accumulator; formulas and their '#' references.
#include "ZTCPGeradorS/print/Impressao.h"

#include "ZTCPGeradorS/print/FormataValor.h"
#include "ZTCPGeradorS/print/ImpressaoInterno.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/ValorPorExtenso.h"
#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "framework/FuncoesDiversas.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

using namespace qk::impressao;

namespace {

// A numeric value of an item as its type stores it; currency is printed, totalled and
// accumulated as a double.
template <typename T>
T LeValor(const void* endereco, TipoVariavel tipo)
{
    if constexpr (std::is_same_v<T, double>)
        if (tipo == TV_MOEDA)
            return CurrencyParaDouble(Le<CY>(endereco));
    return Le<T>(endereco);
}

template <typename T>
void ZeraValor(void* endereco, TipoVariavel tipo)
{
    if constexpr (std::is_same_v<T, double>)
        if (tipo == TV_MOEDA) {
            Grava(endereco, CY{});
            return;
        }
    Grava(endereco, T{});
}

// Adds a printed value into a total cell: doubles rounded to the item's decimals, integers
// wrapping around as their type does.
template <typename T>
void SomaTotal(CelulaCampo& celula, T valor, SHORT decimais)
{
    T total = Le<T>(&celula);
    if constexpr (std::is_same_v<T, double>) {
        SomaArredondado(&total, valor, decimais);
    } else if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        total = static_cast<T>(static_cast<U>(static_cast<U>(total) + static_cast<U>(valor)));
    } else {
        total += valor;
    }
    Grava(&celula, total);
}

// n digits of v behind its sign, as "%0nd" prints it.
std::string FormataZeros(long long valor, std::int32_t largura)
{
    const bool negativo = valor < 0;
    const unsigned long long magnitude =
        negativo ? 0ULL - static_cast<unsigned long long>(valor) : static_cast<unsigned long long>(valor);
    std::string digitos = std::to_string(magnitude);
    const std::int32_t ocupado = static_cast<std::int32_t>(digitos.size()) + (negativo ? 1 : 0);
    const std::int32_t zeros = std::clamp(largura, 0, MAX_LARGURA_CAMPO) - ocupado;
    if (zeros > 0)
        digitos.insert(0, static_cast<std::size_t>(zeros), '0');
    return negativo ? '-' + digitos : digitos;
}

// Integer styles: -1 and 0 the number, 1 the number in words, others nothing.
std::string FormataInteiro(long long valor, const DEF_CAMPO_RELATORIO& campo)
{
    switch (campo.nFormato) {
    case -1:
    case 0:
        return campo.lZerosEsquerda ? FormataZeros(valor, campo.nTamanho) : std::to_string(valor);
    case 1: {
        char texto[TAMANHO_TEXTO_EXTENSO] = "";
        ValorPorExtenso(valor, texto);
        return texto;
    }
    default:
        return {};
    }
}

// Fills with '0' on the left up to the item's width.
std::string PreencheEsquerda(std::string texto, std::int32_t largura)
{
    const auto alvo = static_cast<std::size_t>(std::clamp(largura, 0, MAX_LARGURA_CAMPO));
    if (texto.size() < alvo)
        texto.insert(0, alvo - texto.size(), '0');
    return texto;
}

// dd/mm/yyyy of a day number (DiaParaTexto), from a table of every 16-bit day worked out at
// the first date printed: a report prints dates on most of its lines.
const char* TextoDoDia(WORD dia)
{
    using Texto = std::array<char, 16>;
    static const std::vector<Texto> tabela = [] {
        std::vector<Texto> textos(std::size_t{0xFFFF} + 1);
        for (std::size_t d = 0; d < textos.size(); ++d) {
            const auto valor = static_cast<WORD>(d);
            DiaParaTexto(&valor, textos[d].data());
        }
        return textos;
    }();
    return tabela[dia].data();
}

// A short text put together on the stack: a date or month in one of its styles.
class TextoCurto {
public:
    TextoCurto& operator<<(std::string_view parte)
    {
        const std::size_t n = std::min(parte.size(), sizeof texto_ - tamanho_);
        std::memcpy(texto_ + tamanho_, parte.data(), n);
        tamanho_ += n;
        return *this;
    }
    std::string_view Vista() const { return {texto_, tamanho_}; }

private:
    char texto_[64];
    std::size_t tamanho_ = 0;
};

// The name of the month of a text whose month and year start at its fourth character.
std::string_view NomeMes(const char* data, char (&nome)[TAMANHO_NOME_MES])
{
    nome[0] = '\0';
    NomeDoMes(data, nome);
    return nome;
}

// Date styles on dd/mm/yyyy (`data`, NUL-ended); the styled text is built in `saida`.
std::string_view EstiloData(const char* data, std::int32_t formato, TextoCurto& saida)
{
    const std::string_view texto(data);
    if (texto.size() != 10)
        return texto;
    const std::string_view dd = texto.substr(0, 2), mm = texto.substr(3, 2), aaaa = texto.substr(6, 4),
                           aa = texto.substr(8, 2);
    char nome[TAMANHO_NOME_MES];
    switch (formato) {
    case 0: saida << dd << "/" << mm << "/" << aa; break;
    case 2: saida << dd << mm << aa; break;
    case 3: saida << dd << mm << aaaa; break;
    case 4: saida << dd; break;
    case 5: saida << mm; break;
    case 6: saida << aa; break;
    case 7: saida << aaaa; break;
    case 8: saida << dd << " de " << NomeMes(data, nome) << " de " << aaaa; break;
    default: return texto;
    }
    return saida.Vista();
}

// Month styles on mm/yyyy (`mes`, NUL-ended); the styled text is built in `saida`.
std::string_view EstiloMes(const char* mes, std::int32_t formato, TextoCurto& saida)
{
    const std::string_view texto(mes);
    if (texto.size() != 7)
        return texto;
    const std::string_view mm = texto.substr(0, 2), aaaa = texto.substr(3, 4), aa = texto.substr(5, 2);
    switch (formato) {
    case 0: saida << mm << "/" << aa; break;
    case 2: saida << mm << aa; break;
    case 3: saida << mm << aaaa; break;
    case 4: saida << mm; break;
    case 5: saida << aa; break;
    case 6: saida << aaaa; break;
    case 7: {
        char dia[16] = "01/";
        std::memcpy(dia + 3, mes, 8);   // the seven characters and their NUL
        char nome[TAMANHO_NOME_MES];
        saida << NomeMes(dia, nome) << " de " << aaaa;
        break;
    }
    default: return texto;
    }
    return saida.Vista();
}

// Where a text of `tamanho` characters starts in a field of `largura` by the alignment.
std::size_t Alinha(std::size_t largura, std::size_t tamanho, std::uint8_t alinhamento)
{
    if (tamanho >= largura)
        return 0;
    switch (alinhamento) {
    case 1: return (largura - tamanho) / 2;
    case 2: return largura - tamanho;
    default: return 0;
    }
}

// `saida` becomes `largura` blanks with `peca` (at most that wide) placed by the alignment.
void ColocaAlinhado(std::string& saida, std::size_t largura, std::string_view peca, std::uint8_t alinhamento)
{
    saida.assign(largura, ' ');
    if (!peca.empty())
        std::memcpy(saida.data() + Alinha(largura, peca.size(), alinhamento), peca.data(), peca.size());
}

}   // namespace

// ---- One item by its type ----

std::int32_t CImpressao::ImprimeCampo(std::int32_t indice, TipoVariavel tipo, bool proprio, bool geral, bool quebra,
                                      bool corpo)
{
    const DEF_CAMPO_RELATORIO& campo = Campos()[indice];
    switch (tipo) {
    case TV_INTEIRO:
    case TV_INTEIRO_1:
        return ImprimeInteiro16(indice, proprio, geral, quebra, corpo);
    case TV_INTEIRO32_2:
    case TV_INTEIRO32_3:
    case TV_INTEIRO32:
    case TV_INTEIRO32_5:
        return ImprimeInteiro32(indice, proprio, geral, quebra, corpo);
    case TV_INTEIRO64:
        return ImprimeInteiro64(indice, proprio, geral, quebra, corpo);
    case TV_DOUBLE:
    case TV_MOEDA:
        return ImprimeDouble(indice, tipo, proprio, geral, quebra, corpo);
    case TV_FLOAT:
        return ImprimeFloat(indice, proprio, geral, quebra, corpo);
    case TV_DMA:
        return ImprimeData(indice, corpo);
    case TV_MA:
        return ImprimeMes(indice, corpo);
    case TV_HORA:
        return ImprimeHora(indice, corpo);
    case TV_CARACTER: {
        if (!campo.pValor)
            return 0;
        const char caractere = Le<char>(campo.pValor);
        return EscreveCampo(caractere ? std::string(1, caractere) : std::string(), campo, corpo, false);
    }
    case TV_TEXTO:
        if (!campo.pValor)
            return 0;
        if (campo.nFormato == 1)
            return ImprimeAlfanumerico(indice, corpo);
        return EscreveCampo(static_cast<const char*>(campo.pValor), campo, corpo, false);
    case TV_BYTE: {
        if (!campo.pValor)
            return 0;
        std::string texto = std::to_string(Le<unsigned char>(campo.pValor));
        if (campo.lZerosEsquerda)
            texto = PreencheEsquerda(texto, campo.nTamanho);
        return EscreveCampo(texto, campo, corpo, false);
    }
    default:
        return 0;   // a formula without a value, or a type that has no text
    }
}

std::int32_t CImpressao::ImprimeInteiro16(std::int32_t indice, bool proprio, bool geral, bool quebra, bool corpo)
{
    const auto& campo = Campos()[indice];
    return ImprimeNumero<std::int16_t>(indice, TV_INTEIRO, proprio, geral, quebra, corpo,
                                       [&campo](std::int16_t valor) { return FormataInteiro(valor, campo); });
}

std::int32_t CImpressao::ImprimeInteiro32(std::int32_t indice, bool proprio, bool geral, bool quebra, bool corpo)
{
    const auto& campo = Campos()[indice];
    return ImprimeNumero<std::int32_t>(indice, TV_INTEIRO32, proprio, geral, quebra, corpo,
                                       [&campo](std::int32_t valor) { return FormataInteiro(valor, campo); });
}

std::int32_t CImpressao::ImprimeInteiro64(std::int32_t indice, bool proprio, bool geral, bool quebra, bool corpo)
{
    const auto& campo = Campos()[indice];
    return ImprimeNumero<std::int64_t>(indice, TV_INTEIRO64, proprio, geral, quebra, corpo,
                                       [&campo](std::int64_t valor) { return FormataInteiro(valor, campo); });
}

std::int32_t CImpressao::ImprimeDouble(std::int32_t indice, TipoVariavel tipo, bool proprio, bool geral, bool quebra,
                                       bool corpo)
{
    const auto& campo = Campos()[indice];
    return ImprimeNumero<double>(indice, tipo, proprio, geral, quebra, corpo, [&campo](double valor) {
        char texto[TAMANHO_TEXTO_VALOR] = "";
        FormataValor(campo.nFormato, texto, valor, static_cast<SHORT>(campo.nDecimais), campo.lZerosEsquerda != 0,
                     static_cast<USHORT>(std::clamp(campo.nTamanho, 0, 0xFFFF)));
        return std::string(texto);
    });
}

std::int32_t CImpressao::ImprimeFloat(std::int32_t indice, bool proprio, bool geral, bool quebra, bool corpo)
{
    const auto& campo = Campos()[indice];
    return ImprimeNumero<float>(indice, TV_FLOAT, proprio, geral, quebra, corpo, [&campo](float valor) {
        char texto[TAMANHO_TEXTO_VALOR] = "";
        FormataValorFloat(campo.nFormato, texto, valor, static_cast<SHORT>(campo.nDecimais),
                          campo.lZerosEsquerda != 0, static_cast<USHORT>(std::clamp(campo.nTamanho, 0, 0xFFFF)));
        return std::string(texto);
    });
}

// The three prints of a numeric item: its own value (then added into its totals and its
// accumulator), its break total (then set to 0) and its grand total (kept).
template <typename T, typename Formata>
std::int32_t CImpressao::ImprimeNumero(std::int32_t indice, TipoVariavel tipo, bool proprio, bool geral, bool quebra,
                                       bool corpo, Formata formata)
{
    DEF_CAMPO_RELATORIO& campo = Campos()[indice];
    const auto decimais = static_cast<SHORT>(campo.nDecimais);
    const bool formula = campo.nCodigo == CODIGO_FORMULA;
    std::int32_t linhas = 0;

    if (proprio && campo.pValor) {
        T valor = LeValor<T>(campo.pValor, tipo);
        if (campo.lSemNegativo && valor < T{}) {
            valor = T{};
            ZeraValor<T>(campo.pValor, tipo);
            if (formula)
                ZeraFormula(campo);
        }
        linhas = EscreveNumero(indice, valor, corpo, formata);
        if (campo.lTotalQuebra && campo.pTotalQuebra)
            SomaTotal(*campo.pTotalQuebra, valor, decimais);
        if (campo.lTotalGeral && campo.pTotalGeral)
            SomaTotal(*campo.pTotalGeral, valor, decimais);
        if constexpr (std::is_same_v<T, double>)
            AplicaAcumulador(campo, valor);
        if (campo.lZeraAposImprimir) {
            ZeraValor<T>(campo.pValor, tipo);
            if (formula)
                ZeraFormula(campo);
        }
    }

    // Totals: kept in the item's type, a currency item's as doubles.
    const auto imprimeTotal = [&](CelulaCampo& celula) {
        T total = Le<T>(&celula);
        if (campo.lSemNegativo && total < T{}) {
            total = T{};
            Grava(&celula, total);
        }
        linhas = EscreveNumero(indice, total, corpo, formata);
    };
    if (quebra && campo.lTotalQuebra && campo.pTotalQuebra) {
        imprimeTotal(*campo.pTotalQuebra);
        Grava(campo.pTotalQuebra.get(), T{});
    }
    if (geral && campo.lTotalGeral && campo.pTotalGeral)
        imprimeTotal(*campo.pTotalGeral);
    return linhas;
}

// A suppressed zero writes nothing, and the next item of the same line moves left into its
// place; a blank zero writes an empty text.
template <typename T, typename Formata>
std::int32_t CImpressao::EscreveNumero(std::int32_t indice, T valor, bool corpo, Formata formata)
{
    const DEF_CAMPO_RELATORIO& campo = Campos()[indice];
    const bool zero = valor == T{};
    if (campo.lSuprimeZero && zero) {
        if (indice + 1 < NumeroCampos()) {
            const DEF_CAMPO_RELATORIO& seguinte = Campos()[indice + 1];
            if (seguinte.nFaixa == campo.nFaixa && seguinte.nLinha == campo.nLinha) {
                m_faixa.nLinhaDeslocamento = Curto(campo.nLinha);
                m_faixa.nDeslocamento = Curto(std::int64_t{m_faixa.nDeslocamento} + seguinte.nColuna - campo.nColuna);
            }
        }
        return 1;   // the line is the item's all the same
    }
    std::string texto = campo.lBrancoZero && zero ? std::string() : formata(valor);
    if (!NumeroCabe(texto.size(), campo))
        texto.assign(static_cast<std::size_t>(std::clamp(campo.nTamanho, 0, MAX_LARGURA_CAMPO)), '*');
    return EscreveCampo(texto, campo, corpo, false);
}

// Whether a number's text prints whole in its item: a number cut to its first characters
// reads as another number (922 million for 922 trillion), so one that does not fit prints as
// its width of '*'. An item that prints from a later character than the first (nInicio > 1)
// shows a slice of the text on purpose and is left as it is. The window is characters 1 to
// nFim, within the width unless the item wraps; a delimited line without positions takes the
// window whole.
bool CImpressao::NumeroCabe(std::size_t tamanho, const DEF_CAMPO_RELATORIO& campo) const
{
    if (campo.nInicio > 1)
        return true;
    std::int64_t janela = campo.nFim;
    const bool soPeca = m_contexto.lDelimitado && !m_contexto.lPosicional;
    if (!soPeca && !campo.lQuebraTexto)
        janela = std::min<std::int64_t>(janela, std::clamp(campo.nTamanho, 0, MAX_LARGURA_CAMPO));
    return static_cast<std::int64_t>(tamanho) <= std::max<std::int64_t>(janela, 0);
}

std::int32_t CImpressao::ImprimeData(std::int32_t indice, bool corpo)
{
    const DEF_CAMPO_RELATORIO& campo = Campos()[indice];
    if (!campo.pValor)
        return 0;
    TextoCurto estilo;
    return EscreveCampo(EstiloData(TextoDoDia(Le<WORD>(campo.pValor)), campo.nFormato, estilo), campo, corpo, false);
}

std::int32_t CImpressao::ImprimeMes(std::int32_t indice, bool corpo)
{
    const DEF_CAMPO_RELATORIO& campo = Campos()[indice];
    if (!campo.pValor)
        return 0;
    const WORD valor = Le<WORD>(campo.pValor);
    char mes[16] = "";
    CompetenciaParaTexto(&valor, mes);
    TextoCurto estilo;
    return EscreveCampo(EstiloMes(mes, campo.nFormato, estilo), campo, corpo, false);
}

std::int32_t CImpressao::ImprimeHora(std::int32_t indice, bool corpo)
{
    const DEF_CAMPO_RELATORIO& campo = Campos()[indice];
    if (!campo.pValor)
        return 0;
    char texto[TAMANHO_TEXTO_HORA] = "";
    SegundosParaTexto(Le<WORD>(campo.pValor), texto);
    return EscreveCampo(texto, campo, corpo, false);
}

// Only the letters and digits of the text (a code typed with dots and dashes prints bare).
std::int32_t CImpressao::ImprimeAlfanumerico(std::int32_t indice, bool corpo)
{
    const DEF_CAMPO_RELATORIO& campo = Campos()[indice];
    const auto limite = static_cast<std::size_t>(std::clamp(campo.nTamanho, 0, MAX_LARGURA_CAMPO));
    std::string texto;
    for (const char* c = static_cast<const char*>(campo.pValor); *c && texto.size() < limite; ++c) {
        const auto u = static_cast<unsigned char>(*c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            texto += *c;
    }
    if (campo.lZerosEsquerda)
        texto = PreencheEsquerda(texto, campo.nTamanho);
    return EscreveCampo(texto, campo, corpo, false);
}

std::string CImpressao::TituloDoCodigo(std::int32_t codigo) const
{
    for (std::int32_t i = 0; i < NumeroCampos(); ++i) {
        const std::string& titulo = Campos()[i].sTitulo;
        if (Campos()[i].nCodigo != codigo)
            continue;
        const auto inicio = titulo.find_first_not_of(' ');
        if (inicio != std::string::npos)
            return titulo.substr(inicio, titulo.find_last_not_of(' ') - inicio + 1);
    }
    return {};
}

// ---- Accumulators and formulas ----

void CImpressao::AplicaAcumulador(const DEF_CAMPO_RELATORIO& campo, double valor)
{
    if (!campo.pAcumulador)
        return;
    const auto decimais = static_cast<SHORT>(campo.nDecimais);
    double acumulado = Le<double>(campo.pAcumulador);
    switch (campo.nOperacaoAcumulador) {
    case 1: acumulado = valor; break;
    case 2: SomaArredondado(&acumulado, valor, decimais); break;
    case 3: SubtraiArredondado(&acumulado, valor, decimais); break;
    case 4: MultiplicaArredondado(&acumulado, valor, decimais); break;
    case 5: DivideArredondado(&acumulado, valor, decimais); break;
    default: return;
    }
    Grava(campo.pAcumulador, acumulado);
}

void CImpressao::ZeraFormula(const DEF_CAMPO_RELATORIO& campo)
{
    m_formula.ZeraResultado(static_cast<WORD>(campo.lFormulaCadastrada ? campo.nCodigoFormula : campo.nIdFormula));
}

std::string CImpressao::EmpresaFormulas() const
{
    const auto& parametros = m_contexto.rParametros;
    const char* empresa = parametros.lFormulas ? parametros.sBaseCompartilhada : parametros.sEmpresa;
    return {empresa, qk::FixedTextLength(empresa, sizeof parametros.sEmpresa)};
}

void CImpressao::ErroFormulaNaRequisicao()
{
    lErroFormula = 1;
    // The report stops here: the request ends as not printed, with the formula's text.
    nErroRelatorio = ERRO_FORMULA_RELATORIO;
    nErroSO = 0;
    if (m_contexto.pMemorias)
        qk::CopyFixedText(m_contexto.pMemorias->sMsgErro, sErroFormula);
}

// Evaluates an item's formula (stored, or written in the layout with its '#' references
// replaced); the result's type and address come back. False with the message in
// sErroFormula.
bool CImpressao::CalculaFormula(const DEF_CAMPO_RELATORIO& campo, ReferenciaVariavel& resultado)
{
    m_formula.DefineMemorias(m_contexto.pMemorias);
    sErroFormula[0] = '\0';
    bool calculou = false;
    if (campo.lFormulaCadastrada) {
        calculou = m_formula.Calcula(static_cast<WORD>(campo.nCodigoFormula), EmpresaFormulas().c_str(), sErroFormula);
    } else if (campo.sFormula.find('#') != std::string::npos) {
        calculou = ExpandeReferencias(campo.sFormula) && CalculaFormulaTexto(sFormulaExpandida, campo);
    } else {
        // No references of its own: none left by an earlier formula may reach it.
        m_formula.LimpaReferencias();
        calculou = CalculaFormulaTexto(campo.sFormula.c_str(), campo);
    }
    if (!calculou)
        return false;
    resultado.tipo = m_formula.TipoResultado();
    resultado.endereco = m_formula.EnderecoResultado();
    return true;
}

// A formula written in the layout, by its kind: 0 arithmetic, 1 condition ('P' gives the
// result type), 2 identifier sum.
bool CImpressao::CalculaFormulaTexto(const char* texto, const DEF_CAMPO_RELATORIO& campo)
{
    const auto codigo = static_cast<WORD>(campo.nIdFormula);
    const auto soma1 = static_cast<BYTE>(campo.hSoma1);
    const auto soma2 = static_cast<BYTE>(campo.hSoma2);
    switch (campo.hTipoFormula) {
    case 0:
        return m_formula.CalculaTexto(texto, 0, campo.nDecimais, sErroFormula, TV_DOUBLE, codigo, soma1, soma2, 0);
    case 1:
        return m_formula.CalculaTexto(texto, 1, campo.nDecimais, sErroFormula,
                                      static_cast<TipoVariavel>(campo.hTipoResultado), codigo, soma1, soma2, 0);
    case 2:
        return m_formula.CalculaTexto(texto, 2, campo.nDecimais, sErroFormula, TV_DOUBLE, codigo, soma1, soma2,
                                      static_cast<BYTE>(campo.hSoma3));
    default:
        qk::CopyFixedText(sErroFormula, "Fórmula Inválida");
        return false;
    }
}

// Replaces each '#' reference of an inline formula by the value it names: #Cn the counter
// n, #Fn the cached result of formula n, #Pn the text n. Each value also goes to the
// evaluator's reference list, where condition formulas take their bracketed operands.
bool CImpressao::ExpandeReferencias(const std::string& formula)
{
    const auto invalida = [this] {
        qk::CopyFixedText(sErroFormula, "Fórmula Inválida");
        return false;
    };
    // The last item of the table that matches.
    const auto ultimo = [this](auto&& corresponde) -> const DEF_CAMPO_RELATORIO* {
        for (std::int32_t i = NumeroCampos() - 1; i >= 0; --i)
            if (corresponde(Campos()[i]))
                return &Campos()[i];
        return nullptr;
    };

    m_formula.LimpaReferencias();
    std::string expandida;
    for (std::size_t i = 0; i < formula.size(); ++i) {
        const char c = formula[i];
        if (c != '#' || i + 1 >= formula.size() || !std::isalpha(static_cast<unsigned char>(formula[i + 1]))) {
            expandida += c;
            continue;
        }
        const char letra = static_cast<char>(std::toupper(static_cast<unsigned char>(formula[i + 1])));
        std::size_t fim = i + 2;
        long long numero = 0;
        while (fim < formula.size() && std::isdigit(static_cast<unsigned char>(formula[fim]))) {
            numero = std::min(numero * 10 + (formula[fim] - '0'), 1'000'000'000LL);
            ++fim;
        }
        const auto n = static_cast<std::int32_t>(numero);

        if (letra == 'C') {
            const auto* item = ultimo([n](const auto& campo) { return campo.nCodigo == CODIGO_CONTADOR && campo.nContador == n; });
            if (!item || !item->pValor)
                return invalida();
            expandida += qk::TextoFixo(Le<double>(item->pValor), 0);
            m_formula.AdicionaReferencia(TV_DOUBLE, item->pValor);
        } else if (letra == 'F') {
            const auto* item = ultimo([n](const auto& campo) { return campo.nCodigo == CODIGO_FORMULA && campo.nIdFormula == n; });
            if (!item)
                return invalida();
            sErroFormula[0] = '\0';
            if (!m_formula.BuscaResultado('#', static_cast<WORD>(n)))
                return sErroFormula[0] ? false : invalida();
            const TipoVariavel tipo = m_formula.TipoResultado();
            void* endereco = m_formula.EnderecoResultado();
            if (!endereco)
                return invalida();
            switch (tipo) {
            case TV_INTEIRO32_2:
            case TV_INTEIRO32_3:
            case TV_INTEIRO32:
            case TV_INTEIRO32_5:
                expandida += std::to_string(Le<std::int32_t>(endereco));
                break;
            case TV_INTEIRO64:
                expandida += std::to_string(Le<std::int64_t>(endereco));
                break;
            case TV_DMA:
                expandida += TextoDia(Le<WORD>(endereco));
                break;
            case TV_MA:
                expandida += TextoMes(Le<WORD>(endereco));
                break;
            case TV_CARACTER:
                if (const char caractere = Le<char>(endereco))
                    expandida += caractere;
                break;
            case TV_TEXTO:
                expandida += static_cast<const char*>(endereco);
                break;
            default:   // the evaluator keeps every other result as a double
                expandida += qk::TextoFixo(Le<double>(endereco), 4);
                break;
            }
            m_formula.AdicionaReferencia(tipo, endereco);
        } else if (letra == 'P') {
            auto* item = ultimo([n](const auto& campo) { return campo.nCodigo == CODIGO_TEXTO && campo.nIdTexto == n; });
            if (!item)
                return invalida();
            expandida += item->sTexto;
            m_formula.AdicionaReferencia(TV_TEXTO, const_cast<char*>(item->sTexto));
        } else {
            return invalida();
        }
        i = fim - 1;
    }
    // The expanded text has a buffer of its own; a formula that outgrows it is not cut.
    if (expandida.size() >= sizeof sFormulaExpandida)
        return invalida();
    qk::CopyFixedText(sFormulaExpandida, expandida.c_str());
    return true;
}

// ---- Writing one item ----

std::int32_t CImpressao::EscreveCampo(std::string_view texto, const DEF_CAMPO_RELATORIO& campo, bool corpo,
                                      bool ajusta)
{
    if (campo.lOculto || LinhaRemovida(corpo, campo.nLinha))
        return 0;
    // A page break prints the header, whose items may change what the text is read from: the
    // text is then copied before it.
    std::string copia;
    if (corpo && PaginaPendente()) {
        copia.assign(texto);
        texto = copia;
        ControlaPagina();
    }

    std::int64_t linha = campo.nLinha;
    if (m_faixa.lLinhaSuprimida && m_faixa.nUltimaLinhaSuprimida < campo.nLinha)
        linha -= m_faixa.nLinhasSuprimidas;
    if (m_faixa.lAjusteAtivo && campo.lAjustaLinha)
        linha -= m_faixa.nLinhasAjuste;
    if (lTitulosEspremidos)
        linha -= nLinhasEspremidas;

    const bool texto11 = campo.nTipo == TV_TEXTO;
    std::int64_t coluna = campo.nColuna;
    std::int32_t alargamento = 0;
    if (m_faixa.nDeslocamento != 0 && m_faixa.nLinhaDeslocamento == campo.nLinha) {
        coluna -= m_faixa.nDeslocamento;
        if (texto11)
            alargamento = m_faixa.nDeslocamento;
    }

    // Nothing below prints another band: the buffer is this item's until the end.
    std::string& saida = m_saida;
    const std::int32_t linhas = FormataTexto(texto, saida, campo, ajusta, alargamento);
    const std::int64_t linhaPagina = nLinhaAtual + linha;

    if (m_contexto.lDelimitado && !m_contexto.lPosicional) {
        // Appended to what the line holds: separator, delimiter, text, delimiter.
        std::int32_t* usado = TamanhoLinha(linhaPagina);
        if (usado) {
            std::string valor;
            if (*usado > 0 && m_contexto.cSeparador)
                valor += m_contexto.cSeparador;
            if (m_contexto.cDelimitador)
                valor += m_contexto.cDelimitador;
            valor += saida;
            if (m_contexto.cDelimitador)
                valor += m_contexto.cDelimitador;
            const auto cabe = std::min<std::size_t>(valor.size(), static_cast<std::size_t>(
                                                                      std::max(m_contexto.nColunas - *usado, 0)));
            EscreveNaLinha(linhaPagina, *usado + 1, valor.data(), cabe);
            *usado += static_cast<std::int32_t>(cabe);
        }
    } else {
        const std::size_t largura = linhas > 1 ? saida.size() / static_cast<std::size_t>(linhas) : saida.size();
        for (std::int32_t k = 0; k < linhas; ++k) {
            EscreveNaLinha(linhaPagina + k, coluna, saida.data() + static_cast<std::size_t>(k) * largura, largura);
            if (!m_contexto.lDelimitado)
                continue;
            if (std::int32_t* usado = TamanhoLinha(linhaPagina + k)) {
                const std::int64_t ate = coluna + campo.nFim + alargamento - campo.nInicio;
                *usado = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::max<std::int64_t>(*usado, ate), 0,
                                                                            m_contexto.nColunas));
            }
        }
    }

    if (texto11 || campo.nLinha != m_faixa.nLinhaDeslocamento) {
        m_faixa.nDeslocamento = 0;
        m_faixa.nLinhaDeslocamento = 0;
    }
    return linhas;
}

// The printed piece of a text in its field: captions (`ajusta`) fit the text to the width;
// values print characters nInicio to nFim, aligned in the width, over several lines when
// the item wraps. Delimited values without positions are the bare piece.
std::int32_t CImpressao::FormataTexto(std::string_view texto, std::string& saida, const DEF_CAMPO_RELATORIO& campo,
                                      bool ajusta, std::int32_t alargamento) const
{
    const auto largura = static_cast<std::size_t>(
        std::clamp<std::int64_t>(std::int64_t{campo.nTamanho} + alargamento, 0, MAX_LARGURA_CAMPO));
    if (ajusta) {
        const std::string_view peca = texto.substr(0, largura);
        ColocaAlinhado(saida, largura, peca, campo.cAlinhamento);
        return 1;
    }

    const std::int64_t inicio = std::max(campo.nInicio, 1);
    std::string_view peca;
    if (static_cast<std::int64_t>(texto.size()) < inicio) {
        peca = " ";
    } else {
        const std::int64_t fim = std::min<std::int64_t>(std::int64_t{campo.nFim} + alargamento,
                                                        static_cast<std::int64_t>(texto.size()));
        if (fim >= inicio)
            peca = texto.substr(static_cast<std::size_t>(inicio - 1),
                                                  static_cast<std::size_t>(fim - inicio + 1));
    }
    if (m_contexto.lDelimitado && !m_contexto.lPosicional) {
        saida = peca;
        return 1;
    }

    std::int32_t linhas = 1;
    if (campo.lQuebraTexto && largura > 0 && peca.size() > largura)
        linhas = static_cast<std::int32_t>((peca.size() + largura - 1) / largura);
    const std::size_t espaco = largura * static_cast<std::size_t>(linhas);
    if (peca.size() > espaco)
        peca = peca.substr(0, espaco);
    ColocaAlinhado(saida, espaco, peca, campo.cAlinhamento);
    return linhas;
}
