// The layout reader's item, condition, option and vertical-line lines (see LayoutADR.cpp).
#include "ZTCPGeradorS/print/LayoutADR.h"
#include "ZTCPGeradorS/print/LayoutADRLeitura.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/LeituraTexto.h"
#include "ZTCPGeradorS/print/LimitesPagina.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Errors.h"
#include "platform/win/Records.h"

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

// Checked for items of code 7 alone, in LeLinhaCampo: the width there becomes the length of a
// string built in memory, so it needs a ceiling.
constexpr std::int32_t MAX_PREENCHIMENTO = 4095; // widest fill line
constexpr std::int32_t CODIGO_PREENCHIMENTO = 7; // fill line
constexpr const char* ACUMULADOR_INVALIDO = "Não é possivel usar este acumulador!";

// Position just after the first '-' at or after `de`, or npos.
std::size_t AposHifen(const std::string& texto, std::size_t de)
{
    // A start past the end finds nothing and gives npos. When the '-' is the last character the
    // result equals the text's size, which still suits substr (empty text) and LeInteiro (0), so
    // callers test it before indexing.
    const std::size_t hifen = texto.find('-', de);
    return hifen == std::string::npos ? std::string::npos : hifen + 1;
}

// A formula written in the layout: D<id>-<kind>[-numbers][-D<decimals>]-<text>.
struct FormulaEscrita {
    // Stays 0 for a kind letter other than 'P' (1) or 'S' (2).
    std::int16_t hTipo = 0;
    std::int16_t hTipoResultado = 0;
    std::int16_t hDecimais = 0;
    std::int16_t hSoma[3]{};
    std::string sTexto;
};

// Walks the value from hyphen to hyphen, with `parte` at the start of the last part taken.
// "D12-S-3-4-5-D2-abc" gives hTipo 2, hSoma 3, 4 and 5, hDecimais 2 and the text "abc";
// "D7-P-2-x*y" gives hTipo 1, hTipoResultado 2 and the text "x*y". Parts that are not reached keep
// 0 or an empty text.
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
            formula.hTipoResultado = static_cast<std::int16_t>(layoutadr::LeInteiro(valor, numero));
            parte = numero;
        }
    } else if (tipo == 'S') {
        formula.hTipo = 2;
        // Takes up to three parts by position. Each is read by its leading digits, so a part
        // without digits counts as 0 and is still consumed.
        for (std::int16_t& soma : formula.hSoma) {
            const std::size_t numero = AposHifen(valor, parte);
            if (numero == std::string::npos)
                break;
            soma = static_cast<std::int16_t>(layoutadr::LeInteiro(valor, numero));
            parte = numero;
        }
    }
    // `parte` moves on just when the next part begins with a capital 'D'; otherwise the search
    // below finds the same hyphen again and takes that part as the text.
    const std::size_t seguinte = AposHifen(valor, parte);
    if (seguinte != std::string::npos && seguinte < valor.size() && valor[seguinte] == 'D') {
        formula.hDecimais = static_cast<std::int16_t>(layoutadr::LeInteiro(valor, seguinte + 1));
        parte = seguinte;
    }
    const std::size_t texto = AposHifen(valor, parte);
    // Runs to the end of the value, so hyphens inside the formula, as in "a-b", are kept.
    if (texto != std::string::npos)
        formula.sTexto = valor.substr(texto);
    return formula;
}

}   // namespace

// ---- Items ----

