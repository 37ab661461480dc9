/*
 * Checks a calendar date stored as one day number, where 2 is 1 January 1848, 1048247 is 31
 * December 4717 and 0 means no date. Expected numbers come from the standard chrono calendar
 * through Numero, and DataDe turns a value back into day, month and year for comparison. Most
 * tests are tables run in a loop, starting from a real date where a refused input must be seen to
 * empty the value. Text tests write through EmArea, which detects writes past the stated size. The
 * clock tests fix both the time zone and the current moment, because the local day depends on
 * both.
 */
#include "framework/QKDma.h"
#include "framework/ZTDma.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace {

using namespace std::chrono;

// The anchor that ties the chrono calendar to the scale: a date's number is its distance from here
// plus 2.
constexpr sys_days kDia2 = 1848y / January / 1;   // day number 2

struct Data {
    int dia, mes, ano;   // 0, 0, 0: no date
};

bool operator==(const Data& a, const Data& b)
{
    return a.dia == b.dia && a.mes == b.mes && a.ano == b.ano;
}

std::ostream& operator<<(std::ostream& os, const Data& d)
{
    return os << d.dia << '/' << d.mes << '/' << d.ano;
}

constexpr Data kVazia{0, 0, 0};

// The day number of a date, from the standard library's calendar.
LONG Numero(int dia, int mes, int ano)
{
    // The date must exist, because sys_days does not refuse an impossible day: 30 February would
    // silently roll into March. For 1 January 1848 the distance is 0 and the result 2.
    const sys_days d{year{ano} / month{static_cast<unsigned>(mes)} / day{static_cast<unsigned>(dia)}};
    return static_cast<LONG>((d - kDia2).count() + 2);
}

LONG Numero(const Data& d)
{
    // No date has to be caught first, since month 0 and day 0 have no place in the chrono
    // calendar.
    return d == kVazia ? 0 : Numero(d.dia, d.mes, d.ano);
}

Data DataDe(const CQKDma& valor)
{
    // Starts at zeros, the same form as kVazia, so an empty value compares equal to it.
    Data d{};
    valor.ObtemData(d.dia, d.mes, d.ano);
    return d;
}

CQKDma Dma(const Data& d)
{
    CQKDma valor;
    // Goes through the day number and not DefineData, so the starting date does not depend on the
    // day, month and year conversion under test. Number 0 is accepted too, which lets a row start
    // from no date.
    EXPECT_TRUE(valor.DefineValor(Numero(d)));
    return valor;
}

CY Moeda(long long dezMilesimos)
{
    CY valor;
    // The count is in ten-thousandths, as in any CY: 15000 is 1.5.
    valor.int64 = dezMilesimos;
    return valor;
}

// One operation on a day value per row: the date it starts from and the date it leaves.
struct CasoOperacao {
    const char* nome;
    Data inicio;
    // Changes the value in place; an operation that returns a new date has to assign it back
    // inside the lambda.
    std::function<void(CQKDma&)> operacao;
    Data esperado;
};

void VerificaOperacoes(std::initializer_list<CasoOperacao> casos)
{
    for (const CasoOperacao& c : casos) {
        // Each row gets a fresh value, so the order of the rows does not matter.
        CQKDma valor = Dma(c.inicio);
        c.operacao(valor);
        EXPECT_EQ(DataDe(valor), c.esperado) << c.nome;
    }
}

// Runs `escreve` on the first `tamanho` bytes of a larger area and checks that the text
// ends inside them and nothing was written past them.
std::string EmArea(int tamanho, const std::function<void(char*)>& escreve)
{
    // The size passed in must not exceed these 32 bytes, because the checks below look at the
    // first tamanho bytes of this area.
    std::array<char, 32> area;
    area.fill('#');
    escreve(area.data());
    // Everything from the stated size on must still hold the filler; a terminator written one byte
    // too far is caught here.
    for (std::size_t i = static_cast<std::size_t>(tamanho); i < area.size(); ++i)
        EXPECT_EQ(area[i], '#') << "byte " << i << " written past a buffer of " << tamanho;
    // Without a terminator inside the limit, building a string from the pointer could read on past
    // the area. The marked text returned instead cannot equal an expected value, so the row fails.
    if (!std::memchr(area.data(), '\0', static_cast<std::size_t>(tamanho)))
        return std::string(area.data(), static_cast<std::size_t>(tamanho)) + "<no NUL>";
    return area.data();
}

// TZ for the test's lifetime (local days of time values), put back afterwards.
using FusoHorario = qk::test::TimeZone;

}   // namespace

// ---- The scale ----

TEST(QKDma, EveryDayOfTheScaleMatchesTheCalendarBothWays)
{
    // Walks over a million days. ASSERT stops at the first wrong one, where EXPECT could report a
    // failure for every day after it.
    for (LONG n = CQKDma::MINIMO; n <= CQKDma::MAXIMO; ++n) {
        const year_month_day esperado{kDia2 + days{n - 2}};
        CQKDma valor;
        ASSERT_TRUE(valor.DefineValor(n));
        const Data d = DataDe(valor);
        ASSERT_EQ(d, (Data{static_cast<int>(unsigned(esperado.day())), static_cast<int>(unsigned(esperado.month())),
                           static_cast<int>(esperado.year())}))
            << "day number " << n;
        // A second value makes the way back independent: a number wrongly kept from the first
        // conversion could not hide an error in DefineData.
        CQKDma deVolta;
        deVolta.DefineData(d.dia, d.mes, d.ano);
        ASSERT_EQ(deVolta.Valor(), n);
        // chrono counts Sunday as 0 up to Saturday as 6, while DiaDaSemana runs from 1 to 7, hence
        // the added 1.
        ASSERT_EQ(valor.DiaDaSemana(), static_cast<int>(weekday{sys_days{esperado}}.c_encoding()) + 1) << n;
    }
}

