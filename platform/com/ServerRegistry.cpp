/*
 * Turns registry values and PEM files into the settings needed to start, reach and secure a
 * class's server, and puts into sentences what is wrong with them. The readers reduce an absent or
 * unusable value to none or a default; the functions that explain read the same values again to
 * say why, so the two sides must apply the same rules. No setting is cached here: the only state
 * kept between calls is the set of key files already warned about. The last functions split
 * command lines and machine names, without using the registry.
 */
#include "platform/com/ServerRegistry.h"

#include "platform/registry/Registry.h"
#include "platform/win/Guid.h"
#include "platform/win/Hooks.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qk::com {
namespace {

// A string value (expanded when REG_EXPAND_SZ), or none.
std::optional<std::string> ReadString(HKEY root, const std::string& path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    std::optional<std::string> value;
    // The first query passes no buffer and learns only the type and the size, so a value that is
    // not text is turned away before anything is allocated.
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::string data(size, '\0');
        if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS) {
            // The second query may report another size if the value changed in between, so the
            // text is cut to that size but never grown past the buffer. Stored terminators are
            // then dropped, whether there are none, one or several.
            data.resize(std::min<std::size_t>(size, data.size()));
            while (!data.empty() && data.back() == '\0')
                data.pop_back();
            value = type == REG_EXPAND_SZ ? qk::registry::ExpandEnvironment(data) : data;
        }
    }
    RegCloseKey(key);
    return value;
}

// Asks the key at `path` for a value (RegQueryValueEx's `data` and `size`): false when the
// key or the value is not there, or does not fit.
bool QueryValue(HKEY root, const std::string& path, const char* name, DWORD& type, BYTE* data, DWORD& size)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const bool read = RegQueryValueEx(key, name, nullptr, &type, data, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read;
}

std::optional<DWORD> ReadDword(HKEY root, const std::string& path, const char* name)
{
    DWORD type = 0;
    DWORD value = 0;
    // Goes in as the room in `value` and comes back as the bytes stored: a longer value makes the
    // query fail, and a shorter one fails the size test below.
    DWORD size = sizeof(value);
    const bool read = QueryValue(root, path, name, type, reinterpret_cast<BYTE*>(&value), size) &&
                      type == REG_DWORD && size == sizeof(value);
    return read ? std::optional<DWORD>(value) : std::nullopt;
}

