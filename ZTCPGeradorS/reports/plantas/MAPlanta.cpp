#include "ZTCPGeradorS/reports/plantas/MAPlanta.h"

#include "ZTCPGeradorS/reports/plantas/ListaCadastro.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "idl/suite/IPlantas.h"

#include <cstring>
#include <string>

CMAPlanta::CMAPlanta() = default;

CMAPlanta::~CMAPlanta() = default;

bool CMAPlanta::Imprime()
{
    CImpressao impressao;
    if (!lista_cadastro::IniciaImpressao(impressao, m_contexto))
        return false;

    qk::com::ComPtr<IPlantas> plantas;
    if (FAILED(qk::com::CreateServer(CLSID_Plantas, plantas)))
        return false;

    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    const std::string empresa(parametros.sEmpresa, strnlen(parametros.sEmpresa, sizeof parametros.sEmpresa));
    hrUltimo = plantas->Abre(qk::Bstr(std::string_view(empresa)), parametros.hUsuario, parametros.nSecao);
    hrUltimo = plantas->AbreLeitura();

    std::vector<ItemPlantaLocal> registros;
    if (const auto ids = lista_cadastro::IdsEscolhidos(m_pPosicoesConta, m_nPosicoesConta); !ids.empty()) {
        for (DWORD id : ids) {
            ItemPlantaLocal& planta = registros.emplace_back();
            hrUltimo = plantas->LePlanta(id, &planta);
        }
    } else {
        registros = lista_cadastro::TodosOsRegistros<ItemPlantaLocal>(
            [&](DWORD* n) { return plantas->Quantidade(n); },
            [&](DWORD n, ItemPlantaLocal* r) { return plantas->LePlantas(n, r); });
    }

    CMemorias& memorias = *m_contexto.pMemorias;
    for (const ItemPlantaLocal& planta : registros) {
        memorias.SetPlanta(&planta);
        impressao.ImprimeFaixa(lista_cadastro::kFaixaRegistro, true, false, false, 0);
    }

    hrUltimo = plantas->FechaLeitura();
    plantas.Release();
    registros.clear();
    impressao.Finaliza();
    return true;
}
