// The PIS/COFINS SPED server: the company's PIS/COFINS credit records of a calculation month,
// of two kinds (RegCreditoPisCofins346 and RegCreditoPisCofins358).
#pragma once

#include "idl/suite/RegistrosBem.h"
#include "idl/suite/InterfaceSuite.h"

// {A0EF4E62-7ADF-4047-84AC-3249CFFB8668}
inline constexpr CLSID CLSID_SpedPisCofins = qk::MakeGuid("{A0EF4E62-7ADF-4047-84AC-3249CFFB8668}");

struct ISpedPisCofins : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{C7DBB753-E1E2-48D1-BDB0-9B5D912DFBC4}");

    QK_SLOT_LIVRE(3) QK_SLOT_LIVRE(4)
    // 5: opens the company (company, user, 0).
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG reservado) = 0;
    QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8) QK_SLOT_LIVRE(9) QK_SLOT_LIVRE(10)
    QK_SLOT_LIVRE(11) QK_SLOT_LIVRE(12) QK_SLOT_LIVRE(13) QK_SLOT_LIVRE(14) QK_SLOT_LIVRE(15)
    QK_SLOT_LIVRE(16) QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19) QK_SLOT_LIVRE(20)
    QK_SLOT_LIVRE(21) QK_SLOT_LIVRE(22) QK_SLOT_LIVRE(23) QK_SLOT_LIVRE(24) QK_SLOT_LIVRE(25)
    QK_SLOT_LIVRE(26) QK_SLOT_LIVRE(27)
    // 28: prepares the credits of the company (company, user, 0); may write an error code
    // into the first argument (the stand-in leaves it).
    virtual HRESULT Prepara(WORD* erro, BSTR empresa, WORD usuario, LONG reservado) = 0;
    // 29: closes; the word out is 0.
    virtual HRESULT Fecha(WORD* resultado) = 0;
    // 30: the counts of the two kinds of records of the month of the calculation day; they
    // become the selection of slots 32 and 33. The branch filter (slot n holds n when branch
    // n may be listed) is the caller's to apply: every record of the month is counted.
    virtual HRESULT Quantidades(DWORD filiais, const WORD* filtroFiliais, DWORD* quantidade1, DWORD* quantidade2,
                                WORD diaCalculo) = 0;
    QK_SLOT_LIVRE(31)
    // 32, 33: the records of the last slot 30 (at most `quantidade`), in their order.
    virtual HRESULT LeCreditos1(DWORD quantidade, RegCreditoPisCofins346* creditos) = 0;
    virtual HRESULT LeCreditos2(DWORD quantidade, RegCreditoPisCofins358* creditos) = 0;

protected:
    ~ISpedPisCofins() = default;
};
