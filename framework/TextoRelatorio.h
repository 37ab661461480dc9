// Small text services on plain character buffers: report text templates, typed decimal texts
// (Brazilian notation) into money and numbers, trimming and filtering, the CNPJ and CPF check
// digits, and digit texts packed two characters a byte (business-party records).
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <string>

// ---- Report text templates ----
// Expands a template (its first 500 characters) into `saida`, a buffer of `tamanhoSaida`
// bytes: a '*' tag takes the next line of `linhas` ("*n", "*Dma", "*Ma", "* ", "*,", a
// final '*') or one of the argument texts ("*D" 1, "*C" 2, "*GD" 3, "*GC" 4; letters in any
// case); an absent or empty argument leaves its tag as written. An empty template gives the
// line list itself. The result is cut to the buffer, always ended with a NUL.
void ExpandeTextoRelatorio(const char* modelo, const char* linhas, char* saida,
                           std::size_t tamanhoSaida, const char* texto1 = nullptr,
                           const char* texto2 = nullptr, const char* texto3 = nullptr,
                           const char* texto4 = nullptr);

template <std::size_t N>
void ExpandeTextoRelatorio(const char* modelo, const char* linhas, char (&saida)[N],
                           const char* texto1 = nullptr, const char* texto2 = nullptr,
                           const char* texto3 = nullptr, const char* texto4 = nullptr)
{
    ExpandeTextoRelatorio(modelo, linhas, saida, N, texto1, texto2, texto3, texto4);
}

// ---- Decimal texts ----
// A typed amount ("1.234,56", "-0,5", "1234.5") as currency: the rightmost ',' (else the
// leftmost '.') sets the decimals; digits past the fourth decimal are dropped, not rounded.
CY TextoParaCy(const char* texto);
// TextoParaCy and then to a 16-bit number (ties to even); on overflow *valor is left as it was
// and DISP_E_OVERFLOW returned.
HRESULT TextoParaUShort(const char* texto, USHORT* valor);
HRESULT TextoParaDouble(const char* texto, double* valor);

// ---- Trimming and filtering ----
std::string QKRemoveTrailingBlanks(const std::string& texto);   // only the character 0x20
// Copies the digits of `origem` into `destino` (which may be `origem` itself), cut to
// `tamanhoDestino` - 1 digits and ended with a NUL; returns the digits written. Nothing
// written and 0 when either is absent.
int QKDigitsOnly(const char* origem, char* destino, std::size_t tamanhoDestino);
template <std::size_t N>
int QKDigitsOnly(const char* origem, char (&destino)[N])
{
    return QKDigitsOnly(origem, destino, N);
}
char* QKDigitsOnlyInPlace(char* buffer);
std::string QKDigitsOnlyText(const std::string& texto);
char* QKRemoveQuotes(char* buffer);
// NULs from the end of the text to the end of a field of `tamanho` bytes.
void QKPadWithNul(char* buffer, USHORT tamanho);

// ---- Check digits ----
// qual = 2: the second check digit (of the first 13 / 10 characters); any other value: the
// first (of the first 12 / 9 characters). Result 0 to 9.
int QKCheckDigitCNPJ(int qual, const char* digitos);
int QKCheckDigitCPF(int qual, const char* digitos);

// ---- Packed digit texts ----
// 2n characters in n bytes, the first of each pair in the high four bits: digits 0-9, 10 a
// blank or the end of the text, 13 '-', 14 '.', 15 '/' (other characters keep their low
// four bits).
void QKPackDigits(const char* texto, BYTE* bytes, USHORT n);
// Writes 2n characters and a NUL into `texto` (2n + 1 bytes); nibble 10 gives a NUL, so the
// visible text ends at the first blank or end of the packed text.
void QKUnpackDigits(char* texto, const BYTE* bytes, USHORT n);
