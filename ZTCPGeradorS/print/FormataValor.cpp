#include "ZTCPGeradorS/print/FormataValor.h"

#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr std::size_t kTextoMaximo = TAMANHO_TEXTO_VALOR - 1;
constexpr int kDecimaisFixoMaximos = 18;   // 10^18 is the largest power of ten in 64 bits

// Digits with '.' before each of the last `grupos` groups of three; too few digits are
// completed with leading zeros, as grouping a number digit by digit does.
std::string AgrupaDigitos(std::string digitos, int grupos)
{
    if (grupos <= 0)
        return digitos;
    const std::size_t minimo = std::size_t(grupos) * 3 + 1;
    if (digitos.size() < minimo)
        digitos.insert(0, minimo - digitos.size(), '0');
    std::string texto = digitos.substr(0, digitos.size() - std::size_t(grupos) * 3);
    for (std::size_t i = texto.size(); i < digitos.size(); i += 3)
        texto += '.' + digitos.substr(i, 3);
    return texto;
}

bool Preenche(std::string& texto, USHORT largura)
{
    const std::size_t alvo = std::min<std::size_t>(largura, kTextoMaximo);
    if (texto.size() >= alvo)
        return false;
    texto.insert(0, alvo - texto.size(), '0');
    return true;
}

// The sign of a formatted magnitude. With zero fill the padding's first '0' becomes the '-';
// when no padding happens the '-' is put in front, so a negative amount never loses it.
void AplicaSinal(std::string& texto, bool negativo, bool zerosEsquerda, USHORT largura)
{
    if (zerosEsquerda && Preenche(texto, largura) && negativo)
        texto[0] = '-';
    else if (negativo)
        texto.insert(0, 1, '-');
}

void GravaTextoValor(char* destino, const std::string& texto)
{
    qk::CopyFixedText(destino, TAMANHO_TEXTO_VALOR, texto.c_str());
}

// The n digits after the point of a number printed with n decimals.
std::string DecimaisDoTexto(const std::string& impresso, SHORT decimais)
{
    const auto ponto = impresso.find('.');
    if (decimais <= 0 || ponto == std::string::npos)
        return std::string();
    return impresso.substr(ponto + 1, std::size_t(decimais));
}

