/*
 * Implements BSTR strings on the C heap, their conversion to and from Latin-1, and the owning
 * class Bstr. A BSTR points at its data, with the byte length stored just before it; allocation
 * goes through AllocateBytes, while freeing and measuring step back to that prefix. Only pointers
 * with this layout may therefore be passed in. Bstr holds one such string or null: copying
 * duplicates it, and moving or Attach hands over ownership.
 */
#include "platform/win/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using Prefix = std::uint32_t;   // the byte length, just before the first code unit

// Room after the data for a NUL byte and a wide NUL whatever the parity of the length.
constexpr std::size_t kTail = 4;

// Does no null check; callers must make it first.
Prefix* PrefixOf(BSTR bstr)
{
    return reinterpret_cast<Prefix*>(reinterpret_cast<char*>(bstr) - sizeof(Prefix));
}

// A BSTR of `bytes` data bytes copied from `data` (zeroed when null), terminated.
BSTR AllocateBytes(const void* data, std::size_t bytes)
{
    // Keeps the whole block size within the range of the 32-bit prefix; a longer request gives
    // null.
    if (bytes > std::numeric_limits<Prefix>::max() - sizeof(Prefix) - kTail)
        return nullptr;
    // Two UTF-16 units take 4 + 4 + 4 = 12 bytes, and the prefix then says 4: neither itself nor
    // the tail is counted.
    char* block = static_cast<char*>(std::malloc(sizeof(Prefix) + bytes + kTail));
    if (!block)
        return nullptr;
    const Prefix length = static_cast<Prefix>(bytes);
    std::memcpy(block, &length, sizeof length);
    char* body = block + sizeof(Prefix);
    if (data && bytes)
        std::memcpy(body, data, bytes);
    else
        std::memset(body, 0, bytes);
    std::memset(body + bytes, 0, kTail);
    return reinterpret_cast<BSTR>(body);
}

}   // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<OLECHAR>::length(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // Widened before multiplying, so that with a 64-bit size_t a huge length reaches the limit
    // check instead of wrapping to a small one.
    return AllocateBytes(text, std::size_t{length} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length)
{
    return AllocateBytes(bytes, length);
}

BOOL SysReAllocString(BSTR* bstr, const OLECHAR* text)
{
    if (!bstr)
        return FALSE;
    // The new string is made before the old one is freed: `text` may point into it.
    BSTR fresh = text ? SysAllocString(text) : SysAllocStringLen(nullptr, 0);
    // On failure the caller's old string is left untouched.
    if (!fresh)
        return FALSE;
    SysFreeString(*bstr);
    *bstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR bstr)
{
    if (bstr)
        std::free(PrefixOf(bstr));
}

UINT SysStringLen(BSTR bstr)
{
    // An odd byte length rounds down: 5 bytes count as 2 units.
    return SysStringByteLen(bstr) / sizeof(OLECHAR);
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr)
        return 0;
    Prefix length;
    std::memcpy(&length, PrefixOf(bstr), sizeof length);
    return length;
}

namespace qk {

std::u16string Latin1ToWide(std::string_view latin1)
{
    std::u16string wide(latin1.size(), u'\0');
    // The cast prevents sign extension: 0xE9 must become U+00E9, not U+FFE9.
    for (std::size_t i = 0; i < latin1.size(); ++i)
        wide[i] = static_cast<unsigned char>(latin1[i]);
    return wide;
}

std::string WideToLatin1(std::u16string_view wide)
{
    std::string latin1(wide.size(), '\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
        latin1[i] = wide[i] <= 0xFF ? static_cast<char>(wide[i]) : '?';
    return latin1;
}

BSTR Latin1ToBstr(std::string_view latin1)
{
    // Beyond this the byte length would not fit in a UINT.
    if (latin1.size() > std::numeric_limits<UINT>::max() / sizeof(OLECHAR))
        return nullptr;
    const std::u16string wide = Latin1ToWide(latin1);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string BstrToLatin1(BSTR bstr)
{
    if (!bstr)
        return {};
    // The stored length is used, so NULs inside the string survive.
    return WideToLatin1(std::u16string_view(bstr, SysStringLen(bstr)));
}

std::string BstrBytes(BSTR bstr)
{
    if (!bstr)
        return {};
    return std::string(reinterpret_cast<const char*>(bstr), SysStringByteLen(bstr));
}

Bstr::Bstr(std::u16string_view text)
    : bstr_(text.size() <= std::numeric_limits<UINT>::max() / sizeof(OLECHAR)
                ? SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))
                : nullptr)
{
}

// Null text gives a null string, while "" gives an allocated one of length zero.
Bstr::Bstr(const char* latin1) : bstr_(latin1 ? Latin1ToBstr(latin1) : nullptr) {}

Bstr::Bstr(std::string_view latin1) : bstr_(Latin1ToBstr(latin1)) {}

Bstr::Bstr(const Bstr& other) : bstr_(other.Copy()) {}

Bstr& Bstr::operator=(const Bstr& other)
{
    // std::addressof is required: the class's own & would empty the object.
    if (this != std::addressof(other))
        Attach(other.Copy());
    return *this;
}

Bstr& Bstr::operator=(Bstr&& other) noexcept
{
    if (this != std::addressof(other))
        Attach(other.Detach());
    return *this;
}

BSTR* Bstr::operator&() noexcept
{
    // The caller is about to store a new BSTR through the pointer; the old one would leak if it
    // were not freed first. Taking the address therefore discards the contents.
    Empty();
    return &bstr_;
}

void Bstr::Attach(BSTR bstr) noexcept
{
    // Attaching the string already held must not free it.
    if (bstr != bstr_)
        SysFreeString(bstr_);
    bstr_ = bstr;
}

BSTR Bstr::Detach() noexcept
{
    BSTR held = bstr_;
    bstr_ = nullptr;
    return held;
}

void Bstr::Empty() noexcept
{
    SysFreeString(bstr_);
    bstr_ = nullptr;
}

BSTR Bstr::Copy() const
{
    if (!bstr_)
        return nullptr;
    // Copies by byte count, so an odd length and inner NULs are preserved.
    return SysAllocStringByteLen(reinterpret_cast<const char*>(bstr_), SysStringByteLen(bstr_));
}

}   // namespace qk
