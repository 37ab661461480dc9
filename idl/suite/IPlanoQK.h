// The Plano QK server: the suite's charts of accounts. An instance is opened for one chart,
// 'C' (accounting) or 'G' (managerial). Managerial accounts are numbered 1..n without gaps:
// the data layer reads them by the ids 1 to the count of slot 13.
#pragma once

#include "idl/suite/RegistrosConta.h"
#include "idl/suite/InterfaceSuite.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#pragma pack(push, 1)

// The open block (32 bytes, passed by value). Callers fill +24..+31 in two ways (user and
// section, or branch and user; byte 31 zero or unset): only the company and the chart
// letter are read.
struct BlocoAberturaPlano {
    char Empresa[24];             // up to 24 characters, no terminator when it is full
    WORD Campo24;                 // user (or branch)
    DWORD Campo26;                // section (or user)
    char Plano;                   // 'C' or 'G'
    BYTE Campo31;
};

static_assert(sizeof(BlocoAberturaPlano) == 32);
static_assert(offsetof(BlocoAberturaPlano, Campo24) == 24);
static_assert(offsetof(BlocoAberturaPlano, Campo26) == 26);
static_assert(offsetof(BlocoAberturaPlano, Plano) == 30);

#pragma pack(pop)

// The open block of a chart as the report classes write it: at most 24 characters of the
// company (no terminator when they fill the field), the user at +24, the section at +26,
// the chart letter at +30 and 0 at +31.
inline BlocoAberturaPlano BlocoPlano(std::string_view empresa, WORD usuario, LONG secao, char plano)
{
    BlocoAberturaPlano bloco{};
    std::memcpy(bloco.Empresa, empresa.data(), std::min(empresa.size(), sizeof bloco.Empresa));
    bloco.Campo24 = usuario;
    bloco.Campo26 = static_cast<DWORD>(secao);
    bloco.Plano = plano;
    bloco.Campo31 = 0;
    return bloco;
}

#pragma pack(push, 1)

// One entry of an account list (slot 15): the account id in the low 24 bits of the first
// word (its high byte is 0); the rest is opaque.
struct ItemListaPlano {
    DWORD IdConta;
    BYTE Reservado4[14];
};

static_assert(sizeof(ItemListaPlano) == 18);

// The chart settings (slot 7), read by the business-party client.
struct ConfiguracaoPlanoQK {
    BYTE Reservado0[291];
    char UsaChaveCurta;           // 'S' or 's': a party needs its short key
    BYTE Reservado292[334];
    char ClassificacaoClientes[32];   // where new clients are filed
    char ClassificacaoOutros[32];     // where the other new parties are filed
    BYTE Reservado690[31];
    char ModoCadastro;            // 'S': party codes are registry ids; 'N': a classification is required
    BYTE Reservado722[642];
};

static_assert(sizeof(ConfiguracaoPlanoQK) == 1364);
static_assert(offsetof(ConfiguracaoPlanoQK, UsaChaveCurta) == 291);
static_assert(offsetof(ConfiguracaoPlanoQK, ClassificacaoClientes) == 626);
static_assert(offsetof(ConfiguracaoPlanoQK, ClassificacaoOutros) == 658);
static_assert(offsetof(ConfiguracaoPlanoQK, ModoCadastro) == 721);

#pragma pack(pop)

// {A7975E90-693B-11D4-B05B-00A0C99213AC}
inline constexpr CLSID CLSID_PlanoQK = qk::MakeGuid("{A7975E90-693B-11D4-B05B-00A0C99213AC}");

struct IPlanoQK : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{A7975E8F-693B-11D4-B05B-00A0C99213AC}");

    // 3: opens the chart of the block's letter for the block's company.
    virtual HRESULT Abre(BlocoAberturaPlano bloco) = 0;
    // 4: one account; the id is masked to its low 24 bits.
    virtual HRESULT LeConta(DWORD id, RegContaPlano* conta) = 0;
    // 5: writes an account (204-byte block laid out as RegContaPlano, its id set). Only the
    // business-party client's library operations call it.
    virtual HRESULT GravaConta(const void* bloco) = 0;
    QK_SLOT_LIVRE(6)
    // 7: the chart settings, read by the business-party client.
    virtual HRESULT LeConfiguracao(ConfiguracaoPlanoQK* configuracao) = 0;
    QK_SLOT_LIVRE(8)
    // 9: the id of the account with that classification; when there is none, a new analytic
    // ('A') account with it, and its id. (The data layer looks a title account up with it; the
    // business-party client creates an account: both are served.)
    virtual HRESULT BuscaOuCriaConta(BSTR classificacao, DWORD* id) = 0;
    QK_SLOT_LIVRE(10)
    // 11: the id of the account with that classification.
    virtual HRESULT BuscaConta(BSTR classificacao, DWORD* id) = 0;
    QK_SLOT_LIVRE(12)
    // 13: the number of accounts of the chart.
    virtual HRESULT QuantidadeContas(DWORD* quantidade) = 0;
    // 14: ("X", 0): the number of entries of the analytic account list, which it selects for
    // slot 15.
    virtual HRESULT QuantidadeLista(BSTR lista, DWORD reservado, DWORD* quantidade) = 0;
    // 15: the entries of the list of slot 14, in classification order.
    virtual HRESULT LeLista(DWORD quantidade, ItemListaPlano* itens) = 0;
    // 16: the account whose short key or classification is the text, with its id.
    virtual HRESULT LeContaPorChave(BSTR chave, DWORD* id, RegContaPlano* conta) = 0;
    QK_SLOT_LIVRE(17) QK_SLOT_LIVRE(18) QK_SLOT_LIVRE(19) QK_SLOT_LIVRE(20)
    // 21: creates an account of type 'S' under a parent of type 'G' or 'A' (the account of the
    // classification up to its last '.'); a library operation of the business-party client.
    virtual HRESULT CriaConta(BSTR classificacao, DWORD* id) = 0;
    QK_SLOT_LIVRE(22) QK_SLOT_LIVRE(23) QK_SLOT_LIVRE(24) QK_SLOT_LIVRE(25) QK_SLOT_LIVRE(26)
    // 27: called after the open; succeeds.
    virtual HRESULT Prepara(DWORD reservado1, DWORD reservado2) = 0;
    // 28: the parallel descriptions of an account (id masked to 24 bits); 0 = found.
    virtual HRESULT LeContaParalela(DWORD id, RegContaParalela* conta) = 0;
    QK_SLOT_LIVRE(29) QK_SLOT_LIVRE(30) QK_SLOT_LIVRE(31) QK_SLOT_LIVRE(32) QK_SLOT_LIVRE(33)
    QK_SLOT_LIVRE(34) QK_SLOT_LIVRE(35) QK_SLOT_LIVRE(36)
    // 37: called once after the open; succeeds.
    virtual HRESULT Inicia() = 0;

protected:
    ~IPlanoQK() = default;
};
