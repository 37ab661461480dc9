// The account composition (report number 27): one line of fourteen values per pair of an
// asset-chart account and a managerial account, from the pair's calculation record and the
// account sums of each month of the period; grouped by asset-chart account (composicao_conta
// 0, "Total Contabil:") or by managerial account ("Total Gerencial:"), closed by
// "Total Geral:". The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/data/CustomArqCalculo.h"
#include "ZTCPGeradorS/data/Interfaces.h"
#include "idl/suite/RegistrosCalculo.h"
#include "ZTCPGeradorS/data/SomaConta.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "platform/com/ComPtr.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IQKCN_Filial.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMAComposicao : public EntradaDuasVias, public EntradaComposicao {
public:
    CMAComposicao();
    virtual ~CMAComposicao();
    CMAComposicao(const CMAComposicao&) = delete;
    CMAComposicao& operator=(const CMAComposicao&) = delete;

    // True when printed.
    bool Imprime();

    // The sums of one month of a pair: R1 the movements by the managerial account (filter B),
    // R2 those by the asset-chart account (filter A) with the pair's calculation records.
    using SomasDoMes = std::function<void(WORD mes, ResultadoSoma& r1, ResultadoSoma& r2)>;
    // The fourteen values of a pair from its calculation record `c` and the sums of each month
    // from `primeiro` to `ultimo`.
    static ValoresComposicao Compoe(const RegCalculoMensal& c, WORD primeiro, WORD ultimo, const SomasDoMes& somas);

    // Input fields besides the shared ones.
    RegPesquisaBens m_pesquisaCurta{};   // of the data layer
    std::uint16_t m_dataCalculo = 0;   // DT_CALCULO as sent
    const _RegPosicao* m_pPosicoesConta = nullptr;       // by pointer, null when count A is 0
    const _RegPosicao* m_pPosicoesGerencial = nullptr;   // by pointer, null when count G is 0


private:
    bool AbreServidores(const std::string& empresa, WORD usuario, LONG secao);
    void CarregaFiliaisPermitidas(WORD usuario);
    void CarregaContasPatrimoniais();
    void CarregaContasGerenciais();
    ValoresComposicao CalculaComposicao(const RegCalculoMensal& c);
    // The pairs of the two lists and their calculation records; false when nothing can be
    // printed (no servers).
    void PreparaPares(WORD variante);
    // The pairs by asset-chart account, or with `porGerencial` by managerial account.
    void ImprimePares(bool porGerencial);
    // The group close of both variants.
    void FechaGrupo(const char* rotulo, bool pulaLinha);
    void ImprimeTotalGeral();
    // The asset-chart account of a pair: its image and the parallel account of its
    // accounting-chart account.
    void MostraContaPatrimonial(const DCP_REL_REGISTRO_CONTA* entrada, DWORD id);
    // Releases the own servers (also after a failed AbreServidores).
    void LiberaProprios();
    void LiberaServidores();
    CMemorias* Memorias() const { return m_contexto.pMemorias; }

    ConsultaCalculo m_consulta{};
    std::vector<WORD> m_filiais;
    std::vector<DWORD> m_ids1;
    std::vector<DWORD> m_ids2;
    CInterfaces m_interfaces;
    CImpressao m_impressao;
    CConjuntoServidores m_conjunto;
    CCustomArqCalculo m_arquivo;
    CSomaConta m_soma;
    ResultadoSoma m_r2{};
    ResultadoSoma m_r1{};
    WORD m_mes = 0;
    std::string m_empresa;
    std::vector<RegCalculoMensal> m_pares;
    ValoresComposicao m_grupo{};
    ValoresComposicao m_geral{};
};
