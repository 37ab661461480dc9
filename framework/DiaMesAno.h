// Day numbers (Dma) and month numbers (Ma, competência).
//
// Day number: days of the proleptic Gregorian calendar with 1 January 1848 = 2 (0 = no
// date); the OLE date serial plus 18993. Compact form: unsigned 16 bits, meaningful from
// 28856 (1 January 1927) to 65380 (31 December 2026).
// Month number: 12 * (year - 1848) + month (0 = no month); compact window 949..2148.
// Two-digit years: 00..26 are 2000..2026, 27..99 are 1927..1999.
//
// Two sets of functions exist side by side, both used: the program's own (DiaDeDiaMesAno,
// DiaParaTexto, CompetenciaDeMesAno, ...) and the framework's compact ones (DmaDeDiaMesAno,
// DmaParaDiaMesAno, MaDeMesAno, ...). Inside the window they agree; at the edges they differ:
// the compact ones read only the last two digits of a year, so they wrap around the window;
// the program's ones place a four-digit year outside the window on the full scale, held to
// 1 (before 1848) .. 65535 (after 4 June 2027) for days and 1 .. 65535 for months, and
// print a day or month number outside the window as its full-scale date.
// A month outside 1..12 gives no day (0). Texts are always of their fixed width: a field
// that does not fit prints as the nearest value that does.
#pragma once

#include "platform/win/WinTypes.h"

// ---- Program-side functions ----
WORD DiaDeDiaMesAno(int dia, int mes, int ano);           // year with two or four digits
WORD TextoParaDia(const char* texto);                      // "dd/mm/yyyy"
char* DiaParaTexto(const WORD* dia, char* texto);          // texto: 11 characters
WORD DiaDeHoje();
WORD DmaDeHoje();
WORD CompetenciaDeMesAno(int mes, int ano);               // year with two or four digits
WORD TextoParaCompetencia(const char* texto);              // "mm/yyyy"
char* CompetenciaParaTexto(const WORD* competencia, char* texto);   // texto: 8 characters
WORD DiaParaMes(const WORD* dia);
int DiasNoMes(const WORD* competencia);
WORD DiaParaCompetencia(const WORD* dia);
WORD DiaDoMesEmDma(int dia, const WORD* competencia);
char* TextoDma(const WORD* dma, char* texto);              // "dd/mm/yy"
char* TextoDmaValor(WORD dma, char* texto);
char* TextoMa(const WORD* ma, char* texto);                // "mm/yy"
char* TextoMaValor(WORD ma, char* texto);

// ---- Framework compact functions (every output pointer may be null) ----
WORD MaDeMesAno(int mes, int ano);
WORD DmaDeDiaMesAno(int dia, int mes, int ano);
int MaParaMesAno(WORD ma, int* mes, int* ano);             // returns the four-digit year
int DmaParaDiaMesAno(WORD dma, int* dia, int* mes, int* ano);   // returns the four-digit year
char* FormataMesAno(int mes, int ano, char* texto, bool seculo);
char* FormataDiaMesAno(int dia, int mes, int ano, char* texto, bool seculo);
int TextoParaMesAno(const char* texto, int* mes, int* ano);   // returns the year
int TextoParaDiaMesAno(const char* texto, int* dia, int* mes, int* ano);   // returns the year
WORD DmaParaMa(WORD dma);
WORD MaParaDma(int dia, WORD ma);
WORD TextoParaMa(const char* texto);
WORD TextoParaDma(const char* texto);
char* MaParaTexto(WORD ma, char* texto, bool seculo);
char* DmaParaTexto(WORD dma, char* texto, bool seculo);

// ---- Old 16-bit scale: day 1 = 1 January 1850 ----
WORD TextoParaMaBase1850(const char* texto);
WORD DmaBase1850DeDiaMesAno(int dia, int mes, int ano);
WORD TextoParaDmaBase1850(const char* texto);