// A non-negative double cut to a whole number of 64 bits (NaN gives 0, beyond saturates).
std::int64_t TruncaInteiro(double valor)
{
    if (!(valor > 0))
        return 0;
    if (valor >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(valor);
}

std::uint64_t Escala(int decimais)
{
    std::uint64_t p = 1;
    for (int i = 0; i < decimais; ++i)
        p *= 10;
    return p;
}

// The sign applied to a formatted magnitude, the text copied into the destination.
void GravaComSinal(char* destino, std::string texto, bool negativo, bool zerosEsquerda, USHORT largura)
{
    AplicaSinal(texto, negativo, zerosEsquerda, largura);
    GravaTextoValor(destino, texto);
}

// ---- The page path: texts built in place, on the stack ----

// A text under construction in a buffer on the stack; it never grows past its room (the
// callers size it for the longest text they build).
class TextoPilha {
public:
    static constexpr std::size_t kCapacidade = 512;

    void Acrescenta(const char* de, std::size_t n)
    {
        std::memcpy(texto_ + tamanho_, de, n);
        tamanho_ += n;
    }
    void Acrescenta(char c) { texto_[tamanho_++] = c; }
    void AcrescentaRepetido(char c, std::size_t n)
    {
        std::memset(texto_ + tamanho_, c, n);
        tamanho_ += n;
    }

    // GravaComSinal of the std::string forms, on the buffer: the zero fill (up to the width,
    // at most 51) whose first '0' becomes the '-', else the '-' in front; then the copy cut
    // to the destination's room.
    void GravaComSinal(char* destino, bool negativo, bool zerosEsquerda, USHORT largura) const
    {
        const std::size_t alvo = std::min<std::size_t>(largura, kTextoMaximo);
        std::size_t zeros = 0;
        if (zerosEsquerda && tamanho_ < alvo)
            zeros = alvo - tamanho_;
        char* saida = destino;
        std::size_t resta = kTextoMaximo;
        const auto poe = [&](const char* de, std::size_t n) {
            n = std::min(n, resta);
            std::memcpy(saida, de, n);
            saida += n;
            resta -= n;
        };
        if (negativo && zeros == 0)
            poe("-", 1);
        if (zeros > 0) {
            char preenchimento[kTextoMaximo];
            std::memset(preenchimento, '0', zeros);
            if (negativo)
                preenchimento[0] = '-';
            poe(preenchimento, zeros);
        }
        poe(texto_, tamanho_);
        *saida = '\0';
    }

private:
    char texto_[kCapacidade];
    std::size_t tamanho_ = 0;
};

// The decimals of the fast path of form 0: the digits of a double's fixed text (309 at
// most), their dots, the comma and these decimals fit in the buffer.
constexpr int kDecimaisPilha = 40;

// Digits followed by '.' before each of their last `grupos` groups of three (AgrupaDigitos
// for a count of groups that needs no leading zeros).
void AcrescentaAgrupado(TextoPilha& texto, const char* digitos, std::size_t n, int grupos)
{
    const std::size_t cabeca = n - std::size_t(grupos) * 3;
    texto.Acrescenta(digitos, cabeca);
    for (std::size_t i = cabeca; i < n; i += 3) {
        texto.Acrescenta('.');
        texto.Acrescenta(digitos + i, 3);
    }
}

// The digits of v, at least `largura` of them (zeros in front).
void AcrescentaInteiro(TextoPilha& texto, std::uint64_t v, std::size_t largura = 0)
{
    char digitos[24];
    const auto fim = std::to_chars(digitos, digitos + sizeof digitos, v).ptr;
    const auto n = std::size_t(fim - digitos);
    if (n < largura)
        texto.AcrescentaRepetido('0', largura - n);
    texto.Acrescenta(digitos, n);
}

// Forms 1 to 3 from the value scaled by 10^n and cut to a whole number: v / p, the separator,
// v mod p in n digits.
void GravaFixo(char* destino, bool negativo, std::int64_t escalado, SHORT decimais, char separador,
               bool zerosEsquerda, USHORT largura)
{
    const std::uint64_t p = Escala(decimais);
    const auto magnitude = static_cast<std::uint64_t>(escalado);
    TextoPilha texto;
    AcrescentaInteiro(texto, magnitude / p);
    if (decimais > 0) {
        if (separador != ' ')
            texto.Acrescenta(separador);
        AcrescentaInteiro(texto, magnitude % p, std::size_t(decimais));
    }
    texto.GravaComSinal(destino, negativo, zerosEsquerda, largura);
}

// The fixed notation of a non-negative double with `decimais` places (at most 8) into `texto`,
// without the library's exact expansion, when the value times 10^decimais is an integer of
// less than 2^52 plus a fraction away from a half: the nearest integer is then the rounded
// one, whichever way a tie would go. The length written, or 0 (the library decides).
std::size_t FixoSimples(char* texto, double valor, SHORT decimais)
{
    constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimais < 0 || decimais > 8 || !(valor >= 0))
        return 0;
    const double potencia = kPotencias[decimais];
    const double alto = valor * potencia;
    if (!(alto < 0x1p52))
        return 0;
    const double baixo = std::fma(valor, potencia, -alto);   // alto + baixo: the product exactly
    const double inteiro = std::floor(alto);
    const double fracao = (alto - inteiro) + baixo;
    if (std::fabs(fracao - 0.5) <= 0x1p-30)
        return 0;
    const auto escalado = static_cast<std::uint64_t>(inteiro) + (fracao > 0.5 ? 1 : 0);
    const std::uint64_t p = Escala(decimais);
    char* fim = std::to_chars(texto, texto + 24, escalado / p).ptr;
    if (decimais > 0) {
        *fim++ = '.';
        char casas[24];
        const auto n = std::size_t(std::to_chars(casas, casas + sizeof casas, escalado % p).ptr - casas);
        std::memset(fim, '0', std::size_t(decimais) - n);
        std::memcpy(fim + (std::size_t(decimais) - n), casas, n);
        fim += decimais;
    }
    return std::size_t(fim - texto);
}

}   // namespace

