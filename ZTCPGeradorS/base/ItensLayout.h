// The layout item types: the tables of a layout file (the layout items, the print conditions
// and the vertical-line definitions) as the layout reader (print/LayoutADR) builds them and the
// print engine interprets them; the data layer reads the items' variable codes. In-memory
// records, held by the request object from the read until the run ends.
//
// Texts without a fixed width are std::string (empty when the layout gives none). What an
// item owns (a value cell or text, its total cells) sits on the heap behind a unique_ptr,
// so the addresses that pValor and the total pointers hold stay good while a table grows.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

// A value or total cell of an item: zeroed, eight bytes, aligned for every numeric type.
// The engine reads and writes the member that the item's type names. Every cell has room
// for a double, so the totals of a formula item, kept by the type of the formula's result,
// always fit.
union CelulaCampo {
    std::int16_t h;    // types 0 and 1
    WORD w;            // 8 and 9 (day and month numbers), 17
    std::int32_t n;    // 2 to 5
    float f;           // 7
    double d;          // 6, and the totals of currency items (16)
    std::int64_t l;    // 13
};
static_assert(sizeof(CelulaCampo) == 8);

// Layout item: one per "C" line and per item of the standard page header.
struct DEF_CAMPO_RELATORIO {
    std::int32_t nCodigo = 0;             // CodigoVariavel of the value; 1 literal or requested text; 7 fill line
    std::string sNome;                    // name of the item
    std::string sTitulo;                  // column caption; empty when none
    std::int32_t nFaixa = 0;              // band: 0 page header, 100 page footer, others body bands
    std::int32_t nLinha = 0;              // line within the band, from 1
    std::int32_t nColuna = 0;             // first column, from 1
    std::int32_t nTipo = 0;               // TipoVariavel of the value
    std::uint8_t cAlinhamento = 0;        // 0 left, 1 centre, 2 right
    std::int32_t nFormato = 0;            // format style
    std::int32_t nDecimais = 0;           // decimals (used as a 16-bit number)
    std::int32_t nTamanho = 0;            // width in characters
    std::int32_t nInicio = 0;             // first character of the value's text printed, from 1
    std::int32_t nFim = 0;                // last character of the value's text printed
    std::int32_t nOperacaoAcumulador = 0; // 0 none, 1 store, 2 add, 3 subtract, 4 multiply, 5 divide
    std::int32_t nCodigoAcumulador = 0;   // variable code of the accumulator
    std::uint8_t lQuebraTexto = 0;        // a text longer than the width continues on the next lines
    std::uint8_t lTotalGeral = 0;         // the item keeps a grand-total cell
    std::uint8_t lTotalQuebra = 0;        // the item keeps a break-total cell
    std::uint8_t lSuprimeZero = 0;        // nothing is printed for a zero value
    std::uint8_t lBrancoZero = 0;         // an empty text is printed for a zero value
    std::uint8_t lSemNegativo = 0;        // a negative value is set to 0 before printing
    std::uint8_t lZerosEsquerda = 0;      // numbers are filled with '0' to the width
    std::uint8_t lZeraAposImprimir = 0;   // the value is set to 0 after printing
    std::uint8_t lOculto = 0;             // the item is never printed
    std::uint8_t lAjustaLinha = 0;        // the item moves up with lines removed by mode-1 conditions
    char cPreenchimento = 0;              // fill character of a fill line
    std::int32_t lTextoFixo = 0;          // 1 literal text ("f" form), 0 requested text ("s" form)
    std::int32_t nIdTexto = 0;            // identifier of the text
    char sTexto[256]{};                   // the text
    char sLabel[256]{};                   // label of a requested text
    char sConteudoFixo[256]{};            // fixed content of a requested text
    std::int32_t nDialogo = 0;            // dialog number of a requested text
    std::int32_t nTabulacao = 0;          // tab order of a requested text
    std::int32_t nIdFormula = 0;          // identifies the item's formula inside the layout
    std::uint8_t lFormulaCadastrada = 0;  // 1 formula of the formula store, 0 written in the layout
    std::int32_t nCodigoFormula = 0;      // code of the stored formula (used as a 16-bit number)
    std::string sFormula;                 // formula text written in the layout; empty when none
    std::int16_t hTipoFormula = 0;        // kind of the written formula: 0 ('C'), 1 ('P'), 2 ('S')
    std::int16_t hTipoResultado = 0;      // the number given with 'P'
    std::int16_t hDecimaisFormula = 0;    // the number given after "D"
    std::int16_t hSoma1 = 0;              // the three numbers given with 'S'
    std::int16_t hSoma2 = 0;
    std::int16_t hSoma3 = 0;
    std::int32_t nContador = 0;           // identifier of a counter item
    void* pValor = nullptr;               // the value: into CMemorias, or the item's own cell or text
    std::unique_ptr<CelulaCampo> pTotalGeral;    // grand-total cell, or null
    std::unique_ptr<CelulaCampo> pTotalQuebra;   // break-total cell, or null
    double* pAcumulador = nullptr;        // the accumulator variable in CMemorias, or null
    char cPosse = 0;                      // 'C' the item owns pValor; 'G'/'Q' it owns a total cell; else 0

