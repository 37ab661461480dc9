/*
 * Extends std::string with searching, splitting, padding, number and printf-style operations that
 * work byte by byte. Lengths and positions come in as int, and negative ones are caught before the
 * conversion to std::size_t, where they would turn into huge values. GetBufferOf and ReleaseBuffer
 * work as a pair around code that writes straight into the text.
 */
#include "framework/QKString.h"

#include "framework/TextoRelatorio.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string DeTextoLargo(const OLECHAR* texto, std::size_t comprimento)
{
    std::string estreito;
    estreito.reserve(comprimento);
    // One unit in gives one byte out, so the length is kept: 0xE7 stays the byte 0xE7, while
    // 0x20AC becomes '?'.
    for (std::size_t i = 0; i < comprimento; ++i)
        estreito += texto[i] <= 0xFF ? static_cast<char>(texto[i]) : '?';
    return estreito;
}

std::size_t ComprimentoLargo(const OLECHAR* texto)
{
    std::size_t n = 0;
    while (texto[n])
        ++n;
    return n;
}

}   // namespace

CQKString::CQKString(char caractere, int repeticoes)
    : std::string(std::size_t(std::max(repeticoes, 0)), caractere)
{
}

CQKString::CQKString(const char* texto) : std::string(texto ? texto : "") {}

CQKString::CQKString(const OLECHAR* texto)
    : std::string(texto ? DeTextoLargo(texto, ComprimentoLargo(texto)) : std::string())
{
}

// The count rules here, not a NUL: embedded NULs are kept, and the caller must have `comprimento`
// readable characters.
CQKString::CQKString(const char* texto, int comprimento)
    : std::string(texto && comprimento > 0 ? std::string(texto, std::size_t(comprimento)) : std::string())
{
}

CQKString::CQKString(const OLECHAR* texto, int comprimento)
    : std::string(texto && comprimento > 0 ? DeTextoLargo(texto, std::size_t(comprimento)) : std::string())
{
}

CQKString::CQKString(const unsigned char* texto)
    : CQKString(reinterpret_cast<const char*>(texto))
{
}

int CQKString::ReverseFindText(const char* texto) const
{
    if (!texto || !*texto)
        return -1;
    const auto posicao = rfind(texto);
    return posicao == npos ? -1 : static_cast<int>(posicao);
}

// FindAllText returns -1 even when it finds something, so the count comes from the vector: "aa" in
// "aaaa" is at 0, 1 and 2, which gives 3.
int CQKString::CountText(const char* texto) const
{
    std::vector<int> posicoes;
    FindAllText(texto, posicoes);
    return static_cast<int>(posicoes.size());
}

int CQKString::FindAllChar(char caractere, std::vector<int>& posicoes) const
{
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i] == caractere)
            posicoes.push_back(static_cast<int>(i));
    return -1;
}

int CQKString::FindAllText(const char* texto, std::vector<int>& posicoes) const
{
    if (!texto || !*texto)
        return -1;
    // Each search resumes one character after the previous match.
    for (auto posicao = find(texto); posicao != npos; posicao = find(texto, posicao + 1))
        posicoes.push_back(static_cast<int>(posicao));
    return -1;
}

void CQKString::Split(char separador, BOOL pularVazias, std::vector<CQKString>& partes) const
{
    partes.clear();
    std::size_t inicio = 0;
    // "a;;b" gives "a", "" and "b", or just "a" and "b" with `pularVazias`. After a trailing
    // separator `inicio` equals size(), which substr accepts and turns into a last empty piece. An
    // empty text likewise gives one empty piece unless those are skipped.
    while (true) {
        const auto fim = find(separador, inicio);
        const std::string parte = substr(inicio, fim == npos ? npos : fim - inicio);
        if (!parte.empty() || !pularVazias)
            partes.emplace_back(parte);
        if (fim == npos)
            break;
        inicio = fim + 1;
    }
}

// Only adds, never cuts: "7" padded to 3 with '0' becomes "007", and a text already that wide
// stays as it is.
void CQKString::PadLeft(int largura, char preenchimento)
{
    if (largura > 0 && size() < std::size_t(largura))
        insert(0, std::size_t(largura) - size(), preenchimento);
}

void CQKString::PadRight(int largura, char preenchimento)
{
    if (largura > 0 && size() < std::size_t(largura))
        append(std::size_t(largura) - size(), preenchimento);
}

