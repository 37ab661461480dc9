// Level totals of the account composition and account balance reports: the design of
// CFilaNiveis with 28 totals, shown through the second 224-byte values record (variables
// 2061-2088) or, halved, through the second 112-byte record (2021-2034).
#pragma once

#include "ZTCPGeradorS/print/PilhaNiveis.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"

#include <cstdint>

class CImpressao;

// One level: an account and its 28 totals.
using NoNivelCQ = niveis::NoConta<28>;

class CFilaNiveisCQ : public niveis::BaseFila<CFilaNiveisCQ, NoNivelCQ> {
public:
    CFilaNiveisCQ() = default;
    virtual ~CFilaNiveisCQ() { Esvazia(); }
    CFilaNiveisCQ(const CFilaNiveisCQ&) = delete;
    CFilaNiveisCQ& operator=(const CFilaNiveisCQ&) = delete;

    void ImprimeCabecalhos(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto, std::int32_t faixa);
    // With `metade` only totals 1, 3, ... 27 are shown, as variables 2021-2034.
    void ImprimeTotais(CImpressao& impressao, const DEF_CONTEXTO_RELATORIO& contexto, std::int32_t faixa,
                       std::uint8_t imprime, std::uint8_t metade);
    std::uint8_t Existe(std::int32_t chave) const { return m_pilha.Existe(chave) ? 1 : 0; }
    std::uint8_t NivelPermitido(const char* classificacao) const
    {
        return niveis::NivelPermitido(nNivelLimite, classificacao) ? 1 : 0;
    }

    std::int32_t nNivelLimite = 0;
    std::int32_t nUltimoPai = 0;
    std::int32_t nTipoPlano = 0;          // 1 accounting chart; others count as managerial
    std::uint8_t lInsercaoOrdenada = 0;
    std::uint8_t nOpcoesLayout[3]{};      // only the third is read: titles print their headers
    std::int32_t nLinhasTotal = 0;
};
