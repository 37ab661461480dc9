// Texts in the fixed fields of the records: read without passing the field, written cut to
// the field less its NUL with the rest zeroed.
#include "platform/win/Records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

// One read: the six bytes of the field, the limit passed and the text expected. The field need not
// hold a NUL.
struct CasoLeitura {
    const char* nome;
    std::array<char, 6> campo;
    std::size_t limite;
    std::string esperado;
};

class LeituraCampo : public ::testing::TestWithParam<CasoLeitura> {};

TEST_P(LeituraCampo, StopsAtTheFirstNulTheEndOfTheFieldOrTheLimit)
{
    const CasoLeitura& c = GetParam();
    // Copied into a plain array because the field's size comes from the array type: with a limit
    // of 99 the read must still stop after six bytes.
    char campo[6];
    std::copy(c.campo.begin(), c.campo.end(), campo);
    EXPECT_EQ(qk::FixedText(campo, c.limite), c.esperado);
    EXPECT_EQ(qk::FixedString(campo, c.limite), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Records, LeituraCampo,
    ::testing::Values(CasoLeitura{"Terminado", {'a', 'b', 'c', '\0', 'x', 'y'}, 6, "abc"},
                      CasoLeitura{"CheioSemNul", {'a', 'b', 'c', 'd', 'e', 'f'}, 6, "abcdef"},
                      CasoLeitura{"Vazio", {'\0', 'b', 'c', 'd', 'e', 'f'}, 6, ""},
                      CasoLeitura{"CortadoNoLimite", {'a', 'b', 'c', 'd', 'e', 'f'}, 2, "ab"},
                      CasoLeitura{"LimiteAlemDoCampo", {'a', 'b', 'c', 'd', 'e', 'f'}, 99, "abcdef"},
                      CasoLeitura{"NulAntesDoLimite", {'a', '\0', 'c', 'd', 'e', 'f'}, 4, "a"}),
    [](const ::testing::TestParamInfo<CasoLeitura>& info) { return std::string(info.param.nome); });

TEST(Records, FixedTextReadsFieldsOfUnsignedBytes)
{
    // The limit is left out here, so the NUL alone ends the text and the 'z' after it is not read.
    const std::uint8_t campo[4] = {'q', 'k', 0, 'z'};
    EXPECT_EQ(qk::FixedText(campo), "qk");
}

// One write: the text, the limit and all five bytes expected in the field afterwards.
struct CasoEscrita {
    const char* nome;
    std::string texto;
    std::size_t limite;
    std::array<char, 5> esperado;
};

class EscritaCampo : public ::testing::TestWithParam<CasoEscrita> {};

TEST_P(EscritaCampo, CutsToTheFieldLessItsNulAndZeroesTheRest)
{
    const CasoEscrita& c = GetParam();
    // Filled with '#' so that a byte the call fails to zero shows up.
    char campo[5] = {'#', '#', '#', '#', '#'};
    qk::PutFixedText(campo, c.texto, c.limite);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(campo[i], c.esperado[i]) << "byte " << i;
}

// A field of five bytes takes at most four characters, even with a limit of 99. A limit of 2 cuts
// "abcdefg" to "ab" and the three bytes left become zero.
INSTANTIATE_TEST_SUITE_P(
    Records, EscritaCampo,
    ::testing::Values(CasoEscrita{"Curto", "ab", 4, {'a', 'b', '\0', '\0', '\0'}},
                      CasoEscrita{"CortadoNoCampo", "abcdefg", 4, {'a', 'b', 'c', 'd', '\0'}},
                      CasoEscrita{"LimiteAlemDoCampo", "abcdefg", 99, {'a', 'b', 'c', 'd', '\0'}},
                      CasoEscrita{"CortadoNoLimite", "abcdefg", 2, {'a', 'b', '\0', '\0', '\0'}},
                      CasoEscrita{"Vazio", "", 4, {'\0', '\0', '\0', '\0', '\0'}}),
    [](const ::testing::TestParamInfo<CasoEscrita>& info) { return std::string(info.param.nome); });

// CopyFixedText writes the text cut to the size less its NUL, the NUL, and nothing after it;
// the length of a field's text stops at its NUL or its size.
TEST(Records, CopyFixedTextCutsToTheSizeLessItsNulAndWritesNothingBeyond)
{
    // The buffer has six bytes and the sizes go up to 5, so at least the last '#' must survive.
    // Unlike PutFixedText, the bytes after the NUL keep their old content. A null text is written
    // as an empty one, a size of 1 leaves room for the NUL alone, and a size of 0 writes not even
    // that.
    const struct {
        const char* nome;
        const char* texto;
        std::size_t tamanho;
        std::array<char, 6> esperado;
    } casos[] = {
        {"short", "ab", 5, {'a', 'b', '\0', '#', '#', '#'}},
        {"exactly the room", "abcd", 5, {'a', 'b', 'c', 'd', '\0', '#'}},
        {"cut", "abcdefgh", 5, {'a', 'b', 'c', 'd', '\0', '#'}},
        {"size one", "abc", 1, {'\0', '#', '#', '#', '#', '#'}},
        {"null text", nullptr, 5, {'\0', '#', '#', '#', '#', '#'}},
        {"size zero writes nothing", "abc", 0, {'#', '#', '#', '#', '#', '#'}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        char campo[6] = {'#', '#', '#', '#', '#', '#'};
        qk::CopyFixedText(campo, caso.tamanho, caso.texto);
        for (std::size_t i = 0; i < sizeof campo; ++i)
            EXPECT_EQ(campo[i], caso.esperado[i]) << "byte " << i;
    }
    // No NUL in this field, so the length is the size given: 4, or 2 when only two bytes may be
    // looked at.
    const char campo[4] = {'x', 'y', 'z', 'w'};
    EXPECT_EQ(qk::FixedTextLength(campo, 4), 4u);
    EXPECT_EQ(qk::FixedTextLength(campo, 2), 2u);
    // The NUL at index 2 ends the text, though the size of 5 reaches past it to "cd".
    EXPECT_EQ(qk::FixedTextLength("ab\0cd", 5), 2u);
    EXPECT_EQ(qk::FixedTextLength("", 0), 0u);
}

}   // namespace
