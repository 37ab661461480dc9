// The asset server: the register of assets. One number identifies an asset everywhere: its id
// (RegBem +974), which is also its 1-based position in the server's list of all assets.
#pragma once

#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCalculo.h"
#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// The order of a selection (slot 59, 30 bytes by value): the fourteen key codes of the
// request's sort list, then 0.
struct BlocoOrdemBens {
    WORD Chaves[15];
};

static_assert(sizeof(BlocoOrdemBens) == 30);

// The month range of slot 35. Callers were written for two 32-bit months and for two 16-bit
// months: the interface takes 16-bit months, the width of a month number everywhere else.
struct FaixaMeses {
    WORD Primeiro;
    WORD Ultimo;
};

static_assert(sizeof(FaixaMeses) == 4);

// The mark of an asset whose CIAP record is missing (table BemSemCiap): slot 178 answers
// kCiapAusente for it.
struct BemSemCiap {
    DWORD IdBem;
};

static_assert(sizeof(BemSemCiap) == 4);

// One asset aggregated to another (slot 62, 446 bytes): only the aggregated asset's id is
// read.
struct ItemAgregado {
    BYTE Reservado0[136];
    DWORD IdBem;
    BYTE Reservado140[306];
};

static_assert(sizeof(ItemAgregado) == 446);
static_assert(offsetof(ItemAgregado, IdBem) == 136);

// One part of an asset (slot 133, 24 bytes): the share of its value that goes to an account.
struct RegParcelaBem {
    DWORD Id;                     // the part's id
    DWORD IdBem;                  // the asset it belongs to
    DWORD Conta;                  // +8: the account of the part
    CY Valor;                     // +12: the part's amount
    BYTE Reservado20[4];
};

static_assert(sizeof(RegParcelaBem) == 24);
static_assert(offsetof(RegParcelaBem, Conta) == 8);
static_assert(offsetof(RegParcelaBem, Valor) == 12);

#pragma pack(pop)

// The positive answer of slot 178: the asset's CIAP record is missing.
inline constexpr HRESULT kCiapAusente = 1005;

// {1E5D3994-D90C-11D1-9075-002018603580}
inline constexpr CLSID CLSID_Bens = qk::MakeGuid("{1E5D3994-D90C-11D1-9075-002018603580}");

