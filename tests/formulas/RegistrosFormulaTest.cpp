/*
 * Checks the conversions between the formula structure that clients exchange and the record kept
 * on disk, byte by byte. The first tests cover the flags word, which packs the decimals and tplanc
 * and loses some values on the way. The others convert a whole structure to a record and back,
 * against images written out by hand. Targets are filled with a marker byte beforehand, so a field
 * left unwritten shows up.
 */
#include "idl/formulas/RegistrosFormula.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

namespace {

// Takes an explicit length, so embedded NULs and fields without a terminator are compared in full.
std::string Bytes(const void* data, std::size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

// The values read back have their own columns because packing is lossy: they differ from the input
// in several rows.
struct CasoFlags {
    std::uint16_t ndecim;
    std::uint8_t tplanc;
    std::uint16_t flags;         // stored word
    std::uint16_t ndecimLido;    // read back
    std::uint8_t tplancLido;
};

// Found by gtest when it prints a parameter. The conversion to unsigned keeps tplanc from being
// printed as a character.
void PrintTo(const CasoFlags& c, std::ostream* os)
{
    *os << "ndecim " << c.ndecim << ", tplanc " << unsigned{c.tplanc};
}

class FlagsFormula : public testing::TestWithParam<CasoFlags> {};

TEST_P(FlagsFormula, StoredWordAndReadBack)
{
    const CasoFlags& c = GetParam();
    const std::uint16_t flags = MontaFlagsFormula(c.ndecim, c.tplanc);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(DecimaisFormula(flags), c.ndecimLido);
    EXPECT_EQ(TplancFormula(flags), c.tplancLido);
}

// The word is tplanc << 7 joined with a decimals bit: 2 for none, 4 for two, 8 for four. So 0x8F
// with 0 decimals gives 0x4780 | 2 = 0x4782. Reading back masks tplanc with 0x8F, which turns 0xF0
// into 0x80.
INSTANTIATE_TEST_SUITE_P(
    Casos, FlagsFormula,
    testing::Values(CasoFlags{0, 0x00, 0x0002, 0, 0x00},     //
                    CasoFlags{2, 0x00, 0x0004, 2, 0x00},     //
                    CasoFlags{4, 0x00, 0x0008, 4, 0x00},     //
                    CasoFlags{3, 0x00, 0x0000, 2, 0x00},     // no decimals bit: reads back 2
                    CasoFlags{1, 0x00, 0x0000, 2, 0x00},     //
                    CasoFlags{0xFFFF, 0x00, 0x0000, 2, 0x00},
                    CasoFlags{2, 0xF0, 0x7804, 2, 0x80},     // bits 4-6 of tplanc are lost
                    CasoFlags{0, 0x8F, 0x4782, 0, 0x8F},     // what the mask keeps survives
                    CasoFlags{4, 0xFF, 0x7F88, 4, 0x8F},     //
                    CasoFlags{2, 0x01, 0x0084, 2, 0x01}),
    [](const testing::TestParamInfo<CasoFlags>& info) {
        // Test names must be unique and free of punctuation; the longest, ndecim65535_tplancFF,
        // has 20 characters.
        char nome[40];
        std::snprintf(nome, sizeof nome, "ndecim%u_tplanc%02X", unsigned{info.param.ndecim}, unsigned{info.param.tplanc});
        return std::string(nome);
    });

TEST(FlagsFormula, ReadingPrefersZeroThenFourDecimals)
{
    // 0x000E has all three decimals bits set and 0x000C the bits for two and four. 0x0001 has none
    // of them and falls back to 2.
    EXPECT_EQ(DecimaisFormula(0x000E), 0);
    EXPECT_EQ(DecimaisFormula(0x000C), 4);
    EXPECT_EQ(DecimaisFormula(0x0001), 2);
}

LEE_ZTEFFORMULA EstruturaExemplo()
{
    LEE_ZTEFFORMULA e;
    std::memset(&e, 0, sizeof e);
    // The byte fields get different values, so two of them swapped in the conversion would show.
    e.codfor = 0x1234;
    e.ndecim = 4;
    e.tpform = 1;
    e.tpresu = 3;
    e.idcamp = 0xA1;
    e.escopo = 0xB2;
    e.tplanc = 0x85;
    std::memcpy(e.descri, "Depreciação acumulada do exercício social", 40);   // 40 bytes, no NUL
    std::strcpy(e.formul, "VALOR*2");
    return e;
}

TEST(RegistroFormula, StoredImageOfAClientRecord)
{
    REG_CPFORMUL registro;
    // Conversion must leave posdes as it was, while any other byte it failed to write would keep
    // the 0xEE.
    std::memset(&registro, 0xEE, sizeof registro);
    registro.posdes = 0x01020304;
    registro.reserva = 0;
    EstruturaParaRegistro(EstruturaExemplo(), registro);

    std::string esperado;
    // 0x85 << 7 is 0x4280, and the bit for four decimals makes it 0x4288, stored low byte first.
    esperado += std::string("\x88\x42", 2);           // flags: 0x85 << 7 | decimals 4
    esperado += std::string("\x34\x12", 2);           // codfor
    esperado += std::string("\x01\xA1\xB2\x03", 4);   // tpform, idcamp, escopo, tpresu
    esperado += Bytes("Depreciação acumulada do exercício social", 40);
    esperado += std::string("\x04\x03\x02\x01", 4);   // text offset kept
    esperado += std::string(4, '\0');
    EXPECT_EQ(Bytes(&registro, sizeof registro), esperado);
}

TEST(RegistroFormula, ClientRecordFromAStoredImage)
{
    std::string imagem;
    imagem += std::string("\x03\x78", 2);             // deleted bit ignored here, decimals 0, tplanc 0xF0
    imagem += std::string("\x07\x00", 2);
    imagem += std::string("\x02\x11\x22\x05", 4);
    imagem += std::string(40, 'D');
    imagem += std::string("\x10\x00\x00\x00", 4);
    imagem += std::string(4, '\0');
    REG_CPFORMUL registro;
    ASSERT_EQ(imagem.size(), sizeof registro);
    std::memcpy(&registro, imagem.data(), sizeof registro);

    LEE_ZTEFFORMULA e;
    std::memset(&e, 'x', sizeof e);
    // 300 characters are cut to 249 plus the NUL, which fills formul exactly and must not spill
    // into formu1.
    RegistroParaEstrutura(registro, std::string(300, 'F'), e);

    EXPECT_EQ(e.codfor, 7);
    EXPECT_EQ(e.ndecim, 0);
    EXPECT_EQ(e.tpform, 2);
    EXPECT_EQ(e.idcamp, 0x11);
    EXPECT_EQ(e.escopo, 0x22);
    EXPECT_EQ(e.tpresu, 5);
    EXPECT_EQ(e.tplanc, 0x80);
    EXPECT_EQ(Bytes(e.descri, 41), std::string(40, 'D') + '\0');
    EXPECT_EQ(Bytes(e.formul, 250), std::string(249, 'F') + '\0');
    EXPECT_EQ(Bytes(e.formu1, 250), std::string(250, 'x'));   // untouched
}

TEST(RegistroFormula, TextOfAClientRecordStopsAt249Characters)
{
    LEE_ZTEFFORMULA e = EstruturaExemplo();
    EXPECT_EQ(TextoDaEstrutura(e), "VALOR*2");
    std::memset(e.formul, 'a', sizeof e.formul);   // no NUL at all
    EXPECT_EQ(TextoDaEstrutura(e), std::string(249, 'a'));
}

}   // namespace
