// CImpressao: the print conditions of a band. A condition compares an item's value (or a
// formula's result) with another one or with a constant; when it holds it takes the item's
// line out of the print (mode 0), takes it out only for the items that move up with
// removed lines (mode 1), or takes it out while still formatting its items so that their
// totals count them (mode 2). With line 0 it takes out the whole band.
#include "ZTCPGeradorS/print/Impressao.h"

#include "ZTCPGeradorS/print/ImpressaoInterno.h"
#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "framework/TextoRelatorio.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace qk::impressao;

namespace {

// One operand's value, read once: a formula evaluated for the other operand may reuse the
// evaluator's result cell.
struct ValorOperando {
    TipoVariavel tipo = 0;
    std::int64_t inteiro = 0;   // 16-, 32- and 64-bit numbers, day and month numbers, bytes
    double real = 0;            // doubles and currency
    float flutuante = 0;
    char caractere = 0;
    std::string texto;
};

// Reads a value by its type; `totalEmDouble` for a currency item's total cell, which holds
// a double.
ValorOperando LeOperando(TipoVariavel tipo, const void* endereco, bool totalEmDouble)
{
    ValorOperando valor;
    valor.tipo = tipo;
    if (!endereco)
        return valor;
    switch (tipo) {
    case TV_INTEIRO:
    case TV_INTEIRO_1: valor.inteiro = Le<std::int16_t>(endereco); break;
    case TV_INTEIRO32_2:
    case TV_INTEIRO32_3:
    case TV_INTEIRO32:
    case TV_INTEIRO32_5: valor.inteiro = Le<std::int32_t>(endereco); break;
    case TV_INTEIRO64: valor.inteiro = Le<std::int64_t>(endereco); break;
    case TV_DOUBLE: valor.real = Le<double>(endereco); break;
    case TV_MOEDA: valor.real = totalEmDouble ? Le<double>(endereco) : CurrencyParaDouble(Le<CY>(endereco)); break;
    case TV_FLOAT: valor.flutuante = Le<float>(endereco); break;
    case TV_DMA:
    case TV_MA: valor.inteiro = Le<WORD>(endereco); break;
    case TV_CARACTER: valor.caractere = Le<char>(endereco); break;
    case TV_BYTE: valor.caractere = static_cast<char>(Le<unsigned char>(endereco)); break;
    case TV_TEXTO: valor.texto = static_cast<const char*>(endereco); break;
    default: break;
    }
    return valor;
}

// The second operand's value as the text it is compared through.
std::string TextoDoOperando(const ValorOperando& valor)
{
    switch (valor.tipo) {
    case TV_INTEIRO:
    case TV_INTEIRO_1:
    case TV_INTEIRO32_2:
    case TV_INTEIRO32_3:
    case TV_INTEIRO32:
    case TV_INTEIRO32_5:
    case TV_INTEIRO64: return std::to_string(valor.inteiro);
    case TV_DOUBLE:
    case TV_MOEDA: return qk::TextoFixo(valor.real, 6);
    case TV_FLOAT: return qk::TextoFixo(valor.flutuante, 6);
    case TV_DMA: return TextoDia(static_cast<WORD>(valor.inteiro));
    case TV_MA: return TextoMes(static_cast<WORD>(valor.inteiro));
    case TV_CARACTER:
    case TV_BYTE: return valor.caractere ? std::string(1, valor.caractere) : std::string();
    case TV_TEXTO: return valor.texto;
    default: return {};
    }
}

template <typename T>
bool Compara(T x, T y, std::int32_t operador)
{
    switch (operador) {
    case 0: return x == y;
    case 1: return x != y;
    case 2: return x < y;
    case 3: return x <= y;
    case 4: return x > y;
    case 5: return x >= y;
    default: return false;
    }
}

// Latin-1 letters without case: the accented capitals sit 0x20 below their small letters.
std::string SemCaixa(std::string texto)
{
    for (char& c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            c = static_cast<char>(u + 0x20);
    }
    return texto;
}

bool ComparaTextos(const std::string& x, const std::string& y, std::int32_t operador)
{
    switch (operador) {
    case 0: return SemCaixa(x) == SemCaixa(y);
    case 1: return SemCaixa(x) != SemCaixa(y);
    case 2: return x.find(y) != std::string::npos;
    case 3: return y.find(x) != std::string::npos;
    default: return false;
    }
}

// x against y read from the text by x's type.
bool ComparaValor(const ValorOperando& x, const char* y, std::int32_t operador)
{
    switch (x.tipo) {
    case TV_INTEIRO:
    case TV_INTEIRO_1:
    case TV_INTEIRO32_2:
    case TV_INTEIRO32_3:
    case TV_INTEIRO32:
    case TV_INTEIRO32_5:
        return Compara<long long>(x.inteiro, std::strtol(y, nullptr, 10), operador);
    case TV_INTEIRO64:
        return Compara<long long>(x.inteiro, std::strtoll(y, nullptr, 10), operador);
    case TV_DOUBLE:
    case TV_MOEDA: {
        double valor = 0;
        TextoParaDouble(y, &valor);
        return Compara(x.real, valor, operador);
    }
    case TV_FLOAT:
        return Compara(x.flutuante, static_cast<float>(qk::LeDouble(y)), operador);
    case TV_DMA:
        return Compara<WORD>(static_cast<WORD>(x.inteiro), TextoParaDia(y), operador);
    case TV_MA:
        return Compara<WORD>(static_cast<WORD>(x.inteiro), TextoParaCompetencia(y), operador);
    case TV_CARACTER:
        // A character compares with the first character as it stands.
        return Compara<signed char>(static_cast<signed char>(x.caractere), static_cast<signed char>(y[0]), operador);
    case TV_BYTE: {
        // A byte is a small number: a digit in the text stands for its value.
        signed char valor = static_cast<signed char>(y[0]);
        if (y[0] >= '0' && y[0] <= '9')
            valor = static_cast<signed char>(y[0] - '0');
        return Compara<signed char>(static_cast<signed char>(x.caractere), valor, operador);
    }
    case TV_TEXTO:
        return ComparaTextos(x.texto, y, operador);
    default:
        return false;
    }
}

// A formula operand of a condition as an item of its own, never cached (code 0).
DEF_CAMPO_RELATORIO CampoDeFormula(std::int32_t origem, std::int32_t codigoFormula, const std::string& formula,
                                   std::int16_t tipoFormula, std::int16_t tipoResultado, std::int16_t decimais,
                                   std::int16_t soma1, std::int16_t soma2, std::int16_t soma3)
{
    DEF_CAMPO_RELATORIO campo;
    campo.nTipo = TV_FORMULA;
    campo.lFormulaCadastrada = origem == 1 ? 1 : 0;
    campo.nCodigoFormula = codigoFormula;
    campo.sFormula = formula;
    campo.hTipoFormula = tipoFormula;
    campo.hTipoResultado = tipoResultado;
    campo.nDecimais = decimais;
    campo.hSoma1 = soma1;
    campo.hSoma2 = soma2;
    campo.hSoma3 = soma3;
    return campo;
}

}   // namespace

