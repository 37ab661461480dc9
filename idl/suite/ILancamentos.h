// The entries file server: the accounting entries files of the asset module, which the
// posting reports read and rewrite. A file holds entries and their managerial lines; in a
// month's selection an entry's managerial lines come together, ahead of the entry they
// belong to. An entry has one id, which is both its id in the file's lists and its +296.
// Writes come as close (8), write (5 or 6), open (7): they are accepted while closed.
#pragma once

#include "idl/suite/RegistrosContabeis.h"
#include "idl/suite/InterfaceSuite.h"

// {3FB1C904-83BD-11D2-9167-002018603580}
inline constexpr CLSID CLSID_Lancamentos = qk::MakeGuid("{3FB1C904-83BD-11D2-9167-002018603580}");

struct ILancamentos : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{3FB1C903-83BD-11D2-9167-002018603580}");

    // 3: opens the company (no section).
    virtual HRESULT Abre(BSTR empresa, WORD usuario) = 0;
    QK_SLOT_LIVRE(4)
    // 5: rewrites the entry's posting fields: its key (+28) and its two result codes (+300,
    // +304); the asset module's fields stay as they are. E_FAIL for an id not in the file.
    virtual HRESULT GravaLancamento(DWORD id, const RegLancamento* lancamento) = 0;
    // 6: the entry's posting was reversed: its key is cleared, unless the accounting system
    // still holds a posting under it (a month blocked for integration). E_FAIL for an id not
    // in the file.
    virtual HRESULT EstornaLancamento(DWORD id) = 0;
    // 7, 8: open and close the named file (an absent file is an empty one).
    virtual HRESULT AbreArquivo() = 0;
    virtual HRESULT FechaArquivo() = 0;
    QK_SLOT_LIVRE(9)
    // 10: one entry or managerial line of the file.
    virtual HRESULT LeLancamento(DWORD id, RegLancamento* lancamento) = 0;
    QK_SLOT_LIVRE(11) QK_SLOT_LIVRE(12) QK_SLOT_LIVRE(13)
    // 14: the number of all entries and lines of the file, which it selects for slot 15.
    virtual HRESULT QuantidadeArquivo(DWORD* quantidade) = 0;
    // 15: the ids of the selection of the last counting slot (at most `quantidade`).
    virtual HRESULT LeIds(DWORD quantidade, DWORD* ids) = 0;
    // 16: the number of the entries and lines dated in the month, which it selects.
    virtual HRESULT QuantidadeMes(DWORD* quantidade, WORD mes) = 0;
    // 17: names the file that slot 7 opens.
    virtual HRESULT NomeiaArquivo(BSTR arquivo) = 0;
    QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19) QK_SLOT_LIVRE(20) QK_SLOT_LIVRE(21) QK_SLOT_LIVRE(22)
    QK_SLOT_LIVRE(23) QK_SLOT_LIVRE(24) QK_SLOT_LIVRE(25) QK_SLOT_LIVRE(26) QK_SLOT_LIVRE(27)
    // 28: the number of the managerial lines of the entry that the id names (the entry
    // itself or one of its lines), which it selects. The accounts and the branch passed
    // with it describe that entry; the lines are found by the id.
    virtual HRESULT QuantidadeGerenciais(DWORD conta, WORD filial, DWORD contaDebito, DWORD contaCredito, DWORD id,
                                         DWORD* quantidade) = 0;

protected:
    ~ILancamentos() = default;
};
