// An integer written out in Portuguese words, as on a cheque: "um mil e duzentos e trinta e
// quatro", "dois milhões e quinhentos mil". The groups of three digits join with " e " the way
// the reports have always printed them ("um mil", not "mil").
#pragma once

#include "platform/win/WinTypes.h"

// Destination of ValorPorExtenso and DezenaPorExtenso: the longest text of a 64-bit value fits.
constexpr int TAMANHO_TEXTO_EXTENSO = 512;

// Group kinds of DezenaPorExtenso: the suffix after the group's words.
constexpr int EXTENSO_UNIDADES = 0;   // none
constexpr int EXTENSO_MIL = 1;        // " mil"
constexpr int EXTENSO_MILHOES = 2;    // " milhão" / " milhões"
constexpr int EXTENSO_BILHOES = 3;    // and so on by thousands, up to the quintillions

// v in words; 0 gives the empty text. Beyond nine digits the groups go on with bilhão,
// trilhão, quatrilhão and quintilhão; a negative value is "menos " and the words of its
// magnitude.
void ValorPorExtenso(LONGLONG valor, char* destino);

// The words of the tens and units of one group of the digit text `digitos` (its `quantidade`
// digits), the group's units digit being at `posicao` counted from the right (1, 4, 7, ...),
// followed by the suffix of `tipoGrupo`; empty when both digits are 0. `caractere` and
// `digito` are the caller's scratch and are not used.
void DezenaPorExtenso(const char* digitos, int posicao, int tipoGrupo, char* destino, int quantidade,
                      char* caractere, int* digito);
