// The command line of a server program: "-RegServer" or "/RegServer" registers it,
// "-UnregServer" unregisters it, anything else (such as COM's "-Embedding") serves.
#pragma once

#include "platform/win/WinTypes.h"

#include "platform/com/ComTypes.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qk::com {

enum class ServerCommand { Serve, Register, Unregister };

// The position right after the first character of `texto` that is one of `conjunto`, or null
// (also for a null text). Characters are stepped one byte at a time (single-byte texts).
const char* ProcuraSeparador(const char* texto, const char* conjunto);

// Scans the whole command line (program path included) for '-' or '/': the first whose
// whole rest of the line equals, in any case, "UnregServer" or "RegServer" decides; no such
// switch: Serve. So a switch matches only as the last word of the line, and a '-' or '/' in
// the program's path does not stop the scan.
ServerCommand ParseServerCommandLine(const char* linha);

// The command line as the system hands it to a program: the arguments joined by spaces.
std::string JoinCommandLine(int argc, const char* const* argv);

// Applies (registering) or removes the registration scripts in order, with %MODULE% the
// program's absolute path. The first failure, else S_OK; every script is tried.
HRESULT UpdateServerRegistry(std::initializer_list<std::string_view> scripts, bool registering);

// What a server program does with its command line: applies or removes its scripts
// (UpdateServerRegistry), or else runs `serve`. The result.
HRESULT RunServerCommand(const char* linha, std::initializer_list<std::string_view> scripts,
                         const std::function<HRESULT()>& serve);

// True when the command line holds the word "-Remote" or "/Remote" (any case): the server
// is started to serve other machines as well (it listens on TCP as the registry sets up).
bool AsksForRemoteUse(const char* linha);

// True when the command line holds the word "-Embedding" or "/Embedding" (any case): COM
// started the server for a client.
bool StartedByActivation(const char* linha);

// A server that a client's activation started serves every later client of the user until
// it ends, so it serves at the normal priority (nice 0) and not at the one of the client that
// happened to start it (a batch job run with nice 19 would slow every later report). Called
// first thing in main, before any thread is made. Empty when the server serves at nice 0 (or
// was not started by activation); else, for its log, the priority it serves at and why it
// could not come back.
std::string ServeAtNormalPriority(const char* linha);

// Serves one class from the calling thread: registers `fabrica` for use by many clients in
// `contexto` (CLSCTX_LOCAL_SERVER; with CLSCTX_REMOTE_SERVER other machines too), runs the
// thread's message loop until WM_QUIT and revokes the class object. The registration's
// failure (then no loop runs), else S_OK.
HRESULT ServeClassObject(const CLSID& clsid, IClassFactory* fabrica, DWORD contexto = CLSCTX_LOCAL_SERVER);

// A program's exit status carries one byte: 0 for success, else the failure's low byte (1
// when that byte is 0), so that a failed registration never looks like a success.
int ExitCodeOf(HRESULT hr);

// A server's time setting from the environment variable `name` (whole milliseconds, 0 or
// more); `fallback` when it is unset, empty or not such a number. Tests shorten the idle
// times with it.
std::chrono::milliseconds TimeFromEnvironment(const char* name, std::chrono::milliseconds fallback);

}   // namespace qk::com
