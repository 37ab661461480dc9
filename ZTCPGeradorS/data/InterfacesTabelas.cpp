// CInterfaces: the lookup tables (branches, accounts, managerial accounts, plants or
// locations), the data groups of the layout and the selection tests.
//
// A loader whose servers are not held returns false before any call.
#include "ZTCPGeradorS/data/Interfaces.h"

#include "ZTCPGeradorS/base/GruposVariaveis.h"
#include "ZTCPGeradorS/base/ItensLayout.h"
#include "platform/win/Bstr.h"
#include "platform/win/Records.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr const char* kErroContaPatrimonial = "Conta da Adm Plano Patrimonial não encontrado ";
constexpr const char* kErroContaPlanoBem = "Conta do Plano QK não encontrado ! ->CodBem: %s Adicao: %u .";
constexpr const char* kErroContaPatrimonialSelecionada = "Conta da Adm Plano Patrimonial não encontrado !";
constexpr const char* kErroContaPlano = "Conta do Plano QK não encontrado !";
constexpr const char* kErroQuantidadeGerenciais =
    "Problema ao Buscal Quantidade de Gerenciais ! ->CodBem: %s Adicao: %u .";
constexpr const char* kErroGerencial = "Conta Gerencial não encontrada ! ";
constexpr const char* kErroTituloGerencial =
    "Conta Gerencial titulo não encontrada ! ->Classifição: %s, CodBem: %s Adicao: %u .";

// The numbers and texts of the plant loaders and of the location loaders.
struct ErrosPlantaLocal {
    std::uint16_t quantidade;
    const char* textoQuantidade;
    std::uint16_t registros;
    const char* textoRegistros;
    // CarregaItens uses only the two pairs above; the pairs from here on and the last two fields
    // serve CarregaItensSelecionados.
    std::uint16_t abre;
    const char* textoAbre;
    std::uint16_t item;
    const char* textoItem;
    std::uint16_t requerente;
    const char* textoRequerente;
    std::size_t tamanhoDescricao;   // characters of the description kept from a selected item
    BYTE tipo;                      // ItemPlantaLocal +51
};

// The initialisers are positional: each number must stay next to its text in the order of the
// struct, and the closing 50 and 0 are tamanhoDescricao and tipo.
constexpr ErrosPlantaLocal kPlantas{
    5016, "Problema ao buscar quantidade de Plantas ! ",
    5017, "Problema ao buscar regsitros de Plantas ! ",
    5020, "Falha ao abrir arquivo de Planta! ",
    5030, "Falha ao LER arquivo de Planta! ",
    5031, "Falha ao LER Requerente ! ",
    50,   0,
};

constexpr ErrosPlantaLocal kLocais{
    5018, "Problema ao buscar quantidade de Locais ! ",
    5019, "Problema ao buscar regsitros de Locais ! ",
    5032, "Falha ao abrir arquivo de Locais! ",
    5033, "Falha ao LER arquivo de Locais! ",
    5034, "Falha ao LER Requerente ! ",
    100,  1,
};

// The plant server and the location server keep the same records in different slots.
const ErrosPlantaLocal& Erros(IPlantas*) { return kPlantas; }
// The overload is picked by the static type of the server pointer, whose value is ignored. This is
// how one loader template serves both servers without a test at run time.
const ErrosPlantaLocal& Erros(ILocais*) { return kLocais; }
HRESULT Quantidade(IPlantas* servidor, DWORD* n) { return servidor->QuantidadePlantas(n); }
HRESULT Quantidade(ILocais* servidor, DWORD* n) { return servidor->QuantidadeLocais(n); }
HRESULT LeTodos(IPlantas* servidor, DWORD n, ItemPlantaLocal* itens) { return servidor->LePlantas(n, itens); }
HRESULT LeTodos(ILocais* servidor, DWORD n, ItemPlantaLocal* itens) { return servidor->LeLocais(n, itens); }
HRESULT LeUm(IPlantas* servidor, DWORD id, ItemPlantaLocal* item) { return servidor->LePlanta(id, item); }
HRESULT LeUm(ILocais* servidor, DWORD id, ItemPlantaLocal* item) { return servidor->LeLocal(id, item); }

