/*
 * Checks how COleDateTime turns calendar dates and SYSTEMTIME values into a serial day number, and
 * how it reads the time of day back from one. Dates and times go through tables that pair an input
 * with its serial or with the invalid status. The last test writes m_dt directly, so that rounding
 * is tested apart from the conversion.
 */
#include "platform/win/OleDateTime.h"

#include <gtest/gtest.h>

TEST(OleDateTime, SetDateGivesTheOleSerialOrInvalid)
{
    struct Caso {
        int ano, mes, dia;
        bool valido;
        DATE serial;
    };
    // Serials count days from 1899-12-30, so 2000-01-01 is 36526 and earlier dates are negative.
    // The accepted years run from 100 to 9999, with the days on both sides of each end in the
    // table. SetDate returns 0 for a valid date and 1 for an invalid one.
    const Caso casos[] = {
        {2000, 1, 1, true, 36526},   {1899, 12, 30, true, 0},     {1848, 1, 1, true, -18991},
        {2024, 2, 29, true, 45351},  {100, 1, 1, true, -657434},  {9999, 12, 31, true, 2958465},
        {2023, 2, 29, false, 0},     {2024, 4, 31, false, 0},     {2024, 13, 1, false, 0},
        {2024, 0, 1, false, 0},      {2024, 1, 0, false, 0},      {99, 12, 31, false, 0},
        {10000, 1, 1, false, 0},     {0, 0, 0, false, 0},         {2024, -1, -1, false, 0},
    };
    for (const Caso& c : casos) {
        COleDateTime valor;
        EXPECT_EQ(valor.SetDate(c.ano, c.mes, c.dia), c.valido ? 0 : 1) << c.dia << '/' << c.mes << '/' << c.ano;
        EXPECT_EQ(valor.GetStatus(), c.valido ? COleDateTime::valid : COleDateTime::invalid);
        if (c.valido) {
            EXPECT_EQ(valor.m_dt, c.serial) << c.dia << '/' << c.mes << '/' << c.ano;
        }
    }
    const COleDateTime padrao;
    EXPECT_EQ(padrao.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(padrao.m_dt, 0);
}

TEST(OleDateTime, DateAndTimeOfASystemTime)
{
    struct Caso {
        SYSTEMTIME tempo;
        bool valido;
        DATE serial;
        int hora, minuto, segundo;
    };
    // The third field is the day of the week and the fourth the day, so the first row is 5 March
    // 2009 at 09:05:09, or 9*3600 + 5*60 + 9 = 32709 seconds. An invalid time gives -1 for hour,
    // minute and second.
    const Caso casos[] = {
        {{2009, 3, 4, 5, 9, 5, 9, 999}, true, 39877 + 32709 / 86400.0, 9, 5, 9},   // milliseconds dropped
        {{2024, 3, 5, 1, 0, 0, 0, 0}, true, 45352, 0, 0, 0},
        {{1999, 12, 5, 31, 23, 59, 59, 0}, true, 36525 + 86399 / 86400.0, 23, 59, 59},
        {{1899, 12, 5, 29, 18, 0, 0, 0}, true, -1.75, 18, 0, 0},   // before the origin: -(1 + 0.75)
        {{1899, 12, 6, 30, 6, 0, 0, 0}, true, 0.25, 6, 0, 0},
        {{2024, 2, 0, 30, 0, 0, 0, 0}, false, 0, -1, -1, -1},
        {{2024, 2, 0, 1, 24, 0, 0, 0}, false, 0, -1, -1, -1},
        {{2024, 2, 0, 1, 0, 60, 0, 0}, false, 0, -1, -1, -1},
        {{2024, 2, 0, 1, 0, 0, 60, 0}, false, 0, -1, -1, -1},
        {{10000, 1, 0, 1, 0, 0, 0, 0}, false, 0, -1, -1, -1},
    };
    for (const Caso& c : casos) {
        const COleDateTime valor(c.tempo);
        EXPECT_EQ(valor.GetStatus(), c.valido ? COleDateTime::valid : COleDateTime::invalid) << c.tempo.wYear;
        if (c.valido) {
            EXPECT_NEAR(valor.m_dt, c.serial, 1e-9) << c.tempo.wYear;
        }
        EXPECT_EQ(valor.GetHour(), c.hora) << c.tempo.wYear;
        EXPECT_EQ(valor.GetMinute(), c.minuto) << c.tempo.wYear;
        EXPECT_EQ(valor.GetSecond(), c.segundo) << c.tempo.wYear;
    }
}

TEST(OleDateTime, TimeOfDayReadsToTheNearestSecond)
{
    COleDateTime valor;
    // Every second of the day comes back whole, though most are not exact doubles.
    for (int s = 0; s < 86400; ++s) {
        // Cutting the fraction instead of rounding it would show some of these seconds as the one
        // before.
        valor.m_dt = 45478 + s / 86400.0;
        ASSERT_EQ(valor.GetHour() * 3600 + valor.GetMinute() * 60 + valor.GetSecond(), s);
    }
    valor.m_dt = 45478 + 86399.6 / 86400.0;   // rounds into the next midnight
    EXPECT_EQ(valor.GetHour(), 0);
}
