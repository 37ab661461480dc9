/*
 * Checks GetNumberFormatA against a table of number texts, layouts and expected results, using a
 * comma for decimals and a dot between groups. Each row runs through one parameterised test that
 * compares both the text and the returned length. A separate test covers the size query, a buffer
 * that is too short and null arguments.
 */
#include "platform/win/NumberFormat.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace {

// The separators are writable arrays because NUMBERFMTA holds non-const character pointers. They
// are global so that the formats stored in the test table can go on pointing to them.
char g_comma[] = ",";
char g_dot[] = ".";

// The arguments are ordered by how often the table varies them, not in the order of the
// structure's fields. The defaults give groups of three, a minus sign directly before the number
// and a zero before the decimal comma.
NUMBERFMTA Format(UINT digits, UINT grouping = 3, UINT negativeOrder = 1, UINT leadingZero = 1)
{
    return NUMBERFMTA{digits, leadingZero, grouping, g_comma, g_dot, negativeOrder};
}

struct Case {
    const char* value;
    NUMBERFMTA format;
    const char* expected;   // nullptr: the call fails
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.value << "\" with " << c.format.NumDigits << " places"; }

class GetNumberFormat : public testing::TestWithParam<Case> {};

TEST_P(GetNumberFormat, FormatsTheText)
{
    const auto& c = GetParam();
    char out[100] = "untouched";
    const int written = GetNumberFormatA(LOCALE_USER_DEFAULT, 0, c.value, &c.format, out, sizeof out);
    // A refused input is judged by its return value alone; the contents of the buffer are not
    // compared.
    if (!c.expected) {
        EXPECT_EQ(written, 0) << c.value;
        return;
    }
    EXPECT_EQ(std::string(out), c.expected) << c.value;
    // The returned count includes the terminator: "1" gives 2.
    EXPECT_EQ(written, static_cast<int>(std::string(c.expected).size()) + 1) << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GetNumberFormat,
    testing::Values(Case{"1234567.891", Format(2), "1.234.567,89"},
                    Case{"1234567.895", Format(2), "1.234.567,90"},   // half away from zero
                    Case{"-1234567.895", Format(2), "-1.234.567,90"},
                    Case{"999.995", Format(2), "1.000,00"},           // the carry reaches a new group
                    Case{"0.5", Format(0), "1"},
                    Case{"-0.5", Format(0), "-1"},
                    Case{"-0.5", Format(2), "-0,50"},
                    Case{"-0.001", Format(2), "0,00"},                // rounds to zero: no sign
                    Case{"123", Format(4), "123,0000"},
                    Case{"-922337203685477.5808", Format(4), "-922.337.203.685.477,5808"},
                    Case{"0.25", Format(2, 3, 1, 0), ",25"},           // no leading zero
                    Case{"1234567", Format(0, 32), "12.34.567"},      // 3, then 2 repeated
                    Case{"1234567", Format(0, 30), "1234.567"},       // 3 once
                    Case{"1234567", Format(0, 0), "1234567"},
                    Case{"-1.5", Format(1, 3, 0), "(1,5)"},
                    Case{"-1.5", Format(1, 3, 2), "- 1,5"},
                    Case{"-1.5", Format(1, 3, 3), "1,5-"},
                    Case{"-1.5", Format(1, 3, 4), "1,5 -"},
                    Case{"12a", Format(2), nullptr},
                    Case{"1.2.3", Format(2), nullptr},
                    Case{"-", Format(2), nullptr},
                    Case{"", Format(2), nullptr},
                    Case{"1", Format(10), nullptr},
                    Case{"1", Format(2, 3, 5), nullptr}));

// "1.234,50" has 8 characters, so the size query answers 9 with the terminator, and the 8-byte
// buffer below is one byte short and gets 0.
TEST(GetNumberFormatBuffer, SizeQueryAndShortBuffer)
{
    const NUMBERFMTA format = Format(2);
    EXPECT_EQ(GetNumberFormatA(LOCALE_USER_DEFAULT, 0, "1234.5", &format, nullptr, 0), 9);   // "1.234,50"
    char out[8] = "";
    EXPECT_EQ(GetNumberFormatA(LOCALE_USER_DEFAULT, 0, "1234.5", &format, out, sizeof out), 0);
    EXPECT_EQ(GetNumberFormatA(LOCALE_USER_DEFAULT, 0, "1234.5", nullptr, out, sizeof out), 0);
    EXPECT_EQ(GetNumberFormatA(LOCALE_USER_DEFAULT, 0, nullptr, &format, out, sizeof out), 0);
}

}   // namespace