bool CImpressao::TestaCondicoes(const DEF_CAMPO_RELATORIO& campo, std::int32_t faixa, bool geral, bool quebra,
                                std::int32_t faixaTotais, bool corpo)
{
    const bool itemTotal = campo.nFaixa == faixaTotais && ((geral && campo.lTotalGeral) || (quebra && campo.lTotalQuebra));
    if (campo.nFaixa != faixa && !itemTotal)
        return true;
    for (auto& condicao : Condicoes()) {
        if (condicao.hFaixa != faixa)
            continue;
        const bool naLinha = condicao.hLinha == 0 || condicao.hLinha == campo.nLinha;
        bool aplica = false;
        if (condicao.hModo == 0 || condicao.hModo == 2)
            aplica = naLinha;
        else if (condicao.hModo == 1)
            aplica = campo.lAjustaLinha && naLinha;
        if (!aplica)
            continue;
        // Judged once per band print; the result holds for every other item it concerns.
        if (!condicao.lAvaliada) {
            condicao.lResultado = AvaliaCondicao(condicao, campo, geral, quebra, corpo) ? 1 : 0;
            condicao.lAvaliada = 1;
        }
        if (lErroFormula || condicao.lResultado)
            return false;
    }
    return true;
}

bool CImpressao::AvaliaCondicao(DEF_CONDICAO_RELATORIO& condicao, const DEF_CAMPO_RELATORIO& campo, bool geral,
                                bool quebra, bool corpo)
{
    // One operand: its item (or a formula of its own), its type and its value.
    const auto resolve = [&](bool primeiro, ValorOperando& valor) {
        const std::int32_t origem = primeiro ? condicao.nOrigem1 : condicao.nOrigem2;
        DEF_CAMPO_RELATORIO temporario;
        const DEF_CAMPO_RELATORIO* item = nullptr;
        if (origem == 0) {
            item = primeiro ? LocalizaOperando(condicao.nCodigo1, condicao.nIdFormula1, condicao.nIdTexto1,
                                               condicao.nContador1)
                            : LocalizaOperando(condicao.nCodigo2, condicao.nIdFormula2, condicao.nIdTexto2,
                                               condicao.nContador2);
        } else if (origem == 1 || origem == 2) {
            temporario = primeiro ? CampoDeFormula(origem, condicao.nCodigoFormula1, condicao.sFormula1,
                                                   condicao.hTipoFormula1, condicao.hTipoResultado1,
                                                   condicao.hDecimais1, condicao.hSoma1_1, condicao.hSoma1_2,
                                                   condicao.hSoma1_3)
                                  : CampoDeFormula(origem, condicao.nCodigoFormula2, condicao.sFormula2,
                                                   condicao.hTipoFormula2, condicao.hTipoResultado2,
                                                   condicao.hDecimais2, condicao.hSoma2_1, condicao.hSoma2_2,
                                                   condicao.hSoma2_3);
            item = &temporario;
        }
        ReferenciaVariavel referencia;
        if (!item || !TipoOperando(*item, referencia))
            return false;
        // Doubles, floats and currency in a total print: the item's total.
        bool totalEmDouble = false;
        if (referencia.tipo == TV_DOUBLE || referencia.tipo == TV_FLOAT || referencia.tipo == TV_MOEDA) {
            if (geral && item->pTotalGeral) {
                referencia.endereco = item->pTotalGeral.get();
                totalEmDouble = true;
            } else if (quebra && item->pTotalQuebra) {
                referencia.endereco = item->pTotalQuebra.get();
                totalEmDouble = true;
            }
        }
        valor = LeOperando(referencia.tipo, referencia.endereco, totalEmDouble);
        return true;
    };

    ValorOperando x;
    if (!resolve(true, x))
        return false;
    if (condicao.nOrigem2 != 3) {
        ValorOperando y;
        if (!resolve(false, y) || y.tipo != x.tipo)
            return false;
        qk::CopyFixedText(condicao.sValor, TextoDoOperando(y).c_str());
    }
    if (!ComparaValor(x, condicao.sValor, condicao.nOperador))
        return false;

    const auto linha = Curto(campo.nLinha);
    if (condicao.hModo == 0 || condicao.hModo == 2) {
        if (condicao.hLinha == 0) {
            m_faixa.lFaixaSuprimida = 1;
        } else if (m_faixa.nUltimaLinhaSuprimida != linha) {
            m_faixa.lLinhaSuprimida = 1;
            m_faixa.nUltimaLinhaSuprimida = linha;
            m_faixa.nLinhasSuprimidas = Curto(m_faixa.nLinhasSuprimidas + 1);
            if (linha == m_faixa.nUltimaLinhaAjuste)
                m_faixa.nLinhasAjuste = Curto(m_faixa.nLinhasAjuste - 1);
            if (condicao.hModo == 2 && !LinhaRemovida(corpo, campo.nLinha)) {
                auto& removidas = LinhasRemovidas(corpo);
                if (removidas.empty())
                    removidas.reserve(static_cast<std::size_t>(std::max(UltimaLinhaFaixa(condicao.hFaixa), 1)));
                removidas.push_back(campo.nLinha);
            }
        }
    } else if (condicao.hModo == 1 && condicao.hLinha != 0 && m_faixa.nUltimaLinhaAjuste != linha) {
        m_faixa.lAjusteAtivo = 1;
        m_faixa.nUltimaLinhaAjuste = linha;
        m_faixa.nLinhasAjuste = Curto(m_faixa.nLinhasAjuste + 1);
    }
    return true;
}

