#include "ZTCPGeradorS/reports/bens/ListagemPorItem.h"

#include "ZTCPGeradorS/reports/bens/ListagemPlantaLocal.h"
#include "framework/QKTrace.h"

using qk::com::CreateServer;
using listagem::ExecucaoPorItem;

template <bool PorLocal>
CListagemPorItem<PorLocal>::CListagemPorItem() = default;

// The servers still held after a run that ended early go with the object.
template <bool PorLocal>
CListagemPorItem<PorLocal>::~CListagemPorItem() = default;

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::Imprime()
{
    if (!m_contexto.pMemorias) {
        nErroRelatorio = 1;
        return false;
    }
    return ExecucaoPorItem::Imprime(*this);
}

template <bool PorLocal>
int CListagemPorItem<PorLocal>::ComparaClassificacao(const ItemPlantaLocal& a, const ItemPlantaLocal& b)
{
    return listagem::ComparaClassificacao(a, b);
}

// ---- Servers ---------------------------------------------------------------------------------

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::ConectaEspecie()
{
    // A fatal species error goes to the company's log file.
    especie.Conecta(TRUE);
    especie.VerificaErro(kFonte, kLinhaConectaEspecie);
    return especie.Conectado();
}

// Without the company/branch component or the branch access server no listing can run: the
// request ends with the message.
template <bool PorLocal>
bool CListagemPorItem<PorLocal>::ConectaFilial()
{
    Trace("QKCN_Filial", __FILE__, __LINE__);
    if (FAILED(CreateServer(CLSID_QKCN_Filial, m_pFilial))) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
    }
    return true;
}

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::ConectaPermissoes()
{
    if (FAILED(CreateServer(CLSID_AcessoFiliais, m_pAcessoFiliais))) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
    }
    return true;
}

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::ConectaRequerentes()
{
    if (FAILED(CreateServer(CLSID_Requerentes, m_pRequerentes))) {
        AfxMessageBox("erro a iniciar a interface de requerentes", MB_OK);
        return false;
    }
    return true;
}

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::AbreServidores(const std::string& empresa, WORD usuario, LONG secao)
{
    // 1. The creations, in their order; the first that fails lets go of all.
    const bool criados =
        SUCCEEDED(CreateServer(CLSID_Bens, m_pBens, m_pServidor)) && ConectaEspecie() &&
        SUCCEEDED(CreateServer(CLSID_ValoresCalculados, m_pValores, m_pServidor)) &&
        SUCCEEDED(CreateServer(CLSID_Transacoes, m_pTransacoes)) && SUCCEEDED(CreateServer(CLSID_Plantas, m_pPlantas)) &&
        SUCCEEDED(CreateServer(CLSID_Locais, m_pLocais)) &&
        SUCCEEDED(CreateServer(CLSID_PlanoPatrimonial, m_pPlanoPatrimonial, m_pServidor)) &&
        SUCCEEDED(CreateServer(CLSID_PlanoQK, m_pPlanoContabil, m_pServidor)) &&
        SUCCEEDED(CreateServer(CLSID_PlanoQK, m_pPlanoGerencial, m_pServidor)) && ConectaFilial() &&
        SUCCEEDED(CreateServer(CLSID_Historicos, m_pHistoricos, m_pServidor)) &&
        SUCCEEDED(CreateServer(CLSID_Municipios, m_pMunicipios, m_pServidor)) &&
        SUCCEEDED(CreateServer(CLSID_Localizacoes, m_pLocalizacoes)) && (kPorLocal || ConectaRequerentes());
    if (!criados) {
        LiberaServidores();
        return false;
    }

    // 2. The opens.
    const qk::Bstr nome{std::string_view(empresa)};
    hrUltimo = m_pBens->Abre(nome, usuario, secao);
    especie.Inicializa(empresa.c_str(), usuario, secao);
    especie.VerificaErro(kFonte, kLinhaInicializaEspecie);
    hrUltimo = m_pValores->Abre(nome, usuario, 0, 1);
    hrUltimo = m_pTransacoes->Abre(nome, usuario, secao);
    hrUltimo = m_pPlanoContabil->Abre(auxbens::BlocoPlano(empresa, usuario, secao, 'C'));
    hrUltimo = m_pPlanoGerencial->Abre(auxbens::BlocoPlano(empresa, usuario, secao, 'G'));
    if constexpr (kPorLocal) {
        hrUltimo = m_pMunicipios->Abre(nome, usuario, secao);
        hrUltimo = m_pLocalizacoes->Abre(nome, usuario, secao);
    } else {
        BlocoAberturaRequerente requerente{};
        requerente.Usuario = usuario;
        requerente.Secao = secao;
        std::memcpy(requerente.Empresa, empresa.data(), std::min(empresa.size(), sizeof requerente.Empresa - 1));
        hrUltimo = m_pRequerentes->Abre(requerente);
    }
    hrUltimo = m_pPlantas->Abre(nome, usuario, secao);
    hrUltimo = m_pLocais->Abre(nome, usuario, secao);
    hrUltimo = m_pPlanoPatrimonial->Abre(nome, usuario, secao);
    hrUltimo = m_pFilial->Abre(nome, usuario, secao);
    CarregaFiliais(empresa, usuario);
    if constexpr (!kPorLocal) {
        hrUltimo = m_pMunicipios->Abre(nome, usuario, secao);
        hrUltimo = m_pLocalizacoes->Abre(nome, usuario, secao);
    }
    hrUltimo = m_pHistoricos->Abre(nome, usuario, secao);
    hrUltimo = m_pHistoricos->AbreLeitura();

    // 3. The readings.
    hrUltimo = m_pPlanoPatrimonial->AbreLeitura();
    hrUltimo = m_pPlantas->AbreLeitura();
    hrUltimo = m_pLocais->AbreLeitura();
    return true;
}