// One "C" line, 28 values. The separators up to the one after value 24 are required;
// values 25 to 28 may be left off the end of the line.
bool CLayoutADR::LeLinhaCampo()
{
    // Steps from the line's key to what follows it. The table's room is checked before any value
    // is read, and the item is built in a local, so a refused line leaves no half-filled entry
    // behind.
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
    // The first letter decides, in either case. Another letter records the layout error but still
    // returns true, so the reading goes on with left alignment, whereas a false from a reader such
    // as `tamanho` ends the line at once.
    const auto alinhamento = [&](const std::string& valor) {
        switch (layoutadr::Minuscula(static_cast<unsigned char>(valor.empty() ? '\0' : valor[0]))) {
        case 'e': campo.cAlinhamento = layoutadr::ESQUERDA; break;
        case 'c': campo.cAlinhamento = layoutadr::CENTRO; break;
        case 'd': campo.cAlinhamento = layoutadr::DIREITA; break;
        default: campo.cAlinhamento = layoutadr::ESQUERDA; ErroLayout(); break;
        }
        return true;
    };
    // Depends on nCodigo, which is value 1 and so already read when value 11 arrives.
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

    // The chain stops at the first failure, and each call works on the token that the previous one
    // left, so the order written here is the order of the values in the line. Line and column may
    // be negative, down to -2000.
    if (!Separador() || !Numero(true, campo.nCodigo) || !Separador() || !Valor(true, nome) || !Separador() ||
        !Texto(false, campo.sTitulo) || !Separador() || !Numero(true, campo.nFaixa) || !Separador() ||
        !NumeroLimitado(true, campo.nLinha, -MAX_LINHAS_PAGINA, MAX_LINHAS_PAGINA) || !Separador() ||
        !NumeroLimitado(false, campo.nColuna, -MAX_COLUNAS_PAGINA, MAX_COLUNAS_PAGINA) || !Separador() ||
        !Numero(true, campo.nTipo))
        return false;
    // Runs once per item, because for code 8 every lookup hands out another counter cell. It
    // overwrites the nTipo just read, except for codes 1 and 7; a requested text still needs the
    // written type later, in DefineTipoCampo.
    if (!BuscaValor(campo))
        return false;
    if (!Separador() || !Valor(false, alinhamento) || !Separador() || !Numero(false, campo.nFormato) ||
        !Separador() || !Numero(false, campo.nDecimais) || !Separador() || !Valor(false, tamanho) ||
        !Separador() || !Numero(false, campo.nInicio) || !Separador() || !Numero(false, campo.nFim))
        return false;
    // Values 14 to 22 in file order: moving a flag in this list changes which value of the line
    // fills it.
    for (std::uint8_t* flag : {&campo.lQuebraTexto, &campo.lTotalGeral, &campo.lTotalQuebra, &campo.lSuprimeZero,
                               &campo.lBrancoZero, &campo.lSemNegativo, &campo.lZerosEsquerda,
                               &campo.lZeraAposImprimir, &campo.lOculto})
        if (!Separador() || !Flag(false, *flag))
            return false;
    if (!Separador() || !Valor(false, preenchimento) || !Separador() ||
        !Valor(false, [&](const std::string& valor) { return LeTextoCampo(campo, valor); }))
        return false;

    // The item's own value: a literal or requested text, or the text of a fill line.
    if (campo.nCodigo == layoutadr::CODIGO_ITEM_TEXTO) {
        // Comes after value 24 because LeTextoCampo sets both lTextoFixo and the text. pValor gets
        // a heap copy and not the address of sTexto: the item is moved into the table later, which
        // would leave an address inside this local dangling.
        if (campo.lTextoFixo) {
            campo.nTipo = TV_TEXTO;
            layoutadr::DefineTextoProprio(campo, campo.sTexto);
        } else {
            DefineTipoCampo(campo);
        }
    } else if (campo.nCodigo == CODIGO_PREENCHIMENTO) {
        // A width of 5 with '-' gives "-----"; a negative width gives an empty text.
        layoutadr::DefineTextoProprio(campo, std::string(static_cast<std::size_t>(std::max(campo.nTamanho, 0)),
                                              campo.cPreenchimento));
        campo.nTipo = TV_TEXTO;
        campo.nFim = campo.nTamanho;
        campo.cPosse = 'C';
    }
    // Total cells: zeroed, and one size for every type (CelulaCampo), so the item's type
    // need not be known to make them.
    if (campo.lTotalGeral) {
        // cPosse holds a single letter. 'C', set above for fill lines and requested texts, is not
        // replaced here; otherwise 'Q' takes the place of 'G' when both totals are on.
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
    // Each optional value is looked for inside the previous one's separator test, so value 28 can
    // be reached just when the separators of 26 and 27 are there. A line that stops after value 25
    // goes straight to the end-of-line check.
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
    // The table is touched after the end of the line is confirmed, so surplus values refuse the
    // whole item.
    if (!FimDeLinha())
        return false;
    AdicionaCampo(std::move(campo));
    return true;
}

// After value 7: a variable's address and type, unless the item is a text or a fill line
// (their values come later). The type written in the file is replaced.
bool CLayoutADR::BuscaValor(DEF_CAMPO_RELATORIO& campo)
{
    if (campo.nCodigo == layoutadr::CODIGO_ITEM_TEXTO || campo.nCodigo == CODIGO_PREENCHIMENTO)
        return true;
    ReferenciaVariavel referencia;
    if (!m_memorias.BuscaVariavel(static_cast<CodigoVariavel>(campo.nCodigo), referencia)) {
        ErroVariavelLayout();
        return false;
    }
    // The item keeps an address inside m_memorias, not a copy of the value, so it shows what was
    // stored there last and must not outlive m_memorias. Code 5 comes back as TV_FORMULA with a
    // null address.
    campo.pValor = referencia.endereco;
    campo.nTipo = referencia.tipo;
    return true;
}

// Value 24: "f<id>-<text>" a literal text; "s<id>-<dialog>-<tab>" followed by up to three
// double-quoted texts (label, text, fixed content) a text that the client may supply.
bool CLayoutADR::LeTextoCampo(DEF_CAMPO_RELATORIO& campo, const std::string& valor)
{
    // Strictly less, to leave one byte for the terminator.
    const auto cabe = [](const std::string& texto) { return texto.size() < sizeof DEF_CAMPO_RELATORIO::sTexto; };
    const char forma = valor.empty() ? '\0' : valor[0];
    // Lower case is required here, unlike the letters of the alignment and the formula. "f12-Total
    // - geral" gives nIdTexto 12 and the text "Total - geral"; with no hyphen the text is empty.
    if (forma == 'f') {
        campo.lTextoFixo = 1;
        campo.nIdTexto = layoutadr::LeInteiro(valor, 1);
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
    campo.nIdTexto = layoutadr::LeInteiro(valor, 1);
    // For s5-2-30"A""B""C" this finds 2 as the dialog and 30 as the tab, since LeInteiro stops at
    // the first character that is not a digit; A, B and C then go to sLabel, sTexto and
    // sConteudoFixo.
    const std::size_t dialogo = AposHifen(valor, 1);
    const std::size_t tabulacao = dialogo == std::string::npos ? dialogo : AposHifen(valor, dialogo);
    if (tabulacao == std::string::npos) {
        ErroLayout();
        return false;
    }
    campo.nDialogo = layoutadr::LeInteiro(valor, dialogo);
    campo.nTabulacao = layoutadr::LeInteiro(valor, tabulacao);
    std::size_t de = tabulacao;
    // Filled in order, so a later text needs the earlier pairs of quotes, even if empty. The loop
    // sees bare pointers and sizes every copy by sTexto, so sLabel and sConteudoFixo must be no
    // smaller than that field.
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
        // Resumes past the closing quote, which would otherwise be taken as the next opening one.
        de = fecha + 1;
    }
    // After the loop, so that the client's text replaces the layout's second quoted text, and
    // before LeLinhaCampo converts sTexto to the item's value.
    BuscaTextoSolicitado(campo);
    return true;
}

// The client's text for the item's nIdTexto, when it gave one.
void CLayoutADR::BuscaTextoSolicitado(DEF_CAMPO_RELATORIO& campo) const
{
    // The first entry with the same id wins; with none, the layout's own text stays. The length is
    // bounded by the field's size, so a client text that fills its field without a terminator is
    // still read within it.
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
    // Gives the item a heap cell, points pValor at it and sets the final type. The cell stays
    // where it is when the item is moved, so pValor remains valid.
    const auto celula = [&campo](TipoVariavel tipo) -> CelulaCampo& {
        campo.pCelulaValor = std::make_unique<CelulaCampo>();
        campo.pValor = campo.pCelulaValor.get();
        campo.nTipo = tipo;
        return *campo.pCelulaValor;
    };
    // The cases are the layout's own type numbers, which are replaced by TV_ values. Type 3 with
    // the text "0123" stores the decimal number 123 as TV_INTEIRO32.
    switch (campo.nTipo) {
    case 0:
        layoutadr::DefineTextoProprio(campo, campo.sTexto);
        campo.nTipo = TV_CARACTER;
        break;
    case 1: celula(TV_DMA).w = TextoParaDia(campo.sTexto); break;
    case 2: celula(TV_MA).w = TextoParaCompetencia(campo.sTexto); break;
    case 3: celula(TV_INTEIRO32).n = layoutadr::LeInteiro(campo.sTexto); break;
    case 5: celula(TV_DOUBLE).d = std::strtod(campo.sTexto, nullptr); break;
    default:
        // Type 4 is a text; a type outside 0 to 5 has no form of its own and prints as
        // its text too, so the item never lacks a value.
        layoutadr::DefineTextoProprio(campo, campo.sTexto);
        campo.nTipo = TV_TEXTO;
        break;
    }
    // Set for every type, so that the total flags handled next in LeLinhaCampo leave the letter
    // alone.
    campo.cPosse = 'C';
}

// Value 25: "C<id>[-<code>]" a formula of the formula store; "D<id>-<parts>" a formula
// written in the layout.
bool CLayoutADR::LeFormulaCampo(DEF_CAMPO_RELATORIO& campo, const std::string& valor)
{
    const char forma = layoutadr::Minuscula(static_cast<unsigned char>(valor.empty() ? '\0' : valor[0]));
    if (forma == 'c') {
        campo.lFormulaCadastrada = 1;
        campo.nIdFormula = layoutadr::LeInteiro(valor, 1);
        // The search starts at 2, past the first character of the id, so a '-' there is a sign:
        // "C-1-5" gives id -1 and code 5. "C12" has no code and gets 0.
        const std::size_t codigo = valor.size() > 2 ? AposHifen(valor, 2) : std::string::npos;
        campo.nCodigoFormula = codigo == std::string::npos ? 0 : layoutadr::LeInteiro(valor, codigo);
        return true;
    }
    if (forma != 'd') {
        ErroLayout();
        return false;
    }
    campo.lFormulaCadastrada = 0;
    campo.nIdFormula = layoutadr::LeInteiro(valor, 1);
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
    // Nine characters hold at most 999999999, which fits 32 bits, so no part reaches the limits in
    // LeInteiro.
    constexpr std::size_t MAX_PARTE = 9;
    primeiro = 0;
    segundo = 0;
    const std::size_t hifen = valor.find('-');
    // Returns true with 0-0 in place, so the line goes on being read and LeAcumulador sees
    // operation 0, meaning no accumulator.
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
    // Both parts are converted to locals first, so that half a pair is never stored: "2-x" leaves
    // 0-0, while "2-5001" gives operation 2 on code 5001.
    std::int32_t a = 0;
    std::int32_t b = 0;
    if (!layoutadr::EhNumero(antes, a) || !layoutadr::EhNumero(depois, b)) {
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
    // Codes 5001 to 6024 and 10001 to 11024 resolve once CMemorias::AlocaAcumuladores has run, so
    // a layout that uses them must be read after it.
    if (!m_memorias.BuscaVariavel(static_cast<CodigoVariavel>(campo.nCodigoAcumulador), referencia)) {
        ErroVariavelLayout();
        return false;
    }
    // The cast below is valid for a double alone, hence the refusal. Line number and message are
    // set by hand here because the variable exists and ErroVariavelLayout does not describe the
    // case.
    if (referencia.tipo != TV_DOUBLE) {
        m_nLinhaErro = m_leitor.nLinha;
        qk::CopyFixedText(m_memorias.sMsgErro, ACUMULADOR_INVALIDO);
        return false;
    }
    campo.pAcumulador = static_cast<double*>(referencia.endereco);
    return true;
}

// For codes that name a variable: BuscaValor fills address and type, but passes codes 1 and 7
// through without a value. On false nothing was added.
bool CLayoutADR::AdicionaCampoVariavel(CodigoVariavel codigo, std::int32_t faixa, std::int32_t linha,
                                         std::int32_t coluna, std::int32_t tamanho, std::uint8_t alinhamento,
                                         std::int32_t formato)
{
    DEF_CAMPO_RELATORIO campo = layoutadr::CampoCabecalho(codigo, faixa, linha, coluna, tamanho, alinhamento);
    campo.nFormato = formato;
    if (!BuscaValor(campo))
        return false;
    AdicionaCampo(std::move(campo));
    return true;
}

// The item is moved, so the caller's object must not be used afterwards; its text and cells are on
// the heap and keep the addresses that pValor holds.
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
    // References to the fields of one side of the condition, so that a single reader serves both.
    // They point into the local `condicao` and lose their use once it is moved into the table.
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
            const char forma = layoutadr::Minuscula(static_cast<unsigned char>(valor.empty() ? '\0' : valor[0]));
            if (forma == 'c') {
                // Reads the code alone; the formula's id is a separate value of the line,
                // nIdFormula1 or nIdFormula2.
                operando.nCodigoFormula = layoutadr::LeInteiro(valor, 1);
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
    // Values 5 to 9. Value 10 is the first formula, 11 to 16 follow in the second list, and 17 is
    // the second formula.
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
    // Saved first, because ProximoToken replaces nToken with the next token.
    const TokenLayout chave = m_leitor.nToken;
    ProximoToken();
    std::string valor;
    switch (chave) {
    case TokenLayout::OpcaoV:
        // The values go to a scratch string that is dropped, but are still read one by one so that
        // a malformed line is refused.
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
    // One line with the map flag turns it on for the whole reader; a later line without it does
    // not turn it off.
    if (linha.lMapa)
        m_leitor.lMapa = 1;
    m_tabelas->linhasVerticais.push_back(std::move(linha));
    return true;
}
