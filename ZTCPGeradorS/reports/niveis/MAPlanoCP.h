// The asset-chart accounts with their posting links (report number 7): per Plano Patrimonial
// account band 1 with its attributes (1600-1619) and its accounting-chart account with the
// parallel record (300-349); per posting link of the account band 2 with the link's texts
// (1620-1634: value bases, value kind, code and the codes of the up to twelve accounting
// accounts it names) and its record (2156-2162). The accounts are the request's account
// positions in the client's order, or every account of the chart when it passed none.
// The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IVinculosContabeis.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

class CImpressao;

class CMAPlanoCP {
public:
    CMAPlanoCP();
    virtual ~CMAPlanoCP();
    CMAPlanoCP(const CMAPlanoCP&) = delete;
    CMAPlanoCP& operator=(const CMAPlanoCP&) = delete;

    // False when printing cannot start or a server cannot be created; true at the end. The
    // results of the reads do not change it: an account or a link that cannot be read prints
    // with empty fields.
    bool Imprime();

    // The fifteen texts of one link's line (sLinhaPlanoCP), in the order of SetTextos. The
    // account codes come from `codigo` (the accounting-chart account's code, "" when it cannot
    // be read), asked once for every id that is not 0, in the order of the pairs
    // (+16, +44), (+20, +40), (+24, +48) ... (+36, +60).
    template <class Codigo>
    static std::array<std::string, 15> LinhaPlanoCP(const RegVinculoContabil& vinculo, Codigo&& codigo);

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::array<std::uint8_t, 82> m_registroContaPlano{};   // asset-chart account selection record
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    const _RegPosicao* m_pPosicoesConta = nullptr;  // by pointer: the accounts, in the client's order
    std::uint32_t m_nPosicoesConta = 0;             // 0: every account of the chart

private:
    // Band 1 of one account and band 2 of each of its links.
    void ImprimeConta(CImpressao& impressao, IPlanoQK& plano, IPlanoPatrimonial& patrimonial,
                      IVinculosContabeis& vinculos, DWORD idConta);
};

// The texts of the value bases (text 1) and of the value kind (text 2).
const char* TextoBasesPlanoCP(std::uint8_t bases);
const char* TextoTipoValorPlanoCP(std::uint8_t tipo);

template <class Codigo>
std::array<std::string, 15> CMAPlanoCP::LinhaPlanoCP(const RegVinculoContabil& vinculo, Codigo&& codigo)
{
    std::array<std::string, 15> linha;
    linha[0] = TextoBasesPlanoCP(vinculo.Bases);
    linha[1] = TextoTipoValorPlanoCP(vinculo.TipoValor);
    linha[2].assign(vinculo.Codigo, strnlen(vinculo.Codigo, sizeof vinculo.Codigo));
    // The second group's first two accounts go to texts 10 and 11 in the order +44, +40.
    constexpr std::size_t kTextoSegundo[6] = {10, 9, 11, 12, 13, 14};
    for (std::size_t i = 0; i < 6; ++i) {
        const DWORD primeiro = vinculo.Contas1[i];
        if (primeiro != 0)
            linha[3 + i] = codigo(primeiro);
        // Pair i reads +16 + 4i, then +44, +40, +48 ... as the texts' order has them.
        const std::size_t segundo = i == 0 ? 1 : i == 1 ? 0 : i;
        if (const DWORD id = vinculo.Contas2[segundo]; id != 0)
            linha[kTextoSegundo[segundo]] = codigo(id);
    }
    return linha;
}
