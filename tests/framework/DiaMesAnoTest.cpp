/*
 * Checks the conversions between dates in parts, their texts, and the day and month numbers kept
 * in a WORD. Two sets of functions are run side by side: from 1927 to 2026 they must agree, while
 * outside that window the program's set stays in order and holds days at the ends of its scale,
 * and the compact set folds dates back into the window by the last two digits of the year. A
 * separate scale counting from 1850 has its own functions. Zero is the empty date or month
 * throughout. Literal tables fix known dates, and exhaustive loops check that the functions are
 * consistent with one another.
 */
#include "framework/DiaMesAno.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// One known day in all its forms. The texts serve both as input to the readers and as the expected
// output of the writers.
struct Dia {
    WORD numero;
    int dia, mes, ano;
    const char* texto;        // dd/mm/yyyy
    const char* textoCurto;   // dd/mm/yy
};

// Day numbers checked against the calendar (OLE serial + 18993).
const Dia kDias[] = {
    {28856, 1, 1, 1927, "01/01/1927", "01/01/27"},
    {65380, 31, 12, 2026, "31/12/2026", "31/12/26"},
    {55519, 1, 1, 2000, "01/01/2000", "01/01/00"},
    {55518, 31, 12, 1999, "31/12/1999", "31/12/99"},
    {55577, 28, 2, 2000, "28/02/2000", "28/02/00"},
    {55578, 29, 2, 2000, "29/02/2000", "29/02/00"},
    {55579, 1, 3, 2000, "01/03/2000", "01/03/00"},
    {64344, 29, 2, 2024, "29/02/2024", "29/02/24"},
    {64345, 1, 3, 2024, "01/03/2024", "01/03/24"},
    {29952, 1, 1, 1930, "01/01/1930", "01/01/30"},
    {53600, 30, 9, 1994, "30/09/1994", "30/09/94"},
    {56615, 1, 1, 2003, "01/01/2003", "01/01/03"},
    {44081, 7, 9, 1968, "07/09/1968", "07/09/68"},
};

// One known month in all its forms, used in both directions like Dia.
struct Mes {
    WORD numero;
    int mes, ano;
    const char* texto;        // mm/yyyy
    const char* textoCurto;   // mm/yy
};

// Month numbers count from January 1848 as 1: (year - 1848) * 12 + month. For 02/2024 that is 176
// * 12 + 2 = 2114.
const Mes kMeses[] = {
    {949, 1, 1927, "01/1927", "01/27"},
    {2148, 12, 2026, "12/2026", "12/26"},
    {1825, 1, 2000, "01/2000", "01/00"},
    {1824, 12, 1999, "12/1999", "12/99"},
    {1693, 1, 1989, "01/1989", "01/89"},
    {1861, 1, 2003, "01/2003", "01/03"},
    {2114, 2, 2024, "02/2024", "02/24"},
};

// Runs `escreve` on the first `tamanho` bytes of a larger area and checks that the text
// ends inside them and nothing was written after them.
std::string TextoLimitado(std::size_t tamanho, const std::function<void(char*)>& escreve)
{
    // The area must be larger than any size passed in, because the bytes after `tamanho` are what
    // reveals an overrun. The sizes in use go up to 11.
    std::array<char, 40> area;
    area.fill('#');
    escreve(area.data());
    for (std::size_t i = tamanho; i < area.size(); ++i)
        EXPECT_EQ(area[i], '#') << "byte " << i << " written past a buffer of " << tamanho;
    // The terminator must be found before the array is turned into a string, since that conversion
    // reads up to the first NUL and could otherwise run off the area.
    if (!std::memchr(area.data(), '\0', tamanho)) {
        ADD_FAILURE() << "text not ended inside its " << tamanho << " bytes";
        return {};
    }
    return area.data();
}

// A text in a heap block of its exact size, so that reading past its NUL is caught.
std::unique_ptr<char[]> TextoExato(const char* texto)
{
    // The block includes the terminator and nothing after it. The caller owns it and must keep it
    // alive while the pointer from get() is in use.
    const std::size_t n = std::strlen(texto) + 1;
    auto copia = std::make_unique<char[]>(n);
    std::memcpy(copia.get(), texto, n);
    return copia;
}