// The type of a value that is there, or none.
std::optional<DWORD> ValueType(HKEY root, const std::string& path, const char* name)
{
    DWORD type = 0;
    DWORD size = 0;
    // With no buffer the query reports only type and size, so a value of any length counts as
    // being there.
    return QueryValue(root, path, name, type, nullptr, size) ? std::optional<DWORD>(type) : std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Warns once per file, as ssh does, when others than its owner may read a private key.
void WarnOfOpenKey(const std::string& path)
{
    struct stat info{};
    // A path that cannot be examined, or is not a regular file, gets no warning. The mask 077
    // covers the permission bits of group and others: 0640 warns, 0600 does not.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 077) == 0)
        return;
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard lock(mutex);
    // insert tells whether the path is new. The set is shared by all threads, hence the mutex,
    // which also stays held while the warning is written.
    if (!warned.insert(path).second)
        return;
    char modo[8];
    std::snprintf(modo, sizeof modo, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    const std::string aviso = "aviso: a chave privada " + path + " pode ser lida por outros usuários (modo " + modo +
                              "); deixe-a só para o dono: chmod 600 " + path + "\n";
    std::fputs(qk::platform::Latin1ToUtf8(aviso).c_str(), stderr);
}

std::string Lower(std::string text)
{
    // tolower is defined only for EOF and the values of unsigned char, so a Latin-1 letter held as
    // a negative char has to be converted first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}   // namespace

// Goes from the class's key to the key of its AppID. Without an AppID only the local server can be
// filled in, and the other members keep their defaults.
ClassServerInfo ReadClassServerInfo(const CLSID& clsid)
{
    ClassServerInfo info;
    const std::string classKey = "CLSID\\" + qk::GuidToString(clsid);
    info.localServer = ReadString(HKEY_CLASSES_ROOT, classKey + "\\LocalServer32", "").value_or("");
    const std::string appId = ReadString(HKEY_CLASSES_ROOT, classKey, "AppID").value_or("");
    if (!appId.empty()) {
        const std::string appKey = "AppID\\" + appId;
        info.remoteServerName = ReadString(HKEY_CLASSES_ROOT, appKey, "RemoteServerName").value_or("");
        // The range is tested before narrowing to 16 bits: 65616 would otherwise turn into port
        // 80. A port out of range counts as none.
        if (const auto port = ReadDword(HKEY_CLASSES_ROOT, appKey, "TcpPort"); port && *port > 0 && *port < 65536)
            info.tcpPort = static_cast<std::uint16_t>(*port);
        info.idleSeconds = ReadDword(HKEY_CLASSES_ROOT, appKey, "IdleTime");
    }
    return info;
}

// All or nothing: one missing path, unreadable file or empty file gives none. Whether the texts
// really are PEM is not tested here but in TlsContentProblem.
std::optional<transport::TlsSettings> ReadTlsSettings()
{
    const auto ca = ReadString(HKEY_LOCAL_MACHINE, kTransportKey, "CACertificate");
    const auto certificate = ReadString(HKEY_LOCAL_MACHINE, kTransportKey, "Certificate");
    const auto key = ReadString(HKEY_LOCAL_MACHINE, kTransportKey, "PrivateKey");
    if (!ca || !certificate || !key)
        return std::nullopt;
    // Comes before the files are read, so an open key is reported even when one of the files then
    // turns out to be unusable.
    WarnOfOpenKey(*key);
    transport::TlsSettings tls;
    auto caText = ReadWholeFile(*ca);
    auto certificateText = ReadWholeFile(*certificate);
    auto keyText = ReadWholeFile(*key);
    if (!caText || !certificateText || !keyText || caText->empty() || certificateText->empty() || keyText->empty())
        return std::nullopt;
    tls.caCertificate = std::move(*caText);
    tls.certificate = std::move(*certificateText);
    tls.privateKey = std::move(*keyText);
    return tls;
}

std::string TlsSettingsProblem()
{
    static constexpr const char* kValues[] = {"CACertificate", "Certificate", "PrivateKey"};
    // The first problem found ends the check, in the order of kValues, so a user with several
    // faults sees them one at a time.
    for (const char* name : kValues) {
        const auto path = ReadString(HKEY_LOCAL_MACHINE, kTransportKey, name);
        if (!path || path->empty())
            return std::string("falta o valor ") + name + " em HKEY_LOCAL_MACHINE\\" + kTransportKey +
                   " (nenhum certificado configurado)";
        // Tested before opening because a directory can be opened for reading on POSIX systems,
        // and the later tests would then misreport it. With the error_code form a failed test
        // gives false instead of throwing, and the open below finds the cause.
        std::error_code erro;
        if (std::filesystem::is_directory(*path, erro))
            return std::string("o caminho ") + *path + " (" + name + ") é uma pasta, não um arquivo PEM";
        std::ifstream in(*path, std::ios::binary);
        if (!in)
            return std::string("o arquivo ") + *path + " (" + name + ") não pôde ser lido: " + std::strerror(errno);
        // peek looks at the first byte without consuming it; end of file at this point means there
        // is no content, which ReadTlsSettings refuses too.
        if (in.peek() == std::ifstream::traits_type::eof())
            return std::string("o arquivo ") + *path + " (" + name + ") está vazio";
    }
    return {};
}

std::string TlsContentProblem()
{
    const auto tls = ReadTlsSettings();
    // When the files give no settings the explanation belongs to TlsSettingsProblem, so an empty
    // result here does not by itself mean that the files can be used: call that one first.
    if (!tls)
        return {};
    // TlsSettings holds the files' texts and not their paths, so the path is read again for the
    // message.
    const auto path = [](const char* name) {
        return ReadString(HKEY_LOCAL_MACHINE, kTransportKey, name).value_or("") + " (" + name + ")";
    };
    switch (transport::CheckTls(*tls)) {
    case transport::TlsFault::Authority:
        return "o arquivo " + path("CACertificate") + " não contém um certificado PEM da autoridade";
    case transport::TlsFault::Certificate:
        return "o arquivo " + path("Certificate") + " não contém um certificado PEM";
    case transport::TlsFault::PrivateKey:
        return "o arquivo " + path("PrivateKey") +
               " não contém uma chave privada PEM que possa ser lida sem senha";
    case transport::TlsFault::KeyMismatch:
        return "a chave privada " + path("PrivateKey") + " não corresponde ao certificado " + path("Certificate") +
               ": as duas precisam ser do mesmo par";
    case transport::TlsFault::None:
        break;
    }
    return {};
}

std::optional<std::string> ReadListenAddress()
{
    // The type is asked for first because ReadString gives none both for an absent value and for
    // one that is not text. The caller has to tell them apart: absent becomes an empty string,
    // which means every interface, while another type becomes nullopt, which means do not listen.
    const auto type = ValueType(HKEY_LOCAL_MACHINE, kTransportKey, "ListenAddress");
    if (!type)
        return std::string();
    if (*type != REG_SZ && *type != REG_EXPAND_SZ)
        return std::nullopt;
    return ReadString(HKEY_LOCAL_MACHINE, kTransportKey, "ListenAddress").value_or("");
}

namespace {

// A value's type as the registry's tools name it.
std::string TypeName(DWORD type)
{
    switch (type) {
    case REG_SZ:
        return "REG_SZ";
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case REG_DWORD:
        return "REG_DWORD";
    case REG_BINARY:
        return "REG_BINARY";
    default:
        return "do tipo " + std::to_string(type);
    }
}

// The limits, and in `notes` (when given) each value not used as it is: one of another type
// than REG_DWORD, ignored, and a MaxThreads below the fewest threads the server runs with,
// raised; each names the value and what the server uses.
transport::RemoteLimits ReadRemoteLimits(std::vector<std::string>* notes)
{
    // Starts with the defaults. The lambda below takes each member by reference and writes it only
    // for a number above 0, so a skipped value keeps its default, and the note on a value of the
    // wrong type can quote that default as the one in use. A 0 is passed over without a note.
    transport::RemoteLimits limits;
    const std::string where = std::string(" em HKEY_LOCAL_MACHINE\\") + kTransportKey;
    const auto read = [&](const char* name, std::uint32_t& value) {
        if (const auto dword = ReadDword(HKEY_LOCAL_MACHINE, kTransportKey, name)) {
            if (*dword > 0)
                value = *dword;
        } else if (const auto type = ValueType(HKEY_LOCAL_MACHINE, kTransportKey, name); type && notes) {
            notes->push_back(std::string("o valor ") + name + where + " é " + TypeName(*type) +
                             ", não um número (REG_DWORD): foi ignorado, e o servidor usa " + std::to_string(value));
        }
    };
    read("MaxStreamsPerConnection", limits.maxStreamsPerConnection);
    read("MaxSessionsPerClient", limits.maxSessionsPerClient);
    read("SessionIdleTime", limits.sessionIdleSeconds);
    read("MaxThreads", limits.maxThreads);
    read("MemoryQuotaMB", limits.memoryQuotaMb);
    read("ConnectionIdleTime", limits.connectionIdleSeconds);
    read("KeepaliveTime", limits.keepaliveSeconds);
    read("KeepaliveTimeout", limits.keepaliveTimeoutSeconds);
    read("MinPingInterval", limits.minPingIntervalSeconds);
    read("MaxPingStrikes", limits.maxPingStrikes);
    read("HandshakeTimeout", limits.handshakeTimeoutSeconds);
    // Runs after the reads, so it applies to whatever value ended up in the member. The note is
    // built before the assignment because it quotes the configured number: a MaxThreads of 3 is
    // reported as 3 and then raised.
    if (limits.maxThreads < transport::kFewestRemoteThreads) {
        if (notes)
            notes->push_back("o valor MaxThreads" + where + " é " + std::to_string(limits.maxThreads) +
                             ", menos que as " + std::to_string(transport::kFewestRemoteThreads) +
                             " threads de que o servidor precisa (duas esperam as chamadas, as outras servem as "
                             "sessões): o servidor usa " + std::to_string(transport::kFewestRemoteThreads));
        limits.maxThreads = transport::kFewestRemoteThreads;
    }
    return limits;
}

}   // namespace

transport::RemoteLimits ReadRemoteLimits()
{
    return ReadRemoteLimits(nullptr);
}

std::vector<std::string> RemoteLimitsNotes()
{
    std::vector<std::string> notes;
    // Called for the notes alone and the limits are dropped; sharing the reading code keeps the
    // notes in step with what the server uses.
    ReadRemoteLimits(&notes);
    return notes;
}

std::string ListenAddressProblem()
{
    // Accepts the same types as ReadListenAddress. Change both tests together, or an address could
    // be refused with no explanation.
    const auto type = ValueType(HKEY_LOCAL_MACHINE, kTransportKey, "ListenAddress");
    if (!type || *type == REG_SZ || *type == REG_EXPAND_SZ)
        return {};
    return std::string("o valor ListenAddress em HKEY_LOCAL_MACHINE\\") + kTransportKey + " é " + TypeName(*type) +
           ", não um texto com o endereço: grave-o como texto (REG_SZ), como \"127.0.0.2\", ou apague-o para "
           "escutar todas as interfaces";
}

std::vector<std::string> SplitServerCommand(const std::string& command)
{
    std::vector<std::string> words;
    // Leading spaces are skipped; an empty or blank command gives no words, so callers must check
    // before taking the first one as the program.
    std::size_t pos = command.find_first_not_of(' ');
    if (pos == std::string::npos)
        return words;
    std::string rest;
    if (command[pos] == '"') {
        // `"/opt/my srv/s" -x -y` gives /opt/my srv/s, -x and -y. When the closing quote is
        // missing, everything after the opening one is the program and there are no arguments.
        const std::size_t close = command.find('"', pos + 1);
        words.push_back(command.substr(pos + 1, close == std::string::npos ? std::string::npos : close - pos - 1));
        rest = close == std::string::npos ? "" : command.substr(close + 1);
    } else {
        // The unquoted value is looked up on disk as a whole, so /opt/my srv/s stays one word if
        // that file exists and otherwise becomes /opt/my with the argument srv/s. The result thus
        // depends on the files present at the time of the call.
        struct stat info{};
        const std::string whole = command.substr(pos);
        if (::stat(whole.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            words.push_back(whole);
        } else {
            const std::size_t space = command.find(' ', pos);
            words.push_back(command.substr(pos, space == std::string::npos ? std::string::npos : space - pos));
            rest = space == std::string::npos ? "" : command.substr(space);
        }
    }
    // Extraction skips runs of whitespace, so no empty argument arises. Quotes have no meaning
    // here: "a b" becomes two words, each keeping its quote.
    std::istringstream arguments(rest);
    for (std::string word; arguments >> word;)
        words.push_back(word);
    return words;
}

bool IsLocalMachine(const std::string& name)
{
    std::string bare = name;
    // Windows-style names such as \\HOST lose their leading backslashes before the comparison; a
    // name made only of backslashes becomes empty and so counts as local.
    while (bare.size() >= 1 && bare.front() == '\\')
        bare.erase(0, 1);
    bare = Lower(bare);
    if (bare.empty() || bare == "." || bare == "localhost" || bare == "127.0.0.1" || bare == "::1")
        return true;
    // The buffer is zeroed and its last byte withheld from gethostname, so the name is terminated
    // even if it was truncated. If the call fails, the name counts as another machine.
    char host[256] = {};
    return ::gethostname(host, sizeof(host) - 1) == 0 && bare == Lower(host);
}

void SplitMachineName(const std::string& name, std::string& host, std::optional<std::uint16_t>& port)
{
    // The uncut name without a port is the answer for malformed input, so it is set first and the
    // early returns can simply leave. The host and port are replaced together at the end, once the
    // port has passed its checks.
    host = name;
    port.reset();
    std::string bare;
    std::string rest;
    // "[::1]" gives the host "::1" and no port; "[::1]:8080" goes on with the rest ":8080". With
    // no closing bracket the name stays whole.
    if (name.starts_with('[')) {
        const std::size_t close = name.find(']');
        if (close == std::string::npos)
            return;
        bare = name.substr(1, close - 1);
        rest = name.substr(close + 1);
        if (rest.empty()) {
            host = bare;
            return;
        }
    } else {
        const std::size_t colon = name.find(':');
        // None, or more than one: an IPv6 address.
        if (colon == std::string::npos || name.find(':', colon + 1) != std::string::npos)
            return;
        bare = name.substr(0, colon);
        rest = name.substr(colon);
    }
    // The rest must be a colon and one to five digits. This also keeps stoul from throwing, as its
    // input is never empty and at most 99999. "host:" and "host:80a" stop here, "host:70000" at
    // the range test below, and "host:0080" gives port 80.
    if (rest.size() < 2 || rest.size() > 6 || rest[0] != ':' ||
        rest.find_first_not_of("0123456789", 1) != std::string::npos)
        return;
    const unsigned long value = std::stoul(rest.substr(1));
    if (value == 0 || value > 65535)
        return;
    host = bare;
    port = static_cast<std::uint16_t>(value);
}

}   // namespace qk::com
