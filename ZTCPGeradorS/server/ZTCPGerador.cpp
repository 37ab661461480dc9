#include "ZTCPGeradorS/server/ZTCPGerador.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "platform/com/ComModule.h"

#include <new>

namespace {

// Replaces a list the object owns by a copy of the client's elements. No elements (or no
// array) leaves no list.
template <typename T>
void Libera(std::vector<T>& elementos)
{
    std::vector<T>().swap(elementos);
}

template <typename T>
void CopiaLista(std::vector<T>& destino, const T* origem, std::size_t quantidade)
{
    Libera(destino);
    if (origem && quantidade > 0)
        destino.assign(origem, origem + quantidade);
}

// One of the six list methods: its own array, and its list's count set to Tamanho.
template <typename T>
void GuardaLista(std::vector<T>& lista, std::uint32_t& contagem, const T* origem, std::uint32_t tamanho)
{
    CopiaLista(lista, origem, tamanho);
    contagem = tamanho;
}

template <typename T>
ListaCliente<const T> Lista(const std::vector<T>& elementos, std::uint32_t contagem)
{
    return {elementos.empty() ? nullptr : elementos.data(), static_cast<std::uint32_t>(elementos.size()),
            contagem};
}

}   // namespace

HRESULT CZTCPGerador::CreateInstance(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    auto* objeto = new (std::nothrow) CZTCPGerador;
    if (!objeto)
        return E_OUTOFMEMORY;
    objeto->AddRef();
    const HRESULT hr = objeto->QueryInterface(riid, ppv);
    objeto->Release();
    return hr;
}

// Each object holds a lock on the server's module while it lives.
CZTCPGerador::CZTCPGerador() : m_servicos(CriaServicosRoteiroPadrao())
{
    qk::com::Module().Lock();
    Inicializa();
}

CZTCPGerador::~CZTCPGerador()
{
    Finaliza();
    // Reports printed for this object that its client never took (it gave up or died).
    m_memorias.ExcluiArquivosCriados();
    qk::com::Module().Unlock();
}

