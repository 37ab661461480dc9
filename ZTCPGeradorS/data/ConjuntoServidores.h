// The suite servers of one report run: created, opened, held and released in the order the
// report writes down as data.
//
// A report keeps two small constexpr tables of steps beside it, its creation/open order and
// its release order, and hands each to Executa with the company, user and section of the
// request. A step names an action and a server; `variante` picks the rare open with other
// arguments, or, for a Chamada step, which of the report's callbacks runs (the steps of a
// run that are not server calls: a client's connect, a branch load, a fatal-error check).
//
// Failures: a step marked Para() that fails ends Executa with false, the servers created so
// far stay held; any other step goes on whatever it answered. A step marked Guarda() keeps
// its result in hrUltimo, as the report's own code did. A step on a server that is not held
// calls nothing, leaves hrUltimo alone and answers E_POINTER (so a release table may run any
// number of times, and after a run that stopped half-way). The destructor releases whatever
// is still held.
//
// One object belongs to one report run, on the thread that runs it.
#pragma once

#include "idl/gerador/RegistrosGerador.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IArquivoInventario.h"
#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IIntegracaoContabil.h"
#include "idl/suite/ILancamentos.h"
#include "idl/suite/IListaMovimentos.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/ILocalizacoes.h"
#include "idl/suite/IMunicipios.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IPlantas.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/IRegistrosLista.h"
#include "idl/suite/IRequerentes.h"
#include "idl/suite/IServidorPropriedades.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "idl/suite/IVinculosContabeis.h"
#include "idl/suite/IVinculosGerenciais.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace servidores {

// One value per suite server a report holds. The Plano QK server is held twice, once per
// chart; the asset chart twice for the reports that read two readings of it at once.
enum class Servidor : std::uint8_t {
    IndicesMoeda,
    Bens,
    ValoresCalculados,
    Transacoes,
    Plantas,
    Locais,
    PlanoPatrimonial,
    PlanoContabil,      // Plano QK server opened on chart 'C'
    PlanoGerencial,     // Plano QK server opened on chart 'G'
    Filial,             // company/branch component QKCN_Filial
    Historicos,
    Requerentes,
    AcessoFiliais,
    Localizacoes,
    Municipios,
    Propriedades,
    IntegracaoContabil,
    Lancamentos,
    ArquivoCalculo,
    VinculosContabeis,
    VinculosGerenciais,
    ItensPlano,
    ListaMovimentos,
    PlanoPatrimonial2,  // a second asset chart server
    GerencialContabil,  // list register pairing managerial and accounting accounts
    ListaGerencial,     // managerial list register
    ArquivoInventario,  // inventory file
    Nenhum,             // the server field of a Chamada step
};

inline constexpr std::size_t kQuantidadeServidores = static_cast<std::size_t>(Servidor::Nenhum);

enum class Acao : std::uint8_t {
    Cria,          // creates the server (local or remote, one attempt), releasing what it held
    Abre,          // the server's open call for the company, user and section
    AbreLeitura,   // starts a reading (asset server: starts a selection; entries file: opens it)
    Prepara,       // Plano QK: slot 27 (0, 0); asset server: slot 114 (variante); list servers;
                   // accounting integration: (company, user, section)
    FechaLeitura,  // ends a reading (entries file: closes it)
    Fecha,         // the server's close call
    LimpaFiltro,   // asset server: an all-zero filter block
    Libera,        // releases the server
    Chamada,       // runs callback number `variante` of the report
};

// Variants of the calculated values server's open: (company, user, section, 1),
// (company, user, 0, 1) or (company, user, section, 0).
inline constexpr std::uint8_t kValoresSecao = 0;
inline constexpr std::uint8_t kValoresSemSecao = 1;
inline constexpr std::uint8_t kValoresSecaoQuartoZero = 2;

struct Passo {
    Acao acao;
    Servidor servidor;
    std::uint8_t variante = 0;
    bool para = false;     // a failure ends Executa
    bool guarda = false;   // the result goes to hrUltimo

    constexpr Passo Para() const
    {
        Passo p = *this;
        p.para = true;
        return p;
    }
    constexpr Passo Segue() const
    {
        Passo p = *this;
        p.para = false;
        return p;
    }
    constexpr Passo Guarda() const
    {
        Passo p = *this;
        p.guarda = true;
        return p;
    }
};

// A creation ends the run when it fails; the other steps go on unless marked Para().
constexpr Passo Cria(Servidor s) { return {Acao::Cria, s, 0, true, false}; }
constexpr Passo Abre(Servidor s, std::uint8_t variante = 0) { return {Acao::Abre, s, variante}; }
constexpr Passo AbreLeitura(Servidor s) { return {Acao::AbreLeitura, s}; }
constexpr Passo Prepara(Servidor s, std::uint8_t variante = 0) { return {Acao::Prepara, s, variante}; }
constexpr Passo FechaLeitura(Servidor s) { return {Acao::FechaLeitura, s}; }
constexpr Passo Fecha(Servidor s) { return {Acao::Fecha, s}; }
constexpr Passo LimpaFiltro(Servidor s) { return {Acao::LimpaFiltro, s}; }
constexpr Passo Libera(Servidor s) { return {Acao::Libera, s}; }
constexpr Passo Chamada(std::uint8_t indice) { return {Acao::Chamada, Servidor::Nenhum, indice}; }

