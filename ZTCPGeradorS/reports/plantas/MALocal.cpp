#include "ZTCPGeradorS/reports/plantas/MALocal.h"

#include "ZTCPGeradorS/reports/plantas/ListaCadastro.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/ILocalizacoes.h"
#include "idl/suite/IRequerentes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The error hook's source name and line of the failed start.
constexpr const char* kFonteMALocal = "MALocal";
constexpr std::int32_t kLinhaInicio = 34;
constexpr char kTextoInicio[] = "Não foi possivel iniciar a Impressão";

}   // namespace

CMALocal::CMALocal() = default;

CMALocal::~CMALocal() = default;

bool CMALocal::Imprime()
{
    CImpressao impressao;
    if (!lista_cadastro::IniciaImpressao(impressao, m_contexto)) {
        std::snprintf(m_sErro, sizeof m_sErro, "%s", kTextoInicio);
        impressao.GravaErro(0, 1, m_sErro, kLinhaInicio, kFonteMALocal);
        return false;
    }

    qk::com::ComPtr<ILocais> locais;
    qk::com::ComPtr<ILocalizacoes> localizacoes;
    qk::com::ComPtr<IRequerentes> requerentes;
    if (FAILED(qk::com::CreateServer(CLSID_Locais, locais)) ||
        FAILED(qk::com::CreateServer(CLSID_Localizacoes, localizacoes)) ||
        FAILED(qk::com::CreateServer(CLSID_Requerentes, requerentes)))
        return false;

    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    const std::string empresa(parametros.sEmpresa, strnlen(parametros.sEmpresa, sizeof parametros.sEmpresa));
    const qk::Bstr bstrEmpresa{std::string_view(empresa)};
    hrUltimo = locais->Abre(bstrEmpresa, parametros.hUsuario, parametros.nSecao);
    hrUltimo = localizacoes->Abre(bstrEmpresa, parametros.hUsuario, parametros.nSecao);
    BlocoAberturaRequerente bloco{};
    bloco.Usuario = parametros.hUsuario;
    bloco.Secao = parametros.nSecao;
    std::memcpy(bloco.Empresa, empresa.data(), std::min(empresa.size(), sizeof bloco.Empresa - 1));
    hrUltimo = requerentes->Abre(bloco);
    hrUltimo = locais->AbreLeitura();

    std::vector<ItemPlantaLocal> registros;
    if (const auto ids = lista_cadastro::IdsEscolhidos(m_pPosicoesConta, m_nPosicoesConta); !ids.empty()) {
        for (DWORD id : ids) {
            ItemPlantaLocal& local = registros.emplace_back();
            hrUltimo = locais->LeLocal(id, &local);
        }
    } else {
        registros = lista_cadastro::TodosOsRegistros<ItemPlantaLocal>(
            [&](DWORD* n) { return locais->Quantidade(n); },
            [&](DWORD n, ItemPlantaLocal* r) { return locais->LeLocais(n, r); });
    }

    CMemorias& memorias = *m_contexto.pMemorias;
    for (ItemPlantaLocal& local : registros) {
        // A read that fails leaves its record clear: the line shows blanks, never the
        // localization or requester of the location before.
        RegLocalizacao localizacao{};
        RegRequerente requerente{};
        hrUltimo = localizacoes->LeLocalizacao(static_cast<DWORD>(local.IdLocalizacao), &localizacao);
        // The list shows the localization's code where the location holds its id.
        local.IdLocalizacao = static_cast<LONG>(localizacao.Codigo);
        hrUltimo = requerentes->LeRequerente(local.IdRequerente, &requerente);
        memorias.SetRequerente(&requerente);
        memorias.SetLocal(&local);
        impressao.ImprimeFaixa(lista_cadastro::kFaixaRegistro, true, false, false, 0);
    }

    hrUltimo = locais->FechaLeitura();
    requerentes.Release();
    localizacoes.Release();
    locais.Release();
    registros.clear();
    impressao.Finaliza();
    return true;
}