void FormataValor(int formato, char* destino, double valor, SHORT decimais, bool zerosEsquerda,
                  USHORT largura)
{
    if (decimais == 0)
        valor = Arredonda(valor, 0);
    switch (formato) {
    case 0: FormataMilhar(destino, valor, decimais, zerosEsquerda, largura); break;
    case 1: FormataFixo(destino, valor, decimais, ' ', zerosEsquerda, largura); break;
    case 2: FormataFixo(destino, valor, decimais, '.', zerosEsquerda, largura); break;
    case 3: FormataFixo(destino, valor, decimais, ',', zerosEsquerda, largura); break;
    default: break;
    }
}

void FormataValorFloat(int formato, char* destino, float valor, SHORT decimais, bool zerosEsquerda,
                       USHORT largura)
{
    switch (formato) {
    case 0: FormataMilharFloat(destino, valor, decimais, zerosEsquerda, largura); break;
    case 1: FormataFixoFloat(destino, valor, decimais, ' ', zerosEsquerda, largura); break;
    case 2: FormataFixoFloat(destino, valor, decimais, '.', zerosEsquerda, largura); break;
    case 3: FormataFixoFloat(destino, valor, decimais, ',', zerosEsquerda, largura); break;
    default: break;
    }
}

void FormataMilhar(char* destino, double valor, SHORT decimais, bool zerosEsquerda, USHORT largura)
{
    if (!destino || decimais < 0)
        return;
    const bool negativo = valor < 0;
    valor = std::fabs(valor);
    if (decimais > kDecimaisPilha) {
        // More decimals than a field can show: the general form.
        const std::string impresso = qk::TextoFixo(valor, decimais);
        const std::string inteiro = impresso.substr(0, impresso.find('.'));
        const int grupos = (static_cast<int>(inteiro.size()) + 2) / 3 - 1;
        std::string texto = AgrupaDigitos(inteiro, grupos);
        texto += ',' + DecimaisDoTexto(impresso, decimais);
        GravaComSinal(destino, texto, negativo, zerosEsquerda, largura);
        return;
    }
    // The C library's fixed notation rounds to the decimals asked for.
    char impresso[400];
    std::size_t comprimento = FixoSimples(impresso, valor, decimais);
    if (comprimento == 0) {
        const auto [fim, erro] =
            std::to_chars(impresso, impresso + sizeof impresso, valor, std::chars_format::fixed, decimais);
        comprimento = erro == std::errc() ? std::size_t(fim - impresso) : 0;
    }
    const void* achado = std::memchr(impresso, '.', comprimento);
    const std::size_t ponto = achado ? std::size_t(static_cast<const char*>(achado) - impresso) : comprimento;
    const int grupos = (static_cast<int>(ponto) + 2) / 3 - 1;
    TextoPilha texto;
    AcrescentaAgrupado(texto, impresso, ponto, std::max(grupos, 0));
    if (decimais > 0) {
        texto.Acrescenta(',');
        if (ponto < comprimento)
            texto.Acrescenta(impresso + ponto + 1,
                             std::min<std::size_t>(comprimento - ponto - 1, std::size_t(decimais)));
    }
    texto.GravaComSinal(destino, negativo, zerosEsquerda, largura);
}

void FormataMilharFloat(char* destino, float valor, SHORT decimais, bool zerosEsquerda, USHORT largura)
{
    FormataMilhar(destino, valor, decimais, zerosEsquerda, largura);
}

