// Client of the suite's species server (asset species, "espécies"): creates the server,
// opens it for a company, user and section, and reads species records and codes.
//
// Every call with a server held keeps the server's result as the last result and its
// operation number; the caller then runs VerificaErro with its own source name and line.
// While no server is held (never connected, or the creation failed) every call returns 1 and
// changes nothing, and LeEspecie leaves a zeroed record: reports print empty species fields.
#pragma once

#include "framework/DCOMBase.h"
#include "platform/com/ComPtr.h"
#include "idl/suite/IEspecies.h"

#include <cstdint>

class CDCOMEspecie : public CDCOMBase {
public:
    // Operation numbers kept as the last operation.
    static constexpr std::int32_t OP_CONECTA = 1;   // set only when the creation fails
    static constexpr std::int32_t OP_INICIALIZA = 2;
    static constexpr std::int32_t OP_LE_ESPECIE = 6;
    static constexpr std::int32_t OP_QUANTIDADE_CODIGOS = 7;
    static constexpr std::int32_t OP_LE_CODIGOS = 8;
    static constexpr std::int32_t OP_LE_ESPECIES = 19;
    static constexpr std::int32_t OP_QUANTIDADE_ESPECIES = 20;

    // The result of a call made while no server is held.
    static constexpr HRESULT SEM_SERVIDOR = 1;

    CDCOMEspecie();
    ~CDCOMEspecie() override;

    // Creates the species server (local or remote, one attempt) unless one is held, and keeps
    // the log-to-file flag for VerificaErro; a second call while connected changes nothing.
    // The last result is the creation's; a failed creation leaves the client without server.
    void Conecta(BOOL gravaArquivo);
    // Releases the server when held.
    void Desconecta();
    bool Conectado() const { return static_cast<bool>(m_pEspecies); }

    // Opens the server (slot 3) for the company, user and section, which it keeps.
    HRESULT Inicializa(const char* empresa, WORD usuario, LONG secao);
    // The species of a code (slot 9) into a zeroed record; code 0 or -1 is no species:
    // 0 with the zeroed record and no call.
    HRESULT LeEspecie(LONG codigo, RegEspecie* especie);
    // The number of species codes (slot 10) and the codes (slot 11).
    HRESULT QuantidadeCodigos(DWORD* quantidade);
    HRESULT LeCodigos(DWORD quantidade, LONG* codigos);
    // All species records (slot 21) and their number (slot 22).
    HRESULT LeEspecies(DWORD quantidade, RegEspecie* especies);
    HRESULT QuantidadeEspecies(DWORD* quantidade);

private:
    // A call on the server, whose result and operation are kept; SEM_SERVIDOR (nothing
    // kept) while no server is held.
    template <class Chamada>
    HRESULT Chama(std::int32_t operacao, Chamada&& chamada)
    {
        if (!m_pEspecies)
            return SEM_SERVIDOR;
        m_hrUltimo = chamada(*m_pEspecies);
        m_nUltimaOperacao = operacao;
        return m_hrUltimo;
    }

    qk::com::ComPtr<IEspecies> m_pEspecies;
};
