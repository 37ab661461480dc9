// The species server: the asset species (espécies). Results are 0 or negative: a positive
// result is fatal to its callers (they end the process with it), so the stand-in gives one
// only through fault injection.
#pragma once

#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// One species (98 bytes). Callers also copy it whole into the report variables 1100-1199.
struct RegEspecie {
    BYTE Reservado0[6];
    char Codigo[10];              // the code's digits (variable 1100)
    BYTE Reservado16[2];
    char CodigoFormatado[12];     // the code with '.' separators (variable 1101); the listing's key
    BYTE Reservado30[18];
    char Descricao[50];           // variable 1102
};

static_assert(sizeof(RegEspecie) == 98);
static_assert(offsetof(RegEspecie, Codigo) == 6);
static_assert(offsetof(RegEspecie, CodigoFormatado) == 18);
static_assert(offsetof(RegEspecie, Descricao) == 48);

#pragma pack(pop)

// {120DEED1-260A-11D2-90E7-002018603580}
inline constexpr CLSID CLSID_Especies = qk::MakeGuid("{120DEED1-260A-11D2-90E7-002018603580}");

struct IEspecies : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{120DEED0-260A-11D2-90E7-002018603580}");

    // 3: open, with the company as a narrow text; the option byte (0) is not read.
    virtual HRESULT Abre(const char* empresa, WORD usuario, LONG secao, BYTE opcao) = 0;
    QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7)
    // 8: close.
    virtual HRESULT Fecha() = 0;
    // 9: the species of a code (its RegBem +28 code).
    virtual HRESULT LeEspecie(LONG codigo, RegEspecie* especie) = 0;
    // 10: the number of species codes.
    virtual HRESULT QuantidadeCodigos(DWORD* quantidade) = 0;
    // 11: every species code, in code order (at most `quantidade`).
    virtual HRESULT LeCodigos(DWORD quantidade, LONG* codigos) = 0;
    QK_SLOT_LIVRE(12) QK_SLOT_LIVRE(13) QK_SLOT_LIVRE(14) QK_SLOT_LIVRE(15) QK_SLOT_LIVRE(16)
    QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19) QK_SLOT_LIVRE(20)
    // 21: every species, in code order (at most `quantidade`).
    virtual HRESULT LeEspecies(DWORD quantidade, RegEspecie* especies) = 0;
    // 22 and 23: the number of species (the species client counts with 22, the asset loader
    // with 23).
    virtual HRESULT QuantidadeEspecies(DWORD* quantidade) = 0;
    virtual HRESULT Quantidade(DWORD* quantidade) = 0;

protected:
    ~IEspecies() = default;
};
