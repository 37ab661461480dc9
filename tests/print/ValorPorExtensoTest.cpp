/*
 * Checks how whole numbers are spelled out in Portuguese, using tables that pair each input with
 * its exact text. Two tests send full values through a helper that passes a dirtied buffer and
 * returns the result as a string; a third calls the single-group function directly with a digit
 * string, a place and a suffix kind. A mismatch prints its input and the loop goes on, so one run
 * shows each failing row.
 */
#include "ZTCPGeradorS/print/ValorPorExtenso.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

std::string Extenso(LONGLONG valor)
{
    char texto[TAMANHO_TEXTO_EXTENSO];
    // Old text gives the zero case its force: a call that wrote nothing would return "lixo"
    // instead of the expected "".
    std::strcpy(texto, "lixo");
    ValorPorExtenso(valor, texto);
    // The std::string is copied out before the local buffer goes away, and lets EXPECT_EQ compare
    // characters instead of addresses.
    return texto;
}

TEST(ValorPorExtenso, UpToNineDigits)
{
    const struct {
        LONGLONG valor;
        const char* texto;
    } casos[] = {
        {0, ""},
        {1, "um"},
        {15, "quinze"},
        {20, "vinte"},
        {21, "vinte e um"},
        {100, "cem"},
        {101, "cento e um"},
        {110, "cento e dez"},
        {999, "novecentos e noventa e nove"},
        {1000, "um mil"},
        {1001, "um mil e um"},
        {1100, "um mil e cem"},
        {1234, "um mil e duzentos e trinta e quatro"},
        {11000, "onze mil"},
        {100000, "cem mil"},
        {100001, "cem mil e um"},
        {101000, "cento e um mil"},
        {999999, "novecentos e noventa e nove mil e novecentos e noventa e nove"},
        {1000000, "um milhão"},
        {1000001, "um milhão e um"},
        {1001000, "um milhão e um mil"},
        {1100000, "um milhão e cem mil"},
        {2500000, "dois milhões e quinhentos mil"},
        {21000000, "vinte e um milhões"},
        {100000000, "cem milhões"},
        {201000000, "duzentos e um milhão"},   // the group's own words decide the singular
        {234000000, "duzentos e trinta e quatro milhões"},
        {300000300, "trezentos milhões e trezentos"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Extenso(caso.valor), caso.texto) << caso.valor;
}

TEST(ValorPorExtenso, BeyondNineDigitsAndNegative)
{
    // LLONG_MIN has no positive counterpart in its type, so negating it directly would overflow;
    // its row holds the sign handling to the full range.
    const struct {
        LONGLONG valor;
        const char* texto;
    } casos[] = {
        {1000000000, "um bilhão"},
        {2000000001, "dois bilhões e um"},
        {4294967295LL, "quatro bilhões e duzentos e noventa e quatro milhões e novecentos e sessenta e sete mil "
                       "e duzentos e noventa e cinco"},
        {-21, "menos vinte e um"},
        {LLONG_MIN, "menos nove quintilhões e duzentos e vinte e três quatrilhões e trezentos e setenta e dois "
                    "trilhões e trinta e seis bilhões e oitocentos e cinquenta e quatro milhões e setecentos e "
                    "setenta e cinco mil e oitocentos e oito"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Extenso(caso.valor), caso.texto) << caso.valor;
}

TEST(DezenaPorExtenso, OneGroupWithItsSuffix)
{
    const struct {
        const char* digitos;
        // In these rows, the place of the group's last digit counted from the right, starting at
        // 1: in "12000" the 2 stands fourth.
        int posicao;
        int tipo;
        const char* texto;
    } casos[] = {
        {"21", 1, EXTENSO_UNIDADES, "vinte e um"},
        {"1", 1, EXTENSO_MILHOES, "um milhão"},      // no tens digit
        {"01", 1, EXTENSO_MILHOES, "um milhão"},
        {"11", 1, EXTENSO_MILHOES, "onze milhões"},
        {"31", 1, EXTENSO_MILHOES, "trinta e um milhões"},
        {"12000", 4, EXTENSO_MIL, "doze mil"},
        {"00", 1, EXTENSO_MIL, ""},
    };
    for (const auto& caso : casos) {
        char texto[TAMANHO_TEXTO_EXTENSO] = "lixo";
        // The length covers the whole digit string, 5 for "12000", not just the group.
        DezenaPorExtenso(caso.digitos, caso.posicao, caso.tipo, texto,
                         static_cast<int>(std::strlen(caso.digitos)), nullptr, nullptr);
        EXPECT_STREQ(texto, caso.texto) << caso.digitos;
    }
}

}   // namespace
