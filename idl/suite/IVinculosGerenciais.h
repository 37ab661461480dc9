// The account binding server: the bindings of a Plano Patrimonial account to two managerial
// accounts.
#pragma once

#include "idl/suite/InterfaceSuite.h"
#include "platform/win/WinTypes.h"

#include <cstddef>

#pragma pack(push, 1)

// One binding (slot 12, 28 bytes).
struct RegVinculoGerencial {
    DWORD Id;                     // the binding's id in the server
    DWORD ContaPatrimonial;       // Plano Patrimonial account id
    DWORD ContaGerencial2;        // the second managerial account
    DWORD ContaGerencial1;        // the first managerial account
    BYTE Reservado16[12];
};

static_assert(sizeof(RegVinculoGerencial) == 28);
static_assert(offsetof(RegVinculoGerencial, ContaPatrimonial) == 4);
static_assert(offsetof(RegVinculoGerencial, ContaGerencial2) == 8);
static_assert(offsetof(RegVinculoGerencial, ContaGerencial1) == 12);

#pragma pack(pop)

// {7B6B1950-2705-4D36-8EFE-7DD9474193E5}
inline constexpr CLSID CLSID_VinculosGerenciais = qk::MakeGuid("{7B6B1950-2705-4D36-8EFE-7DD9474193E5}");

struct IVinculosGerenciais : IUnknown {
    // The identifier differs from the class's in its first and last digit.
    static constexpr IID iid = qk::MakeGuid("{9B6B1950-2705-4D36-8EFE-7DD9474193E4}");

    // 3: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    // 4, 5: open and close the item set (reads go on regardless).
    virtual HRESULT AbreItens() = 0;
    virtual HRESULT FechaItens() = 0;
    QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8) QK_SLOT_LIVRE(9)
    // 10: the number of bindings; every binding becomes the selection of slot 11.
    virtual HRESULT Quantidade(DWORD* quantidade) = 0;
    // 11: the ids counted by slot 10, in the server's order (at most `quantidade`).
    virtual HRESULT LeIds(DWORD quantidade, DWORD* ids) = 0;
    // 12: one binding; E_FAIL for an id that does not exist.
    virtual HRESULT LeVinculo(DWORD id, RegVinculoGerencial* vinculo) = 0;

protected:
    ~IVinculosGerenciais() = default;
};
