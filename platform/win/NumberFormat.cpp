/*
 * Formats a decimal number purely as text, so no binary floating point touches its digits. The
 * value is split into sign, integer and fraction digits, rounded, stripped of leading zeros,
 * grouped from the right, and only then given its separator and sign. That order matters: a carry
 * can lengthen the integer part, and the sign depends on the rounded digits.
 */
#include "platform/win/NumberFormat.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Group sizes from the least significant group on, and whether the last one repeats:
// 3 -> {3} repeated, 32 -> {3, 2} with 2 repeated, 30 -> {3} once, 0 -> none.
struct Groups {
    std::vector<int> sizes;
    bool repeatLast = true;
};

Groups GroupsOf(UINT grouping)
{
    Groups g;
    std::string digits = std::to_string(grouping);
    // A lone "0" is kept here, since it means no grouping and is cleared below.
    if (digits.size() > 1 && digits.back() == '0') {
        g.repeatLast = false;
        digits.pop_back();
    }
    for (char c : digits)
        g.sizes.push_back(c - '0');
    if (g.sizes.size() == 1 && g.sizes[0] == 0)
        g.sizes.clear();
    return g;
}

std::string GroupedInteger(const std::string& digits, const Groups& groups, const char* separator)
{
    if (groups.sizes.empty())
        return digits;
    std::string out;
    std::size_t end = digits.size();   // digits still to place, from the right
    std::size_t index = 0;
    while (end > 0) {
        int size = index < groups.sizes.size() ? groups.sizes[index]
                   : groups.repeatLast         ? groups.sizes.back()
                                               : 0;
        // Size 0 means no further groups; a size reaching the remaining digits ends the loop
        // without a leading separator. For 1234567, grouping 32 gives 12,34,567 and 30 gives
        // 1234,567.
        if (size == 0 || static_cast<std::size_t>(size) >= end) {
            out.insert(0, digits, 0, end);
            break;
        }
        out.insert(0, digits, end - size, size);
        out.insert(0, separator);
        end -= size;
        ++index;
    }
    return out;
}

// Adds one at the last digit of a run of decimal digits, carrying to the left.
void IncrementDigits(std::string& digits)
{
    for (std::size_t i = digits.size(); i > 0; --i) {
        if (digits[i - 1] != '9') {
            ++digits[i - 1];
            return;
        }
        digits[i - 1] = '0';
    }
    // Reached only when every digit was 9, or there were none: ".5" at 0 places becomes 1.
    digits.insert(digits.begin(), '1');
}

}   // namespace

int GetNumberFormatA(LCID /*Locale*/, DWORD /*dwFlags*/, LPCSTR lpValue, const NUMBERFMTA* lpFormat,
                     LPSTR lpNumberStr, int cchNumber)
{
    if (!lpValue || !lpFormat || cchNumber < 0 || (cchNumber > 0 && !lpNumberStr))
        return 0;
    if (lpFormat->NumDigits > 9 || lpFormat->NegativeOrder > 4 || !lpFormat->lpDecimalSep ||
        !lpFormat->lpThousandSep)
        return 0;

    // Split "-123.456" into sign, integer digits and fraction digits.
    const char* p = lpValue;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string integer, fraction;
    bool point = false;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9')
            (point ? fraction : integer) += *p;
        else if (*p == '.' && !point)
            point = true;
        else
            return 0;
    }
    if (integer.empty() && fraction.empty())
        return 0;

    // Round to NumDigits places, half away from zero on the digits.
    const std::size_t places = lpFormat->NumDigits;
    // The first dropped digit alone decides, and it must be read before resize cuts it off.
    const bool roundUp = fraction.size() > places && fraction[places] >= '5';
    fraction.resize(places, '0');
    if (roundUp) {
        // Joined so that a carry crosses the point: 9.995 at 2 places gives 999, then 1000, split
        // again into 10 and 00.
        std::string all = integer + fraction;
        IncrementDigits(all);
        integer = all.substr(0, all.size() - places);
        fraction = all.substr(all.size() - places);
    }
    // When all digits are zeros, find_first_not_of returns npos and the whole integer part is
    // erased.
    integer.erase(0, integer.find_first_not_of('0'));
    const bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
    if (integer.empty() && lpFormat->LeadingZero)
        integer = "0";

    std::string number = GroupedInteger(integer, GroupsOf(lpFormat->Grouping), lpFormat->lpThousandSep);
    if (places > 0)
        number += lpFormat->lpDecimalSep + fraction;
    if (negative && !zero) {
        switch (lpFormat->NegativeOrder) {
        case 0: number = "(" + number + ")"; break;
        case 1: number = "-" + number; break;
        case 2: number = "- " + number; break;
        case 3: number += "-"; break;
        default: number += " -"; break;
        }
    }

    // Counts the final NUL, so a size query and a successful write return the same number.
    const int needed = static_cast<int>(number.size()) + 1;
    if (cchNumber == 0)
        return needed;
    if (cchNumber < needed)
        return 0;
    std::memcpy(lpNumberStr, number.c_str(), number.size() + 1);
    return needed;
}
