/*
 * Runs a table of steps against a set of COM servers held in one tuple. Executa takes the steps in
 * order and runs each either through a caller-supplied function or through Despacha, which turns
 * the step's server number into the matching Passa instance. Passa creates, releases or calls that
 * server, and the helper templates pick the call form at compile time from what the interface
 * accepts. A server's Cria has to succeed before its other steps, which otherwise get E_POINTER.
 * The outcome is left in m_resultado, hrUltimo and m_passoFinal.
 */
#include "ZTCPGeradorS/data/ConjuntoServidores.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <cstring>

namespace {

using servidores::Acao;
using servidores::Servidor;

// The chart letter of a Plano QK server.
constexpr char LetraPlano(Servidor s)
{
    return s == Servidor::PlanoGerencial ? 'G' : 'C';
}

// The open call of each kind of server, found by the form its interface declares.
template <Servidor S, class I>
HRESULT AbreServidor(I& servidor, const servidores::Abertura& a, std::uint8_t variante)
{
    // The first form that compiles wins, so the order decides for an interface that fits several.
    // In the four-argument form, kValoresSemSecao sends section 0, and only
    // kValoresSecaoQuartoZero sends 0 as the last argument. Each Bstr is a temporary that lasts
    // until the call returns.
    if constexpr (requires(BlocoAberturaPlano b) { servidor.Abre(b); })
        return servidor.Abre(BlocoPlano(a.empresa, a.usuario, a.secao, LetraPlano(S)));
    else if constexpr (requires(BlocoAberturaRequerente b) { servidor.Abre(b); })
        return servidor.Abre(BlocoRequerente(a.empresa, a.usuario, a.secao));
    else if constexpr (requires(BlocoAberturaFiliais b) { servidor.Abre(b); })
        return servidor.Abre(BlocoFiliais(a.empresa, a.usuario, a.secao));
    else if constexpr (requires(BSTR e) { servidor.Abre(e, a.usuario, a.secao, a.secao); })
        return servidor.Abre(qk::Bstr(std::string_view(a.empresa)), a.usuario,
                             variante == servidores::kValoresSemSecao ? 0 : a.secao,
                             variante == servidores::kValoresSecaoQuartoZero ? 0 : 1);
    else if constexpr (requires(BSTR e) { servidor.Abre(e, a.usuario, a.secao); })
        return servidor.Abre(qk::Bstr(std::string_view(a.empresa)), a.usuario, a.secao);
    else if constexpr (requires(const char* e) { servidor.Abre(e, a.usuario, a.secao); })
        return servidor.Abre(a.empresa.c_str(), a.usuario, a.secao);
    else if constexpr (requires(BSTR e) { servidor.Abre(e, a.usuario); })
        return servidor.Abre(qk::Bstr(std::string_view(a.empresa)), a.usuario);
    else if constexpr (requires(BSTR e) { servidor.Abre(e); })
        return servidor.Abre(qk::Bstr(std::string_view(a.empresa)));
    else
        return E_NOTIMPL;
}

template <class I>
HRESULT AbreLeituraServidor(I& servidor)
{
    // An interface with none of these forms yields E_NOTIMPL, a failure code, so a step marked
    // `para` ends the run there.
    if constexpr (requires { servidor.AbreLeitura(); })
        return servidor.AbreLeitura();
    else if constexpr (requires { servidor.IniciaSelecao(); })
        return servidor.IniciaSelecao();
    else if constexpr (requires { servidor.AbreArquivo(); })
        return servidor.AbreArquivo();
    else
        return E_NOTIMPL;
}

template <class I>
HRESULT PreparaServidor(I& servidor, const servidores::Abertura& a, std::uint8_t variante)
{
    // The step's variant reaches the server only through the single-DWORD form; the other forms
    // ignore it.
    if constexpr (requires(BSTR e) { servidor.Prepara(e, a.usuario, a.secao); })
        return servidor.Prepara(qk::Bstr(std::string_view(a.empresa)), a.usuario, a.secao);
    else if constexpr (requires { servidor.Prepara(DWORD{}, DWORD{}); })
        return servidor.Prepara(0, 0);
    else if constexpr (requires { servidor.Prepara(DWORD{}); })
        return servidor.Prepara(DWORD{variante});
    else if constexpr (requires { servidor.Prepara(); })
        return servidor.Prepara();
    else
        return E_NOTIMPL;
}

template <class I>
HRESULT FechaLeituraServidor(I& servidor)
{
    if constexpr (requires { servidor.FechaLeitura(); })
        return servidor.FechaLeitura();
    else if constexpr (requires { servidor.FechaArquivo(); })
        return servidor.FechaArquivo();
    else
        return E_NOTIMPL;
}

template <class I>
HRESULT FechaServidor(I& servidor)
{
    if constexpr (requires { servidor.Fecha(); })
        return servidor.Fecha();
    else
        return E_NOTIMPL;
}

template <class I>
HRESULT LimpaFiltroServidor(I& servidor)
{
    // The zeroed filter is a local, so its address is valid only during the call.
    if constexpr (requires(const RegFiltroBens* f) { servidor.DefineFiltro(f); }) {
        const RegFiltroBens zeros{};
        return servidor.DefineFiltro(&zeros);
    } else {
        return E_NOTIMPL;
    }
}

}   // namespace

