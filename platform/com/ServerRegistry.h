// What the registry says about a class served by a program, and the transport's TLS files.
//
// HKEY_CLASSES_ROOT\CLSID\{clsid}
//     LocalServer32 (default value)  the server program's path; a path with spaces may be
//                                    quoted, and arguments may follow it
//     "AppID"                        the class's application id {appid}
// HKEY_CLASSES_ROOT\AppID\{appid}
//     "RemoteServerName"             the machine the class is created on, when not this one
//     "TcpPort" (REG_DWORD)          the TCP port its server listens on for other machines
//     "IdleTime" (REG_DWORD)         seconds a server started for other machines ("-Remote")
//                                    waits with no object before it ends; 0 or none: never
// HKEY_LOCAL_MACHINE\SOFTWARE\QK Sistemas\Transport
//     "CACertificate"                PEM file of the authority that signs every machine's
//                                    certificate (clients and servers alike)
//     "Certificate"                  PEM file of this machine's certificate
//     "PrivateKey"                   PEM file of its private key (a warning on standard error
//                                    when others than its owner may read it)
//     "ListenAddress"                the address a server for other machines listens on (a
//                                    text); none or empty: every interface ("::", IPv6 and
//                                    IPv4). A value of another type is no address: the server
//                                    does not listen
//   A server for other machines bounds what its clients may make it hold with these REG_DWORD
//   values (none or 0: the default of transport::RemoteLimits; of another type: ignored):
//     "MaxStreamsPerConnection"    sessions open at once on one connection (16)
//     "MaxSessionsPerClient"       sessions one client (a certificate's subject, from one
//                                  address) holds at once, all its connections together (16)
//     "SessionIdleTime"            seconds after which a session that makes no call is ended (300)
//     "MaxThreads"                 threads serving sessions, all connections together (128;
//                                  below 4 raised to 4)
//     "MemoryQuotaMB"              memory of the connections' buffers, all together (256)
//     "ConnectionIdleTime"         seconds after which a connection with no session is closed (120)
//     "KeepaliveTime"              seconds of silence before the server pings a client (60)
//     "KeepaliveTimeout"           seconds the ping has to be answered before the connection
//                                  is closed (20)
//     "MinPingInterval"            the shortest interval between a client's pings not held
//                                  against it, in seconds (30)
//     "MaxPingStrikes"             pings held against a client before its connection is closed (2)
//     "HandshakeTimeout"           seconds a connection has for its TLS set-up (120)
// Calls between machines are made only when all three files are configured and readable,
// and a port is known; otherwise a remote creation fails with RPC_E_REMOTE_DISABLED. Only a
// server that registers its class for remote use (CLSCTX_REMOTE_SERVER) listens on TCP.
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
    std::optional<DWORD> idleSeconds;   // IdleTime
};

ClassServerInfo ReadClassServerInfo(const CLSID& clsid);

// The three PEM texts, or none when one is not configured or cannot be read.
std::optional<transport::TlsSettings> ReadTlsSettings();

// Why ReadTlsSettings gives none, in the user's words (Latin-1): the value that is missing
// or the file that cannot be read, and why; empty when the three files can be read.
std::string TlsSettingsProblem();

// What makes the three files unusable once read (TlsSettingsProblem says none), in the user's
// words, naming the file: one that holds no PEM certificate or no key, or a private key that
// is not the certificate's; empty when they can be used.
std::string TlsContentProblem();

// ListenAddress, empty when none; none when the value is there but is no text (REG_DWORD,
// ...), which is no address to listen on.
std::optional<std::string> ReadListenAddress();
// The limits of a server for other machines, from the transport's key.
transport::RemoteLimits ReadRemoteLimits();
// The values of those limits that the server does not use as they are, each in a sentence
// (Latin-1) that names the value and says what the server uses: one of another type than
// REG_DWORD is ignored, a MaxThreads below kFewestRemoteThreads raised to it.
std::vector<std::string> RemoteLimitsNotes();
// Why ReadListenAddress gives none, naming the value and its type; empty when it does not.
std::string ListenAddressProblem();

// Where the transport's values are: HKEY_LOCAL_MACHINE\ + this.
constexpr const char* kTransportKey = "SOFTWARE\\QK Sistemas\\Transport";

// LocalServer32 as a program and its arguments: a quoted program is the text within the
// quotes; an unquoted one is the whole value when that names a file, else the value up to
// the first space. Arguments are separated by spaces.
std::vector<std::string> SplitServerCommand(const std::string& command);

// True when `name` (a host, without a port) names this machine: "", ".", "localhost",
// "127.0.0.1", "::1" or this host's name (as gethostname gives it), in any case. Such a
// machine is always served by the local server, never over TCP.
bool IsLocalMachine(const std::string& name);

// A machine's name as a client gives it: "host", "host:port", "[IPv6 address]" or
// "[IPv6 address]:port" (the port 1 to 65535). An IPv6 address without brackets stays
// whole, its colons being no port; a name whose port is not such a number stays whole.
void SplitMachineName(const std::string& name, std::string& host, std::optional<std::uint16_t>& port);

}   // namespace qk::com