BOOL CQKString::StartsWith(const char* texto) const
{
    if (!texto)
        return TRUE;
    const std::size_t n = std::strlen(texto);
    return size() >= n && compare(0, n, texto) == 0 ? TRUE : FALSE;
}

BOOL CQKString::EndsWith(const char* texto) const
{
    if (!texto)
        return TRUE;
    const std::size_t n = std::strlen(texto);
    // Without this test size() - n would wrap around and compare would throw std::out_of_range.
    if (size() < n)
        return FALSE;
    return compare(size() - n, n, texto) == 0 ? TRUE : FALSE;
}

void CQKString::TrimRightBlanks()
{
    assign(QKRemoveTrailingBlanks(*this));
}

void CQKString::KeepDigits()
{
    assign(QKDigitsOnlyText(*this));
}

void CQKString::RemoveQuotes()
{
    std::erase(*this, '"');
}

int CQKString::ToInt() const
{
    if (empty())
        return 0;
    // Parsing stops at the first character that is no digit, so "12abc" gives 12. The wider type
    // lets "3000000000" be clamped to INT_MAX instead of overflowing.
    const long long valor = std::strtoll(c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(valor, INT_MIN, INT_MAX));
}

void CQKString::AppendWithSeparator(const char* separador, const char* texto, BOOL forcar)
{
    // Joining ", " and an empty text to "A" leaves "A"; with `forcar` it gives "A, ".
    const bool textoVazio = !texto || !*texto;
    if (forcar || (!empty() && !textoVazio))
        append(separador ? separador : "");
    append(texto ? texto : "");
}

void CQKString::TruncateWithEllipsis(int comprimento)
{
    const std::size_t limite = std::size_t(std::max(comprimento, 0));
    if (size() <= limite)
        return;
    // "abcdefgh" held to 5 is first cut to "abcde", then its last three characters turn into dots:
    // "ab...". Held to 2 it is "..".
    resize(limite);
    const std::size_t pontos = std::min<std::size_t>(3, limite);
    replace(limite - pontos, pontos, pontos, '.');
}

BOOL CQKString::IsNotEmpty() const
{
    return empty() ? FALSE : TRUE;
}

CQKString CQKString::SubText(int inicio, int fim) const
{
    const int comprimento = static_cast<int>(size());
    // `fim` is settled first because it is the upper bound for `inicio`; a reversed range such as
    // 4 to 2 collapses to an empty text.
    fim = std::clamp(fim, 0, comprimento);
    inicio = std::clamp(inicio, 0, fim);
    return CQKString(substr(std::size_t(inicio), std::size_t(fim - inicio)));
}

CQKString SubText(int inicio, int fim, const CQKString& texto)
{
    return texto.SubText(inicio, fim);
}

CQKString CQKString::FormatText(const char* formato, ...)
{
    va_list argumentos;
    va_start(argumentos, formato);
    CQKString resultado = FormatText(formato, argumentos);
    va_end(argumentos);
    return resultado;
}

CQKString CQKString::FormatText(const char* formato, va_list argumentos)
{
    if (!formato)
        return CQKString();
    // Measuring uses up a va_list, so it runs on a copy and leaves `argumentos` intact for the
    // real formatting below.
    va_list copia;
    va_copy(copia, argumentos);
    const int comprimento = std::vsnprintf(nullptr, 0, formato, copia);
    va_end(copia);
    // A negative result is a formatting error and ends as the empty text too.
    if (comprimento <= 0)
        return CQKString();
    // vsnprintf also writes a NUL, hence the extra character, which the resize then removes.
    std::string texto(std::size_t(comprimento) + 1, '\0');
    std::vsnprintf(texto.data(), texto.size(), formato, argumentos);
    texto.resize(std::size_t(comprimento));
    return CQKString(texto);
}

CQKString CQKString::LoadText(UINT)
{
    return CQKString();
}

// Growth fills the new room with NULs, which is how ReleaseBuffer without a length finds where the
// written text ends. A longer text is not shortened, and the pointer holds only until the text is
// next resized.
char* CQKString::GetBufferOf(int comprimentoMinimo)
{
    if (comprimentoMinimo > 0 && size() < std::size_t(comprimentoMinimo))
        resize(std::size_t(comprimentoMinimo));
    return data();
}

void CQKString::ReleaseBuffer(int comprimento)
{
    // With no length given, the text ends at its first NUL, or keeps its size if there is none. A
    // given length can shorten the text but not grow it.
    if (comprimento < 0)
        resize(strnlen(data(), size()));
    else
        resize(std::min(std::size_t(comprimento), size()));
}
