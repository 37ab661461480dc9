#include "ZTCPGeradorS/reports/listas/MAContaCPContabil.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/contas/ContasComposicao.h"
#include "ZTCPGeradorS/reports/listas/InicioLista.h"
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
    using listas::Cria;
    if (!Cria(CLSID_PlanoPatrimonial, m_planoPatrimonial) || !Cria(CLSID_PlanoQK, m_planoContabil) ||
        !Cria(CLSID_ItensPlano, m_itens))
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
    std::vector<DWORD> ids;
    const auto conecta = [this](const std::string& empresa, WORD usuario, LONG secao) {
        return Conecta(empresa, usuario, secao);
    };
    CMemorias* const inicio = listas::Inicia(m_contexto, m_impressao, conecta, m_itens, ids);
    if (!inicio)
        return false;
    CMemorias& memorias = *inicio;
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
