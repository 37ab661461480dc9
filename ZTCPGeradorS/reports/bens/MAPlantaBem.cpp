/*
 * Holds the servers behind the asset listing by plant and hands the listing itself to the shared
 * functions of the listagem namespace, which work on the object they are given. AbreServidores
 * creates the servers one by one, opens them for the company, user and section, loads the branches
 * and starts the readings. LiberaServidores undoes this and also cleans up after a creation that
 * failed half-way. A failed creation stops the opening, whereas the results of the later calls are
 * just left in hrUltimo.
 */
#include "ZTCPGeradorS/reports/bens/MAPlantaBem.h"

#include "ZTCPGeradorS/reports/bens/ListagemPlantaLocal.h"
#include "framework/QKTrace.h"

using qk::com::CreateServer;

CMAPlantaBem::CMAPlantaBem() = default;

// The servers still held after a run that ended early go with the object.
CMAPlantaBem::~CMAPlantaBem() = default;

bool CMAPlantaBem::Imprime()
{
    // The listing needs the report's memories, so without them it ends here with report error 1
    // and the shared frame is not entered.
    if (!m_contexto.pMemorias) {
        nErroRelatorio = 1;
        return false;
    }
    return listagem::Imprime(*this);
}

int CMAPlantaBem::ComparaClassificacao(const ItemPlantaLocal& a, const ItemPlantaLocal& b)
{
    return listagem::ComparaClassificacao(a, b);
}

// ---- Servers ---------------------------------------------------------------------------------

bool CMAPlantaBem::ConectaBens() { return SUCCEEDED(CreateServer(CLSID_Bens, m_pBens, m_pServidor)); }

bool CMAPlantaBem::ConectaEspecie()
{
    // A fatal species error goes to the company's log file.
    especie.Conecta(TRUE);
    especie.VerificaErro(kFonte, __LINE__);
    // The answer comes from the client's state after the error check, not from what Conecta
    // returned.
    return especie.Conectado();
}

bool CMAPlantaBem::ConectaCalculos()
{
    return SUCCEEDED(CreateServer(CLSID_ValoresCalculados, m_pValores, m_pServidor));
}

bool CMAPlantaBem::ConectaTransacoes() { return SUCCEEDED(CreateServer(CLSID_Transacoes, m_pTransacoes)); }
bool CMAPlantaBem::ConectaPlantas() { return SUCCEEDED(CreateServer(CLSID_Plantas, m_pPlantas)); }
bool CMAPlantaBem::ConectaLocais() { return SUCCEEDED(CreateServer(CLSID_Locais, m_pLocais)); }

// Both charts are created from the same class, CLSID_PlanoQK. What makes this one the accounting
// chart is the letter 'C' in its opening block; the managerial one gets 'G'.
bool CMAPlantaBem::ConectaPlanoContabil()
{
    return SUCCEEDED(CreateServer(CLSID_PlanoQK, m_pPlanoContabil, m_pServidor));
}

bool CMAPlantaBem::ConectaPlanoGerencial()
{
    return SUCCEEDED(CreateServer(CLSID_PlanoQK, m_pPlanoGerencial, m_pServidor));
}

bool CMAPlantaBem::ConectaPlanoPatrimonial()
{
    return SUCCEEDED(CreateServer(CLSID_PlanoPatrimonial, m_pPlanoPatrimonial, m_pServidor));
}

// Without the company/branch component or the branch access server no listing can run: the
// request ends with the message.
bool CMAPlantaBem::ConectaFilial()
{
    Trace("QKCN_Filial", __FILE__, __LINE__);
    if (FAILED(CreateServer(CLSID_QKCN_Filial, m_pFilial))) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
    }
    // Reached when the creation succeeded, because a failure ends the process above. The false
    // branch in AbreServidores therefore never comes from this step.
    return true;
}

bool CMAPlantaBem::ConectaPermissoes()
{
    if (FAILED(CreateServer(CLSID_AcessoFiliais, m_pAcessoFiliais))) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
    }
    return true;
}

bool CMAPlantaBem::ConectaHistorico()
{
    return SUCCEEDED(CreateServer(CLSID_Historicos, m_pHistoricos, m_pServidor));
}

bool CMAPlantaBem::ConectaMunicipios()
{
    return SUCCEEDED(CreateServer(CLSID_Municipios, m_pMunicipios, m_pServidor));
}

bool CMAPlantaBem::ConectaLocalizacoes() { return SUCCEEDED(CreateServer(CLSID_Localizacoes, m_pLocalizacoes)); }

// Unlike the branch component, a missing requester server does not end the process: the user sees
// the message and the false answer makes AbreServidores let go of everything created so far.
bool CMAPlantaBem::ConectaRequerentes()
{
    if (FAILED(CreateServer(CLSID_Requerentes, m_pRequerentes))) {
        AfxMessageBox("erro a iniciar a interface de requerentes", MB_OK);
        return false;
    }
    return true;
}

