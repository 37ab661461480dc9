// The account reports' family (reports/contas): this unit, at the top of reports/ as other
// families use it too, and LancamentosContabeis (the entries files) for the two posting
// reports. What each member supplies: MAComposicao (report 27) the fourteen values of an
// asset-chart and managerial pair; MAContaGerencial and MAGerencialConta (report 30 without and
// with composicao_conta) the two nestings of managerial and accounting accounts; MAContaQ
// (report 28) the 28 values of an account under the accounting chart's titles; MAContabil
// (report 32) the posting of the entries files; MAContabilDebito (report 40) the debit posting
// listing; MAContaCalculo (report 38) the monthly values by account; MAContaCPGerencial (report
// 36) the bindings to managerial accounts; MARltoBensContabilizadoPorConta (report 39) the
// assets posted by account. The asset listings, the ledgers and the chart-level reports use
// this unit's branch and account helpers as well.
//
// What the account composition reports (CMAComposicao, CMAContaGerencial, CMAGerencialConta)
// share: their own servers' creation and opening, the permitted branches, the account lists
// they fill when the client sent none, the accounts of a classification cut to a level, the
// images of an account they print and the arithmetic of their lines and totals.
#pragma once

#include "ZTCPGeradorS/data/CustomArqCalculo.h"
#include "ZTCPGeradorS/data/SomaConta.h"
#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/RegistrosCalculo.h"
#include "idl/suite/RegistrosConta.h"
#include "idl/gerador/RegistrosGerador.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ITransacoes.h"
#include "platform/win/MemoriaGrande.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace contas {

// The open block of the Plano QK server for a chart (idl/suite/IPlanoQK.h).
using ::BlocoPlano;

// The branches 0 to 499 the user may see, ascending (branch access server methods 3 and 8).
// The server cannot be created: the message "erro a iniciar a interface filial" and the end
// of the process (exit code 1).
std::vector<WORD> FiliaisPermitidas(const std::string& empresa, WORD usuario, LONG secao);

// Every account of the asset chart, in the server's order, with the code, classification and
// name of its accounting-chart account; results are not tested.
std::vector<DCP_REL_REGISTRO_CONTA> ContasPatrimoniais(IPlanoPatrimonial& patrimonial, IPlanoQK& contabil);

// Every analytic account of the managerial chart opened in `gerencial` (list "X"). With
// `codigoProprio` the code also goes into CodigoProprio.
std::vector<DCP_REL_REGISTRO_CONTA> ContasGerenciais(IPlanoQK& gerencial, bool codigoProprio);

// An account image of a list entry: its code, classification and name (each cut to its
// field of the image), every other byte zero.
RegContaPlano ImagemConta(const DCP_REL_REGISTRO_CONTA& entrada);
// An account image that only carries a label in its name.
RegContaPlano ImagemRotulo(const char* rotulo);

// The first entry with that id, or null.
const DCP_REL_REGISTRO_CONTA* Busca(const std::vector<DCP_REL_REGISTRO_CONTA>& lista, DWORD id);

// The PosicaoCP of a list, in list order.
std::vector<DWORD> Ids(const std::vector<DCP_REL_REGISTRO_CONTA>& lista);

// A text field up to its NUL, within the field.
template <std::size_t N>
std::string_view Texto(const char (&campo)[N])
{
    return {campo, strnlen(campo, N)};
}
template <std::size_t N>
std::string_view Texto(const std::uint8_t (&campo)[N])
{
    const auto* texto = reinterpret_cast<const char*>(campo);
    return {texto, strnlen(texto, N)};
}

// Byte comparison without regard to letter case; a text that is the start of the other comes
// first. Negative, 0 or positive.
int ComparaSemCaixa(std::string_view a, std::string_view b);

// A classification cut to a level: level 0 (or below) the whole text; otherwise the text
// before the separator ('.', '-', '/') whose count equals the level, or the whole text when it
// has fewer.
std::string ClassificacaoNoNivel(std::string_view classificacao, std::int32_t nivel);

