// The PIS/COFINS credit listing: the company's credit records of a calculation month from the
// PIS/COFINS SPED server, each one that passes the branch and account selections copied into
// the report variables and printed as one band. The chart-level report creates one when its
// layout asks for it and deletes it, through the virtual destructor, with itself.
//
// Failures are told only through the caller's error code and a false result:
//   230 the server cannot be created, 258 it cannot be opened, 231 the counts, 259 the
//   first-kind records, 232 the second-kind records cannot be read, 118 an account of the
//   accounting chart cannot be read.
#pragma once

#include "idl/suite/RegistrosBem.h"
#include "idl/suite/RegistrosConta.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "platform/com/ComPtr.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/ISpedPisCofins.h"

#include <cstdint>
#include <memory>

class CImpressao;
class CInterfaces;

class CCPSpedPisCofins {
public:
    static constexpr WORD ERRO_CRIACAO = 230;
    static constexpr WORD ERRO_ABERTURA = 258;
    static constexpr WORD ERRO_QUANTIDADES = 231;
    static constexpr WORD ERRO_CREDITOS1 = 259;
    static constexpr WORD ERRO_CREDITOS2 = 232;
    static constexpr WORD ERRO_CONTA = 118;
    // LeContaContabil's own code, which Processa overwrites with ERRO_CONTA.
    static constexpr WORD ERRO_LEITURA_CONTA = 89;
    // Reads of a chart account while the server answers that the RPC server is unavailable.
    static constexpr int TENTATIVAS_CONTA = 400;
    static constexpr DWORD PAUSA_CONTA_MS = 500;
    // Slots of the branch filter.
    static constexpr std::size_t FILIAIS = 1000;

    CCPSpedPisCofins() = default;
    // Closes (slot 29) and releases the server when held; frees the branch filter.
    virtual ~CCPSpedPisCofins();
    CCPSpedPisCofins(const CCPSpedPisCofins&) = delete;
    CCPSpedPisCofins& operator=(const CCPSpedPisCofins&) = delete;

    // Keeps the arguments (not owned), creates and opens the server and builds the branch
    // filter from the data layer's allowed branches (CarregaFiliais done).
    bool Inicia(WORD* erro, WORD diaCalculo, CInterfaces* interfaces, CImpressao* impressao,
                DEF_CONTEXTO_RELATORIO* contexto);
    // Reads the month's credit records and prints `faixa1` per first-kind record and
    // `faixa2` per second-kind record that passes.
    bool Processa(WORD* erro, std::int32_t faixa1, std::int32_t faixa2);
    // An account of the accounting chart (connected through the data layer when needed),
    // retried while the server is unavailable; false with error code 89.
    bool LeContaContabil(DWORD id, RegContaPlano* conta);

private:
    template <class Registro>
    void PreencheVariaveis(const Registro& registro, RegBem& bem);
    template <class Registro>
    bool ImprimeRegistro(const Registro& registro, RegBem& bem, std::int32_t faixa);
    void LeContaGerencial(DWORD id, RegContaPlano* conta);
    bool FilialPermitida(WORD filial) const;

    WORD* m_pErro = nullptr;
    WORD m_DiaCalculo = 0;
    qk::com::ComPtr<ISpedPisCofins> m_pSped;
    CImpressao* m_pImpressao = nullptr;
    CInterfaces* m_pInterfaces = nullptr;
    DEF_CONTEXTO_RELATORIO* m_pContexto = nullptr;
    RegContaPlano m_Conta{};
    std::unique_ptr<WORD[]> m_pFiltroFiliais;
    // The two credit blocks: PIS and COFINS.
    BlocoCreditoPisCofins m_BlocoPis{};
    BlocoCreditoPisCofins m_BlocoCofins{};
};
