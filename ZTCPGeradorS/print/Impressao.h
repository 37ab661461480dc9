// The print engine: turns the layout tables of a request into pages of fixed-width text.
//
// A report class owns one engine, copies the request context into it (SetContexto), starts
// it with Inicia, fills the variable memory CMemorias with the current records and calls
// ImprimeFaixa with a band number each time that band is to be printed; Finaliza writes the
// last page and closes the files. Band 0 is the page header (printed lazily at the first
// write of a page), band 100 the page footer (printed at the bottom of each page), bands 1
// to nFaixasTitulo give the column captions under the header; every other band prints only
// when a report asks for it (99 closes a report by convention).
//
// The engine keeps one page in memory: nLinhasPagina lines and room below them for a band
// that runs past the bottom of the page; such a band is split, its lines past the page body
// moving to the next page under its header. Output goes to three files in the reports
// folder, named in CMemorias: the printed report, its (empty) error report, and the map file
// of the vertical lines when the layout asks for one.
//
// One report run has one thread; the engine has no locks.
#pragma once

#include "ZTCPGeradorS/print/Formula.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/print/LayoutADR.h"
#include "platform/win/WinTypes.h"
#include "platform/win/ArquivoC.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CImpressao {
public:
    CImpressao();
    virtual ~CImpressao();
    CImpressao(const CImpressao&) = delete;
    CImpressao& operator=(const CImpressao&) = delete;

    // ---- What a report class calls ----

    // The request context the engine prints from (a copy; the tables and CMemorias it points
    // at stay the request's). Set it before Inicia.
    void SetContexto(const DEF_CONTEXTO_RELATORIO& contexto)
    {
        m_contexto = contexto;
        m_itensFaixas = {};
    }
    const DEF_CONTEXTO_RELATORIO& Contexto() const { return m_contexto; }

    // Starts output: page buffer, output files (new, or appended to when the request's
    // lCriarArquivo is 0); the first page is pending. The formula store is connected only at
    // the first stored formula. False when an output file cannot be named or the printed
    // report cannot be opened (nErroRelatorio 15, 14 or 200). Every report passes true.
    bool Inicia(bool completo = true);
    // Prints the band once for the current records. `geral`/`quebra` also print the grand or
    // break totals of the items of band `faixaTotais` that keep them. False when a formula
    // has failed, now or earlier (the message is in CMemorias::sMsgErro), or before Inicia.
    bool ImprimeFaixa(std::int32_t faixa, bool controle = true, bool geral = false, bool quebra = false,
                      std::int32_t faixaTotais = 0);
    // Forced page break; the next page is numbered `pagina` when `explicita`, else the next
    // number.
    void NovaPagina(bool explicita, std::int32_t pagina);
    // Writes the last page, frees the page buffer and closes the files.
    void Finaliza();
    // Writes the last page like Finaliza, keeping the buffer and the files.
    void Termina();

    // The highest line of the band's items; 0 when it has none.
    std::int32_t UltimaLinhaFaixa(std::int32_t faixa) const;
    // An empty line: the next band starts one line further down.
    void PulaLinha() { ++nLinhaAtual; }
    std::int32_t ProximaLinha() const { return nLinhaAtual + 1; }
    std::int32_t AlturaUltimaFaixa() const { return nAlturaUltimaFaixa; }
    std::int32_t AlturaRodape() const { return nAlturaRodape; }
    std::int32_t PaginaAtual() const { return m_contexto.nPaginaInicial; }
    std::int32_t ProximaPagina() const;
    // Sets the current page number (and variable 4 of CMemorias).
    void SetPagina(std::int32_t pagina);
    void SetFaixasTitulo(std::int32_t faixas) { m_contexto.nFaixasTitulo = faixas; }
    // Optional page control of ImprimeFaixa: with it on, a band that ends below line
    // nLinhasPagina - footer - `reserva` is taken back and FaixaNaoCoube() tells so.
    void SetControlePagina(bool ligado, std::int32_t reserva);
    bool FaixaNaoCoube() const { return lFaixaNaoCoube != 0; }
    // Blanks the last n lines above the current line and steps back over them; returns the
    // new current line.
    std::int32_t DesfazLinhas(std::int32_t n);

    // Pages are written to the file (on from construction); the asset listings set it again
    // before each line.
    void SetGravaPaginas(bool gravar) { lGravaPaginas = gravar ? 1 : 0; }
    bool GravaPaginas() const { return lGravaPaginas != 0; }
    // The current page has its header: the ledger reports set it before band 1 so that the
    // page they are on is written at the end.
    void SetCabecalhoImpresso(bool impresso) { lCabecalhoImpresso = impresso ? 1 : 0; }

    // A formula failed: no band prints any more.
    bool ErroFormula() const { return lErroFormula != 0; }
    // A write or close of an output file failed, or the request's output reached its limit
    // (nErroRelatorio and nErroSO say which and why).
    bool ErroGravacao() const { return lErroGravacao != 0; }
    // The request's client went away while the report printed: nothing prints any more.
    bool Interrompida() const { return lClienteAusente != 0; }
    // The text of the last inline formula after its '#' references were replaced.
    const char* FormulaExpandida() const { return sFormulaExpandida; }
    // The caption of the column a variable prints in: that of the first item of the layout
    // with the code and a caption, without its outer blanks; empty when none has one.
    std::string TituloDoCodigo(std::int32_t codigo) const;

    // Error hook of the data layer and the report classes: where a record is missing they
    // pass the report error number, the last server result, their message and their source
    // position. Nothing is written or shown.
    void GravaErro(std::int16_t erro, HRESULT resultado, const char* texto, std::int32_t linha, const char* fonte);

