// The currency index server: index and currency value series by day. It has no open call:
// it reads the company that any stand-in of the process opened last. Until an index is
// selected (slot 7) the calls read the company's default series, the one without a name.
#pragma once

#include "idl/suite/InterfaceSuite.h"
#include "idl/suite/RegistrosCalculo.h"

#pragma pack(push, 1)

// One day's value of an index series, as the stand-in keeps it (table ValorIndiceMoeda, keyed
// by the index name, "" for the default series, and the 16-bit day number).
struct ValorIndiceMoeda {
    CY Valor;
};

static_assert(sizeof(ValorIndiceMoeda) == 8);

#pragma pack(pop)

// {871E8FCE-ADE8-11D1-B180-00504D00DE48}
inline constexpr CLSID CLSID_IndicesMoeda = qk::MakeGuid("{871E8FCE-ADE8-11D1-B180-00504D00DE48}");

struct IIndicesMoeda : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{871E8FCD-ADE8-11D1-B180-00504D00DE48}");

    QK_SLOT_LIVRE(3) QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6)
    // 7: selects the index of that name for the following calls.
    virtual HRESULT SelecionaIndice(BSTR indice) = 0;
    QK_SLOT_LIVRE(8)
    // 9: the first day of the selected series (E_FAIL for a series without values).
    virtual HRESULT PrimeiroDia(WORD* dia) = 0;
    // 10: the value at the current position (nothing written when unpositioned).
    virtual HRESULT LeValor(CY* valor) = 0;
    // 11: the index of the days first..last: +0 the last value of the period over the last
    // value before it (1 when there is none before), +8/+16 the first and last values in the
    // period, +24 the number of days with a value; E_FAIL (nothing written) when no day of the
    // period has a value, DISP_E_OVERFLOW (nothing written) when the quotient does not fit.
    virtual HRESULT LeIndicePeriodo(WORD primeiroDia, WORD ultimoDia, RegIndiceMes* registro) = 0;
    QK_SLOT_LIVRE(12)
    // 13: whether the index exists.
    virtual HRESULT ExisteIndice(BSTR indice, DWORD* encontrado) = 0;
    QK_SLOT_LIVRE(14)
    // 15: positions on the day first day + position - 1 (found 1), or leaves the series
    // unpositioned (found 0) when that day has no value.
    virtual HRESULT Posiciona(LONG posicao, DWORD* encontrado) = 0;

protected:
    ~IIndicesMoeda() = default;
};
