// The field pairs between the party record (`RegistroZEZU`) and the records of the ZEZU server
// and of the chart: where each field lies in both, how wide it is in each, and how its value
// passes. CQKCFRT reads a party through these tables and writes it back through the same
// ones, so the two directions cannot disagree on a field. Internal to CQKCFRT.
#pragma once

#include "idl/suite/RegistrosConta.h"
#include "framework/QKCFRTRegistro.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qk::cfrt {

// How a field's value passes between the two records.
enum class Trato : std::uint8_t {
    Copia,        // the bytes as they are (both fields of one width)
    Texto,        // read: at most `limite` characters, the rest of the party record's field
                  // zeroed (no terminator when they fill it); write: the text cut to the
                  // server's field and zero-padded to it
    Dia,          // a 16-bit compact day number of the server, a 32-bit day in the party
                  // record (0 outside the compact range)
    Centesimos,   // a 16-bit count of hundredths of the server, currency in the party record
};

// Which directions take a field.
enum class Sentido : std::uint8_t {
    Ambos,
    SoLeitura,    // read into the party record; the writer sets the server's field itself
};

struct Campo {
    std::uint16_t registro;          // offset in the party record
    std::uint16_t larguraRegistro;   // width of the party record's field
    std::uint16_t servidor;          // offset in the server's record
    std::uint16_t larguraServidor;   // width of the server's field
    Trato trato = Trato::Copia;
    std::uint16_t limite = 0;        // texts: characters the reader takes at most
    Sentido sentido = Sentido::Ambos;
};

constexpr Campo Copia(std::uint16_t registro, std::uint16_t largura, std::uint16_t servidor)
{
    return {registro, largura, servidor, largura, Trato::Copia};
}

// A text kept terminated in the party record: read cut to the field less one.
constexpr Campo Texto(std::uint16_t registro, std::uint16_t larguraRegistro, std::uint16_t servidor,
                      std::uint16_t larguraServidor)
{
    return {registro, larguraRegistro, servidor, larguraServidor, Trato::Texto,
            static_cast<std::uint16_t>(larguraRegistro - 1)};
}
constexpr Campo Texto(std::uint16_t registro, std::uint16_t largura, std::uint16_t servidor)
{
    return Texto(registro, largura, servidor, largura);
}

// A text that may fill the party record's field, with no terminator then.
constexpr Campo TextoCheio(std::uint16_t registro, std::uint16_t largura, std::uint16_t servidor)
{
    return {registro, largura, servidor, largura, Trato::Texto, largura};
}

constexpr Campo Dia(std::uint16_t registro, std::uint16_t servidor)
{
    return {registro, 4, servidor, 2, Trato::Dia};
}

constexpr Campo Centesimos(std::uint16_t registro, std::uint16_t servidor)
{
    return {registro, 8, servidor, 2, Trato::Centesimos};
}

constexpr Campo SoLeitura(Campo campo)
{
    campo.sentido = Sentido::SoLeitura;
    return campo;
}

// The text of a fixed field that may lack its terminator.
inline std::string TextoDoCampo(const char* campo, std::size_t largura)
{
    return std::string(campo, ::strnlen(campo, largura));
}

template <std::size_t N>
std::string TextoDoCampo(const char (&campo)[N])
{
    return TextoDoCampo(campo, N);
}

// A text into a field of `largura` bytes: cut to the field, the rest zeroed.
inline void PoeTexto(char* campo, std::size_t largura, std::string_view texto)
{
    const std::size_t n = std::min(texto.size(), largura);
    std::memcpy(campo, texto.data(), n);
    std::memset(campo + n, 0, largura - n);
}

// Every field lies inside the party record and the server's record, and its widths agree
// with its kind.
template <std::size_t N>
constexpr bool CamposCabem(const Campo (&campos)[N], std::size_t tamanhoServidor)
{
    for (const Campo& campo : campos) {
        if (campo.registro + campo.larguraRegistro > sizeof(RegistroZEZU))
            return false;
        if (campo.larguraServidor == 0 || campo.servidor + campo.larguraServidor > tamanhoServidor)
            return false;
        switch (campo.trato) {
        case Trato::Copia:
            if (campo.larguraServidor != campo.larguraRegistro)
                return false;
            break;
        case Trato::Texto:
            if (campo.limite == 0 || campo.limite > campo.larguraRegistro)
                return false;
            break;
        case Trato::Dia:
            if (campo.larguraRegistro != 4 || campo.larguraServidor != 2)
                return false;
            break;
        case Trato::Centesimos:
            if (campo.larguraRegistro != 8 || campo.larguraServidor != 2)
                return false;
            break;
        }
    }
    return true;
}

