#include "ZTCPGeradorS/reports/listas/MAListaGerencial.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/contas/ContasComposicao.h"
#include "ZTCPGeradorS/reports/listas/InicioLista.h"
#include "platform/win/Bstr.h"

#include <cstdio>
#include <cstring>

CMAListaGerencial::CMAListaGerencial(CZTCPGerador* gerador) : EntradaRequisicao(gerador) {}

CMAListaGerencial::~CMAListaGerencial() = default;

bool CMAListaGerencial::Conecta(const std::string& empresa, WORD usuario, LONG secao)
{
    if (empresa.empty())
        return false;
    if (!listas::Cria(CLSID_PlanoQK, m_planoGerencial) || !listas::Cria(CLSID_ListaGerencial, m_lista))
        return false;
    if ((hrUltimo = m_planoGerencial->Abre(contas::BlocoPlano(empresa, usuario, secao, 'G'))) < 0)
        return false;
    return (hrUltimo = m_lista->Abre(qk::Bstr(std::string_view(empresa)), usuario, secao)) >= 0;
}

bool CMAListaGerencial::Imprime()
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
