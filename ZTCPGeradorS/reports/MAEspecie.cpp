/*
 * Answers the run through the test hook when one is set, otherwise through RelatorioIndisponivel.
 */
#include "ZTCPGeradorS/reports/MAEspecie.h"

#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

CMAEspecie::CMAEspecie() = default;

CMAEspecie::~CMAEspecie() = default;

bool CMAEspecie::Imprime()
{
    // An empty std::function throws when called, hence the test; the hook is static, so it serves
    // every instance.
    if (ganchoTeste)
        return ganchoTeste(*this);
    return RelatorioIndisponivel(m_contexto);
}
