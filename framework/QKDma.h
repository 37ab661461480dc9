// CQKDma: a date as its day number on the full scale, days of the proleptic Gregorian
// calendar with 1 January 1848 = 2 and 31 December 4717 = 1048247 (0 = no date); the OLE
// date serial plus 18993. Held in 32 bits, so that records can carry it as it is.
//
// Also here: the date texts by format code (MontaTextoDma, MontaTextoMa) and the reader of
// typed dates (LeDataTexto, LeMesAnoTexto) that CQKDma and CQKMa share.
#pragma once

#include "framework/QKMa.h"
#include "framework/QKString.h"
#include "platform/win/OleDateTime.h"
#include "platform/win/WinTypes.h"

#include <type_traits>

// Format codes of the date and month texts; '/' stands for the caller's separator. With the
// four-digit flag, the two-digit year of codes 0, 2, 4, 6 and 8 prints with four digits when
// the month is not 0 and the year lies outside 1927 to 2026 (where two digits say it all).
enum FormatoData {
    FormatoDDMMAA = 0,     // dd/mm/yy
    FormatoDDMMAAAA = 1,   // dd/mm/yyyy
    FormatoMMDDAA = 2,     // mm/dd/yy
    FormatoMMDDAAAA = 3,   // mm/dd/yyyy
    FormatoAAMMDD = 4,     // yy/mm/dd
    FormatoAAAAMMDD = 5,   // yyyy/mm/dd
    FormatoMMAA = 6,       // mm/yy
    FormatoMMAAAA = 7,     // mm/yyyy
    FormatoAAMM = 8,       // yy/mm
    FormatoAAAAMM = 9,     // yyyy/mm
};

// Units of CQKDma::SomaPeriodo.
enum UnidadePeriodo {
    PeriodoAnos = 1,
    PeriodoMeses = 2,     // the fraction counts 30 days a month
    PeriodoSemanas = 3,
    PeriodoDias = 4,
    PeriodoHoras = 5,
};

class CQKDma {
public:
    static constexpr LONG MINIMO = 2;          // 1 January 1848
    static constexpr LONG MAXIMO = 1048247;    // 31 December 4717
    static constexpr WORD PRIMEIRO_COMPACTO = 28856;   // 1 January 1927
    static constexpr WORD ULTIMO_COMPACTO = 65380;     // 31 December 2026
    static const CQKDma DmaMinimo;
    static const CQKDma DmaMaximo;

    constexpr CQKDma() noexcept = default;
    CQKDma(const CQKDma&) = default;
    CQKDma& operator=(const CQKDma&) = default;

    // A year of two digits goes through the pivot (00-26: 2000s, 27-99: 1900s); the day is
    // clamped to the month's length (29 February of a common year becomes the 28th). No
    // day, a month outside 1 to 12 or a year outside 1848 to 4717 empties the value.
    void DefineData(int dia, int mes, int ano);
    // Day, month and four-digit year; 0, 0, 0 when the value is not valid.
    void ObtemData(int& dia, int& mes, int& ano) const;

    bool DefineValor(LONG dma);   // 0 and 2 to 1048247; anything else empties and gives false
    LONG Valor() const { return m_lDma; }
    void Valor(LONG& dma) const { dma = m_lDma; }

    // The compact 16-bit form: meaningful from 1 January 1927 to 31 December 2026; any
    // other number empties the value.
    void DefineCompacta(WORD dma);
    WORD Compacta() const { return static_cast<WORD>(m_lDma); }
    // The old 16-bit scale: 1 = 1 January 1850, every fourth year a leap year, so it has a
    // 29 February 1900, which becomes the 28th.
    void DefineBase1850(WORD dma);

    CQKMa Ma() const;
    void DefineDeMa(const CQKMa& ma, int dia);

    // Midnight of the day. An empty value gives the default date-time; true when the
    // date-time is valid.
    bool ParaDataHora(COleDateTime& dataHora) const;

    char* Formata(char* texto, int tamanho, int codigo, char separador = '/', bool quatroDigitos = false) const;
    CQKString Texto(int codigo, char separador = '/') const;
    // Reads "dd/mm/yyyy" (see LeDataTexto); a text that is not a date empties the value and
    // gives false.
    bool LeTexto(const char* texto);

