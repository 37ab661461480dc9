// The calculated values server: each asset's calculated values per month.
#pragma once

#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosCalculo.h"
#include "idl/suite/InterfaceSuite.h"

// {02D8CE02-3927-11D2-9D19-00C0DFA528BD}
inline constexpr CLSID CLSID_ValoresCalculados = qk::MakeGuid("{02D8CE02-3927-11D2-9D19-00C0DFA528BD}");

struct IValoresCalculados : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{02D8CE12-3927-11D2-9D19-00C0DFA528BD}");

    // 3: open; callers pass (section, 1), (0, 1) or (section, 0) as the last two values: the
    // company is opened and both values are ignored.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG terceiro, LONG quarto) = 0;
    // 4: one asset's values at one month. The month is read as 16 bits at its address (a
    // caller that keeps it in 32 bits gives the same value); the last argument (4) is not read.
    virtual HRESULT LeValores(const DWORD* idBem, const WORD* mes, RegValoresCalculados* valores, LONG tipo) = 0;
    QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8) QK_SLOT_LIVRE(9)
    QK_SLOT_LIVRE(10) QK_SLOT_LIVRE(11)
    // 12: the values of `quantidade` assets at one month, record k for ids[k]; an asset
    // without values at that month gets a zero record. The id range is not read.
    virtual HRESULT LeValoresLista(DWORD quantidade, const WORD* mes, RegValoresCalculados* valores, LONG tipo,
                                   const DWORD* ids, DWORD primeiro, DWORD ultimo) = 0;
    QK_SLOT_LIVRE(13) QK_SLOT_LIVRE(14) QK_SLOT_LIVRE(15) QK_SLOT_LIVRE(16) QK_SLOT_LIVRE(17)
    QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19) QK_SLOT_LIVRE(20) QK_SLOT_LIVRE(21) QK_SLOT_LIVRE(22)
    QK_SLOT_LIVRE(23) QK_SLOT_LIVRE(24) QK_SLOT_LIVRE(25) QK_SLOT_LIVRE(26)
    // 27: one asset's month record; 1 (and nothing written) when the asset has none for that
    // month: callers take a negative result or 1 as "none".
    virtual HRESULT LeMes(DWORD idBem, WORD mes, Registro144* registro) = 0;

protected:
    ~IValoresCalculados() = default;
};
