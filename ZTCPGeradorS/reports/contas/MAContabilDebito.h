// The debit posting listing (report number 40): the period's entries of the entries file the
// client names (sNomeArqCtbzcao), grouped by debit account and credit account under
// "POR CONTAS A DEBITO", each group with its managerial lines. It posts nothing, writes
// nothing back and never reverses.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/contas/LancamentosContabeis.h"

#include <cstdint>
#include <vector>

class CMAContabilDebito final : public EntradaRequisicao {
public:
    // Keeps the request, which the run reads.
    CMAContabilDebito();
    ~CMAContabilDebito();
    CMAContabilDebito(const CMAContabilDebito&) = delete;
    CMAContabilDebito& operator=(const CMAContabilDebito&) = delete;

    // True when band 5, which closes the listing, printed.
    bool Imprime();

    // Input fields besides the shared ones.
    DEF_CONTEXTO_RELATORIO m_contextoDados{};   // data layer
    // The data layer's: the request's converted copy.
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;
    DEF_DADOS_INFORMADOS m_dadosInformados{};

private:
    // Entries of one debit and credit account (and the first entry's account shown and
    // branch): the first entry, whose amount becomes the group's total, and the lines.
    struct GrupoLancamento {
        DWORD contaDebito;
        DWORD contaCredito;
        RegLancamento lancamento;
        std::vector<RegLancamento> linhas;
    };

    bool Conecta();
    bool Lista();
    std::size_t AgrupaLancamento(const RegLancamento& lancamento);
    void JuntaLinhas(GrupoLancamento& grupo, const RegLancamento& lancamento, std::vector<DWORD>& linhasLidas);
    bool ImprimeGrupo(GrupoLancamento& grupo);
    bool Faixa(std::int32_t faixa);
    CMemorias& Memorias() { return *m_contexto.pMemorias; }

    CInterfaces m_interfaces;
    CConjuntoServidores m_servidores;   // the entries file and accounting integration servers
    CImpressao m_impressao;
    std::vector<GrupoLancamento> m_grupos;
};
