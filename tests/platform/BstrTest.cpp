/*
 * Checks the BSTR functions and the qk helpers built on them against the string layout: a byte
 * count before the text, the text itself, then a terminator. Each test allocates a string, reads
 * its length in code units and in bytes, and compares the contents. Raw strings sit in an owning
 * pointer or are freed by hand, while the last two tests check that qk::Bstr does the freeing
 * itself. Odd byte lengths and embedded zeros recur because code that stops at a zero or counts
 * only whole code units would lose data there.
 */
#include "platform/win/Bstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

// The 4-byte prefix just before the first code unit, as the layout of the real string has it.
std::uint32_t PrefixOf(BSTR bstr)
{
    // Copying bytes avoids reading the prefix through a pointer of another type. The string must
    // not be null, since the read starts 4 bytes before it.
    std::uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<const char*>(bstr) - 4, 4);
    return prefix;
}

// Lets unique_ptr free the string even when a failed ASSERT leaves the test early.
struct Freed {
    void operator()(OLECHAR* b) const { SysFreeString(b); }
};
using Owned = std::unique_ptr<OLECHAR, Freed>;

TEST(Bstr, WideStringsCountCodeUnitsAndBytes)
{
    const Owned b(SysAllocString(u"Débito"));
    ASSERT_TRUE(b);
    EXPECT_EQ(SysStringLen(b.get()), 6u);
    EXPECT_EQ(SysStringByteLen(b.get()), 12u);
    EXPECT_EQ(PrefixOf(b.get()), 12u);
    EXPECT_EQ(std::u16string(b.get()), u"Débito");

    const Owned part(SysAllocStringLen(u"Crédito", 3));
    EXPECT_EQ(std::u16string(part.get()), u"Cré");
    EXPECT_EQ(SysStringLen(part.get()), 3u);

    const Owned zeroed(SysAllocStringLen(nullptr, 4));
    ASSERT_TRUE(zeroed);
    EXPECT_EQ(SysStringLen(zeroed.get()), 4u);
    // The bound is inclusive: indices 0 to 3 are the text and 4 is the terminator.
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(zeroed.get()[i], u'\0');
}

TEST(Bstr, NullIsTheEmptyString)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(qk::BstrToLatin1(nullptr), "");
    EXPECT_EQ(qk::BstrBytes(nullptr), "");
}

TEST(Bstr, ByteFormKeepsHighLatin1BytesAndItsByteLength)
{
    std::string bytes;
    for (int c = 0x80; c <= 0xFF; ++c)
        bytes.push_back(static_cast<char>(c));
    // Odd and even lengths: the byte length is kept, the wide length is half of it.
    for (std::size_t length : {bytes.size(), bytes.size() - 1, std::size_t{1}, std::size_t{0}}) {
        SCOPED_TRACE(length);
        const Owned b(SysAllocStringByteLen(bytes.data(), static_cast<UINT>(length)));
        ASSERT_TRUE(b);
        EXPECT_EQ(SysStringByteLen(b.get()), length);
        // An odd length rounds down: 127 bytes count as 63 code units.
        EXPECT_EQ(SysStringLen(b.get()), length / 2);
        EXPECT_EQ(qk::BstrBytes(b.get()), bytes.substr(0, length));
        const char* raw = reinterpret_cast<const char*>(b.get());
        EXPECT_EQ(raw[length], '\0');
        // Read as a wide string it still ends within the block.
        EXPECT_LE(std::char_traits<OLECHAR>::length(b.get()), (length + 1) / 2);
    }
}

TEST(Bstr, ByteFormWithoutBytesIsZeroed)
{
    const Owned b(SysAllocStringByteLen(nullptr, 5));
    EXPECT_EQ(qk::BstrBytes(b.get()), std::string(5, '\0'));
}

TEST(Bstr, Latin1ConvertsOneCodeUnitPerByte)
{
    const std::string cases[] = {
        "",
        "Débito",
        "Problemas na interpretação",
        std::string("a\0b", 3),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.size());
        const Owned b(qk::Latin1ToBstr(text));
        ASSERT_TRUE(b);
        ASSERT_EQ(SysStringLen(b.get()), text.size());
        // Without the cast, a signed char holding 0xE9 would compare as -23 instead of 233.
        for (std::size_t i = 0; i < text.size(); ++i)
            EXPECT_EQ(b.get()[i], static_cast<unsigned char>(text[i]));
        EXPECT_EQ(qk::BstrToLatin1(b.get()), text);
    }

    std::string all;
    for (int c = 0; c <= 0xFF; ++c)
        all.push_back(static_cast<char>(c));
    EXPECT_EQ(qk::WideToLatin1(qk::Latin1ToWide(all)), all);
    // Code units above 0xFF have no Latin-1 byte, so U+0141 and U+20AC each become a question
    // mark, while U+00E7 stays one byte.
    EXPECT_EQ(qk::WideToLatin1(u"\u00E7\u0141\u20AC"), "ç??");
}

TEST(Bstr, ReAllocReplacesEvenFromItsOwnText)
{
    BSTR b = SysAllocString(u"Patrimônio");
    // The new text must be copied before the old string is freed. Skipping "Pat" leaves the 7
    // units checked below.
    ASSERT_EQ(SysReAllocString(&b, b + 3), TRUE);   // the text lies in the string replaced
    EXPECT_EQ(std::u16string(b), u"rimônio");
    EXPECT_EQ(SysStringLen(b), 7u);
    // A null source gives an allocated empty string, not null, so it still has to be freed.
    ASSERT_EQ(SysReAllocString(&b, nullptr), TRUE);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 0u);
    SysFreeString(b);
    EXPECT_EQ(SysReAllocString(nullptr, u"x"), FALSE);
}

TEST(Bstr, HolderOwnsAndCopiesTheBytes)
{
    qk::Bstr empty;
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(qk::Bstr(static_cast<const char*>(nullptr)).get(), nullptr);

    const qk::Bstr company("Emprésa");
    EXPECT_EQ(company.Length(), 7u);
    EXPECT_EQ(company.ToLatin1(), "Emprésa");
    EXPECT_EQ(std::u16string(company), u"Emprésa");

    // A byte-form string copies with its odd byte length intact.
    qk::Bstr bytes;
    bytes.Attach(SysAllocStringByteLen("\xE9\xE7\xE3", 3));
    qk::Bstr copy(bytes);
    // Two holders sharing one pointer would both free it.
    EXPECT_NE(copy.get(), bytes.get());
    EXPECT_EQ(copy.ByteLength(), 3u);
    EXPECT_EQ(qk::BstrBytes(copy), "\xE9\xE7\xE3");

    qk::Bstr moved(std::move(copy));
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(moved.ByteLength(), 3u);

    moved = bytes;   // frees what it held
    EXPECT_EQ(qk::BstrBytes(moved), "\xE9\xE7\xE3");
    // A self-move that freed its target first would lose the 3 bytes.
    moved = std::move(moved);
    EXPECT_EQ(moved.ByteLength(), 3u);

    // After Detach the caller owns the string and must free it.
    BSTR raw = bytes.Detach();
    EXPECT_EQ(bytes.get(), nullptr);
    SysFreeString(raw);
}

TEST(Bstr, AddressOfFreesTheOldStringForAnOutParameter)
{
    qk::Bstr name(u"antigo");
    BSTR* slot = &name;
    EXPECT_EQ(*slot, nullptr);   // the old string was freed, not leaked
    *slot = SysAllocString(u"novo");
    EXPECT_EQ(name.ToLatin1(), "novo");
}

}   // namespace
