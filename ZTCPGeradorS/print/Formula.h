// Evaluator of the user-defined formulas of a report: stored formulas read from the formula
// store by code, and inline formulas given by a layout item. Operands are report variables
// looked up by code in a CMemorias; results are kept per formula code for the rest of the
// report, so later formulas and items can refer to them.
#pragma once

#include "idl/formulas/IZTCPFormulas.h"
#include "idl/formulas/RegistrosFormula.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "platform/com/ComPtr.h"
#include "platform/win/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

// Size of the caller's message text that every failure text is written into (cut to fit).
inline constexpr std::size_t TAMANHO_MENSAGEM_FORMULA = 256;

class CFormula {
public:
    CFormula();
    virtual ~CFormula();
    CFormula(const CFormula&) = delete;
    CFormula& operator=(const CFormula&) = delete;

    // Connects to the formula store once (company as single-byte text); false leaves formulas
    // unavailable, and each later Calcula tries again.
    bool Conecta(const char* empresa);
    // Reads the stored formula `codigo` and evaluates it; on true the result reference holds
    // the value. Failure texts go to sMensagem (TAMANHO_MENSAGEM_FORMULA bytes).
    bool Calcula(WORD codigo, const char* empresa, char* sMensagem);
    // Evaluates a formula given directly (an inline formula of a layout item). `tipo` selects
    // the evaluator as the stored record's kind does (0, 1, 2; any other gives false); the
    // other arguments stand for the record's decimals, result type, code, scope, field id and
    // launch type.
    bool CalculaTexto(const char* texto, int tipo, int decimais, char* sMensagem, TipoVariavel tipoResultado,
                      WORD codigo, BYTE escopo, BYTE idcamp, BYTE tplanc);
    // Points the result reference at a cached or listed result ('#' fetches the cached result
    // of formula `codigo`).
    bool BuscaResultado(char seletor, WORD codigo);
    // Clears the cached value of formula `codigo`.
    void ZeraResultado(WORD codigo);
    // Closes the store when open.
    void Desconecta();
    // Formula text of the current record.
    const char* TextoFormula() const;

    // The result reference: where the value of the last evaluation is, and its type.
    TipoVariavel TipoResultado() const;
    void* EnderecoResultado() const;

    // The reference list of an inline formula (four entries at most), filled by the print
    // engine before CalculaTexto. AdicionaReferencia adds nothing and gives false when the
    // list is full, so an inline formula with more references must fail.
    void LimpaReferencias();
    bool AdicionaReferencia(TipoVariavel tipo, void* endereco);

    // The variable memory operands are looked up in (the embedded one until set; null sets
    // the embedded one again).
    void DefineMemorias(CMemorias* memorias);

    // Capacity of the reference list.
    static constexpr int MAX_REFERENCIAS = 4;

private:
    // Value cells of a result: the one its type names holds the value.
    struct ValorResultado {
        char cValor = 0;             // character (10) and byte (12)
        double dValor = 0.0;         // double (6)
        std::string sValor;          // text (11)
        WORD nValor16 = 0;           // 16-bit numbers, day (8) and month (9) numbers
        std::int32_t nValor32 = 0;   // 32-bit numbers (2 to 5)
        std::int64_t nValor64 = 0;   // 64-bit number (13)
    };
    // Where the value of the last evaluation is: a cell of its own, a variable of CMemorias,
    // a cached result or an entry of the reference list.
    struct ReferenciaResultado {
        TipoVariavel tipo = 0;
        ValorResultado valor;
        void* endereco = nullptr;
    };
    // A result kept by formula code for the rest of the report.
    struct NoResultado {
        WORD codigo = 0;
        TipoVariavel tipo = 0;
        ValorResultado valor;
    };
    // Kinds of the arithmetic tokens.
    enum class TokenAritmetico : std::int16_t {
        Fim, Numero, Variavel, AbreParentese, FechaParentese, Mais, Menos, Vezes, Dividido, Invalido
    };
    // Kinds of the identifier-sum tokens.
    enum class TokenSoma : std::int16_t { Identificador, Mais, Menos, Fim, Outro };

    bool Avalia();
    bool TerminaAvaliacao(bool ok);
    void GuardaResultado();
    // The cached result of formula `codigo`, or the list's end.
    std::list<NoResultado>::iterator ProcuraResultado(WORD codigo);
    void EscreveMensagem(std::string_view texto);
    bool ProximaReferencia(TipoVariavel& tipo, void*& endereco);
    void ApontaResultado(TipoVariavel tipo, ValorResultado& valor);
    SHORT Decimais() const { return static_cast<SHORT>(m_Registro.ndecim); }

    // Arithmetic formulas.
    bool CalculaAritmetica();
    bool LeToken();
    bool Expressao(double& valor);
    bool Termo(double& valor);
    bool Fator(double& valor);
    bool ValorVariavel(double& valor);
    bool ErroFormula(std::size_t posicao);

    // Condition formulas.
    bool CalculaCondicao();
    bool BuscaOperando(const std::string& texto, TipoVariavel& tipo, void*& endereco);

    // Identifier sums.
    bool CalculaSoma();
    TokenSoma LeTokenSoma();

    // The result reference.
    ReferenciaResultado m_Resultado;

    // The reference list of an inline formula.
    std::array<TipoVariavel, MAX_REFERENCIAS> m_TiposReferencia{};
    BYTE m_nReferencias = 0;
    BYTE m_nProximaReferencia = 0;
    std::array<void*, MAX_REFERENCIAS> m_EnderecosReferencia{};

    // Variable memory of the operands: the embedded one until the print engine sets its own.
    CMemorias* m_pMemorias;
    CMemorias m_MemoriasPropria;

    // Results by formula code; a node's cells keep their place while the list lives.
    std::list<NoResultado> m_Resultados;

    // The formula being evaluated and its text.
    LEE_ZTEFFORMULA m_Registro{};
    std::string m_sFormula;
    ReferenciaVariavel m_Busca;

    // The formula store.
    qk::com::ComPtr<IZTCPFormulas> m_pFormulas;
    std::int16_t m_retorno = 0;
    std::uint32_t m_ret_erro = 0;
    HRESULT m_hr = S_OK;
    bool m_lAberto = false;

    // Arithmetic scanner.
    TokenAritmetico m_nToken = TokenAritmetico::Fim;
    std::string m_sToken;
    std::size_t m_nCursor = 0;
    std::size_t m_nInicioToken = 0;
    double m_dResultado = 0.0;
    int m_nFatores = 0;
    int m_nProfundidade = 0;
    // Value of the last factor evaluated: a factor that is no operand (a '-' after '+', an
    // empty formula) takes it.
    double m_dUltimoFator = 0.0;

    // Caller's message text (TAMANHO_MENSAGEM_FORMULA bytes).
    char* m_sMensagem = nullptr;

    // Identifier-sum scanner.
    std::size_t m_nPosicaoSoma = 0;
    TokenSoma m_nTokenSoma = TokenSoma::Fim;
    char m_cAtual = 0;
};
