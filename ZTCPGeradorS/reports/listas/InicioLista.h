// The start the id-selected list reports (CMAListaGerencial, CMAGerencialContabil,
// CMAContaCPContabil) share: their servers, the output and the register's ids.
#pragma once

#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/ListasRegistro.h"

#include <cstring>
#include <string>
#include <vector>

namespace listas {

// Without the context's work areas nothing runs. Then `conecta(empresa, usuario, secao)`
// creates and opens the servers, the output starts with two title bands (report error 1 when
// it cannot) and the ids of the register `registro()` gives are read in its order. Null at the
// first step that fails.
template <class Conecta, class Registro>
CMemorias* Inicia(DEF_CONTEXTO_RELATORIO& contexto, CImpressao& impressao, Conecta&& conecta, Registro&& registro,
                  std::vector<DWORD>& ids)
{
    if (!contexto.pMemorias)
        return nullptr;
    const DEF_PARAMETROS_DIALOGO& parametros = contexto.rParametros;
    const std::string empresa(parametros.sEmpresa, strnlen(parametros.sEmpresa, sizeof parametros.sEmpresa));
    if (!conecta(empresa, parametros.hUsuario, parametros.nSecao))
        return nullptr;

    contexto.nFaixasTitulo = 2;
    impressao.SetContexto(contexto);
    if (!impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return nullptr;
    }
    if (!IdsDoRegistro(*registro(), ids))
        return nullptr;
    return contexto.pMemorias;
}

}   // namespace listas
