// The asset listings' family (this folder, reports/bens). The shared units: this one (the asset
// line and its transactions section), RegistrosListagem.h (the listings' records),
// VocabularioBens (the short texts of types, encumbrances, value bases, transaction kinds and
// natures) and AuxiliaresBens.h (record builders), these two at the top of reports/ as the
// chart-level reports use them too, and ListagemPlantaLocal.h (the run of the plant and
// location listings). What each member supplies:
//   MABens      reports 2 and 22: the general and the simple listing, its own filters and sort;
//   MAAgr       report 6: the assets with their agregados, principal first;
//   MACompGerencial  report 10: the two-level managerial composition;
//   MAEspecie   report 3: the species listing;
//   MAFicha     report 19: the asset card and its month-by-month section;
//   MAMovBensLocal   report 37: the movement items of the period grouped by location;
//   MAPlanoBem, MAGerencialBem  (no report number) the listings by asset-chart and by managerial
//               account: each one's profile and server table over their frame (ListagemContaBem);
//   MAPlantaBem, MALocalBem     (no report number) the listings by plant and by location: their
//               frame (ListagemPorItem) over plants or locations.
//
// What the asset listings (by chart account, by managerial account, by plant, by location)
// share of one asset: the date and transaction filters, the asset texts record, the values
// record, the branch numbers of the line, the asset's history and the transactions section
// (band 3). Each listing walks its own groups and calls these with its own tests: which
// account a transaction must touch, its sign, the text of a transfer and whether a failed
// history read ends the section.
#pragma once

#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/bens/RegistrosListagem.h"
#include "idl/gerador/RegistrosGerador.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCadastro.h"

#include <cstdint>
#include <functional>
#include <span>

namespace listagem {

// Bits of the asset's first word that say which transactions it has, and the kind of each.
struct KindBit {
    DWORD bit;
    int tipo;
};
inline constexpr KindBit kTiposDoBem[] = {
    {0x1000, 9}, {0x800, 10}, {0x40000, 5}, {0x100000, 6}, {0x20000, 7}, {0x200000, 8}, {0x400000, 11},
};

// The flag bit of a transaction that a listing by chart account requires (the transfer moved
// the Plano Patrimonial account), and the one of a listing by managerial account.
inline constexpr DWORD kTransacaoContaPatrimonial = 0x200;
inline constexpr DWORD kTransacaoContaGerencial = 0x400;

// The date filter of `reldat` (a bound of 0 is open): 1, 5, 6 the date at +104; 2, 3, 4 the
// dates at +638, +640, +642; 0 every asset, or with `calcul` 1 those whose date at +106 is 0
// or lies in a month not before DT_CALCULO; 7 and above none.
bool FiltraDataBem(const DCP_REL_PARAMETROS& p, const RegBem& bem);

// The transaction filter: the asset must carry a kind bit whose parameter is set, unless
// none of the five parameters of sales, write-offs and transfers is; with a transaction
// period, `temTransacao(tipo)` must be true for one of the kinds the asset carries.
bool FiltraTransacoesPeriodo(const DCP_REL_PARAMETROS& p, const RegBem& bem,
                             const std::function<bool(int tipo)>& temTransacao);

// Has the asset a transaction of the kind with `bitExigido` set in its flags, dated within
// [primeiro, ultimo]? Results of the server are only stored.
bool TemTransacaoNoPeriodo(ITransacoes& transacoes, DWORD idBem, WORD primeiro, WORD ultimo, int tipo,
                           DWORD bitExigido);

// The asset texts record: value base, type, encumbrance, the nature text of `natureza`
// ("D " for 2), species and asset descriptions, species and asset codes, the PIS/COFINS
// credit periodicity.
Registro494 TextosBem(const RegBem& bem, const RegEspecie& especie, unsigned natureza);

// The values record: from the asset's calculated values when given (`calcul` 1), else from
// its own values; with `sinal` -1 the twelve values at +0 to +96 are negated; +104 and +112
// are then computed.
Registro576 ValoresBem(const RegBem& bem, const RegValoresCalculados* calculados, int sinal);

// The branch positions at +90 and +958 (1-based in the company's table) become branch
// numbers; 0 or a position past the table leaves the word as it is.
void NumerosFiliais(RegBem& bem, std::span<const RegFilial> filiais);

// The asset's history into variables 506, 62 and 1015: emptied, then the history of the
// asset's code read (whatever it is, 0 included) and expanded with the complement's lines.
void HistoricoBem(IHistoricos& historicos, CMemorias& memorias, const RegBem& bem);

// The servers the transactions section reads.
struct ServidoresTransacoes {
    ITransacoes* transacoes = nullptr;
    IPlanoPatrimonial* patrimonial = nullptr;
    IPlanoQK* contabil = nullptr;
    IPlanoQK* gerencial = nullptr;
    IPlantas* plantas = nullptr;
    ILocais* locais = nullptr;
    IHistoricos* historicos = nullptr;
    IQKCN_Filial* filial = nullptr;
};

// How a listing runs the section.
struct OpcoesTransacoes {
    // Which of the transaction's accounts the listed group is compared with, for the account
    // test and the transfer's direction.
    enum class Conta { Nenhuma, Patrimonial, Gerencial };
    Conta conta = Conta::Patrimonial;
    DWORD idListado = 0;
    // The asset line's sign: the amounts and variables 1535/1536 are multiplied by it.
    int sinal = 1;
    // A transfer's text when the listing does not tell directions (Conta::Nenhuma).
    const char* textoTransferencia = "Transferência";
    // A failed history read ends the section (else the zeroed record is used).
    bool historicoEncerra = true;
    // The record is zeroed before each read and after its band.
    bool zeraRegistro = false;
};

struct ResultadoTransacoes {
    HRESULT hr = S_OK;          // 0, or the history read that ended the section
    bool noPeriodo = false;     // a transaction lay in the period, printed or not
};

// The transactions section of one asset: its transactions dated within [inicio, fim] whose
// kind the request asks for, one band 3 each (with page control) when they touch the listed
// group. A transfer also hands over both sides (accounts, managerial accounts, plants,
// locations).
ResultadoTransacoes ListaTransacoes(const ServidoresTransacoes& s, CMemorias& memorias, CImpressao& impressao,
                                    const DCP_REL_PARAMETROS& p, DWORD idBem, WORD inicio, WORD fim,
                                    const OpcoesTransacoes& opcoes);

// The groups of report variables a layout of the listings by plant and by location asks for
// (bounds inclusive). The accounting-chart account, the values record and the calculation
// record are always supplied.
struct GruposListagem {
    bool gerencial = false;      // 350-400
    bool registro494 = false;    // 500-599
    bool fornecedor = false;     // 621-650
    bool bem = false;            // 1000-1069; set by any item (see MarcaGrupos)
    bool especie = false;        // 1100-1199
    bool planta = false;         // 1300-1349
    bool local = false;          // 1350-1399
    bool localizacao = false;    // 1400-1419
};

// The groups of the layout's items. The asset record group is set as soon as the layout has
// one item, whatever its code: those listings hand the asset record to every layout.
GruposListagem MarcaGrupos(const DEF_CONTEXTO_RELATORIO& contexto);

}   // namespace listagem