// The accounts of a chart by classification (Plano QK methods 11 and 4), each looked up once
// in a run: the id and the record are cleared before the look-ups, so a classification the
// chart does not have gives an empty account, never an earlier one.
class ContasPorClassificacao {
public:
    explicit ContasPorClassificacao(IPlanoQK& plano) : m_plano(plano) {}
    // The account of the classification cut to the level.
    const RegContaPlano& NoNivel(std::string_view classificacao, std::int32_t nivel);

private:
    IPlanoQK& m_plano;
    std::unordered_map<std::string, RegContaPlano> m_contas;
};

// The calculation records of an answer by branch, asset-chart account and managerial
// account, each key's records in the answer's order: the collections that visit branches and
// account lists in their own order find a key's records without scanning the answer.
using ChaveCalculo = std::tuple<WORD, DWORD, DWORD>;   // branch, asset-chart, managerial
std::map<ChaveCalculo, std::vector<const RegCalculoMensal*>> IndiceCalculos(std::span<const RegCalculoMensal> registros);
// The same for the records of the listed branches only: a collection over those branches
// looks no other record up, and an answer by account pairs holds a record for every pair.
std::map<ChaveCalculo, std::vector<const RegCalculoMensal*>> IndiceCalculos(std::span<const RegCalculoMensal> registros,
                                                                            std::span<const WORD> filiais);

// The servers of their own that the two reports of accounting and managerial accounts
// (CMAContaGerencial, CMAGerencialConta) open alike.
// Held by the server set: chart 'C' (PlanoContabil), the asset chart, QKCN_Filial, the currency
// index server (created, never called), chart 'G' (PlanoGerencial) and the transactions server.
struct ServidoresContaGerencial : CConjuntoServidores {
    // Creates the asset chart, chart 'C', QKCN_Filial, the currency index server and chart
    // 'G' in this order, then opens them, the permitted branches (`filiais`), the calculation
    // file (`arquivo`), the account sums (`soma`) and the transactions server. False when a
    // server cannot be created (the ones created before it stay held until Libera);
    // QKCN_Filial that cannot be created shows "Erro na inicialização do componete de
    // FILIAIS" and ends the process (exit code 1). The trace hook gets "QKCN_Filial" and the
    // report's source name after its creation.
    bool Abre(const std::string& empresa, WORD usuario, LONG secao, const char* fonte, std::vector<WORD>& filiais,
              CCustomArqCalculo& arquivo, CSomaConta& soma);
    // Releases QKCN_Filial ("~QKCN_Filial" to the trace hook), chart 'C', the asset chart
    // (closed first), the currency index server, chart 'G' and the transactions server.
    void Libera(const char* fonte);
};

// The company's properties record (properties server methods 3 and 44, results not tested);
// false when the server cannot be created.
bool LePropriedades(const std::string& empresa, WORD usuario, LONG secao, RegPropriedades& propriedades);

// The transfers of the months (transactions server methods 26 and 25): as many records as
// the counts' transfer count says, hundreds of megabytes over a large company (MemoriaGrande.h).
qk::platform::VetorGrande<RegTransacao> Transferencias(ITransacoes& transacoes, WORD primeiro, WORD ultimo,
                                                       ContagensPeriodo& contagens);

// The sum of values 0 to 7 and 9 to 13 (value 8 is the difference of two others).
std::int64_t SomaSemOito(const ValoresComposicao& v);
// Values 0 to 7 and 9 to 13 of `parcela` added into `total`; value 8 of the total is then
// value 7 minus value 13.
void Acumula(ValoresComposicao& total, const ValoresComposicao& parcela);
// The first 66 currency values of a sum (sections D, E, S, the totals, P and X).
std::int64_t Soma66(const ResultadoSoma& r);

}   // namespace contas