TEST(QKDma, DefineDataTable)
{
    // A day past the end of the month is pulled back to its last day, even 99 or INT_MAX, but a
    // day below 1 or a month outside 1 to 12 gives no date. Years 0 to 99 fall in the window 1927
    // to 2026, so 26 is 2026 and 27 is 1927. Year 100 is no longer short and lies before the
    // scale.
    struct Caso {
        int dia, mes, ano;
        Data esperado;
    };
    const Caso casos[] = {
        {1, 1, 1848, {1, 1, 1848}},       {31, 12, 4717, {31, 12, 4717}},  {1, 3, 2000, {1, 3, 2000}},
        {29, 2, 1900, {28, 2, 1900}},     {29, 2, 2000, {29, 2, 2000}},    {29, 2, 2100, {28, 2, 2100}},
        {31, 4, 2024, {30, 4, 2024}},     {99, 1, 2024, {31, 1, 2024}},    {5, 7, 26, {5, 7, 2026}},
        {5, 7, 27, {5, 7, 1927}},         {1, 1, 0, {1, 1, 2000}},         {1, 1, 99, {1, 1, 1999}},
        {1, 1, 1847, kVazia},             {31, 12, 1847, kVazia},          {1, 1, 4718, kVazia},
        {1, 1, 100, kVazia},              {0, 1, 2024, kVazia},            {1, 0, 2024, kVazia},
        {1, 13, 2024, kVazia},            {-1, 1, 2024, kVazia},           {1, -1, 2024, kVazia},
        {1, 1, -5, kVazia},               {INT_MAX, 1, 2024, {31, 1, 2024}}, {1, 1, INT_MIN, kVazia},
    };
    for (const Caso& c : casos) {
        // Starting from a real date shows that a refused one empties the value instead of leaving
        // the old date in place.
        CQKDma valor = Dma({15, 6, 2020});
        valor.DefineData(c.dia, c.mes, c.ano);
        EXPECT_EQ(valor.Valor(), Numero(c.esperado)) << c.dia << '/' << c.mes << '/' << c.ano;
    }
    CQKDma valor;
    valor.DefineData(1, 3, 2000);
    // A literal number checks the scale without the chrono helper: 1 January 2000 is 55519, and
    // the 31 days of January plus 29 of February make 55579.
    EXPECT_EQ(valor.Valor(), 55579);
    valor.DefineData(1, 1, 1848);
    EXPECT_EQ(valor.Valor(), 2);
}

TEST(QKDma, NumbersOffTheScaleGiveNoDate)
{
    struct Caso {
        LONG numero;
        bool aceito;
        LONG guardado;
    };
    const Caso casos[] = {
        {0, true, 0},          {1, false, 0},     {2, true, 2},           {1048247, true, 1048247},
        {1048248, false, 0},   {-1, false, 0},    {INT_MIN, false, 0},    {INT_MAX, false, 0},
    };
    for (const Caso& c : casos) {
        // The value holds a date beforehand, so the rows that refuse a number also prove that the
        // old date is dropped.
        CQKDma valor = Dma({1, 1, 2000});
        // Number 0 is accepted as the way to say no date, while 1, which lies between it and the
        // first day, is refused.
        EXPECT_EQ(valor.DefineValor(c.numero), c.aceito) << c.numero;
        EXPECT_EQ(valor.Valor(), c.guardado) << c.numero;
    }
    const Data limites[] = {{1, 1, 1848}, {31, 12, 4717}};
    EXPECT_EQ(DataDe(CQKDma::DmaMinimo), limites[0]);
    EXPECT_EQ(DataDe(CQKDma::DmaMaximo), limites[1]);
    EXPECT_EQ(CQKDma::Minimo(), 2);
    EXPECT_EQ(CQKDma::Maximo(), 1048247);
}

TEST(QKDma, StatusOfTheValue)
{
    CQKDma valor;
    EXPECT_EQ(valor.Situacao(), SituacaoVazia);
    // Vazio and Preenchido are opposites here, and a value with no date is not Valido either.
    EXPECT_TRUE(valor.Vazio());
    EXPECT_FALSE(valor.Preenchido());
    EXPECT_FALSE(valor.Valido());
    valor = Dma({5, 7, 2024});
    EXPECT_EQ(valor.Situacao(), SituacaoValida);
    EXPECT_TRUE(valor.Valido());
    EXPECT_TRUE(valor.Preenchido());
    valor.Limpa();
    EXPECT_TRUE(valor.Vazio());
}

TEST(QKDma, CompactWindowAndOldScale)
{
    struct Caso {
        // The same struct serves both 16-bit scales below; the number means a different day on
        // each.
        WORD compacto;
        Data esperado;
    };
    const Caso compactos[] = {
        {28856, {1, 1, 1927}}, {65380, {31, 12, 2026}}, {55519, {1, 1, 2000}},
        {28855, kVazia},       {65381, kVazia},         {0, kVazia},
    };
    for (const Caso& c : compactos) {
        CQKDma valor = Dma({1, 1, 2000});
        // A compact day is the full day number limited to 28856 through 65380, exactly the 36525
        // days from 1927 to 2026. One step outside at either end empties the value.
        valor.DefineCompacta(c.compacto);
        EXPECT_EQ(DataDe(valor), c.esperado) << c.compacto;
        // Refused numbers leave no date, so only accepted ones can be expected to come back
        // unchanged.
        if (valor.Preenchido()) {
            EXPECT_EQ(valor.Compacta(), c.compacto);
        }
    }
    // Compacta keeps just the low 16 bits. Here that is 65207, which DefineCompacta would take as
    // 11 July 2026, so the round trip holds only inside the window.
    EXPECT_EQ(Dma({31, 12, 4717}).Compacta(), static_cast<WORD>(1048247 & 0xFFFF));

    // The old scale has a 29 February 1900 (its day 18322) and ends on 4 June 2029.
    const Caso antigos[] = {
        {1, {1, 1, 1850}},       {18321, {28, 2, 1900}}, {18322, {28, 2, 1900}},
        {18323, {1, 3, 1900}},   {65535, {4, 6, 2029}},  {0, kVazia},
    };
    for (const Caso& c : antigos) {
        CQKDma valor = Dma({1, 1, 2000});
        // The nonexistent leap day shifts the offset to the day number: up to 18321 it is 732, and
        // from 18323 on it is 731. Old day 18322 shares 28 February with 18321.
        valor.DefineBase1850(c.compacto);
        EXPECT_EQ(DataDe(valor), c.esperado) << c.compacto;
    }
    CQKDma valor;
    valor.DefineBase1850(1);
    // 1848 has 366 days and 1849 has 365, so 1 January 1850 lies 731 days after number 2.
    EXPECT_EQ(valor.Valor(), 733);
}

