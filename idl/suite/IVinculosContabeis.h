// The accounting link server: the posting links of the Plano Patrimonial accounts to accounts
// of the accounting chart ('C').
#pragma once

#include "idl/suite/InterfaceSuite.h"
#include "platform/win/WinTypes.h"

#include <cstddef>

#pragma pack(push, 1)

// One posting link (slot 10, 92 bytes).
struct RegVinculoContabil {
    BYTE Opcoes;                  // option bits 0x02 and 0x04
    // The value bases the link covers: 0x01 all, 0x02 VO, 0x04 LT, 0x08 DE, 0x10 CE, 0x20 VS.
    BYTE Bases;
    DWORD ContaPatrimonial;       // the Plano Patrimonial account the link belongs to
    char Codigo[10];              // the link's code, zero-ended
    DWORD Contas1[6];             // +16 .. +36: accounting-chart accounts, 0 = none
    DWORD Contas2[6];             // +40 .. +60
    BYTE Reservado64[4];
    BYTE TipoValor;               // the value kind it posts, 1 to 7
    BYTE Reservado69;
    WORD Filial;                  // 0: every branch
    BYTE Indicador;
    BYTE Reservado73[19];
};

static_assert(sizeof(RegVinculoContabil) == 92);
static_assert(offsetof(RegVinculoContabil, Bases) == 1);
static_assert(offsetof(RegVinculoContabil, ContaPatrimonial) == 2);
static_assert(offsetof(RegVinculoContabil, Codigo) == 6);
static_assert(offsetof(RegVinculoContabil, Contas1) == 16);
static_assert(offsetof(RegVinculoContabil, Contas1[5]) == 36);
static_assert(offsetof(RegVinculoContabil, Contas2) == 40);
static_assert(offsetof(RegVinculoContabil, Contas2[3]) == 52);
static_assert(offsetof(RegVinculoContabil, Contas2[5]) == 60);
static_assert(offsetof(RegVinculoContabil, TipoValor) == 68);
static_assert(offsetof(RegVinculoContabil, Filial) == 70);
static_assert(offsetof(RegVinculoContabil, Indicador) == 72);

#pragma pack(pop)

// {CA0D5C21-80A0-11D2-9165-002018603580}
inline constexpr CLSID CLSID_VinculosContabeis = qk::MakeGuid("{CA0D5C21-80A0-11D2-9165-002018603580}");

struct IVinculosContabeis : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{CA0D5C20-80A0-11D2-9165-002018603580}");

    QK_SLOT_LIVRE(3) QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5)
    // 6, 7: open and close (reads go on regardless).
    virtual HRESULT AbreLeitura() = 0;
    virtual HRESULT Fecha() = 0;
    QK_SLOT_LIVRE(8) QK_SLOT_LIVRE(9)
    // 10: one link; E_FAIL for an id that does not exist.
    virtual HRESULT LeVinculo(DWORD id, RegVinculoContabil* vinculo) = 0;
    QK_SLOT_LIVRE(11) QK_SLOT_LIVRE(12)
    // 13: the number of all links, which become the selection of slot 17.
    virtual HRESULT Quantidade(DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(14) QK_SLOT_LIVRE(15)
    // 16: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    // 17: the ids of the last slot 13 or 18 selection, in the server's order (at most
    // `quantidade`).
    virtual HRESULT LeIds(DWORD quantidade, DWORD* ids) = 0;
    // 18: the number of one Plano Patrimonial account's links, which become the selection.
    virtual HRESULT QuantidadeDaConta(DWORD contaPatrimonial, DWORD* quantidade) = 0;

protected:
    ~IVinculosContabeis() = default;
};
