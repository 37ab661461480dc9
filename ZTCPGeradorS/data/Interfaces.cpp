// CInterfaces: connections to the suite's servers, the branch texts of the report header and
// the release of everything. The lookup tables are in InterfacesTabelas.cpp.
#include "ZTCPGeradorS/data/Interfaces.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/QKTrace.h"
#include "platform/com/CreateServer.h"
#include "platform/com/Activation.h"
#include "platform/win/Bstr.h"
#include "platform/win/Exceptions.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Source name of the error reports and of the species checks.
constexpr const char* kFonte = "Interfaces";
// Lines that the species checks of ConectaEspecie report.
constexpr int kLinhaConectaEspecie = 263;
constexpr int kLinhaInicializaEspecie = 265;

constexpr const char* kTraceFilial = "QKCN_Filial";
constexpr const char* kTraceFimFilial = "~QKCN_Filial";

constexpr const char* kErroNomeFilial = "Erro ao buscar Nome da Filial !";
constexpr const char* kErroDadosFilial = "Erro ao Dados complementares da Filial !";
constexpr const char* kErroFornecedor = "Erro ao Inicializar cadastro Fornecedor !";

// Forms of slot 11 of QKCN_Filial: the branch name, and its second text.
constexpr LONG kFormaNome = 1;
constexpr LONG kFormaTexto = 0;

// The Plano QK open block: at most 24 characters of the company, with no terminator when
// they fill the field.
BlocoAberturaPlano BlocoPlano(const std::string& empresa, WORD usuario, LONG secao, char plano)
{
    BlocoAberturaPlano bloco{};
    std::memcpy(bloco.Empresa, empresa.data(), std::min(empresa.size(), sizeof bloco.Empresa));
    bloco.Campo24 = usuario;
    bloco.Campo26 = static_cast<DWORD>(secao);
    bloco.Plano = plano;
    bloco.Campo31 = 0;
    return bloco;
}

}   // namespace

CInterfaces::CInterfaces() = default;

CInterfaces::~CInterfaces()
{
    // The tables that Finaliza keeps, and a requester server that an interrupted Finaliza
    // left, go with their members.
    Finaliza();
}

std::string CInterfaces::Empresa() const
{
    const char* empresa = m_Contexto.rParametros.sEmpresa;
    return std::string(empresa, qk::FixedTextLength(empresa, sizeof m_Contexto.rParametros.sEmpresa));
}

bool CInterfaces::Reporta(std::uint16_t numero, const char* texto, int linha, const char* classificacao)
{
    nLocalErro = numero;
    if (!m_GravaErro)
        return false;

    const std::string codigo(m_Bem.CodBem, qk::FixedTextLength(m_Bem.CodBem, sizeof m_Bem.CodBem));
    const unsigned adicao = m_Bem.Adicao;
    std::memset(m_sErro, 0, sizeof m_sErro);
    if (classificacao)
        std::snprintf(m_sErro, sizeof m_sErro, texto, classificacao, codigo.c_str(), adicao);
    else
        std::snprintf(m_sErro, sizeof m_sErro, texto, codigo.c_str(), adicao);
    m_GravaErro(static_cast<std::int16_t>(numero), hrUltimo, m_sErro, linha, kFonte);
    return true;
}

template <class I>
bool CInterfaces::Cria(qk::com::ComPtr<I>& destino, const CLSID& clsid)
{
    return SUCCEEDED(qk::com::CreateServer(clsid, destino, m_pServerInfo));
}

template <class I>
HRESULT CInterfaces::AbrePadrao(I& servidor, HRESULT (I::*abre)(BSTR, WORD, LONG)) const
{
    const qk::Bstr empresa(Empresa());
    return (servidor.*abre)(empresa, m_Contexto.rParametros.hUsuario, m_Contexto.rParametros.nSecao);
}

// ---- Connections -------------------------------------------------------------------------

bool CInterfaces::ConectaHistorico()
{
    if (!Cria(m_pHistoricos, CLSID_Historicos))
        return false;
    AbrePadrao(*m_pHistoricos, &IHistoricos::Abre);
    return SUCCEEDED(m_pHistoricos->AbreLeitura());
}