std::chrono::system_clock::time_point MeioDiaLocal(int dia, int mes, int ano)
{
    // The order changes from day, month, year to year, month, day. Noon keeps the date clear of
    // midnight, so an hour's shift for daylight saving cannot move it to another day.
    return qk::test::LocalTime(ano, mes, dia, 12, 0, 0);
}

}   // namespace

TEST(DiaMesAno, DaysOfTheWindowBothWaysThroughBothSets)
{
    for (const Dia& c : kDias) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(DiaDeDiaMesAno(c.dia, c.mes, c.ano), c.numero);
        // A two-digit year must lead back to the same day, which works because the window spans
        // exactly one hundred years: 27 can only be 1927 and 26 only 2026.
        EXPECT_EQ(DiaDeDiaMesAno(c.dia, c.mes, c.ano % 100), c.numero);
        EXPECT_EQ(DmaDeDiaMesAno(c.dia, c.mes, c.ano), c.numero);
        EXPECT_EQ(DmaDeDiaMesAno(c.dia, c.mes, c.ano % 100), c.numero);
        EXPECT_EQ(TextoParaDia(c.texto), c.numero);
        EXPECT_EQ(TextoParaDma(c.texto), c.numero);
        EXPECT_EQ(TextoParaDma(c.textoCurto), c.numero);

        // The outputs start at -1, a value no date has, so an output that is never written fails
        // the checks below.
        int dia = -1, mes = -1, ano = -1;
        EXPECT_EQ(DmaParaDiaMesAno(c.numero, &dia, &mes, &ano), c.ano);
        EXPECT_EQ(dia, c.dia);
        EXPECT_EQ(mes, c.mes);
        EXPECT_EQ(ano, c.ano);

        // Ten characters and the terminator. The writers return the buffer they filled, which lets
        // the result be compared directly.
        char texto[11];
        EXPECT_STREQ(DiaParaTexto(&c.numero, texto), c.texto);
        EXPECT_STREQ(DmaParaTexto(c.numero, texto, true), c.texto);
        EXPECT_STREQ(DmaParaTexto(c.numero, texto, false), c.textoCurto);
        EXPECT_STREQ(TextoDma(&c.numero, texto), c.textoCurto);
    }
}

TEST(DiaMesAno, MonthsOfTheWindowBothWaysThroughBothSets)
{
    for (const Mes& c : kMeses) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(CompetenciaDeMesAno(c.mes, c.ano), c.numero);
        EXPECT_EQ(CompetenciaDeMesAno(c.mes, c.ano % 100), c.numero);
        EXPECT_EQ(MaDeMesAno(c.mes, c.ano), c.numero);
        EXPECT_EQ(TextoParaCompetencia(c.texto), c.numero);
        EXPECT_EQ(TextoParaMa(c.textoCurto), c.numero);

        int mes = -1, ano = -1;
        EXPECT_EQ(MaParaMesAno(c.numero, &mes, &ano), c.ano);
        EXPECT_EQ(mes, c.mes);
        EXPECT_EQ(ano, c.ano);

        char texto[8];
        EXPECT_STREQ(CompetenciaParaTexto(&c.numero, texto), c.texto);
        EXPECT_STREQ(MaParaTexto(c.numero, texto, true), c.texto);
        EXPECT_STREQ(MaParaTexto(c.numero, texto, false), c.textoCurto);
        EXPECT_STREQ(TextoMa(&c.numero, texto), c.textoCurto);
    }
}