// ---- The chart's account (chart mode) --------------------------------------------------------
// Read only: the writer fills the account by its own rules.
inline constexpr Campo kConta[] = {
    Copia(96, 4, 0),     Copia(92, 4, 8),      Copia(1036, 32, 14), Copia(984, 52, 58),  Copia(1184, 20, 112),
    Copia(1068, 32, 132), Copia(1300, 10, 132), Copia(1335, 1, 110), Copia(1336, 1, 111),
};
static_assert(CamposCabem(kConta, sizeof(RegContaPlano)));

// ---- The main record -------------------------------------------------------------------------
// Read in both modes; written back whole with the three tables after it.
inline constexpr Campo kPrincipal[] = {
    Copia(32, 16, 0), Copia(48, 16, 32), Copia(72, 4, 48), Copia(80, 12, 108), Copia(108, 40, 60),
    Copia(148, 4, 204), Copia(152, 2, 214), Copia(154, 4, 208), Copia(158, 4, 144), Copia(162, 4, 140),
    Copia(166, 4, 176), Copia(170, 2, 182), Copia(172, 2, 180), Copia(174, 4, 136), Copia(178, 6, 218),
    Copia(184, 2, 1312), Copia(190, 8, 160), Copia(198, 6, 190), Copia(204, 8, 168), Copia(212, 2, 212),
    Copia(214, 2, 224), Copia(216, 1, 1301), TextoCheio(217, 6, 1304), Copia(223, 1, 1310), Copia(224, 1, 1326),
    Copia(226, 2, 226), TextoCheio(228, 252, 228), Texto(480, 252, 480), Texto(732, 66, 732),
    Texto(798, 62, 798), Texto(860, 62, 860), Texto(922, 62, 922),
    // The server keeps 30 bytes; the reader takes up to 31 characters (the field less one).
    Texto(1100, 32, 1036, 30),
    Copia(1132, 52, 1092), Texto(1204, 20, 1204), Texto(1224, 22, 1252), Texto(1246, 20, 1184),
    Texto(1284, 16, 1224), Copia(1328, 2, 1276), Copia(1337, 2, 1296), Copia(1339, 3, 1278),
    Copia(1342, 2, 1294), Copia(1346, 1, 1281), Copia(1348, 1, 1298), Copia(1350, 1, 1299),
    Copia(1352, 1, 1300), Copia(1353, 1, 1303), Copia(3069, 1, 1285), Copia(3448, 16, 16),
    Copia(3464, 4, 186), Copia(3468, 8, 148), Copia(3476, 2, 184), Texto(3478, 20, 1144),
    Texto(3498, 26, 1066), Copia(3524, 1, 1283), Copia(3525, 1, 1302), Copia(3526, 1, 1284),
    Copia(3534, 4, 132),
};
static_assert(CamposCabem(kPrincipal, sizeof(RegZEZUPrincipal)));

// The main record's fields that the reader takes only in registry mode (in chart mode it has
// them from the account); the writer puts them back in both modes.
inline constexpr Campo kPrincipalCadastro[] = {
    Texto(984, 52, 984), Texto(1184, 20, 1164), Copia(1300, 10, 1240), Copia(1335, 2, 1286),
};
static_assert(CamposCabem(kPrincipalCadastro, sizeof(RegZEZUPrincipal)));

// The main record's hundredths (read after the taxes).
inline constexpr Campo kCentesimos[] = {
    Centesimos(0, 196), Centesimos(8, 198), Centesimos(16, 200), Centesimos(24, 202), Centesimos(64, 216),
};
static_assert(CamposCabem(kCentesimos, sizeof(RegZEZUPrincipal)));

// The main record's closing fields (read last of all).
inline constexpr Campo kFechamento[] = {Copia(3538, 12, 1314), Copia(100, 4, 56), Copia(104, 4, 52)};
static_assert(CamposCabem(kFechamento, sizeof(RegZEZUPrincipal)));

// ---- The taxes -------------------------------------------------------------------------------
// Read only: the writer hands the taxes to the server as the arguments of its own call.
inline constexpr Campo kTaxas[] = {
    Centesimos(3408, 0), Centesimos(3416, 2), Centesimos(3424, 4), Centesimos(3432, 6), Centesimos(3440, 8),
    Texto(1312, 8, 10),
};
static_assert(CamposCabem(kTaxas, sizeof(RegZEZUTaxas)));

