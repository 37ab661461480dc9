/*
 * Supplies the server handling and the operations behind the asset listings by plant and by
 * location, as one template built for both. Imprime hands the object to ExecucaoPorItem, the
 * shared run, and several other members pass straight on to it as well. AbreServidores walks an
 * opening table chosen by kPorLocal, and LiberaServidores walks one release table. Steps that need
 * the report itself are numbered, and Chamadas supplies a lambda for each of those used here. The
 * server set, the species client, the item list and the branch table are the state these steps
 * share.
 */
#include "ZTCPGeradorS/reports/bens/ListagemPorItem.h"

#include "ZTCPGeradorS/reports/bens/ListagemPlantaLocal.h"
#include "ZTCPGeradorS/reports/bens/ServidoresListagem.h"
#include "framework/QKTrace.h"

using listagem::ExecucaoPorItem;

template <bool PorLocal>
CListagemPorItem<PorLocal>::CListagemPorItem() = default;

// The servers still held after a run that ended early go with the object.
template <bool PorLocal>
CListagemPorItem<PorLocal>::~CListagemPorItem() = default;

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::Imprime()
{
    // The run writes its print values through pMemorias, so a missing one ends the request with
    // error 1 before any server is created.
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

namespace {

using servidores::Servidor;

// The frame's own steps of the tables besides the shared ones.
constexpr std::uint8_t kItemConectaRequerentes = listagem::kPrimeiraChamadaPropria;
constexpr std::uint8_t kItemLimpaItens = listagem::kPrimeiraChamadaPropria + 1;
// Must stay one past the last step number: Chamadas sizes its vector with it and stores each
// lambda at its own number. A new step goes before it and moves it up by one.
constexpr std::uint8_t kItemQuantidadeChamadas = listagem::kPrimeiraChamadaPropria + 2;

// The pieces of the open tables of these two listings.
constexpr servidores::Passo kCriaFilialEOutros[] = {
    servidores::Chamada(listagem::kConectaFilial).Para(),
    servidores::Cria(Servidor::Historicos),
    servidores::Cria(Servidor::Municipios),
    servidores::Cria(Servidor::Localizacoes),
};
constexpr servidores::Passo kCriaRequerentes[] = {servidores::Chamada(kItemConectaRequerentes).Para()};
constexpr servidores::Passo kAbreRequerentes[] = {servidores::Abre(Servidor::Requerentes).Guarda()};
constexpr servidores::Passo kAbreMunicipios[] = {
    servidores::Abre(Servidor::Municipios).Guarda(),
    servidores::Abre(Servidor::Localizacoes).Guarda(),
};
constexpr servidores::Passo kCarregaFiliaisPorItem[] = {servidores::Chamada(listagem::kCarregaFiliais)};

// The listings differ in the requester server, the plant listing's only, and in where the
// municipality and localization servers open.
using listagem::Junta, listagem::kCriaBensEPlanos, listagem::kAbreBensEPlanos, listagem::kAbreCadastrosEFilial,
    listagem::kAbreHistoricos, listagem::kLeituras;
// The order counts: each server is created before it is opened, and the branches load only after
// the branch component's open steps. Here the municipalities and localizations open after the
// branches.
constexpr auto kAberturaPorPlanta =
    Junta(kCriaBensEPlanos, kCriaFilialEOutros, kCriaRequerentes, kAbreBensEPlanos, kAbreRequerentes,
          kAbreCadastrosEFilial, kCarregaFiliaisPorItem, kAbreMunicipios, kAbreHistoricos, kLeituras);
// No requester pieces here, and kAbreMunicipios comes before the registers instead of after the
// branches.
constexpr auto kAberturaPorLocal = Junta(kCriaBensEPlanos, kCriaFilialEOutros, kAbreBensEPlanos, kAbreMunicipios,
                                         kAbreCadastrosEFilial, kCarregaFiliaisPorItem, kAbreHistoricos, kLeituras);

// The release, the same for both (the location listing holds no requester server).
constexpr servidores::Passo kLiberacaoPorItem[] = {
    servidores::Fecha(Servidor::Historicos).Guarda(),
    servidores::Libera(Servidor::Historicos),
    servidores::Libera(Servidor::Municipios),
    servidores::Libera(Servidor::Localizacoes),
    servidores::Libera(Servidor::PlanoGerencial),
    servidores::Chamada(kItemLimpaItens),
    servidores::LimpaFiltro(Servidor::Bens).Guarda(),
    servidores::Libera(Servidor::AcessoFiliais),
    servidores::Libera(Servidor::Filial),
    servidores::Fecha(Servidor::Bens).Guarda(),
    servidores::Libera(Servidor::Bens),
    servidores::Chamada(listagem::kDesconectaEspecie),
    servidores::Libera(Servidor::ValoresCalculados),
    servidores::Libera(Servidor::Transacoes),
    servidores::FechaLeitura(Servidor::Plantas).Guarda(),
    servidores::Libera(Servidor::Plantas),
    servidores::FechaLeitura(Servidor::Locais).Guarda(),
    servidores::Libera(Servidor::Locais),
    servidores::Libera(Servidor::PlanoContabil),
    servidores::FechaLeitura(Servidor::PlanoPatrimonial).Guarda(),
    servidores::Libera(Servidor::PlanoPatrimonial),
    servidores::Libera(Servidor::Requerentes),
};

// One-step tables, run from inside a numbered step or a connect method, so that a failed creation
// can be answered with its own message.
constexpr servidores::Passo kCriaFilialPorItem[] = {servidores::Cria(Servidor::Filial)};
constexpr servidores::Passo kCriaAcessoPorItem[] = {servidores::Cria(Servidor::AcessoFiliais)};
constexpr servidores::Passo kCriaRequerentesPorItem[] = {servidores::Cria(Servidor::Requerentes)};

}   // namespace

// Without the company/branch component or the branch access server no listing can run: the
// request ends with the message.
template <bool PorLocal>
bool CListagemPorItem<PorLocal>::ConectaFilial()
{
    Trace("QKCN_Filial", __FILE__, __LINE__);
    // A failure is dealt with here, by message and end of process, and not through the result,
    // which is true whenever the method returns.
    if (!m_servidores.Executa(kCriaFilialPorItem)) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
    }
    return true;
}

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::ConectaPermissoes()
{
    if (!m_servidores.Executa(kCriaAcessoPorItem)) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
    }
    return true;
}

