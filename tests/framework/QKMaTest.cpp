/*
 * Tests CQKMa, which keeps a month as one WORD counted from January 1848, with 0 for no month. The
 * helpers compute the expected number by their own formula and read the object back as a month and
 * year, so setters, arithmetic, texts and days can be compared in tables. Several tables start
 * from June 2020 to make a refused input visible: the old month must be gone and the value empty.
 */
#include "framework/QKMa.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

struct MesAno {
    int mes, ano;   // 0, 0: no month
};

bool operator==(const MesAno& a, const MesAno& b)
{
    return a.mes == b.mes && a.ano == b.ano;
}

std::ostream& operator<<(std::ostream& os, const MesAno& m)
{
    return os << m.mes << '/' << m.ano;
}

constexpr MesAno kVazio{0, 0};

// Reckons the scale without the class: December 2026 is 12 * 178 + 12 = 2148, and December 4717 is
// 12 * 2869 + 12 = 34440, the last number.
WORD Numero(const MesAno& m)
{
    return m == kVazio ? 0 : static_cast<WORD>(12 * (m.ano - 1848) + m.mes);
}

CQKMa Ma(const MesAno& m)
{
    CQKMa valor;
    EXPECT_TRUE(valor.DefineValor(Numero(m)));
    return valor;
}

// Gives 0/0 for an empty value and also for one off the scale, so a test that must tell them apart
// looks at Situacao.
MesAno MesAnoDe(const CQKMa& valor)
{
    MesAno m{};
    valor.ObtemMesAno(m.mes, m.ano);
    return m;
}

struct DiaMesAno {
    int dia, mes, ano;
};

bool operator==(const DiaMesAno& a, const DiaMesAno& b)
{
    return a.dia == b.dia && a.mes == b.mes && a.ano == b.ano;
}

DiaMesAno DataDoMa(const CQKDma& valor)
{
    DiaMesAno d{};
    valor.ObtemData(d.dia, d.mes, d.ano);
    return d;
}

}   // namespace

// Walks the calendar next to the number, one month a step, and checks both directions. The
// assertions stop at the first mismatch rather than repeat it for thousands of months.
TEST(QKMa, EveryMonthOfTheScaleBothWays)
{
    int esperadoMes = 1, esperadoAno = 1848;
    for (LONG n = CQKMa::MINIMO; n <= CQKMa::MAXIMO; ++n) {
        CQKMa valor;
        ASSERT_TRUE(valor.DefineValor(n));
        ASSERT_EQ(MesAnoDe(valor), (MesAno{esperadoMes, esperadoAno})) << n;
        CQKMa deVolta;
        deVolta.DefineMesAno(esperadoMes, esperadoAno);
        ASSERT_EQ(deVolta.Valor(), n);
        if (++esperadoMes > 12) {
            esperadoMes = 1;
            ++esperadoAno;
        }
    }
    EXPECT_EQ(esperadoAno, 4718);
}

TEST(QKMa, DefineMesAnoTable)
{
    struct Caso {
        int mes, ano;
        WORD esperado;
    };
    // Two-digit years fall in a window of a hundred: 26 is 2026, giving 12 * 178 + 7 = 2143, but
    // 27 is 1927, giving 12 * 79 + 7 = 955. Year 100 is neither two digits nor on the scale. The
    // INT_MIN and INT_MAX rows must be refused, not wrapped onto the scale.
    const Caso casos[] = {
        {1, 1848, 1}, {12, 4717, 34440}, {7, 26, 2143},  {7, 27, 955},  {1, 0, 1825},
        {13, 2024, 0}, {0, 2024, 0},      {1, 1847, 0},   {1, 4718, 0},  {1, 100, 0},
        {-1, 2024, 0}, {1, -5, 0},        {1, INT_MIN, 0}, {INT_MAX, 2024, 0},
    };
    for (const Caso& c : casos) {
        CQKMa valor = Ma({6, 2020});
        valor.DefineMesAno(c.mes, c.ano);
        EXPECT_EQ(valor.Valor(), c.esperado) << c.mes << '/' << c.ano;
    }
}

