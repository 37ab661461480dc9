#include "platform/win/OleDateTime.h"

#include <gtest/gtest.h>

TEST(OleDateTime, SetDateGivesTheOleSerialOrInvalid)
{
    struct Caso {
        int ano, mes, dia;
        bool valido;
        DATE serial;
    };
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