// At most `maximo` characters of a server's text field into a field of ours, cut to its
// width less one and ended with a NUL.
template <std::size_t N>
void CopiaCampo(char (&destino)[N], const char* origem, std::size_t maximo)
{
    // The limit `maximo` comes first because a server field may fill its whole width without a
    // terminator. With N = 5 and a text of 10 characters, n is min(10, 4) = 4 and the NUL goes to
    // destino[4].
    const std::size_t n = std::min(qk::FixedTextLength(origem, maximo), N - 1);
    std::memcpy(destino, origem, n);
    destino[n] = '\0';
}

// For two fields of the same width: a source that uses all N bytes loses its last character to the
// terminator.
template <std::size_t N>
void CopiaCampo(char (&destino)[N], const char (&origem)[N])
{
    CopiaCampo(destino, origem, N);
}

// A table entry from a chart account: the account's ids and texts, its kind ('T' title,
// everything else analytic), the position it was selected by and its rate.
void PreencheItem(ItemConta& item, const RegContaPlano& conta, DWORD posicao, float taxa)
{
    item.Id = conta.Id;
    item.IdTitulo = conta.IdTitulo;
    CopiaCampo(item.Classificacao, conta.Classificacao);
    CopiaCampo(item.Codigo, conta.Codigo);
    CopiaCampo(item.Descricao, conta.Descricao);
    item.Tipo = conta.Tipo == 'T' ? 'T' : 'A';
    // Id and PosicaoCP can differ. For a patrimonial account 7 that leads to a chart account with
    // Id 42, the entry has Id 42 and PosicaoCP 7; for managerial accounts the callers pass the
    // account's own id.
    item.PosicaoCP = posicao;
    item.Taxa = taxa;
}

// _stricmp order: ASCII letters folded to lower case, bytes compared unsigned; never past
// the field.
int ComparaTexto(const char* a, const char* b, std::size_t largura)
{
    const auto minuscula = [](char c) {
        const int u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
    };
    // "AB" against "abc" ties on two characters and then gives 0 - 99 = -99, so a text sorts
    // before its own extensions. Fields equal over the full width without a NUL compare as equal.
    for (std::size_t i = 0; i < largura; ++i) {
        const int ca = minuscula(a[i]);
        const int cb = minuscula(b[i]);
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
    return 0;
}

void OrdenaContas(std::vector<ItemConta>& contas)
{
    // std::sort is not stable, so accounts with the same classification may end in any order.
    // After it, index i no longer matches the id list the table was built from; PosicaoCP keeps
    // that link.
    std::sort(contas.begin(), contas.end(),
              [](const ItemConta& a, const ItemConta& b) { return CInterfaces::ComparaConta(&a, &b) < 0; });
}

}   // namespace

// ---- Branches -----------------------------------------------------------------------------

bool CInterfaces::CarregaFiliais()
{
    if (!Filial())
        return false;
    // The permission server is connected on demand; the load gives up only when that connection
    // fails too.
    if (!Permissoes() && !ConectaPermissoes())
        return false;

    // Zeroed first, so that flags the call does not write count as branches not allowed.
    DEF_FILIAIS_ATIVAS ativas{};
    Permissoes()->LeFiliaisAtivas(m_Contexto.rParametros.hUsuario, &ativas);
    m_FiliaisPermitidas.clear();
    // The index is the branch number: flags set at 1 and 3 give the list {1, 3}.
    for (std::size_t filial = 0; filial < MAX_FILIAIS_PERMITIDAS; ++filial)
        if (ativas.FiliaisAtivas[filial] != 0)
            m_FiliaisPermitidas.push_back(static_cast<WORD>(filial));

    WORD quantidade = 0;
    Filial()->QuantidadeFiliais(&quantidade);
    // The count sizes the buffer that LeFiliais fills, so the same value must go to both.
    m_Filiais.assign(quantidade, RegFilial{});
    Filial()->LeFiliais(quantidade, m_Filiais.data());
    return true;
}

