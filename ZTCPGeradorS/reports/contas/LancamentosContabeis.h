// What the two posting reports (CMAContabil, report 32; CMAContabilDebito, report 40) share:
// the name of an entries file, the empty "contab.txt" that marks a posting run in the
// reports folder, the entries file server and the accounting integration server as they
// connect them, and the copying of an entry's accounts and history into the report variables.
#pragma once

#include "idl/suite/IHistoricos.h"
#include "idl/suite/IIntegracaoContabil.h"
#include "idl/suite/ILancamentos.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/RegistrosContabeis.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CInterfaces;
class CMemorias;

// The labels of a managerial line (variable 50).
inline constexpr char TEXTO_LINHA_CREDITO[] = "CRÉDITO";
inline constexpr char TEXTO_LINHA_DEBITO[] = "DÉBITO";

// At most this many ids are taken from one count of the entries file server: a count beyond
// any file (a server's garbage) must not make the run allocate without bound.
inline constexpr std::uint32_t MAX_IDS_LANCAMENTOS = 1'000'000;

// The entries file of a period: prefix ("cntb" or "cntP"), the two-digit month and year of
// the month number `mes`, ".DAT" (March 2005: "cntb0305.DAT").
std::string NomeArquivoLancamentos(const char* prefixo, WORD mes);

// "contab.txt" in the reports folder while a posting report runs: created empty (an earlier
// one truncated), nothing written; deleted at the end of the listing, left behind when the
// run ends early.
class ArquivoContab {
public:
    ArquivoContab() = default;
    ~ArquivoContab();
    ArquivoContab(const ArquivoContab&) = delete;
    ArquivoContab& operator=(const ArquivoContab&) = delete;

    // False when the reports folder is unknown or the file cannot be created.
    bool Cria();
    // Closes and deletes it.
    void Remove();

private:
    std::FILE* m_arquivo = nullptr;
    std::string m_caminho;
};

// The entries file server opened for one file: a new instance (the one held released first),
// its open with the company and user (result ignored), the file named, the file opened
// (result returned). False with nothing held when the server cannot be created.
bool AbreArquivoLancamentos(CConjuntoServidores& servidores, const DEF_PARAMETROS_DIALOGO& parametros,
                            const std::string& arquivo, HRESULT* resultadoAbertura = nullptr);

// The accounting integration server created and opened for the company. A server that
// cannot be created ends the request (its result's text answers the client); false when
// the open fails (hrUltimo keeps its result).
bool ConectaIntegracaoContabil(CConjuntoServidores& servidores, const DEF_PARAMETROS_DIALOGO& parametros);

// The servers of the accounting entries reports, in their order: the data layer's component,
// branch tables and both charts, the accounting integration server (as above), the history
// server. False at the first that fails.
bool ConectaServidoresContabeis(CInterfaces& interfaces, CConjuntoServidores& servidores,
                                const DEF_PARAMETROS_DIALOGO& parametros);

// The ids of the selection of the entries file server's last count (at most
// MAX_IDS_LANCAMENTOS); empty for a count of 0 or a failed read.
std::vector<DWORD> LeIdsLancamentos(ILancamentos& servidor, DWORD quantidade, HRESULT* resultado = nullptr);

// An account of a chart read into a zeroed record (the result is not looked at: an account
// that cannot be read prints empty).
RegContaPlano LeContaPlano(IPlanoQK* plano, DWORD id);

// The complement text of an entry split into its three line variables (2143-2145).
void SeparaComplemento(CMemorias& memorias, const RegLancamento& lancamento);

// The entry's debit account, credit account and history record into their variables
// (SetContaDestino, SetContaOrigem, SetRegistro92; zeroed when absent). With `totais` (the
// accumulators 10001 and 10002), its amount is added to the debit total when it has a debit
// account and to the credit total when it has a credit account, each rounded to 2 decimals.
void MostraContasLancamento(CMemorias& memorias, CInterfaces& interfaces, const RegLancamento& lancamento,
                            double* totais);

// A managerial line into the variables of band 3 (report 32) or 4 (report 40): its side's
// label into variable 50, its managerial account, and the line itself.
void MostraLinhaGerencial(CMemorias& memorias, CInterfaces& interfaces, const RegLancamento& linha);

// The process-wide words that the print engine's Finaliza may change, kept over it when the
// run failed so that the request's error text tells the failure.
class GuardaErrosRelatorio {
public:
    GuardaErrosRelatorio();
    ~GuardaErrosRelatorio();
    GuardaErrosRelatorio(const GuardaErrosRelatorio&) = delete;
    GuardaErrosRelatorio& operator=(const GuardaErrosRelatorio&) = delete;

private:
    HRESULT m_hrUltimo;
    std::int16_t m_nErroRelatorio;
    DWORD m_nErroSO;
};
