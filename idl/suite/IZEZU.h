// The ZEZU server: the suite's registry of business parties (clients, suppliers,
// representatives, carriers and others), their parts, contacts and extra information. The
// business-party client (CQKCFRT) is its only caller; records in idl/suite/RegistrosZEZU.h.
//
// Slots 11 to 15, 23 and 29 take 0 as their first argument: they return the parts of the
// party that slot 10 read last. The two counted texts of the main record travel beside it
// (TextosParceiroZEZU): slot 10 gives them, slot 3 takes them; slot 18 gives none.
#pragma once

#include "idl/suite/RegistrosZEZU.h"
#include "idl/suite/InterfaceSuite.h"

// {62EF3D2E-64E5-11D2-B63D-00A0C9B6FAC6}
inline constexpr CLSID CLSID_ZEZU = qk::MakeGuid("{62EF3D2E-64E5-11D2-B63D-00A0C9B6FAC6}");

struct IZEZU : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{62EF3D2D-64E5-11D2-B63D-00A0C9B6FAC6}");

    // 3: writes the main record of the party `id` with its two counted texts (either may be
    // null); id 0 is a new party.
    virtual HRESULT GravaPrincipal(DWORD id, const RegZEZUPrincipal* principal, const TextosParceiroZEZU* textos) = 0;
    // 4 to 8: write the parts of the party of the last slot 3 (first argument 0).
    virtual HRESULT GravaPessoaJuridica(DWORD zero, const RegZEZUPessoaJuridica* registro) = 0;
    virtual HRESULT GravaPessoaFisica(DWORD zero, const RegZEZUPessoaFisica* registro) = 0;
    virtual HRESULT GravaPessoaRelacionada(DWORD zero, const RegZEZUPessoaRelacionada* registro) = 0;
    // 7: the complement record; `id` receives the party's identifier.
    virtual HRESULT GravaComplemento(DWORD zero, const RegZEZUComplemento* registro, DWORD* id) = 0;
    virtual HRESULT GravaInfoExtras(DWORD zero, const RegZEZUInfoExtras* texto) = 0;
    // 9: open (company, branch, user).
    virtual HRESULT Abre(BSTR empresa, DWORD filial, DWORD usuario) = 0;
    // 10: the main record of the party `id` and its counted texts (the caller frees them);
    // selects the party for slots 11-15, 23 and 29.
    virtual HRESULT LeParceiro(DWORD id, RegZEZUPrincipal* principal, DWORD partes, TextosParceiroZEZU* textos) = 0;
    // 11 to 15: parts of the selected party.
    virtual HRESULT LePessoaJuridica(DWORD zero, RegZEZUPessoaJuridica* registro) = 0;
    virtual HRESULT LePessoaFisica(DWORD zero, RegZEZUPessoaFisica* registro) = 0;
    virtual HRESULT LePessoaRelacionada(DWORD zero, RegZEZUPessoaRelacionada* registro) = 0;
    virtual HRESULT LeComplemento(DWORD zero, RegZEZUComplemento* registro) = 0;
    virtual HRESULT LeInfoExtras(DWORD zero, RegZEZUInfoExtras* texto) = 0;
    // 16: the number of items of the list of a letter; 17: those items.
    virtual HRESULT QuantidadeListaLetra(BSTR letra, DWORD* quantidade) = 0;
    virtual HRESULT LeListaLetra(BSTR letra, DWORD quantidade, ItemListaLetraZEZU* itens) = 0;
    // 18: up to `quantidade` (20) parties by their ids, whole.
    virtual HRESULT LeLote(DWORD quantidade, const DWORD* ids, ItemLoteZEZU* itens, DWORD flags) = 0;
    // 19: selects the ids of a kind letter and a second letter and counts them; 20: the next
    // page of them.
    virtual HRESULT QuantidadeIds(BSTR tipo, BSTR segunda, DWORD* total) = 0;
    virtual HRESULT LeIds(DWORD pagina, DWORD* ids) = 0;
    // 21: writes record 23 of the party of the last slot 3.
    virtual HRESULT GravaRegistro23(DWORD zero, const RegZEZU23* registro) = 0;
    QK_SLOT_LIVRE(22)
    // 23: record 23 of the selected party.
    virtual HRESULT LeRegistro23(DWORD zero, RegZEZU23* registro) = 0;
    // 24 to 28: contacts of the selected party.
    virtual HRESULT GravaContato(WORD indice, const RegContatoZEZU* contato, DWORD flags) = 0;
    virtual HRESULT LeContato(WORD indice, RegContatoZEZU* contato) = 0;
    virtual HRESULT LeContatoPorChave(DWORD chave, DWORD tipo, DWORD parceiro, RegContatoZEZU* contato) = 0;
    virtual HRESULT QuantidadeContatos(WORD* quantidade) = 0;
    virtual HRESULT LeContatos(WORD quantidade, RegContatoZEZU* contatos) = 0;
    // 29: record 29 of the selected party; 30: writes it.
    virtual HRESULT LeRegistro29(DWORD zero, RegZEZU29* registro) = 0;
    virtual HRESULT GravaRegistro29(DWORD zero, const RegZEZU29* registro) = 0;
    QK_SLOT_LIVRE(31)
    // 32: the rate record of a key (main record +100); 33: writes the party's rates.
    virtual HRESULT LeTaxas(DWORD chave, RegZEZUTaxas* taxas) = 0;
    virtual HRESULT GravaTaxas(DWORD id, WORD taxa1, WORD taxa2, WORD taxa3, WORD taxa4, WORD taxa5,
                               const char* texto) = 0;
    QK_SLOT_LIVRE(34)
    // 35 to 73, except 40 and 60: methods the client passes through unchanged.
    virtual HRESULT Metodo35(BlocoZEZU<2368> bloco) = 0;
    virtual HRESULT Metodo36(DWORD a, DWORD b) = 0;
    virtual HRESULT Metodo37(DWORD a) = 0;
    virtual HRESULT Metodo38(DWORD a) = 0;
    virtual HRESULT Metodo39(DWORD a, DWORD b) = 0;
    // 40: extra information by key.
    virtual HRESULT LeInfoExtrasPorChave(DWORD chave, _Reg_InfoExtras_PS* registro) = 0;
    virtual HRESULT Metodo41(DWORD a, WORD b, DWORD c) = 0;
    virtual HRESULT Metodo42(DWORD a, WORD b, DWORD c) = 0;
    virtual HRESULT Metodo43(DWORD a, WORD b, DWORD c) = 0;
    virtual HRESULT Metodo44(DWORD a, WORD b, DWORD c) = 0;
    QK_SLOT_LIVRE(45)
    virtual HRESULT Metodo46(BlocoZEZU<256> bloco, DWORD a) = 0;
    virtual HRESULT Metodo47(BlocoZEZU<516> bloco) = 0;
    QK_SLOT_LIVRE(48) QK_SLOT_LIVRE(49) QK_SLOT_LIVRE(50)
    virtual HRESULT Metodo51(DWORD a, WORD b, DWORD c) = 0;
    virtual HRESULT Metodo52(DWORD a, WORD b, DWORD c) = 0;
    virtual HRESULT Metodo53(DWORD a, DWORD b, DWORD c) = 0;
    virtual HRESULT Metodo54(DWORD a, DWORD b) = 0;
    virtual HRESULT Metodo55(DWORD a, BlocoZEZU<32> bloco, DWORD b) = 0;
    virtual HRESULT Metodo56(DWORD a, DWORD b) = 0;
    virtual HRESULT Metodo57(DWORD a, DWORD b, DWORD c, DWORD d) = 0;
    virtual HRESULT Metodo58(DWORD a, DWORD b) = 0;
    virtual HRESULT Metodo59(DWORD a, BlocoZEZU<384> bloco, DWORD b, DWORD c) = 0;
    // 60: a contact by key, in the client's form.
    virtual HRESULT LeContatoCadastro(DWORD chave, _REG_DF_ZEZU_CONTATOPS* contato) = 0;
    QK_SLOT_LIVRE(61)
    virtual HRESULT Metodo62(DWORD a, DWORD b) = 0;
    virtual HRESULT Metodo63(BlocoZEZU<174> bloco, DWORD a) = 0;
    virtual HRESULT Metodo64(DWORD a, DWORD b) = 0;
    virtual HRESULT Metodo65(DWORD a, DWORD b, DWORD c) = 0;
    QK_SLOT_LIVRE(66)
    virtual HRESULT Metodo67(BlocoZEZU<458> bloco, DWORD a, DWORD b) = 0;
    virtual HRESULT Metodo68(BlocoZEZU<458> bloco, DWORD a, DWORD b) = 0;
    virtual HRESULT Metodo69(BlocoZEZU<458> bloco, DWORD a, DWORD b) = 0;
    virtual HRESULT Metodo70(WORD a, BlocoZEZU<74> bloco, DWORD b) = 0;
    virtual HRESULT Metodo71(BlocoZEZU<108> bloco, DWORD a) = 0;
    virtual HRESULT Metodo72(DWORD a, BlocoZEZU<458> bloco, DWORD b) = 0;
    virtual HRESULT Metodo73(DWORD a, DWORD b, DWORD c) = 0;
    QK_SLOT_LIVRE(74)
    // 75, 76: start and end of a block reading; 77: the records from number `n` into 200
    // records, `ultimo` the number of the last one given.
    virtual HRESULT IniciaBlocos() = 0;
    virtual HRESULT TerminaBlocos() = 0;
    virtual HRESULT LeBlocos(DWORD n, RegBlocoZEZU* registros, DWORD* ultimo) = 0;

protected:
    ~IZEZU() = default;
};