TEST(QKMa, NumbersOffTheScaleAndTheirStatus)
{
    struct Caso {
        LONG numero;
        bool aceito;
        WORD guardado;
        MesAno esperado;
    };
    // 65536 + 5 would become 5 if cut to a WORD before the check, so it must be refused at full
    // width.
    const Caso casos[] = {
        {0, true, 0, kVazio},           {1, true, 1, {1, 1848}},   {12, true, 12, {12, 1848}},
        {13, true, 13, {1, 1849}},      {2148, true, 2148, {12, 2026}}, {34440, true, 34440, {12, 4717}},
        {34441, false, 0, kVazio},      {-1, false, 0, kVazio},    {65536 + 5, false, 0, kVazio},
    };
    for (const Caso& c : casos) {
        CQKMa valor = Ma({6, 2020});
        EXPECT_EQ(valor.DefineValor(c.numero), c.aceito) << c.numero;
        EXPECT_EQ(valor.Valor(), c.guardado) << c.numero;
        EXPECT_EQ(MesAnoDe(valor), c.esperado) << c.numero;
    }

    // A record's field is taken as it is, so a value can be invalid.
    CQKMa valor;
    EXPECT_EQ(valor.Situacao(), SituacaoVazia);
    // Assignment skips the check that DefineValor makes. 34441 is one past the end: it counts as
    // filled, but is not valid and reads as no month.
    valor = WORD{34441};
    EXPECT_EQ(valor.Situacao(), SituacaoInvalida);
    EXPECT_TRUE(valor.Preenchido());
    EXPECT_FALSE(valor.Valido());
    EXPECT_EQ(MesAnoDe(valor), kVazio);
    WORD copia = 0;
    valor.Valor(copia);
    EXPECT_EQ(copia, 34441);
    valor = WORD{5};
    EXPECT_EQ(valor.Situacao(), SituacaoValida);
    valor.Limpa();
    EXPECT_TRUE(valor.Vazio());
    EXPECT_EQ(CQKMa::MaMinimo.Valor(), CQKMa::Minimo());
    EXPECT_EQ(CQKMa::MaMaximo.Valor(), CQKMa::Maximo());
}

TEST(QKMa, CompactWindowAndOldScale)
{
    struct Caso {
        WORD entrada;
        MesAno esperado;
    };
    // The compact form covers 949 to 2148, January 1927 to December 2026, the same hundred years
    // as two-digit years. Numbers outside become empty, and Compacta then gives 0.
    const Caso compactos[] = {{948, kVazio}, {949, {1, 1927}}, {2148, {12, 2026}}, {2149, kVazio}, {0, kVazio}};
    for (const Caso& c : compactos) {
        CQKMa valor = Ma({6, 2020});
        valor.DefineCompacta(c.entrada);
        EXPECT_EQ(MesAnoDe(valor), c.esperado) << c.entrada;
        EXPECT_EQ(valor.Compacta(), Numero(c.esperado));
    }
    // This scale starts in January 1850, 24 months later, so 1 becomes 25 and 2154 becomes 2178,
    // June 2029. 2155 is already refused.
    const Caso antigos[] = {{1, {1, 1850}}, {2154, {6, 2029}}, {2155, kVazio}, {0, kVazio}};
    for (const Caso& c : antigos) {
        CQKMa valor = Ma({6, 2020});
        valor.DefineBase1850(c.entrada);
        EXPECT_EQ(MesAnoDe(valor), c.esperado) << c.entrada;
    }
    CQKMa valor;
    valor.DefineBase1850(1);
    EXPECT_EQ(valor.Valor(), 25);
}

