// Calendar rules shared by the day and month value classes (CQKDma, CQKMa) and their text
// functions: the full scale's years, the two-digit pivot and the Gregorian month lengths.
#pragma once

namespace qk::calendario {

// Years of the full scale: 1 January 1848 is day 2 and month 1; December 4717 is the last.
constexpr int kPrimeiroAno = 1848;
constexpr int kUltimoAno = 4717;

// A two-digit year below the pivot belongs to this century, from it on to the last.
constexpr int kPivo = 27;

// Days before each month in a common year (index = month, 1 to 12).
constexpr int kDiasAntesDoMes[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// A year of one or two digits (0 to 99) as its four-digit year; other years as given.
constexpr int AnoPeloPivo(int ano)
{
    if (ano < 0 || ano >= 100)
        return ano;
    return ano < kPivo ? 2000 + ano : 1900 + ano;
}

constexpr bool AnoNaEscala(long long ano) { return ano >= kPrimeiroAno && ano <= kUltimoAno; }

constexpr bool AnoBissexto(long long ano)
{
    return ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0);
}

// Month 1 to 12 of a year; month 13 (the closing month some callers read) counts 31 days.
constexpr int DiasDoMes(int mes, long long ano)
{
    constexpr int kDias[14] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31};
    if (mes < 1 || mes > 13)
        return 0;
    return kDias[mes] + (mes == 2 && AnoBissexto(ano) ? 1 : 0);
}

}   // namespace qk::calendario
