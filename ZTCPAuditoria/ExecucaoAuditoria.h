// The audit run and its report "relAuditBens.txt": the checks of the implantation values, of
// the transactions (write-offs, sales, splits, merges, transfers) and of the natures, for every
// active asset record in the asset map's order, written into the reports folder and opened in
// the suite's text viewer.
#pragma once

#include "ZTCPAuditoria/Auditoria.h"
#include "ZTCPAuditoria/Progresso.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// What the user chose in the dialog.
struct OpcoesAuditoria {
    bool implantacao = false;     // "Verificar valores de implantação"
    bool transacoes = false;      // "Verificar valores de Transações"
    bool natureza = false;        // "Criticar Natureza do Bem X Natureza da Conta"
    CY tolerancia{};
};

// Starts the text viewer: the program's path and its arguments, not waited for.
using IniciaVisualizador = std::function<void(const std::string& programa, const std::vector<std::string>& argumentos)>;

class CExecucaoAuditoria {
public:
    // The report's file name in the reports folder.
    static constexpr const char* kArquivoRelatorio = "relAuditBens.txt";

    // The run over the audit's servers and maps (reloaded by the run).
    explicit CExecucaoAuditoria(CAuditoria& auditoria);

    // The viewer to start at the end (default: the program started detached).
    void DefineVisualizador(IniciaVisualizador visualizador) { visualizador_ = std::move(visualizador); }

    // The whole run: true when the report was written (and the viewer started).
    bool Executa(const OpcoesAuditoria& opcoes, IProgressoAuditoria* progresso);

    // The checks of one asset record (Executa calls them with the run's index and tolerance).
    std::string VerificaImplantacao(const RegBemCompleto& bem, CY indice, CY tolerancia);
    std::string VerificaNaturezaAdicao(const RegBemCompleto& bem);
    void VerificaNaturezaConta(const RegBemCompleto& bem, std::string& saida);
    std::string VerificaTransacao(const RegBemCompleto& bem, const RegTransacaoCompleto& transacao);
    std::string VerificaDesmembramento(const RegTransacaoCompleto& transacao);
    std::string VerificaAglutinacao(const RegTransacaoCompleto& transacao);

    // The tolerance of the checks (Executa sets it from the options).
    void DefineTolerancia(CY tolerancia) { tolerancia_ = tolerancia; }
    // Clears the calculated values buffer, as the run does at each asset record.
    void LimpaValoresCalculados();

    // Folders from the registry (HKLM), completed with '/' when not empty; empty when missing.
    static std::string LeRegistroRelatorios();
    static std::string LeRegistroPathProduto();
    static std::string NomeChaveProduto() { return "ZT Patrimonial"; }
    static std::string LeValorRegistro(const char* valor, const std::string& chave);

    // The text of an amount in the report: its value with six decimals and '.', whatever the
    // locale.
    static std::string TextoValor(CY valor);

private:
    void LeValoresCalculados(const RegTransacaoCompleto& transacao, DWORD mes);
    void IndexaNaturezasVO();

    CAuditoria& auditoria_;
    IniciaVisualizador visualizador_;
    CY tolerancia_{};
    std::array<BYTE, 454> valores_{};        // RegValoresCalculados of the current asset record
    std::array<BYTE, 82> conta_{};           // the last Plano Patrimonial account read
    std::int64_t ultimaConta_ = -1;
    // The accounts the Plano Patrimonial server gave in this run: the assets come in code order,
    // so the account changes at almost every asset, while a company has few accounts. Only
    // reads that answered S_OK are kept (a failed one is asked again, as without them).
    std::unordered_map<DWORD, std::array<BYTE, 82>> contasLidas_;
    // The natures (bits 30-31) of the active VO records of each asset code, as a set of 4 bits;
    // built once per run (an empty index, a company without active VO records, included).
    std::unordered_map<std::string, unsigned> naturezasVO_;
    bool naturezasIndexadas_ = false;
};
