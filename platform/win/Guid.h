// GUIDs in their registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": parsing (either
// case), formatting (upper-case hexadecimal, as the registry keys are written), constants
// written as text, and hashing so that a GUID can key an unordered map.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qk {

// Characters of the registry form, braces included; a wide buffer needs one more for the NUL.
constexpr std::size_t kGuidTextLength = 38;

namespace detail {

constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads `digits` hexadecimal digits at `pos`; false when one of them is not a digit.
constexpr bool ReadHex(std::string_view text, std::size_t pos, std::size_t digits, std::uint32_t& value)
{
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = HexDigitValue(text[pos + i]);
        if (d < 0)
            return false;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return true;
}

}   // namespace detail

// Parses the registry form, braces required, hexadecimal digits in either case. Anything
// else (missing braces or dashes, a wrong length, a non-digit) gives no value.
constexpr std::optional<GUID> ParseGuid(std::string_view text)
{
    if (text.size() != kGuidTextLength || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return std::nullopt;
    GUID g{};
    std::uint32_t v = 0;
    if (!detail::ReadHex(text, 1, 8, v))
        return std::nullopt;
    g.Data1 = v;
    if (!detail::ReadHex(text, 10, 4, v))
        return std::nullopt;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!detail::ReadHex(text, 15, 4, v))
        return std::nullopt;
    g.Data3 = static_cast<std::uint16_t>(v);
    // Data4: two bytes before the last dash, six after it.
    constexpr std::size_t kData4Pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (std::size_t i = 0; i < 8; ++i) {
        if (!detail::ReadHex(text, kData4Pos[i], 2, v))
            return std::nullopt;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}

// A GUID constant written as its registry text, checked when compiled:
//   constexpr CLSID CLSID_Foo = qk::MakeGuid("{A7975E90-693B-11D4-B05B-00A0C99213AC}");
consteval GUID MakeGuid(std::string_view text)
{
    const std::optional<GUID> g = ParseGuid(text);
    if (!g)
        throw "not a GUID in registry form";
    return *g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
std::string GuidToString(const GUID& guid);

}   // namespace qk

// The Windows names. Wide texts are UTF-16 code units.
// CLSIDFromString: CO_E_CLASSSTRING for a text that is not a GUID in registry form;
// IIDFromString: E_INVALIDARG for one. Both give E_INVALIDARG for a null text or result and
// leave GUID_NULL in the result on failure.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);
// Writes the registry form and its NUL; returns the characters written with the NUL (39),
// or 0 when the buffer is null or shorter than that.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax);

template <>
struct std::hash<GUID> {
    std::size_t operator()(const GUID& g) const noexcept;
};