servidores::Abertura servidores::AberturaDe(const DEF_PARAMETROS_DIALOGO& parametros)
{
    // strnlen stops at the field's size, so a company code that fills sEmpresa without a
    // terminating zero is still read within bounds.
    return {std::string(parametros.sEmpresa, strnlen(parametros.sEmpresa, sizeof parametros.sEmpresa)),
            parametros.hUsuario, parametros.nSecao};
}

CConjuntoServidores::~CConjuntoServidores()
{
    LiberaTodos();
}

void CConjuntoServidores::LiberaTodos()
{
    // Drops the references in tuple order without calling Fecha; closing is left to steps run
    // earlier.
    std::apply([](auto&... servidor) { (servidor.Release(), ...); }, m_servidores);
}

bool CConjuntoServidores::Tem(Servidor s) const
{
    bool tem = false;
    std::size_t i = 0;
    // `i` counts slots until a match. For s = 2, slots 0 and 1 fail the comparison and slot 2
    // answers whether its pointer is set. A number beyond the tuple matches nothing and gives
    // false.
    std::apply([&](const auto&... servidor) { ((tem = tem || (i++ == static_cast<std::size_t>(s) && servidor)), ...); },
               m_servidores);
    return tem;
}

template <Servidor S>
HRESULT CConjuntoServidores::Passa(const Passo& passo, const servidores::Abertura& abertura)
{
    // The enumerator's value is the tuple index, so Servidor and m_servidores must keep the same
    // order.
    auto& servidor = std::get<static_cast<std::size_t>(S)>(m_servidores);
    // Cria and Libera come before the null test because both must work on an empty slot.
    if (passo.acao == Acao::Cria)
        return qk::com::CreateServer(servidores::Interface<S>::kClsid, servidor, m_pServerInfo);
    if (passo.acao == Acao::Libera) {
        servidor.Release();
        return S_OK;
    }
    if (!servidor)
        return E_POINTER;
    switch (passo.acao) {
    case Acao::Abre:
        return AbreServidor<S>(*servidor, abertura, passo.variante);
    case Acao::AbreLeitura:
        return AbreLeituraServidor(*servidor);
    case Acao::Prepara:
        return PreparaServidor(*servidor, abertura, passo.variante);
    case Acao::FechaLeitura:
        return FechaLeituraServidor(*servidor);
    case Acao::Fecha:
        return FechaServidor(*servidor);
    case Acao::LimpaFiltro:
        return LimpaFiltroServidor(*servidor);
    default:
        return E_NOTIMPL;
    }
}

template <std::size_t... I>
HRESULT CConjuntoServidores::Despacha(const Passo& passo, const servidores::Abertura& abertura,
                                      std::index_sequence<I...>)
{
    using Funcao = HRESULT (CConjuntoServidores::*)(const Passo&, const servidores::Abertura&);
    // One entry per server, in enumerator order.
    static constexpr Funcao kFuncoes[] = {&CConjuntoServidores::Passa<static_cast<Servidor>(I)>...};
    // The index is not checked here; Executa lets through only servers below Nenhum.
    return (this->*kFuncoes[static_cast<std::size_t>(passo.servidor)])(passo, abertura);
}

bool CConjuntoServidores::Executa(std::span<const Passo> passos, const servidores::Abertura& abertura,
                                  std::span<const servidores::ChamadaServidores> chamadas)
{
    for (std::size_t i = 0; i < passos.size(); ++i) {
        const Passo& passo = passos[i];
        // Stays in place when the function index is out of range, the function is empty or the
        // server is not below Nenhum.
        HRESULT hr = E_INVALIDARG;
        if (passo.acao == Acao::Chamada) {
            if (passo.variante < chamadas.size() && chamadas[passo.variante])
                hr = chamadas[passo.variante]();
        } else if (passo.servidor < Servidor::Nenhum) {
            hr = Despacha(passo, abertura, std::make_index_sequence<servidores::kQuantidadeServidores>());
        }
        // A call on a server not held was never made: hrUltimo keeps what it had.
        const bool semServidor = passo.acao != Acao::Chamada && passo.acao != Acao::Cria &&
                                 passo.acao != Acao::Libera && !Tem(passo.servidor);
        m_resultado = hr;
        // Tem is asked after the step ran, hence the exemptions: Libera has just emptied its slot,
        // and a failed Cria must still be recorded. Example: a guarded Fecha on an empty slot sets
        // m_resultado to E_POINTER but leaves hrUltimo alone.
        if (passo.guarda && !semServidor)
            hrUltimo = hr;
        // Without `para` a failure is passed over and the next step runs. Success codes such as
        // S_FALSE never stop the run.
        if (passo.para && FAILED(hr)) {
            m_passoFinal = i;
            return false;
        }
    }
    // The table's size marks a run that reached the end, even if unmarked steps failed. An empty
    // table also gives 0 here, as a stop at the first step does; the return value tells them
    // apart.
    m_passoFinal = passos.size();
    return true;
}
