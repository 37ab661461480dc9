/*
 * Pins down the behaviour of the CQKString text class, mostly through tables of input and expected
 * result. Constructing, splitting, searching, padding, trimming, converting and buffer access each
 * have a test, with the weight on edge cases: empty and null text, negative widths, and ends
 * outside the text. The tests share no state, and methods that change the text in place are
 * checked by comparing the same object afterwards.
 */
#include "framework/QKString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Converts the pieces to std::string so that a whole result can be compared with the expected list
// in one step.
std::vector<std::string> Pecas(const std::vector<CQKString>& partes)
{
    return std::vector<std::string>(partes.begin(), partes.end());
}

TEST(CQKString, Constructors)
{
    EXPECT_EQ(CQKString(), "");
    EXPECT_EQ(CQKString('-', 3), "---");
    // A negative repeat count is treated as zero.
    EXPECT_EQ(CQKString('-', -2), "");
    EXPECT_EQ(CQKString("ação"), "ação");
    // The cast selects the const char* constructor, which takes null as empty text.
    EXPECT_EQ(CQKString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(CQKString("abcdef", 3), "abc");
    const OLECHAR largo[] = {u'a', u'\u00e7', u'\u20ac', 0};   // a, ç, euro sign
    // The ç survives the conversion from wide characters, while the euro sign becomes a question
    // mark. The count of 2 in the next check stops before it.
    EXPECT_EQ(CQKString(largo), "aç?");
    EXPECT_EQ(CQKString(largo, 2), "aç");
    const unsigned char bytes[] = {'o', 'k', 0};
    EXPECT_EQ(CQKString(bytes), "ok");
    CQKString copia(CQKString("x"));
    CQKString atribuida;
    atribuida = copia;
    EXPECT_EQ(atribuida, "x");
}

TEST(CQKString, Split)
{
    // Without skipping, n separators give n + 1 pieces, so empty text still gives one empty piece.
    // With skipping, empty pieces are dropped and empty text gives none.
    const struct {
        const char* texto;
        BOOL pular;
        std::vector<std::string> esperado;
    } casos[] = {
        {"a;;b", FALSE, {"a", "", "b"}},
        {"a;;b", TRUE, {"a", "b"}},
        {"", FALSE, {""}},
        {"", TRUE, {}},
        {";a;", FALSE, {"", "a", ""}},
        {"abc", FALSE, {"abc"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << '"' << caso.texto << "\" skip " << caso.pular);
        // The old entry must disappear: Split replaces the content of the vector, whereas the
        // FindAll methods append to theirs.
        std::vector<CQKString> partes = {CQKString("velho")};
        CQKString(caso.texto).Split(';', caso.pular, partes);
        EXPECT_EQ(Pecas(partes), caso.esperado);
    }
}

TEST(CQKString, CountingAndFinding)
{
    const CQKString texto("aaaa");
    EXPECT_EQ(texto.CountText("aa"), 3);   // overlapping occurrences count
    EXPECT_EQ(texto.CountText("b"), 0);
    EXPECT_EQ(texto.CountText(""), 0);
    // The last match in "aaaa" starts at index 2 and overlaps the one at index 1.
    EXPECT_EQ(texto.ReverseFindText("aa"), 2);
    EXPECT_EQ(texto.ReverseFindText("x"), -1);

    std::vector<int> posicoes = {99};
    // The result is -1 even though separators were found; the positions come back through the
    // vector.
    EXPECT_EQ(CQKString("a;b;;c").FindAllChar(';', posicoes), -1);
    EXPECT_EQ(posicoes, (std::vector<int> {99, 1, 3, 4}));   // appended, not replaced

    posicoes.clear();
    EXPECT_EQ(CQKString("ababa").FindAllText("aba", posicoes), -1);
    // The matches at 0 and 2 share the middle "a", so the search moves on by less than the length
    // of the match.
    EXPECT_EQ(posicoes, (std::vector<int> {0, 2}));
}

TEST(CQKString, Padding)
{
    // The width is that of the finished text, not the number of characters added: "42" to width 5
    // gains three zeros. Text already wider is never cut, and a negative width changes nothing.
    const struct {
        const char* texto;
        bool esquerda;
        int largura;
        char preenchimento;
        const char* esperado;
    } casos[] = {
        {"42", true, 5, '0', "00042"},
        {"123456", true, 5, '0', "123456"},
        {"ab", false, 4, ' ', "ab  "},
        {"ab", false, -3, ' ', "ab"},
        {"", true, 2, '*', "**"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        CQKString texto(caso.texto);
        if (caso.esquerda)
            texto.PadLeft(caso.largura, caso.preenchimento);
        else
            texto.PadRight(caso.largura, caso.preenchimento);
        EXPECT_EQ(texto, caso.esperado);
    }
    CQKString padrao("x");
    padrao.PadLeft(3);
    EXPECT_EQ(padrao, "  x");
}

TEST(CQKString, PrefixAndSuffix)
{
    const CQKString texto("Relatório");
    EXPECT_TRUE(texto.StartsWith("Rel"));
    EXPECT_FALSE(texto.StartsWith("rel"));
    // A prefix or suffix longer than the text simply does not match.
    EXPECT_FALSE(texto.StartsWith("Relatórios"));
    EXPECT_TRUE(texto.EndsWith("ório"));
    EXPECT_FALSE(texto.EndsWith("Relatórios"));
    EXPECT_TRUE(texto.EndsWith(""));
}

TEST(CQKString, TrimDigitsQuotes)
{
    CQKString texto("\"12.345\"  ");
    texto.TrimRightBlanks();
    EXPECT_EQ(texto, "\"12.345\"");
    texto.RemoveQuotes();
    EXPECT_EQ(texto, "12.345");
    // The point goes too, so "12.345" becomes "12345" and not a rounded number.
    texto.KeepDigits();
    EXPECT_EQ(texto, "12345");
}

TEST(CQKString, ToInt)
{
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // -7x" gives -7. Text without a number gives 0, and values out of range stop at INT_MAX or
    // INT_MIN.
    const struct {
        const char* texto;
        int esperado;
    } casos[] = {
        {"", 0}, {"42", 42}, {"  -7x", -7}, {"abc", 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(CQKString(caso.texto).ToInt(), caso.esperado) << caso.texto;
}

TEST(CQKString, AppendWithSeparator)
{
    // The separator appears only when both sides have text, unless it is forced. Forced, it is
    // written even beside an empty side, and a null text counts as empty.
    const struct {
        const char* inicial;
        const char* texto;
        BOOL forcar;
        const char* esperado;
    } casos[] = {
        {"", "b", FALSE, "b"},
        {"a", "b", FALSE, "a; b"},
        {"a", "", FALSE, "a"},
        {"", "b", TRUE, "; b"},
        {"a", "", TRUE, "a; "},
        {"a", nullptr, FALSE, "a"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.inicial << '+' << (caso.texto ? caso.texto : "(null)"));
        CQKString texto(caso.inicial);
        texto.AppendWithSeparator("; ", caso.texto, caso.forcar);
        EXPECT_EQ(texto, caso.esperado);
    }
}

TEST(CQKString, TruncateWithEllipsis)
{
    // The length includes the dots: a limit of 8 keeps five characters and adds three dots. Text
    // that fits exactly is left alone, and a negative limit gives empty text.
    const struct {
        const char* texto;
        int comprimento;
        const char* esperado;
    } casos[] = {
        {"abcdefghijkl", 8, "abcde..."},
        {"abcdefgh", 8, "abcdefgh"},
        {"abcd", 3, "..."},
        {"abcd", 2, ".."},   // fewer than three kept: all of them dots
        {"abcd", -1, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.texto << ' ' << caso.comprimento);
        CQKString texto(caso.texto);
        texto.TruncateWithEllipsis(caso.comprimento);
        EXPECT_EQ(texto, caso.esperado);
    }
}

TEST(CQKString, SubTextStaysInsideTheText)
{
    const CQKString texto("01/02/2003");
    // The end index is exclusive, so 3 to 5 takes the characters at 3 and 4.
    EXPECT_EQ(texto.SubText(3, 5), "02");
    EXPECT_EQ(SubText(6, 10, texto), "2003");
    EXPECT_EQ(texto.SubText(6, 99), "2003");   // an end past the text stops at it
    EXPECT_EQ(texto.SubText(5, 3), "");
    // A negative start is moved to 0 while the end stays at 2, which gives the first two
    // characters.
    EXPECT_EQ(texto.SubText(-4, 2), "01");
    EXPECT_TRUE(texto.IsNotEmpty());
    EXPECT_FALSE(CQKString().IsNotEmpty());
}

TEST(CQKString, FormatLoadAndBuffer)
{
    // The value is rounded to 3.1 and then filled with zeros to a total width of 5.
    EXPECT_EQ(CQKString::FormatText("%s=%05.1f", "valor", 3.14159), "valor=003.1");
    // Long output must come back whole, not cut to the size of some fixed buffer.
    EXPECT_EQ(CQKString::FormatText("%s", std::string(1000, 'x').c_str()).size(), 1000u);
    EXPECT_EQ(CQKString::LoadText(101), "");

    CQKString texto("ab");
    // Asks for room for 10 characters before writing 8 directly. ReleaseBuffer must follow,
    // because it sets the length again from the position of the NUL.
    char* buffer = texto.GetBufferOf(10);
    std::strcpy(buffer, "abcdefgh");
    texto.ReleaseBuffer();
    EXPECT_EQ(texto, "abcdefgh");
    // Asking for 0 keeps the present text and its room, so a NUL written at index 2 shortens
    // "abcdefgh" to "ab" once the buffer is released.
    texto.GetBufferOf(0)[2] = '\0';
    texto.ReleaseBuffer();
    EXPECT_EQ(texto, "ab");
}

}   // namespace
