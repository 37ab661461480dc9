// The accounts within each managerial account (report number 30 with composicao_conta): per
// managerial account (cut to the managerial level) a header, one line of fourteen values per
// accounting-chart account (cut to the accounting level) that the period's calculation
// records or transfers pair with it, the managerial account's total and the grand total.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/CustomArqCalculo.h"
#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/data/SomaConta.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "ZTCPGeradorS/reports/contas/NucleoContaGerencial.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "idl/suite/RegistrosCalculo.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)

// One collected pair: the managerial and the accounting account at their levels, the branch,
// the calculation record (the server's, or one built from a transfer) and where it came from.
struct ItemGerencialConta {
    RegContaPlano Gerencial;      // chart 'G', at the managerial level
    RegContaPlano Contabil;       // chart 'C', at the accounting level
    WORD Filial;
    RegCalculoMensal Registro;
    BYTE Origem;                  // 0 a calculation record, 1 a transfer
};

static_assert(sizeof(ItemGerencialConta) == 629);
static_assert(offsetof(ItemGerencialConta, Contabil) == 208);
static_assert(offsetof(ItemGerencialConta, Filial) == 416);
static_assert(offsetof(ItemGerencialConta, Registro) == 418);
static_assert(offsetof(ItemGerencialConta, Origem) == 628);

#pragma pack(pop)

// The fourteen values of a line, a managerial total or the grand total (variables 2001-2014,
// 2021-2034, 2041-2054).
using ValoresGerencialConta = ValoresComposicao;

class CMAGerencialConta : public EntradaContaGerencial, private CNucleoContaGerencial {
public:
    CMAGerencialConta();
    virtual ~CMAGerencialConta();
    CMAGerencialConta(const CMAGerencialConta&) = delete;
    CMAGerencialConta& operator=(const CMAGerencialConta&) = delete;

    // True when printed.
    bool Imprime();

    // ---- The parts that need no server ----

    // A classification cut to a level (shared with the other account reports).
    static std::string ClassificacaoNoNivel(std::string_view classificacao, std::int32_t nivel)
    {
        return contas::ClassificacaoNoNivel(classificacao, nivel);
    }

    // Adds an item's record into the merged record of a line: V0 to V13 and the three counters
    // at +170 added, the identity (branch, +2, accounts, texts, month) taken from the item.
    static void SomaCalculo(RegCalculoMensal& agrupado, const RegCalculoMensal& registro);

    // The sums of one month of a line: `conta` the asset-chart transfers of the line,
    // `gerencial` the account sums (both cleared before the call).
    using SomasDoMes = std::function<void(WORD mes, ResultadoSoma& conta, ResultadoSoma& gerencial)>;
    // The fourteen values of a line from its merged record and the sums of each month from
    // `primeiro` to `ultimo`; a month with no value anywhere is skipped.
    static ValoresGerencialConta Calcula(const RegCalculoMensal& agrupado, WORD primeiro, WORD ultimo,
                                         const SomasDoMes& somas);

    // The month's asset-chart transfers of a line (flags 0x1 and 0x200, origin branch selected):
    // out when the line is the origin's accounts, in when it is the destination account under
    // the origin's managerial account. Nothing when the line's branch is not selected.
    static void SomaTransferenciasContas(ResultadoSoma& conta, const RegCalculoMensal& agrupado, WORD mes,
                                         std::span<const RegTransacao> transferencias,
                                         const std::function<bool(WORD)>& filialSelecionada);

    // Whether a sum block or the merged values hold anything: values that cancel out count as
    // none.
    static bool TemValores(const ResultadoSoma& soma) { return contas::Soma66(soma) != 0; }
    static bool TemValoresCalculo(const RegCalculoMensal& agrupado);

    // The order of the items: the managerial classification, then the accounting one, both
    // without regard to case. A stable sort keeps equal items in collection order.
    static bool ComparaItem(const ItemGerencialConta& a, const ItemGerencialConta& b);

private:
    void CarregaContasPatrimoniais();
    void CarregaContasGerenciais();
    void MarcaTiposDeValor();
    void ImprimeContas();
    // The items: the calculation records in the order of branches, list 1, list 2 and the
    // answer; then, with `comTransferencias`, one item per transfer that moved an asset.
    std::vector<ItemGerencialConta> ColetaItens(bool comTransferencias);
    ValoresGerencialConta CalculaValoresConta(const RegCalculoMensal& agrupado);
    CMemorias* Memorias() const { return m_contexto.pMemorias; }

    ResultadoSoma m_somaConta{};
    ResultadoSoma m_somaGerencial{};
};
