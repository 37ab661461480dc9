// The localization server: localizations, which are addresses with a municipality code.
#pragma once

#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// One localization (166 bytes); copied whole into the report variables 1400-1405.
struct RegLocalizacao {
    BYTE Reservado0[4];
    WORD Codigo;                  // variable 1400; written into a location's copy at +156
    char Var1401[50];
    char Var1402[50];
    WORD Var1403;
    char Var1404[30];
    char Var1405[20];
    WORD Municipio;               // the municipality's code
    BYTE Reservado160[6];
};

static_assert(sizeof(RegLocalizacao) == 166);
static_assert(offsetof(RegLocalizacao, Codigo) == 4);
static_assert(offsetof(RegLocalizacao, Var1401) == 6);
static_assert(offsetof(RegLocalizacao, Var1402) == 56);
static_assert(offsetof(RegLocalizacao, Var1403) == 106);
static_assert(offsetof(RegLocalizacao, Var1404) == 108);
static_assert(offsetof(RegLocalizacao, Var1405) == 138);
static_assert(offsetof(RegLocalizacao, Municipio) == 158);

#pragma pack(pop)

// {56E07712-8530-11D3-8E35-002018603580}
inline constexpr CLSID CLSID_Localizacoes = qk::MakeGuid("{56E07712-8530-11D3-8E35-002018603580}");

struct ILocalizacoes : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{56E07711-8530-11D3-8E35-002018603580}");

    // 3, 4: start and end a reading; both succeed once the server is open.
    virtual HRESULT AbreLeitura() = 0;
    virtual HRESULT FechaLeitura() = 0;
    QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8)
    // 9: every localization id, in id order (at most `quantidade`).
    virtual HRESULT LeIds(DWORD quantidade, DWORD* ids) = 0;
    // 10: the number of localizations.
    virtual HRESULT Quantidade(DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(11) QK_SLOT_LIVRE(12)
    // 13: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    // 14: one localization, by its id (ItemPlantaLocal +156).
    virtual HRESULT LeLocalizacao(DWORD id, RegLocalizacao* localizacao) = 0;

protected:
    ~ILocalizacoes() = default;
};