template <bool PorLocal>
void CListagemPorItem<PorLocal>::LiberaServidores()
{
    if (m_pHistoricos) {
        hrUltimo = m_pHistoricos->Fecha();
        m_pHistoricos.Release();
    }
    m_pMunicipios.Release();
    m_pLocalizacoes.Release();
    m_pPlanoGerencial.Release();
    m_itens.clear();
    if (m_pBens) {
        const RegFiltroBens zeros{};
        hrUltimo = m_pBens->DefineFiltro(&zeros);
    }
    m_pAcessoFiliais.Release();
    m_pFilial.Release();
    if (m_pBens) {
        hrUltimo = m_pBens->Fecha();
        m_pBens.Release();
    }
    especie.Desconecta();
    m_pValores.Release();
    m_pTransacoes.Release();
    if (m_pPlantas) {
        hrUltimo = m_pPlantas->FechaLeitura();
        m_pPlantas.Release();
    }
    if (m_pLocais) {
        hrUltimo = m_pLocais->FechaLeitura();
        m_pLocais.Release();
    }
    m_pPlanoContabil.Release();
    if (m_pPlanoPatrimonial) {
        hrUltimo = m_pPlanoPatrimonial->FechaLeitura();
        m_pPlanoPatrimonial.Release();
    }
    m_pRequerentes.Release();
    m_tabelaFiliais.clear();
}

// ---- Items and branches -----------------------------------------------------------------------

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::CarregaFiliais(const std::string& empresa, WORD usuario)
{
    // The location listing: a negative open of the branch access server leaves both lists empty.
    return ExecucaoPorItem::CarregaFiliais(*this, empresa, usuario, kPorLocal);
}

template <bool PorLocal>
void CListagemPorItem<PorLocal>::CarregaItens()
{
    DWORD quantidade = 0;
    if constexpr (kPorLocal) {
        hrUltimo = m_pLocais->AbreLeitura();
        hrUltimo = m_pLocais->Quantidade(&quantidade);
    } else {
        hrUltimo = m_pPlantas->AbreLeitura();
        hrUltimo = m_pPlantas->Quantidade(&quantidade);
    }
    m_itens.assign(std::min(quantidade, listagem::kMaximoItens), ItemPlantaLocal{});
    if (m_itens.empty())
        return;
    const auto n = static_cast<DWORD>(m_itens.size());
    if constexpr (kPorLocal)
        hrUltimo = m_pLocais->LeLocais(n, m_itens.data());
    else
        hrUltimo = m_pPlantas->LePlantas(n, m_itens.data());
}

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::FiltraDataBem(const RegBem& bem, const RegEspecie& /*especieBem*/) const
{
    return listagem::FiltraDataBem(m_parametros, bem);
}

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::TemTransacaoNoPeriodo(DWORD idBem)
{
    return ExecucaoPorItem::TemTransacaoNoPeriodo(*this, idBem);
}

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::ImprimeTransacoes(DWORD idBem)
{
    return ExecucaoPorItem::ImprimeTransacoes(*this, idBem);
}

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::LeRegistroCalculo(const RegBem* bem)
{
    return ExecucaoPorItem::LeRegistroCalculo(*this, bem);
}

template class CListagemPorItem<false>;
template class CListagemPorItem<true>;
