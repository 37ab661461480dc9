// BSTR: UTF-16 code units with a 4-byte length prefix (the length in bytes, terminator not
// counted) just before the first unit, and a NUL after the last one, as the Automation
// string is laid out. Text of the system is Latin-1 and converts one to one: a code unit is
// the byte's value. A single-byte text that travels in a BSTR (SysAllocStringByteLen) keeps
// its bytes unchanged and its byte length.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>
#include <string_view>

// Null text gives a null BSTR (the empty string of Automation).
BSTR SysAllocString(const OLECHAR* text);
// `length` code units; from `text` when given, else zeroed.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// `length` bytes; from `bytes` when given, else zeroed. Followed by a NUL byte and a wide NUL.
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
// Replaces *bstr by a copy of `text` (which may lie inside *bstr); a null text gives an
// empty string. FALSE, *bstr unchanged, when out of memory or bstr is null.
BOOL SysReAllocString(BSTR* bstr, const OLECHAR* text);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);       // code units; 0 for null
UINT SysStringByteLen(BSTR bstr);   // bytes; 0 for null

namespace qk {

// Latin-1 <-> UTF-16, one code unit per byte. A unit above 0xFF has no Latin-1 byte and
// becomes '?'.
std::u16string Latin1ToWide(std::string_view latin1);
std::string WideToLatin1(std::u16string_view wide);

// A BSTR of the text's characters (SysStringLen == text size). Null when out of memory.
BSTR Latin1ToBstr(std::string_view latin1);
// The BSTR's characters as Latin-1 (empty for null).
std::string BstrToLatin1(BSTR bstr);
// The BSTR's raw bytes (SysStringByteLen of them): the single-byte text it carries.
std::string BstrBytes(BSTR bstr);

// Owner of one BSTR, freed at the end of its life.
class Bstr {
public:
    Bstr() noexcept = default;
    explicit Bstr(const OLECHAR* text) : bstr_(SysAllocString(text)) {}
    explicit Bstr(std::u16string_view text);
    explicit Bstr(const char* latin1);
    explicit Bstr(std::string_view latin1);
    Bstr(const Bstr& other);
    Bstr(Bstr&& other) noexcept : bstr_(other.Detach()) {}
    Bstr& operator=(const Bstr& other);
    Bstr& operator=(Bstr&& other) noexcept;
    ~Bstr() { SysFreeString(bstr_); }

    BSTR get() const noexcept { return bstr_; }
    operator BSTR() const noexcept { return bstr_; }
    // For an out parameter: frees what is held and gives the slot to write into.
    BSTR* operator&() noexcept;

    void Attach(BSTR bstr) noexcept;   // takes ownership, frees what was held
    BSTR Detach() noexcept;            // gives up ownership
    void Empty() noexcept;             // frees, leaves null
    BSTR Copy() const;                 // a new BSTR with the same bytes; the caller frees it

    UINT Length() const noexcept { return SysStringLen(bstr_); }
    UINT ByteLength() const noexcept { return SysStringByteLen(bstr_); }
    std::string ToLatin1() const { return BstrToLatin1(bstr_); }

private:
    BSTR bstr_ = nullptr;
};

}   // namespace qk
