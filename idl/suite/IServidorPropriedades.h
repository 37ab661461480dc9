// The properties server: the company's properties record (the conversion index name, rules,
// the reference month and the species code mask).
#pragma once

#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/InterfaceSuite.h"

#pragma pack(push, 1)

// The company's processing month (table MesProcessamento, one row per company).
struct MesProcessamento {
    DWORD Mes;                    // month number
};

static_assert(sizeof(MesProcessamento) == 4);

#pragma pack(pop)

// {F1AD6DC8-D853-11D1-9074-002018603580}
inline constexpr CLSID CLSID_ServidorPropriedades = qk::MakeGuid("{F1AD6DC8-D853-11D1-9074-002018603580}");

struct IServidorPropriedades : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{F1AD6DC7-D853-11D1-9074-002018603580}");

    // 3: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8)
    // 9: the processing month (the audit's), 32 bits; E_FAIL when the company has none.
    virtual HRESULT LeMesProcessamento(DWORD* mes) = 0;
    QK_SLOT_LIVRE(10) QK_SLOT_LIVRE(11) QK_SLOT_LIVRE(12) QK_SLOT_LIVRE(13) QK_SLOT_LIVRE(14)
    QK_SLOT_LIVRE(15) QK_SLOT_LIVRE(16) QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19)
    QK_SLOT_LIVRE(20) QK_SLOT_LIVRE(21) QK_SLOT_LIVRE(22) QK_SLOT_LIVRE(23) QK_SLOT_LIVRE(24)
    QK_SLOT_LIVRE(25) QK_SLOT_LIVRE(26) QK_SLOT_LIVRE(27) QK_SLOT_LIVRE(28) QK_SLOT_LIVRE(29)
    QK_SLOT_LIVRE(30) QK_SLOT_LIVRE(31) QK_SLOT_LIVRE(32) QK_SLOT_LIVRE(33) QK_SLOT_LIVRE(34)
    QK_SLOT_LIVRE(35) QK_SLOT_LIVRE(36) QK_SLOT_LIVRE(37) QK_SLOT_LIVRE(38) QK_SLOT_LIVRE(39)
    QK_SLOT_LIVRE(40) QK_SLOT_LIVRE(41) QK_SLOT_LIVRE(42) QK_SLOT_LIVRE(43)
    // 44: the properties record: 1030 bytes written (callers that reserve 1032 keep their two
    // last bytes zero).
    virtual HRESULT LePropriedades(RegPropriedades* propriedades) = 0;
    QK_SLOT_LIVRE(45) QK_SLOT_LIVRE(46) QK_SLOT_LIVRE(47) QK_SLOT_LIVRE(48) QK_SLOT_LIVRE(49)
    QK_SLOT_LIVRE(50) QK_SLOT_LIVRE(51) QK_SLOT_LIVRE(52) QK_SLOT_LIVRE(53) QK_SLOT_LIVRE(54)
    QK_SLOT_LIVRE(55) QK_SLOT_LIVRE(56) QK_SLOT_LIVRE(57) QK_SLOT_LIVRE(58) QK_SLOT_LIVRE(59)
    QK_SLOT_LIVRE(60) QK_SLOT_LIVRE(61) QK_SLOT_LIVRE(62) QK_SLOT_LIVRE(63) QK_SLOT_LIVRE(64)
    // 65: close, before the release.
    virtual HRESULT Fecha() = 0;

protected:
    ~IServidorPropriedades() = default;
};
