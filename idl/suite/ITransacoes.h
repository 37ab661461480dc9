// The asset transactions server: write-offs, sales, splits, merges and transfers of the
// assets, with the period lists. A transaction's kind is (flags >> 1) & 0xFF of RegTransacao
// +2; only active records (flag 0x1) are listed.
#pragma once

#include "idl/suite/RegistrosBem.h"
#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// The counts of slot 26. One caller was written for three counts, the others for five: the
// server writes five, and every caller passes this whole block.
struct ContagensPeriodo {
    DWORD Baixas;                 // write-offs, kinds 5 and 6 (slot 22)
    DWORD Vendas;                 // sales, kinds 7 and 8 (slot 24)
    DWORD Transferencias;         // transfers, kind 11 (slot 25)
    DWORD Aglutinacoes;           // merges, kinds 10 and 20 (slot 27)
    DWORD Desmembramentos;        // splits, kinds 9, 21 and 22 (slot 29)
};

static_assert(sizeof(ContagensPeriodo) == 20);
static_assert(offsetof(ContagensPeriodo, Transferencias) == 8);

// What a transaction's summary (RegTransacaoCompleto) carries beyond its RegTransacao: the
// amount and the accumulated depreciation in index units, the month's depreciation and the
// group of a split or merge (table ComplementoResumo; none: zeros).
struct ComplementoResumo {
    DWORD IdTransacao;
    CY ValorEmIndice;                    // RegTransacaoCompleto +94
    CY DepreciacaoAcumuladaEmIndice;     // +130
    CY DepreciacaoMes;                   // +138
    DWORD Grupo;                         // +260
};

static_assert(sizeof(ComplementoResumo) == 32);
static_assert(offsetof(ComplementoResumo, Grupo) == 28);

#pragma pack(pop)

// {EF3FE50C-158C-11D2-90D3-002018603580}
inline constexpr CLSID CLSID_Transacoes = qk::MakeGuid("{EF3FE50C-158C-11D2-90D3-002018603580}");

