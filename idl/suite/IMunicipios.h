// The municipality server: municipalities by code.
#pragma once

#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// One municipality (74 bytes).
struct RegMunicipio {
    char Nome[42];                // variable 1407
    DWORD Numero;                 // variable 1406
    BYTE Reservado46[24];
    char Uf[4];                   // state, variable 1408
};

static_assert(sizeof(RegMunicipio) == 74);
static_assert(offsetof(RegMunicipio, Numero) == 42);
static_assert(offsetof(RegMunicipio, Uf) == 70);

#pragma pack(pop)

// {C34B1804-02FB-11D3-AE44-00A0C99213AC}
inline constexpr CLSID CLSID_Municipios = qk::MakeGuid("{C34B1804-02FB-11D3-AE44-00A0C99213AC}");

struct IMunicipios : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{C34B1803-02FB-11D3-AE44-00A0C99213AC}");

    // 3: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    QK_SLOT_LIVRE(4)
    // 5: one municipality; code 0 is asked too, and is no municipality (E_FAIL).
    virtual HRESULT LeMunicipio(WORD codigo, RegMunicipio* municipio) = 0;

protected:
    ~IMunicipios() = default;
};
