// The calculation-file client: one connection to the calculation file server, one wrapper per
// server method the account reports use. A report connects, opens the company's file, queries
// as often as it needs (each query replaces the result records, read through Registros) and
// closes and disconnects (or lets the destructor do it).
//
// Every failed server call other than the close inside Desconecta is fatal: the error text of
// its result ("Erro nr : 0x%x\n%s") goes to a message box and the process ends with exit code
// 0. Inside the report server the request's guard turns that end into the end of the request,
// with that text for the client and nothing printed.
#pragma once

#include "idl/suite/RegistrosCalculo.h"
#include "platform/com/ComPtr.h"
#include "platform/win/MemoriaGrande.h"
#include "idl/suite/IArquivoCalculo.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CCustomArqCalculo {
public:
    CCustomArqCalculo() = default;
    // Frees the result records, then Desconecta.
    virtual ~CCustomArqCalculo();
    CCustomArqCalculo(const CCustomArqCalculo&) = delete;
    CCustomArqCalculo& operator=(const CCustomArqCalculo&) = delete;

    // Creates the server (local or remote, no machine name); a failure is fatal.
    void Conecta();
    // Closes the file (method 13; a failure shows its text but ends nothing) and releases the
    // server; nothing when not connected.
    void Desconecta();

    // Method 14 with the file name (the company); → the status word.
    std::uint16_t Abre(const std::string& arquivo);
    // Method 13; → the status word.
    std::uint16_t Fecha();
    // Method 6; → the status word.
    std::uint16_t PegaSituacao();

    // Query by both lists (method 19, its result not tested) and fetch (method 20). The
    // lists travel beside the query: `contas` (+38/+42), `gerenciais` (+46/+50), `filiais`
    // (+32/+36); their counts are written into the query. → the status word.
    std::uint16_t Pesquisa(ConsultaCalculo consulta, std::span<const DWORD> contas, std::span<const DWORD> gerenciais,
                           std::span<const WORD> filiais);
    // The second query form (method 24 with 0 and 110), then the fetch.
    std::uint16_t PesquisaEx(ConsultaCalculo consulta, std::span<const DWORD> contas, std::span<const WORD> filiais);

    // The records of the last query, in the server's order.
    std::span<const RegCalculoMensal> Registros() const { return m_registros; }
    std::uint32_t Quantidade() const { return static_cast<std::uint32_t>(m_registros.size()); }
    HRESULT UltimoResultado() const { return m_hr; }
    bool Conectado() const { return static_cast<bool>(m_pArquivo); }

private:
    // Stores the result; a failure shows its text and ends the process (exit code 0).
    void Verifica(HRESULT hr);
    // Allocates `quantidade` records and fetches them (method 20).
    void Busca(std::uint32_t quantidade);

    // An answer by account pairs holds a record for every pair: often many megabytes.
    std::vector<RegCalculoMensal, qk::platform::AlocadorGrande<RegCalculoMensal>> m_registros;
    qk::com::ComPtr<IArquivoCalculo> m_pArquivo;
    WORD m_situacao = 0;
    HRESULT m_hr = S_OK;
};
