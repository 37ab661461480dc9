#include "ZTCPGeradorS/reports/plantas/MALocalizacao.h"

#include "ZTCPGeradorS/reports/plantas/ListaCadastro.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "idl/suite/ILocalizacoes.h"
#include "idl/suite/IMunicipios.h"

#include <cstring>
#include <string>

CMALocalizacao::CMALocalizacao() = default;

CMALocalizacao::~CMALocalizacao() = default;

bool CMALocalizacao::Imprime()
{
    CImpressao impressao;
    if (!lista_cadastro::IniciaImpressao(impressao, m_contexto))
        return false;

    qk::com::ComPtr<ILocalizacoes> localizacoes;
    qk::com::ComPtr<IMunicipios> municipios;
    if (FAILED(qk::com::CreateServer(CLSID_Localizacoes, localizacoes)) ||
        FAILED(qk::com::CreateServer(CLSID_Municipios, municipios)))
        return false;

    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    const std::string empresa(parametros.sEmpresa, strnlen(parametros.sEmpresa, sizeof parametros.sEmpresa));
    const qk::Bstr bstrEmpresa{std::string_view(empresa)};
    hrUltimo = localizacoes->Abre(bstrEmpresa, parametros.hUsuario, parametros.nSecao);
    hrUltimo = municipios->Abre(bstrEmpresa, parametros.hUsuario, parametros.nSecao);
    hrUltimo = localizacoes->AbreLeitura();

    std::vector<DWORD> ids = lista_cadastro::IdsEscolhidos(m_pPosicoesConta, m_nPosicoesConta);
    if (ids.empty())
        ids = lista_cadastro::TodosOsRegistros<DWORD>([&](DWORD* n) { return localizacoes->Quantidade(n); },
                                                      [&](DWORD n, DWORD* r) { return localizacoes->LeIds(n, r); });

    CMemorias& memorias = *m_contexto.pMemorias;
    for (DWORD id : ids) {
        RegLocalizacao localizacao{};
        hrUltimo = localizacoes->LeLocalizacao(id, &localizacao);
        // Code 0 is asked too: the municipality server says what it is.
        RegMunicipio municipio{};
        hrUltimo = municipios->LeMunicipio(localizacao.Municipio, &municipio);
        memorias.SetTexto(&AreaTrabalho::W16, std::string(municipio.Nome, strnlen(municipio.Nome, sizeof municipio.Nome)).c_str());
        memorias.SetTexto(&AreaTrabalho::W17, std::string(municipio.Uf, strnlen(municipio.Uf, sizeof municipio.Uf)).c_str());
        memorias.Trabalho.W18 = static_cast<std::int32_t>(municipio.Numero);
        memorias.SetLocalizacao(&localizacao);
        impressao.ImprimeFaixa(lista_cadastro::kFaixaRegistro, true, false, false, 0);
    }

    hrUltimo = localizacoes->FechaLeitura();
    municipios.Release();
    localizacoes.Release();
    impressao.Finaliza();
    return true;
}
