// The plant server: the company's plants, with their requester and hierarchy.
// The plant server and the location server keep the same record, ItemPlantaLocal (164).
// Key of slot 15: the item's number, which is also its id (+4 = +160); callers pass a 16-bit
// number or a 32-bit id, the interface takes 32 bits. Hierarchy: an item's parent is the
// item whose code is the item's code up to its last '.', '-' or '/' (none for a root).
#pragma once

#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/InterfaceSuite.h"

// {2592B571-7573-11D2-9150-002018603580}
inline constexpr CLSID CLSID_Plantas = qk::MakeGuid("{2592B571-7573-11D2-9150-002018603580}");

struct IPlantas : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{2592B570-7573-11D2-9150-002018603580}");

    // 3, 4: start and end a reading; both succeed.
    virtual HRESULT AbreLeitura() = 0;
    virtual HRESULT FechaLeitura() = 0;
    QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8) QK_SLOT_LIVRE(9)
    QK_SLOT_LIVRE(10) QK_SLOT_LIVRE(11) QK_SLOT_LIVRE(12) QK_SLOT_LIVRE(13)
    // 14: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    // 15: one plant.
    virtual HRESULT LePlanta(DWORD chave, ItemPlantaLocal* planta) = 0;
    QK_SLOT_LIVRE(16) QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18)
    // 19: the id of the parent of the plant with that code; 0 for a root.
    virtual HRESULT BuscaPai(BSTR codigo, DWORD* pai) = 0;
    QK_SLOT_LIVRE(20)
    // 21 and 26: the number of plants (the reports count with 21, the data layer with 26).
    virtual HRESULT Quantidade(DWORD* quantidade) = 0;
    // 22: every plant, in number order (at most `quantidade`).
    virtual HRESULT LePlantas(DWORD quantidade, ItemPlantaLocal* plantas) = 0;
    QK_SLOT_LIVRE(23) QK_SLOT_LIVRE(24) QK_SLOT_LIVRE(25)
    virtual HRESULT QuantidadePlantas(DWORD* quantidade) = 0;

protected:
    ~IPlantas() = default;
};