bool CMAPlantaBem::AbreServidores(const std::string& empresa, WORD usuario, LONG secao)
{
    // The || chain stops at the first creation that fails, so the servers after it stay null.
    // LiberaServidores copes with that, as it tests a pointer before calling through it.
    if (!ConectaBens() || !ConectaEspecie() || !ConectaCalculos() || !ConectaTransacoes() || !ConectaPlantas() ||
        !ConectaLocais() || !ConectaPlanoPatrimonial() || !ConectaPlanoContabil() || !ConectaPlanoGerencial() ||
        !ConectaFilial() || !ConectaHistorico() || !ConectaMunicipios() || !ConectaLocalizacoes() ||
        !ConectaRequerentes()) {
        LiberaServidores();
        return false;
    }

    const qk::Bstr nome{std::string_view(empresa)};
    // From here on no failure stops the opening. Every result overwrites the one before it in
    // hrUltimo, so a caller that gets true knows that the servers were created, not that they all
    // opened.
    hrUltimo = m_pBens->Abre(nome, usuario, secao);
    especie.Inicializa(empresa.c_str(), usuario, secao);
    especie.VerificaErro(kFonte, __LINE__);
    // The calculations server takes 0 and 1 where the other servers get the section.
    hrUltimo = m_pValores->Abre(nome, usuario, 0, 1);
    hrUltimo = m_pTransacoes->Abre(nome, usuario, secao);
    hrUltimo = m_pPlanoContabil->Abre(auxbens::BlocoPlano(empresa, usuario, secao, 'C'));
    hrUltimo = m_pPlanoGerencial->Abre(auxbens::BlocoPlano(empresa, usuario, secao, 'G'));
    BlocoAberturaRequerente requerente{};
    requerente.Usuario = usuario;
    requerente.Secao = secao;
    // At most one byte less than the field is copied into the zero-filled block, so a company name
    // that is too long is cut and still ends in a zero.
    std::memcpy(requerente.Empresa, empresa.data(), std::min(empresa.size(), sizeof requerente.Empresa - 1));
    hrUltimo = m_pRequerentes->Abre(requerente);
    hrUltimo = m_pPlantas->Abre(nome, usuario, secao);
    hrUltimo = m_pLocais->Abre(nome, usuario, secao);
    hrUltimo = m_pPlanoPatrimonial->Abre(nome, usuario, secao);
    hrUltimo = m_pFilial->Abre(nome, usuario, secao);
    // Comes after the opening of the branch component. Its answer is not looked at, so a failed
    // load does not stop the opening.
    CarregaFiliais(empresa, usuario);
    hrUltimo = m_pMunicipios->Abre(nome, usuario, secao);
    hrUltimo = m_pLocalizacoes->Abre(nome, usuario, secao);
    hrUltimo = m_pHistoricos->Abre(nome, usuario, secao);
    hrUltimo = m_pHistoricos->AbreLeitura();

    // The readings start last, once their servers are open; LiberaServidores ends these three with
    // FechaLeitura.
    hrUltimo = m_pPlanoPatrimonial->AbreLeitura();
    hrUltimo = m_pPlantas->AbreLeitura();
    hrUltimo = m_pLocais->AbreLeitura();
    return true;
}

// The order matters within each server: whatever has to be cleared, ended or closed is called
// while the pointer is still held, and the release follows. The tests on the pointers let this run
// after a partial opening.
void CMAPlantaBem::LiberaServidores()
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
        // A zero-filled filter replaces the one the listing may have set, and this has to happen
        // before the asset server is closed below.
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

bool CMAPlantaBem::CarregaFiliais(const std::string& empresa, WORD usuario)
{
    return listagem::CarregaFiliais(*this, empresa, usuario, false);
}

void CMAPlantaBem::CarregaPlantas()
{
    hrUltimo = m_pPlantas->AbreLeitura();
    // Starts at 0 so that a count that fails without writing its result gives an empty list
    // instead of a random size.
    DWORD quantidade = 0;
    hrUltimo = m_pPlantas->Quantidade(&quantidade);
    // The list is cut at kMaximoItens plants, and the same size is passed to LePlantas, so the
    // server is never asked for more records than the vector holds. With no plants the read is
    // skipped.
    m_itens.assign(std::min(quantidade, listagem::kMaximoItens), ItemPlantaLocal{});
    if (!m_itens.empty())
        hrUltimo = m_pPlantas->LePlantas(static_cast<DWORD>(m_itens.size()), m_itens.data());
}

// The species plays no part in the date test here; the request's parameters and the asset decide.
bool CMAPlantaBem::FiltraDataBem(const RegBem& bem, const RegEspecie& /*especieBem*/) const
{
    return listagem::FiltraDataBem(m_parametros, bem);
}

bool CMAPlantaBem::TemTransacaoNoPeriodo(DWORD idBem)
{
    return listagem::TemTransacaoNoPeriodo(*this, idBem);
}

bool CMAPlantaBem::ImprimeTransacoes(DWORD idBem)
{
    return listagem::ImprimeTransacoes(*this, idBem);
}

bool CMAPlantaBem::LeRegistroCalculo(const RegBem* bem)
{
    return listagem::LeRegistroCalculo(*this, bem);
}