TEST(DiaMesAno, BothSetsAgreeOnEveryDayAndMonthOfTheWindow)
{
    // Zero means that there is no previous day yet, so the first day of the window skips the
    // month-boundary checks.
    WORD anterior = 0;
    for (unsigned n = 28856; n <= 65380; ++n) {
        const WORD numero = static_cast<WORD>(n);
        int dia = 0, mes = 0, ano = 0;
        DmaParaDiaMesAno(numero, &dia, &mes, &ano);
        ASSERT_EQ(DmaDeDiaMesAno(dia, mes, ano), numero) << n;
        ASSERT_EQ(DiaDeDiaMesAno(dia, mes, ano), numero) << n;
        // Two buffers are needed because both texts are compared within one expression; a shared
        // one would compare the text with itself.
        char programa[11], framework[11];
        ASSERT_STREQ(DiaParaTexto(&numero, programa), DmaParaTexto(numero, framework, true)) << n;
        ASSERT_EQ(DiaParaMes(&numero), DiaParaCompetencia(&numero)) << n;
        // A new month starts on day 1, right after the previous month's last day.
        if (dia == 1 && anterior != 0) {
            // At a month's first day, asking for day 31 of the previous month must be clamped to
            // the day just visited. For 01/03/2024 that is 29/02/2024, number 64344.
            const WORD mesAnterior = DmaParaMa(anterior);
            ASSERT_EQ(DiaDoMesEmDma(31, &mesAnterior), anterior) << n;
            // This call overwrites `dia` with the previous day's, which the next check relies on,
            // while `mes` and `ano` still belong to the new day. In January the previous day lies
            // one year back: on 01/01/2000 the call returns 1999.
            ASSERT_EQ(DmaParaDiaMesAno(anterior, &dia, nullptr, nullptr), ano - (mes == 1 ? 1 : 0));
            ASSERT_EQ(dia, DiasNoMes(&mesAnterior)) << n;
        }
        anterior = numero;
    }
    for (unsigned n = 949; n <= 2148; ++n) {
        const WORD numero = static_cast<WORD>(n);
        // Goes through all 1200 months of the window: from month to its first day and back, then
        // the same through its last day.
        ASSERT_EQ(DmaParaMa(MaParaDma(1, numero)), numero) << n;
        const WORD ultimoDia = MaParaDma(31, numero);
        ASSERT_EQ(DiaParaMes(&ultimoDia), numero) << n;
    }
}

// Every day number prints the day after the one before it, from 31/12/1847 (day 1) to
// 04/06/2027 (day 65535), the window and the full scale on either side of it alike; the
// next day is taken by the Gregorian rules written out here.
TEST(DiaMesAno, EveryDayNumberPrintsTheDayAfterThePreviousOne)
{
    int dia = 31, mes = 12, ano = 1847;
    const auto diasDoMes = [](int m, int a) {
        static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // Within the range walked here 1900 is a common year and 2000 a leap year, which is what
        // the century rules decide.
        const bool bissexto = (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
        return m == 2 && bissexto ? 29 : kDias[m - 1];
    };
    // The counter is wider than a WORD on purpose; a WORD could never exceed 65535 and the loop
    // would not end.
    for (unsigned n = 1; n <= 65535; ++n) {
        // The condition also advances the day. The test on n comes first so that number 1 is
        // compared with the starting date before anything moves.
        if (n > 1 && ++dia > diasDoMes(mes, ano)) {
            dia = 1;
            if (++mes > 12) {
                mes = 1;
                ++ano;
            }
        }
        char esperado[36];   // room for any int: the compiler sees no bound on the day
        std::snprintf(esperado, sizeof esperado, "%02d/%02d/%04d", dia, mes, ano);
        const WORD numero = static_cast<WORD>(n);
        char texto[11];
        ASSERT_STREQ(DiaParaTexto(&numero, texto), esperado) << n;
    }
    for (const auto& [numero, texto] : {std::pair<WORD, const char*>{28855, "31/12/1926"}, {28856, "01/01/1927"},
                                        {65380, "31/12/2026"}, {65381, "01/01/2027"}, {65535, "04/06/2027"}}) {
        // These fixed points stand on both sides of each edge of the window and at the end of the
        // scale, and do not depend on the dates computed by the walk above.
        char lido[11];
        EXPECT_STREQ(DiaParaTexto(&numero, lido), texto) << numero;
    }
}

TEST(DiaMesAno, DayBeyondTheMonthIsClampedToItsLastDay)
{
    // The day is lowered to the month's last and does not spill into the next month: 31/04/2024
    // gives 64405, the number of 30/04/2024. The text readers must do the same as the functions
    // taking parts.
    struct Caso {
        int dia, mes, ano;
        const char* texto;
        WORD numero;
    } casos[] = {
        {29, 2, 2001, "29/02/2001", 55943},   // 28/02/2001
        {31, 4, 2024, "31/04/2024", 64405},   // 30/04/2024
        {30, 2, 2024, "30/02/2024", 64344},   // 29/02/2024
        {31, 2, 2000, "31/02/2000", 55578},   // 29/02/2000
        {29, 2, 1927, "29/02/1927", 28914},   // 28/02/1927
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(DiaDeDiaMesAno(c.dia, c.mes, c.ano), c.numero);
        EXPECT_EQ(DmaDeDiaMesAno(c.dia, c.mes, c.ano), c.numero);
        EXPECT_EQ(TextoParaDia(c.texto), c.numero);
        EXPECT_EQ(TextoParaDma(c.texto), c.numero);
    }
}

TEST(DiaMesAno, DaysInMonthAndFirstAndLastDayOfMonth)
{
    // First and last day must span the month's length: for February 2024, 64344 - 64316 + 1 = 29.
    struct Caso {
        WORD mes;
        int dias;
        WORD primeiro, ultimo;
    } casos[] = {
        {2114, 29, 64316, 64344},   // February 2024
        {2126, 28, 64682, 64709},   // February 2025
        {1826, 29, 55550, 55578},   // February 2000
        {1828, 30, 55610, 55639},   // April 2000
        {2148, 31, 65350, 65380},   // December 2026
        {949, 31, 28856, 28886},    // January 1927
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mes);
        EXPECT_EQ(DiasNoMes(&c.mes), c.dias);
        EXPECT_EQ(DiaDoMesEmDma(1, &c.mes), c.primeiro);
        EXPECT_EQ(DiaDoMesEmDma(31, &c.mes), c.ultimo);
        EXPECT_EQ(MaParaDma(31, c.mes), c.ultimo);
        EXPECT_EQ(DiaParaMes(&c.ultimo), c.mes);
        EXPECT_EQ(DiaParaCompetencia(&c.primeiro), c.mes);
    }
    // An empty or null month has no days, and an empty day belongs to the empty month, so
    // emptiness survives conversion in either direction.
    const WORD zero = 0;
    EXPECT_EQ(DiasNoMes(&zero), 0);
    EXPECT_EQ(DiasNoMes(nullptr), 0);
    EXPECT_EQ(DiaParaMes(&zero), 0);
    EXPECT_EQ(DiaParaCompetencia(&zero), 0);
    EXPECT_EQ(MaParaDma(0, 0), 0);
    EXPECT_EQ(DiaDoMesEmDma(0, &zero), 0);
}

