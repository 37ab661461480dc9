// The account balance report (report number 28): one line of 28 values per asset-chart
// account of the period, under the titles of the accounting chart it is linked to, with a total
// line per title and a grand total. The values come from the calculation file's records of the
// period's last month and of the whole period, and from the month sums of CSomaConta.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/CustomArqCalculo.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/data/SomaConta.h"
#include "ZTCPGeradorS/print/FilaNiveisCQ.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/RegistrosCalculo.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)

// The 28 values of an account, a title or the grand total: value k is variable 2061+k for the
// line being printed and 2091+k for the grand total.
struct ValoresConta {
    CY Valor[28];
};

static_assert(sizeof(ValoresConta) == 224);

#pragma pack(pop)

class CMAContaQ : public EntradaDuasVias {
public:
    CMAContaQ();
    virtual ~CMAContaQ();
    CMAContaQ(const CMAContaQ&) = delete;
    CMAContaQ& operator=(const CMAContaQ&) = delete;

    // True when printed; false when a data-layer connection fails or printing cannot start.
    bool Imprime();

    // Input fields besides the shared ones.
    RegPesquisaBens m_pesquisaCurta{};
    std::uint16_t m_dataCalculo = 0;   // DT_CALCULO as sent
    const _RegPosicao* m_pPosicoesConta = nullptr;  // by pointer; null and 0 when count A is 0
    std::uint32_t m_nPosicoesConta = 0;             // the selected accounts; 0 = every account
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy

    // ---- The arithmetic, apart from the servers ----

    // The sums of one month of an account: the caller clears nothing, the month's sums are
    // written into the block it is given (cleared before the call).
    using SomasDoMes = std::function<void(WORD mes, ResultadoSoma& soma)>;
    // The 28 values of an account from its record (cells c0 to c13) and the sums of each month
    // from `primeiro` to `ultimo` (none when the first is after the last).
    static ValoresConta Calcula(const RegCalculoMensal& registro, WORD primeiro, WORD ultimo, const SomasDoMes& somas);

    // One record per run of consecutive records of one account in the last-month answer:
    // identity from each record of the run (the last one stays), texts of the first table entry
    // of the account, cells 0, 1, 2, 4, 6, 7, 8, 11 and 12 and the counters summed over the run;
    // then cells 3, 5, 9, 10 and 13 of every record of the account in the period answer.
    static std::vector<RegCalculoMensal> Agrupa(std::span<const RegCalculoMensal> ultimoMes,
                                                std::span<const RegCalculoMensal> periodo,
                                                std::span<const ItemConta> contas);

    // The grand total after an account: values 0 to 15 and 18 to 27 added; 16 and 17 made again
    // from the total's own values (14 - 26 and 15 - 27).
    static void SomaGeral(ValoresConta& geral, const ValoresConta& conta);

    // The order of the account records: the number that the classification's digits make once
    // its dots are removed (its leading run of digits), compared as a number of any length;
    // true when `a` comes before `b`.
    static bool ComparaClassificacao(std::string_view a, std::string_view b);

private:
    bool AbreServidores(const std::string& empresa, WORD usuario, LONG secao);
    void CarregaFiliaisPermitidas(const std::string& empresa, WORD usuario, LONG secao);
    void FechaServidores();
    void MarcaTiposDeValor();
    void AgrupaCalculos();
    ValoresConta CalculaValoresConta(const RegCalculoMensal& registro);
    // Closes the levels the account leaves, opens its own and the titles above it.
    void ImprimeConta(DWORD idPatrimonial, float taxa);
    // The first table entry of a Plano Patrimonial account, or null.
    const ItemConta* Entrada(DWORD idPatrimonial) const;
    CMemorias* Memorias() const { return m_contexto.pMemorias; }

    CImpressao m_impressao;
    std::vector<DWORD> m_selecionadas;          // the selected ids, handed to the data layer
    CInterfaces m_interfaces;
    CFilaNiveisCQ m_niveis;
    CCustomArqCalculo m_periodo;                // queried over the whole period
    CCustomArqCalculo m_ultimoMes;              // queried over the last month
    CSomaConta m_soma;
    ResultadoSoma m_somaMes{};
    WORD m_mes = 0;
    ConsultaCalculo m_consulta{};
    std::vector<WORD> m_filiais;
    std::vector<DWORD> m_ids;
    std::vector<RegCalculoMensal> m_agrupados;
    std::vector<std::size_t> m_indiceEntradas;  // table positions ordered by Plano Patrimonial id
    CConjuntoServidores m_servidores;          // the company/branch component of the branch list
};