TEST(QKDma, ZTDmaIsTheSameValueWithAVirtualDestructor)
{
    // Checked at compile time: without a virtual destructor, deleting a derived object through a
    // CZTDma pointer would be undefined behaviour.
    static_assert(std::has_virtual_destructor_v<CZTDma>);
    static_assert(std::is_base_of_v<CQKDma, CZTDma>);
    auto valor = std::make_unique<CZTDma>();
    EXPECT_TRUE(valor->Vazio());
    // The branch properties turn a compact day into a full one this way.
    valor->DefineCompacta(64345);
    // The number is kept as it is: 64345 is 1 March 2024, 60 days after 1 January with the leap
    // day counted.
    EXPECT_EQ(valor->Valor(), 64345);
    EXPECT_EQ(DataDe(*valor), (Data{1, 3, 2024}));
    valor->DefineCompacta(12);
    // 12 is a day on the full scale but lies below the compact window, so it empties the value.
    EXPECT_EQ(valor->Valor(), 0);
    CZTDma copia;
    valor->DefineData(5, 7, 2024);
    copia = *valor;
    EXPECT_EQ(copia.Texto(FormatoDDMMAAAA), "05/07/2024");
}

// ---- Parts ----

TEST(QKDma, PartsAndTheirReplacement)
{
    // Replacing one part keeps the others where the new month allows it: 31 January moved to month
    // 2 of 2023 becomes the 28th. A part out of range empties the whole date, and setting a year
    // on no date does not create one. PrimeiroDiaDoMes and UltimoDiaDoMes change the value itself,
    // while PrimeiroDia and UltimoDia return the date, so their rows assign it. Those rows use the
    // first and last month of the scale, where a detour through a neighbouring month would fall
    // off it.
    VerificaOperacoes({
        {"DefineDia 31 in April", {15, 4, 2024}, [](CQKDma& v) { v.DefineDia(31); }, {30, 4, 2024}},
        {"DefineDia 0", {15, 4, 2024}, [](CQKDma& v) { v.DefineDia(0); }, kVazia},
        {"DefineMes 2 from the 31st", {31, 1, 2023}, [](CQKDma& v) { v.DefineMes(2); }, {28, 2, 2023}},
        {"DefineMes 13", {31, 1, 2023}, [](CQKDma& v) { v.DefineMes(13); }, kVazia},
        {"DefineAno 23 from 29 February", {29, 2, 2024}, [](CQKDma& v) { v.DefineAno(23); }, {28, 2, 2023}},
        {"DefineAno 1900", {29, 2, 2024}, [](CQKDma& v) { v.DefineAno(1900); }, {28, 2, 1900}},
        {"DefineAno on no date", kVazia, [](CQKDma& v) { v.DefineAno(2024); }, kVazia},
        {"PrimeiroDiaDoMes", {29, 2, 2024}, [](CQKDma& v) { v.PrimeiroDiaDoMes(); }, {1, 2, 2024}},
        {"UltimoDiaDoMes 2100", {10, 2, 2100}, [](CQKDma& v) { v.UltimoDiaDoMes(); }, {28, 2, 2100}},
        {"UltimoDiaDoMes 2000", {10, 2, 2000}, [](CQKDma& v) { v.UltimoDiaDoMes(); }, {29, 2, 2000}},
        {"UltimoDia", {10, 12, 4717}, [](CQKDma& v) { v = v.UltimoDia(); }, {31, 12, 4717}},
        {"PrimeiroDia", {10, 1, 1848}, [](CQKDma& v) { v = v.PrimeiroDia(); }, {1, 1, 1848}},
        {"DefineDeMa February", {10, 1, 2000}, [](CQKDma& v) {
             // A month without a day, joined with day 31: February 2024 pulls it back to the 29th.
             CQKMa ma;
             ma.DefineMesAno(2, 2024);
             v.DefineDeMa(ma, 31);
         }, {29, 2, 2024}},
        {"DefineDeMa no month", {10, 1, 2000}, [](CQKDma& v) { v.DefineDeMa(CQKMa(), 1); }, kVazia},
    });

    const CQKDma valor = Dma({5, 7, 2024});
    EXPECT_EQ(valor.Dia(), 5);
    EXPECT_EQ(valor.Mes(), 7);
    EXPECT_EQ(valor.Ano(), 2024);
    // The false argument asks for the short year, the last two digits.
    EXPECT_EQ(valor.Ano(false), 24);
    // Months count from 1 at January 1848, which leaves 0 for no month: July 2024 is 12 * 176 + 7
    // = 2119.
    EXPECT_EQ(valor.Ma().Valor(), 12 * (2024 - 1848) + 7);
    EXPECT_TRUE(CQKDma().Ma().Vazio());
}

// ---- Arithmetic ----

