// The remote machine of a suite server and the ping that diagnoses it when the machine
// cannot be reached.
#pragma once

#include "platform/win/WinTypes.h"

#include <chrono>
#include <string>

// The machine the class is registered to run on: HKEY_CLASSES_ROOT "CLSID\{...}" value
// "AppID" (at most 63 characters), then "AppID\" + that value, value "RemoteServerName" (at
// most 255 characters), both of string or expandable-string type. Empty when any of it is
// missing, too long or of another type.
std::string QKGetRemoteServerName(REFCLSID clsid);

// Runs the system's ping against the server once ("ping -c 1 -- <name>", the name one
// argument whatever it holds, never seen by a shell) and gives what it printed in `saida`.
// An empty name gives "Falta informar o IP" and runs nothing. A ping that outlives its time
// limit is killed and gives what it printed so far. Result 0, or 0x80070000 OR'ed with the
// Win32 error when the program cannot be started (`saida` then empty).
HRESULT QKPingServer(std::string servidor, std::string& saida);

namespace qk::framework {

// How long a ping may run before it is killed.
constexpr std::chrono::milliseconds kPingTimeLimit{15000};

// The program QKPingServer starts and its time limit: "ping" from PATH and kPingTimeLimit
// unless a test puts a stand-in here; an empty program restores them.
void SetPingProgram(std::string programa, std::chrono::milliseconds limite = kPingTimeLimit);

}   // namespace qk::framework