// The company, user and section every open call carries.
struct Abertura {
    std::string empresa;   // without its terminator, at most the field of the request
    WORD usuario = 0;
    LONG secao = 0;
};

// The company (cut at its field), user and section of a request.
Abertura AberturaDe(const DEF_PARAMETROS_DIALOGO& parametros);

// A report's step that is not a server call; its result is the step's.
using ChamadaServidores = std::function<HRESULT()>;

template <Servidor S>
struct Interface;
#define QK_INTERFACE_SERVIDOR(nome, interface, clsid)      \
    template <>                                            \
    struct Interface<Servidor::nome> {                     \
        using Tipo = interface;                            \
        static constexpr const CLSID& kClsid = clsid;      \
    };
QK_INTERFACE_SERVIDOR(IndicesMoeda, IIndicesMoeda, CLSID_IndicesMoeda)
QK_INTERFACE_SERVIDOR(Bens, IBens, CLSID_Bens)
QK_INTERFACE_SERVIDOR(ValoresCalculados, IValoresCalculados, CLSID_ValoresCalculados)
QK_INTERFACE_SERVIDOR(Transacoes, ITransacoes, CLSID_Transacoes)
QK_INTERFACE_SERVIDOR(Plantas, IPlantas, CLSID_Plantas)
QK_INTERFACE_SERVIDOR(Locais, ILocais, CLSID_Locais)
QK_INTERFACE_SERVIDOR(PlanoPatrimonial, IPlanoPatrimonial, CLSID_PlanoPatrimonial)
QK_INTERFACE_SERVIDOR(PlanoContabil, IPlanoQK, CLSID_PlanoQK)
QK_INTERFACE_SERVIDOR(PlanoGerencial, IPlanoQK, CLSID_PlanoQK)
QK_INTERFACE_SERVIDOR(Filial, IQKCN_Filial, CLSID_QKCN_Filial)
QK_INTERFACE_SERVIDOR(Historicos, IHistoricos, CLSID_Historicos)
QK_INTERFACE_SERVIDOR(Requerentes, IRequerentes, CLSID_Requerentes)
QK_INTERFACE_SERVIDOR(AcessoFiliais, IAcessoFiliais, CLSID_AcessoFiliais)
QK_INTERFACE_SERVIDOR(Localizacoes, ILocalizacoes, CLSID_Localizacoes)
QK_INTERFACE_SERVIDOR(Municipios, IMunicipios, CLSID_Municipios)
QK_INTERFACE_SERVIDOR(Propriedades, IServidorPropriedades, CLSID_ServidorPropriedades)
QK_INTERFACE_SERVIDOR(IntegracaoContabil, IIntegracaoContabil, CLSID_IntegracaoContabil)
QK_INTERFACE_SERVIDOR(Lancamentos, ILancamentos, CLSID_Lancamentos)
QK_INTERFACE_SERVIDOR(ArquivoCalculo, IArquivoCalculo, CLSID_ArquivoCalculo)
QK_INTERFACE_SERVIDOR(VinculosContabeis, IVinculosContabeis, CLSID_VinculosContabeis)
QK_INTERFACE_SERVIDOR(VinculosGerenciais, IVinculosGerenciais, CLSID_VinculosGerenciais)
QK_INTERFACE_SERVIDOR(ItensPlano, IItensPlano, CLSID_ItensPlano)
QK_INTERFACE_SERVIDOR(ListaMovimentos, IListaMovimentos, CLSID_ListaMovimentos)
QK_INTERFACE_SERVIDOR(PlanoPatrimonial2, IPlanoPatrimonial, CLSID_PlanoPatrimonial)
QK_INTERFACE_SERVIDOR(GerencialContabil, IGerencialContabil, CLSID_GerencialContabil)
QK_INTERFACE_SERVIDOR(ListaGerencial, IListaGerencial, CLSID_ListaGerencial)
QK_INTERFACE_SERVIDOR(ArquivoInventario, IArquivoInventario, CLSID_ArquivoInventario)
#undef QK_INTERFACE_SERVIDOR

}   // namespace servidores

class CConjuntoServidores {
public:
    using Servidor = servidores::Servidor;
    using Passo = servidores::Passo;

    CConjuntoServidores() = default;
    // Releases whatever is still held, in the order of Servidor.
    ~CConjuntoServidores();
    CConjuntoServidores(const CConjuntoServidores&) = delete;
    CConjuntoServidores& operator=(const CConjuntoServidores&) = delete;

