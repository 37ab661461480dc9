// Small free functions of the framework: a file opened by a one-letter mode and its size,
// a number laid into a mask, the digits of a text as a number, growing a raw array, the
// modulo-11 check digit of a code, seconds of the day and their text, a text split into
// three lines, and the hook the report classes call after loading each record.
//
// Failures are reported with the framework's codes (2: the file could not be opened; 12:
// its size could not be read) and the system's error number (a Win32 error code).
#pragma once

#include "platform/win/WinTypes.h"

constexpr WORD CODIGO_ERRO_ABERTURA = 2;
constexpr WORD CODIGO_ERRO_TAMANHO = 12;
constexpr DWORD TAMANHO_ARQUIVO_INVALIDO = 0xFFFFFFFFu;   // the size result -1

// Opens folder + name (joined as given) for reading and writing, shared. Modes: 'A' only an
// existing file; 'T' truncated, created when missing; 'D' as 'T' and deleted when closed
// (here: its name is removed at once, the open descriptor stays usable); any other
// character opens or creates. The handle is a file descriptor the caller closes (-1 when
// the file was not opened).
bool AbreArquivoModo(WORD* codigo, DWORD* erroSistema, int* arquivo, const char* pasta,
                     const char* nome, char modo);

// The file's size (its low 32 bits); on failure code 12, the error number and
// TAMANHO_ARQUIVO_INVALIDO.
DWORD TamanhoArquivo(WORD* codigo, DWORD* erroSistema, int arquivo);

// The value's decimal text laid into a mask: each '.' of the mask puts a '.' before the
// next digit. Output: at most TAMANHO_TEXTO_MASCARA - 1 characters and the NUL.
constexpr int TAMANHO_TEXTO_MASCARA = 48;
char* FormataComMascara(char* saida, LONGLONG valor, const char* mascara);

// The digits of a text (every other character dropped) as a number; no digits give 0.
LONGLONG LeNumeroDigitos(const char* texto);

// Grows a raw array (allocated with malloc, freed with free) by `acrescimo` zeroed
// elements. False, and nothing changed, when the count would pass 65535 or memory is out.
bool AumentaVetor(void** vetor, WORD tamanhoElemento, WORD acrescimo, WORD* quantidade);

// The first five digits of the code followed by their modulo-11 check digit.
LONG DigitoModulo11(LONG valor);

// Seconds since local midnight by the platform clock.
LONG SegundosDoDia();

// "HH:mm:ss" into a buffer of TAMANHO_TEXTO_HORA bytes; returns the characters written with
// the NUL (9), or 0 with an empty text when the time is not one of a day.
constexpr int TAMANHO_TEXTO_HORA = 10;
int SegundosParaTexto(LONG segundos, char* texto);

// "hh:mm:ss" to seconds; also stored in *segundos when given.
LONG TextoParaSegundos(const char* texto, LONG* segundos);

// Splits a text at its line feeds: first line, second line, and all the rest joined.
// Carriage returns are dropped. Each buffer has TAMANHO_LINHA_SEPARADA bytes.
constexpr int TAMANHO_LINHA_SEPARADA = 255;
void SeparaLinhas(const char* texto, char* linha1, char* linha2, char* linha3);

// Called by the report classes after loading each record; does nothing.
void TraceRegistro(const void* registro);

