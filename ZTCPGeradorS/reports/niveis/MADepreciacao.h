// The monthly depreciation reports by account (report numbers 20 and 21): per branch section,
// one line per asset-chart account with monthly calculation records in the period, twelve
// cells January to December. Report 21 shows each month's value of the calculation record;
// report 20 another value of the record plus the month's partial write-offs and partial sales
// of the account. The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/QuadroRazao.h"
#include "idl/suite/RegistrosCadastro.h"

#include <array>
#include <compare>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CMADepreciacao : public EntradaContas {
public:
    CMADepreciacao();
    virtual ~CMADepreciacao();
    CMADepreciacao(const CMADepreciacao&) = delete;
    CMADepreciacao& operator=(const CMADepreciacao&) = delete;

    // Report number 20 or 21; true when printed. Whenever the run changed the user's branch
    // selection on the branch access server, it gives the saved one back before it returns.
    bool Imprime(std::int16_t hMetodoAcesso);

private:
    // ---- The values behind the cells ---------------------------------------------------
    // The monthly calculation records of the listed accounts and the current branches for the
    // period, each carrying its account's classification at +12, sorted by that text without
    // regard to case, then the account id, then the month.
    void LeCalculosMensais();
    // The period's write-offs and sales, each sorted by account, then date.
    void CarregaMovimentos();
    // The partial write-off and partial sale sums of account `conta` in the current month.
    void AcumulaValores(DWORD conta);
    // The two month values of a record.
    void CalculaMes(const RegCalculoMensal& registro);

    WORD m_mes = 0;                              // the current month
    std::int64_t m_baixasParciais = 0;           // sums of the record being processed
    std::int64_t m_vendasParciais = 0;
    std::int64_t m_valor21 = 0;                  // the month value of report 21
    std::int64_t m_valor20 = 0;                  // the month value of report 20
    std::vector<RegCalculoMensal> m_calculos;
    std::vector<RegTransacao> m_baixas;
    std::vector<RegTransacao> m_vendas;
    // The entries of each list by account, month of their date and place in the list.
    struct ContaMes {
        DWORD conta;
        WORD mes;
        std::uint32_t posicao;
        auto operator<=>(const ContaMes&) const = default;
    };
    static std::vector<ContaMes> PorContaEMes(const std::vector<RegTransacao>& lista);
    std::vector<ContaMes> m_baixasPorMes;
    std::vector<ContaMes> m_vendasPorMes;
    std::vector<DCP_REL_REGISTRO_CONTA> m_contas;   // the client's list, or the whole chart
    std::array<LONG, 6> m_tiposValor{};          // VO, AD, LT, DE, CE, VS
    std::vector<WORD> m_numerosFiliais;          // the branches of the current query

    bool AbreInterfaces();
    void MontaFiliais(WORD* quantidade);
    // A branch of the current query: the walks count only the section's own branches.
    bool FilialSelecionada(WORD filial) const;
    void LePropriedades();
    bool ImprimeFilial(std::int16_t hMetodoAcesso);
    void CarregaContas();
    void MarcaTiposValor();
    std::size_t PosicaoConta(DWORD id) const;
    // The parallel account of an asset-chart account, read once per run (every section
    // prints the same accounts).
    const RegContaParalela& ContaParalela(DWORD id);
    // The value base of an asset's transaction passes the switches.
    bool BaseSelecionada(const RegTransacao& t);
    void Finaliza();
    CMemorias* Memorias() const { return m_contexto.pMemorias; }

    CImpressao m_impressao;
    RegPropriedades m_propriedades{};
    RegContaPlano m_conta{};                     // the printed account's image
    Registro32 m_indices{};
    // The months read in this run; a day without a value of the index is 0.8287.
    razao::IndicesPorMes m_indicesPorMes{razao::kIndiceFixo};
    std::vector<DWORD> m_idsContas;
    std::unordered_map<DWORD, std::size_t> m_posicoes;   // account id -> its place in m_contas
    std::unordered_map<DWORD, RegContaParalela> m_paralelas;   // read in this run
    bool m_movimentosLidos = false;              // m_baixas and m_vendas hold this run's
    DEF_FILIAIS_ATIVAS m_flags{};                // the user's branch block as last read
    RegEmpresa m_empresaFilial{};
    DadosComplementaresFilial m_complemento{};

    razao::Servidores m_servidores;
};