    // Runs the steps in order: false at the first failed step marked Para(), true at the end.
    bool Executa(std::span<const Passo> passos, const servidores::Abertura& abertura,
                 std::span<const servidores::ChamadaServidores> chamadas = {});
    bool Executa(std::span<const Passo> passos, const servidores::Abertura& abertura,
                 std::initializer_list<servidores::ChamadaServidores> chamadas)
    {
        return Executa(passos, abertura, std::span(chamadas.begin(), chamadas.size()));
    }
    // A table that opens nothing (a release table).
    bool Executa(std::span<const Passo> passos) { return Executa(passos, servidores::Abertura{}); }

    // The result of the last step run (S_OK before any).
    HRESULT Resultado() const { return m_resultado; }
    // The step Executa stopped at, or the table's size when it ran to the end.
    std::size_t PassoFinal() const { return m_passoFinal; }

    // Machine of the servers created: none, so each goes where its registration says.
    void SetServerInfo(COSERVERINFO* servidor) { m_pServerInfo = servidor; }

    // Releases every server held, in the order of Servidor.
    void LiberaTodos();

    template <Servidor S>
    typename servidores::Interface<S>::Tipo* Get() const
    {
        return std::get<static_cast<std::size_t>(S)>(m_servidores).Get();
    }
    bool Tem(Servidor s) const;

    // Holds `servidor` as S, releasing what S held: a stand-in a test gives for a server the
    // run would create.
    template <Servidor S>
    void Segura(qk::com::ComPtr<typename servidores::Interface<S>::Tipo> servidor)
    {
        std::get<static_cast<std::size_t>(S)>(m_servidores) = std::move(servidor);
    }

    IIndicesMoeda* Indices() const { return Get<Servidor::IndicesMoeda>(); }
    IBens* Bens() const { return Get<Servidor::Bens>(); }
    IValoresCalculados* Valores() const { return Get<Servidor::ValoresCalculados>(); }
    ITransacoes* Transacoes() const { return Get<Servidor::Transacoes>(); }
    IPlantas* Plantas() const { return Get<Servidor::Plantas>(); }
    ILocais* Locais() const { return Get<Servidor::Locais>(); }
    IPlanoPatrimonial* PlanoPatrimonial() const { return Get<Servidor::PlanoPatrimonial>(); }
    IPlanoQK* PlanoContabil() const { return Get<Servidor::PlanoContabil>(); }
    IPlanoQK* PlanoGerencial() const { return Get<Servidor::PlanoGerencial>(); }
    IQKCN_Filial* Filial() const { return Get<Servidor::Filial>(); }
    IHistoricos* Historicos() const { return Get<Servidor::Historicos>(); }
    IRequerentes* Requerentes() const { return Get<Servidor::Requerentes>(); }
    IAcessoFiliais* AcessoFiliais() const { return Get<Servidor::AcessoFiliais>(); }
    ILocalizacoes* Localizacoes() const { return Get<Servidor::Localizacoes>(); }
    IMunicipios* Municipios() const { return Get<Servidor::Municipios>(); }
    IServidorPropriedades* Propriedades() const { return Get<Servidor::Propriedades>(); }
    IIntegracaoContabil* IntegracaoContabil() const { return Get<Servidor::IntegracaoContabil>(); }
    ILancamentos* Lancamentos() const { return Get<Servidor::Lancamentos>(); }
    IArquivoCalculo* ArquivoCalculo() const { return Get<Servidor::ArquivoCalculo>(); }
    IVinculosContabeis* VinculosContabeis() const { return Get<Servidor::VinculosContabeis>(); }
    IVinculosGerenciais* VinculosGerenciais() const { return Get<Servidor::VinculosGerenciais>(); }
    IItensPlano* ItensPlano() const { return Get<Servidor::ItensPlano>(); }
    IListaMovimentos* ListaMovimentos() const { return Get<Servidor::ListaMovimentos>(); }
    IPlanoPatrimonial* PlanoPatrimonial2() const { return Get<Servidor::PlanoPatrimonial2>(); }
    IGerencialContabil* GerencialContabil() const { return Get<Servidor::GerencialContabil>(); }
    IListaGerencial* ListaGerencial() const { return Get<Servidor::ListaGerencial>(); }
    IArquivoInventario* ArquivoInventario() const { return Get<Servidor::ArquivoInventario>(); }

private:
    template <std::size_t... I>
    static auto TuplaDe(std::index_sequence<I...>)
        -> std::tuple<qk::com::ComPtr<typename servidores::Interface<static_cast<Servidor>(I)>::Tipo>...>;
    using Tupla = decltype(TuplaDe(std::make_index_sequence<servidores::kQuantidadeServidores>()));

    template <Servidor S>
    HRESULT Passa(const Passo& passo, const servidores::Abertura& abertura);
    template <std::size_t... I>
    HRESULT Despacha(const Passo& passo, const servidores::Abertura& abertura, std::index_sequence<I...>);

    Tupla m_servidores;
    HRESULT m_resultado = S_OK;
    std::size_t m_passoFinal = 0;
    COSERVERINFO* m_pServerInfo = nullptr;
};