TEST(DiaMesAno, TheMonthOfADayOutsideTheWindowIsTheCompactOne)
{
    // Inside the window the month agrees with the text's (above); below and above it the
    // month of a day number is still the compact set's.
    for (unsigned n = 0; n <= 0xFFFF; n = n == 28855 ? 65381 : n + 1) {
        // The loop's step jumps from 28855 to 65381, past the window already covered elsewhere,
        // and the unsigned counter can go beyond 0xFFFF to end the loop.
        const WORD numero = static_cast<WORD>(n);
        ASSERT_EQ(DiaParaCompetencia(&numero), DmaParaMa(numero)) << n;
    }
    EXPECT_EQ(DiaParaCompetencia(nullptr), 0);
}

TEST(DiaMesAno, CompactFunctionsWrapAroundTheWindow)
{
    // The window holds 36525 days, so 28855 reads like 28855 + 36525 = 65380, its last day, and
    // 65381 reads like 28856, its first. Order is lost across the edges, so compact numbers from
    // outside the window cannot be compared as dates.
    struct Caso {
        WORD numero;
        int dia, mes, ano;
    } dias[] = {
        {28855, 31, 12, 2026},
        {65381, 1, 1, 1927},
    };
    for (const Caso& c : dias) {
        SCOPED_TRACE(c.numero);
        int dia = 0, mes = 0, ano = 0;
        EXPECT_EQ(DmaParaDiaMesAno(c.numero, &dia, &mes, &ano), c.ano);
        EXPECT_EQ(dia, c.dia);
        EXPECT_EQ(mes, c.mes);
    }
    // Only the last two digits of a year count.
    EXPECT_EQ(DmaDeDiaMesAno(1, 1, 1926), 65016);
    EXPECT_EQ(DmaDeDiaMesAno(1, 1, 2026), 65016);
    EXPECT_EQ(MaDeMesAno(1, 1926), 2137);
    EXPECT_EQ(TextoParaDma("01/01/2030"), 29952);   // read as 1930

    // Months wrap by 1200: 948 reads like 2148, December 2026, and 2149 reads like 949, January
    // 1927.
    int mes = 0, ano = 0;
    EXPECT_EQ(MaParaMesAno(948, &mes, &ano), 2026);
    EXPECT_EQ(mes, 12);
    EXPECT_EQ(MaParaMesAno(2149, &mes, &ano), 1927);
    EXPECT_EQ(mes, 1);
}

