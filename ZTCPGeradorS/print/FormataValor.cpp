#include "ZTCPGeradorS/print/FormataValor.h"

#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "platform/win/Records.h"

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

void Grava(char* destino, const std::string& texto)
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

// Text of a scaled value v with n decimals: v / p, the separator, v mod p in n digits.
std::string TextoEscalado(std::int64_t v, int decimais, char separador)
{
    const std::uint64_t p = Escala(decimais);
    const auto magnitude = static_cast<std::uint64_t>(v);
    std::string texto = std::to_string(magnitude / p);
    if (decimais > 0) {
        if (separador != ' ')
            texto += separador;
        std::string fracao = std::to_string(magnitude % p);
        texto += std::string(std::size_t(decimais) - fracao.size(), '0') + fracao;
    }
    return texto;
}

// The sign applied to a formatted magnitude, the text copied into the destination.
void GravaComSinal(char* destino, std::string texto, bool negativo, bool zerosEsquerda, USHORT largura)
{
    AplicaSinal(texto, negativo, zerosEsquerda, largura);
    Grava(destino, texto);
}

// Forms 1 to 3 from the value scaled by 10^n and cut to a whole number.
void GravaFixo(char* destino, bool negativo, std::int64_t escalado, SHORT decimais, char separador,
               bool zerosEsquerda, USHORT largura)
{
    GravaComSinal(destino, TextoEscalado(escalado, decimais, separador), negativo, zerosEsquerda, largura);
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
    // The C library's fixed notation rounds to the decimals asked for.
    const std::string impresso = qk::TextoFixo(valor, decimais);
    const std::string inteiro = impresso.substr(0, impresso.find('.'));
    const int grupos = (static_cast<int>(inteiro.size()) + 2) / 3 - 1;
    std::string texto = AgrupaDigitos(inteiro, grupos);
    if (decimais > 0)
        texto += ',' + DecimaisDoTexto(impresso, decimais);
    GravaComSinal(destino, texto, negativo, zerosEsquerda, largura);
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
        Grava(destino, DecimaisDoTexto(qk::TextoFixo(valor, decimais), decimais));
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
    Grava(destino, negativo ? '-' + texto : texto);
}

bool PreencheZeros(USHORT largura, char* texto)
{
    if (!texto)
        return false;
    std::string valor(texto, strnlen(texto, kTextoMaximo));
    if (!Preenche(valor, largura))
        return false;
    Grava(texto, valor);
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