void FormataFixo(char* destino, double valor, SHORT decimais, char separador, bool zerosEsquerda,
                 USHORT largura)
{
    if (!destino || decimais < 0 || decimais > kDecimaisFixoMaximos)
        return;
    // Rounding the scaled value to two decimals only absorbs the binary noise (1.15 * 100 is
    // 114.99999999999999); the cut that follows truncates to n decimals.
    const double escalado = Arredonda(std::fabs(valor) * static_cast<double>(Escala(decimais)), 2);
    GravaFixo(destino, valor < 0, TruncaInteiro(escalado), decimais, separador, zerosEsquerda, largura);
}

void FormataFixoFloat(char* destino, float valor, SHORT decimais, char separador, bool zerosEsquerda,
                      USHORT largura)
{
    if (!destino || decimais < 0 || decimais > kDecimaisFixoMaximos)
        return;
    const float produto = std::fabs(valor) * static_cast<float>(Escala(decimais));
    const float escalado = ArredondaFloat(produto, decimais);
    GravaFixo(destino, valor < 0, TruncaInteiro(escalado), decimais, separador, zerosEsquerda, largura);
}

void DigitosDecimais(char* destino, double valor, SHORT decimais)
{
    if (destino)
        GravaTextoValor(destino, DecimaisDoTexto(qk::TextoFixo(valor, decimais), decimais));
}

void DigitosDecimaisFloat(char* destino, float valor, SHORT decimais)
{
    DigitosDecimais(destino, valor, decimais);
}

void AgrupaMilhar(char* destino, LONGLONG valor, int grupos)
{
    if (!destino)
        return;
    const bool negativo = valor < 0;
    const std::uint64_t magnitude =
        negativo ? std::uint64_t(0) - static_cast<std::uint64_t>(valor) : static_cast<std::uint64_t>(valor);
    // 19 digits make at most 6 groups; more groups would only add leading zero groups.
    const std::string texto = AgrupaDigitos(std::to_string(magnitude), std::min(grupos, 16));
    GravaTextoValor(destino, negativo ? '-' + texto : texto);
}

bool PreencheZeros(USHORT largura, char* texto)
{
    if (!texto)
        return false;
    std::string valor(texto, strnlen(texto, kTextoMaximo));
    if (!Preenche(valor, largura))
        return false;
    GravaTextoValor(texto, valor);
    return true;
}

void NomeDoMes(const char* data, char* destino)
{
    static constexpr const char* kMeses[12] = {
        "Dezembro", "Janeiro", "Fevereiro", "Março", "Abril", "Maio",
        "Junho", "Julho", "Agosto", "Setembro", "Outubro", "Novembro"};
    if (!destino)
        return;
    // mm/yyyy from the fourth character; a text too short for it reads as no month.
    const char* mesAno = data && strnlen(data, 3) == 3 ? data + 3 : "";
    qk::CopyFixedText(destino, TAMANHO_NOME_MES, kMeses[TextoParaCompetencia(mesAno) % 12]);
}

LONG DigitoModulo11Longo(DWORD valor)
{
    char digitos[16];
    std::snprintf(digitos, sizeof digitos, "%08lu", static_cast<unsigned long>(valor));
    digitos[8] = '\0';   // a longer number keeps its first eight digits
    int soma = 0;
    for (int i = 0; i < 8; ++i)
        soma += (9 - i) * (digitos[i] - '0');
    int digito = 11 - soma % 11;
    if (digito == 11)
        digito = 1;
    else if (digito == 10)
        digito = 0;
    return static_cast<LONG>(std::strtol(digitos, nullptr, 10) * 10 + digito);
}

void CentesimosParaFloat(USHORT valor, float* resultado)
{
    if (!resultado)
        return;
    std::string texto = std::to_string(valor);
    if (valor >= 100)
        texto.insert(texto.size() - 2, 1, '.');
    *resultado = static_cast<float>(qk::LeDouble(texto.c_str()));
}
