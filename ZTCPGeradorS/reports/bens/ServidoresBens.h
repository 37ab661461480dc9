// The server steps the asset listings have in common.
#pragma once

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "framework/DCOMEspecie.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IQKCN_Filial.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace servidoresbens {

using servidores::Servidor;
namespace sv = servidores;

// The asset listings' creation and open order. The report's callbacks: 0 connects its
// species client, 1 checks the company/branch component (a report that cannot go on without
// it answers a failure or ends the process), 2 starts the species client, 3 loads the
// branches, 4 runs what the report reads before the reading starts. A failed creation, or a
// failure answered by 0, 1 or 4, ends the run; the opens keep their results in hrUltimo.
inline constexpr sv::Passo kAbertura[] = {
    sv::Cria(Servidor::IndicesMoeda),
    sv::Cria(Servidor::Bens),
    sv::Chamada(0).Para(),
    sv::Cria(Servidor::ValoresCalculados),
    sv::Cria(Servidor::Transacoes),
    sv::Cria(Servidor::Plantas),
    sv::Cria(Servidor::Locais),
    sv::Cria(Servidor::PlanoPatrimonial),
    sv::Cria(Servidor::PlanoContabil),
    sv::Cria(Servidor::PlanoGerencial),
    sv::Cria(Servidor::Filial).Segue(),
    sv::Chamada(1).Para(),
    sv::Cria(Servidor::Historicos),
    sv::Cria(Servidor::Requerentes),
    sv::Abre(Servidor::Bens).Guarda(),
    sv::Chamada(2),
    sv::Abre(Servidor::ValoresCalculados, sv::kValoresSemSecao).Guarda(),
    sv::Abre(Servidor::Transacoes).Guarda(),
    sv::Abre(Servidor::PlanoContabil).Guarda(),
    sv::Prepara(Servidor::PlanoContabil).Guarda(),
    sv::Abre(Servidor::PlanoGerencial).Guarda(),
    sv::Abre(Servidor::Plantas).Guarda(),
    sv::Abre(Servidor::Locais).Guarda(),
    sv::Abre(Servidor::PlanoPatrimonial).Guarda(),
    sv::Abre(Servidor::Filial).Guarda(),
    sv::Abre(Servidor::Requerentes).Guarda(),
    sv::Chamada(3),
    sv::Abre(Servidor::Historicos).Guarda(),
    sv::AbreLeitura(Servidor::Historicos).Guarda(),
    sv::Chamada(4).Para(),
    sv::AbreLeitura(Servidor::PlanoPatrimonial).Guarda(),
    sv::AbreLeitura(Servidor::Plantas).Guarda(),
    sv::AbreLeitura(Servidor::Locais).Guarda(),
};

// The branch access server, for the user's branch flags only: callback 0 checks it was
// created (a report answers a failure to end the load, or ends the process), 1 reads the
// flags.
inline constexpr sv::Passo kFiliais[] = {
    sv::Cria(Servidor::AcessoFiliais).Segue(),
    sv::Chamada(0).Para(),
    sv::Abre(Servidor::AcessoFiliais).Guarda(),
    sv::Chamada(1),
    sv::Libera(Servidor::AcessoFiliais),
};

// Runs kFiliais: the user's branch flags into `ativas` (cleared first; the read's result goes
// to hrUltimo). Without the branch access server, a report that cannot go on without it
// (`encerraSemServidor`) shows the failure and ends the process; the others stop the run,
// and the answer is false.
inline bool LeFiliaisAtivas(CConjuntoServidores& servidores, const sv::Abertura& abertura, WORD usuario,
                            DEF_FILIAIS_ATIVAS& ativas, bool encerraSemServidor)
{
    ativas = {};
    return servidores.Executa(kFiliais, abertura,
                              {[&] {
                                   if (servidores.AcessoFiliais())
                                       return S_OK;
                                   if (!encerraSemServidor)
                                       return E_FAIL;
                                   AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
                                   qk::platform::EndProcess(1);
                               },
                               [&] {
                                   if (IAcessoFiliais* acesso = servidores.AcessoFiliais())
                                       hrUltimo = acesso->LeFiliaisAtivas(usuario, &ativas);
                                   return S_OK;
                               }});
}

