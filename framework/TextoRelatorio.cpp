#include "framework/TextoRelatorio.h"

#include "framework/Arredonda.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

// ---- Report text templates ----

namespace {

constexpr std::size_t kTamanhoModelo = 500;

// The lines of a line list, handed out one by one. A line ends at a line feed, a carriage
// return or the end; the cursor passes that one character, so CR LF leaves an empty line.
class ListaDeLinhas {
public:
    explicit ListaDeLinhas(const char* texto) : texto_(texto ? texto : ""), fim_(std::strlen(texto_)) {}

    std::string_view Proxima()
    {
        if (cursor_ > fim_)
            return {};
        std::size_t ate = cursor_;
        while (ate < fim_ && texto_[ate] != '\n' && texto_[ate] != '\r')
            ++ate;
        const std::string_view linha(texto_ + cursor_, ate - cursor_);
        cursor_ = ate + 1;
        return linha;
    }

private:
    const char* texto_;
    std::size_t fim_;
    std::size_t cursor_ = 0;
};

bool ComecaCom(std::string_view texto, std::size_t posicao, const char* tag)
{
    for (std::size_t i = 0; tag[i]; ++i) {
        if (posicao + i >= texto.size())
            return false;
        const char c = texto[posicao + i];
        const char minuscula = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (minuscula != tag[i])
            return false;
    }
    return true;
}

enum class Tag { Nenhuma, Linha, Argumento };

struct TagLida {
    Tag tipo = Tag::Nenhuma;
    std::size_t consumidos = 1;   // characters taken, the '*' included
    int argumento = 0;            // 1 to 4 for an argument tag
};

// The tag after the '*' at `posicao`, tried in the system's order.
TagLida LeTag(std::string_view modelo, std::size_t posicao)
{
    const std::size_t depois = posicao + 1;
    if (depois >= modelo.size())
        return {Tag::Linha, 1, 0};   // a final '*' reads as "* ": see the caller
    if (ComecaCom(modelo, depois, "n"))
        return {Tag::Linha, 2, 0};
    if (ComecaCom(modelo, depois, "dma"))
        return {Tag::Linha, 4, 0};
    if (ComecaCom(modelo, depois, "ma"))
        return {Tag::Linha, 3, 0};
    if (modelo[depois] == ' ' || modelo[depois] == ',')
        return {Tag::Linha, 1, 0};
    if (ComecaCom(modelo, depois, "d"))
        return {Tag::Argumento, 2, 1};
    if (ComecaCom(modelo, depois, "c"))
        return {Tag::Argumento, 2, 2};
    if (ComecaCom(modelo, depois, "gd"))
        return {Tag::Argumento, 3, 3};
    if (ComecaCom(modelo, depois, "gc"))
        return {Tag::Argumento, 3, 4};
    return {};
}

}   // namespace

void ExpandeTextoRelatorio(const char* modelo, const char* linhas, char* saida,
                           std::size_t tamanhoSaida, const char* texto1, const char* texto2,
                           const char* texto3, const char* texto4)
{
    if (!saida || tamanhoSaida == 0)
        return;
    const std::string_view trabalho = modelo ? std::string_view(modelo, strnlen(modelo, kTamanhoModelo)) : "";
    if (trabalho.empty()) {
        qk::CopyFixedText(saida, tamanhoSaida, linhas);
        return;
    }
    const char* argumentos[5] = {nullptr, texto1, texto2, texto3, texto4};
    ListaDeLinhas lista(linhas);
    // Built apart from `saida` (which may be one of the texts read), in a buffer the thread
    // keeps: a report expands a text per line it prints.
    thread_local std::string resultado;
    resultado.clear();
    std::size_t i = 0;
    while (i < trabalho.size()) {
        if (trabalho[i] != '*') {
            const std::size_t estrela = std::min(trabalho.find('*', i), trabalho.size());
            resultado += trabalho.substr(i, estrela - i);
            i = estrela;
            continue;
        }
        const TagLida tag = LeTag(trabalho, i);
        if (tag.tipo == Tag::Linha) {
            resultado += lista.Proxima();
            if (i + 1 == trabalho.size())
                resultado += ' ';
            i += tag.consumidos;
        } else if (tag.tipo == Tag::Argumento && argumentos[tag.argumento] &&
                   *argumentos[tag.argumento]) {
            resultado += argumentos[tag.argumento];
            i += tag.consumidos;
        } else {
            resultado += trabalho[i++];   // the '*' as an ordinary character
        }
    }
    qk::CopyFixedText(saida, tamanhoSaida, resultado.c_str());
}

// ---- Decimal texts ----

CY TextoParaCy(const char* texto)
{
    std::string t = texto ? texto : "";
    bool negativo = false;
    if (const auto menos = t.find('-'); menos != std::string::npos) {
        negativo = true;
        t.erase(menos, 1);
    }
    if (t.size() > 25)
        t.resize(25);

    std::size_t decimais = 0;
    if (const auto virgula = t.rfind(','); virgula != std::string::npos)
        decimais = t.size() - virgula - 1;
    else if (const auto ponto = t.find('.'); ponto != std::string::npos)
        decimais = t.size() - ponto - 1;

    std::string digitos;
    for (char c : t)
        if (c >= '0' && c <= '9')
            digitos += c;
    if (decimais < 4)
        digitos.append(4 - decimais, '0');
    else
        digitos.resize(digitos.size() > decimais - 4 ? digitos.size() - (decimais - 4) : 0);

    // More digits than 64 bits hold saturate, as the C library reads them.
    CY valor {};
    valor.int64 = digitos.empty() ? 0 : std::strtoll(digitos.c_str(), nullptr, 10);
    if (negativo)
        valor.int64 = -valor.int64;
    return valor;
}