private:
    // Pairs (band line, last printed line) of the band being printed, for its vertical lines.
    using MapaLinhas = std::vector<std::pair<std::int32_t, std::int32_t>>;

    // The state of the band being printed that a page header printed in its middle must not
    // take away: the shift, the line suppression, the band of the vertical lines and its
    // line map.
    struct EstadoFaixa {
        std::int16_t nDeslocamento = 0;         // left shift of the items after a suppressed zero
        std::int16_t nLinhaDeslocamento = 0;    // the band line the shift is on
        std::uint8_t lLinhaSuprimida = 0;       // a band line was taken out (modes 0 and 2)
        std::uint8_t lFaixaSuprimida = 0;       // the whole band was taken out
        std::int16_t nLinhasSuprimidas = 0;
        std::int16_t nUltimaLinhaSuprimida = 0;
        std::uint8_t lAjusteAtivo = 0;          // lines taken out for the lAjustaLinha items (mode 1)
        std::int16_t nLinhasAjuste = 0;
        std::int16_t nUltimaLinhaAjuste = 0;
        std::int32_t nFaixaLinhasVerticais = 0;
        MapaLinhas mapa;
    };
    class PreservaFaixa;

    using Arquivo = qk::ArquivoC;

    // ---- Pages and bands (Impressao.cpp) ----
    std::int32_t InterpretaFaixa(std::int32_t faixa, bool geral, bool quebra, std::int32_t faixaTotais, bool corpo);
    void ControlaPagina();
    // ControlaPagina has something to do: a first page, the last one or a full body.
    bool PaginaPendente() const { return lInicioPendente || lFinalizando || nLinhaAtual >= LimiteCorpo(); }
    void FechaPagina();
    void TransbordaPagina();
    void TransbordaAteCaber();
    void ImprimeCabecalho();
    void ImprimeTitulos();
    void LimpaPagina();
    void MarcaFimLinhas();
    void GravaPagina();
    void GravaPaginaDelimitada();
    void TerminaPaginas();
    void ReiniciaCondicoes();
    void LimpaSupressao();
    EstadoFaixa GuardaEstado() const;
    void RestauraEstado(EstadoFaixa estado);
    std::int32_t LimiteCorpo() const { return m_contexto.nLinhasPagina - nAlturaRodape; }
    bool Iniciada() const { return !pPagina.empty(); }

    // The page buffer, bounded: line n (from 1) or null when n lies outside what the buffer
    // may hold; the room below the page grows when a band runs further down.
    char* LinhaPagina(std::int64_t linha);
    std::int32_t* TamanhoLinha(std::int64_t linha);
    void EscreveNaLinha(std::int64_t linha, std::int64_t coluna, const char* texto, std::size_t tamanho);
    void LimpaLinha(std::int64_t linha);
    // The last line the buffer may grow to; a band reaching further is cut there.
    std::int32_t LinhaMaxima() const;

    // ---- Fields (ImpressaoCampos.cpp) ----
    std::int32_t ImprimeCampo(std::int32_t indice, TipoVariavel tipo, bool proprio, bool geral, bool quebra, bool corpo);
    std::int32_t EscreveCampo(std::string_view texto, const DEF_CAMPO_RELATORIO& campo, bool corpo, bool ajusta);
    std::int32_t FormataTexto(std::string_view texto, std::string& saida, const DEF_CAMPO_RELATORIO& campo,
                              bool ajusta, std::int32_t alargamento = 0) const;
    std::int32_t ImprimeInteiro16(std::int32_t indice, bool proprio, bool geral, bool quebra, bool corpo);
    std::int32_t ImprimeInteiro32(std::int32_t indice, bool proprio, bool geral, bool quebra, bool corpo);
    std::int32_t ImprimeInteiro64(std::int32_t indice, bool proprio, bool geral, bool quebra, bool corpo);
    std::int32_t ImprimeDouble(std::int32_t indice, TipoVariavel tipo, bool proprio, bool geral, bool quebra,
                               bool corpo);
    std::int32_t ImprimeFloat(std::int32_t indice, bool proprio, bool geral, bool quebra, bool corpo);
    std::int32_t ImprimeData(std::int32_t indice, bool corpo);
    std::int32_t ImprimeMes(std::int32_t indice, bool corpo);
    std::int32_t ImprimeHora(std::int32_t indice, bool corpo);
    std::int32_t ImprimeAlfanumerico(std::int32_t indice, bool corpo);
    template <typename T, typename Formata>
    std::int32_t ImprimeNumero(std::int32_t indice, TipoVariavel tipo, bool proprio, bool geral, bool quebra,
                               bool corpo, Formata formata);
    template <typename T, typename Formata>
    std::int32_t EscreveNumero(std::int32_t indice, T valor, bool corpo, Formata formata);
    bool NumeroCabe(std::size_t tamanho, const DEF_CAMPO_RELATORIO& campo) const;
    void AplicaAcumulador(const DEF_CAMPO_RELATORIO& campo, double valor);
    void ZeraFormula(const DEF_CAMPO_RELATORIO& campo);
    bool CalculaFormula(const DEF_CAMPO_RELATORIO& campo, ReferenciaVariavel& resultado);
    bool CalculaFormulaTexto(const char* texto, const DEF_CAMPO_RELATORIO& campo);
    bool ExpandeReferencias(const std::string& formula);
    std::string EmpresaFormulas() const;
    void ErroFormulaNaRequisicao();

    // ---- Print conditions (ImpressaoCondicoes.cpp) ----
    bool TestaCondicoes(const DEF_CAMPO_RELATORIO& campo, std::int32_t faixa, bool geral, bool quebra,
                        std::int32_t faixaTotais, bool corpo);
    bool AvaliaCondicao(DEF_CONDICAO_RELATORIO& condicao, const DEF_CAMPO_RELATORIO& campo, bool geral, bool quebra,
                        bool corpo);
    const DEF_CAMPO_RELATORIO* LocalizaOperando(std::int32_t codigo, std::int32_t idFormula, std::int32_t idTexto,
                                                std::int32_t contador) const;
    bool TipoOperando(const DEF_CAMPO_RELATORIO& operando, ReferenciaVariavel& referencia);
    std::vector<std::int32_t>& LinhasRemovidas(bool corpo) { return corpo ? m_removidasCorpo : m_removidasPagina; }
    bool LinhaRemovida(bool corpo, std::int32_t linha) const;

    // ---- Files, vertical lines, map (ImpressaoArquivos.cpp) ----
    bool AbreArquivos();
    bool AbreArquivosRelatorio();
    // A report cut short (a failed write, its output past the limit, its client gone) is no
    // report: its printed report and map are deleted.
    void DescartaInterrompido();
    void FechaArquivos();
    bool MontaNomeArquivos(char (&nome)[260], const char* codigo, std::chrono::system_clock::time_point agora);
    bool CriaArquivosNovos(bool mapa);
    static Arquivo AbreSaida(const char* caminho, int flags, const char* modo);
    void GravaSaida(std::FILE* arquivo, const void* dados, std::size_t tamanho);
    void FalhaGravacao(int numero);
    // Whether the request's client has gone (asked at most every 50 ms).
    bool ClienteAusente();
    void ImprimeLinhasVerticais(std::int32_t faixa, std::int32_t linhas);
    void DesenhaLinhaVertical(const DEF_LINHA_VERTICAL& definicao, std::int32_t linha);
    std::int32_t LinhaImpressa(std::int32_t linhaFaixa) const;
    void GravaLinhaMapa(std::int64_t linhaPagina, const std::string& colunas);
    void MoveLinhasMapa(std::int32_t primeira, std::int32_t quantidade, std::int32_t destino);
    void GravaLinhasMapaPendentes();
    void RegistraLinhaFaixa(std::int32_t linhaFaixa, std::int32_t ultimaLinha);

    DEF_CAMPO_RELATORIO* Campos() const { return m_contexto.pCampos; }
    std::int32_t NumeroCampos() const { return m_contexto.pCampos ? std::max(m_contexto.nCampos, 0) : 0; }
    std::span<DEF_CONDICAO_RELATORIO> Condicoes() const
    {
        if (!m_contexto.pCondicoes || m_contexto.nCondicoes <= 0)
            return {};
        return {m_contexto.pCondicoes, static_cast<std::size_t>(m_contexto.nCondicoes)};
    }
    std::span<const DEF_LINHA_VERTICAL> LinhasVerticais() const
    {
        if (!m_contexto.pLinhasVerticais || m_contexto.nLinhasVerticais <= 0)
            return {};
        return {m_contexto.pLinhasVerticais, static_cast<std::size_t>(m_contexto.nLinhasVerticais)};
    }

    // ---- State ----
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::uint8_t lGravaPaginas = 1;
    std::uint8_t lFaixaNaoCoube = 0;
    // The printed report's stdio buffer: a page is some kilobytes, so the file takes them in
    // blocks of kBufferImpresso instead of two writes a page. Declared before the file, which
    // it outlives.
    static constexpr std::size_t kBufferImpresso = 64 * 1024;
    std::unique_ptr<char[]> m_bufferImpresso;
    Arquivo m_arquivoImpresso;
    Arquivo m_arquivoErro;
    std::vector<char> pPagina;              // the page: lines of nColunas characters and a line feed
    std::int32_t nLarguraLinha = 0;         // nColunas + 1
    std::int32_t nLinhasBuffer = 0;         // lines the buffer holds now
    std::int32_t nAlturaRodape = 0;
    std::uint8_t lInicioPendente = 0;
    std::uint8_t lFinalizando = 0;
    std::uint8_t lCabecalhoImpresso = 0;
    std::int32_t nLinhaAtual = 0;           // lines used on the page; the next band starts below
    CFormula m_formula;
    std::uint8_t lControlePagina = 0;
    std::int32_t nLimitePagina = 0;
    std::int32_t nAlturaUltimaFaixa = 0;
    std::uint8_t lErroFormula = 0;
    std::uint8_t lErroGravacao = 0;   // a write of an output file failed: nothing prints any more
    std::uint8_t lClienteAusente = 0;   // the request's client went away: nothing prints any more
    std::uint8_t lImpressoAberto = 0;   // this engine opened the printed report (and the map)
    std::uint8_t lMapaAberto = 0;
    std::uint8_t lDescartado = 0;       // the files of a report cut short were deleted
    std::chrono::steady_clock::time_point m_proximaConsultaCliente{};
    static constexpr std::int32_t kBandasPorRelogio = 32;
    std::int32_t nBandasAteRelogio = 0;    // bands to print before ClienteAusente reads the clock
    char sErroFormula[TAMANHO_MENSAGEM_FORMULA]{};
    std::uint8_t lTitulosEspremidos = 0;    // caption lines without a caption are left out
    std::int16_t nLinhasEspremidas = 0;
    EstadoFaixa m_faixa;                    // the band being printed
    Arquivo m_arquivoMapa;
    std::int32_t nPaginasGravadas = 0;
    // Map lines of body lines drawn below the page body: they move to the next page with
    // their lines, so they are written once their line has its place.
    struct LinhaMapa {
        std::int64_t linhaPagina;
        std::string colunas;
    };
    std::vector<LinhaMapa> m_mapaPendente;
    std::int32_t nLinhasPaginaAnterior = 0;
    std::vector<std::int32_t> pTamanhoLinha;   // delimited mode: the used length of each line
    char sFormulaExpandida[1024]{};
    std::vector<std::int32_t> m_removidasPagina;   // lines removed by mode 2, header and footer
    std::vector<std::int32_t> m_removidasCorpo;    // the same, body bands
    std::string m_saida;                           // an item's printed piece (EscreveCampo), reused
    // The items of each band, for InterpretaFaixa: (band, index) pairs in that order, of the
    // table the context points at (its items keep their band once read).
    struct ItensFaixas {
        const DEF_CAMPO_RELATORIO* campos = nullptr;
        std::int32_t quantos = -1;
        std::vector<std::pair<std::int32_t, std::int32_t>> itens;
        // The items of bands 0 to 127, pieces of `itens`.
        std::array<std::span<const std::pair<std::int32_t, std::int32_t>>, 128> porFaixa{};
    };
    ItensFaixas m_itensFaixas;
    std::span<const std::pair<std::int32_t, std::int32_t>> ItensDaFaixa(std::int32_t faixa);
};
