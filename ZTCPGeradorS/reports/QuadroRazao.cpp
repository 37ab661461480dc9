/*
 * Brings up a ledger in a fixed order: servers created, print started, servers opened. A false
 * return releases nothing here; that stays with the caller.
 */
#include "ZTCPGeradorS/reports/QuadroRazao.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"

namespace razao {

bool AbreServidores(Servidores& s, const FormaAbertura& forma, DEF_CONTEXTO_RELATORIO& contexto, CImpressao& impressao,
                    std::span<const servidores::ChamadaServidores> chamadas)
{
    // Creation gets an empty Abertura because the request's values are read after the print
    // starts.
    if (!s.Executa(forma.cria, servidores::Abertura{}, chamadas))
        return false;

    // Set before SetContexto, so the context handed over already carries the band count.
    contexto.nFaixasTitulo = forma.faixasTitulo;
    impressao.SetContexto(contexto);
    if (!impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }
    // Kept in s, since the later loading of branches, index and calculations reads it from there.
    s.abertura = servidores::AberturaDe(contexto.rParametros);
    s.Executa(forma.abre, s.abertura);
    return true;
}

}   // namespace razao
