// The special rates server: dated special depreciation rates of an asset or a Plano
// Patrimonial account, and each asset's monthly movement items (RegMovimentoBem).
#pragma once

#include "idl/suite/RegistrosCalculo.h"
#include "idl/suite/InterfaceSuite.h"

// {E6BA5F84-2BA3-11D2-90EF-002018603580}
inline constexpr CLSID CLSID_TaxasEspeciais = qk::MakeGuid("{E6BA5F84-2BA3-11D2-90EF-002018603580}");

struct ITaxasEspeciais : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{9B184AD4-3367-11D2-90F9-002018603580}");

    // 3: called after the open; succeeds.
    virtual HRESULT Inicia() = 0;
    // 4: close; succeeds (reads go on).
    virtual HRESULT Fecha() = 0;
    QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7)
    // 8: open (company, user).
    virtual HRESULT Abre(BSTR empresa, WORD usuario) = 0;
    QK_SLOT_LIVRE(9) QK_SLOT_LIVRE(10) QK_SLOT_LIVRE(11)
    // 12: the ids of the movement items of the last slot 26, in month and asset order.
    virtual HRESULT LeIdsMovimentos(DWORD quantidade, DWORD* ids) = 0;
    // 13: one movement item; E_FAIL for an id that does not exist.
    virtual HRESULT LeMovimento(DWORD id, RegMovimentoBem* movimento) = 0;
    QK_SLOT_LIVRE(14)
    // 15: the number of special-rate records of the company.
    virtual HRESULT QuantidadeTaxas(DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(16) QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19) QK_SLOT_LIVRE(20)
    QK_SLOT_LIVRE(21) QK_SLOT_LIVRE(22) QK_SLOT_LIVRE(23) QK_SLOT_LIVRE(24) QK_SLOT_LIVRE(25)
    // 26: the number of movement items of the months first..last, which become the selection
    // of slot 12.
    virtual HRESULT QuantidadeMovimentos(WORD primeiroMes, WORD ultimoMes, DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(27) QK_SLOT_LIVRE(28)
    // 29: the first `quantidade` special-rate records, in the order of their ids.
    virtual HRESULT LeTaxas(DWORD quantidade, RegTaxaEspecial* taxas) = 0;

protected:
    ~ITaxasEspeciais() = default;
};
