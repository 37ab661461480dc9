#include "ZTCPGeradorS/reports/listas/MAGerencialContabil.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/contas/ContasComposicao.h"
#include "ZTCPGeradorS/reports/listas/InicioLista.h"
#include "platform/win/Bstr.h"

#include <cstring>

CMAGerencialContabil::CMAGerencialContabil(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAGerencialContabil::~CMAGerencialContabil() = default;

bool CMAGerencialContabil::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    if (empresa.empty())
        return false;
    using listas::Cria;
    if (!Cria(CLSID_PlanoQK, m_planoContabil) || !Cria(CLSID_PlanoQK, m_planoGerencial) ||
        !Cria(CLSID_GerencialContabil, m_lista))
        return false;
    if ((hrUltimo = m_planoGerencial->Abre(contas::BlocoPlano(empresa, usuario, secao, 'G'))) < 0)
        return false;
    if ((hrUltimo = m_planoContabil->Abre(contas::BlocoPlano(empresa, usuario, secao, 'C'))) < 0)
        return false;
    return (hrUltimo = m_lista->Abre(qk::Bstr(std::string_view(empresa)), usuario, secao)) >= 0;
}

bool CMAGerencialContabil::Imprime()
{
    std::vector<DWORD> ids;
    const auto conecta = [this](const std::string& empresa, WORD usuario, LONG secao) {
        return Conecta(empresa, usuario, secao);
    };
    CMemorias* const inicio = listas::Inicia(m_contexto, m_impressao, conecta, [this] { return m_lista.Get(); }, ids);
    if (!inicio)
        return false;
    CMemorias& memorias = *inicio;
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