HRESULT TextoParaUShort(const char* texto, USHORT* valor)
{
    return CyParaWord(TextoParaCy(texto), valor);
}

HRESULT TextoParaDouble(const char* texto, double* valor)
{
    return CyParaDouble(TextoParaCy(texto), valor);
}

// ---- Trimming and filtering ----

std::string QKRemoveTrailingBlanks(const std::string& texto)
{
    const auto ultimo = texto.find_last_not_of(' ');
    return ultimo == std::string::npos ? std::string() : texto.substr(0, ultimo + 1);
}

int QKDigitsOnly(const char* origem, char* destino, std::size_t tamanhoDestino)
{
    if (!origem || !destino || tamanhoDestino == 0)
        return 0;
    std::size_t escritos = 0;
    // Writing never overtakes reading, so the destination may be the source.
    for (const char* p = origem; *p; ++p)
        if (*p >= '0' && *p <= '9' && escritos + 1 < tamanhoDestino)
            destino[escritos++] = *p;
    destino[escritos] = '\0';
    return static_cast<int>(escritos);
}

char* QKDigitsOnlyInPlace(char* buffer)
{
    if (buffer)
        QKDigitsOnly(buffer, buffer, std::strlen(buffer) + 1);
    return buffer;
}

std::string QKDigitsOnlyText(const std::string& texto)
{
    std::string digitos;
    for (char c : texto)
        if (c >= '0' && c <= '9')
            digitos += c;
    return digitos;
}

char* QKRemoveQuotes(char* buffer)
{
    if (!buffer)
        return buffer;
    char* destino = buffer;
    for (const char* p = buffer; *p; ++p)
        if (*p != '"')
            *destino++ = *p;
    *destino = '\0';
    return buffer;
}

void QKPadWithNul(char* buffer, USHORT tamanho)
{
    if (!buffer)
        return;
    const std::size_t comprimento = strnlen(buffer, tamanho);
    if (comprimento < tamanho)
        std::memset(buffer + comprimento, 0, tamanho - comprimento);
}

// ---- Check digits ----

namespace {

// Check digit over the first `quantidade` characters, weighted from the right by 2, 3, ...
// up to `pesoMaximo` and again from 2. A character counts as its code less '0'; past the
// end of the text the characters count as 0.
int DigitoVerificador(const char* digitos, int quantidade, int pesoMaximo)
{
    const std::size_t comprimento = digitos ? strnlen(digitos, quantidade) : 0;
    int soma = 0;
    int peso = 2;
    for (int i = quantidade - 1; i >= 0; --i) {
        const int valor = std::size_t(i) < comprimento ? digitos[i] - '0' : 0;
        soma += valor * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    // Stray characters may count below zero: the remainder is taken from 0 to 10.
    const int resto = ((soma % 11) + 11) % 11;
    return resto < 2 ? 0 : 11 - resto;
}

}   // namespace

int QKCheckDigitCNPJ(int qual, const char* digitos)
{
    return DigitoVerificador(digitos, qual == 2 ? 13 : 12, 9);
}

int QKCheckDigitCPF(int qual, const char* digitos)
{
    return DigitoVerificador(digitos, qual == 2 ? 10 : 9, 11);
}

// ---- Packed digit texts ----

namespace {

constexpr BYTE kNibbleBranco = 10;

BYTE Nibble(char c)
{
    if (c >= '0' && c <= '9')
        return BYTE(c - '0');
    if (c == ' ')
        return kNibbleBranco;
    return BYTE(static_cast<unsigned char>(c) & 0x0F);
}

char CaractereDoNibble(BYTE nibble)
{
    switch (nibble) {
    case kNibbleBranco: return '\0';
    case 13: return '-';
    case 14: return '.';
    case 15: return '/';
    default: return char('0' + nibble);
    }
}

}   // namespace

void QKPackDigits(const char* texto, BYTE* bytes, USHORT n)
{
    if (!bytes)
        return;
    const std::size_t comprimento = texto ? strnlen(texto, std::size_t(n) * 2) : 0;
    auto nibbleEm = [&](std::size_t posicao) {
        return posicao < comprimento ? Nibble(texto[posicao]) : kNibbleBranco;
    };
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = BYTE((nibbleEm(2 * i) << 4) | nibbleEm(2 * i + 1));
}

void QKUnpackDigits(char* texto, const BYTE* bytes, USHORT n)
{
    if (!texto)
        return;
    if (!bytes) {
        texto[0] = '\0';
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        texto[2 * i] = CaractereDoNibble(BYTE(bytes[i] >> 4));
        texto[2 * i + 1] = CaractereDoNibble(BYTE(bytes[i] & 0x0F));
    }
    texto[2 * std::size_t(n)] = '\0';
}
