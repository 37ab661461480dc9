#include "ZTCPGeradorS/reports/listas/MAListaGerencial.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/contas/ContasComposicao.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <cstdio>
#include <cstring>

CMAListaGerencial::CMAListaGerencial(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAListaGerencial::~CMAListaGerencial() = default;

bool CMAListaGerencial::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    if (empresa.empty())
        return false;
    if ((hrUltimo = qk::com::CreateServer(CLSID_PlanoQK, m_planoGerencial)) < 0 || !m_planoGerencial)
        return false;
    if ((hrUltimo = qk::com::CreateServer(CLSID_ListaGerencial, m_lista)) < 0 || !m_lista)
        return false;
    if ((hrUltimo = m_planoGerencial->Abre(contas::BlocoPlano(empresa, usuario, secao, 'G'))) < 0)
        return false;
    return (hrUltimo = m_lista->Abre(qk::Bstr(std::string_view(empresa)), usuario, secao)) >= 0;
}

bool CMAListaGerencial::Imprime()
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
        RegListaGerencial registro{};
        m_lista->LeRegistro(id, &registro);
        if (!listas::Escolhido(m_listaGerencial, registro.ContaGerencial))
            continue;
        m_impressao.SetGravaPaginas(true);
        RegContaPlano conta{};
        if ((hrUltimo = m_planoGerencial->LeConta(registro.ContaGerencial, &conta)) < 0)
            return false;
        memorias.SetContaGerencial(&conta);
        char numero1[16];
        char numero2[16];
        std::snprintf(numero1, sizeof numero1, "%d", static_cast<int>(registro.Numero1));
        std::snprintf(numero2, sizeof numero2, "%d", static_cast<int>(registro.Numero2));
        memorias.SetNomes(numero1, numero2);
        m_impressao.ImprimeFaixa(1, true, false, false, 0);
    }

    m_impressao.Finaliza();
    return true;
}
