// The location server: the company's locations, each with a requester and a localization.
// The plant server and the location server keep the same record, ItemPlantaLocal (164).
// Key of slot 16: the item's number, which is also its id (+4 = +160); callers pass a 16-bit
// number or a 32-bit id, the interface takes 32 bits. Hierarchy: an item's parent is the
// item whose code is the item's code up to its last '.', '-' or '/' (none for a root).
#pragma once

#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/InterfaceSuite.h"

// {16B2156A-CC7D-4BAC-9938-15BABC10B172}
inline constexpr CLSID CLSID_Locais = qk::MakeGuid("{16B2156A-CC7D-4BAC-9938-15BABC10B172}");

struct ILocais : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{1B5A321C-BFFF-4786-AE2A-54F8527C0C42}");

    // 3, 4: start and end a reading; both succeed.
    virtual HRESULT AbreLeitura() = 0;
    virtual HRESULT FechaLeitura() = 0;
    QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8) QK_SLOT_LIVRE(9)
    QK_SLOT_LIVRE(10) QK_SLOT_LIVRE(11) QK_SLOT_LIVRE(12) QK_SLOT_LIVRE(13) QK_SLOT_LIVRE(14)
    // 15: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    // 16: one location.
    virtual HRESULT LeLocal(DWORD chave, ItemPlantaLocal* local) = 0;
    QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19)
    // 20: the id of the parent of the location with that code; 0 for a root.
    virtual HRESULT BuscaPai(BSTR codigo, DWORD* pai) = 0;
    QK_SLOT_LIVRE(21)
    // 22 and 27: the number of locations (the reports count with 22, the data layer with 27).
    virtual HRESULT Quantidade(DWORD* quantidade) = 0;
    // 23: every location, in number order (at most `quantidade`).
    virtual HRESULT LeLocais(DWORD quantidade, ItemPlantaLocal* locais) = 0;
    QK_SLOT_LIVRE(24) QK_SLOT_LIVRE(25) QK_SLOT_LIVRE(26)
    virtual HRESULT QuantidadeLocais(DWORD* quantidade) = 0;

protected:
    ~ILocais() = default;
};
