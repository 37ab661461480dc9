// What the registry says about a class served by a program, and the transport's TLS files.
//
// HKEY_CLASSES_ROOT\CLSID\{clsid}
//     LocalServer32 (default value)  the server program's path; a path with spaces may be
//                                    quoted, and arguments may follow it
//     "AppID"                        the class's application id {appid}
// HKEY_CLASSES_ROOT\AppID\{appid}
//     "RemoteServerName"             the machine the class is created on, when not this one
//     "TcpPort" (REG_DWORD)          the TCP port its server listens on for other machines
// HKEY_LOCAL_MACHINE\SOFTWARE\QK Sistemas\Transport
//     "CACertificate"                PEM file of the authority that signs every machine's
//                                    certificate (clients and servers alike)
//     "Certificate"                  PEM file of this machine's certificate
//     "PrivateKey"                   PEM file of its private key
// Calls between machines are made only when all three files are configured and readable,
// and a port is known; otherwise a remote creation fails with RPC_E_REMOTE_DISABLED and a
// server listens only locally.
#pragma once

#include "platform/com/transport/Transport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qk::com {

struct ClassServerInfo {
    std::string localServer;        // LocalServer32, empty when none
    std::string remoteServerName;   // from the class's AppID, empty when none
    std::optional<std::uint16_t> tcpPort;
};

ClassServerInfo ReadClassServerInfo(const CLSID& clsid);

// The three PEM texts, or none when one is not configured or cannot be read.
std::optional<transport::TlsSettings> ReadTlsSettings();

// LocalServer32 as a program and its arguments: a quoted program is the text within the
// quotes; an unquoted one is the whole value when that names a file, else the value up to
// the first space. Arguments are separated by spaces.
std::vector<std::string> SplitServerCommand(const std::string& command);

// True when `name` names this machine ("", ".", "localhost", the loopback addresses, this
// host's name).
bool IsLocalMachine(const std::string& name);

}   // namespace qk::com
