// What the sources of CImpressao share: band numbers, item codes, page limits and the
// small helpers that read and write values behind an item's address (CFormula reads its
// operands with them too).
#pragma once

#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/print/LimitesPagina.h"
#include "framework/DiaMesAno.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace qk::impressao {

constexpr std::int32_t FAIXA_CABECALHO = 0;     // page header
constexpr std::int32_t FAIXA_RODAPE = 100;      // page footer

constexpr std::int32_t CODIGO_TEXTO = 1;        // item codes: literal or requested text
constexpr std::int32_t CODIGO_FORMULA = 5;      // a formula
constexpr std::int32_t CODIGO_CONTADOR = 8;     // a counter of prints

constexpr std::int32_t LINHAS_EXTRAS = 50;              // room below the page for a band that runs past it
constexpr std::int32_t LINHAS_CRESCIMENTO = 4096;       // further room a very long band may take
constexpr std::int32_t MAX_COLUNAS = MAX_COLUNAS_PAGINA; // widest page line the engine keeps
constexpr std::int32_t MAX_LARGURA_CAMPO = 65536;       // widest field the engine formats
constexpr std::int32_t LINHAS_PAGINA_DELIMITADA = 200;  // page of delimited output
constexpr std::int32_t LINHAS_PAGINA_EXCEL = 65536;     // page of the "Excel2000" mode

// The delimited "Excel2000" mode: pages of a sheet's 65,536 lines.
inline bool ModoExcel(const DEF_CONTEXTO_RELATORIO& contexto)
{
    return contexto.sModoExportacao && std::strcmp(contexto.sModoExportacao, "Excel2000") == 0;
}

// Values behind an item's address may sit at any record offset: read and written by copy.
template <typename T>
T Le(const void* endereco)
{
    T valor{};
    if (endereco)
        std::memcpy(&valor, endereco, sizeof valor);
    return valor;
}

template <typename T>
void Grava(void* endereco, T valor)
{
    if (endereco)
        std::memcpy(endereco, &valor, sizeof valor);
}

// dd/mm/yyyy of a day number and mm/yyyy of a month number.
inline std::string TextoDia(WORD dia)
{
    char texto[16] = "";
    return DiaParaTexto(&dia, texto);
}

inline std::string TextoMes(WORD mes)
{
    char texto[16] = "";
    return CompetenciaParaTexto(&mes, texto);
}

// A 16-bit engine counter, held to its range.
inline std::int16_t Curto(std::int64_t valor)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(valor, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

// Runs an action when the scope ends, whichever way it ends.
template <typename F>
class AoSair {
public:
    explicit AoSair(F acao) : m_acao(std::move(acao)) {}
    ~AoSair() { m_acao(); }
    AoSair(const AoSair&) = delete;
    AoSair& operator=(const AoSair&) = delete;

private:
    F m_acao;
};

}   // namespace qk::impressao
