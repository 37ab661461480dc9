#include "ZTCPGeradorS/reports/listas/MAContaCPContabil.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/contas/ContasComposicao.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <cstring>
#include <map>
#include <vector>

CMAContaCPContabil::CMAContaCPContabil(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAContaCPContabil::~CMAContaCPContabil() = default;

bool CMAContaCPContabil::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    if (empresa.empty())
        return false;
    const auto cria = [](const CLSID& clsid, auto& destino) {
        hrUltimo = qk::com::CreateServer(clsid, destino);
        return hrUltimo >= 0 && destino != nullptr;
    };
    if (!cria(CLSID_PlanoPatrimonial, m_planoPatrimonial) || !cria(CLSID_PlanoQK, m_planoContabil) ||
        !cria(CLSID_ItensPlano, m_itens))
        return false;
    if ((hrUltimo = m_planoContabil->Abre(contas::BlocoPlano(empresa, usuario, secao, 'C'))) < 0)
        return false;
    if ((hrUltimo = m_planoContabil->Prepara(0, 0)) < 0)
        return false;
    const qk::Bstr nome{std::string_view(empresa)};
    if ((hrUltimo = m_planoPatrimonial->Abre(nome, usuario, secao)) < 0)
        return false;
    return (hrUltimo = m_itens->Abre(nome, usuario, secao)) >= 0;
}

bool CMAContaCPContabil::Imprime()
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
    if (!listas::IdsDoRegistro(*m_itens, ids))
        return false;
    // The items of each chosen account, in the server's order.
    std::map<DWORD, std::vector<RegItemPlano>> porConta;
    for (DWORD id : ids) {
        RegItemPlano item{};
        if ((hrUltimo = m_itens->LeItem(id, &item)) < 0)
            return false;
        if (listas::Escolhido(m_listaContas, item.ContaPatrimonial))
            porConta[item.ContaPatrimonial].push_back(item);
    }
    if ((hrUltimo = m_itens->Fecha()) < 0)
        return false;

    for (const auto& [contaPatrimonial, itens] : porConta) {
        m_impressao.SetGravaPaginas(true);
        RegContaPatrimonial patrimonial{};
        if ((hrUltimo = m_planoPatrimonial->LeConta(contaPatrimonial, &patrimonial)) < 0)
            return false;
        RegContaPlano conta{};
        if ((hrUltimo = m_planoContabil->LeConta(patrimonial.IdContaContabil, &conta)) < 0)
            return false;
        memorias.SetConta(&conta);
        m_impressao.ImprimeFaixa(1, true, false, false, 0);
        for (const RegItemPlano& item : itens) {
            RegContaPlano vinculada{};
            if ((hrUltimo = m_planoContabil->LeConta(item.ContaContabil, &vinculada)) < 0)
                return false;
            memorias.SetConta(&vinculada);
            memorias.SetRegistroLista(&item);
            m_impressao.ImprimeFaixa(2, true, false, false, 0);
        }
    }

    m_impressao.Finaliza();
    return true;
}
