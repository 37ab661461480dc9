// The history text server: history texts (templates) by code.
#pragma once

#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/InterfaceSuite.h"

// {1BF7C16E-BCD6-11D1-B092-0040C708C616}
inline constexpr CLSID CLSID_Historicos = qk::MakeGuid("{1BF7C16E-BCD6-11D1-B092-0040C708C616}");

struct IHistoricos : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{1BF7C16D-BCD6-11D1-B092-0040C708C616}");

    QK_SLOT_LIVRE(3) QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7)
    QK_SLOT_LIVRE(8) QK_SLOT_LIVRE(9) QK_SLOT_LIVRE(10) QK_SLOT_LIVRE(11) QK_SLOT_LIVRE(12)
    // 13: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    QK_SLOT_LIVRE(14) QK_SLOT_LIVRE(15) QK_SLOT_LIVRE(16) QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18)
    // 19, 20: start reading and close; both succeed.
    virtual HRESULT AbreLeitura() = 0;
    virtual HRESULT Fecha() = 0;
    QK_SLOT_LIVRE(21)
    // 22: the history text of a code.
    virtual HRESULT LeHistorico(WORD codigo, RegHistorico* historico) = 0;

protected:
    ~IHistoricos() = default;
};
