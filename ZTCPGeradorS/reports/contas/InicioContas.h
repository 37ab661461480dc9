// The start the account reports over the data layer share (CMAComposicao and the
// managerial-account reports of NucleoContaGerencial.h).
#pragma once

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/data/Interfaces.h"
#include "ZTCPGeradorS/print/Impressao.h"

namespace contas {

// The data layer's servers in their order: history, charts 'C' and 'G', QKCN_Filial, branch
// access, asset chart, assets, calculations, then the branch table. False at the first that
// fails.
inline bool ConectaInterfaces(CInterfaces& interfaces, const DEF_CONTEXTO_RELATORIO& contextoDados,
                              const DCP_REL_PARAMETROS& parametrosDados)
{
    interfaces.SetContexto(contextoDados);
    interfaces.SetParametros(parametrosDados);
    return interfaces.ConectaHistorico() && interfaces.ConectaPlanoContabil() && interfaces.ConectaPlanoGerencial() &&
           interfaces.ConectaFilial() && interfaces.ConectaPermissoes() && interfaces.ConectaPlanoPatrimonial() &&
           interfaces.ConectaBens() && interfaces.ConectaCalculos() && interfaces.CarregaFiliais();
}

// The output with two title bands, handed to the data layer; false (report error 1) when it
// cannot start.
inline bool IniciaSaida(DEF_CONTEXTO_RELATORIO& contexto, CImpressao& impressao, CInterfaces& interfaces)
{
    contexto.nFaixasTitulo = 2;
    impressao.SetContexto(contexto);
    if (!impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }
    interfaces.SetImpressao(&impressao);
    return true;
}

}   // namespace contas