    int DiaDaSemana() const;   // 1 Sunday to 7 Saturday; 0 when not valid
    // The weekday's name ("Segunda-feira"), or its first three letters; the buffer is
    // cleared first and stays empty when the value is not valid.
    char* NomeDiaSemana(char* texto, int tamanho, bool abreviado) const;
    CQKString NomeDiaSemana(bool abreviado) const;

    static CQKDma Hoje();
    void DefineHoje();   // today by the framework's clock
    // The local calendar day of a time value (seconds since 1 January 1970 UTC); 0 and
    // times before 1970 empty the value.
    void DefineTempo(LONG tempo);

    int Dia() const;
    int Mes() const;
    int Ano(bool quatroDigitos = true) const;   // without four digits: the year modulo 100
    // Replace one part and set the date again (so the day is clamped to the month and a
    // two-digit year goes through the pivot).
    void DefineDia(int dia);
    void DefineMes(int mes);
    void DefineAno(int ano);

    void PrimeiroDiaDoMes();
    void UltimoDiaDoMes();
    CQKDma PrimeiroDia() const;
    CQKDma UltimoDia() const;

    // Calendar arithmetic. A result outside the scale empties the value, and an empty value
    // stays empty. Months and years keep the day, clamped to the new month's length
    // (31/01/2024 + 1 month = 29/02/2024; 29/02/2024 + 1 year = 28/02/2025).
    void SomaDias(LONG dias);
    void SomaMeses(SHORT meses);
    void SomaAnos(int anos);
    void SomaAnos(CY anos);     // whole years, then the fraction as months (truncated)
    void SomaHoras(LONG horas);   // whole days of the hours, truncated toward zero
    void SomaHoras(CY horas);
    // An amount of a UnidadePeriodo. Months: the fraction counts 30 days; weeks and days:
    // their whole days. Any other unit adds nothing.
    void SomaPeriodo(CY quantidade, int unidade);

    bool Valido() const { return m_lDma >= MINIMO && m_lDma <= MAXIMO; }
    bool Vazio() const { return m_lDma == 0; }
    bool Preenchido() const { return m_lDma != 0; }
    SituacaoData Situacao() const;
    void Limpa() { m_lDma = 0; }
    static constexpr LONG Minimo() { return MINIMO; }
    static constexpr LONG Maximo() { return MAXIMO; }

private:
    constexpr explicit CQKDma(LONG dma) noexcept : m_lDma(dma) {}

    void SomaDiasLongos(long long dias);
    void SomaMesesLongos(long long meses);
    void SomaAnosLongos(long long anos);

    LONG m_lDma = 0;
};

inline constexpr CQKDma CQKDma::DmaMinimo{CQKDma::MINIMO};
inline constexpr CQKDma CQKDma::DmaMaximo{CQKDma::MAXIMO};

// Records carry the value as its 32-bit number.
static_assert(sizeof(CQKDma) == 4);
static_assert(std::is_trivially_copyable_v<CQKDma> && std::is_standard_layout_v<CQKDma>);

// ---- Texts ----

// The text of a day by a FormatoData code into a buffer of `tamanho` bytes; codes 6 to 9
// give the month's text (MontaTextoMa without the four-digit flag), any other code leaves
// the buffer as it was. A buffer too small for the code (11 bytes with a four-digit year,
// else 9), a negative part, a day above 31, a month above 12 or a year from 101 to 1847 or
// above 4717 gives the empty text. Returns the buffer.
char* MontaTextoDma(int dia, int mes, int ano, char* texto, int tamanho, int codigo, char separador,
                    bool quatroDigitos);
// The text of a month (codes 6 to 9; 0 and 2 act as 6, 1 and 3 as 7, 4 as 8, 5 as 9) into a
// buffer of `tamanho` bytes (8 with a four-digit year, else 6); the same rules.
char* MontaTextoMa(int mes, int ano, char* texto, int tamanho, int codigo, char separador, bool quatroDigitos);

// Reads a typed date: d/m/y with a day and month of one or two digits and a year of one to
// four, or m/y with a month of one or two digits and a year of one to five; blanks (space
// or tab) around the numbers. A year of one or two digits goes through the pivot; the year
// must lie in 1848 to 4717, the month in 1 to 12 (1 to 13 with `mes13`, the closing month,
// of 31 days) and the day in the month. When `dia` is asked for, the text must have a day.
// Every output given is set (0 on failure; day 0 when the text has none); false when the
// text is not a date.
bool LeDataTexto(const char* texto, int* dia, int* mes, int* ano, bool mes13);
bool LeMesAnoTexto(const char* texto, int* mes, int* ano);
