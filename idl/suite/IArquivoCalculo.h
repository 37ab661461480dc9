// The calculation file server: the company's monthly calculation files, values per Plano
// Patrimonial account, managerial account, branch and month (RegCalculoMensal). Only the open,
// the close and the status (slots 14, 13, 6) take the status word as their first argument;
// the queries and the fetch do not.
#pragma once

#include "idl/suite/RegistrosCalculo.h"
#include "idl/suite/InterfaceSuite.h"

// {FA5A3662-644E-11D2-9DA1-00C0DFA528BD}
inline constexpr CLSID CLSID_ArquivoCalculo = qk::MakeGuid("{FA5A3662-644E-11D2-9DA1-00C0DFA528BD}");

struct IArquivoCalculo : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{FA5A3661-644E-11D2-9DA1-00C0DFA528BD}");

    QK_SLOT_LIVRE(3) QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5)
    // 6: the status of the file (0 when open); no caller uses it.
    virtual HRESULT PegaSituacao(WORD* situacao) = 0;
    QK_SLOT_LIVRE(7) QK_SLOT_LIVRE(8) QK_SLOT_LIVRE(9) QK_SLOT_LIVRE(10) QK_SLOT_LIVRE(11)
    QK_SLOT_LIVRE(12)
    // 13: closes the file (the status word's value is not read).
    virtual HRESULT Fecha(WORD* situacao) = 0;
    // 14: opens the calculation file of the company the name gives.
    virtual HRESULT Abre(WORD* situacao, BSTR arquivo) = 0;
    QK_SLOT_LIVRE(15) QK_SLOT_LIVRE(16) QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18)
    // 19: a query by both account lists, whose answer slot 20 gives. Variant 0 (+54): every
    // record of the months, of the branches and of the two lists, by Plano Patrimonial
    // account, managerial account, branch and month. Variant 1: one record per pair of the
    // lists, list 1 first and list 2 second, summed over the branches: the balances of the
    // last month, the movements of every month (a pair without records gives zeros with its
    // two ids).
    virtual HRESULT Pesquisa(ConsultaCalculo consulta, DWORD quantidade1, DWORD quantidade2, WORD quantidadeFiliais,
                             const DWORD* lista1, const DWORD* lista2, const WORD* filiais, DWORD* quantidade) = 0;
    // 20: the records of the last query (at most `quantidade`).
    virtual HRESULT LeResultado(DWORD quantidade, RegCalculoMensal* registros) = 0;
    // 21: a query by Plano Patrimonial accounts, over every managerial account, whose answer
    // slot 20 gives. The corporate-value form (value switch +28 set, the other five clear)
    // answers the corporate-value records of every month up to the last month (the value in
    // force is the latest); every other form the monthly records of the months.
    virtual HRESULT PesquisaContas(ConsultaCalculo consulta, DWORD quantidadeContas, WORD quantidadeFiliais,
                                   const DWORD* contas, const WORD* filiais, DWORD* quantidade) = 0;
    // 22: the monthly records of the months by managerial accounts (their count also at +50 of
    // the block).
    virtual HRESULT PesquisaGerenciais(ConsultaCalculo consulta, DWORD quantidadeContas, WORD quantidadeFiliais,
                                       const DWORD* contas, const WORD* filiais, DWORD* quantidade) = 0;
    QK_SLOT_LIVRE(23)
    // 24: a query by Plano Patrimonial accounts alone, answered as variant 0 of slot 19 over
    // every managerial account; the last two values (0 and 110) are not read.
    virtual HRESULT PesquisaEx(ConsultaCalculo consulta, DWORD quantidade1, WORD quantidadeFiliais,
                               const DWORD* lista1, const WORD* filiais, DWORD* quantidade, DWORD reservado1,
                               DWORD reservado2) = 0;

protected:
    ~IArquivoCalculo() = default;
};
