// The fixed-field text helpers of the asset listings: a field's text ended with a NUL, and a
// field filled from several texts one after the other.
#include "ZTCPGeradorS/reports/AuxiliaresBens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

TEST(AuxiliaresBens, TextoCEndsTheFieldsTextAtItsNulItsWidthOrTheGivenWidth)
{
    const char cheio[6] = {'a', 'b', 'c', 'd', 'e', 'f'};   // no NUL at all
    EXPECT_STREQ(auxbens::TextoC(cheio).c_str(), "abcdef");
    EXPECT_STREQ(auxbens::TextoC(cheio, 4).c_str(), "abcd");
    EXPECT_STREQ(auxbens::TextoC(cheio, 99).c_str(), "abcdef");   // never past the field
    const char curto[8] = "ab\0zz";
    EXPECT_STREQ(auxbens::TextoC(curto).c_str(), "ab");
    const char vazio[4] = {};
    EXPECT_STREQ(auxbens::TextoC(vazio).c_str(), "");
}

TEST(AuxiliaresBens, PartsFillTheFieldOneAfterTheOtherCutAndZeroFilled)
{
    struct Caso {
        const char* nome;
        std::string_view a, b, c;
        const char* esperado;   // the field's 8 bytes up to the first NUL
    };
    const Caso casos[] = {
        {"all fit", "ab", "-", "cd", "ab-cd"},
        {"exactly seven", "abc", "-", "def", "abc-def"},
        {"the last part cut", "abc", "-", "defgh", "abc-def"},
        {"the first part fills it", "abcdefghij", "-", "x", "abcdefg"},
        {"empty parts", "", "-", "", "-"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        char campo[8];
        std::memset(campo, '#', sizeof campo);
        auxbens::Copia(campo, {caso.a, caso.b, caso.c});
        EXPECT_STREQ(campo, caso.esperado);
        for (std::size_t i = std::strlen(caso.esperado); i < sizeof campo; ++i)
            EXPECT_EQ(campo[i], '\0') << "byte " << i;
    }
}

TEST(AuxiliaresBens, TrailingBlanksGoFromAViewAsFromAString)
{
    EXPECT_EQ(auxbens::SemBrancosFinais(std::string_view("0101  ")), "0101");
    EXPECT_EQ(auxbens::SemBrancosFinais(std::string_view("   ")), "");
    EXPECT_EQ(auxbens::SemBrancosFinais(std::string_view(" a b ")), " a b");
    EXPECT_EQ(auxbens::SemBrancosFinais(std::string(" a b ")), " a b");
}

}   // namespace
