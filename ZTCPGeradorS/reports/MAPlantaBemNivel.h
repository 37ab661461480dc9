// The assets under the levels of the plants (report number 11, mode 3) or of the locations
// (report number 12, mode 4). The dispatcher fills the input fields after construction and
// calls the run.
#pragma once

#include "ZTCPGeradorS/data/CargaBens.h"
#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/print/FilaNiveisPlanta.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

#include <cstdint>
#include <memory>

class CMAPlantaBemNivel {
public:
    static constexpr std::int32_t MODO_PLANTA = 3;
    static constexpr std::int32_t MODO_LOCAL = 4;

    // What the run answers when printed; 0 or a numbered failure (100040 and above, one per
    // failing server call) when not.
    static constexpr std::int32_t IMPRESSO = 1;

    CMAPlantaBemNivel();
    // Lets go of the asset loader, the run's server and the data layer's servers, then the
    // members.
    virtual ~CMAPlantaBemNivel();
    CMAPlantaBemNivel(const CMAPlantaBemNivel&) = delete;
    CMAPlantaBemNivel& operator=(const CMAPlantaBemNivel&) = delete;

    // IMPRESSO when printed.
    std::int32_t Imprime();

    // Members, built in this order: data layer (its context is the second copy), print
    // engine (the first), level stack.
    CInterfaces m_interfaces;
    CImpressao m_impressao;
    CFilaNiveisPlanta m_filaNiveisPlanta;

    // Input fields.
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    RegPesquisaBens m_pesquisa{};
    FlagsLinhaA m_flagsA{};
    std::uint32_t m_responsavel = 0;                     // RESPONSAVEL
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy
    const DCP_REL_REGISTRO_CONTA* m_pRegistrosConta = nullptr;          // by pointer
    std::uint32_t m_nRegistrosConta = 0;
    const _RegPosicao* m_pPosicoesEspecies = nullptr;    // by pointer
    std::uint32_t m_nPosicoesEspecies = 0;
    std::uint16_t m_dataCalculo = 0;                     // DT_CALCULO as sent
    std::int32_t m_agrupa = 0;                           // Agrupa
    std::int32_t m_modo = 0;

    // Working objects of the run; they go with the report.
    std::unique_ptr<CCargaBens> m_pCargaBens;            // shared asset loader
    qk::com::ComPtr<IUnknown> m_pServidor;               // the one server the run connects itself

};
