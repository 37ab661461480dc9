/*
 * Writes integers in Portuguese words by cutting the decimal text into groups of three digits.
 * PorExtenso goes from the units group upwards and puts each group's words in front of what it
 * has: Dezena for the last two digits, then Centena for the hundreds. A group's suffix, such as "
 * mil", must appear once, so Dezena adds it when those two digits are not both zero and Centena
 * when they are.
 */
#include "ZTCPGeradorS/print/ValorPorExtenso.h"

#include "platform/win/Records.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr const char* kUnidades[10] = {"zero", "um", "dois", "três", "quatro",
                                       "cinco", "seis", "sete", "oito", "nove"};
constexpr const char* kDezADezenove[10] = {"dez", "onze", "doze", "treze", "quatorze",
                                           "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
constexpr const char* kDezenas[10] = {"zero", "dez", "vinte", "trinta", "quarenta",
                                      "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
// Index 0 is exactly one hundred; index 1 is 101 to 199.
constexpr const char* kCentenas[10] = {"cem", "cento", "duzentos", "trezentos", "quatrocentos",
                                       "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

struct Sufixo {
    const char* singular;
    const char* plural;
};
constexpr Sufixo kSufixos[] = {
    {"", ""},
    {" mil", " mil"},
    {" milhão", " milhões"},
    {" bilhão", " bilhões"},
    {" trilhão", " trilhões"},
    {" quatrilhão", " quatrilhões"},
    {" quintilhão", " quintilhões"},
};
// Seven groups cover 21 digits; an unsigned 64-bit number has at most 20.
constexpr int kGrupos = sizeof kSufixos / sizeof kSufixos[0];

// The digits of a number, addressed by their position from the right (1 is the last).
class Digitos {
public:
    // Keeps only the pointer, so the text has to outlive the object.
    Digitos(const char* texto, int quantidade) : texto_(texto), quantidade_(quantidade) {}
    bool Existe(int posicao) const { return posicao >= 1 && posicao <= quantidade_; }
    int Em(int posicao) const
    {
        // A place beyond the first digit reads as 0, so an incomplete top group needs no padding.
        if (!Existe(posicao))
            return 0;
        const char c = texto_[quantidade_ - posicao];
        return c >= '0' && c <= '9' ? c - '0' : 0;
    }

private:
    const char* texto_;
    int quantidade_;
};

const Sufixo& SufixoDe(int tipoGrupo)
{
    return kSufixos[tipoGrupo >= 0 && tipoGrupo < kGrupos ? tipoGrupo : 0];
}

std::string Dezena(const Digitos& digitos, int posicao, int tipoGrupo)
{
    const Sufixo& sufixo = SufixoDe(tipoGrupo);
    const int u = digitos.Em(posicao);
    const int t = digitos.Existe(posicao + 1) ? digitos.Em(posicao + 1) : 0;
    // Ten to nineteen have words of their own, picked by the units digit: 1 and 4 give "quatorze".
    if (t == 1)
        return std::string(kDezADezenove[u]) + sufixo.plural;
    if (t >= 2)
        return std::string(kDezenas[t]) + (u >= 1 ? std::string(" e ") + kUnidades[u] : "") + sufixo.plural;
    // Reached with a tens digit of 0, so 1 takes the singular here, "um milhão", while 21 above
    // gives "vinte e um milhões".
    if (u >= 1)
        return std::string(kUnidades[u]) + (u == 1 ? sufixo.singular : sufixo.plural);
    return std::string();
}

std::string Centena(const Digitos& digitos, int posicao, int tipoGrupo)
{
    const int c = digitos.Em(posicao);
    // 100 thousand is "cem mil", with the suffix added here; for 120 thousand this gives "cento e
    // " and Dezena has already written "vinte mil".
    const bool restoZero = digitos.Em(posicao - 1) == 0 && digitos.Em(posicao - 2) == 0;
    const char* plural = SufixoDe(tipoGrupo).plural;
    if (c == 1 && restoZero)
        return std::string(kCentenas[0]) + plural;
    if (c >= 1)
        return std::string(kCentenas[c]) + (restoZero ? plural : " e ");
    return std::string();
}

std::string PorExtenso(std::uint64_t valor)
{
    if (valor == 0)
        return std::string();
    const std::string texto = std::to_string(valor);
    const int quantidade = static_cast<int>(texto.size());
    const Digitos digitos(texto.c_str(), quantidade);
    std::string resultado;
    for (int grupo = 0; grupo < kGrupos; ++grupo) {
        const int unidade = grupo * 3 + 1;
        if (quantidade < unidade)
            break;
        std::string parte = Dezena(digitos, unidade, grupo);
        // A group above the units joins what follows with " e ", unless what follows
        // already begins with its own joining blank.
        if (grupo > 0 && !resultado.empty() && resultado[0] != ' ')
            parte += " e ";
        // A zero group can add just the joint: 1000200 goes from "duzentos" to " e duzentos" and
        // then to "um milhão e duzentos".
        resultado = parte + resultado;
        if (quantidade >= unidade + 2)
            resultado = Centena(digitos, unidade + 2, grupo) + resultado;
    }
    return resultado;
}

}   // namespace

void ValorPorExtenso(LONGLONG valor, char* destino)
{
    if (!destino)
        return;
    const bool negativo = valor < 0;
    // Negated as unsigned because the lowest 64-bit value has no positive counterpart in the
    // signed type.
    const std::uint64_t magnitude =
        negativo ? std::uint64_t(0) - static_cast<std::uint64_t>(valor) : static_cast<std::uint64_t>(valor);
    const std::string texto = (negativo ? "menos " : "") + PorExtenso(magnitude);
    qk::CopyFixedText(destino, TAMANHO_TEXTO_EXTENSO, texto.c_str());
}

void DezenaPorExtenso(const char* digitos, int posicao, int tipoGrupo, char* destino, int quantidade,
                      char*, int*)
{
    if (!destino)
        return;
    // Positions count from the digits actually present, not from `quantidade`; a null text has
    // none and gives the empty text.
    const int existentes = digitos ? static_cast<int>(strnlen(digitos, std::size_t(quantidade > 0 ? quantidade : 0))) : 0;
    const std::string texto = Dezena(Digitos(digitos, existentes), posicao, tipoGrupo);
    qk::CopyFixedText(destino, TAMANHO_TEXTO_EXTENSO, texto.c_str());
}
