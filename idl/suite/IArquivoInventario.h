// The inventory file server: the physical inventories of a company. An inventory file holds
// the tags collected in the field, each already reconciled with the asset register to a
// status code; the records are filed under a key (an account code, or a plant's or location's
// code, own code or classification) and read by their ids.
#pragma once

#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// One collected tag (88 bytes).
struct RegInventario {
    BYTE Reservado0[2];
    BYTE Situacao;                // bits 16-23 of the first word: the status code 0..4
    BYTE Reservado3[5];
    DWORD IdBem;                  // the registered asset (the key of the asset server's slot 10)
    BYTE Reservado12[62];
    char Texto[14];               // the collector's text (a tag, a note)
};

static_assert(sizeof(RegInventario) == 88);
static_assert(offsetof(RegInventario, Situacao) == 2);
static_assert(offsetof(RegInventario, IdBem) == 8);
static_assert(offsetof(RegInventario, Texto) == 74);

#pragma pack(pop)

// {4C5CD5A3-1379-11D3-9169-00C0DFA528DF}
inline constexpr CLSID CLSID_ArquivoInventario = qk::MakeGuid("{4C5CD5A3-1379-11D3-9169-00C0DFA528DF}");

struct IArquivoInventario : IUnknown {
    // The server's interface identifier is not known to the callers' records: the stand-in
    // registers this one of its own and the callers ask for it.
    static constexpr IID iid = qk::MakeGuid("{4C5CD5A2-1379-11D3-9169-00C0DFA528DF}");

    QK_SLOT_LIVRE(3) QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5) QK_SLOT_LIVRE(6) QK_SLOT_LIVRE(7)
    QK_SLOT_LIVRE(8) QK_SLOT_LIVRE(9) QK_SLOT_LIVRE(10) QK_SLOT_LIVRE(11) QK_SLOT_LIVRE(12)
    QK_SLOT_LIVRE(13) QK_SLOT_LIVRE(14)
    // 15: opens the inventory file of that name (at most 14 characters are compared); the
    // first output is 0, the second the file's number of records. A name with no records is
    // no file (E_FAIL) and leaves the earlier file open.
    virtual HRESULT AbreArquivo(WORD* reservado, DWORD* registros, BSTR arquivo) = 0;
    // 16: opens the company's inventory data.
    virtual HRESULT Abre(BSTR empresa) = 0;
    // 17: called before each group's query; succeeds.
    virtual HRESULT Prepara() = 0;
    QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19) QK_SLOT_LIVRE(20) QK_SLOT_LIVRE(21) QK_SLOT_LIVRE(22)
    QK_SLOT_LIVRE(23) QK_SLOT_LIVRE(24) QK_SLOT_LIVRE(25) QK_SLOT_LIVRE(26) QK_SLOT_LIVRE(27)
    QK_SLOT_LIVRE(28) QK_SLOT_LIVRE(29) QK_SLOT_LIVRE(30)
    // 31: the ids counted by slot 40, in print order (ascending id; at most `quantidade`).
    virtual HRESULT LeIds(DWORD quantidade, DWORD* ids) = 0;
    // 32: the filter of the next counts: 0 every record, otherwise a mask of status codes
    // (bit 1 << status selects the records of that status).
    virtual HRESULT DefineFiltro(DWORD filtro) = 0;
    QK_SLOT_LIVRE(33) QK_SLOT_LIVRE(34) QK_SLOT_LIVRE(35) QK_SLOT_LIVRE(36) QK_SLOT_LIVRE(37)
    QK_SLOT_LIVRE(38) QK_SLOT_LIVRE(39)
    // 40: the number of records of the open file filed under the key (compared exactly; ""
    // is a key like any other); they become the selection of slot 31. No file open: E_FAIL.
    virtual HRESULT Quantidade(const char* chave, DWORD* quantidade) = 0;
    // 41: one record of the open file, by its id.
    virtual HRESULT LeRegistro(DWORD id, RegInventario* registro) = 0;

protected:
    ~IArquivoInventario() = default;
};
