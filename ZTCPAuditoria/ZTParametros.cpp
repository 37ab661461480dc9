/*
 * Turns command-line switches into fields. ParseParam takes one argument per call, chooses by its
 * first letter and then passes the argument on to the base class. The value of switch F goes to
 * SeparaTokens, which assigns its pieces by position. Texts are cut to their field's size, and
 * numbers go through Inteiro32.
 */
#include "ZTCPAuditoria/ZTParametros.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A text into a fixed field: cut to the field's width, the terminator kept.
template <std::size_t N>
void CopiaCortado(char (&campo)[N], const char* texto)
{
    // The N - 1 bound leaves at least one byte for the memset, which ends the text and wipes a
    // longer earlier value: "ABCDE" in a 4-byte field becomes "ABC".
    const std::size_t tamanho = ::strnlen(texto, N - 1);
    std::memcpy(campo, texto, tamanho);
    std::memset(campo + tamanho, 0, N - tamanho);
}

// The decimal value of a text as atol reads it (blanks, a sign, the leading digits; none
// gives 0), without its undefined overflow: past the range it stops at the range's end.
long long DecimalDe(const char* texto)
{
    errno = 0;
    return std::strtoll(texto, nullptr, 10);
}

std::int32_t Inteiro32(const char* texto)
{
    // Keeps the low 32 bits instead of saturating: "4294967297" gives 1, and a text above the
    // 64-bit range gives -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(DecimalDe(texto))));
}

}   // namespace

CZTParametros::CZTParametros()
    : m_sEmpresa{}, m_iUsuario(0), m_lSecao(0), m_cT(0), m_bR(0), m_bF(0), m_bM(0), m_bW(0), m_cG(0), m_cJ(0),
      m_iA(0), m_cP('n'), m_cH(0), m_hFNumero(0), m_sFTexto1{}, m_sFTexto4{}, m_sFTexto3{}, m_sFTexto2{},
      m_sFTexto5{}, m_cModo(0), m_sD{}
{
}

void CZTParametros::ParseParam(const char* param, BOOL flag, BOOL last)
{
    if (flag && param) {
        char texto[kMaximoParametro + 1];
        CopiaCortado(texto, param);
        // For an empty switch resto stays on the terminator, and no case matches.
        const char* resto = texto[0] ? texto + 1 : texto;
        switch (texto[0]) {
        case '#':
            // Only the first eight characters are compared, so a longer text with this start also
            // gives 'S'.
            m_cModo = std::strncmp(resto, "ZTEFCiap", 8) == 0 ? 'S' : 0;
            break;
        case 'A': m_iA = 1; break;
        case 'D': CopiaCortado(m_sD, resto); break;
        case 'E': CopiaCortado(m_sEmpresa, resto); break;
        case 'F':
            m_bF = 1;
            SeparaTokens(resto);
            break;
        case 'G': m_cG = 'G'; break;
        case 'H': m_cH = 's'; break;
        case 'J': m_cJ = 'J'; break;
        case 'L': m_lSecao = Inteiro32(resto); break;
        case 'M': m_bM = 1; break;
        case 'P': m_cP = 's'; break;
        case 'R': m_bR = 1; break;
        case 'T': m_cT = static_cast<BYTE>(Inteiro32(resto)); break;
        case 'U': m_iUsuario = Inteiro32(resto); break;
        case 'W': m_bW = 1; break;
        default: break;
        }
    }
    // The base class gets the original text, uncut, for switches handled above as well as for
    // other arguments.
    CCommandLineInfo::ParseParam(param, flag, last);
}

void CZTParametros::SeparaTokens(const char* texto)
{
    std::printf("%s\n\nTokens:\n", texto);
    // The tokens as strtok gives them: runs of '#' separate, empty tokens are skipped.
    const std::string todo(texto);
    std::size_t posicao = 0;
    int indice = 0;
    while (true) {
        // Skipping empty tokens shifts the later ones: "12##AB" puts 12 in m_hFNumero and AB in
        // m_sFTexto1. Fields without a token keep their earlier value.
        const std::size_t inicio = todo.find_first_not_of('#', posicao);
        if (inicio == std::string::npos)
            break;
        std::size_t fim = todo.find('#', inicio);
        if (fim == std::string::npos)
            fim = todo.size();
        const std::string token = todo.substr(inicio, fim - inicio);
        std::printf(" %s\n", token.c_str());
        switch (indice) {
        case 0: m_hFNumero = static_cast<WORD>(Inteiro32(token.c_str())); break;
        case 1: CopiaCortado(m_sFTexto1, token.c_str()); break;
        case 2: CopiaCortado(m_sFTexto2, token.c_str()); break;
        case 3: CopiaCortado(m_sFTexto3, token.c_str()); break;
        case 4: CopiaCortado(m_sFTexto4, token.c_str()); break;
        case 5: CopiaCortado(m_sFTexto5, token.c_str()); break;
        // Tokens from the seventh on are printed but not stored.
        default: break;
        }
        ++indice;
        posicao = fim;
    }
    std::fflush(stdout);
}