// ---- The person records ----------------------------------------------------------------------
inline constexpr Campo kPessoaFisica[] = {
    Texto(1266, 18, 430), Copia(1586, 32, 0), Copia(1618, 8, 36), Copia(1626, 2, 48), Copia(1628, 4, 44),
    Texto(1632, 102, 50), Texto(1734, 52, 152), Texto(1786, 52, 204), Texto(1838, 42, 256),
    Texto(1880, 42, 298), Texto(1922, 42, 340), Copia(1964, 30, 382), Copia(2042, 16, 448),
    Texto(2060, 18, 412), Texto(2078, 14, 464), Texto(2092, 14, 478), Copia(2106, 10, 492),
    Copia(2118, 6, 502), Texto(2126, 4, 508), Texto(2130, 4, 512), Copia(2134, 1, 519), Copia(2136, 2, 516),
};
static_assert(CamposCabem(kPessoaFisica, sizeof(RegZEZUPessoaFisica)));

inline constexpr Campo kPessoaRelacionada[] = {
    Copia(2138, 8, 0), Dia(2146, 8), Copia(2150, 2, 158), Dia(2152, 160), Dia(2156, 162),
    TextoCheio(2160, 52, 164), TextoCheio(2212, 52, 216), TextoCheio(2264, 42, 268), TextoCheio(2306, 42, 310),
    TextoCheio(2348, 42, 352), Copia(2390, 40, 10), Copia(2432, 40, 50), Copia(2474, 30, 106),
    Copia(2506, 16, 90), TextoCheio(2540, 14, 394), Copia(2554, 10, 136), Copia(2566, 6, 146),
    TextoCheio(2574, 4, 408), TextoCheio(2578, 4, 412), Copia(2582, 2, 416),
};
static_assert(CamposCabem(kPessoaRelacionada, sizeof(RegZEZUPessoaRelacionada)));

inline constexpr Campo kPessoaJuridica[] = {
    Copia(1324, 1, 214), Copia(1354, 8, 82), Dia(1362, 90), Dia(1366, 92), Dia(1370, 218), Copia(1374, 20, 32),
    Copia(1396, 20, 52), TextoCheio(1418, 20, 94), Copia(1438, 16, 0), Copia(1456, 16, 16),
    TextoCheio(1474, 14, 114), TextoCheio(1488, 14, 128), TextoCheio(1502, 14, 190), Copia(1516, 10, 72),
    TextoCheio(1528, 12, 142), TextoCheio(1540, 12, 154), TextoCheio(1552, 12, 166), TextoCheio(1564, 12, 178),
    TextoCheio(1576, 6, 204), Copia(1582, 2, 211), Copia(1584, 2, 215), Copia(2135, 1, 213),
};
static_assert(CamposCabem(kPessoaJuridica, sizeof(RegZEZUPessoaJuridica)));

// ---- The complement and the records 23 and 29 ------------------------------------------------
inline constexpr Campo kComplemento[] = {
    Copia(2588, 4, 8), Copia(2592, 4, 16), Copia(2596, 4, 32),
    // Written back only under the writing option, by the writer itself.
    SoLeitura(Copia(2600, 4, 0)),
    Dia(2604, 48), Copia(2608, 2, 50), Copia(2610, 42, 56), Copia(2652, 42, 278), Copia(2694, 42, 352),
    TextoCheio(2736, 42, 417), Copia(2778, 32, 320), Copia(2810, 32, 196), Copia(2862, 32, 164),
    Copia(2894, 22, 98), Copia(2938, 22, 142), Copia(2978, 10, 228), Copia(2990, 10, 244), Copia(3002, 12, 260),
    TextoCheio(3014, 10, 405), TextoCheio(3024, 10, 459), Copia(3034, 6, 238), Copia(3042, 6, 254),
    Copia(3050, 6, 272), Copia(3058, 4, 398), Copia(3065, 1, 403), Copia(3070, 1, 471), Copia(3550, 4, 36),
};
static_assert(CamposCabem(kComplemento, sizeof(RegZEZUComplemento)));

inline constexpr Campo kRegistro23[] = {
    Copia(1344, 2, 32), Copia(3324, 8, 0), Centesimos(3332, 24), Copia(3340, 4, 16), Copia(3344, 8, 8),
    Copia(3352, 4, 20), Copia(3363, 1, 31),
};
static_assert(CamposCabem(kRegistro23, sizeof(RegZEZU23)));

inline constexpr Campo kRegistro29[] = {
    Copia(3364, 2, 0), Copia(3366, 16, 2), Copia(3384, 10, 26), Copia(3396, 4, 18), Copia(3402, 4, 22),
};
static_assert(CamposCabem(kRegistro29, sizeof(RegZEZU29)));

}   // namespace qk::cfrt
