#include "framework/SysUtil.h"

#include "framework/QKCurrencyEx.h"
#include "platform/win/Guid.h"

#include <array>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <set>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// ---- Identity texts -------------------------------------------------------------------

std::string QKGetStringFromCLSID(REFCLSID clsid) { return qk::GuidToString(clsid); }

namespace {

constexpr std::size_t kNomeMaquina = 256;
constexpr std::size_t kNomeUsuario = 260;
constexpr const char* kSeparadorEnderecos = "  ,  ";

// The host's IPv4 addresses in the order the resolver gives them, each once.
std::vector<std::array<unsigned char, 4>> EnderecosDe(const char* host)
{
    addrinfo dicas{};
    dicas.ai_family = AF_INET;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    std::vector<std::array<unsigned char, 4>> enderecos;
    if (getaddrinfo(host, nullptr, &dicas, &lista) != 0)
        return enderecos;
    std::set<std::array<unsigned char, 4>> vistos;
    for (const addrinfo* item = lista; item; item = item->ai_next) {
        if (item->ai_family != AF_INET || !item->ai_addr)
            continue;
        std::array<unsigned char, 4> bytes{};
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in*>(item->ai_addr)->sin_addr, bytes.size());
        if (vistos.insert(bytes).second)
            enderecos.push_back(bytes);
    }
    freeaddrinfo(lista);
    return enderecos;
}

}   // namespace

std::string QKGetHostAddresses(std::string* hostName)
{
    std::array<char, kNomeMaquina> nome{};
    if (gethostname(nome.data(), nome.size() - 1) != 0)
        return {};
    if (hostName)
        *hostName = nome.data();
    std::string texto;
    for (const auto& bytes : EnderecosDe(nome.data())) {
        if (!texto.empty())
            texto += kSeparadorEnderecos;
        texto += std::to_string(bytes[0]) + '.' + std::to_string(bytes[1]) + '.' + std::to_string(bytes[2]) + '.' +
                 std::to_string(bytes[3]);
    }
    return texto;
}

std::string QKGetUserName()
{
    long tamanho = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> area(tamanho > 0 ? static_cast<std::size_t>(tamanho) : 16384);
    passwd registro{};
    passwd* achado = nullptr;
    if (getpwuid_r(geteuid(), &registro, area.data(), area.size(), &achado) != 0 || !achado || !achado->pw_name)
        return {};
    return std::string(achado->pw_name, ::strnlen(achado->pw_name, kNomeUsuario - 1));
}

std::string QKNewGuidText()
{
    // A random GUID (version 4, variant 1), as the system makes them.
    std::random_device fonte;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t valor = fonte();
        std::memcpy(bytes.data() + i, &valor, 4);
    }
    GUID guid{};
    std::memcpy(&guid.Data1, bytes.data(), 4);
    std::memcpy(&guid.Data2, bytes.data() + 4, 2);
    std::memcpy(&guid.Data3, bytes.data() + 6, 2);
    std::memcpy(guid.Data4, bytes.data() + 8, 8);
    guid.Data3 = static_cast<std::uint16_t>((guid.Data3 & 0x0FFF) | 0x4000);
    guid.Data4[0] = static_cast<std::uint8_t>((guid.Data4[0] & 0x3F) | 0x80);
    const std::string texto = qk::GuidToString(guid);
    return texto.substr(1, texto.size() - 2);
}

int QKPointsToHeight(HDC hdc, int pointSize)
{
    return -MulDiv(pointSize, GetDeviceCaps(hdc, LOGPIXELSY), 72);
}

// ---- Typed numeric text ---------------------------------------------------------------

