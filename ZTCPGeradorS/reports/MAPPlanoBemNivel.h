// The assets under the levels of a chart: the accounting chart (report number 8, mode 1) or
// the managerial chart (report number 9, mode 2), each plain or grouped. The dispatcher fills
// the input fields after construction and calls one run.
#pragma once

#include "ZTCPGeradorS/data/CPSpedPisCofins.h"
#include "ZTCPGeradorS/data/CargaBens.h"
#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/data/TrataTxEspecial.h"
#include "ZTCPGeradorS/print/FilaNiveis.h"
#include "ZTCPGeradorS/print/Formula.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "ZTCPGeradorS/reports/ListaMovimentos.h"

#include <cstdint>
#include <memory>
#include <string_view>

class CMAPPlanoBemNivel {
public:
    // The chart a run lists.
    static constexpr std::int32_t MODO_CONTABIL = 1;
    static constexpr std::int32_t MODO_GERENCIAL = 2;

    CMAPPlanoBemNivel();
    // Lets go of the working objects the run created (asset loader, servers of the data
    // layer and of the special rates, PIS/COFINS listing, movement list), then the members.
    virtual ~CMAPPlanoBemNivel();
    CMAPPlanoBemNivel(const CMAPPlanoBemNivel&) = delete;
    CMAPPlanoBemNivel& operator=(const CMAPPlanoBemNivel&) = delete;

    // Each run: non-zero when printed.
    std::int32_t ImprimeContabil();
    std::int32_t ImprimeContabilAgrupado();
    std::int32_t ImprimeGerencial();
    std::int32_t ImprimeGerencialAgrupado();

    // Members, built in this order: print engine (its context is the first copy), data
    // layer (the second), level stack, special rates, formulas.
    CImpressao m_impressao;
    CInterfaces m_interfaces;
    CFilaNiveis m_filaNiveis;
    CTrataTxEspecial m_txEspecial;
    CFormula m_formula;

    // Input fields.
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    RegPesquisaBens m_pesquisa{};
    FlagsLinhaA m_flagsA{};
    std::uint8_t m_reldat = 0;
    std::uint8_t m_bemtra = 0;
    std::uint32_t m_responsavel = 0;                     // RESPONSAVEL
    std::uint16_t m_dataCalculo = 0;                     // DT_CALCULO as sent
    const _RegPosicao* m_pPosicoesEspecies = nullptr;    // by pointer
    std::uint32_t m_nPosicoesEspecies = 0;
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy
    // By pointer: the account positions (mode 1) or the managerial positions (mode 2).
    const _RegPosicao* m_pPosicoes = nullptr;
    std::uint32_t m_nPosicoes = 0;
    std::int32_t m_modo = 0;

    // Working objects a run creates on demand; they go with the report.
    std::unique_ptr<CCPSpedPisCofins> m_pSpedPisCofins;  // PIS/COFINS listing
    std::unique_ptr<CCargaBens> m_pCargaBens;            // shared asset loader
    std::unique_ptr<CListaMovimentos> m_pListaMovimentos;

};
