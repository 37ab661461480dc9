// The managerial accounts within each account (report number 30 without composicao_conta):
// per asset-chart account group a header with its accounting-chart account (cut to the
// accounting level), the parallel account and the managerial account, one line of fourteen
// values per managerial account (cut to the managerial level), the group total and the grand
// total. The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/CustomArqCalculo.h"
#include "ZTCPGeradorS/data/Interfaces.h"
#include "idl/suite/RegistrosCalculo.h"
#include "ZTCPGeradorS/data/SomaConta.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "ZTCPGeradorS/reports/contas/NucleoContaGerencial.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "platform/com/ComPtr.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ITransacoes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)

// One element of the report's work array: the accounts of a calculation record at the two
// levels, its branch and the record.
struct ItemContaGerencial {
    RegContaPlano Gerencial;      // the managerial account at the managerial level (chart 'G')
    RegContaPlano Contabil;       // the accounting-chart account at the accounting level (chart 'C')
    WORD Filial;                  // the record's +0
    RegCalculoMensal Registro;
    BYTE Reservado628[2];
};

static_assert(sizeof(ItemContaGerencial) == 630);
static_assert(offsetof(ItemContaGerencial, Contabil) == 208);
static_assert(offsetof(ItemContaGerencial, Filial) == 416);
static_assert(offsetof(ItemContaGerencial, Registro) == 418);

#pragma pack(pop)

class CMAContaGerencial : public EntradaContaGerencial, private CNucleoContaGerencial {
public:
    CMAContaGerencial();
    virtual ~CMAContaGerencial();
    CMAContaGerencial(const CMAContaGerencial&) = delete;
    CMAContaGerencial& operator=(const CMAContaGerencial&) = delete;

    // True when printed.
    bool Imprime();

    // A classification cut to a level: level 0 (or below) the whole text; otherwise the text
    // before the separator ('.', '-', '/') whose count equals the level, or the whole text
    // when it has fewer.
    static std::string ClassificacaoNivel(std::string_view classificacao, std::int32_t nivel);

    // Adds one record into the running record of a line: the balances (c0, c1, c2, c7, c8,
    // c11, c12, c13) only from a record of the last month, the movements always; the running
    // record then takes the record's branch, accounts, texts and month.
    static void AcumulaCalculo(RegCalculoMensal& acumulado, const RegCalculoMensal& registro, WORD ultimoMes);

    // The sums of one month of a line: RA (asset-account transfers), RC (those of assets whose
    // day at RegBem +638 falls in the transfer's month), RD (managerial and branch transfers
    // and the calculation sums).
    using SomasDoMes = std::function<void(WORD mes, ResultadoSoma& ra, ResultadoSoma& rc, ResultadoSoma& rd)>;
    // The fourteen values of a line from its running record and the sums of each month.
    static ValoresComposicao Compoe(const RegCalculoMensal& a, WORD primeiro, WORD ultimo, const SomasDoMes& somas);

    // The order of the work array: accounting classification, then managerial
    // classification (both without regard to case); equal ones by asset-chart account,
    // managerial account, branch and month, so that the records of one line stay together.
    static bool Precede(const ItemContaGerencial& a, const ItemContaGerencial& b);


private:
    void MarcaTiposValor();
    void ImprimeContas();
    ValoresComposicao CalculaValores(const RegCalculoMensal& a);
    void SomaTransfGerenciais(ResultadoSoma& r, const RegCalculoMensal& a, WORD mes);
    void SomaTransfContas(ResultadoSoma& r, const RegCalculoMensal& a, WORD mes, ResultadoSoma& r2);
    void SomaTransfFiliais(ResultadoSoma& r, const RegCalculoMensal& a, WORD mes);
    CMemorias* Memorias() const { return m_contexto.pMemorias; }

    ResultadoSoma m_ra{};
    ResultadoSoma m_rc{};
    ResultadoSoma m_rd{};
    RegBem m_bem{};
};
