// Evaluator of the user-defined formulas of a report: stored formulas read from the formula
// store by code, and inline formulas given by a layout item. Operands are report variables
// looked up by code in a CMemorias; results are kept per formula code for the rest of the
// report, so later formulas and items can refer to them.
#pragma once

#include "ZTCPGeradorS/print/Memorias.h"
#include "platform/win/WinTypes.h"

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
    // engine before CalculaTexto.
    void LimpaReferencias();
    bool AdicionaReferencia(TipoVariavel tipo, void* endereco);

    // The variable memory operands are looked up in (the embedded one until set).
    void DefineMemorias(CMemorias* memorias);

private:
    struct Estado;
    Estado* m_estado;   // replaced by the members of the evaluator
};
