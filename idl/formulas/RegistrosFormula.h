// Records of the formula store: the record of IZTCPFormulas as the type library fixes it,
// and the stored record of "CPFormul.dat", byte for byte. Both are packed; the stored
// record is little-endian on disk and in memory alike.
//
// Between the two, a formula's decimals and launch type travel in the stored flags word:
//   bit 0       deleted
//   bits 1-3    decimals 0, 2, 4 (one of them; none for any other value, which reads back 2)
//   bits 7-14   tplanc, of which only bits 0-3 and 7 are read back (mask 0x8F)
#pragma once

#include "platform/win/WinTypes.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

static_assert(std::endian::native == std::endian::little,
              "the formula records are stored as their little-endian memory image");

#pragma pack(push, 1)

// A formula as clients see it (IZTCPFormulas).
struct LEE_ZTEFFORMULA {
    std::uint16_t codfor;   // formula code (the key)
    std::uint16_t ndecim;   // decimals of the result: 0, 2 or 4
    std::uint8_t tpform;    // kind: 0 arithmetic, 1 condition, 2 identifier sum
    std::uint8_t tpresu;    // result of a condition: 0 double, 1 32-bit number, 2 character,
                            // 3 text, 4 day number, 5 month number
    std::uint8_t idcamp;    // carried, not interpreted
    std::uint8_t escopo;    // carried, not interpreted
    std::uint8_t tplanc;    // carried; only bits 0-3 and 7 survive storage
    char descri[41];        // description, at most 40 characters
    char formul[250];       // formula text, at most 249 characters
    char formu1[250];       // not stored; zero in records of a selection
};
static_assert(sizeof(LEE_ZTEFFORMULA) == 550);
static_assert(offsetof(LEE_ZTEFFORMULA, codfor) == 0);
static_assert(offsetof(LEE_ZTEFFORMULA, ndecim) == 2);
static_assert(offsetof(LEE_ZTEFFORMULA, tpform) == 4);
static_assert(offsetof(LEE_ZTEFFORMULA, tpresu) == 5);
static_assert(offsetof(LEE_ZTEFFORMULA, idcamp) == 6);
static_assert(offsetof(LEE_ZTEFFORMULA, escopo) == 7);
static_assert(offsetof(LEE_ZTEFFORMULA, tplanc) == 8);
static_assert(offsetof(LEE_ZTEFFORMULA, descri) == 9);
static_assert(offsetof(LEE_ZTEFFORMULA, formul) == 50);
static_assert(offsetof(LEE_ZTEFFORMULA, formu1) == 300);

// Search key of LerFormula and bounds of SelecionaRegistros.
struct LEE_ZTEFFORMULA_Pes1 {
    std::uint16_t codfor;
};
static_assert(sizeof(LEE_ZTEFFORMULA_Pes1) == 2);

// One formula in "CPFormul.dat". Note the order of the four bytes at 4-7, which differs
// from LEE_ZTEFFORMULA.
struct REG_CPFORMUL {
    std::uint16_t flags;    // deleted, decimals and tplanc (see above)
    std::uint16_t codfor;
    std::uint8_t tpform;
    std::uint8_t idcamp;
    std::uint8_t escopo;
    std::uint8_t tpresu;
    char descri[40];        // the client's 40 characters, without terminator
    std::uint32_t posdes;   // byte offset of the formula's text in "CPFormul.des"
    std::uint32_t reserva;  // zero
};
static_assert(sizeof(REG_CPFORMUL) == 56);
static_assert(offsetof(REG_CPFORMUL, flags) == 0);
static_assert(offsetof(REG_CPFORMUL, codfor) == 2);
static_assert(offsetof(REG_CPFORMUL, tpform) == 4);
static_assert(offsetof(REG_CPFORMUL, idcamp) == 5);
static_assert(offsetof(REG_CPFORMUL, escopo) == 6);
static_assert(offsetof(REG_CPFORMUL, tpresu) == 7);
static_assert(offsetof(REG_CPFORMUL, descri) == 8);
static_assert(offsetof(REG_CPFORMUL, posdes) == 48);
static_assert(offsetof(REG_CPFORMUL, reserva) == 52);

#pragma pack(pop)

constexpr std::uint16_t FORMULA_EXCLUIDA = 0x0001;
constexpr std::uint16_t FORMULA_DECIMAIS_0 = 0x0002;
constexpr std::uint16_t FORMULA_DECIMAIS_2 = 0x0004;
constexpr std::uint16_t FORMULA_DECIMAIS_4 = 0x0008;
constexpr int FORMULA_TPLANC_DESLOCAMENTO = 7;
constexpr std::uint8_t FORMULA_TPLANC_MASCARA = 0x8F;

// Longest formula text kept in memory and read from "CPFormul.des" (a 512-byte read).
constexpr std::size_t FORMULA_TEXTO_MAXIMO = 511;

// The flags word of a live record with these decimals and launch type.
std::uint16_t MontaFlagsFormula(std::uint16_t ndecim, std::uint8_t tplanc);
// Decimals of a flags word: 0, 4, or 2 when neither bit says otherwise.
std::uint16_t DecimaisFormula(std::uint16_t flags);
// Launch type of a flags word, as far as storage keeps it.
std::uint8_t TplancFormula(std::uint16_t flags);
inline bool FormulaExcluida(const REG_CPFORMUL& registro) { return (registro.flags & FORMULA_EXCLUIDA) != 0; }

// The stored record takes the client's record: code, the first 40 bytes of the description,
// the four kind bytes and the flags of a live record. The text offset is kept.
void EstruturaParaRegistro(const LEE_ZTEFFORMULA& estrutura, REG_CPFORMUL& registro);
// The formula text of the client's record: up to its NUL, at most 249 characters.
std::string TextoDaEstrutura(const LEE_ZTEFFORMULA& estrutura);
// The client's record from a stored record and its text: the 40 characters of the
// description with a NUL at 40, the decoded decimals and launch type, the text cut to 249
// characters. `formu1` is left as it is.
void RegistroParaEstrutura(const REG_CPFORMUL& registro, const std::string& texto, LEE_ZTEFFORMULA& estrutura);