TEST(QKMa, ArithmeticAndParts)
{
    using Operacao = std::function<void(CQKMa&)>;
    struct Caso {
        const char* nome;
        MesAno inicio;
        Operacao operacao;
        MesAno esperado;
    };
    // Adding works on the number: November 2024 is 2123, plus 14 is 2137, January 2026. Leaving
    // the scale at either end empties the value; SHRT_MIN stays on it, as 34440 - 32768 = 1672 is
    // April 1987.
    const Caso casos[] = {
        {"SomaMeses -1 from the first month", {1, 1848}, [](CQKMa& v) { v.SomaMeses(-1); }, kVazio},
        {"SomaMeses 14", {11, 2024}, [](CQKMa& v) { v.SomaMeses(14); }, {1, 2026}},
        {"SomaMeses -13", {1, 2024}, [](CQKMa& v) { v.SomaMeses(-13); }, {12, 2022}},
        {"SomaMeses past the last month", {12, 4717}, [](CQKMa& v) { v.SomaMeses(1); }, kVazio},
        {"SomaMeses SHRT_MIN", {12, 4717}, [](CQKMa& v) { v.SomaMeses(SHRT_MIN); }, {4, 1987}},
        {"DefineMes on no month", kVazio, [](CQKMa& v) { v.DefineMes(5); }, kVazio},
        {"DefineMes", {7, 2024}, [](CQKMa& v) { v.DefineMes(2); }, {2, 2024}},
        {"DefineMes 13", {7, 2024}, [](CQKMa& v) { v.DefineMes(13); }, kVazio},
        {"DefineAno two digits", {7, 2024}, [](CQKMa& v) { v.DefineAno(25); }, {7, 2025}},
        {"DefineAno off the scale", {7, 2024}, [](CQKMa& v) { v.DefineAno(1500); }, kVazio},
        {"DefineAno on an invalid value", kVazio, [](CQKMa& v) {
             // 40000 is off the scale, and setting a good year must not turn it into a valid
             // month.
             v = WORD{40000};
             v.DefineAno(2024);
         }, kVazio},
        {"DefineDeDma", kVazio, [](CQKMa& v) {
             CQKDma dia;
             dia.DefineData(29, 2, 2024);
             v.DefineDeDma(dia);
         }, {2, 2024}},
        {"DefineDeDma of no date", {7, 2024}, [](CQKMa& v) { v.DefineDeDma(CQKDma()); }, kVazio},
    };
    for (const Caso& c : casos) {
        CQKMa valor = Ma(c.inicio);
        c.operacao(valor);
        EXPECT_EQ(MesAnoDe(valor), c.esperado) << c.nome;
    }
    const CQKMa julho = Ma({7, 2024});
    EXPECT_EQ(julho.Mes(), 7);
    EXPECT_EQ(julho.Ano(), 2024);
    EXPECT_EQ(julho.Ano(false), 24);
}

TEST(QKMa, DaysOfTheMonth)
{
    struct Caso {
        MesAno mes;
        int dia;
        DiaMesAno esperado;
    };
    // A day past the end is brought back to the month's last one, and 2100 is not a leap year. Day
    // 0 and an empty month give no date instead.
    const Caso casos[] = {
        {{2, 2024}, 31, {29, 2, 2024}}, {{2, 2100}, 31, {28, 2, 2100}}, {{4, 2024}, 31, {30, 4, 2024}},
        {{4, 2024}, 15, {15, 4, 2024}}, {{4, 2024}, 0, {0, 0, 0}},       {kVazio, 1, {0, 0, 0}},
    };
    for (const Caso& c : casos)
        EXPECT_TRUE(DataDoMa(Ma(c.mes).DiaDoMes(c.dia)) == c.esperado) << c.mes << " day " << c.dia;
    EXPECT_TRUE(DataDoMa(Ma({2, 2024}).UltimoDia()) == (DiaMesAno{29, 2, 2024}));
    EXPECT_TRUE(DataDoMa(Ma({2, 2024}).PrimeiroDia()) == (DiaMesAno{1, 2, 2024}));
    CQKMa invalido;
    invalido = WORD{40000};
    EXPECT_TRUE(invalido.UltimoDia().Vazio());
}

