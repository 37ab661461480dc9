// The currency index server: index and currency value series by day. It has no open call:
// it reads the company that any stand-in of the process opened last. A series is named; its
// values are kept per day (RegValorIndice), a day without a value has no position.
#pragma once

#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// The index record of a period (slot 11, 32 bytes): the index over the period (the last
// value of the period over the last value before it), then the opening and closing values,
// which the callers overwrite, and a fourth value of the server (the number of values of the
// period).
struct RegIndiceMes {
    CY IndicePeriodo;
    CY Abertura;
    CY Fechamento;
    CY Quarto;
};

static_assert(sizeof(RegIndiceMes) == 32);
static_assert(offsetof(RegIndiceMes, Fechamento) == 16);

// One value of a series at one day (the table's key columns: the index name and the day).
struct RegValorIndice {
    CY Valor;
};

static_assert(sizeof(RegValorIndice) == 8);

#pragma pack(pop)

// {871E8FCE-ADE8-11D1-B180-00504D00DE48}
inline constexpr CLSID CLSID_IndicesMoeda = qk::MakeGuid("{871E8FCE-ADE8-11D1-B180-00504D00DE48}");

struct IIndicesMoeda : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{871E8FCD-ADE8-11D1-B180-00504D00DE48}");

    QK_SLOT_LIVRE(3) QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6)
    // 7: selects the index of that name for the following calls.
    virtual HRESULT SelecionaIndice(BSTR indice) = 0;
    QK_SLOT_LIVRE(8)
    // 9: the first day of the selected series.
    virtual HRESULT PrimeiroDia(WORD* dia) = 0;
    // 10: the value at the current position (nothing written when unpositioned).
    virtual HRESULT LeValor(CY* valor) = 0;
    // 11: the period record of the selected index (32 bytes written).
    virtual HRESULT LeIndicePeriodo(WORD primeiroDia, WORD ultimoDia, RegIndiceMes* registro) = 0;
    QK_SLOT_LIVRE(12)
    // 13: whether the index exists.
    virtual HRESULT ExisteIndice(BSTR indice, DWORD* encontrado) = 0;
    QK_SLOT_LIVRE(14)
    // 15: positions on a day (found <= 0: not found).
    virtual HRESULT Posiciona(LONG posicao, DWORD* encontrado) = 0;

protected:
    ~IIndicesMoeda() = default;
};
