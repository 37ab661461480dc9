// Number and date texts of the print engine: a number in one of four forms (Brazilian
// thousands and decimal separators, or fixed point with a chosen separator), zero padding
// with the sign in front, and the Portuguese name of a date's month.
//
// Forms (`nFormato` of a layout item):
//   0  "1.234.567,89"  '.' between groups of three, ',' before the decimals, rounded
//   1  "123456789"     plain digits, no separator, truncated to n decimals
//   2  "1234567.89"    '.' before the decimals, truncated
//   3  "1234567,89"    ',' before the decimals, truncated
// Any other form, or a negative n, leaves the destination as it was. Destinations of the
// number helpers hold TAMANHO_TEXTO_VALOR bytes (at most 51 characters and the NUL).
#pragma once

#include "platform/win/WinTypes.h"

constexpr int TAMANHO_TEXTO_VALOR = 52;
constexpr int TAMANHO_NOME_MES = 10;   // "Fevereiro" and the NUL

void FormataValor(int formato, char* destino, double valor, SHORT decimais, bool zerosEsquerda,
                  USHORT largura);
void FormataValorFloat(int formato, char* destino, float valor, SHORT decimais, bool zerosEsquerda,
                       USHORT largura);

// Form 0.
void FormataMilhar(char* destino, double valor, SHORT decimais, bool zerosEsquerda, USHORT largura);
void FormataMilharFloat(char* destino, float valor, SHORT decimais, bool zerosEsquerda, USHORT largura);

// Forms 1 to 3: separator ' ' (none), '.' or ','. The value is truncated to n decimals; n
// goes from 0 to 18 (beyond, nothing is written).
void FormataFixo(char* destino, double valor, SHORT decimais, char separador, bool zerosEsquerda,
                 USHORT largura);
void FormataFixoFloat(char* destino, float valor, SHORT decimais, char separador, bool zerosEsquerda,
                      USHORT largura);

// The n digits after the point of the value printed with n decimals; empty when it has none.
void DigitosDecimais(char* destino, double valor, SHORT decimais);
void DigitosDecimaisFloat(char* destino, float valor, SHORT decimais);

// v with '.' before each of the last `grupos` groups of three digits ("1.234.567" for 2
// groups; "0.005" for 5 with one group). A negative v is written with '-' before its digits.
void AgrupaMilhar(char* destino, LONGLONG valor, int grupos);

// When the text is shorter than the width (at most 51), '0's in front up to the width; true
// when it padded.
bool PreencheZeros(USHORT largura, char* texto);

// The name of the month of a date text dd/mm/yyyy ("Dezembro", "Janeiro", ...), by its month
// number modulo 12.
void NomeDoMes(const char* data, char* destino);

// A code of up to eight digits followed by its modulo-11 check digit (weights 9 to 2).
LONG DigitoModulo11Longo(DWORD valor);

// Hundredths as a float: 12345 gives 123.45; values below 100 are taken whole (99 gives 99).
void CentesimosParaFloat(USHORT valor, float* resultado);