TEST(QKMa, Texts)
{
    struct Caso {
        MesAno mes;
        int codigo;
        // Lets the two-digit formats write four digits when the year lies outside 1927 to 2026, as
        // 2030 and 1848 do; two digits would be read back as another century. 2024 stays 24.
        bool quatroDigitos;
        const char* esperado;
    };
    // Formats that include a day drop it and keep their order and year width.
    const Caso casos[] = {
        {{12, 2026}, FormatoMMAAAA, false, "12/2026"}, {{7, 2024}, FormatoMMAA, false, "07/24"},
        {{7, 2030}, FormatoMMAA, true, "07/2030"},     {{7, 2024}, FormatoMMAA, true, "07/24"},
        {{7, 2024}, FormatoAAMM, false, "24/07"},      {{1, 1848}, FormatoAAMM, true, "1848/01"},
        {{7, 2024}, FormatoAAAAMM, false, "2024/07"},  {{7, 2024}, FormatoDDMMAA, false, "07/24"},
        {{7, 2024}, FormatoDDMMAAAA, false, "07/2024"}, {{7, 2024}, FormatoMMDDAA, false, "07/24"},
        {{7, 2024}, FormatoMMDDAAAA, false, "07/2024"}, {{7, 2024}, FormatoAAMMDD, false, "24/07"},
        {{7, 2024}, FormatoAAAAMMDD, false, "2024/07"}, {kVazio, FormatoMMAAAA, false, "00/0000"},
        {kVazio, FormatoMMAA, true, "00/00"},
    };
    for (const Caso& c : casos) {
        const CQKMa valor = Ma(c.mes);
        char texto[10] = {};
        EXPECT_STREQ(valor.Formata(texto, sizeof(texto), c.codigo, '/', c.quatroDigitos), c.esperado)
            << c.mes << " code " << c.codigo;
        if (!c.quatroDigitos) {
            EXPECT_EQ(valor.Texto(c.codigo), c.esperado) << c.mes << " code " << c.codigo;
        }
    }
    EXPECT_EQ(Ma({7, 2024}).Texto(FormatoMMAAAA, '-'), "07-2024");
    EXPECT_EQ(Ma({7, 2024}).Texto(42), "");
}

TEST(QKMa, LeTexto)
{
    struct Caso {
        const char* texto;
        bool comSeparador;
        bool aceito;
        MesAno esperado;
    };
    // Without separators the text must be four or six digits, month first. With them the parts are
    // split at '/', spaces around them are ignored, and the first of three parts is a day that is
    // dropped, so 5/7/2024 is July. A hyphen is refused.
    const Caso casos[] = {
        {"072024", false, true, {7, 2024}},  {"0724", false, true, {7, 2024}},
        {"7/2024", true, true, {7, 2024}},   {" 07 / 24 ", true, true, {7, 2024}},
        {"5/7/2024", true, true, {7, 2024}}, {"122026", false, true, {12, 2026}},
        {"7/2024", false, false, kVazio},    {"7", false, false, kVazio},
        {"", false, false, kVazio},          {"132024", false, false, kVazio},
        {"13/2024", true, false, kVazio},    {"07-2024", true, false, kVazio},
        {nullptr, false, false, kVazio},     {nullptr, true, false, kVazio},
    };
    for (const Caso& c : casos) {
        CQKMa valor = Ma({6, 2020});
        EXPECT_EQ(valor.LeTexto(c.texto, c.comSeparador), c.aceito) << (c.texto ? c.texto : "null");
        EXPECT_EQ(MesAnoDe(valor), c.esperado) << (c.texto ? c.texto : "null");
    }
}
