#include "suite/Servidores.h"

#include "platform/com/Activation.h"
#include "suite/IAcessoFiliais.h"
#include "suite/IArquivoCalculo.h"
#include "suite/IBens.h"
#include "suite/IEspecies.h"
#include "suite/IHistoricos.h"
#include "suite/IIndicesMoeda.h"
#include "suite/ILocais.h"
#include "suite/ILocalizacoes.h"
#include "suite/IMunicipios.h"
#include "suite/IPlanoPatrimonial.h"
#include "suite/IPlanoQK.h"
#include "suite/IPlantas.h"
#include "suite/IPropriedadesArquivo.h"
#include "suite/IQKCN_Filial.h"
#include "suite/IRequerentes.h"
#include "suite/IServidorAuxiliar.h"
#include "suite/IServidorPropriedades.h"
#include "suite/ITaxasEspeciais.h"
#include "suite/ITextosBem.h"
#include "suite/ITransacoes.h"
#include "suite/IValoresCalculados.h"
#include "suite/IZEZU.h"

namespace qk::suite {

namespace {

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
};

}   // namespace

void RegistraServidores()
{
    for (const Servidor& servidor : kServidores)
        com::RegisterBuiltInClass(*servidor.clsid, servidor.cria);
}

void RemoveServidores()
{
    for (const Servidor& servidor : kServidores)
        com::UnregisterBuiltInClass(*servidor.clsid);
}

}   // namespace qk::suite