template <bool PorLocal>
std::vector<servidores::ChamadaServidores> CListagemPorItem<PorLocal>::Chamadas(const std::string& empresa,
                                                                               WORD usuario, LONG secao)
{
    // The lambdas keep `this` and a reference to empresa, so the vector must not outlive the
    // string the caller passed.
    std::vector<servidores::ChamadaServidores> chamadas(kItemQuantidadeChamadas);
    chamadas[listagem::kConectaEspecie] = [this] {
        // A fatal species error goes to the company's log file.
        especie.Conecta(TRUE);
        especie.VerificaErro(kFonte, kLinhaConectaEspecie);
        // The species client reports no result of its own from Conecta, so its connected state is
        // turned into the step's result.
        return especie.Conectado() ? S_OK : E_FAIL;
    };
    chamadas[listagem::kConectaFilial] = [this] { return ConectaFilial() ? S_OK : E_FAIL; };
    chamadas[kItemConectaRequerentes] = [this] {
        if (m_servidores.Executa(kCriaRequerentesPorItem))
            return S_OK;
        AfxMessageBox("erro a iniciar a interface de requerentes", MB_OK);
        return E_FAIL;
    };
    chamadas[listagem::kInicializaEspecie] = [this, &empresa, usuario, secao] {
        especie.Inicializa(empresa.c_str(), usuario, secao);
        especie.VerificaErro(kFonte, kLinhaInicializaEspecie);
        return S_OK;
    };
    chamadas[listagem::kCarregaFiliais] = [this, &empresa, usuario] {
        CarregaFiliais(empresa, usuario);
        return S_OK;
    };
    chamadas[listagem::kDesconectaEspecie] = [this] {
        especie.Desconecta();
        return S_OK;
    };
    chamadas[kItemLimpaItens] = [this] {
        // The item list is emptied as a step of the release table, between the managerial plan's
        // release and the clearing of the asset filter.
        m_itens.clear();
        return S_OK;
    };
    return chamadas;
}

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::AbreServidores(const std::string& empresa, WORD usuario, LONG secao)
{
    // Has to come before the table runs, since the servers are created by its steps; a null
    // pointer stands for the registered location.
    m_servidores.SetServerInfo(m_pServidor);
    const auto chamadas = Chamadas(empresa, usuario, secao);
    // The two tables have different lengths and so different types; both become spans to give the
    // conditional one common type.
    if (!m_servidores.Executa(kPorLocal ? std::span<const servidores::Passo>(kAberturaPorLocal)
                                        : std::span<const servidores::Passo>(kAberturaPorPlanta),
                              servidores::Abertura{empresa, usuario, secao}, chamadas)) {
        // A table that stops halfway leaves some servers created, so they are released here and
        // the caller has nothing to undo after false.
        LiberaServidores();
        return false;
    }
    return true;
}