struct IBens : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{1E5D3993-D90C-11D1-9075-002018603580}");

    // 3: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6)
    // 7, 9: start a selection and close; both succeed (reads go on after 9).
    virtual HRESULT IniciaSelecao() = 0;
    QK_SLOT_LIVRE(8)
    virtual HRESULT Fecha() = 0;
    // 10: the full asset record.
    virtual HRESULT LeBem(DWORD idBem, RegBem* bem) = 0;
    QK_SLOT_LIVRE(11)
    // 12: counts the assets of a query, which become the selection of slot 61.
    virtual HRESULT QuantidadeConsulta(const RegConsultaBens* consulta, DWORD* quantidade) = 0;
    // 13: the number of the asset's agregados (assets whose principal it is); they become the
    // selection of slots 21 and 62.
    virtual HRESULT QuantidadeAgregados(DWORD idBem, DWORD* quantidade) = 0;
    // 14: the ids of the additions counted by slot 15.
    virtual HRESULT LeIdsAdicoes(DWORD quantidade, DWORD* ids) = 0;
    // 15: the number of the asset's additions (the other records of its code with an addition
    // number above 0).
    virtual HRESULT QuantidadeAdicoes(DWORD idBem, DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(16) QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19) QK_SLOT_LIVRE(20)
    // 21: the ids of the last slot 13, 35 or 132 selection.
    virtual HRESULT LeIds(DWORD quantidade, DWORD* ids) = 0;
    QK_SLOT_LIVRE(22) QK_SLOT_LIVRE(23) QK_SLOT_LIVRE(24) QK_SLOT_LIVRE(25) QK_SLOT_LIVRE(26)
    QK_SLOT_LIVRE(27)
    // 28: the id of the asset whose code is the block's +4; 0 (and success) when none.
    virtual HRESULT BuscaCodigo(const ChaveBem* chave, DWORD* idBem) = 0;
    QK_SLOT_LIVRE(29) QK_SLOT_LIVRE(30) QK_SLOT_LIVRE(31) QK_SLOT_LIVRE(32) QK_SLOT_LIVRE(33)
    // 34: the value-base and status filter of the next selections; all zero resets it.
    virtual HRESULT DefineFiltro(const RegFiltroBens* filtro) = 0;
    // 35: the number of month records of the months (inclusive), which become the selection
    // of slots 21 and 64, in id order: the month calculation records and the asset entries
    // (RegEntradaBem) dated in the months.
    virtual HRESULT QuantidadeMeses(const FaixaMeses* meses, DWORD* quantidade) = 0;
    // 36: one month calculation record; E_FAIL for an id that does not exist.
    virtual HRESULT LeCalculo(DWORD id, RegCalculoBem* calculo) = 0;
    // 37: the calculation stamp: it changes whenever records are added or removed.
    virtual HRESULT LeCarimboCalculo(double* carimbo) = 0;
    QK_SLOT_LIVRE(38) QK_SLOT_LIVRE(39) QK_SLOT_LIVRE(40) QK_SLOT_LIVRE(41) QK_SLOT_LIVRE(42)
    QK_SLOT_LIVRE(43) QK_SLOT_LIVRE(44) QK_SLOT_LIVRE(45) QK_SLOT_LIVRE(46) QK_SLOT_LIVRE(47)
    QK_SLOT_LIVRE(48) QK_SLOT_LIVRE(49) QK_SLOT_LIVRE(50) QK_SLOT_LIVRE(51) QK_SLOT_LIVRE(52)
    QK_SLOT_LIVRE(53) QK_SLOT_LIVRE(54)
    // 55: counts a search (RegPesquisaBens, 678 bytes) over the last slot 12 selection, which it
    // narrows for slot 61.
    virtual HRESULT QuantidadePesquisa(const RegPesquisaBens* pesquisa, DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(56) QK_SLOT_LIVRE(57) QK_SLOT_LIVRE(58)
    // 59: the order of the selections.
    virtual HRESULT DefineOrdem(BlocoOrdemBens ordem) = 0;
    QK_SLOT_LIVRE(60)
    // 61: the ids of the last slot 12 selection, in listing order.
    virtual HRESULT LeIdsSelecao(DWORD quantidade, DWORD* ids) = 0;
    // 62: the agregados of the last slot 13 selection as aggregate items, in its order (at
    // most `quantidade`).
    virtual HRESULT LeAgregados(DWORD quantidade, ItemAgregado* itens) = 0;
    QK_SLOT_LIVRE(63)
    // 64: the month value records (RegEntradaBem) of the slot 35 selection, in its order (at
    // most `quantidade`); a month calculation record without an entry gives a zero record.
    virtual HRESULT LeValoresMes(DWORD quantidade, RegEntradaBem* valores) = 0;
    QK_SLOT_LIVRE(65) QK_SLOT_LIVRE(66)
    // 67, 68: the report's Plano Patrimonial and managerial tables (36-byte elements); taken
    // and not used.
    virtual HRESULT DefineTabelaPlano(DWORD quantidade, const void* itens) = 0;
    virtual HRESULT DefineTabelaGerencial(DWORD quantidade, const void* itens) = 0;
    QK_SLOT_LIVRE(69) QK_SLOT_LIVRE(70) QK_SLOT_LIVRE(71) QK_SLOT_LIVRE(72)
    // 73, 79: marks of the ledgers; both succeed.
    virtual HRESULT Marca73() = 0;
    // 74: the key block of an asset (48 bytes): attribute word, code and type word.
    virtual HRESULT LeChave(DWORD idBem, ChaveBem* chave) = 0;
    QK_SLOT_LIVRE(75) QK_SLOT_LIVRE(76) QK_SLOT_LIVRE(77) QK_SLOT_LIVRE(78)
    virtual HRESULT Marca79() = 0;
    // 80: the dates record (48 bytes); E_FAIL for an asset that does not exist.
    virtual HRESULT LeDatas(DWORD idBem, RegDatasBem* datas) = 0;
    QK_SLOT_LIVRE(81) QK_SLOT_LIVRE(82) QK_SLOT_LIVRE(83) QK_SLOT_LIVRE(84) QK_SLOT_LIVRE(85)
    QK_SLOT_LIVRE(86) QK_SLOT_LIVRE(87) QK_SLOT_LIVRE(88) QK_SLOT_LIVRE(89) QK_SLOT_LIVRE(90)
    QK_SLOT_LIVRE(91) QK_SLOT_LIVRE(92) QK_SLOT_LIVRE(93) QK_SLOT_LIVRE(94) QK_SLOT_LIVRE(95)
    QK_SLOT_LIVRE(96) QK_SLOT_LIVRE(97) QK_SLOT_LIVRE(98) QK_SLOT_LIVRE(99)
    // 100: the full asset record by its position in the list, which is its id.
    virtual HRESULT LeBemPorPosicao(DWORD idBem, RegBem* bem) = 0;
    QK_SLOT_LIVRE(101) QK_SLOT_LIVRE(102) QK_SLOT_LIVRE(103) QK_SLOT_LIVRE(104) QK_SLOT_LIVRE(105)
    QK_SLOT_LIVRE(106) QK_SLOT_LIVRE(107) QK_SLOT_LIVRE(108) QK_SLOT_LIVRE(109) QK_SLOT_LIVRE(110)
    QK_SLOT_LIVRE(111) QK_SLOT_LIVRE(112) QK_SLOT_LIVRE(113)
    // 114: a flag the asset card sends before its selection; succeeds.
    virtual HRESULT Prepara(DWORD indicador) = 0;
    QK_SLOT_LIVRE(115) QK_SLOT_LIVRE(116) QK_SLOT_LIVRE(117) QK_SLOT_LIVRE(118) QK_SLOT_LIVRE(119)
    QK_SLOT_LIVRE(120) QK_SLOT_LIVRE(121) QK_SLOT_LIVRE(122) QK_SLOT_LIVRE(123) QK_SLOT_LIVRE(124)
    QK_SLOT_LIVRE(125) QK_SLOT_LIVRE(126) QK_SLOT_LIVRE(127) QK_SLOT_LIVRE(128) QK_SLOT_LIVRE(129)
    QK_SLOT_LIVRE(130) QK_SLOT_LIVRE(131)
    // 132: the number of the asset's parts, which become the selection of slot 21, in their
    // order.
    virtual HRESULT QuantidadeParcelas(DWORD idBem, DWORD* quantidade) = 0;
    // 133: one part by its id; E_FAIL for an id that does not exist.
    virtual HRESULT LeParcela(DWORD id, RegParcelaBem* parcela) = 0;
    QK_SLOT_LIVRE(134) QK_SLOT_LIVRE(135) QK_SLOT_LIVRE(136) QK_SLOT_LIVRE(137) QK_SLOT_LIVRE(138)
    QK_SLOT_LIVRE(139) QK_SLOT_LIVRE(140) QK_SLOT_LIVRE(141) QK_SLOT_LIVRE(142) QK_SLOT_LIVRE(143)
    QK_SLOT_LIVRE(144)
    // 145: the number of asset-list records (one per asset record).
    virtual HRESULT QuantidadeLista(DWORD* quantidade) = 0;
    // 146: the asset-list records in id order (at most `quantidade`), built from the asset
    // records; the species text at +910 is left empty. The records read stay with this
    // instance: slots 10 and 178 answer from them until the next call of this slot.
    virtual HRESULT LeLista(DWORD quantidade, RegBemCompleto* bens) = 0;
    // 147: the same records from the `primeiro`-th one (0-based) on, at most `quantidade` of
    // them, and their number in *lidos (0 past the end): a loader reads the list in parts, never
    // the whole list at once. The records read stay with this instance as with slot 146.
    virtual HRESULT LeParteLista(DWORD primeiro, DWORD quantidade, RegBemCompleto* bens, DWORD* lidos) = 0;
    // 148: slot 147 for a reader that reads the whole list once, part after part from the
    // first, and asks slots 10 and 178 for its records only as slot 179 announces them: where
    // the list is not kept for the process already, each part is read from the database (the
    // next part from the id after the last one given; a `primeiro` out of that sequence, or
    // after the data changed, is answered as slot 147 answers it), and none of it stays with
    // the instance.
    virtual HRESULT LeParteListaDeUmaVez(DWORD primeiro, DWORD quantidade, RegBemCompleto* bens, DWORD* lidos) = 0;
    QK_SLOT_LIVRE(149) QK_SLOT_LIVRE(150) QK_SLOT_LIVRE(151)
    // 152: the loader's error text (256 characters); kept as the last one received
    // (UltimoErroRecebido, Servidores.h).
    virtual HRESULT RecebeErro(const char* texto) = 0;
    QK_SLOT_LIVRE(153) QK_SLOT_LIVRE(154)
    // 155: the full record, with the found word (0 when found; the record missing is a
    // failure with the word 1). The second argument (-1) is not read.
    virtual HRESULT LeBemCalculo(WORD* naoEncontrado, LONG reservado, DWORD idBem, RegBem* bem) = 0;
    QK_SLOT_LIVRE(156) QK_SLOT_LIVRE(157) QK_SLOT_LIVRE(158) QK_SLOT_LIVRE(159) QK_SLOT_LIVRE(160)
    QK_SLOT_LIVRE(161) QK_SLOT_LIVRE(162) QK_SLOT_LIVRE(163) QK_SLOT_LIVRE(164) QK_SLOT_LIVRE(165)
    QK_SLOT_LIVRE(166) QK_SLOT_LIVRE(167) QK_SLOT_LIVRE(168) QK_SLOT_LIVRE(169) QK_SLOT_LIVRE(170)
    QK_SLOT_LIVRE(171) QK_SLOT_LIVRE(172) QK_SLOT_LIVRE(173) QK_SLOT_LIVRE(174) QK_SLOT_LIVRE(175)
    QK_SLOT_LIVRE(176) QK_SLOT_LIVRE(177)
    // 178: the full record of a listed asset: 0, or kCiapAusente (the record is still
    // written) for an asset that the data mark in BemSemCiap.
    virtual HRESULT LeBemDaLista(const RegBemCompleto* bemCompleto, RegBem* bem) = 0;
    // 179: the assets (ids, in any order) whose records the caller asks slots 10 and 178 for
    // next, a block of a listing: their records and CIAP marks are read at once (again when the
    // data changed since), and those slots answer from them until the next call of this slot
    // (0 ids: none). An id without a record is answered as before. The block the caller
    // announces after it (`seguintes` ids; 0: none) is read meanwhile.
    virtual HRESULT AnunciaBens(DWORD quantidade, const DWORD* ids, DWORD seguintes, const DWORD* idsSeguintes) = 0;
    QK_SLOT_LIVRE(180) QK_SLOT_LIVRE(181) QK_SLOT_LIVRE(182) QK_SLOT_LIVRE(183)
    QK_SLOT_LIVRE(184) QK_SLOT_LIVRE(185)
    // 186: the PIS/COFINS history of the asset whose key (RegBem +1040) is given: its
    // 56-byte items in order, in task memory that the caller frees (none: null and 0). The
    // first word out is 0.
    virtual HRESULT LeHistoricoPisCofins(DWORD chave, WORD* reservado, WORD* quantidade,
                                         ItemHistoricoPisCofins** itens) = 0;

protected:
    ~IBens() = default;
};