bool CInterfaces::FilialPermitida(WORD filial) const
{
    // Without a branch server CarregaFiliais cannot build the list, so nothing is filtered. With
    // one, an empty list refuses every branch, which makes CarregaFiliais a precondition of this
    // test.
    if (!Filial())
        return true;
    return std::find(m_FiliaisPermitidas.begin(), m_FiliaisPermitidas.end(), filial) != m_FiliaisPermitidas.end();
}

// ---- Data groups of the layout ------------------------------------------------------------

void CInterfaces::MarcaGruposDeCampos()
{
    using gruposvariaveis::Grupo;
    // Each row ties a layout group to the flag it raises, through a pointer to member, so a new
    // group needs only a new row. Flags are set to 1 here and never cleared: those raised by an
    // earlier call remain.
    static constexpr std::pair<Grupo, std::int32_t GruposDeCampos::*> kCampos[] = {
        {Grupo::ContaContabil, &GruposDeCampos::lContaContabil},  {Grupo::ContaGerencial, &GruposDeCampos::lContaGerencial},
        {Grupo::Registro494, &GruposDeCampos::lGrupo500},         {Grupo::Fornecedor, &GruposDeCampos::lFornecedor},
        {Grupo::Bem, &GruposDeCampos::lBem},                      {Grupo::Valores, &GruposDeCampos::lGrupo1070},
        {Grupo::Especie, &GruposDeCampos::lEspecie},              {Grupo::Planta, &GruposDeCampos::lPlanta},
        {Grupo::Local, &GruposDeCampos::lLocal},                  {Grupo::AtributosConta, &GruposDeCampos::lAtributosConta},
        {Grupo::Grupo1040, &GruposDeCampos::lGrupo1040},          {Grupo::Mes, &GruposDeCampos::lPisCofins},
    };
    const gruposvariaveis::Grupos grupos = gruposvariaveis::GruposDoLayout(m_Contexto);
    for (const auto& [grupo, campo] : kCampos)
        if (grupos.Tem(grupo))
            m_Grupos.*campo = 1;
    // Every report reads the asset whatever its layout prints.
    if (grupos.ComItens())
        m_Grupos.lBem = 1;
}

// ---- Accounts ------------------------------------------------------------------------------

bool CInterfaces::PreencheContasCP(std::span<const DWORD> ids, std::uint16_t erroPatrimonial,
                                   const char* textoPatrimonial, std::uint16_t erroContabil, const char* textoContabil)
{
    // Replaces the previous table at once. From here on m_Contas holds a value, so EstaNaSelecaoA
    // tests against the table instead of accepting every id.
    m_Contas.emplace(ids.size());
    // One pair of buffers for the whole load: after a reported failure the entry is built
    // from what the failed call left there.
    RegContaPatrimonial patrimonial{};
    RegContaPlano conta{};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Reporta runs only on a failure, and its result decides: true carries on with this entry,
        // false ends the load.
        if (FAILED(PlanoPatrimonial()->LeConta(ids[i], &patrimonial)) &&
            !Reporta(erroPatrimonial, textoPatrimonial, __LINE__))
            return false;
        // Second step of the lookup: the patrimonial record supplies the id of the chart account
        // and the rate, while the texts and the kind come from the chart account.
        if (FAILED(PlanoContabil()->LeConta(patrimonial.IdContaContabil, &conta)) &&
            !Reporta(erroContabil, textoContabil, __LINE__))
            return false;
        PreencheItem((*m_Contas)[i], conta, ids[i], patrimonial.Taxa1);
    }
    OrdenaContas(*m_Contas);
    return true;
}

