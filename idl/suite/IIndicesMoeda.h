// The currency index server: index and currency value series by day. It has no open call:
// it reads the company that any stand-in of the process opened last. A series is the values
// of its days (ValorIndiceDia); its first day is the earliest day it has a value for.
#pragma once

#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// One day's value of a series (table ValorIndiceDia; key column Nome, the series' name).
struct ValorIndiceDia {
    WORD Dia;                     // 16-bit day number
    CY Valor;
};

static_assert(sizeof(ValorIndiceDia) == 10);
static_assert(offsetof(ValorIndiceDia, Valor) == 2);

#pragma pack(pop)

// {871E8FCE-ADE8-11D1-B180-00504D00DE48}
inline constexpr CLSID CLSID_IndicesMoeda = qk::MakeGuid("{871E8FCE-ADE8-11D1-B180-00504D00DE48}");

struct IIndicesMoeda : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{871E8FCD-ADE8-11D1-B180-00504D00DE48}");

    QK_SLOT_LIVRE(3) QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6)
    // 7: selects the index of that name for the following calls (E_FAIL for a name without
    // values). Before any selection the calls read the series named in the properties record
    // (RegPropriedades +146), else the first name.
    virtual HRESULT SelecionaIndice(BSTR indice) = 0;
    QK_SLOT_LIVRE(8)
    // 9: the first day of the selected series (16 bits written; E_FAIL when it has no values).
    virtual HRESULT PrimeiroDia(WORD* dia) = 0;
    // 10: the value at the current position (nothing written when unpositioned).
    virtual HRESULT LeValor(CY* valor) = 0;
    // 11: the 32-byte period record of the index.
    virtual HRESULT LeIndicePeriodo(WORD primeiroDia, WORD ultimoDia, void* registro) = 0;
    QK_SLOT_LIVRE(12)
    // 13: whether the index exists.
    virtual HRESULT ExisteIndice(BSTR indice, DWORD* encontrado) = 0;
    QK_SLOT_LIVRE(14)
    // 15: positions on the day first day + position - 1: found 1 when the series has a value
    // that day, else 0 (and no position).
    virtual HRESULT Posiciona(LONG posicao, DWORD* encontrado) = 0;

protected:
    ~IIndicesMoeda() = default;
};
