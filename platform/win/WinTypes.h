// Basic types and result codes that the system's code expects of the platform, with the
// numeric values the system was written against. Only what the system calls is here.
#pragma once

#include <cstddef>
#include <cstdint>

// Every text of the system is Latin-1, one byte per character: the build must say so.
static_assert(sizeof("ã") == 2, "sources must be compiled with -fexec-charset=ISO-8859-1");

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = std::int32_t;
using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using DATE = double;   // OLE Automation date: days since 30 December 1899
using HANDLE = void*;

#ifndef TRUE
// The guard keeps a definition already made by another header, avoiding a redefinition.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The top bit of an HRESULT marks failure, so the sign alone decides; S_FALSE is positive and
// counts as success.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// Zero and codes that are already negative pass unchanged; a positive code keeps its low 16 bits
// under 0x8007. Error 5 becomes 0x80070005, which is E_ACCESSDENIED, and 87 (0x57) becomes
// E_INVALIDARG.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD x)
{
    return static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)
                                        : static_cast<HRESULT>((x & 0x0000FFFFu) | 0x80070000u);
}
// Takes the code unsigned because literals from 0x80000000 up do not fit a signed 32-bit integer;
// the cast makes them negative, as FAILED expects.
constexpr HRESULT MAKE_HRESULT_CODE(std::uint32_t v) { return static_cast<HRESULT>(v); }