HRESULT CZTCPGerador::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IZTCPGerador) {
        *ppvObject = static_cast<IZTCPGerador*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CZTCPGerador::AddRef()
{
    return ++m_cRef;
}

ULONG CZTCPGerador::Release()
{
    const ULONG restantes = --m_cRef;
    if (restantes == 0)
        delete this;
    return restantes;
}

// ---- Lifecycle ----

// Also on an object whose client never called Finaliza: what the object still holds is
// released before the reset, never dropped. The id lists stay.
HRESULT CZTCPGerador::Inicializa()
{
    LiberaListas();
    FechaArquivos();
    m_nContas = 0;
    m_nGerencial = 0;
    m_nEspecies = 0;
    m_nBens = 0;

    m_contexto = DEF_CONTEXTO_RELATORIO{};
    m_contexto.pMemorias = &m_memorias;
    m_parametros = DCP_REL_PARAMETROS{};
    m_parametrosInterno = DCP_REL_PARAMETROS_INTERNO{};
    m_registroBem.fill(0);
    m_registroEspecie.fill(0);
    m_filiais = DEF_FILIAIS_ATIVAS{};
    m_dadosInformados = DEF_DADOS_INFORMADOS{};
    m_registroPlanta.fill(0);
    m_campoEntreRegistros.fill(0);
    m_registroLocal.fill(0);
    m_registroContaPlano.fill(0);
    m_pesquisa = DCP_REL_PESQUISA{};

    m_lCabecalhoPadraoInicial = false;
    m_lDelimitadoInicial = false;
    m_lMapaInicial = false;
    ReiniciaLeitor();
    return S_OK;
}

// The list counts keep their values (a later Inicializa sets them to 0); the arrays are
// gone, so a reader finds no element whatever the count says.
HRESULT CZTCPGerador::Finaliza()
{
    try {
        LiberaListas();
        ZeraPonteiros();
        FechaArquivos();
        LiberaLayout();
    } catch (...) {
        // The client's Finaliza succeeds whatever went wrong while letting go.
    }
    return S_OK;
}

void CZTCPGerador::ReiniciaLeitor()
{
    m_flagsA = {};
    LiberaLayout();
    ZeraErrosRequisicao();
}

// ---- Layout ----

void CZTCPGerador::DefineFlagsLeitor(bool lCabecalhoPadrao, bool lDelimitado, bool lMapa)
{
    m_lCabecalhoPadraoInicial = lCabecalhoPadrao;
    m_lDelimitadoInicial = lDelimitado;
    m_lMapaInicial = lMapa;
}

bool CZTCPGerador::LeLayout(const std::string& caminho)
{
    LiberaLayout();
    CLayoutADR leitor(m_memorias, m_contexto, m_camposSolicitados);
    leitor.DefineFlags(m_lCabecalhoPadraoInicial, m_lDelimitadoInicial, m_lMapaInicial);
    const bool lido = leitor.Le(caminho, m_tabelas);
    m_flagsA = leitor.FlagsLinhaA();
    m_tabelas.Publica(m_contexto);
    return lido;
}

void CZTCPGerador::LiberaLayout()
{
    m_tabelas = TabelasLayout{};
    TabelasLayout::Retira(m_contexto);
}

void CZTCPGerador::LiberaListas()
{
    Libera(m_camposSolicitados);
    Libera(m_listaArquivos);
    Libera(m_registrosConta);
    Libera(m_posicoesConta);
    Libera(m_registrosGerencial);
    Libera(m_posicoesGerencial);
    Libera(m_posicoesEspecies);
    Libera(m_posicoesBens);
}

void CZTCPGerador::FechaArquivos()
{
    m_arquivoGenerico.reset();
    m_arquivoImpresso.reset();
    m_arquivoErro.reset();
}

// ---- Parameter methods: they take what they are given and report nothing ----

HRESULT CZTCPGerador::PassaFiliais(DEF_FILIAIS_ATIVAS* prFiliaisAtivas)
{
    if (prFiliaisAtivas)
        m_filiais = *prFiliaisAtivas;
    return S_OK;
}

HRESULT CZTCPGerador::PassaListaDeCampoSolicitados(std::int16_t Tamanho, strTexto* ptListaCamposSolicitados)
{
    CopiaLista(m_camposSolicitados, ptListaCamposSolicitados, Tamanho > 0 ? static_cast<std::size_t>(Tamanho) : 0);
    return S_OK;
}

HRESULT CZTCPGerador::PassaDadosInformados(DEF_DADOS_INFORMADOS* pParam)
{
    if (pParam)
        m_dadosInformados = *pParam;
    return S_OK;
}

HRESULT CZTCPGerador::SetParamFiltroBens(DCP_REL_PARAMETROS* rParam)
{
    if (rParam) {
        m_parametros = *rParam;
        m_parametrosInterno = ConverteParametrosInterno(m_parametros);
    }
    return S_OK;
}

HRESULT CZTCPGerador::SetParametrosPesquisa(DCP_REL_PESQUISA* rParam)
{
    if (rParam)
        m_pesquisa = *rParam;
    return S_OK;
}

// The six list methods: each replaces its own array and sets its list's count to the
// Tamanho given, which the two methods of a pair share. A count never widens an array:
// the readers take the shorter of the two (ListaCliente).

HRESULT CZTCPGerador::SetRegistroConta(std::uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas)
{
    GuardaLista(m_registrosConta, m_nContas, sParametrosContas, Tamanho);
    return S_OK;
}

HRESULT CZTCPGerador::SetRegistroPosicoes(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes)
{
    GuardaLista(m_posicoesConta, m_nContas, sParametrosPosicoes, Tamanho);
    return S_OK;
}

HRESULT CZTCPGerador::SetRegistroGerencial(std::uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas)
{
    GuardaLista(m_registrosGerencial, m_nGerencial, sParametrosContas, Tamanho);
    return S_OK;
}

HRESULT CZTCPGerador::SetRegistroPosicoesGerencial(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes)
{
    GuardaLista(m_posicoesGerencial, m_nGerencial, sParametrosPosicoes, Tamanho);
    return S_OK;
}

HRESULT CZTCPGerador::SetPosicoesEspecies(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes)
{
    GuardaLista(m_posicoesEspecies, m_nEspecies, sParametrosPosicoes, Tamanho);
    return S_OK;
}

HRESULT CZTCPGerador::SetRegistroPosicoesBens(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes)
{
    GuardaLista(m_posicoesBens, m_nBens, sParametrosPosicoes, Tamanho);
    return S_OK;
}

// ---- Id lists ----

HRESULT CZTCPGerador::ZeraPonteiros()
{
    m_ponteiros.clear();
    return S_OK;
}

// A kind given again keeps its list object and gets only the new ids.
HRESULT CZTCPGerador::SetPonteiros(std::uint8_t tipoCadastro, std::uint32_t ulQtde, std::uint32_t* pPonteiros)
{
    auto& lista = m_ponteiros[tipoCadastro];
    if (lista)
        lista->RemoveAll();
    else
        lista = std::make_unique<CZTList<std::uint32_t>>();
    if (pPonteiros)
        for (std::uint32_t i = 0; i < ulQtde; ++i)
            lista->AddTail(pPonteiros[i]);
    return S_OK;
}

const CZTList<std::uint32_t>* CZTCPGerador::GetPonteiros(std::uint8_t tipoCadastro) const
{
    const auto achado = m_ponteiros.find(tipoCadastro);
    return achado == m_ponteiros.end() ? nullptr : achado->second.get();
}

// ---- Readers of the client lists ----

std::uint32_t& CZTCPGerador::ContagemRef(ContagemLista qual)
{
    switch (qual) {
    case ContagemLista::Contas: return m_nContas;
    case ContagemLista::Gerencial: return m_nGerencial;
    case ContagemLista::Especies: return m_nEspecies;
    case ContagemLista::Bens: break;
    }
    return m_nBens;
}

const std::uint32_t& CZTCPGerador::ContagemRef(ContagemLista qual) const
{
    return const_cast<CZTCPGerador*>(this)->ContagemRef(qual);
}

ListaCliente<const DCP_REL_REGISTRO_CONTA> CZTCPGerador::RegistrosConta() const
{
    return Lista(m_registrosConta, m_nContas);
}

ListaCliente<DCP_REL_REGISTRO_CONTA> CZTCPGerador::RegistrosContaOrdenaveis()
{
    const ListaCliente<const DCP_REL_REGISTRO_CONTA> lista = RegistrosConta();
    return {m_registrosConta.empty() ? nullptr : m_registrosConta.data(), lista.nElementos, lista.nContagem};
}

ListaCliente<const _RegPosicao> CZTCPGerador::PosicoesConta() const
{
    return Lista(m_posicoesConta, m_nContas);
}

ListaCliente<const DCP_REL_REGISTRO_CONTA> CZTCPGerador::RegistrosGerencial() const
{
    return Lista(m_registrosGerencial, m_nGerencial);
}

ListaCliente<const _RegPosicao> CZTCPGerador::PosicoesGerencial() const
{
    return Lista(m_posicoesGerencial, m_nGerencial);
}

ListaCliente<const _RegPosicao> CZTCPGerador::PosicoesEspecies() const
{
    return Lista(m_posicoesEspecies, m_nEspecies);
}

ListaCliente<const _RegPosicao> CZTCPGerador::PosicoesBens() const
{
    return Lista(m_posicoesBens, m_nBens);
}
