// The request context: what every part of a report run receives a copy of (the data
// layer, each report object, each print engine). An in-memory record. Every copy shares
// the pointers: the variable memory, the layout tables and the export mode text belong to
// the request object, which frees the tables and the text after the run; copies never do.
#pragma once

#include "idl/gerador/RegistrosGerador.h"

#include <cstdint>
#include <functional>

class CMemorias;
struct DEF_CAMPO_RELATORIO;       // layout item
struct DEF_CONDICAO_RELATORIO;    // print condition
struct DEF_LINHA_VERTICAL;        // vertical-line definition

struct DEF_CONTEXTO_RELATORIO {
    CMemorias* pMemorias = nullptr;               // the request's variable memory
    DEF_PARAMETROS_DIALOGO rParametros{};         // copy of the request's first argument
    DEF_RELATORIOS rRelatorio{};                  // copy of the request's second argument
    DEF_CAMPO_RELATORIO* pCampos = nullptr;       // layout items
    std::int32_t nCampos = 0;
    DEF_CONDICAO_RELATORIO* pCondicoes = nullptr; // print conditions
    std::int32_t nCondicoes = 0;
    DEF_LINHA_VERTICAL* pLinhasVerticais = nullptr;
    std::int32_t nLinhasVerticais = 0;
    std::int32_t nFaixasTitulo = 0;               // bands whose captions head each page
    std::uint8_t cOrientacao = 0;                 // 1 portrait, 0 landscape
    std::uint8_t lCabecalhoPadrao = 0;            // the standard header is built
    std::uint8_t lMapa = 0;                       // a map file is written
    std::int32_t nLinhasPagina = 0;               // lines per page
    std::int32_t nColunas = 0;                    // characters per line
    std::int32_t nPaginaInicial = 0;              // number of the first page
    std::uint8_t lDelimitado = 0;                 // delimited output
    std::uint8_t lPosicional = 0;                 // delimited values stay at their columns
    char cSeparador = 0;                          // written between delimited values (0: none)
    char cDelimitador = 0;                        // written around each delimited value (0: none)
    std::int32_t nTamanhoLinha = 0;               // line length of delimited output
    char* sModoExportacao = nullptr;              // export mode ("Excel2000": spreadsheet form), or null
    // True once the client of the request has gone (its session ended); empty: never asked.
    std::function<bool()> clienteAusente;
};
