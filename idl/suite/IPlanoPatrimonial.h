// The Plano Patrimonial server: the asset chart of accounts.
#pragma once

#include "idl/suite/RegistrosConta.h"
#include "idl/suite/InterfaceSuite.h"

// {1E5D399C-D90C-11D1-9075-002018603580}
inline constexpr CLSID CLSID_PlanoPatrimonial = qk::MakeGuid("{1E5D399C-D90C-11D1-9075-002018603580}");

struct IPlanoPatrimonial : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{1E5D399B-D90C-11D1-9075-002018603580}");

    QK_SLOT_LIVRE(3) QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7)
    QK_SLOT_LIVRE(8) QK_SLOT_LIVRE(9) QK_SLOT_LIVRE(10) QK_SLOT_LIVRE(11)
    // 12: every account id, in id order (at most `quantidade`).
    virtual HRESULT LeIds(DWORD quantidade, DWORD* ids) = 0;
    // 13: the number of accounts.
    virtual HRESULT Quantidade(DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(14) QK_SLOT_LIVRE(15)
    // 16: one account.
    virtual HRESULT LeConta(DWORD id, RegContaPatrimonial* conta) = 0;
    // 17, 18: close and open a reading; both succeed.
    virtual HRESULT FechaLeitura() = 0;
    virtual HRESULT AbreLeitura() = 0;
    // 19: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;

protected:
    ~IPlanoPatrimonial() = default;
};