bool CInterfaces::ConectaPlano(qk::com::ComPtr<IPlanoQK>& plano, char letra)
{
    if (!Cria(plano, CLSID_PlanoQK))
        return false;
    const auto& p = m_Contexto.rParametros;
    if (FAILED(plano->Abre(BlocoPlano(Empresa(), p.hUsuario, p.nSecao, letra))))
        return false;
    plano->Prepara(0, 0);
    return true;
}

bool CInterfaces::ConectaPlanoContabil()
{
    return ConectaPlano(m_pPlanoContabil, 'C');
}

bool CInterfaces::ConectaPlanoGerencial()
{
    return ConectaPlano(m_pPlanoGerencial, 'G');
}

bool CInterfaces::ConectaFilial()
{
    if (m_pFilial) {
        m_pFilial.Release();
        Trace(kTraceFimFilial, kFonte, __LINE__);
    }
    m_hrAberturaFilial = S_OK;
    if (!Cria(m_pFilial, CLSID_QKCN_Filial))
        return false;
    Trace(kTraceFilial, kFonte, __LINE__);
    m_hrAberturaFilial = AbrePadrao(*m_pFilial, &IQKCN_Filial::Abre);
    return SUCCEEDED(m_hrAberturaFilial);
}

bool CInterfaces::ConectaPermissoes()
{
    if (!Cria(m_pPermissoes, CLSID_AcessoFiliais))
        return false;
    BlocoAberturaFiliais bloco{};
    const std::string empresa = Empresa();
    std::memcpy(bloco.Empresa, empresa.data(), std::min<std::size_t>(empresa.size(), 24));
    bloco.Usuario = m_Contexto.rParametros.hUsuario;
    bloco.Secao = m_Contexto.rParametros.nSecao;
    m_pPermissoes->Abre(bloco);
    return true;
}

bool CInterfaces::ConectaPlantas()
{
    return Cria(m_pPlantas, CLSID_Plantas) && SUCCEEDED(AbrePadrao(*m_pPlantas, &IPlantas::Abre));
}

bool CInterfaces::ConectaLocais()
{
    return Cria(m_pLocais, CLSID_Locais) && SUCCEEDED(AbrePadrao(*m_pLocais, &ILocais::Abre));
}

bool CInterfaces::ConectaRequerentes()
{
    if (!Cria(m_pRequerentes, CLSID_Requerentes))
        return false;
    BlocoAberturaRequerente bloco{};
    bloco.Usuario = m_Contexto.rParametros.hUsuario;
    bloco.Secao = m_Contexto.rParametros.nSecao;
    qk::CopyFixedText(bloco.Empresa, Empresa().c_str());
    return SUCCEEDED(m_pRequerentes->Abre(bloco));
}

bool CInterfaces::ConectaPlanoPatrimonial()
{
    return Cria(m_pPlanoPatrimonial, CLSID_PlanoPatrimonial) &&
           SUCCEEDED(AbrePadrao(*m_pPlanoPatrimonial, &IPlanoPatrimonial::Abre));
}

bool CInterfaces::ConectaBens()
{
    return Cria(m_pBens, CLSID_Bens) && SUCCEEDED(AbrePadrao(*m_pBens, &IBens::Abre));
}

bool CInterfaces::ConectaEspecie()
{
    // Logging off: a fatal result of the server shows its message box and ends the process
    // inside the checks.
    m_Especie.Conecta(FALSE);
    m_Especie.VerificaErro(kFonte, kLinhaConectaEspecie);
    const auto& p = m_Contexto.rParametros;
    m_Especie.Inicializa(Empresa().c_str(), p.hUsuario, p.nSecao);
    m_Especie.VerificaErro(kFonte, kLinhaInicializaEspecie);
    return true;
}

bool CInterfaces::ConectaCalculos()
{
    if (!Cria(m_pCalculos, CLSID_ValoresCalculados))
        return false;
    const qk::Bstr empresa(Empresa());
    const auto& p = m_Contexto.rParametros;
    return SUCCEEDED(m_pCalculos->Abre(empresa, p.hUsuario, p.nSecao, 1));
}

