// Prints the free texts of an asset: one band per text record that the asset text server
// keeps for it, each record copied into the variable memory (variables 2350-2400) first.
#pragma once

#include "platform/com/ComPtr.h"
#include "idl/suite/ITextosBem.h"

#include <cstdint>

class CImpressao;

class CImprimeTextosBem {
public:
    CImprimeTextosBem(CImpressao* impressao, std::int32_t faixa) : m_pImpressao(impressao), m_nFaixa(faixa) {}

    // 0 connected, 1 failure (the creation result is the last server result).
    std::int32_t Conecta(const char* empresa, WORD usuario, std::int32_t secao);
    // The asset's texts, one band each; false when not connected, when the texts cannot be
    // read or when a band does not print.
    bool Imprime(std::uint32_t chave);
    void Desconecta() { m_pTextos.Release(); }

private:
    CImpressao* m_pImpressao;
    std::int32_t m_nFaixa;
    qk::com::ComPtr<ITextosBem> m_pTextos;
};

// Excel integration of the old printed output: nothing creates it and it does nothing.
class CIntegraExcel97 {
public:
    virtual ~CIntegraExcel97() = default;
};
