// The currency index server: index and currency value series by day. It has no open call:
// it reads the company that any stand-in of the process opened last. The account reports
// create it and call nothing on it; its reading slots are not served yet.
#pragma once

#include "idl/suite/InterfaceSuite.h"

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
    // 11: the 32-byte period record of the index.
    virtual HRESULT LeIndicePeriodo(WORD primeiroDia, WORD ultimoDia, void* registro) = 0;
    QK_SLOT_LIVRE(12)
    // 13: whether the index exists.
    virtual HRESULT ExisteIndice(BSTR indice, DWORD* encontrado) = 0;
    QK_SLOT_LIVRE(14)
    // 15: positions on a day (found <= 0: not found).
    virtual HRESULT Posiciona(LONG posicao, DWORD* encontrado) = 0;

protected:
    ~IIndicesMoeda() = default;
};
