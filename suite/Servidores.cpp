#include "suite/Servidores.h"

#include "platform/com/Activation.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IArquivoInventario.h"
#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IEspecies.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IIntegracaoContabil.h"
#include "idl/suite/ILancamentos.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/ILocalizacoes.h"
#include "idl/suite/IMunicipios.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IPropriedadesArquivo.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/IRequerentes.h"
#include "idl/suite/IServidorAuxiliar.h"
#include "idl/suite/IServidorPropriedades.h"
#include "idl/suite/ITaxasEspeciais.h"
#include "idl/suite/ISpedPisCofins.h"
#include "idl/suite/ITextosBem.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "idl/suite/IZEZU.h"
#include "idl/suite/IListaMovimentos.h"
#include "idl/suite/IRegistrosLista.h"
#include "idl/suite/IVinculosContabeis.h"
#include "idl/suite/IVinculosGerenciais.h"

namespace qk::suite {

namespace {

// The identifier is held by address, not copied, and `cria` has the signature that the factories
// in Servidores.h share.
struct Servidor {
    const CLSID* clsid;
    HRESULT (*cria)(IUnknown*, REFIID, void**);
};

constexpr Servidor kServidores[] = {
    {&CLSID_PlanoQK, &CriaPlanoQK},
    {&CLSID_PlanoPatrimonial, &CriaPlanoPatrimonial},
    {&CLSID_Bens, &CriaBens},
    {&CLSID_QKCN_Filial, &CriaQKCN_Filial},
    {&CLSID_Transacoes, &CriaTransacoes},
    {&CLSID_AcessoFiliais, &CriaAcessoFiliais},
    {&CLSID_ValoresCalculados, &CriaValoresCalculados},
    {&CLSID_Locais, &CriaLocais},
    {&CLSID_Plantas, &CriaPlantas},
    {&CLSID_Historicos, &CriaHistoricos},
    {&CLSID_ServidorPropriedades, &CriaServidorPropriedades},
    {&CLSID_Requerentes, &CriaRequerentes},
    {&CLSID_Localizacoes, &CriaLocalizacoes},
    {&CLSID_Municipios, &CriaMunicipios},
    {&CLSID_Especies, &CriaEspecies},
    {&CLSID_PropriedadesArquivo, &CriaPropriedadesArquivo},
    {&CLSID_TextosBem, &CriaTextosBem},
    {&CLSID_ZEZU, &CriaZEZU},
    {&CLSID_ServidorAuxiliar, &CriaServidorAuxiliar},
    {&CLSID_IndicesMoeda, &CriaIndicesMoeda},
    {&CLSID_ArquivoCalculo, &CriaArquivoCalculo},
    {&CLSID_TaxasEspeciais, &CriaTaxasEspeciais},
    {&CLSID_SpedPisCofins, &CriaSpedPisCofins},
    {&CLSID_ArquivoInventario, &CriaArquivoInventario},
    {&CLSID_Lancamentos, &CriaLancamentos},
    {&CLSID_IntegracaoContabil, &CriaIntegracaoContabil},
    {&CLSID_ListaGerencial, &CriaListaGerencial},
    {&CLSID_GerencialContabil, &CriaGerencialContabil},
    {&CLSID_ItensPlano, &CriaItensPlano},
    {&CLSID_ListaMovimentos, &CriaListaMovimentos},
    {&CLSID_VinculosGerenciais, &CriaVinculosGerenciais},
    {&CLSID_VinculosContabeis, &CriaVinculosContabeis},
};

}   // namespace

// Opens no company and reads no database: that waits for the open call of a created object.
void RegistraServidores()
{
    for (const Servidor& servidor : kServidores)
        com::RegisterBuiltInClass(*servidor.clsid, servidor.cria);
}

// The identifier alone is enough to withdraw a class. Injected failures are kept elsewhere and
// need ClearCallFailures.
void RemoveServidores()
{
    for (const Servidor& servidor : kServidores)
        com::UnregisterBuiltInClass(*servidor.clsid);
}

}   // namespace qk::suite
