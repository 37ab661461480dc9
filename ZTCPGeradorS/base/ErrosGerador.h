// Process-wide error words of the report server. One set per process, shared by every
// request object and every report run: the data layer, the layout reader, the print engine,
// the file methods and the report classes set them, and the report road composes the
// client's message from them. All calls run on the server's one main thread, so they are
// plain variables. Inline variables: one definition for the whole program, whichever
// library of the server sets them.
#pragma once

#include "framework/MoedaCircular.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <cstring>
#include <utility>

// The text a request answers with when the company/branch component or the branch-access
// server cannot be created during it (by the dispatcher or by a report that creates it
// itself): the code that then ends the process without a message box passes it along
// (qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL)).
inline constexpr char TEXTO_FALHA_INTERFACE_FILIAL[] = "erro a iniciar a interface filial";

// Last result of a call into a sibling server.
inline HRESULT hrUltimo = 0;

// Report error number: 0 none; 1 printing did not start; 2 a file could not be opened;
// 14 and 15 a folder value or key is missing; 200 the printed report could not be opened;
// 301..309 file and posting errors; other values name the failing step of a report.
inline std::int16_t nErroRelatorio = 0;

// nErroRelatorio of a report that stopped halfway; its printed report is no report.
inline constexpr std::int16_t ERRO_GRAVACAO_RELATORIO = 201;   // an output file could not be written or closed
inline constexpr std::int16_t ERRO_FORMULA_RELATORIO = 202;    // a formula failed (its text is the request's)
inline constexpr std::int16_t ERRO_CLIENTE_AUSENTE = 203;      // the client went away while it printed
inline constexpr std::int16_t ERRO_LIMITE_RELATORIO = 204;     // the request's output passed its size limit

// The operating system's error code that goes with nErroRelatorio.
inline DWORD nErroSO = 0;

// Number of the failing site, set only by the data layer; no request resets it.
inline std::uint16_t nLocalErro = 0;

// What a report could not total: a sum or difference of amounts that a report class keeps as
// 64-bit counts of ten-thousandths and that left that range ("o total da conta 1.2.3.03 (Depr.
// Acum.)"). Such an amount is a fault of the company's data, not a figure to print wrapped
// around: the request ends as not printed, naming the first one met. Empty: none.
inline std::string sEstouroSoma;

// Where a report that totals the calculation records of accounts is ("na conta 1.2.3.03"),
// kept while it works on one account, so that an amount of its own that leaves the range
// names that account. Empty: nowhere named.
inline std::string sOndeEstouro;

// While it lives, the report works on the account (and asset) that `onde` names.
class OndeEstouro {
public:
    explicit OndeEstouro(std::string onde) : antes_(std::exchange(sOndeEstouro, std::move(onde))) {}
    ~OndeEstouro() { sOndeEstouro = std::move(antes_); }
    OndeEstouro(const OndeEstouro&) = delete;
    OndeEstouro& operator=(const OndeEstouro&) = delete;

private:
    std::string antes_;
};

// "na conta <classificação>", the classification cut at its first blank or NUL.
inline std::string NaConta(const char* classificacao, std::size_t tamanho)
{
    std::string texto(classificacao, strnlen(classificacao, tamanho));
    texto.erase(texto.find_last_not_of(' ') + 1);
    return "na conta " + texto;
}
inline std::string NaConta(const std::uint8_t* classificacao, std::size_t tamanho)
{
    return NaConta(reinterpret_cast<const char*>(classificacao), tamanho);
}

inline void AnotaEstouroSoma(std::string_view oque)
{
    if (sEstouroSoma.empty())
        sEstouroSoma = oque.empty() ? std::string_view("um valor calculado pelo relatório") : oque;
}

// Start of a request: hrUltimo, nErroRelatorio, nErroSO and what overflowed back to none
// (nLocalErro stays). An amount of a report class that names nothing of its own is "um valor
// calculado pelo relatório".
inline void ZeraErrosRequisicao()
{
    hrUltimo = 0;
    nErroRelatorio = 0;
    nErroSO = 0;
    sEstouroSoma.clear();
    sOndeEstouro.clear();
    moeda::avisoEstouro = [] {
        AnotaEstouroSoma(sOndeEstouro.empty() ? std::string("um valor calculado pelo relatório")
                                              : "um valor calculado pelo relatório " + sOndeEstouro);
    };
}