// The asset listings' release: the asset filter cleared, the histories closed, each reading
// ended before its server goes, the report's species client let go where Chamada 0 stands.
// A server the report never created is passed over.
inline constexpr sv::Passo kLiberacao[] = {
    sv::LimpaFiltro(Servidor::Bens).Guarda(),
    sv::Fecha(Servidor::Historicos).Guarda(),
    sv::Libera(Servidor::Historicos),
    sv::Libera(Servidor::PlanoGerencial),
    sv::Libera(Servidor::Filial),
    sv::Fecha(Servidor::Bens).Guarda(),
    sv::Libera(Servidor::Bens),
    sv::Chamada(0),
    sv::Libera(Servidor::ValoresCalculados),
    sv::Libera(Servidor::Transacoes),
    sv::FechaLeitura(Servidor::Locais).Guarda(),
    sv::Libera(Servidor::Locais),
    sv::FechaLeitura(Servidor::Plantas).Guarda(),
    sv::Libera(Servidor::Plantas),
    sv::Libera(Servidor::PlanoContabil),
    sv::FechaLeitura(Servidor::PlanoPatrimonial).Guarda(),
    sv::Libera(Servidor::PlanoPatrimonial),
    sv::Libera(Servidor::IndicesMoeda),
    sv::Libera(Servidor::Requerentes),
};

// Runs kLiberacao, the report's species client let go in its place.
inline void Libera(CConjuntoServidores& servidores, CDCOMEspecie& especie)
{
    servidores.Executa(kLiberacao, {}, {[&especie] {
                           especie.Desconecta();
                           return S_OK;
                       }});
}

// The release of the listings that end the plants' reading before the locations': callback
// 0 lets the report's species client go, 1 follows the component's release.
inline constexpr sv::Passo kLiberacaoPlantasLocais[] = {
    sv::LimpaFiltro(Servidor::Bens).Guarda(),
    sv::Fecha(Servidor::Historicos).Guarda(),
    sv::Libera(Servidor::IndicesMoeda),
    sv::Libera(Servidor::Historicos),
    sv::Libera(Servidor::PlanoGerencial),
    sv::Libera(Servidor::Filial),
    sv::Chamada(1),
    sv::Fecha(Servidor::Bens).Guarda(),
    sv::Libera(Servidor::Bens),
    sv::Chamada(0),
    sv::Libera(Servidor::ValoresCalculados),
    sv::Libera(Servidor::Transacoes),
    sv::FechaLeitura(Servidor::Plantas).Guarda(),
    sv::Libera(Servidor::Plantas),
    sv::FechaLeitura(Servidor::Locais).Guarda(),
    sv::Libera(Servidor::Locais),
    sv::Libera(Servidor::PlanoContabil),
    sv::FechaLeitura(Servidor::PlanoPatrimonial).Guarda(),
    sv::Libera(Servidor::PlanoPatrimonial),
    sv::Libera(Servidor::Requerentes),
};

// The company's branch table from the company/branch component, when it is held, at most
// `maximo` branches; the results go to hrUltimo.
inline void LeTabelaFiliais(IQKCN_Filial* filial, std::vector<RegFilial>& tabela, std::size_t maximo = 0xFFFF)
{
    if (!filial)
        return;
    WORD quantidade = 0;
    hrUltimo = filial->QuantidadeFiliais(&quantidade);
    tabela.assign(std::min<std::size_t>(quantidade, maximo), RegFilial{});
    if (!tabela.empty())
        hrUltimo = filial->LeFiliais(static_cast<WORD>(tabela.size()), tabela.data());
}

}   // namespace servidoresbens
