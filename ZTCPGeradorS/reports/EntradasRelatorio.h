// Input fields that several report classes take alike. The dispatcher fills them after
// construction and before the run. A list given "by pointer" is the request's array with the
// count the request holds for it: the report reads it and never frees it; an owned list is a
// copy that goes with the report.
#pragma once

#include "idl/suite/RegistrosBem.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "ZTCPGeradorS/print/ParametrosInterno.h"
#include "idl/gerador/RegistrosGerador.h"

#include <array>
#include <cstdint>
#include <vector>

// The two flags of the layout's "*a" line.
using FlagsLinhaA = std::array<std::uint8_t, 2>;

// The asset listings (CMABens, CMAAgr).
struct EntradaBens {
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::array<std::uint8_t, 1436> m_registroBem{};   // asset selection record (RegBem layout)
    DCP_REL_PARAMETROS m_parametros{};                 // as the client sent it
    RegPesquisaBens m_pesquisa{};                      // the search record; RESPONSAVEL apart
    std::uint32_t m_responsavel = 0;                   // RESPONSAVEL
    const _RegPosicao* m_pPosicoesEspecies = nullptr;  // by pointer
    std::uint32_t m_nPosicoesEspecies = 0;
    const _RegPosicao* m_pPosicoesBens = nullptr;      // by pointer
    std::uint32_t m_nPosicoesBens = 0;
};

// The plant and location listings (CMAPlanta, CMALocal).
struct EntradaPlantaLocal {
    DEF_CONTEXTO_RELATORIO m_contexto{};
    std::array<std::uint8_t, 164> m_registro{};        // plant or location selection record
    DCP_REL_PARAMETROS m_parametros{};
    const _RegPosicao* m_pPosicoesConta = nullptr;     // the selected plant or location ids
    std::uint32_t m_nPosicoesConta = 0;
};

// Reports over the client's account records (ledgers, depreciation, inventories).
struct EntradaContas {
    DEF_CONTEXTO_RELATORIO m_contexto{};
    DCP_REL_PARAMETROS m_parametros{};
    const DCP_REL_REGISTRO_CONTA* m_pRegistrosConta = nullptr;   // by pointer
    std::uint32_t m_nRegistrosConta = 0;
};

// The ledgers over the request's own account list, which they sort in place (CMARazao,
// CMARazaoGerencial).
struct EntradaRazao {
    DEF_CONTEXTO_RELATORIO m_contexto{};
    DCP_REL_PARAMETROS m_parametros{};
    DCP_REL_REGISTRO_CONTA* m_pRegistrosConta = nullptr;   // the request's, reordered in place
    std::uint32_t m_nRegistrosConta = 0;
};

// Reports with a print engine and a data layer, each with its copies.
struct EntradaDuasVias {
    DEF_CONTEXTO_RELATORIO m_contexto{};               // print engine
    DEF_CONTEXTO_RELATORIO m_contextoDados{};          // data layer
    DCP_REL_PARAMETROS m_parametros{};                 // as the client sent it
    DCP_REL_PARAMETROS m_parametrosDados{};
};

// The composition reports (CMACompGerencial, CMAComposicao): movement kinds, periods and
// their own copies of the account and managerial records.
struct EntradaComposicao {
    RegPesquisaBens m_pesquisa{};
    std::uint8_t m_reldat = 0;
    std::uint8_t m_bemvto = 0;
    std::uint8_t m_bemvpa = 0;
    std::uint8_t m_bembto = 0;
    std::uint8_t m_bembpa = 0;
    std::uint8_t m_bemtra = 0;
    std::uint16_t m_periodoInicialT = 0;               // second copy of the transaction period
    std::uint16_t m_periodoFinalT = 0;                 // (datinit, datfimt as sent)
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;   // the request's converted copy
    std::vector<DCP_REL_REGISTRO_CONTA> m_registrosConta;       // owned copy
    std::vector<DCP_REL_REGISTRO_CONTA> m_registrosGerencial;   // owned copy
};

// The account/managerial cross reports (CMAGerencialConta, CMAContaGerencial).
struct EntradaContaGerencial : EntradaDuasVias {
    std::int32_t m_nivel = 0;                          // Nivel
    std::int32_t m_nivelG = 0;                         // iNivelG
    std::vector<DCP_REL_REGISTRO_CONTA> m_registrosConta;       // owned; a negative taxa made 0
    std::vector<DCP_REL_REGISTRO_CONTA> m_registrosGerencial;   // owned; a negative taxa made 0
    RegPesquisaBens m_pesquisaCurta{};                 // sort key, search keys, periods, pesquisa
    std::uint16_t m_dataCalculo = 0;                   // DT_CALCULO as sent
    const _RegPosicao* m_pPosicoesConta = nullptr;     // by pointer, null when count A is 0
    const _RegPosicao* m_pPosicoesGerencial = nullptr; // by pointer, null when count G is 0
    const DCP_REL_PARAMETROS_INTERNO* m_pParametrosInterno = nullptr;
};

// The reports over the request's id lists of SetPonteiros, which the dispatcher copies into
// each report's own members.
struct EntradaRequisicao {
    DEF_CONTEXTO_RELATORIO m_contexto{};
};
