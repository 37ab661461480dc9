// The assets by account in foreign currency (report numbers 14 to 18; the number is not
// passed). The dispatcher fills the input fields after construction and calls the run.
#pragma once

#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/print/FilaNiveis.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/reports/EntradasRelatorio.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

#include <array>
#include <cstdint>

class CCMAContaBemME {
public:
    CCMAContaBemME();
    // Lets go of the data layer's servers and of the six servers of the run, then the
    // members.
    virtual ~CCMAContaBemME();
    CCMAContaBemME(const CCMAContaBemME&) = delete;
    CCMAContaBemME& operator=(const CCMAContaBemME&) = delete;

    // Non-zero when printed.
    std::int32_t Imprime();

    // Members, built in this order: data layer (its context is the second copy), print
    // engine (the first), level stack.
    CInterfaces m_interfaces;
    CImpressao m_impressao;
    CFilaNiveis m_filaNiveis;

    // Input fields.
    DCP_REL_PARAMETROS m_parametros{};                   // as the client sent it
    RegPesquisaBens m_pesquisa{};
    FlagsLinhaA m_flagsA{};
    const _RegPosicao* m_pPosicoesEspecies = nullptr;    // by pointer
    std::uint32_t m_nPosicoesEspecies = 0;
    const _RegPosicao* m_pPosicoesConta = nullptr;       // by pointer
    std::uint32_t m_nPosicoesConta = 0;
    std::int32_t m_lOpcao = 0;                           // the dispatcher sets 1
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy

    // The six servers the run connects itself; released with the report.
    std::array<qk::com::ComPtr<IUnknown>, 6> m_servidores;

};
