// What the two sources of the layout reader share: the alignments, the number reads of a
// value, the items of the standard header and the reads of one value of a line (LayoutADR.cpp:
// the lexer, the sections and the header lines; LayoutADRCampos.cpp: items, conditions,
// options and vertical lines).
#pragma once

#include "ZTCPGeradorS/print/LayoutADR.h"
#include "platform/win/Records.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace layoutadr {

inline constexpr std::int32_t CODIGO_ITEM_TEXTO = 1;   // literal or requested text
inline constexpr std::uint8_t ESQUERDA = 0;
inline constexpr std::uint8_t CENTRO = 1;
inline constexpr std::uint8_t DIREITA = 2;

inline char Minuscula(int c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
}

// The C library's decimal conversion of a text's leading digits (atoi), held to 32 bits.
inline std::int32_t LeInteiro(const char* texto)
{
    const long long valor = std::strtoll(texto, nullptr, 10);
    if (valor > INT32_MAX)
        return INT32_MAX;
    if (valor < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(valor);
}

inline std::int32_t LeInteiro(const std::string& texto, std::size_t inicio)
{
    return inicio < texto.size() ? LeInteiro(texto.c_str() + inicio) : 0;
}

// A value is a number when its conversion is not 0 or it begins with the digit 0.
inline bool EhNumero(const std::string& valor, std::int32_t& numero)
{
    numero = LeInteiro(valor.c_str());
    return numero != 0 || (!valor.empty() && valor[0] == '0');
}

// The item's own copy of a text, which pValor then reaches.
inline void DefineTextoProprio(DEF_CAMPO_RELATORIO& campo, std::string_view texto)
{
    campo.pTextoValor = std::make_unique<char[]>(texto.size() + 1);
    std::memcpy(campo.pTextoValor.get(), texto.data(), texto.size());
    campo.pTextoValor[texto.size()] = '\0';
    campo.pValor = campo.pTextoValor.get();
}

// An item of the standard header at its place, printed from its first character to its
// width.
inline DEF_CAMPO_RELATORIO CampoCabecalho(std::int32_t codigo, std::int32_t faixa, std::int32_t linha, std::int32_t coluna,
                                   std::int32_t tamanho, std::uint8_t alinhamento)
{
    DEF_CAMPO_RELATORIO campo;
    campo.nCodigo = codigo;
    campo.nFaixa = faixa;
    campo.nLinha = linha;
    campo.nColuna = coluna;
    campo.cAlinhamento = alinhamento;
    campo.nTamanho = tamanho;
    campo.nInicio = 1;
    campo.nFim = tamanho;
    return campo;
}

// A text item of the standard header: a literal (code 1, type 11) that the item owns.
inline DEF_CAMPO_RELATORIO CampoTexto(std::int32_t faixa, std::int32_t linha, std::int32_t coluna, std::int32_t tamanho,
                               std::uint8_t alinhamento, const char* texto)
{
    DEF_CAMPO_RELATORIO campo = CampoCabecalho(CODIGO_ITEM_TEXTO, faixa, linha, coluna, tamanho, alinhamento);
    campo.nTipo = TV_TEXTO;
    campo.lTextoFixo = 1;
    qk::CopyFixedText(campo.sTexto, texto);
    DefineTextoProprio(campo, campo.sTexto);
    return campo;
}

}   // namespace layoutadr

template <typename Usa>
bool CLayoutADR::Valor(bool obrigatorio, Usa usa)
{
    const TokenLayout token = m_leitor.nToken;
    if (token == TokenLayout::Valor) {
        if (!usa(m_leitor.sToken))
            return false;
        ProximoToken();
        return true;
    }
    if (obrigatorio || token == TokenLayout::Invalido) {
        ErroLayout();
        return false;
    }
    return true;   // an empty optional value: the field keeps 0
}

template <typename T>
bool CLayoutADR::Numero(bool obrigatorio, T& destino)
{
    return Valor(obrigatorio, [&](const std::string& valor) {
        destino = static_cast<T>(ConverteNumero(valor));
        return true;
    });
}

template <typename T>
bool CLayoutADR::NumeroLimitado(bool obrigatorio, T& destino, std::int32_t minimo, std::int32_t maximo)
{
    return Valor(obrigatorio, [&](const std::string& valor) {
        const std::int32_t numero = ConverteNumero(valor);
        if (numero < minimo || numero > maximo) {
            ErroLayout();
            return false;
        }
        destino = static_cast<T>(numero);
        return true;
    });
}

// A text into a fixed field: one that does not fit is a fault of the layout, never cut.
template <std::size_t N>
bool CLayoutADR::TextoFixo(bool obrigatorio, char (&destino)[N])
{
    return Valor(obrigatorio, [&](const std::string& valor) {
        if (valor.size() > N - 1 || (obrigatorio && valor.empty())) {
            ErroLayout();
            return false;
        }
        qk::CopyFixedText(destino, valor.c_str());
        return true;
    });
}