namespace {

// The automaton: next state by character class (digit, '.', sign, other), and whether the
// state accepts. States 2 to 5 count the digits of the first group (5: four or more, no
// separator may follow); 6 to 9 the three digits of a group after a '.'; 10 rejects for good.
struct EstadoNumero {
    int proximo[4];
    bool aceita;
};

constexpr EstadoNumero kAutomato[] = {
    {{2, 10, 1, 10}, false},    // 0: start
    {{2, 10, 10, 10}, false},   // 1: after the sign
    {{3, 6, 10, 10}, true},     // 2: one digit
    {{4, 6, 10, 10}, true},     // 3: two digits
    {{5, 6, 10, 10}, true},     // 4: three digits
    {{5, 10, 10, 10}, true},    // 5: four or more
    {{7, 10, 10, 10}, false},   // 6: after a '.'
    {{8, 10, 10, 10}, false},   // 7
    {{9, 10, 10, 10}, false},   // 8
    {{10, 6, 10, 10}, true},    // 9: a whole group
    {{10, 10, 10, 10}, false},  // 10: rejected
};
constexpr int kEstadoInicial = 0;
constexpr int kEstadoDecimais = 4;   // the decimals: any run of digits

int Percorre(int estado, std::string_view texto)
{
    for (const char c : texto)
        estado = kAutomato[estado].proximo[QKNumberCharClass(c)];
    return estado;
}

bool EmBranco(std::string_view texto)
{
    return texto.find_first_not_of(' ') == std::string_view::npos;
}

}   // namespace

int QKNumberCharClass(char c)
{
    if (c >= '0' && c <= '9')
        return 0;
    if (c == '.')
        return 1;
    if (c == '+' || c == '-')
        return 2;
    return 3;
}

BOOL QKIsNumericText(LPCSTR text)
{
    const std::string_view texto = text ? text : "";
    if (EmBranco(texto))
        return TRUE;
    const std::size_t separador = texto.find_last_of(",.");
    // A separator at the very start belongs to the integer part (which it then spoils).
    const std::string_view inteira =
        separador != std::string_view::npos && separador > 0 ? texto.substr(0, separador) : texto;
    if (!kAutomato[Percorre(kEstadoInicial, inteira)].aceita)
        return FALSE;
    if (separador == std::string_view::npos)
        return TRUE;
    if (separador == texto.size() - 1)
        return FALSE;
    return kAutomato[Percorre(kEstadoDecimais, texto.substr(separador + 1))].aceita ? TRUE : FALSE;
}

// ---- Weight units ---------------------------------------------------------------------

namespace {

CY Cy(std::int64_t decimilesimos)
{
    CY valor{};
    valor.int64 = decimilesimos;
    return valor;
}

struct UnidadePeso {
    CY paraMiligramas;   // the unit's size in milligrams
    CY multiplicador;    // from milligrams: multiply by this ...
    CY divisor;          // ... and divide by this
};

UnidadePeso Unidade(int unidade)
{
    switch (unidade) {
    case QKPESO_DECIGRAMA:
        return {Cy(100'0000), Cy(1'0000), Cy(100'0000)};
    case QKPESO_CENTIGRAMA:
        return {Cy(10'0000), Cy(1'0000), Cy(10'0000)};
    case QKPESO_MILIGRAMA:
        return {Cy(1'0000), Cy(1'0000), Cy(1'0000)};
    case QKPESO_GRAMA:
        return {Cy(1000'0000), Cy(1'0000), Cy(1000'0000)};
    case QKPESO_LIBRA:
        return {Cy(453592'3700), Cy(2'2046), Cy(1000000'0000)};
    default:
        return {Cy(1000000'0000), Cy(1'0000), Cy(1000000'0000)};
    }
}

}   // namespace

CY QKConvertWeight(CY value, int from, int to)
{
    const UnidadePeso origem = Unidade(from);
    const UnidadePeso destino = Unidade(to);
    CQKCurrencyEx valor(value);
    valor.DefineQuatroCasas();
    valor *= origem.paraMiligramas;
    valor *= destino.multiplicador;
    valor /= destino.divisor;
    return valor.Cy();
}