// Result codes
constexpr HRESULT S_OK = 0;
// Passes SUCCEEDED just as S_OK does, so code that must tell the two apart has to compare the
// value itself.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MAKE_HRESULT_CODE(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MAKE_HRESULT_CODE(0x80004002u);
constexpr HRESULT E_POINTER = MAKE_HRESULT_CODE(0x80004003u);
constexpr HRESULT E_ABORT = MAKE_HRESULT_CODE(0x80004004u);
constexpr HRESULT E_FAIL = MAKE_HRESULT_CODE(0x80004005u);
constexpr HRESULT E_UNEXPECTED = MAKE_HRESULT_CODE(0x8000FFFFu);
// This code and the next three are Win32 errors 5, 6, 14 and 87 in HRESULT form.
// ERROR_NOT_ENOUGH_MEMORY is 8, so converting it gives 0x80070008 and not E_OUTOFMEMORY.
constexpr HRESULT E_ACCESSDENIED = MAKE_HRESULT_CODE(0x80070005u);
constexpr HRESULT E_HANDLE = MAKE_HRESULT_CODE(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = MAKE_HRESULT_CODE(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MAKE_HRESULT_CODE(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = MAKE_HRESULT_CODE(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MAKE_HRESULT_CODE(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MAKE_HRESULT_CODE(0x80040154u);
constexpr HRESULT REGDB_E_READREGDB = MAKE_HRESULT_CODE(0x80040150u);
constexpr HRESULT DISP_E_EXCEPTION = MAKE_HRESULT_CODE(0x80020009u);
constexpr HRESULT CO_E_NOTINITIALIZED = MAKE_HRESULT_CODE(0x800401F0u);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = MAKE_HRESULT_CODE(0x80080005u);
constexpr HRESULT CO_E_CLASSSTRING = MAKE_HRESULT_CODE(0x800401F3u);
constexpr HRESULT RPC_E_DISCONNECTED = MAKE_HRESULT_CODE(0x80010108u);
// Equal to HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), since 1722 is 0x6BA; the next constant
// pairs with 1723 in the same way.
constexpr HRESULT RPC_S_SERVER_UNAVAILABLE_HR = MAKE_HRESULT_CODE(0x800706BAu);
constexpr HRESULT RPC_S_SERVER_TOO_BUSY_HR = MAKE_HRESULT_CODE(0x800706BBu);
constexpr HRESULT DISP_E_OVERFLOW = MAKE_HRESULT_CODE(0x8002000Au);
constexpr HRESULT DISP_E_TYPEMISMATCH = MAKE_HRESULT_CODE(0x80020005u);
constexpr HRESULT DISP_E_DIVBYZERO = MAKE_HRESULT_CODE(0x80020012u);

// Win32 error codes (ERROR_*), as the registry and file functions return them.
constexpr LONG ERROR_SUCCESS = 0;
// These codes are signed LONG, while HRESULT_FROM_WIN32 takes a DWORD; they are all small and
// positive, so the conversion keeps their value.
constexpr LONG ERROR_INVALID_FUNCTION = 1;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_BAD_NETPATH = 53;
constexpr LONG ERROR_DIR_NOT_EMPTY = 145;
constexpr LONG ERROR_FILE_EXISTS = 80;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_CANTOPEN = 1011;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG RPC_S_SERVER_UNAVAILABLE = 1722;   // 0x6BA
constexpr LONG RPC_S_SERVER_TOO_BUSY = 1723;      // 0x6BB

// Win32 error codes of the file functions.
constexpr LONG ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr LONG ERROR_CURRENT_DIRECTORY = 16;
constexpr LONG ERROR_WRITE_PROTECT = 19;
constexpr LONG ERROR_SEEK = 25;
constexpr LONG ERROR_GEN_FAILURE = 31;
constexpr LONG ERROR_SHARING_VIOLATION = 32;
constexpr LONG ERROR_LOCK_VIOLATION = 33;
constexpr LONG ERROR_HANDLE_EOF = 38;
constexpr LONG ERROR_CANNOT_MAKE = 82;
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_INVALID_NAME = 123;
constexpr LONG ERROR_NEGATIVE_SEEK = 131;
// A different code from ERROR_FILE_EXISTS (80); a test for one does not match the other.
constexpr LONG ERROR_ALREADY_EXISTS = 183;
constexpr LONG ERROR_FILENAME_EXCED_RANGE = 206;
constexpr LONG ERROR_FILE_TOO_LARGE = 223;
constexpr LONG ERROR_IO_DEVICE = 1117;

// Message box styles and answers
constexpr UINT MB_OK = 0x00000000;
// The button sets are numbers, not independent flags, so a style takes just one: MB_OKCANCEL |
// MB_YESNO would be 5, which is MB_RETRYCANCEL.
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
// Icons are likewise numbers, held in the next four bits: MB_ICONHAND | MB_ICONQUESTION would give
// 0x30, the exclamation icon.
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// From here on each style is a bit of its own and can be added to a button set and an icon:
// MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL is 0x1024.
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_SERVICE_NOTIFICATION = 0x00200000;
// Answers start at 1, so none of them can be confused with a zero result.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// By the Win32 convention the count includes the closing NUL, leaving 259 characters for the path.
constexpr DWORD MAX_PATH = 260;

// GUID, in memory as the system has it.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    // Plain bytes, kept in written order whatever the machine's byte order, unlike the three
    // integers before them.
    std::uint8_t Data4[8];
};
// 4 + 2 + 2 + 8 bytes: the check proves there is no padding, which matters wherever a GUID is
// stored or passed as raw bytes.
static_assert(sizeof(GUID) == 16);
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// Compares by value, field by field; the IsEqual functions below all come down to this operator.
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }
inline bool IsEqualIID(const IID& a, const IID& b) { return a == b; }
inline bool IsEqualCLSID(const CLSID& a, const CLSID& b) { return a == b; }
constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// OLE currency: signed 64-bit count of ten-thousandths.
union CY {
    // The halves overlay int64 on a little-endian machine, with the sign in Hi alone: an amount of
    // 1.5 is 15000 (Lo 15000, Hi 0), and -0.0001 is -1 (Lo 0xFFFFFFFF, Hi -1).
    struct {
        std::uint32_t Lo;
        std::int32_t Hi;
    } s;
    std::int64_t int64;
};
static_assert(sizeof(CY) == 8);

// OLE decimal: 96-bit integer with a scale of 0..28 and a sign.
struct DECIMAL {
    std::uint16_t wReserved;
    // Power of ten that divides the 96-bit integer: 12.34 is held as 1234 with scale 2.
    std::uint8_t scale;
    std::uint8_t sign;   // DECIMAL_NEG (0x80) when negative
    // The upper 32 bits of the magnitude, above Lo64. The sign is kept apart, so this is not two's
    // complement.
    std::uint32_t Hi32;
    std::uint64_t Lo64;
};
static_assert(sizeof(DECIMAL) == 16);
constexpr std::uint8_t DECIMAL_NEG = 0x80;

// The fields are unsigned 16-bit, so a value outside 0 to 65535 would wrap silently when cast;
// range checks belong before the assignment.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Time stamp in 100-nanosecond intervals since 1 January 1601.
struct FILETIME {
    // The low half comes first and the structure is aligned to 4 bytes, not 8. Join the halves
    // with FileTimeValue instead of reading them through a 64-bit pointer.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);
using PFILETIME = FILETIME*;

// Security of a created object; the platform records nothing from it.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
