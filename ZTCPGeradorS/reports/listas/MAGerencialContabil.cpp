#include "ZTCPGeradorS/reports/listas/MAGerencialContabil.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/contas/ContasComposicao.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <cstring>

CMAGerencialContabil::CMAGerencialContabil(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAGerencialContabil::~CMAGerencialContabil() = default;

bool CMAGerencialContabil::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    if (empresa.empty())
        return false;
    const auto cria = [](const CLSID& clsid, auto& destino) {
        hrUltimo = qk::com::CreateServer(clsid, destino);
        return hrUltimo >= 0 && destino != nullptr;
    };
    if (!cria(CLSID_PlanoQK, m_planoContabil) || !cria(CLSID_PlanoQK, m_planoGerencial) ||
        !cria(CLSID_GerencialContabil, m_lista))
        return false;
    if ((hrUltimo = m_planoGerencial->Abre(contas::BlocoPlano(empresa, usuario, secao, 'G'))) < 0)
        return false;
    if ((hrUltimo = m_planoContabil->Abre(contas::BlocoPlano(empresa, usuario, secao, 'C'))) < 0)
        return false;
    return (hrUltimo = m_lista->Abre(qk::Bstr(std::string_view(empresa)), usuario, secao)) >= 0;
}

bool CMAGerencialContabil::Imprime()
{
    if (!m_contexto.pMemorias)
        return false;
    CMemorias& memorias = *m_contexto.pMemorias;
    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    const std::string empresa(parametros.sEmpresa, strnlen(parametros.sEmpresa, sizeof parametros.sEmpresa));
    if (!Conecta(empresa, parametros.hUsuario, parametros.nSecao))
        return false;

    m_contexto.nFaixasTitulo = 2;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }

    std::vector<DWORD> ids;
    if (!listas::IdsDoRegistro(*m_lista, ids))
        return false;
    for (DWORD id : ids) {
        RegGerencialContabil registro{};
        m_lista->LeRegistro(id, &registro);
        if (!listas::Escolhido(m_listaGerencial, registro.ContaGerencial))
            continue;
        m_impressao.SetGravaPaginas(true);
        RegContaPlano gerencial{};
        if ((hrUltimo = m_planoGerencial->LeConta(registro.ContaGerencial, &gerencial)) < 0)
            return false;
        memorias.SetContaGerencial(&gerencial);
        m_impressao.ImprimeFaixa(1, true, false, false, 0);
        RegContaPlano contabil{};
        if ((hrUltimo = m_planoContabil->LeConta(registro.ContaContabil, &contabil)) < 0)
            return false;
        memorias.SetConta(&contabil);
        m_impressao.ImprimeFaixa(2, true, false, false, 0);
    }

    m_impressao.Finaliza();
    return true;
}