// The first item of the layout that an operand names; formulas, texts and counters by
// their own number.
const DEF_CAMPO_RELATORIO* CImpressao::LocalizaOperando(std::int32_t codigo, std::int32_t idFormula,
                                                        std::int32_t idTexto, std::int32_t contador) const
{
    for (std::int32_t i = 0; i < NumeroCampos(); ++i) {
        const DEF_CAMPO_RELATORIO& campo = Campos()[i];
        if (campo.nCodigo != codigo)
            continue;
        if ((codigo == CODIGO_FORMULA && campo.nIdFormula != idFormula) ||
            (codigo == CODIGO_TEXTO && campo.nIdTexto != idTexto) ||
            (codigo == CODIGO_CONTADOR && campo.nContador != contador))
            continue;
        return &campo;
    }
    return nullptr;
}

// The operand's type and address; a formula is evaluated first, and a failure leaves its
// message in the request error text.
bool CImpressao::TipoOperando(const DEF_CAMPO_RELATORIO& operando, ReferenciaVariavel& referencia)
{
    if (operando.nTipo != TV_FORMULA) {
        referencia.tipo = static_cast<TipoVariavel>(operando.nTipo);
        referencia.endereco = operando.pValor;
        return true;
    }
    if (CalculaFormula(operando, referencia))
        return true;
    if (m_contexto.pMemorias)
        qk::CopyFixedText(m_contexto.pMemorias->sMsgErro, sErroFormula);
    return false;
}

bool CImpressao::LinhaRemovida(bool corpo, std::int32_t linha) const
{
    const auto& removidas = corpo ? m_removidasCorpo : m_removidasPagina;
    return std::find(removidas.begin(), removidas.end(), linha) != removidas.end();
}
