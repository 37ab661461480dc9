// The framework's system utilities: wrappers of system, COM and class-library services for
// the suite's programs: identity texts, font heights, the validator of typed numeric text,
// weight units, the loader of the suite's import library and the calls of the suite's helper
// server. The guard of the resource handle, the list that hands interfaces between threads
// and the no-paint message filter have their own headers (QKResourceGuard.h, QKStreamList.h,
// NoPaintMessageFilter.h).
#pragma once

#include "framework/QKCreateInstance.h"
#include "platform/win/DeviceContext.h"
#include "platform/win/WinTypes.h"
#include "idl/suite/IServidorAuxiliar.h"

#include <string>

// ---- Identity texts -------------------------------------------------------------------

// The class identifier in registry form with braces, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
// (upper-case hexadecimal).
std::string QKGetStringFromCLSID(REFCLSID clsid);

// The machine's IPv4 addresses, each as its four bytes in decimal joined by '.', separated
// by "  ,  "; empty when the host name cannot be had or the host has no address. The host
// name (at most 255 characters) goes into *hostName when one is given; it is left as it
// was when the name cannot be had.
std::string QKGetHostAddresses(std::string* hostName = nullptr);

// The logged-on user's name (at most 259 characters); empty when the system has none.
std::string QKGetUserName();

// A new GUID in registry form without its braces: 36 characters, upper-case hexadecimal.
std::string QKNewGuidText();

// The logical font height of a point size on the device: minus (points × the device's
// vertical pixels per inch ÷ 72), rounded half away from zero.
int QKPointsToHeight(HDC hdc, int pointSize);

// ---- Typed numeric text ---------------------------------------------------------------

// Character classes of the validator: 0 digit, 1 '.', 2 '+' or '-', 3 anything else (','
// and every character with the high bit set included).
int QKNumberCharClass(char c);

// A number as a user types it: an optional sign, then one to three digits followed by
// groups of '.' and three digits, or four digits or more without separators; then, after the
// last ',' or '.', one or more decimal digits. An empty or blank text is accepted (nothing
// typed yet); a null text is taken as empty.
BOOL QKIsNumericText(LPCSTR text);

// ---- Weight units ---------------------------------------------------------------------

// Weight units: the size of each in milligrams; any other number is the kilogram.
constexpr int QKPESO_DECIGRAMA = 2;    // 100 mg
constexpr int QKPESO_CENTIGRAMA = 3;   // 10 mg
constexpr int QKPESO_MILIGRAMA = 4;
constexpr int QKPESO_GRAMA = 5;        // 1000 mg
constexpr int QKPESO_LIBRA = 6;        // 453592.37 mg

// The value in unit `from` converted into unit `to`, through milligrams, in currency with
// four decimals: products by the currency multiplication, quotients through the OLE decimal
// type. A step beyond the currency range gives 0.
CY QKConvertWeight(CY value, int from, int to);

// ---- The suite's import library -------------------------------------------------------

// The library's file, in the installation's local folder (the folder setting "LocalQuarel").
constexpr const char* QK_BIBLIOTECA_IMPORTACAO = "QKImportacao.dll";
constexpr const char* QK_TITULO_IMPORTACAO = "Quarel Empresarial";

// The library's full path: the local folder followed by its file name; empty when the folder
// setting is missing (the library is then missing too). Never a bare name for a search path.
std::string QKImportLibraryPath();

// Load the import library, call its export with the arguments as given, unload it. A
// missing library, or one without the export, is told in a message box and nothing is
// called. QKImportaMunicipios tells the export's results 2 (done) and 3 (a read or write
// failed) in a message box too; QKImportaZEZU does not look at its result.
void QKImportaZEZU(BYTE kind, LPCSTR text, WORD number, void* pointer);
void QKImportaMunicipios(LPCSTR text, WORD number, void* pointer);

// ---- The suite's helper server --------------------------------------------------------

using CQKServidorAuxiliarPtr = CQKComPtr<IServidorAuxiliar>;

// QKCreateInstance of the helper server's interface into the holder.
HRESULT QKCreateHelperServer(CQKServidorAuxiliarPtr& holder, REFCLSID clsid, IUnknown* outer, DWORD clsctx,
                             DWORD flags);

// Each creates the helper server (with the creation's retries and event-log reports), sends
// it text1 and then its own arguments. The result is the failure of the creation or of the
// sending of text1, else 0 whatever the last call answered.
HRESULT QKHelperSendText(LPCSTR text1, LONG number, LPCSTR text2);   // text2 cut to 79 characters
HRESULT QKHelperSendValue(LPCSTR text1, LONG n1, LONG n2, LONG n3, LONG n4, LONG n5, SHORT n6);
HRESULT QKHelperSendValueEx(LPCSTR text1, LONG n1, LONG n2, LONG n3, LONG n4, LONG n5, SHORT n6, LONG x,
                            LONG y);

// The call of two numbers on the helper server, repeated while the server is unreachable
// (0x800706BA): up to 400 calls, 500 ms apart. The last call's result; E_POINTER for no
// interface.
constexpr int QKCWR_CHAMADAS = 400;
constexpr DWORD QKCWR_PAUSA_MS = 500;
HRESULT QKCallWithRetry(IServidorAuxiliar* server, LONG a, LONG b);
