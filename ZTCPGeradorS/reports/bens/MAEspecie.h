// The species listing (report number 3): every species of the species server, or the
// species whose ids the client chose, one band 1 per species.
#pragma once

#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "idl/gerador/RegistrosGerador.h"
#include "framework/DCOMEspecie.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CMAEspecie {
public:
    CMAEspecie();
    virtual ~CMAEspecie();
    CMAEspecie(const CMAEspecie&) = delete;
    CMAEspecie& operator=(const CMAEspecie&) = delete;

    // True when the listing was printed and finished.
    bool Imprime();

    // The listing key of a species code with '.' separators: the code without its '.',
    // filled with '0' on the right up to `tamanhoMascara` characters (a longer key is kept
    // whole). An empty key (empty code, mask of no digits) is a species that is not listed.
    static std::string ChaveEspecie(std::string_view codigo, std::size_t tamanhoMascara);

    // The number of characters of a species code mask other than '.'.
    static std::size_t TamanhoMascara(std::string_view mascara);

    // Input fields.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    const _RegPosicao* m_pPosicoesEspecies = nullptr;  // the request's array
    std::uint32_t m_nPosicoesEspecies = 0;             // 0: every species
    std::array<std::uint8_t, 98> m_registroEspecie{};  // species selection record
    DCP_REL_PARAMETROS m_parametros{};                 // as the client sent it; not read here

private:
    // The species client: connected during a run, released at the latest with the object.
    CDCOMEspecie m_especie;
};
