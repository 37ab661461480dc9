/*
 * Checks that GUIDs survive the trip between text and binary form, at compile time through
 * MakeGuid and at run time through the COM functions. One known identifier serves as the common
 * sample, and as the non-null starting value that shows whether a failed parse clears its output.
 * The remaining tests cover refused texts and arguments, buffer limits, and the use of a GUID as a
 * hash map key.
 */
#include "platform/win/Guid.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

namespace {

// Being constexpr, the text is parsed by the compiler, and a wrong field stops the build at the
// assertions below.
constexpr CLSID kPlanoQK = qk::MakeGuid("{A7975E90-693B-11D4-B05B-00A0C99213AC}");
static_assert(kPlanoQK.Data1 == 0xA7975E90 && kPlanoQK.Data2 == 0x693B && kPlanoQK.Data3 == 0x11D4);
// Data4 takes the last two groups byte by byte as written: B0 5B from the fourth group, then six
// bytes ending in AC.
static_assert(kPlanoQK.Data4[0] == 0xB0 && kPlanoQK.Data4[1] == 0x5B && kPlanoQK.Data4[7] == 0xAC);

// Widens char by char, which is right for ASCII only: where char is signed, a byte above 0x7F
// would be sign-extended.
std::u16string Wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

struct RoundTrip {
    const char* text;
    const char* registryForm;
};

TEST(Guid, ParsesEitherCaseAndFormatsInRegistryForm)
{
    const RoundTrip cases[] = {
        {"{A7975E90-693B-11D4-B05B-00A0C99213AC}", "{A7975E90-693B-11D4-B05B-00A0C99213AC}"},
        {"{a7975e90-693b-11d4-b05b-00a0c99213ac}", "{A7975E90-693B-11D4-B05B-00A0C99213AC}"},
        {"{0059b74E-85A6-11d1-8DC1-000001020723}", "{0059B74E-85A6-11D1-8DC1-000001020723}"},
        {"{00000000-0000-0000-0000-000000000000}", "{00000000-0000-0000-0000-000000000000}"},
        {"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.text);
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromString(Wide(c.text).c_str(), &clsid), S_OK);
        EXPECT_EQ(qk::GuidToString(clsid), c.registryForm);

        OLECHAR buffer[39];
        // The form has 38 characters, braces and dashes included. Both the size passed and the
        // count returned include the terminator, hence 39.
        ASSERT_EQ(StringFromGUID2(clsid, buffer, 39), 39);
        EXPECT_EQ(std::u16string(buffer), Wide(c.registryForm));

        IID iid{};
        // Parsing the formatted text again closes the circle and shows that both parsers agree on
        // the same bytes.
        ASSERT_EQ(IIDFromString(buffer, &iid), S_OK);
        EXPECT_EQ(iid, clsid);
    }
}

TEST(Guid, FieldsAreReadInTheirOrder)
{
    const GUID g = qk::MakeGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    EXPECT_EQ(g.Data1, 0x01234567u);
    EXPECT_EQ(g.Data2, 0x89AB);
    EXPECT_EQ(g.Data3, 0xCDEF);
    const std::uint8_t data4[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g.Data4[i], data4[i]) << i;
}

TEST(Guid, RejectsTextsThatAreNotTheRegistryForm)
{
    const std::u16string cases[] = {
        u"",
        u"{}",
        u"A7975E90-693B-11D4-B05B-00A0C99213AC",       // no braces
        u"{A7975E90-693B-11D4-B05B-00A0C99213AC",      // no closing brace
        u"(A7975E90-693B-11D4-B05B-00A0C99213AC)",     // other brackets
        u"{A7975E90-693B-11D4-B05B-00A0C99213AC}x",    // a character more
        u"{A7975E9-0693B-11D4-B05B-00A0C99213AC}",     // dash misplaced
        u"{A7975E90-693B-11D4-B05B00A0-C99213AC}",     // last dash misplaced
        u"{A7975E90+693B-11D4-B05B-00A0C99213AC}",     // not a dash
        u"{A7975E9G-693B-11D4-B05B-00A0C99213AC}",     // not hexadecimal
        u"{A7975E90-693B-11D4-B05B-00A0C99213A }",     // blank
        u"{A7975E90-693B-11D4-B05B-00A0C99213\u0141C}",  // wide character whose low byte is 'A'
        u"{0x975E90-693B-11D4-B05B-00A0C99213AC}",
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const std::u16string& text = cases[i];
        // Starts from a real identifier, so GUID_NULL afterwards proves that a failed parse clears
        // the output instead of leaving the old value.
        CLSID clsid = kPlanoQK;
        EXPECT_EQ(CLSIDFromString(text.c_str(), &clsid), CO_E_CLASSSTRING);
        EXPECT_EQ(clsid, GUID_NULL);
        IID iid = kPlanoQK;
        // The same text is refused by both functions, but with different codes: callers must not
        // expect CO_E_CLASSSTRING from IIDFromString.
        EXPECT_EQ(IIDFromString(text.c_str(), &iid), E_INVALIDARG);
        EXPECT_EQ(iid, GUID_NULL);
    }
}

TEST(Guid, NullArgumentsAreRefused)
{
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromString(nullptr, &clsid), E_INVALIDARG);
    EXPECT_EQ(CLSIDFromString(u"{A7975E90-693B-11D4-B05B-00A0C99213AC}", nullptr), E_INVALIDARG);
    EXPECT_EQ(IIDFromString(nullptr, &clsid), E_INVALIDARG);
}

TEST(Guid, StringFromGUID2NeedsRoomForTheTerminator)
{
    OLECHAR buffer[40];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // One short of the 39 needed. The result is 0 and no truncated text is left behind.
    EXPECT_EQ(StringFromGUID2(kPlanoQK, buffer, 38), 0);
    EXPECT_EQ(buffer[0], u'#');   // nothing written
    EXPECT_EQ(StringFromGUID2(kPlanoQK, nullptr, 39), 0);
    // With room to spare the count is still 39: the terminator lands at index 38 and index 39
    // keeps its filler.
    EXPECT_EQ(StringFromGUID2(kPlanoQK, buffer, 40), 39);
    EXPECT_EQ(buffer[38], u'\0');
    EXPECT_EQ(buffer[39], u'#');
}

TEST(Guid, KeysAMapByEveryByte)
{
    // Identifiers that differ in one field or one byte of Data4 are distinct keys.
    std::unordered_map<GUID, int> map;
    GUID g = kPlanoQK;
    map[g] = 0;
    for (int i = 0; i < 8; ++i) {
        GUID other = kPlanoQK;
        // Flipping one bit per round gives eight more keys, the value i + 1 telling which byte was
        // changed; byte 7 therefore maps to 8.
        other.Data4[i] ^= 0x01;
        map[other] = i + 1;
    }
    g.Data3 ^= 0x0100;
    map[g] = 100;
    // One original, eight with a changed Data4 byte and one with a changed Data3 make 10; an
    // equality that skipped a byte would merge some.
    EXPECT_EQ(map.size(), 10u);
    EXPECT_EQ(map.at(kPlanoQK), 0);
    GUID last = kPlanoQK;
    last.Data4[7] ^= 0x01;
    EXPECT_EQ(map.at(last), 8);
    // Unequal keys may legally share a hash, so this checks the quality of this hash: the last
    // byte must take part in it.
    EXPECT_NE(std::hash<GUID>{}(kPlanoQK), std::hash<GUID>{}(last));
}

}   // namespace