TEST(DiaMesAno, TwoDigitYearsPivotAt27)
{
    // Years 0 to 26 belong to the 2000s and 27 to 99 to the 1900s. Both sets and the text reader
    // must share this split, or the same short date would give different numbers.
    struct Caso {
        int aa;
        WORD primeiroDia;
        WORD primeiroMes;
    } casos[] = {
        {0, 55519, 1825},    // 2000
        {26, 65016, 2137},   // 2026
        {27, 28856, 949},    // 1927
        {99, 55154, 1813},   // 1999
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.aa);
        EXPECT_EQ(DiaDeDiaMesAno(1, 1, c.aa), c.primeiroDia);
        EXPECT_EQ(DmaDeDiaMesAno(1, 1, c.aa), c.primeiroDia);
        EXPECT_EQ(CompetenciaDeMesAno(1, c.aa), c.primeiroMes);
        EXPECT_EQ(MaDeMesAno(1, c.aa), c.primeiroMes);
        char texto[6];
        std::snprintf(texto, sizeof(texto), "01/%02d", c.aa);
        EXPECT_EQ(TextoParaMa(texto), c.primeiroMes);
    }
}

TEST(DiaMesAno, DateTextsAreReadByTheirDigits)
{
    // Separators do not matter: six digits carry a two-digit year and eight a four-digit one.
    // Four-digit years outside the 1900s and 2000s empty the whole date. In "15-03-1999 ignored
    // 12" the final 12 lies beyond the characters examined and so adds no digits.
    struct Caso {
        const char* texto;
        int dia, mes, ano;
    } casos[] = {
        {"01/01/1850", 0, 0, 0},   // only the 1900s and 2000s
        {"01/01/2130", 0, 0, 0},
        {"15/03/26", 15, 3, 2026},
        {"15/03/27", 15, 3, 1927},
        {"150326", 15, 3, 2026},
        {"15/03/2026", 15, 3, 2026},
        {"15032026", 15, 3, 2026},
        {"01012030", 1, 1, 1930},   // the century of the text is not used
        {"15-03-1999 ignored 12", 15, 3, 1999},   // only the first 14 characters
        {"00/00/0000", 0, 0, 0},
        {"00/00/00", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Starting at -1 tells a zero that was written from an output that was left alone.
        int dia = -1, mes = -1, ano = -1;
        EXPECT_EQ(TextoParaDiaMesAno(c.texto, &dia, &mes, &ano), c.ano);
        EXPECT_EQ(dia, c.dia);
        EXPECT_EQ(mes, c.mes);
        EXPECT_EQ(ano, c.ano);
    }
    // Each output is optional; the full year is still returned.
    EXPECT_EQ(TextoParaDiaMesAno("15/03/26", nullptr, nullptr, nullptr), 2026);

    // Here "00/00" stays empty and does not become the year 2000, although year 00 next to a real
    // month does.
    struct CasoMes {
        const char* texto;
        int mes, ano;
    } meses[] = {
        {"03/26", 3, 2026},
        {"03/27", 3, 1927},
        {"12/99", 12, 1999},
        {"00/00", 0, 0},
    };
    for (const CasoMes& c : meses) {
        SCOPED_TRACE(c.texto);
        int mes = -1, ano = -1;
        EXPECT_EQ(TextoParaMesAno(c.texto, &mes, &ano), c.ano);
        EXPECT_EQ(mes, c.mes);
    }
}

TEST(DiaMesAno, EmptyValuesAndTheirTexts)
{
    // With day and month both zero a date is empty even if a year is given, so year 2000 prints as
    // 0000. The month formatter instead keeps the year when just the month is zero.
    const WORD zero = 0;
    char texto[11];
    EXPECT_STREQ(DiaParaTexto(&zero, texto), "00/00/0000");
    EXPECT_STREQ(DiaParaTexto(nullptr, texto), "00/00/0000");
    EXPECT_STREQ(CompetenciaParaTexto(&zero, texto), "00/0000");
    EXPECT_STREQ(TextoDmaValor(0, texto), "00/00/00");
    EXPECT_STREQ(DmaParaTexto(0, texto, true), "00/00/0000");
    EXPECT_STREQ(MaParaTexto(0, texto, true), "00/0000");
    EXPECT_STREQ(TextoMaValor(0, texto), "00/00");
    EXPECT_STREQ(FormataDiaMesAno(0, 0, 2000, texto, true), "00/00/0000");
    EXPECT_STREQ(FormataMesAno(0, 1927, texto, true), "00/1927");   // not empty: the year is set
    EXPECT_STREQ(FormataDiaMesAno(5, 7, 99, texto, true), "05/07/1999");
    EXPECT_STREQ(FormataMesAno(3, 2026, texto, false), "03/26");
    EXPECT_EQ(DiaDeDiaMesAno(0, 0, 0), 0);
    EXPECT_EQ(DmaDeDiaMesAno(0, 0, 2000), 0);
    EXPECT_EQ(CompetenciaDeMesAno(0, 0), 0);
    EXPECT_EQ(MaDeMesAno(0, 0), 0);
    EXPECT_EQ(TextoParaDia("00/00/0000"), 0);
    EXPECT_EQ(TextoParaCompetencia("00/0000"), 0);

    int dia = -1, mes = -1, ano = -1;
    EXPECT_EQ(DmaParaDiaMesAno(0, &dia, &mes, &ano), 0);
    // Untouched outputs would still be -1 and bring the sum to -3.
    EXPECT_EQ(dia + mes + ano, 0);
    EXPECT_EQ(MaParaMesAno(0, &mes, &ano), 0);
    EXPECT_EQ(mes + ano, 0);
    EXPECT_EQ(DmaParaDiaMesAno(28856, nullptr, nullptr, nullptr), 1927);
    EXPECT_EQ(FormataMesAno(1, 2000, nullptr, true), nullptr);
}

TEST(DiaMesAno, AMonthOutsideTheYearGivesNoDay)
{
    // Unlike a day that is too high, a wrong month is not clamped: the result is the empty day 0.
    // This holds for both sets, for the scale from 1850 and for texts.
    EXPECT_EQ(DiaDeDiaMesAno(1, 13, 2000), 0);
    EXPECT_EQ(DiaDeDiaMesAno(1, 0, 2000), 0);
    EXPECT_EQ(DiaDeDiaMesAno(1, -1, 1990), 0);
    EXPECT_EQ(DiaDeDiaMesAno(1, 13, 1900), 0);
    EXPECT_EQ(DmaDeDiaMesAno(31, 0, 0), 0);
    EXPECT_EQ(MaParaDma(31, 0), 0);
    EXPECT_EQ(TextoParaDma("01/13/2000"), 0);
    EXPECT_EQ(DmaBase1850DeDiaMesAno(1, 13, 1900), 0);
}

TEST(DiaMesAno, ProgramSideKeepsFourDigitYearsOutsideTheWindowInOrder)
{
    // `texto` is what the number prints as, not always the date given: 05/06/2027 is held at 65535
    // and so reads back as 04/06/2027. Year 100 is not taken as a two-digit year; it lies before
    // the scale and is held at 1.
    struct Caso {
        int dia, mes, ano;
        WORD numero;
        const char* texto;
    } casos[] = {
        {1, 1, 1900, 18995, "01/01/1900"},
        {29, 2, 1900, 19053, "28/02/1900"},   // 1900 is not a leap year on the full scale
        {31, 12, 1926, 28855, "31/12/1926"},
        {1, 1, 1848, 2, "01/01/1848"},
        {1, 1, 2027, 65381, "01/01/2027"},
        {4, 6, 2027, 65535, "04/06/2027"},
        {5, 6, 2027, 65535, "04/06/2027"},   // later days all hold the last number
        {1, 1, 2030, 65535, "04/06/2027"},
        {1, 1, 1800, 1, "31/12/1847"},       // earlier days all hold the first
        {15, 8, 100, 1, "31/12/1847"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(DiaDeDiaMesAno(c.dia, c.mes, c.ano), c.numero);
        char texto[11];
        EXPECT_STREQ(DiaParaTexto(&c.numero, texto), c.texto);
    }
    // Numbers must keep growing across both edges of the window, which is where the compact set
    // wraps.
    EXPECT_LT(DiaDeDiaMesAno(31, 12, 2026), DiaDeDiaMesAno(1, 1, 2027));
    EXPECT_GT(DiaDeDiaMesAno(1, 1, 1927), DiaDeDiaMesAno(31, 12, 1926));

    // Months have room left in the WORD, so January 2030 keeps its own number, 182 * 12 + 1 =
    // 2185, although its days are all held at 65535. Months before 1848 are held at 1.
    struct CasoMes {
        int mes, ano;
        WORD numero;
        const char* texto;
        int dias;
    } meses[] = {
        {1, 1900, 625, "01/1900", 31},
        {2, 1900, 626, "02/1900", 28},
        {12, 1926, 948, "12/1926", 31},
        {1, 2027, 2149, "01/2027", 31},
        {1, 2030, 2185, "01/2030", 31},
        {1, 1848, 1, "01/1848", 31},
        {5, 1000, 1, "01/1848", 31},
    };
    for (const CasoMes& c : meses) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(CompetenciaDeMesAno(c.mes, c.ano), c.numero);
        char texto[8];
        EXPECT_STREQ(CompetenciaParaTexto(&c.numero, texto), c.texto);
        EXPECT_EQ(DiasNoMes(&c.numero), c.dias);
    }
    // DiaParaMes stays on the program's scale, giving January 1900 as 52 * 12 + 1 = 625.
    // DiaParaCompetencia answers with the compact month for such a day, so the two are not
    // interchangeable outside the window.
    const WORD dia1900 = 18995;
    EXPECT_EQ(DiaParaMes(&dia1900), 625);
}

TEST(DiaMesAno, OldScaleFrom1850)
{
    // Day 1 is 01/01/1850 here, not 31/12/1847, so the same number means different dates on the
    // two scales. 29/02/1900 has its own number, 18322, where the program's scale clamps it to the
    // 28th.
    struct Caso {
        int dia, mes, ano;
        const char* texto;
        WORD numero;
    } casos[] = {
        {1, 1, 1850, "01/01/1850", 1},
        {28, 2, 1900, "28/02/1900", 18321},
        {29, 2, 1900, "29.02.1900", 18322},   // the old scale counted 1900 as a leap year
        {1, 3, 1900, "01-03-1900", 18323},
        {4, 6, 2029, "04/06/2029", 65535},
        {0, 0, 0, "00/00/0000", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(DmaBase1850DeDiaMesAno(c.dia, c.mes, c.ano), c.numero);
        EXPECT_EQ(TextoParaDmaBase1850(c.texto), c.numero);
    }
    // Months follow the same base: (2029 - 1850) * 12 + 6 = 2154, while number 1 is 01/1850 and
    // not 01/1848.
    struct CasoMes {
        const char* texto;
        WORD numero;
    } meses[] = {
        {"01/1850", 1},
        {"06/2029", 2154},
        {"12/1899", 600},
        {"00/0000", 0},
        {"", 0},
    };
    for (const CasoMes& c : meses) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TextoParaMaBase1850(c.texto), c.numero);
    }
}

