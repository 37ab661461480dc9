// The accounting integration server: posts asset entries into the accounting system and
// reverses postings. Results: 0 accepted; a positive value is a rejection code (the texts
// the posting report prints for them); a negative value a failure.
#pragma once

#include "idl/suite/RegistrosContabeis.h"
#include "idl/suite/InterfaceSuite.h"

#include <cstddef>

// {7D902C9E-B465-11D2-ADC9-00A0C99213AC}
inline constexpr CLSID CLSID_IntegracaoContabil = qk::MakeGuid("{7D902C9E-B465-11D2-ADC9-00A0C99213AC}");

#pragma pack(push, 1)

// One integration entry of a posting link (slot 13, 32 bytes).
struct RegEntradaIntegracao {
    BYTE Reservado0[10];
    WORD Valor;                   // +10
    BYTE Reservado12[5];
    BYTE Forma;                   // +17: 6 splits an asset's value by its parts
    BYTE Usa;                     // +18: 1 when the link is used
    BYTE Reservado19[13];
};

static_assert(sizeof(RegEntradaIntegracao) == 32);
static_assert(offsetof(RegEntradaIntegracao, Valor) == 10);
static_assert(offsetof(RegEntradaIntegracao, Forma) == 17);
static_assert(offsetof(RegEntradaIntegracao, Usa) == 18);

// What slot 13 answers beside the entries (54 bytes); no caller reads it.
struct ResumoIntegracao {
    BYTE Bytes[54];
};

static_assert(sizeof(ResumoIntegracao) == 54);

#pragma pack(pop)

// The most entries slot 13 gives for one link.
inline constexpr WORD kMaximoEntradasIntegracao = 15;

// The origin code of the asset module's postings (first argument of slots 5 to 8).
inline constexpr WORD ORIGEM_PATRIMONIO = 3;

// Rejection codes that the stand-in gives from the data (the others come from fault injection).
enum RejeicaoIntegracao : HRESULT {
    REJEICAO_DEBITO_IGUAL_CREDITO = 2,
    REJEICAO_DEBITO_NAO_CADASTRADO = 3,
    REJEICAO_CREDITO_NAO_CADASTRADO = 4,
    REJEICAO_DEBITO_NAO_ANALITICO = 5,
    REJEICAO_CREDITO_NAO_ANALITICO = 6,
    REJEICAO_VALOR_ZERO = 7,
    REJEICAO_HISTORICO = 8,
    REJEICAO_FILIAL_ZERO = 9,
    REJEICAO_FILIAL_INEXISTENTE = 10,
    REJEICAO_BLOQUEIO = 11,
    REJEICAO_SOMA_DEBITO = 15,
    REJEICAO_SOMA_CREDITO = 17,
};

struct IIntegracaoContabil : IUnknown {
    static constexpr IID iid = qk::MakeGuid("{7D902C9D-B465-11D2-ADC9-00A0C99213AC}");

    // 3: std open.
    virtual HRESULT Abre(BSTR empresa, WORD usuario, LONG secao) = 0;
    // 4: closes; succeeds.
    virtual HRESULT Fecha() = 0;
    // 5: the managerial apportionment of the entry posted next (kept until slot 6 or 7).
    virtual HRESULT RateioGerencial(WORD origem, WORD quantidade, const ItemRateioGerencial* itens) = 0;
    // 6: posts the entry (checked against the company's data); `flag` 1 for an entry marked 's'.
    virtual HRESULT Contabiliza(WORD origem, const RegIntegracaoContabil* lancamento, DWORD flag) = 0;
    // 7: discards the apportionment that slot 5 received.
    virtual HRESULT DescartaRateio(WORD origem) = 0;
    // 8: records the entry posted last (with its apportionment) under the key; it persists.
    virtual HRESULT GravaChave(WORD origem, const ChaveIntegracao* chave, DWORD reservado1, DWORD reservado2) = 0;
    QK_SLOT_LIVRE(9)
    // 10: reverses the posting recorded under the key (a key with no posting: nothing to do).
    virtual HRESULT Estorna(ChaveIntegracao chave) = 0;
    QK_SLOT_LIVRE(11)
    // 12: precedes the open of slot 3 (std open arguments); succeeds.
    virtual HRESULT Prepara(BSTR empresa, WORD usuario, LONG secao) = 0;
    // 13: the integration entries of the link whose code is given (origin 3), in their order:
    // at most `maximo` of them into `entradas`, their number into `quantidade`; the word and
    // the 54-byte block are zero.
    virtual HRESULT LeEntradas(BSTR codigo, WORD origem, WORD* valor, ResumoIntegracao* resumo, WORD maximo,
                               WORD* quantidade, RegEntradaIntegracao* entradas) = 0;

protected:
    ~IIntegracaoContabil() = default;
};