template <bool PorLocal>
void CListagemPorItem<PorLocal>::LiberaServidores()
{
    const std::string semEmpresa;
    // The release table uses only two numbered steps, the species disconnect and the clearing of
    // the items. Neither reads the company, user or section, so placeholders are enough to build
    // the calls.
    listagem::LiberaMantidos(m_servidores, kLiberacaoPorItem, Chamadas(semEmpresa, 0, 0));
    m_tabelaFiliais.clear();
}

// ---- Items and branches -----------------------------------------------------------------------

template <bool PorLocal>
bool CListagemPorItem<PorLocal>::CarregaFiliais(const std::string& empresa, WORD usuario)
{
    // The location listing: a negative open of the branch access server leaves both lists empty.
    return ExecucaoPorItem::CarregaFiliais(*this, empresa, usuario, kPorLocal);
}

// Fills m_itens in two passes, first the count and then the records, from the location or the
// plant server. The reading started here is ended by the FechaLeitura steps of the release table.
template <bool PorLocal>
void CListagemPorItem<PorLocal>::CarregaItens()
{
    DWORD quantidade = 0;
    if constexpr (kPorLocal) {
        hrUltimo = m_servidores.Locais()->AbreLeitura();
        hrUltimo = m_servidores.Locais()->Quantidade(&quantidade);
    } else {
        hrUltimo = m_servidores.Plantas()->AbreLeitura();
        hrUltimo = m_servidores.Plantas()->Quantidade(&quantidade);
    }
    // The count is capped at kMaximoItens before memory is taken. The records start zeroed, so
    // entries the server does not fill hold zeros.
    m_itens.assign(std::min(quantidade, listagem::kMaximoItens), ItemPlantaLocal{});
    // With no items there is no buffer to pass, and the read is skipped.
    if (m_itens.empty())
        return;
    // The capped size is what the server is asked for, never the raw count, so it matches the room
    // in m_itens.
    const auto n = static_cast<DWORD>(m_itens.size());
    if constexpr (kPorLocal)
        hrUltimo = m_servidores.Locais()->LeLocais(n, m_itens.data());
    else
        hrUltimo = m_servidores.Plantas()->LePlantas(n, m_itens.data());
}

// The species record is part of the signature but plays no role: the parameters and the asset
// alone decide.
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

// The header declares both instantiations extern, so these lines produce the code for every user
// of the template. Member definitions must stand above them, or they are not instantiated.
template class CListagemPorItem<false>;
template class CListagemPorItem<true>;
