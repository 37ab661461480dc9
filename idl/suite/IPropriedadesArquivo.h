// The properties-file server: the company's properties file, with the company's properties
// record and the property areas of its branches, each valid from a day on.
//
// Most slots answer two status words besides their result: status (16 bits) and status2
// (32 bits). A negative result is a failed call; a status other than 0 is a call that ran and
// refused (the file or the record is missing): callers treat them as separate failures.
#pragma once

#include "platform/win/WinTypes.h"
#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// The company's properties record (slot 13).
struct PropriedadesEmpresa {
    // The properties' month (month number); from January 2003 (1861) on, the company/branch
    // component is told to work in its newer form.
    WORD Mes;
    BYTE Reservado2[180];
};

static_assert(sizeof(PropriedadesEmpresa) == 182);
static_assert(offsetof(PropriedadesEmpresa, Mes) == 0);

// The property area of one branch at one day (slot 7): 2200 bytes and a closing word.
struct PropriedadesFilial {
    BYTE Reservado0[237];
    // The branch's setting in a group of branches of one company: 1 the branch whose
    // configuration the group shares, 2 a branch that follows it; other values: on its own.
    BYTE Configuracao;
    BYTE Reservado238[364];
    WORD Campo602;
    WORD Campo604;
    BYTE Reservado606[1594];
    WORD Final;
};

static_assert(sizeof(PropriedadesFilial) == 2202);
static_assert(offsetof(PropriedadesFilial, Configuracao) == 237);
static_assert(offsetof(PropriedadesFilial, Campo602) == 602);
static_assert(offsetof(PropriedadesFilial, Campo604) == 604);
static_assert(offsetof(PropriedadesFilial, Final) == 2200);

#pragma pack(pop)

// Status words of the stand-in.
constexpr WORD kStatusArquivoAusente = 12;   // open: the company keeps no properties record
constexpr WORD kStatusChaveAusente = 4;      // no record for what was asked

// {49771523-8099-11D2-BD5B-0020186023A1}
inline constexpr CLSID CLSID_PropriedadesArquivo = qk::MakeGuid("{49771523-8099-11D2-BD5B-0020186023A1}");

struct IPropriedadesArquivo : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{49771521-8099-11D2-BD5B-0020186023A1}");

    // 3: opens the company's properties file (the last argument is 0). Status
    // kStatusArquivoAusente when the company keeps no properties record.
    virtual HRESULT Abre(WORD* status, BSTR empresa, WORD usuario, LONG secao, LONG reservado) = 0;
    // 4 and 5: begin and end the reading of a branch's area.
    virtual HRESULT IniciaLeituraFilial(WORD* status, DWORD* status2) = 0;
    virtual HRESULT FinalizaLeituraFilial(WORD* status, DWORD* status2) = 0;
    QK_SLOT_LIVRE(6)
    // 7: the area that slot 8 selected (2202 bytes written); E_FAIL with none selected.
    virtual HRESULT LePropriedadesFilial(PropriedadesFilial* area) = 0;
    // 8: selects the branch's area valid at the day (a 16-bit day number): the one with the
    // latest starting day not after it. Status kStatusChaveAusente when there is none.
    virtual HRESULT SelecionaFilial(WORD* status, DWORD* status2, WORD filial, WORD dia) = 0;
    QK_SLOT_LIVRE(9)
    // 10, 14, 11: begin the reading of the company's record, find it (status
    // kStatusChaveAusente when the company has none), end the reading.
    virtual HRESULT IniciaLeitura(WORD* status, DWORD* status2) = 0;
    virtual HRESULT FinalizaLeitura(WORD* status, DWORD* status2) = 0;
    QK_SLOT_LIVRE(12)
    // 13: the company's properties record (182 bytes written); E_FAIL when it has none.
    virtual HRESULT LePropriedadesEmpresa(PropriedadesEmpresa* propriedades) = 0;
    virtual HRESULT LocalizaEmpresa(WORD* status, DWORD* status2) = 0;
    QK_SLOT_LIVRE(15) QK_SLOT_LIVRE(16) QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19)
    QK_SLOT_LIVRE(20) QK_SLOT_LIVRE(21) QK_SLOT_LIVRE(22) QK_SLOT_LIVRE(23) QK_SLOT_LIVRE(24)
    // 25: an option of the open file; the stand-in accepts any value (status 0).
    virtual HRESULT Opcao(LONG valor, WORD* status, DWORD* status2) = 0;

protected:
    ~IPropriedadesArquivo() = default;
};
