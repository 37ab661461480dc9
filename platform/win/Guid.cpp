#include "platform/win/Guid.h"

#include <cstdio>

namespace qk {

std::string GuidToString(const GUID& g)
{
    char text[kGuidTextLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3),
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return std::string(text, kGuidTextLength);
}

}   // namespace qk

namespace {

// The wide text as ASCII for the parser; at most one character past the registry form is
// looked at, so an unterminated or overlong text is read no further than needed.
std::optional<GUID> ParseWideGuid(LPCOLESTR text)
{
    std::string narrow;
    for (std::size_t i = 0; i <= qk::kGuidTextLength && text[i] != u'\0'; ++i)
        narrow.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    return qk::ParseGuid(narrow);
}

HRESULT GuidFromString(LPCOLESTR text, GUID* guid, HRESULT badText)
{
    if (!guid)
        return E_INVALIDARG;
    *guid = GUID_NULL;
    if (!text)
        return E_INVALIDARG;
    const std::optional<GUID> parsed = ParseWideGuid(text);
    if (!parsed)
        return badText;
    *guid = *parsed;
    return S_OK;
}

}   // namespace

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    return GuidFromString(text, clsid, CO_E_CLASSSTRING);
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    return GuidFromString(text, iid, E_INVALIDARG);
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax)
{
    constexpr int kNeeded = static_cast<int>(qk::kGuidTextLength) + 1;
    if (!buffer || cchMax < kNeeded)
        return 0;
    const std::string text = qk::GuidToString(guid);
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer[i] = static_cast<OLECHAR>(text[i]);
    buffer[text.size()] = u'\0';
    return kNeeded;
}

std::size_t std::hash<GUID>::operator()(const GUID& g) const noexcept
{
    // FNV-1a over the 16 bytes of the identifier, field by field (no padding involved).
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            h ^= (value >> (8 * i)) & 0xFF;
            h *= 0x100000001b3ull;
        }
    };
    mix(g.Data1, 4);
    mix(g.Data2, 2);
    mix(g.Data3, 2);
    for (std::uint8_t b : g.Data4)
        mix(b, 1);
    return static_cast<std::size_t>(h);
}