bool CInterfaces::CarregaContasCP()
{
    if (!PlanoPatrimonial() || !PlanoContabil())
        return false;
    // The reading stays open across the count, the ids and the LeConta calls made by
    // PreencheContasCP.
    PlanoPatrimonial()->AbreLeitura();
    DWORD quantidade = 0;
    PlanoPatrimonial()->Quantidade(&quantidade);
    // An empty chart counts as not loaded: m_Contas keeps its former state, so with no earlier
    // table EstaNaSelecaoA goes on accepting every id.
    if (quantidade == 0) {
        PlanoPatrimonial()->FechaLeitura();
        return false;
    }
    std::vector<DWORD> ids(quantidade);
    PlanoPatrimonial()->LeIds(quantidade, ids.data());
    if (!PreencheContasCP(ids, 5010, kErroContaPatrimonial, 5026, kErroContaPlanoBem))
        return false;
    PlanoPatrimonial()->FechaLeitura();
    return true;
}

bool CInterfaces::CarregaContasCPSelecionadas(std::uint32_t n)
{
    if (!PlanoPatrimonial() || !PlanoContabil())
        return false;
    PlanoPatrimonial()->AbreLeitura();
    // first() requires a count no larger than the span, hence the clamp: n = 10 with 3 ids
    // selected takes 3. With n = 0 the table is loaded but empty, and EstaNaSelecaoA then refuses
    // every id.
    const auto ids = m_ContasCPSelecionadas.first(std::min<std::size_t>(n, m_ContasCPSelecionadas.size()));
    if (!PreencheContasCP(ids, 5027, kErroContaPatrimonialSelecionada, 5028, kErroContaPlano))
        return false;
    PlanoPatrimonial()->FechaLeitura();
    return true;
}

bool CInterfaces::CarregaGerenciais()
{
    if (!PlanoGerencial())
        return false;
    DWORD quantidade = 0;
    if (FAILED(PlanoGerencial()->QuantidadeContas(&quantidade)) &&
        !Reporta(5028, kErroQuantidadeGerenciais, __LINE__))
        return false;

    // The managerial accounts are numbered 1 to the count; only analytic ones are kept.
    std::vector<RegContaPlano> analiticas;
    // The position counts from 0 and the ids from 1: a count of 3 reads accounts 1, 2 and 3.
    for (DWORD posicao = 0; posicao < quantidade; ++posicao) {
        RegContaPlano conta{};
        if (FAILED(PlanoGerencial()->LeConta(posicao + 1, &conta))) {
            if (!Reporta(5015, kErroGerencial, __LINE__))
                return false;
            // An unreadable account is left out of the table altogether, unlike in
            // CarregaGerenciaisSelecionados, where it keeps a zeroed entry.
            continue;
        }
        // Stricter than PreencheItem, which turns any kind other than 'T' into 'A': here a kind
        // that is neither of the two is dropped.
        if (conta.Tipo != 'A')
            continue;
        // An account that is its own title gets the id of the account with its
        // classification.
        if (conta.IdTitulo == conta.Id) {
            const std::string classificacao(conta.Classificacao,
                                            qk::FixedTextLength(conta.Classificacao, sizeof conta.Classificacao));
            const qk::Bstr texto(classificacao);
            DWORD titulo = 0;
            if (FAILED(PlanoGerencial()->BuscaOuCriaConta(texto, &titulo)) &&
                !Reporta(5029, kErroTituloGerencial, __LINE__, classificacao.c_str()))
                return false;
            conta.IdTitulo = titulo;
        }
        analiticas.push_back(conta);
    }

    // The table is replaced only after all accounts have been read, so a load stopped in the loop
    // above leaves the former m_Gerenciais in place.
    m_Gerenciais.emplace(analiticas.size());
    for (std::size_t i = 0; i < analiticas.size(); ++i)
        PreencheItem((*m_Gerenciais)[i], analiticas[i], analiticas[i].Id, 0.0f);
    OrdenaContas(*m_Gerenciais);
    return true;
}

