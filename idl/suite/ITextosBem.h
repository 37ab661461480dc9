// The asset text server: the free texts of an asset, in their order.
#pragma once

#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// One text of an asset (272 bytes), copied whole into the report variables 2350-2400.
struct RegTextoBem {
    BYTE Reservado0[10];
    char Texto[262];
};

static_assert(sizeof(RegTextoBem) == 272);
static_assert(offsetof(RegTextoBem, Texto) == 10);

#pragma pack(pop)

// {90503FB7-047D-4F5E-AAC2-2C776F5B8B29}
inline constexpr CLSID CLSID_TextosBem = qk::MakeGuid("{90503FB7-047D-4F5E-AAC2-2C776F5B8B29}");

struct ITextosBem : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{0DA322A1-9B48-4E90-97DA-051A26A8668A}");

    // 3: open, with the company as a narrow text.
    virtual HRESULT Abre(const char* empresa, WORD usuario, LONG secao) = 0;
    QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5)
    // 6: the texts of an asset (its key, RegBem +1040) in a block of task memory that the
    // caller frees; no texts: 0 and a null block.
    virtual HRESULT LeTextos(DWORD chave, DWORD* quantidade, RegTextoBem** textos) = 0;

protected:
    ~ITextosBem() = default;
};
