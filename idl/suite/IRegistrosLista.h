// The three register servers whose records the id-selected list reports print: the list
// register of managerial accounts with two numbers, the list register that pairs a managerial
// account with an accounting account, and the plan items that link a Plano Patrimonial account
// to accounting accounts. The three share one design: an open call, a prepare call, a count
// that selects every record, the ids of that selection in the server's order, one record by id.
#pragma once

#include "idl/suite/InterfaceSuite.h"
#include "platform/win/WinTypes.h"

#include <cstddef>

#pragma pack(push, 1)

// A record of the list register of managerial accounts (20 bytes).
struct RegListaGerencial {
    DWORD Id;                     // the record's id in the register
    DWORD ContaGerencial;         // managerial account id
    LONG Numero2;                 // printed with "%d" into variable 3852
    LONG Numero1;                 // printed with "%d" into variable 3851
    BYTE Reservado16[4];
};

static_assert(sizeof(RegListaGerencial) == 20);
static_assert(offsetof(RegListaGerencial, ContaGerencial) == 4);
static_assert(offsetof(RegListaGerencial, Numero2) == 8);
static_assert(offsetof(RegListaGerencial, Numero1) == 12);

// A record of the list register that pairs a managerial and an accounting account (20 bytes).
struct RegGerencialContabil {
    DWORD Id;
    DWORD ContaGerencial;         // managerial account id
    DWORD ContaContabil;          // accounting account id
    BYTE Reservado12[8];
};

static_assert(sizeof(RegGerencialContabil) == 20);
static_assert(offsetof(RegGerencialContabil, ContaGerencial) == 4);
static_assert(offsetof(RegGerencialContabil, ContaContabil) == 8);

// A plan item: one link of a Plano Patrimonial account to an accounting account (24 bytes),
// copied whole into the report variables 3861-3870.
struct RegItemPlano {
    DWORD Id;
    DWORD ContaPatrimonial;       // Plano Patrimonial account id (the group key)
    DWORD ContaContabil;          // id of the linked accounting account
    CY Valor;                     // variable 3861
    BYTE Reservado20[4];
};

static_assert(sizeof(RegItemPlano) == 24);
static_assert(offsetof(RegItemPlano, ContaPatrimonial) == 4);
static_assert(offsetof(RegItemPlano, ContaContabil) == 8);
static_assert(offsetof(RegItemPlano, Valor) == 12);

#pragma pack(pop)

// {B27C7344-7A33-11D3-8E25-002018603580}
inline constexpr CLSID CLSID_ListaGerencial = qk::MakeGuid("{B27C7344-7A33-11D3-8E25-002018603580}");

struct IListaGerencial : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{B27C7341-7A33-11D3-8E25-002018603580}");

    // 3: prepares the reading.
    virtual HRESULT Prepara() = 0;
    QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8)
    // 9: the ids counted by slot 10, in the server's order (at most `quantidade`).
    virtual HRESULT LeIds(DWORD quantidade, DWORD* ids) = 0;
    // 10: the number of records; every record becomes the selection of slot 9.
    virtual HRESULT Quantidade(DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(11) QK_SLOT_LIVRE(12)
    // 13: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    // 14: one record; E_FAIL for an id that does not exist.
    virtual HRESULT LeRegistro(DWORD id, RegListaGerencial* registro) = 0;

protected:
    ~IListaGerencial() = default;
};

// {23801754-4C1F-11D4-9FB3-00D0092E5740}
inline constexpr CLSID CLSID_GerencialContabil = qk::MakeGuid("{23801754-4C1F-11D4-9FB3-00D0092E5740}");

struct IGerencialContabil : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{23801753-4C1F-11D4-9FB3-00D0092E5740}");

    // 3: prepares the reading.
    virtual HRESULT Prepara() = 0;
    QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8)
    // 9: the ids counted by slot 10, in the server's order.
    virtual HRESULT LeIds(DWORD quantidade, DWORD* ids) = 0;
    // 10: the number of records.
    virtual HRESULT Quantidade(DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(11)
    // 12: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    // 13: one record; E_FAIL for an id that does not exist.
    virtual HRESULT LeRegistro(DWORD id, RegGerencialContabil* registro) = 0;

protected:
    ~IGerencialContabil() = default;
};

// {AFD60D14-4DBB-11D4-9FB7-00D0092E5740}
inline constexpr CLSID CLSID_ItensPlano = qk::MakeGuid("{AFD60D14-4DBB-11D4-9FB7-00D0092E5740}");

struct IItensPlano : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{AFD60D13-4DBB-11D4-9FB7-00D0092E5740}");

    // 3: prepares the reading; 4 closes it (reads go on regardless).
    virtual HRESULT Prepara() = 0;
    virtual HRESULT Fecha() = 0;
    QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8)
    // 9: the ids counted by slot 10, in the server's order.
    virtual HRESULT LeIds(DWORD quantidade, DWORD* ids) = 0;
    // 10: the number of items.
    virtual HRESULT Quantidade(DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(11)
    // 12: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    // 13: one item; E_FAIL for an id that does not exist.
    virtual HRESULT LeItem(DWORD id, RegItemPlano* item) = 0;

protected:
    ~IItensPlano() = default;
};
