// The classes of the test server program (qk_com_test_server) and its record of events.
//
// The program serves, on its main thread's message loop:
// - CLSID_TestGerador: a CZTCPGerador, the report server's real object;
// - CLSID_TestEco: a CEcoGerador, which takes a lock on the process while it lives; the
//   program ends when the last one is released. With "-Remote" on its command line it is
//   registered for other machines too (it listens on TCP as the registry sets up).
// - CLSID_TestSaidas: a CZTCPGerador whose last report's output files are, in the folder
//   $QK_TEST_SAIDAS (as the program found it at its start), "impresso.txt" (printed report),
//   "mapa.txt" (map file) and "erros.err" (error report);
// - CLSID_TestTrechos: a CTrechosRoteiro (TrechosRoteiro.h).
// Started with "--abandon" it is a client instead: it creates a CEcoGerador, calls it once
// and ends at once with _exit, releasing nothing.
//
// It appends one line per event to the file $QK_TEST_SERVER_EVENTS (when set):
// "start <pid>", "register <hr> <hr>" (the two registrations' results, 8 hex digits),
// "create", "release" (of a CEcoGerador), "exit".
#pragma once

#include "platform/win/WinTypes.h"
#include "platform/win/Guid.h"

#include <string>

class CZTCPGerador;

namespace qk::test {

inline constexpr CLSID CLSID_TestGerador = qk::MakeGuid("{5C0E7A10-3B21-4F6A-9D11-0A1B2C3D4E01}");
inline constexpr CLSID CLSID_TestEco = qk::MakeGuid("{5C0E7A10-3B21-4F6A-9D11-0A1B2C3D4E02}");
inline constexpr CLSID CLSID_TestSaidas = qk::MakeGuid("{5C0E7A10-3B21-4F6A-9D11-0A1B2C3D4E03}");
inline constexpr CLSID CLSID_TestTrechos = qk::MakeGuid("{5C0E7A10-3B21-4F6A-9D11-0A1B2C3D4E04}");

// The names of the output files a CLSID_TestSaidas object reads, in `pasta`.
void NomeiaSaidas(CZTCPGerador& gerador, const std::string& pasta);

void RecordServerEvent(const std::string& line);

}   // namespace qk::test