    // What pValor reaches when the value is the item's own (cPosse 'C', or a literal
    // text): a cell or a NUL-terminated text. Null otherwise; pValor may point elsewhere.
    std::unique_ptr<CelulaCampo> pCelulaValor;
    std::unique_ptr<char[]> pTextoValor;
};

// Print condition: one per "*l" line.
struct DEF_CONDICAO_RELATORIO {
    char sNome[50]{};                     // name
    std::uint16_t hFaixa = 0;             // band the condition belongs to
    std::uint16_t hLinha = 0;             // line of the band; 0 the whole band
    std::uint16_t hModo = 0;              // effect when true: 0, 1 or 2
    std::int32_t nOrigem1 = 0;            // first operand: 0 an item, 1 a stored formula, 2 a written formula
    std::int32_t nCodigo1 = 0;            // nCodigo of the operand item
    std::int32_t nIdFormula1 = 0;         // nIdFormula of the operand item when nCodigo1 is 5
    std::int32_t nIdTexto1 = 0;           // nIdTexto of the operand item when nCodigo1 is 1
    std::int32_t nContador1 = 0;          // nContador of the operand item when nCodigo1 is 8
    std::int32_t nCodigoFormula1 = 0;     // stored formula code of the first operand
    std::string sFormula1;                // written formula of the first operand; empty when none
    std::int16_t hTipoFormula1 = 0;       // its kind, 'P' number and decimals
    std::int16_t hTipoResultado1 = 0;
    std::int16_t hDecimais1 = 0;
    std::int16_t hSoma1_1 = 0;            // its 'S' numbers
    std::int16_t hSoma1_2 = 0;
    std::int16_t hSoma1_3 = 0;
    std::int32_t nOperador = 0;           // comparison, 0 to 5
    std::int32_t nOrigem2 = 0;            // second operand: 0 item, 1 stored formula, 2 written formula, 3 sValor
    std::int32_t nCodigo2 = 0;
    std::int32_t nIdFormula2 = 0;
    std::int32_t nIdTexto2 = 0;
    std::int32_t nContador2 = 0;
    std::int32_t nCodigoFormula2 = 0;
    std::string sFormula2;
    std::int16_t hTipoFormula2 = 0;
    std::int16_t hTipoResultado2 = 0;
    std::int16_t hDecimais2 = 0;
    std::int16_t hSoma2_1 = 0;
    std::int16_t hSoma2_2 = 0;
    std::int16_t hSoma2_3 = 0;
    char sValor[50]{};                    // constant of the second operand; the engine also writes
                                          // the second operand's value here as text
    std::uint8_t lAvaliada = 0;           // evaluated during the current band print
    std::uint8_t lResultado = 0;          // result of that evaluation
};

// Vertical-line definition: one per "*s" line.
struct DEF_LINHA_VERTICAL {
    char sNome[50]{};                     // name
    std::uint16_t hFaixa = 0;             // band
    std::uint8_t lTodasLinhas = 0;        // on every line that the band printed
    char sLinhas[50]{};                   // otherwise the band lines, numbers joined by '-'
    std::uint8_t lMapa = 0;               // each drawn line also goes to the map file
    char cCaracter = 0;                   // the character drawn
    char sColunas[101]{};                 // the columns, numbers joined by '-'
};
