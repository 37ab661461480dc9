// The report layout file and its reader. The tables of a layout file (the layout items, the
// print conditions and the vertical-line definitions, whose types are in base/ItensLayout.h)
// are built by CLayoutADR from the file and interpreted by the print engine. In-memory records,
// held by the request object from the read until the report road frees them after the run
// (CZTCPGerador::LiberaLayout); the request context and its copies only point at them.
#pragma once

#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/base/ItensLayout.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "idl/gerador/RegistrosGerador.h"
#include "platform/win/WinTypes.h"
#include "platform/win/ArquivoC.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Tokens of a layout file (CLayoutADR::ProximoToken).
enum class TokenLayout : std::uint8_t {
    Fim,              // end of the file, or the byte 0xFF
    Invalido,         // an unknown character at a line start, or a value too long to hold
    Separador,        // '|'
    Valor,            // any other text after a line's first token
    Titulo,           // "*t"
    Pagina,           // "*p"
    CabecalhoIgnorado,// "*f"
    Rodape,           // "*r"
    Emissao,          // "*d"
    Delimitado,       // "*e"
    Condicao,         // "*l"
    OpcaoV,           // "*v"
    OpcaoA,           // "*a"
    OpcaoO,           // "*o"
    LinhaVertical,    // "*s"
    AsteriscoC,       // "*c" (no line accepts it)
    Campo,            // "C"
    LinhaE,           // "E" (ignored line)
    LinhaM,           // "M" (ignored line)
    Barra,            // "\" (no line accepts it)
};


// The layout tables and the export mode text of one read. The context points into them
// (Publica), so they stay where they are until the context lets go of them (Retira).
struct TabelasLayout {
    std::vector<DEF_CAMPO_RELATORIO> campos;
    std::vector<DEF_CONDICAO_RELATORIO> condicoes;
    std::vector<DEF_LINHA_VERTICAL> linhasVerticais;
    std::unique_ptr<char[]> sModoExportacao;

    // The context's item, condition and vertical-line pointers and counts, and its export
    // mode text, become these tables' (the engine writes into the items' cells).
    void Publica(DEF_CONTEXTO_RELATORIO& contexto);
    // The context's pointers become null and its counts 0.
    static void Retira(DEF_CONTEXTO_RELATORIO& contexto);
};

// The reader of a report layout file (LayoutADR.cpp). It resolves item variables in the
// request's CMemorias, takes the client's requested texts, writes the page and
// delimited-output settings and the three flags into the request context, and its error
// texts into CMemorias::sMsgErro.
class CLayoutADR {
public:
    CLayoutADR(CMemorias& memorias, DEF_CONTEXTO_RELATORIO& contexto, std::span<const strTexto> camposSolicitados = {});
    CLayoutADR(const CLayoutADR&) = delete;
    CLayoutADR& operator=(const CLayoutADR&) = delete;

    // The starting flags of the read (the report road sets true, false, false): standard
    // header, delimited output, map file.
    void DefineFlags(bool lCabecalhoPadrao, bool lDelimitado, bool lMapa);

    // Reads the layout file at `caminho` into `tabelas` (emptied first) and the context's page
    // settings and flags. False: the reason is in CMemorias::sMsgErro (LinhaErro() gives its
    // line), or, when the file could not be opened, in nErroRelatorio and nErroSO. Whatever
    // was built stays in the tables, read or not.
    bool Le(const std::string& caminho, TabelasLayout& tabelas);

