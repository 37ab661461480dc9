// The accounting posting (report number 32): posts the period's entries of the entries files
// ("cntb" and/or "cntP" + MMYY + ".DAT") through the accounting integration server, writes
// the posting key (or the rejection code) back into each entry, and lists the posted entries
// and then those not posted with the reason. One entry not posted makes the run false and
// reverses every posting of the month's two files (months blocked for integration spared).
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/contas/LancamentosContabeis.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CMAContabil {
public:
    CMAContabil();
    virtual ~CMAContabil();
    CMAContabil(const CMAContabil&) = delete;
    CMAContabil& operator=(const CMAContabil&) = delete;

    // True when every eligible entry was posted (or posting is off) and every band printed.
    bool Imprime();

    // The failure text of a result code (ErroIntegracaoContabil): code 16 has one text for
    // the entry side (2) and one for the managerial side; codes without text in decimal.
    static std::string TextoErro(std::int32_t codigo, std::int32_t lado);

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};        // print engine
    DEF_CONTEXTO_RELATORIO m_contextoDados{};   // data layer
    DEF_DADOS_INFORMADOS m_dadosInformados{};   // zero unless the user gave a start month

private:
    // Sides of a failure: the managerial apportionment, or the entry itself.
    static constexpr std::int32_t LADO_GERENCIAL = 1;
    static constexpr std::int32_t LADO_LANCAMENTO = 2;

    // An entry that was not posted, with its managerial lines.
    struct LancamentoNaoContabilizado {
        std::int32_t lado;
        DWORD id;
        RegLancamento lancamento;
        std::vector<RegLancamento> linhas;
    };

    bool Conecta();
    bool Principal();
    bool ProcessaArquivo(const char* prefixo, bool& resultado);
    bool ImprimeNaoContabilizados();
    bool ImprimeLinhas(const std::vector<RegLancamento>& linhas);
    bool ContabilizaLancamento(const std::vector<ItemRateioGerencial>& itens, const RegIntegracaoContabil& integracao,
                               DWORD id, RegLancamento& lancamento);
    void TextoErroIntegracao(const char* prefixo, std::int32_t codigo, std::int32_t lado, bool gravar, DWORD id,
                             RegLancamento& lancamento);
    void CarregaRelacionamentos();
    void OrdenaGerenciais(std::vector<RegLancamento>& linhas);
    std::int32_t BuscaRelacionamento(WORD filial, DWORD conta, DWORD gerencial, std::string& classificacao);
    void EstornaLancamentos();
    bool Faixa(std::int32_t faixa);
    CMemorias& Memorias() { return *m_contexto.pMemorias; }

    CInterfaces m_interfaces;
    std::vector<LancamentoNaoContabilizado> m_naoContabilizados;
    CConjuntoServidores m_servidores;   // the entries file and accounting integration servers
    CImpressao m_impressao;
    bool m_contabiliza = true;                  // false: print without posting
    std::array<RelacionamentoContaGerencial, MAX_RELACIONAMENTOS> m_relacionamentos{};
    std::int32_t m_ultimoLado = LADO_LANCAMENTO;
};