TEST(QKDma, ArithmeticClampsTheDayAndEmptiesOffTheScale)
{
    // Fractions are cut toward zero: 47 hours add one day, -24.5 take one away, and 0.0833 years,
    // or 0.9996 months, add nothing. SomaPeriodo turns a part of a month into days of a 30-day
    // month, so 1.5 months from 10 January pass 10 February and end on the 25th. A computed year
    // below 100 must not be read as a short one: 1900 - 1850 empties the value and does not mean
    // 1950. Extreme counts must empty it too, without wrapping back onto the scale. Units 0 and 6
    // change nothing.
    VerificaOperacoes({
        {"SomaDias +1 into 29 February", {28, 2, 2024}, [](CQKDma& v) { v.SomaDias(1); }, {29, 2, 2024}},
        {"SomaDias +366", {1, 1, 2024}, [](CQKDma& v) { v.SomaDias(366); }, {1, 1, 2025}},
        {"SomaDias before the scale", {1, 1, 1848}, [](CQKDma& v) { v.SomaDias(-1); }, kVazia},
        {"SomaDias after the scale", {31, 12, 4717}, [](CQKDma& v) { v.SomaDias(1); }, kVazia},
        {"SomaDias INT_MIN", {31, 12, 4717}, [](CQKDma& v) { v.SomaDias(INT_MIN); }, kVazia},
        {"SomaDias on no date", kVazia, [](CQKDma& v) { v.SomaDias(10); }, kVazia},

        {"SomaMeses +1 from 31 January", {31, 1, 2024}, [](CQKDma& v) { v.SomaMeses(1); }, {29, 2, 2024}},
        {"SomaMeses -1 into February", {31, 3, 2023}, [](CQKDma& v) { v.SomaMeses(-1); }, {28, 2, 2023}},
        {"SomaMeses +12 from 29 February", {29, 2, 2024}, [](CQKDma& v) { v.SomaMeses(12); }, {28, 2, 2025}},
        {"SomaMeses +14", {15, 11, 2024}, [](CQKDma& v) { v.SomaMeses(14); }, {15, 1, 2026}},
        {"SomaMeses before the scale", {15, 1, 1848}, [](CQKDma& v) { v.SomaMeses(-1); }, kVazia},
        {"SomaMeses after the scale", {1, 12, 4717}, [](CQKDma& v) { v.SomaMeses(1); }, kVazia},
        {"SomaMeses on no date", kVazia, [](CQKDma& v) { v.SomaMeses(5); }, kVazia},

        {"SomaAnos +1 from 29 February", {29, 2, 2024}, [](CQKDma& v) { v.SomaAnos(1); }, {28, 2, 2025}},
        {"SomaAnos +4 from 29 February", {29, 2, 2024}, [](CQKDma& v) { v.SomaAnos(4); }, {29, 2, 2028}},
        {"SomaAnos before the scale", {1, 1, 1848}, [](CQKDma& v) { v.SomaAnos(-1); }, kVazia},
        {"SomaAnos to a year below 100", {1, 1, 1900}, [](CQKDma& v) { v.SomaAnos(-1850); }, kVazia},
        {"SomaAnos after the scale", {31, 12, 4717}, [](CQKDma& v) { v.SomaAnos(1); }, kVazia},
        {"SomaAnos INT_MAX", {1, 1, 2000}, [](CQKDma& v) { v.SomaAnos(INT_MAX); }, kVazia},
        {"SomaAnos 1.5", {31, 8, 2023}, [](CQKDma& v) { v.SomaAnos(Moeda(15000)); }, {28, 2, 2025}},
        {"SomaAnos -0.25", {15, 5, 2024}, [](CQKDma& v) { v.SomaAnos(Moeda(-2500)); }, {15, 2, 2024}},
        {"SomaAnos 0.0833 is no month", {15, 5, 2024}, [](CQKDma& v) { v.SomaAnos(Moeda(833)); }, {15, 5, 2024}},
        {"SomaAnos of the whole currency range", {15, 5, 2024},
         [](CQKDma& v) { v.SomaAnos(Moeda(LLONG_MIN)); }, kVazia},

        {"SomaHoras 47", {28, 2, 2023}, [](CQKDma& v) { v.SomaHoras(47); }, {1, 3, 2023}},
        {"SomaHoras -47", {1, 3, 2023}, [](CQKDma& v) { v.SomaHoras(-47); }, {28, 2, 2023}},
        {"SomaHoras 23", {1, 3, 2023}, [](CQKDma& v) { v.SomaHoras(23); }, {1, 3, 2023}},
        {"SomaHoras 48.9999", {1, 3, 2023}, [](CQKDma& v) { v.SomaHoras(Moeda(489999)); }, {3, 3, 2023}},
        {"SomaHoras -24.5", {1, 3, 2023}, [](CQKDma& v) { v.SomaHoras(Moeda(-245000)); }, {28, 2, 2023}},

        {"SomaPeriodo 1.5 months", {10, 1, 2024}, [](CQKDma& v) { v.SomaPeriodo(Moeda(15000), PeriodoMeses); },
         {25, 2, 2024}},
        {"SomaPeriodo -1.5 months", {25, 3, 2024},
         [](CQKDma& v) { v.SomaPeriodo(Moeda(-15000), PeriodoMeses); }, {10, 2, 2024}},
        {"SomaPeriodo 1.5 years", {10, 1, 2024}, [](CQKDma& v) { v.SomaPeriodo(Moeda(15000), PeriodoAnos); },
         {10, 7, 2025}},
        {"SomaPeriodo 2 weeks", {20, 2, 2024}, [](CQKDma& v) { v.SomaPeriodo(Moeda(20000), PeriodoSemanas); },
         {5, 3, 2024}},
        {"SomaPeriodo 0.5 week", {20, 2, 2024}, [](CQKDma& v) { v.SomaPeriodo(Moeda(5000), PeriodoSemanas); },
         {23, 2, 2024}},
        {"SomaPeriodo 10.9 days", {20, 2, 2024}, [](CQKDma& v) { v.SomaPeriodo(Moeda(109000), PeriodoDias); },
         {1, 3, 2024}},
        {"SomaPeriodo 48 hours", {20, 2, 2024}, [](CQKDma& v) { v.SomaPeriodo(Moeda(480000), PeriodoHoras); },
         {22, 2, 2024}},
        {"SomaPeriodo unit 6", {20, 2, 2024}, [](CQKDma& v) { v.SomaPeriodo(Moeda(10000), 6); }, {20, 2, 2024}},
        {"SomaPeriodo unit 0", {20, 2, 2024}, [](CQKDma& v) { v.SomaPeriodo(Moeda(10000), 0); }, {20, 2, 2024}},
        {"SomaPeriodo 33000 months", {1, 1, 1848},
         [](CQKDma& v) { v.SomaPeriodo(Moeda(330000000), PeriodoMeses); }, {1, 1, 4598}},
        {"SomaPeriodo of the largest week count", {1, 1, 2000},
         [](CQKDma& v) { v.SomaPeriodo(Moeda(LLONG_MAX), PeriodoSemanas); }, kVazia},
    });
}