    // The two flags of the layout's "*a" line, as the last read left them.
    const std::array<std::uint8_t, 2>& FlagsLinhaA() const { return m_leitor.lFlagsA; }
    // The line of the file that the last error names (the line counter when it was found).
    int LinhaErro() const { return m_nLinhaErro; }

private:
    // The reader's working state; reset before every read.
    struct EstadoLeitor {
        qk::ArquivoC arquivo;   // the layout file during a read
        bool lFimArquivo = false;               // the end of the file (or a 0xFF byte) was met
        std::string sToken;                     // token buffer: the current value
        TokenLayout nToken = TokenLayout::Fim;  // current token
        int cAtual = 0;                         // current character (-1 at the end)
        int nLinha = 0;                         // line counter
        bool lInicioLinha = true;               // line-start flag
        std::string sCaminho;                   // full path of the file, for error texts
        int nMarcaTitulo = -1;                  // index of the title item, -1 for none
        std::uint8_t lCabecalhoPadrao = 0;      // working flags of the read, from the starting ones
        std::uint8_t lDelimitado = 0;
        std::uint8_t lMapa = 0;
        std::array<std::uint8_t, 2> lFlagsA{};  // the "*a" line's two flags
    };

    bool AbreLayout(const std::string& caminho);
    void FechaLayout();
    int LeCaracter();
    TokenLayout ProximoToken();
    TokenLayout LeChave();
    TokenLayout LeValor();
    void ErroLayout();
    // A *s line out of its place (line `linha`): named itself, with where it goes.
    void ErroLinhaVerticalForaDoLugar(int linha);
    void ErroVariavelLayout();
    bool LeSecoes();

    bool Separador();
    bool TemSeparador();
    template <typename Usa>
    bool Valor(bool obrigatorio, Usa usa);
    template <typename T>
    bool Numero(bool obrigatorio, T& destino);
    // A number that must lie between `minimo` and `maximo`; outside them, a fault of the
    // layout at the value's line.
    template <typename T>
    bool NumeroLimitado(bool obrigatorio, T& destino, std::int32_t minimo, std::int32_t maximo);
    // A further line of a table (items, conditions, vertical lines) past the limit is a fault.
    bool CabeMaisUm(std::size_t quantos);
    bool Flag(bool obrigatorio, std::uint8_t& destino);
    bool Texto(bool obrigatorio, std::string& destino);
    template <std::size_t N>
    bool TextoFixo(bool obrigatorio, char (&destino)[N]);
    bool FimDeLinha();
    std::int32_t ConverteNumero(const std::string& valor);
    std::uint8_t ConverteFlag(const std::string& valor);

    bool LeLinhaDelimitado();
    bool LeLinhaTitulo();
    bool LeLinhaPagina();
    bool LeLinhaEmissao();
    bool LeLinhaCabecalhoIgnorado();
    bool LeLinhaRodape();
    bool LeLinhaE();
    bool LeLinhaM();
    bool LeLinhaCampo();
    bool LeLinhaCondicao();
    bool LeLinhaOpcao();
    bool LeLinhaVertical();

    bool LeTextoCampo(DEF_CAMPO_RELATORIO& campo, const std::string& valor);
    bool LeFormulaCampo(DEF_CAMPO_RELATORIO& campo, const std::string& valor);
    bool LeAcumulador(DEF_CAMPO_RELATORIO& campo, const std::string& valor);
    bool LePar(const std::string& valor, std::int32_t& primeiro, std::int32_t& segundo);
    void BuscaTextoSolicitado(DEF_CAMPO_RELATORIO& campo) const;
    void DefineTipoCampo(DEF_CAMPO_RELATORIO& campo);
    bool BuscaValor(DEF_CAMPO_RELATORIO& campo);
    bool AdicionaCampoVariavel(CodigoVariavel codigo, std::int32_t faixa, std::int32_t linha, std::int32_t coluna,
                               std::int32_t tamanho, std::uint8_t alinhamento, std::int32_t formato = 0);
    void AdicionaCampo(DEF_CAMPO_RELATORIO&& campo);

    CMemorias& m_memorias;
    DEF_CONTEXTO_RELATORIO& m_contexto;
    std::span<const strTexto> m_camposSolicitados;
    std::uint8_t m_lCabecalhoPadraoInicial = 0;
    std::uint8_t m_lDelimitadoInicial = 0;
    std::uint8_t m_lMapaInicial = 0;
    EstadoLeitor m_leitor;
    TabelasLayout* m_tabelas = nullptr;   // the tables of the read in progress
    int m_nLinhaErro = 0;
};