struct ITransacoes : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{EF3FE50B-158C-11D2-90D3-002018603580}");

    // 3: one transaction by its id (RegTransacao +496); E_FAIL for an id that does not exist
    // (a caller scans consecutive ids until a read fails).
    virtual HRESULT LeTransacao(DWORD id, RegTransacao* transacao) = 0;
    QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5)
    // 6: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8)
    // 9: the number of the asset's transactions, which become the selection of slot 10; the
    // third value is not read by any caller (0).
    virtual HRESULT QuantidadeDoBem(DWORD idBem, DWORD* quantidade, DWORD* reservado) = 0;
    // 10: the ids of the last selection (slot 9, 32 or 35 in date order, 28 in id order; at
    // most `quantidade`).
    virtual HRESULT LeIds(DWORD quantidade, DWORD* ids) = 0;
    // 11: the assets (ids, in any order) whose transactions the caller selects next (slots 9,
    // 32, 35), a block of a listing: they are read at once (again when the data changed
    // since), and those slots answer from them until the next call of this slot (0 ids: none); their
    // selections do not lead to the whole table being read. The block the caller announces
    // after it (`seguintes` ids; 0: none) is read meanwhile.
    virtual HRESULT AnunciaBens(DWORD quantidade, const DWORD* ids, DWORD seguintes, const DWORD* idsSeguintes) = 0;
    QK_SLOT_LIVRE(12) QK_SLOT_LIVRE(13) QK_SLOT_LIVRE(14) QK_SLOT_LIVRE(15)
    QK_SLOT_LIVRE(16) QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19) QK_SLOT_LIVRE(20)
    QK_SLOT_LIVRE(21)
    // 22, 24, 25, 27, 29: the lists counted by the last slot 26 (at most `quantidade`):
    // write-offs, sales, transfers, merges and splits of the period, in date order.
    virtual HRESULT LeBaixas(DWORD quantidade, RegTransacao* transacoes) = 0;
    QK_SLOT_LIVRE(23)
    virtual HRESULT LeVendas(DWORD quantidade, RegTransacao* transacoes) = 0;
    virtual HRESULT LeTransferencias(DWORD quantidade, RegTransacao* transacoes) = 0;
    // 26: the counts of the period lists, transactions dated from the first day of the first
    // month to the last day of the last month.
    virtual HRESULT QuantidadesPeriodo(ContagensPeriodo* contagens, WORD primeiroMes, WORD ultimoMes) = 0;
    virtual HRESULT LeAglutinacoes(DWORD quantidade, RegTransacao* transacoes) = 0;
    // 28: the number of the transactions of a summary group (RegTransacaoCompleto +260), active
    // or not; they become the selection of slot 10, in id order.
    virtual HRESULT QuantidadeDoGrupo(DWORD grupo, DWORD* quantidade) = 0;
    virtual HRESULT LeDesmembramentos(DWORD quantidade, RegTransacao* transacoes) = 0;
    QK_SLOT_LIVRE(30) QK_SLOT_LIVRE(31)
    // 32, 35: the asset's transactions as slot 9 (for the movement lister and the residual
    // value); the second argument of 35 (0xFFFF) is not read.
    virtual HRESULT QuantidadeParaMovimentos(DWORD idBem, DWORD* quantidade, DWORD* reservado) = 0;
    QK_SLOT_LIVRE(33) QK_SLOT_LIVRE(34)
    virtual HRESULT QuantidadeParaResidual(DWORD idBem, DWORD reservado, DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(36) QK_SLOT_LIVRE(37) QK_SLOT_LIVRE(38)
    // 39, 40: the type-'G' transactions: the active transfers that changed the managerial
    // account (0x400), in date order. 39 takes a 10-byte key block whose first byte is 'G'
    // and writes their number at +24 of the 36-byte block; 40 gives them (at most
    // `quantidade`). Another letter selects nothing.
    virtual HRESULT QuantidadeTipoG(const BYTE* chave, BYTE* bloco, DWORD reservado1, DWORD reservado2) = 0;
    virtual HRESULT LeTipoG(BYTE tipo, DWORD quantidade, RegTransacao* transacoes) = 0;
    // 41: the summaries of slot 44 from the `primeiro`-th one (0-based) on, at most
    // `quantidade` of them, into the caller's array, and their number in *lidos (0 past the
    // end): a loader reads them in parts, never all of them at once.
    virtual HRESULT LeParteResumos(DWORD primeiro, DWORD quantidade, RegTransacaoCompleto* resumos, DWORD* lidos) = 0;
    // 42: slot 41 for a reader that reads the summaries once, part after part from the first:
    // where they are not kept for the process already, each part is read from the database
    // (the next part from the id after the last one given; a `primeiro` out of that sequence,
    // or after the data changed, is answered as slot 41 answers it), and none of them is kept.
    virtual HRESULT LeParteResumosDeUmaVez(DWORD primeiro, DWORD quantidade, RegTransacaoCompleto* resumos,
                                           DWORD* lidos) = 0;
    QK_SLOT_LIVRE(43)
    // 44: a summary (RegTransacaoCompleto) of every transaction of the company, active or
    // not, in id order, in task memory that the caller frees (none: null and 0).
    virtual HRESULT LeResumos(DWORD* quantidade, RegTransacaoCompleto** resumos) = 0;
    // 45, 46: start and end the summary pass; both succeed.
    virtual HRESULT PreparaResumos() = 0;
    virtual HRESULT EncerraResumos() = 0;
    // 47: the full record of a summary (by its +0, the transaction's id); E_FAIL when there
    // is none.
    virtual HRESULT LeTransacaoDoResumo(const RegTransacaoCompleto* resumo, RegTransacao* transacao) = 0;

protected:
    ~ITransacoes() = default;
};