// ---- Texts ----

TEST(QKDma, TextsOfEveryFormatCode)
{
    struct Caso {
        Data data;
        int codigo;
        char separador;
        // Asks for four digits where two would mislead. 2030 lies outside 1927 to 2026, so the
        // flag prints it in full; 2024 stays 24. Without the flag a two-digit code shortens any
        // year, and no date prints zeros in two digits.
        bool quatroDigitos;
        const char* esperado;
    };
    const Caso casos[] = {
        {{5, 7, 2030}, FormatoDDMMAA, '.', true, "05.07.2030"},
        {{5, 7, 2030}, FormatoDDMMAA, '.', false, "05.07.30"},
        {{5, 7, 2024}, FormatoDDMMAA, '/', true, "05/07/24"},   // two digits say it in the window
        {{5, 7, 2024}, FormatoDDMMAAAA, '/', false, "05/07/2024"},
        {{5, 7, 2024}, FormatoMMDDAA, '/', false, "07/05/24"},
        {{5, 7, 1926}, FormatoMMDDAA, '-', true, "07-05-1926"},
        {{5, 7, 2024}, FormatoMMDDAAAA, '/', false, "07/05/2024"},
        {{5, 7, 2024}, FormatoAAMMDD, '/', false, "24/07/05"},
        {{1, 1, 1848}, FormatoAAMMDD, '/', true, "1848/01/01"},
        {{31, 12, 4717}, FormatoAAAAMMDD, '/', false, "4717/12/31"},
        {{5, 7, 2024}, FormatoMMAA, '/', false, "07/24"},
        {{5, 7, 2030}, FormatoMMAA, '/', true, "07/30"},   // month codes of a day: no four digits
        {{5, 7, 2024}, FormatoMMAAAA, '/', false, "07/2024"},
        {{5, 7, 2024}, FormatoAAMM, '/', false, "24/07"},
        {{5, 7, 2024}, FormatoAAAAMM, '.', false, "2024.07"},
        {kVazia, FormatoDDMMAAAA, '/', false, "00/00/0000"},
        {kVazia, FormatoDDMMAA, '/', true, "00/00/00"},
        {kVazia, FormatoMMAAAA, '/', false, "00/0000"},
    };
    for (const Caso& c : casos) {
        const CQKDma valor = Dma(c.data);
        // Sixteen bytes hold the longest text, ten characters and a terminator, with room to
        // spare, so size plays no part in this table.
        EXPECT_EQ(EmArea(16, [&](char* t) { valor.Formata(t, 16, c.codigo, c.separador, c.quatroDigitos); }),
                  c.esperado)
            << c.data << " code " << c.codigo;
        // Texto is called without the four-digit flag, so it can only be compared on rows that do
        // not set it.
        if (!c.quatroDigitos) {
            EXPECT_EQ(valor.Texto(c.codigo, c.separador), c.esperado) << c.data << " code " << c.codigo;
        }
    }
}

