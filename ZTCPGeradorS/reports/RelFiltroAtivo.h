// The active-filter description of a report request: one text, "Filtro =" and the value
// bases, ranges, periods, movement kinds, search criteria and the names of the listed
// accounts, species and assets, written into variable 65 of CMemorias (sFiltroAtivo) so that
// any layout can print it. The dispatcher prepares one describer per request (Inicializa,
// the list setters) and calls MontaFiltro before the report runs.
//
// The text is wrapped at the page width and never longer than 1023 characters: an item
// that would pass that is left out whole.
#pragma once

#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "idl/gerador/RegistrosGerador.h"
#include "platform/com/ComPtr.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IPlanoQK.h"

#include <cstdint>
#include <string>
#include <string_view>

class CRelFiltroAtivo {
public:
    static constexpr std::size_t kTamanhoMaximo = 1023;

    CRelFiltroAtivo() = default;
    virtual ~CRelFiltroAtivo();
    CRelFiltroAtivo(const CRelFiltroAtivo&) = delete;
    CRelFiltroAtivo& operator=(const CRelFiltroAtivo&) = delete;

    // Keeps the request's records, clears the text and connects to the two charts and the
    // asset server (a server that cannot be created leaves its names out).
    void Inicializa(DEF_CONTEXTO_RELATORIO* contexto, const DCP_REL_PARAMETROS* parametros,
                    const DCP_REL_PESQUISA* pesquisa);
    void SetContasContabeis(std::uint32_t quantidade, const std::uint32_t* ids);
    void SetContasGerenciais(std::uint32_t quantidade, const std::uint32_t* ids);
    void SetRegistrosGerenciais(std::uint32_t quantidade, const DCP_REL_REGISTRO_CONTA* registros);
    void SetEspecies(std::uint32_t quantidade, const std::uint32_t* ids);
    void SetBens(std::uint32_t quantidade, const std::uint32_t* ids);

    // Builds the text into the request's CMemorias; nothing without a context.
    void MontaFiltro();

    // One item: a line break and two blanks first when the text has reached the wrap limit,
    // then label and value, then the separator and a blank (separator 0: none).
    void Adiciona(std::string_view rotulo, std::string_view valor, char separador);

private:
    void Anexa(std::string_view pedaco);
    void MontaBases();
    void MontaFaixasEPeriodos();
    void MontaMovimentos();
    void MontaPesquisa();
    void MontaListas();
    void Grava();

    DEF_CONTEXTO_RELATORIO* m_pContexto = nullptr;
    const DCP_REL_PARAMETROS* m_pParametros = nullptr;
    const DCP_REL_PESQUISA* m_pPesquisa = nullptr;
    const std::uint32_t* m_pContas = nullptr;
    const std::uint32_t* m_pGerenciais = nullptr;
    const std::uint32_t* m_pEspecies = nullptr;
    const std::uint32_t* m_pBens = nullptr;
    std::uint32_t m_nGerenciais = 0;
    std::uint32_t m_nEspecies = 0;
    std::uint32_t m_nContas = 0;
    std::uint32_t m_nBens = 0;
    // Both charts and the asset server; each one the run could not create stays out.
    CConjuntoServidores m_servidores;
    std::int32_t m_nLimiteQuebra = 0;
    const DCP_REL_REGISTRO_CONTA* m_pRegistrosGerenciais = nullptr;

    std::string m_sTexto;
};