bool CInterfaces::CarregaGerenciaisSelecionados(std::uint32_t n)
{
    if (!PlanoGerencial())
        return false;
    const auto ids = m_GerenciaisSelecionados.first(std::min<std::size_t>(n, m_GerenciaisSelecionados.size()));
    // Title accounts stay in this table; an account that cannot be read leaves its entry
    // zeroed.
    m_Gerenciais.emplace(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        RegContaPlano conta{};
        if (FAILED(PlanoGerencial()->LeConta(ids[i], &conta))) {
            if (!Reporta(5030, kErroGerencial, __LINE__))
                return false;
            continue;
        }
        PreencheItem((*m_Gerenciais)[i], conta, conta.Id, 0.0f);
    }
    // Entries left zeroed have an empty classification and therefore move to the front.
    OrdenaContas(*m_Gerenciais);
    return true;
}

bool CInterfaces::EstaNaSelecaoA(DWORD id) const
{
    // No table means no filter, whereas a loaded but empty table refuses every id.
    if (!m_Contas)
        return true;
    // The table is ordered by classification, not by id, so a binary search on the id would not
    // work. The id compared is that of the chart account, not PosicaoCP.
    return std::any_of(m_Contas->begin(), m_Contas->end(), [id](const ItemConta& item) { return item.Id == id; });
}

bool CInterfaces::EstaNaSelecaoB(DWORD id) const
{
    // Same rule as EstaNaSelecaoA, on the managerial table.
    if (!m_Gerenciais)
        return true;
    return std::any_of(m_Gerenciais->begin(), m_Gerenciais->end(),
                       [id](const ItemConta& item) { return item.Id == id; });
}

// Both pointers must point to ItemConta; only the sign of the result has a meaning.
int CInterfaces::ComparaConta(const void* a, const void* b)
{
    return ComparaTexto(static_cast<const ItemConta*>(a)->Classificacao,
                        static_cast<const ItemConta*>(b)->Classificacao, sizeof(ItemConta::Classificacao));
}

// Codes compare as text, not as numbers: "10" comes before "9" because '1' is less than '9'.
int CInterfaces::ComparaPlantaLocal(const void* a, const void* b)
{
    return ComparaTexto(static_cast<const ItemPlantaLocal*>(a)->Codigo,
                        static_cast<const ItemPlantaLocal*>(b)->Codigo, sizeof(ItemPlantaLocal::Codigo));
}

// ---- Plants and locations ------------------------------------------------------------------

void CInterfaces::OrdenaPlantasLocais()
{
    // Only the items move. m_Requerentes is matched by index, so the sort has to come before the
    // requesters are read.
    std::sort(m_PlantasLocais.begin(), m_PlantasLocais.end(), [](const ItemPlantaLocal& a, const ItemPlantaLocal& b) {
        return ComparaPlantaLocal(&a, &b) < 0;
    });
}

template <class Servidor>
bool CInterfaces::CarregaItens(Servidor* servidor)
{
    if (!servidor || !ServidorRequerentes())
        return false;
    const ErrosPlantaLocal& erros = Erros(servidor);
    servidor->AbreLeitura();

    // A failed count is the one failure that the load survives (with no items).
    DWORD quantidade = 0;
    if (FAILED(Quantidade(servidor, &quantidade)) && !Reporta(erros.quantidade, erros.textoQuantidade, __LINE__))
        return false;
    m_PlantasLocais.assign(quantidade, ItemPlantaLocal{});
    m_Requerentes.assign(quantidade, RegRequerente{});
    // Both vectors are emptied together to keep their lengths equal. The load ends here whatever
    // Reporta answers.
    if (FAILED(LeTodos(servidor, quantidade, m_PlantasLocais.data()))) {
        m_PlantasLocais.clear();
        m_Requerentes.clear();
        Reporta(erros.registros, erros.textoRegistros, __LINE__);
        return false;
    }
    OrdenaPlantasLocais();

    // Requester i belongs to item i after sorting; one that cannot be read stays zeroed.
    for (std::size_t i = 0; i < m_PlantasLocais.size(); ++i)
        ServidorRequerentes()->LeRequerente(m_PlantasLocais[i].IdRequerente, &m_Requerentes[i]);
    return true;
}

