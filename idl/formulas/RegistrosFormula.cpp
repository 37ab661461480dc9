/*
 * Converts a formula between the client's record and the stored one, field by field because their
 * layouts differ. Towards storage, EstruturaParaRegistro packs decimals and launch type into the
 * flags word, while TextoDaEstrutura extracts the text separately. RegistroParaEstrutura takes
 * both back and unpacks the flags. No state is kept between calls.
 */
#include "idl/formulas/RegistrosFormula.h"

#include "platform/win/Records.h"

#include <algorithm>
#include <cstring>

std::uint16_t MontaFlagsFormula(std::uint16_t ndecim, std::uint8_t tplanc)
{
    // Eight bits shifted by 7 end at bit 14, clear of the deleted and decimals bits: 0x83 becomes
    // 0x4180.
    std::uint16_t flags = static_cast<std::uint16_t>(tplanc << FORMULA_TPLANC_DESLOCAMENTO);
    switch (ndecim) {
    case 0:
        flags |= FORMULA_DECIMAIS_0;
        break;
    case 2:
        flags |= FORMULA_DECIMAIS_2;
        break;
    case 4:
        flags |= FORMULA_DECIMAIS_4;
        break;
    default:
        break;   // no bit: reads back as 2
    }
    return flags;
}

std::uint16_t DecimaisFormula(std::uint16_t flags)
{
    // With several decimals bits set, 0 wins over 4.
    if (flags & FORMULA_DECIMAIS_0)
        return 0;
    if (flags & FORMULA_DECIMAIS_4)
        return 4;
    return 2;
}

std::uint8_t TplancFormula(std::uint16_t flags)
{
    // The mask drops bits 4-6, so a tplanc of 0x93 reads back as 0x83.
    return static_cast<std::uint8_t>((flags >> FORMULA_TPLANC_DESLOCAMENTO) & FORMULA_TPLANC_MASCARA);
}

void EstruturaParaRegistro(const LEE_ZTEFFORMULA& estrutura, REG_CPFORMUL& registro)
{
    // The whole word is replaced, which clears any deleted mark in registro.
    registro.flags = MontaFlagsFormula(estrutura.ndecim, estrutura.tplanc);
    registro.codfor = estrutura.codfor;
    registro.tpform = estrutura.tpform;
    registro.idcamp = estrutura.idcamp;
    registro.escopo = estrutura.escopo;
    registro.tpresu = estrutura.tpresu;
    std::memcpy(registro.descri, estrutura.descri, sizeof registro.descri);
}

std::string TextoDaEstrutura(const LEE_ZTEFFORMULA& estrutura)
{
    // A client may send the field full, without its NUL: the text ends at 249 characters.
    return std::string(estrutura.formul, qk::FixedTextLength(estrutura.formul, sizeof estrutura.formul - 1));
}

void RegistroParaEstrutura(const REG_CPFORMUL& registro, const std::string& texto, LEE_ZTEFFORMULA& estrutura)
{
    estrutura.codfor = registro.codfor;
    estrutura.ndecim = DecimaisFormula(registro.flags);
    estrutura.tpform = registro.tpform;
    estrutura.tpresu = registro.tpresu;
    estrutura.idcamp = registro.idcamp;
    estrutura.escopo = registro.escopo;
    estrutura.tplanc = TplancFormula(registro.flags);
    std::memcpy(estrutura.descri, registro.descri, sizeof registro.descri);
    estrutura.descri[sizeof registro.descri] = '\0';
    // One byte stays free for the NUL: a 511-character text loses its last 262 here.
    const std::size_t n = std::min(texto.size(), sizeof estrutura.formul - 1);
    std::memcpy(estrutura.formul, texto.data(), n);
    estrutura.formul[n] = '\0';
}
