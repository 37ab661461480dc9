// The company/branch component QKCN_Filial: the company and its branches.
//
// A branch has one key, used by every slot that takes a branch: its position 1..N in the
// branch table (slot 12), which is also its number (RegFilial +0, RegEmpresa +4) and its
// index in the branch access flags. The data keep key = position = number; a number at +4
// that differs from the key is only shown, never looked up.
#pragma once

#include "idl/suite/RegistrosCadastro.h"
#include "idl/suite/RegistrosContabeis.h"
#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

#pragma pack(push, 1)

// The company selection area (slot 3): callers reserve at least 15 bytes.
struct RegSelecaoEmpresa {
    BYTE Reservado0[14];
    BYTE ArquivoPropriedades;     // 0: the company keeps no properties file
};

static_assert(sizeof(RegSelecaoEmpresa) == 15);
static_assert(offsetof(RegSelecaoEmpresa, ArquivoPropriedades) == 14);

// The complementary data of a branch (slot 60): copied whole into the report variables;
// variable 863 prints its text.
struct DadosComplementaresFilial {
    char Var863[114];
};

static_assert(sizeof(DadosComplementaresFilial) == 114);

#pragma pack(pop)

// {0059B74E-85A6-11D1-8DC1-000001020723}
inline constexpr CLSID CLSID_QKCN_Filial = qk::MakeGuid("{0059B74E-85A6-11D1-8DC1-000001020723}");

struct IQKCN_Filial : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{B3C3E5DE-E441-11D1-8890-00C02631850B}");

    // 3: the company selection area (15 bytes written).
    virtual HRESULT SelecionaEmpresa(RegSelecaoEmpresa* area) = 0;
    QK_SLOT_LIVRE(4) QK_SLOT_LIVRE(5)
    // 6: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    QK_SLOT_LIVRE(7)
    // 8: the number of branches, 16 bits.
    virtual HRESULT QuantidadeFiliais(WORD* quantidade) = 0;
    // 9: the company record of a branch; the third argument (1) is not read.
    virtual HRESULT LeEmpresa(WORD filial, RegEmpresa* empresa, LONG opcao) = 0;
    QK_SLOT_LIVRE(10)
    // 11: a text of the branch in a new BSTR that the caller frees: form 1 the branch name,
    // form 0 its second text (RegEmpresa +372), which is the name when the data give none.
    virtual HRESULT LeTextoFilial(WORD filial, BSTR* texto, LONG forma) = 0;
    // 12: every branch, at most `quantidade`; the branch at position i is record i - 1.
    virtual HRESULT LeFiliais(WORD quantidade, RegFilial* filiais) = 0;
    QK_SLOT_LIVRE(13) QK_SLOT_LIVRE(14) QK_SLOT_LIVRE(15)
    // 16: the relationship of accounting and managerial accounts in the company's order, at
    // most `quantidade` entries; the entries past the company's are zeroed (empty slots).
    virtual HRESULT LeRelacionamentoGerencial(WORD quantidade, RelacionamentoContaGerencial* relacionamentos) = 0;
    QK_SLOT_LIVRE(17)
    // 18: an option call: the flag is 1 when the company's properties month (properties-file
    // server) is January 2003 or later. The stand-in serves both forms alike; the text it
    // gives is used by no caller (an empty BSTR).
    virtual HRESULT Opcao(LONG indicador, BSTR* texto) = 0;
    QK_SLOT_LIVRE(19) QK_SLOT_LIVRE(20) QK_SLOT_LIVRE(21) QK_SLOT_LIVRE(22) QK_SLOT_LIVRE(23)
    QK_SLOT_LIVRE(24) QK_SLOT_LIVRE(25) QK_SLOT_LIVRE(26) QK_SLOT_LIVRE(27) QK_SLOT_LIVRE(28)
    QK_SLOT_LIVRE(29) QK_SLOT_LIVRE(30) QK_SLOT_LIVRE(31) QK_SLOT_LIVRE(32) QK_SLOT_LIVRE(33)
    QK_SLOT_LIVRE(34) QK_SLOT_LIVRE(35) QK_SLOT_LIVRE(36) QK_SLOT_LIVRE(37) QK_SLOT_LIVRE(38)
    QK_SLOT_LIVRE(39) QK_SLOT_LIVRE(40) QK_SLOT_LIVRE(41) QK_SLOT_LIVRE(42) QK_SLOT_LIVRE(43)
    QK_SLOT_LIVRE(44) QK_SLOT_LIVRE(45) QK_SLOT_LIVRE(46) QK_SLOT_LIVRE(47) QK_SLOT_LIVRE(48)
    QK_SLOT_LIVRE(49) QK_SLOT_LIVRE(50) QK_SLOT_LIVRE(51) QK_SLOT_LIVRE(52) QK_SLOT_LIVRE(53)
    QK_SLOT_LIVRE(54) QK_SLOT_LIVRE(55) QK_SLOT_LIVRE(56) QK_SLOT_LIVRE(57) QK_SLOT_LIVRE(58)
    QK_SLOT_LIVRE(59)
    // 60: the branch's complementary data (114 bytes).
    virtual HRESULT LeDadosComplementares(WORD filial, DadosComplementaresFilial* dados) = 0;

protected:
    ~IQKCN_Filial() = default;
};