TEST(DiaMesAno, TodayComesFromTheLocalClock)
{
    qk::test::HookGuard guard;
    struct Caso {
        int dia, mes, ano;
        // The two functions for today agree inside the window and part beyond it, so their results
        // must not be mixed for later dates.
        WORD programa;    // DiaDeHoje
        WORD framework;   // DmaDeHoje
    } casos[] = {
        {29, 2, 2024, 64344, 64344},
        {1, 1, 1927, 28856, 28856},
        {31, 12, 2026, 65380, 65380},
        {1, 1, 2030, 65535, 29952},   // past the window: held at the end / read as 1930
        {15, 6, 2150, 65535, 0},      // the framework reads only the 1900s and 2000s
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.dia << "/" << c.mes << "/" << c.ano);
        const auto agora = MeioDiaLocal(c.dia, c.mes, c.ano);
        // The hook keeps its own copy of the time, so it does not depend on a local variable of
        // this loop pass.
        qk::platform::SetClockHook([agora] { return agora; });
        EXPECT_EQ(DiaDeHoje(), c.programa);
        EXPECT_EQ(DmaDeHoje(), c.framework);
    }
}

TEST(DiaMesAno, TextsNeverPassTheirBuffers)
{
    // Parts out of range are forced into two digits: day 123 becomes 99 and -5 becomes 00. The
    // year keeps its last two digits even when negative: -1234 leaves -34, which becomes 66 and
    // prints as 1966. Month 65535 is 03/7309 on the program's scale but wraps to 03/2009 on the
    // compact one.
    struct Caso {
        const char* nome;
        std::size_t tamanho;
        std::function<void(char*)> escreve;
        const char* esperado;
    } casos[] = {
        {"FormataDiaMesAno seculo", 11, [](char* t) { FormataDiaMesAno(123, -5, -1234, t, true); }, "99/00/1966"},
        {"FormataDiaMesAno", 9, [](char* t) { FormataDiaMesAno(INT_MIN, INT_MAX, INT_MIN, t, false); }, "00/99/52"},
        {"FormataMesAno seculo", 8, [](char* t) { FormataMesAno(1000, INT_MIN, t, true); }, "99/1952"},
        {"FormataMesAno", 6, [](char* t) { FormataMesAno(-1, INT_MAX, t, false); }, "00/47"},
        {"DiaParaTexto 1", 11, [](char* t) { const WORD n = 1; DiaParaTexto(&n, t); }, "31/12/1847"},
        {"DiaParaTexto 65535", 11, [](char* t) { const WORD n = 65535; DiaParaTexto(&n, t); }, "04/06/2027"},
        {"CompetenciaParaTexto 1", 8, [](char* t) { const WORD n = 1; CompetenciaParaTexto(&n, t); }, "01/1848"},
        {"CompetenciaParaTexto 65535", 8, [](char* t) { const WORD n = 65535; CompetenciaParaTexto(&n, t); }, "03/7309"},
        {"DmaParaTexto 65535", 11, [](char* t) { DmaParaTexto(65535, t, true); }, "04/06/1927"},
        {"MaParaTexto 65535", 8, [](char* t) { MaParaTexto(65535, t, true); }, "03/2009"},
        {"TextoMaValor 65535", 6, [](char* t) { TextoMaValor(65535, t); }, "03/09"},
        {"TextoDmaValor 1", 9, [](char* t) { TextoDmaValor(1, t); }, "01/01/48"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A text without a terminator comes back empty, which also fails this comparison.
        EXPECT_EQ(TextoLimitado(c.tamanho, c.escreve), c.esperado);
    }
}

TEST(DiaMesAno, ShortOrMissingTextsReadNothingPastTheirEnd)
{
    // Kept in a variable here; the calls below use temporaries, which live until the reader has
    // returned its number.
    const auto curto = TextoExato("1/1");
    EXPECT_EQ(TextoParaDia(curto.get()), 0);
    // One digit is enough for a month, and the absent year counts as 0, that is 2000: 152 * 12 + 3
    // = 1827. With no digits at all the result is empty instead.
    EXPECT_EQ(TextoParaCompetencia(TextoExato("3").get()), 1827);   // March of year 0 = 2000
    // The reader of mm/yyyy must also accept a text ending after two year digits and treat them as
    // a short year, here 2020.
    EXPECT_EQ(TextoParaCompetencia(TextoExato("03/20").get()), CompetenciaDeMesAno(3, 20));
    EXPECT_EQ(TextoParaMa(TextoExato("1").get()), 1825);   // January of year 0 = 2000
    EXPECT_EQ(TextoParaDma(TextoExato("").get()), 0);
    EXPECT_EQ(TextoParaDmaBase1850(TextoExato("29").get()), 0);
    EXPECT_EQ(TextoParaMaBase1850(TextoExato("").get()), 0);
    // A null text reads as an empty one, giving 0 from the readers of both sets and of the scale
    // from 1850.
    EXPECT_EQ(TextoParaDia(nullptr), 0);
    EXPECT_EQ(TextoParaDma(nullptr), 0);
    EXPECT_EQ(TextoParaCompetencia(nullptr), 0);
    EXPECT_EQ(TextoParaMa(nullptr), 0);
    EXPECT_EQ(TextoParaDmaBase1850(nullptr), 0);
    EXPECT_EQ(TextoParaMaBase1850(nullptr), 0);
}