TEST(QKDma, DayTextBuffersAndPartsThatDoNotPrint)
{
    // The parts go straight to the text builder, so impossible dates can be tried. It checks
    // ranges but not the calendar: 31 February prints, while day 32 or month 13 gives an empty
    // text.
    struct Caso {
        const char* nome;
        int dia, mes, ano;
        // A text that may not fit is dropped whole and never shortened. Four-digit codes need 11
        // bytes and two-digit ones 9; the flag raises the need to 11 even if the year then prints
        // short. Month codes need 9 here, although 07/2024 takes only 8 with its terminator.
        int tamanho;
        int codigo;
        bool quatroDigitos;
        const char* esperado;
    };
    const Caso casos[] = {
        {"four-digit code in 11", 5, 7, 2024, 11, FormatoDDMMAAAA, false, "05/07/2024"},
        {"four-digit code in 10", 5, 7, 2024, 10, FormatoDDMMAAAA, false, ""},
        {"two-digit code in 9", 5, 7, 2024, 9, FormatoDDMMAA, false, "05/07/24"},
        {"two-digit code in 8", 5, 7, 2024, 8, FormatoDDMMAA, false, ""},
        {"flag asks 11 even in the window", 5, 7, 2024, 10, FormatoAAMMDD, true, ""},
        {"month code in 9", 5, 7, 2024, 9, FormatoMMAAAA, false, "07/2024"},
        {"month code in 8", 5, 7, 2024, 8, FormatoMMAAAA, false, ""},
        {"two-digit year with a month", 5, 7, 99, 11, FormatoDDMMAAAA, false, "05/07/1999"},
        {"two-digit year without a month", 0, 0, 99, 11, FormatoDDMMAAAA, false, "00/00/0099"},
        {"year 100", 5, 7, 100, 11, FormatoDDMMAAAA, false, "05/07/0100"},
        {"year 101", 5, 7, 101, 11, FormatoDDMMAAAA, false, ""},
        {"year 1847", 5, 7, 1847, 11, FormatoDDMMAAAA, false, ""},
        {"year 4718", 5, 7, 4718, 11, FormatoDDMMAAAA, false, ""},
        {"day 31 of February prints", 31, 2, 2024, 11, FormatoDDMMAAAA, false, "31/02/2024"},
        {"day 32", 32, 7, 2024, 11, FormatoDDMMAAAA, false, ""},
        {"month 13", 5, 13, 2024, 11, FormatoDDMMAAAA, false, ""},
        {"negative day", -5, 7, 2024, 11, FormatoDDMMAAAA, false, ""},
        {"negative year", 5, 7, -2024, 11, FormatoDDMMAAAA, false, ""},
        {"unknown code leaves the buffer", 5, 7, 2024, 11, 10, false, "pre"},
        {"unknown negative code", 5, 7, 2024, 11, -1, false, "pre"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(EmArea(c.tamanho,
                         [&](char* t) {
                             // The earlier content separates two outcomes: a refused date or a
                             // short buffer leaves an empty text, while an unknown code leaves
                             // "pre" untouched.
                             std::strcpy(t, "pre");
                             // The buffer itself is returned in each of these cases, so a caller
                             // cannot tell success from failure by the pointer.
                             EXPECT_EQ(MontaTextoDma(c.dia, c.mes, c.ano, t, c.tamanho, c.codigo, '/',
                                                     c.quatroDigitos),
                                       t);
                         }),
                  c.esperado)
            << c.nome;
    }
    char texto[4] = "abc";
    // With size 0 there is no room even for a terminator, so nothing may be written and the old
    // text stays.
    EXPECT_EQ(MontaTextoDma(5, 7, 2024, texto, 0, FormatoDDMMAAAA, '/', false), texto);
    EXPECT_STREQ(texto, "abc");
    EXPECT_EQ(MontaTextoDma(5, 7, 2024, nullptr, 11, FormatoDDMMAAAA, '/', false), nullptr);
}

TEST(QKDma, MonthTextBuffersAndCodes)
{
    // Unlike the day builder, this one honours the four-digit flag for month codes: 07/2030 with
    // FormatoMMAA. The year 2024 still prints as 24, because it lies in the window.
    struct Caso {
        int mes, ano;
        // Two-digit texts need 6 bytes and four-digit ones 8. Setting the flag asks for 8 even
        // when two digits are printed, so size 7 leaves an empty text.
        int tamanho;
        // Day codes are accepted too and drop the day but keep the order of the rest:
        // FormatoDDMMAA gives 07/24 and FormatoAAMMDD gives 24/07.
        int codigo;
        bool quatroDigitos;
        const char* esperado;
    };
    const Caso casos[] = {
        {7, 2024, 6, FormatoMMAA, false, "07/24"},      {7, 2024, 5, FormatoMMAA, false, ""},
        {7, 2030, 8, FormatoMMAA, true, "07/2030"},     {7, 2024, 8, FormatoMMAA, true, "07/24"},
        {7, 2024, 7, FormatoMMAA, true, ""},            {7, 2024, 8, FormatoMMAAAA, false, "07/2024"},
        {7, 2024, 7, FormatoMMAAAA, false, ""},         {7, 1900, 8, FormatoAAMM, true, "1900/07"},
        {7, 2024, 6, FormatoAAMM, false, "24/07"},      {7, 2024, 8, FormatoAAAAMM, false, "2024/07"},
        {7, 2024, 6, FormatoDDMMAA, false, "07/24"},    {7, 2024, 8, FormatoDDMMAAAA, false, "07/2024"},
        {7, 2024, 6, FormatoMMDDAA, false, "07/24"},    {7, 2024, 8, FormatoMMDDAAAA, false, "07/2024"},
        {7, 2024, 6, FormatoAAMMDD, false, "24/07"},    {7, 2024, 8, FormatoAAAAMMDD, false, "2024/07"},
        {7, 2024, 7, FormatoAAAAMMDD, false, ""},       {0, 0, 8, FormatoMMAAAA, false, "00/0000"},
        {0, 2030, 8, FormatoMMAA, true, "00/30"},       {13, 2024, 8, FormatoMMAAAA, false, ""},
        {7, 1500, 8, FormatoMMAAAA, false, ""},         {7, 4718, 8, FormatoMMAAAA, false, ""},
        {-1, 2024, 8, FormatoMMAAAA, false, ""},        {7, 2024, 8, 10, false, "pre"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(EmArea(c.tamanho,
                         [&](char* t) {
                             std::strcpy(t, "pre");
                             MontaTextoMa(c.mes, c.ano, t, c.tamanho, c.codigo, '/', c.quatroDigitos);
                         }),
                  c.esperado)
            << c.mes << '/' << c.ano << " code " << c.codigo << " in " << c.tamanho;
    }
}

TEST(QKDma, WeekdayNames)
{
    struct Caso {
        Data data;
        // Names, unlike dates, are shortened to fit: size 6 leaves five characters and the
        // terminator, "Segun". Size 1 holds only the terminator.
        int tamanho;
        bool abreviado;
        const char* esperado;
    };
    const Caso casos[] = {
        {{1, 1, 2000}, 16, false, "Sábado"},       {{1, 1, 2000}, 16, true, "Sáb"},
        {{2, 1, 2000}, 16, false, "Domingo"},      {{3, 1, 2000}, 16, false, "Segunda-feira"},
        {{3, 1, 2000}, 6, false, "Segun"},         {{3, 1, 2000}, 5, true, "Seg"},
        {{3, 1, 2000}, 3, true, "Se"},             {{4, 1, 2000}, 16, false, "Terça-feira"},
        {{5, 1, 2000}, 16, false, "Quarta-feira"}, {{6, 1, 2000}, 16, false, "Quinta-feira"},
        {{7, 1, 2000}, 16, false, "Sexta-feira"},  {kVazia, 16, false, ""},
        {{7, 1, 2000}, 1, false, ""},
    };
    for (const Caso& c : casos) {
        const CQKDma valor = Dma(c.data);
        EXPECT_EQ(EmArea(c.tamanho, [&](char* t) { valor.NomeDiaSemana(t, c.tamanho, c.abreviado); }), c.esperado)
            << c.data << " in " << c.tamanho;
        // The overload that returns a string has no size limit, so only the rows with room for the
        // full name can match it.
        if (c.tamanho == 16) {
            EXPECT_EQ(valor.NomeDiaSemana(c.abreviado), c.esperado);
        }
    }
    EXPECT_EQ(Dma({1, 1, 2000}).Valor(), 55519);
    // The week starts with Sunday as 1, which makes Saturday 7.
    EXPECT_EQ(Dma({1, 1, 2000}).DiaDaSemana(), 7);
    EXPECT_EQ(Dma({1, 1, 1848}).DiaDaSemana(), 7);
    // 0 lies outside the range 1 to 7 and marks the missing date.
    EXPECT_EQ(CQKDma().DiaDaSemana(), 0);
}

// ---- Reading typed dates ----

TEST(QKDma, LeDataTextoTable)
{
    struct Caso {
        const char* texto;
        // When false, two parts are read as month and year, so "5/7" is May 2007. Three parts are
        // still allowed, and their day must exist in that month even though it is not handed back.
        bool pedeDia;
        // Allows a thirteenth month, whose day may go up to 31. Month 14 is refused either way.
        bool mes13;
        // Spaces and tabs around the parts are skipped, but not a line break, and only slashes
        // separate. A short year has one or two digits: "24" is 2024, while "024" and "0024" are
        // refused.
        bool aceito;
        Data esperado;   // day 0 when the text has none
    };
    const Caso casos[] = {
        {"5/7/2024", true, false, true, {5, 7, 2024}},
        {" 5 / 7 / 2024 ", true, false, true, {5, 7, 2024}},
        {"\t05\t/07/2024\t", true, false, true, {5, 7, 2024}},
        {"05/07/24", true, false, true, {5, 7, 2024}},
        {"05/07/27", true, false, true, {5, 7, 1927}},
        {"5/7/4", true, false, true, {5, 7, 2004}},
        {"1/1/1848", true, false, true, {1, 1, 1848}},
        {"31/12/4717", true, false, true, {31, 12, 4717}},
        {"29/2/2000", true, false, true, {29, 2, 2000}},
        {"29/2/2024", true, false, true, {29, 2, 2024}},
        {"30/4/2024", true, false, true, {30, 4, 2024}},
        {"31/13/2024", true, true, true, {31, 13, 2024}},
        {"5/7", false, false, true, {0, 5, 2007}},
        {"7/24", false, false, true, {0, 7, 2024}},
        {"07/2024", false, false, true, {0, 7, 2024}},
        {"7/02024", false, false, true, {0, 7, 2024}},
        {"5/7/2024", false, false, true, {0, 7, 2024}},   // a day is checked but not given
        {"13/2024", false, true, true, {0, 13, 2024}},
        // Rejected.
        {"5/7", true, false, false, kVazia},
        {"31/4/2024", true, false, false, kVazia},
        {"29/2/1900", true, false, false, kVazia},
        {"29/2/2023", true, false, false, kVazia},
        {"31/2/2024", false, false, false, kVazia},
        {"5-7-2024", true, false, false, kVazia},
        {"5.7.2024", true, false, false, kVazia},
        {"5/7/2024x", true, false, false, kVazia},
        {"5/7/2024\n", true, false, false, kVazia},
        {"", true, false, false, kVazia},
        {"   ", false, false, false, kVazia},
        {"/7/2024", true, false, false, kVazia},
        {"5//2024", true, false, false, kVazia},
        {"5/7/", true, false, false, kVazia},
        {"5 7/2024", true, false, false, kVazia},
        {"123/7/2024", true, false, false, kVazia},
        {"5/123/2024", true, false, false, kVazia},
        {"5/7/20245", true, false, false, kVazia},
        {"7/123456", false, false, false, kVazia},
        {"7/12024", false, false, false, kVazia},
        {"5/7/024", true, false, false, kVazia},   // three digits: not a two-digit year
        {"5/7/0024", true, false, false, kVazia},
        {"1/1/1847", true, false, false, kVazia},
        {"1/1/4718", true, false, false, kVazia},
        {"0/7/2024", true, false, false, kVazia},
        {"5/0/2024", true, false, false, kVazia},
        {"5/13/2024", true, false, false, kVazia},
        {"32/13/2024", true, true, false, kVazia},
        {"5/14/2024", true, true, false, kVazia},
    };
    for (const Caso& c : casos) {
        // The 99s cannot pass for a result, so the comparison below proves that a refused text
        // sets the outputs to 0.
        int dia = 99, mes = 99, ano = 99;
        // A null day pointer is how the caller says that the day is not wanted.
        EXPECT_EQ(LeDataTexto(c.texto, c.pedeDia ? &dia : nullptr, &mes, &ano, c.mes13), c.aceito)
            << '"' << c.texto << '"';
        // When no day is asked for, the local still holds 99, so 0 stands in for it in the
        // comparison.
        EXPECT_EQ((Data{c.pedeDia ? dia : 0, mes, ano}), c.esperado) << '"' << c.texto << '"';
    }
    int dia = 99, mes = 99, ano = 99;
    EXPECT_FALSE(LeDataTexto(nullptr, &dia, &mes, &ano, false));
    // A null text is refused like an empty one, and the outputs are cleared all the same.
    EXPECT_EQ((Data{dia, mes, ano}), kVazia);
    EXPECT_TRUE(LeMesAnoTexto("7/24", &mes, &ano));
    EXPECT_EQ(mes, 7);
    EXPECT_EQ(ano, 2024);
    // The month and year form has no argument for a thirteenth month and refuses it.
    EXPECT_FALSE(LeMesAnoTexto("13/2024", &mes, &ano));
}

TEST(QKDma, LeTextoSetsTheDateOrEmptiesIt)
{
    // LeTexto wants a full date, so "5/7" fails, and it does not allow month 13.
    struct Caso {
        const char* texto;
        bool aceito;
        Data esperado;
    };
    const Caso casos[] = {
        {" 5 / 7 / 2024 ", true, {5, 7, 2024}}, {"29/02/24", true, {29, 2, 2024}}, {"5/7", false, kVazia},
        {"31/4/2024", false, kVazia},          {"5-7-2024", false, kVazia},       {"31/13/2024", false, kVazia},
        {nullptr, false, kVazia},
    };
    for (const Caso& c : casos) {
        // The date set first must not survive a failed read, or a mistyped text would look like a
        // valid entry.
        CQKDma valor = Dma({1, 1, 2000});
        EXPECT_EQ(valor.LeTexto(c.texto), c.aceito) << (c.texto ? c.texto : "null");
        EXPECT_EQ(DataDe(valor), c.esperado) << (c.texto ? c.texto : "null");
    }
}

// ---- Date-time and the clock ----

TEST(QKDma, ParaDataHora)
{
    struct Caso {
        // A DATE counts days from 30 December 1899, which is number 18993 here, so 55519 becomes
        // 36526 and earlier days turn negative. No date also converts to 0, the same DATE as
        // number 18993.
        LONG numero;
        DATE esperado;
    };
    const Caso casos[] = {{55519, 36526}, {18993, 0}, {2, -18991}, {1048247, 1048247 - 18993}, {0, 0}};
    for (const Caso& c : casos) {
        CQKDma valor;
        valor.DefineValor(c.numero);
        COleDateTime dataHora;
        // Both fields start out wrong, so the test passes only if the call writes the status as
        // well as the number, also for no date.
        dataHora.SetStatus(COleDateTime::invalid);
        dataHora.m_dt = 123;
        EXPECT_TRUE(valor.ParaDataHora(dataHora)) << c.numero;
        EXPECT_EQ(dataHora.GetStatus(), COleDateTime::valid);
        EXPECT_EQ(dataHora.m_dt, c.esperado) << c.numero;
    }
}

TEST(QKDma, LocalDayOfATimeValue)
{
    // POSIX zone strings count hours west of Greenwich as positive, so the 3 means UTC-3, here
    // without daylight saving.
    FusoHorario fuso("<-03>3");
    struct Caso {
        // Seconds since 1970 in UTC. 0 and negative values mean no date. The row with 11000 lies
        // just past the 10800 seconds at which 1970 begins three hours west.
        LONG tempo;
        Data esperado;
    };
    const Caso casos[] = {
        {1704078000, {1, 1, 2024}},   // 03:00 UTC is midnight three hours west
        {1704077999, {31, 12, 2023}},
        {INT_MAX, {19, 1, 2038}},
        {11000, {1, 1, 1970}},
        {0, kVazia},
        {-1, kVazia},
    };
    for (const Caso& c : casos) {
        // A date unlike any expected one, so the rows for 0 and -1 show that the value was
        // emptied.
        CQKDma valor = Dma({5, 5, 2005});
        valor.DefineTempo(c.tempo);
        EXPECT_EQ(DataDe(valor), c.esperado) << c.tempo;
    }
}

TEST(QKDma, TodayByTheClock)
{
    qk::test::HookGuard guarda;
    qk::test::RegistryFixture registro;   // no clock shift
    FusoHorario fuso("<-03>3");
    // By UTC it is already the 5th, so an answer taken from the UTC day would differ from the
    // local one.
    qk::platform::SetClockHook([] { return sys_days{2024y / July / 5} + 2h; });   // 23:00 of the 4th, local
    EXPECT_EQ(DataDe(CQKDma::Hoje()), (Data{4, 7, 2024}));
    CZTDma hoje;
    hoje.DefineHoje();
    EXPECT_EQ(DataDe(hoje), (Data{4, 7, 2024}));

    // A moment past 32-bit time values reads as no date.
    qk::platform::SetClockHook([] { return sys_days{2040y / January / 1}; });
    // Set before the call so that an emptied value can be told from one that was never touched.
    // The largest 32-bit time falls in January 2038, well before the moment set here.
    hoje.DefineData(1, 1, 2000);
    hoje.DefineHoje();
    EXPECT_TRUE(hoje.Vazio());
    CQKMa mes;
    mes.DefineMesAno(6, 2020);
    // The month value follows the same rule and loses June 2020.
    mes.DefineHoje();
    EXPECT_TRUE(mes.Vazio());
}

TEST(QKMa, CurrentMonthByTheClock)
{
    qk::test::HookGuard guarda;
    qk::test::RegistryFixture registro;   // no clock shift
    FusoHorario fuso("<-03>3");
    // The local day and the UTC day fall in different months, so a month taken from UTC would come
    // out as 8.
    qk::platform::SetClockHook([] { return sys_days{2024y / August / 1} + 2h; });   // 31 July, 23:00 local
    const CQKMa mes = CQKMa::Hoje();
    EXPECT_EQ(mes.Mes(), 7);
    EXPECT_EQ(mes.Ano(), 2024);
}