bool CInterfaces::ConectaTransacoes()
{
    m_TransacoesGuardadas.reset();
    return Cria(m_pTransacoes, CLSID_Transacoes) && SUCCEEDED(AbrePadrao(*m_pTransacoes, &ITransacoes::Abre));
}

bool CInterfaces::ConectaFornecedor()
{
    const auto& p = m_Contexto.rParametros;
    hrUltimo = m_Fornecedor.Abre(Empresa().c_str(), p.hUsuario, static_cast<DWORD>(p.nSecao));
    if (SUCCEEDED(hrUltimo))
        return true;
    Reporta(5029, kErroFornecedor, __LINE__);
    return false;
}

bool CInterfaces::ConectaLocalizacoes()
{
    if (!Cria(m_pLocalizacoes, CLSID_Localizacoes))
        return false;
    AbrePadrao(*m_pLocalizacoes, &ILocalizacoes::Abre);
    return SUCCEEDED(m_pLocalizacoes->AbreLeitura());
}

bool CInterfaces::ConectaMunicipios()
{
    if (!Cria(m_pMunicipios, CLSID_Municipios))
        return false;
    AbrePadrao(*m_pMunicipios, &IMunicipios::Abre);
    // The localization server's reading start decides; without that server there is none.
    return m_pLocalizacoes && SUCCEEDED(m_pLocalizacoes->AbreLeitura());
}

// ---- The branch of the report header ------------------------------------------------------

WORD CInterfaces::PrimeiraFilialPermitida() const
{
    if (!m_pFilial || m_FiliaisPermitidas.empty())
        return 0;
    return m_FiliaisPermitidas.front();
}

bool CInterfaces::BuscaNomeFilial(char* sNome, std::size_t tamanho)
{
    if (!m_pFilial || !CarregaFiliais())
        return false;
    qk::Bstr nome;
    hrUltimo = m_pFilial->LeTextoFilial(PrimeiraFilialPermitida(), &nome, kFormaNome);
    if (FAILED(hrUltimo)) {
        Reporta(5008, kErroNomeFilial, __LINE__);
        return false;
    }
    qk::CopyFixedText(sNome, tamanho, nome.ToLatin1().c_str());
    return true;
}

bool CInterfaces::BuscaDadosFilial(char* sTexto, std::size_t tamanho)
{
    if (!m_pFilial || !CarregaFiliais())
        return false;
    const WORD filial = PrimeiraFilialPermitida();
    qk::Bstr texto;
    hrUltimo = m_pFilial->LeTextoFilial(filial, &texto, kFormaTexto);
    if (FAILED(hrUltimo)) {
        Reporta(5011, kErroNomeFilial, __LINE__);
        return false;
    }
    qk::CopyFixedText(sTexto, tamanho, texto.ToLatin1().c_str());

    m_DadosFilial = {};
    hrUltimo = m_pFilial->LeDadosComplementares(filial, &m_DadosFilial);
    if (FAILED(hrUltimo)) {
        Reporta(5009, kErroDadosFilial, __LINE__);
        return false;
    }
    return true;
}

// ---- Release ------------------------------------------------------------------------------

void CInterfaces::Finaliza()
{
    // A class-library exception thrown by a release ends the release where it is.
    try {
        if (m_pHistoricos) {
            m_pHistoricos->Fecha();
            m_pHistoricos.Release();
        }
        m_pPlanoContabil.Release();
        m_pPlanoGerencial.Release();
        if (m_pFilial) {
            m_pFilial.Release();
            Trace(kTraceFimFilial, kFonte, __LINE__);
        }
        m_pPermissoes.Release();
        m_pPlantas.Release();
        m_pLocais.Release();
        m_pPlanoPatrimonial.Release();
        m_pBens.Release();
        m_Especie.Desconecta();
        m_pCalculos.Release();
        m_Fornecedor.LiberaServidores();
        m_pTransacoes.Release();
        m_Contas.reset();
        m_Filiais.clear();
        if (m_pLocalizacoes) {
            m_pLocalizacoes->FechaLeitura();
            m_pLocalizacoes.Release();
        }
        m_pMunicipios.Release();
        m_pRequerentes.Release();
        m_pServerInfo = nullptr;
    } catch (CException* e) {
        e->Delete();
    }
}
