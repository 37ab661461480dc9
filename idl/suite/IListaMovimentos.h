// The movement list server: the asset movement items of a period, grouped by location and,
// within a location, by group.
#pragma once

#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// One movement item (108 bytes), copied whole into the report variables 2316-2322.
struct ItemMovimento {
    DWORD Id;                     // the item's id
    DWORD Local;                  // location id (location server slot 16)
    DWORD Grupo;                  // asset group; a change opens a new group, 0 = none
    char CodBem[24];              // the asset's code (asset server slot 28)
    BYTE Reservado36[36];
    WORD Dia;                     // variable 2316 (day number)
    WORD Hora;                    // variable 2317 (time of day in seconds)
    LONG Numero;                  // variable 2320
    char Letra;                   // variable 2319
    BYTE Reservado81;
    WORD DiaRetorno;              // variable 2318 (day number)
    BYTE Reservado84[12];
    char Texto1[5];               // variable 2321
    char Texto2[7];               // variable 2322
};

static_assert(sizeof(ItemMovimento) == 108);
static_assert(offsetof(ItemMovimento, Local) == 4);
static_assert(offsetof(ItemMovimento, Grupo) == 8);
static_assert(offsetof(ItemMovimento, CodBem) == 12);
static_assert(offsetof(ItemMovimento, Dia) == 72);
static_assert(offsetof(ItemMovimento, Hora) == 74);
static_assert(offsetof(ItemMovimento, Numero) == 76);
static_assert(offsetof(ItemMovimento, Letra) == 80);
static_assert(offsetof(ItemMovimento, DiaRetorno) == 82);
static_assert(offsetof(ItemMovimento, Texto1) == 96);
static_assert(offsetof(ItemMovimento, Texto2) == 101);

#pragma pack(pop)

// {59EC7971-6CE0-48C8-98D1-0D87696797A0}
inline constexpr CLSID CLSID_ListaMovimentos = qk::MakeGuid("{59EC7971-6CE0-48C8-98D1-0D87696797A0}");

struct IListaMovimentos : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{7D92DFDD-6C2F-41A5-8016-694081AEF961}");

    // 3: open, with the company as a narrow text.
    virtual HRESULT Abre(const char* empresa, WORD usuario, LONG secao) = 0;
    QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8)
    // 9: the items dated from `primeiroDia` to `ultimoDia` (inclusive) whose id is one of
    // `ids` (a count of 0: every id), grouped by location and then by group, in a block of task
    // memory that the caller frees; none: 0 and a null block.
    virtual HRESULT LeItens(WORD primeiroDia, WORD ultimoDia, DWORD quantidadeIds, const DWORD* ids,
                            DWORD* quantidade, ItemMovimento** itens) = 0;

protected:
    ~IListaMovimentos() = default;
};
