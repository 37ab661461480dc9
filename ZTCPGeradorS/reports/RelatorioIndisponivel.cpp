/*
 * Fails a report request: the error number is set even when the context has no CMemorias, and the
 * text is cut to sMsgErro's size.
 */
#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"

#include <cstdio>

bool RelatorioIndisponivel(const DEF_CONTEXTO_RELATORIO& contexto)
{
    nErroRelatorio = ERRO_RELATORIO_INDISPONIVEL;
    if (contexto.pMemorias)
        std::snprintf(contexto.pMemorias->sMsgErro, sizeof contexto.pMemorias->sMsgErro, "%s",
                      TEXTO_RELATORIO_INDISPONIVEL);
    return false;
}