template <class Servidor>
bool CInterfaces::CarregaItensSelecionados(Servidor* servidor, std::uint32_t n)
{
    if (!servidor || !ServidorRequerentes())
        return false;
    const ErrosPlantaLocal& erros = Erros(servidor);
    if (FAILED(servidor->AbreLeitura())) {
        Reporta(erros.abre, erros.textoAbre, __LINE__);
        return false;
    }

    // The ids to read are in the PosicaoCP of the selected entries, and n is clamped to the
    // selection as first() requires.
    const auto selecao = m_SelecaoContas.first(std::min<std::size_t>(n, m_SelecaoContas.size()));
    m_PlantasLocais.assign(selecao.size(), ItemPlantaLocal{});
    m_Requerentes.assign(selecao.size(), RegRequerente{});
    for (std::size_t i = 0; i < selecao.size(); ++i) {
        ItemPlantaLocal lido{};
        // One unreadable item ends the whole load, even if Reporta returns true.
        if (FAILED(LeUm(servidor, selecao[i].PosicaoCP, &lido))) {
            Reporta(erros.item, erros.textoItem, __LINE__);
            return false;
        }
        // Only these fields are taken; the others stay zero (the localization among them).
        ItemPlantaLocal& item = m_PlantasLocais[i];
        item.Numero = lido.Numero;
        std::memcpy(item.Reservado6, lido.Reservado6, sizeof item.Reservado6);
        item.IdRequerente = lido.IdRequerente;
        item.Id = lido.Id;
        CopiaCampo(item.CodigoProprio, lido.CodigoProprio);
        CopiaCampo(item.Codigo, lido.Codigo);
        // The description is cut twice, by the limit of the table and by the field's width less
        // one: a plant text of 70 characters keeps at most 50, while a location may keep all 70 if
        // the field has room.
        CopiaCampo(item.Descricao, lido.Descricao, erros.tamanhoDescricao);
        // Taken from the table of the server in use, not from the record read.
        item.Tipo = erros.tipo;
    }
    OrdenaPlantasLocais();

    for (std::size_t i = 0; i < m_PlantasLocais.size(); ++i) {
        // Stricter than CarregaItens: a requester that cannot be read fails the load instead of
        // staying zeroed.
        if (FAILED(ServidorRequerentes()->LeRequerente(m_PlantasLocais[i].IdRequerente, &m_Requerentes[i]))) {
            Reporta(erros.requerente, erros.textoRequerente, __LINE__);
            return false;
        }
    }
    return true;
}

void CInterfaces::CarregaPlantasOuLocais(std::uint32_t n)
{
    // n is the number of selected entries, and 0 asks for the whole table. Any mode other than
    // MODO_PLANTAS loads locations. The loaders' results are dropped, so the caller gets no sign
    // of a failure from this call.
    if (m_ModoPlantaLocal == MODO_PLANTAS)
        n == 0 ? CarregaPlantas() : CarregaPlantasSelecionadas(n);
    else
        n == 0 ? CarregaLocais() : CarregaLocaisSelecionados(n);
}

bool CInterfaces::CarregaPlantas()
{
    // The server may be null: CarregaItens tests it. Its type selects the kPlantas messages and
    // the plant calls.
    return CarregaItens(Plantas());
}

bool CInterfaces::CarregaLocais()
{
    return CarregaItens(Locais());
}

bool CInterfaces::CarregaPlantasSelecionadas(std::uint32_t n)
{
    return CarregaItensSelecionados(Plantas(), n);
}

bool CInterfaces::CarregaLocaisSelecionados(std::uint32_t n)
{
    return CarregaItensSelecionados(Locais(), n);
}
