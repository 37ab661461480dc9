/*
 * Prints the inventory file's records by plant or by location, with the secondary assets of each
 * record below its line. Imprime opens the servers, which includes reading the properties that
 * choose the group key, fills and sorts m_grupos, and lets m_linha print each id of a group. After
 * a printed line, ImprimeAgregados and ImprimeAdicoes start from m_linha.bem and use PreencheBem
 * and LocalSecundario to load CMemorias before each band. These overwrite account and location
 * records that m_linha also uses, so the main line must be printed first. A failure in a secondary
 * asset ends the whole run, unlike a failed read of a group's count or ids.
 */
#include "ZTCPGeradorS/reports/plantas/MAInventarioPlanta.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "framework/TextoRelatorio.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"
#include "idl/suite/IServidorPropriedades.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>

namespace {

constexpr const char* kFonteMAInventarioPlanta = "MAInventarioPlanta";

// Aggregate options of cInvent_Tipo_Agregado.
constexpr char kAgregadoRelacionado = 1;   // the asset's related asset (+86)
constexpr char kAgregadosDoBem = 2;        // the assets the asset server lists as aggregated

// Copies the characters without a terminator, so the destination must be cleared beforehand. The
// limit is cut to N - 1: with an 8-byte destination and a limit of 12, at most 7 characters are
// copied and the last zero survives.
template <std::size_t N>
void CopiaCampo(char (&destino)[N], const void* origem, std::size_t largura, std::size_t limite)
{
    const std::string texto = inventario::Texto(origem, largura, std::min(limite, N - 1));
    std::memcpy(destino, texto.data(), texto.size());
}

}   // namespace

CMAInventarioPlanta::CMAInventarioPlanta() = default;

CMAInventarioPlanta::~CMAInventarioPlanta() = default;

int CMAInventarioPlanta::ComparaPlantaLocal(const ItemPlantaLocal& a, const ItemPlantaLocal& b)
{
    // Without regard to letter case, a text that is the start of the other first: -1, 0 or 1.
    const int r = contas::ComparaSemCaixa(inventario::Texto(a.Codigo, sizeof a.Codigo), inventario::Texto(b.Codigo, sizeof b.Codigo));
    // Reduces the result to its sign, as the managerial report does for its accounts.
    return (r > 0) - (r < 0);
}

std::string CMAInventarioPlanta::ChaveDoGrupo(WORD tipoChave, const ItemPlantaLocal& grupo)
{
    switch (tipoChave) {
    case 1:
        // The number is written without padding: 42 gives "42", not "0042".
        return std::to_string(grupo.Numero);
    case 2:
        return inventario::Texto(grupo.CodigoProprio, sizeof grupo.CodigoProprio, 12);
    case 3:
        return inventario::Texto(grupo.Codigo, sizeof grupo.Codigo);
    // The empty key is still sent to the inventory file server by Imprime, and the count it
    // answers decides whether the group is printed.
    default:
        return "";
    }
}

// Runs as the extra step of the servers' opening. Creating and opening the properties server each
// show a message on failure; a failed read of the record shows none and is told only by the result
// and hrUltimo. The pointer releases the server on every return.
bool CMAInventarioPlanta::LePropriedades()
{
    qk::com::ComPtr<IServidorPropriedades> propriedades;
    if (FAILED(qk::com::CreateServer(CLSID_ServidorPropriedades, propriedades))) {
        AfxMessageBox("Erro ao instanciar a interface de propriedades");
        return false;
    }
    const DEF_PARAMETROS_DIALOGO& p = m_contexto.rParametros;
    const std::string empresa = inventario::Texto(p.sEmpresa, sizeof p.sEmpresa);
    hrUltimo = propriedades->Abre(qk::Bstr(std::string_view(empresa)), p.hUsuario, p.nSecao);
    if (FAILED(hrUltimo)) {
        AfxMessageBox("Erro ao iniciar a interface de propriedades");
        return false;
    }
    hrUltimo = propriedades->LePropriedades(&m_propriedades);
    return SUCCEEDED(hrUltimo);
}

bool CMAInventarioPlanta::AbreServidores()
{
    return m_servidores.Abre(m_contexto.rParametros, m_parametros, kFonteMAInventarioPlanta, [this] { return LePropriedades(); });
}

// Takes the count, then reads that many plants into cleared items. The count is capped before it
// sizes the list, and a count of 0 leaves m_grupos empty, so the run prints only the closing band.
void CMAInventarioPlanta::CarregaPlantas()
{
    hrUltimo = m_servidores.Plantas()->AbreLeitura();
    DWORD quantidade = 0;
    hrUltimo = m_servidores.Plantas()->Quantidade(&quantidade);
    m_grupos.assign(std::min(quantidade, inventario::kMaximoIds), ItemPlantaLocal{});
    if (!m_grupos.empty())
        hrUltimo = m_servidores.Plantas()->LePlantas(static_cast<DWORD>(m_grupos.size()), m_grupos.data());
}

// Does for locations what CarregaPlantas does for plants. Both fill the same item type, which lets
// sorting, keys and the group loop ignore the kind of group.
void CMAInventarioPlanta::CarregaLocais()
{
    hrUltimo = m_servidores.Locais()->AbreLeitura();
    DWORD quantidade = 0;
    hrUltimo = m_servidores.Locais()->Quantidade(&quantidade);
    m_grupos.assign(std::min(quantidade, inventario::kMaximoIds), ItemPlantaLocal{});
    if (!m_grupos.empty())
        hrUltimo = m_servidores.Locais()->LeLocais(static_cast<DWORD>(m_grupos.size()), m_grupos.data());
}

// The group list is not cleared here, unlike the account list of the managerial report; Imprime
// clears it on both of its ways out after the list is filled.
void CMAInventarioPlanta::LiberaServidores()
{
    m_servidores.Libera();
}

void CMAInventarioPlanta::ImprimeCabecalho(const ItemPlantaLocal& grupo)
{
    CMemorias& memorias = *m_contexto.pMemorias;
    // The header is written into the line's own record, the location or the plant, and the other
    // one is not touched. Clearing it first also gives CopiaCampo its terminator.
    ItemPlantaLocal& registro = m_porLocal ? m_linha.local : m_linha.planta;
    registro = {};
    registro.Numero = grupo.Numero;
    // Both fields are of the same type, so the whole field is copied, its ending zero included.
    std::memcpy(registro.Codigo, grupo.Codigo, sizeof registro.Codigo);
    CopiaCampo(registro.Descricao, grupo.Descricao, sizeof grupo.Descricao, 50);
    registro.Id = grupo.Id;
    if (m_porLocal) {
        registro.IdRequerente = grupo.IdRequerente;
        memorias.SetLocal(&registro);
        // Starts blank, so a read that writes nothing shows an empty requester and not the one of
        // the group before.
        RegRequerente requerente{};
        hrUltimo = m_servidores.Requerentes()->LeRequerente(registro.IdRequerente, &requerente);
        memorias.SetRequerente(&requerente);
    } else {
        memorias.SetPlanta(&registro);
    }
    impressao.ImprimeFaixa(inventario::kFaixaCabecalho, true, false, false, 0);
}

void CMAInventarioPlanta::LocalSecundario(const RegBem& secundario)
{
    // When the location group is not asked, neither m_linha.local nor the location in CMemorias
    // changes.
    if (!m_linha.Grupos().local)
        return;
    CMemorias& memorias = *m_contexto.pMemorias;
    // Reads into m_linha.local, the record the header fills when grouping by location. From here
    // on it holds the secondary asset's location, no longer that of the group.
    hrUltimo = m_servidores.Locais()->LeLocal(secundario.Local, &m_linha.local);
    memorias.SetLocal(&m_linha.local);
    RegRequerente requerente{};
    hrUltimo = m_servidores.Requerentes()->LeRequerente(m_linha.local.IdRequerente, &requerente);
    memorias.SetRequerente(&requerente);
}

// Loads CMemorias with all that a secondary asset's band shows: accounts, texts, amounts and
// history. The asset and its values are taken by value, so changes made to them here do not reach
// the caller's records. The first read that fails ends the block with its own number and leaves
// CMemorias partly filled, so a caller must not print the band after a non-zero result.
std::int32_t CMAInventarioPlanta::PreencheBem(RegBem bem, RegValoresCalculados valores)
{
    CMemorias& memorias = *m_contexto.pMemorias;
    inventario::ServidoresInventario& s = m_servidores;
    m_linha.MesesDoBem(bem);

    // An id of 0 is no account: its record stays blank, which is no failure.
    const auto le = [](auto* servidor, DWORD id, auto& registro) -> HRESULT {
        // Clearing comes before the test for 0, so an id of 0 gives a blank record even when the
        // variable held an account from an earlier read.
        registro = {};
        if (id == 0)
            return S_OK;
        hrUltimo = servidor->LeConta(id, &registro);
        return hrUltimo;
    };

    RegContaPatrimonial contaAtual{};
    RegContaPlano destino{};
    // The test is against S_OK, so a success code such as S_FALSE also ends the block. An asset
    // without an account passes: with ContaPatrimonial 0 the record stays blank, its
    // IdContaContabil is 0, and the next read gives a blank account too.
    if (le(s.PlanoPatrimonial(), bem.ContaPatrimonial, contaAtual) != S_OK)
        return ERRO_CONTA;
    // Kept now from the current account as the fallback for an asset that has no nature of its
    // own.
    const unsigned naturezaConta = inventario::Natureza(contaAtual.Atributos);
    if (le(s.PlanoContabil(), contaAtual.IdContaContabil, destino) != S_OK)
        return ERRO_CONTA_CONTABIL;
    memorias.SetContaDestino(&destino);

    RegContaPatrimonial inclusao{};
    RegContaPlano origem{};
    if (le(s.PlanoPatrimonial(), bem.ContaPatrimonialInclusao, inclusao) != S_OK)
        return ERRO_CONTA_INCLUSAO;
    if (le(s.PlanoContabil(), inclusao.IdContaContabil, origem) != S_OK)
        return ERRO_CONTABIL_INCLUSAO;
    memorias.SetContaOrigem(&origem);

    RegContaPlano gerencialDestino{};
    RegContaPlano gerencialOrigem{};
    if (le(s.PlanoGerencial(), bem.ContaGerencial, gerencialDestino) != S_OK)
        return ERRO_GERENCIAL;
    memorias.SetGerencialDestino(&gerencialDestino);
    if (le(s.PlanoGerencial(), bem.ContaGerencialInclusao, gerencialOrigem) != S_OK)
        return ERRO_GERENCIAL_INCLUSAO;
    memorias.SetGerencialOrigem(&gerencialOrigem);

    // The texts: the asset's code and description alone, and the attributes of the account
    // read last (the inclusion's).
    inventario::RegTextos494 textos{};
    const std::string codigo = inventario::Texto(bem.CodBem, sizeof bem.CodBem, sizeof textos.Codigo - 1);
    std::memcpy(textos.Codigo, codigo.data(), codigo.size());
    memorias.SetAtributosConta(&inclusao);
    // The limit is the field size less 2, one place for the leading space and one for the
    // terminator: a field of 51 takes the space and at most 49 characters.
    const std::string descricao =
        " " + inventario::Texto(bem.Descricao, sizeof bem.Descricao, sizeof textos.Descricao - 2);
    std::memcpy(textos.Descricao, descricao.data(), descricao.size());
    // The asset's own nature wins when it is not 0. With 1 on the asset and 2 on the account the
    // result is 1; with 0 on the asset it is 2.
    const unsigned naturezaBem = inventario::Natureza(bem.Atributos) != 0 ? inventario::Natureza(bem.Atributos)
                                                                           : naturezaConta;
    inventario::CLinhaInventario::TextosComuns(textos, bem, naturezaBem);

    // The amounts of a secondary asset are never negated.
    const inventario::RegValores576 registro576 = m_linha.Valores(bem, valores, false);
    // Comes after the amounts, so Valores works on the asset as it was before this step, while
    // SetBem at the end receives it afterwards.
    m_linha.TrocaFiliais(bem);
    memorias.SetRegistro576(registro576.data());

    if (m_linha.Historico(bem, bem.Historico != 0) != S_OK)
        return ERRO_HISTORICO;

    // The current accounts are read a second time, now with the accounting and managerial ones
    // going into m_linha, where they replace those of the main asset. The separate numbers, 35023
    // to 35025, tell a failure here from one in the first pass.
    if (le(s.PlanoPatrimonial(), bem.ContaPatrimonial, contaAtual) != S_OK)
        return ERRO_CONTA_NOVAMENTE;
    if (le(s.PlanoContabil(), contaAtual.IdContaContabil, m_linha.conta) != S_OK)
        return ERRO_CONTABIL_NOVAMENTE;
    if (le(s.PlanoGerencial(), bem.ContaGerencial, m_linha.gerencial) != S_OK)
        return ERRO_GERENCIAL_NOVAMENTE;

    // These records are handed over only once every read has succeeded.
    memorias.SetConta(&m_linha.conta);
    memorias.SetContaGerencial(&m_linha.gerencial);
    memorias.SetRegistro494(&textos);
    memorias.SetBem(&bem);
    return 0;
}

// Prints band 5 as the request's option asks. Any option other than these two, or option 1 on an
// asset whose IdPrincipal is 0, prints nothing and still returns true. A false result leaves the
// reason in hrUltimo.
bool CMAInventarioPlanta::ImprimeAgregados()
{
    const RegBem& bem = m_linha.bem;
    if (m_parametros.cInvent_Tipo_Agregado == kAgregadoRelacionado && bem.IdPrincipal != 0) {
        // The related asset and its values are already held by m_linha, so this option needs no
        // server read before PreencheBem.
        if (const std::int32_t erro = PreencheBem(m_linha.relacionado, m_linha.valoresRelacionado); erro != 0) {
            // The block's number replaces the COM result. It is positive, 35015 for example, so
            // FAILED would not notice it; the false returned here is what stops the run.
            hrUltimo = erro;
            return false;
        }
        LocalSecundario(m_linha.relacionado);
        impressao.ImprimeFaixa(inventario::kFaixaAgregado, true, false, false, 0);
    } else if (m_parametros.cInvent_Tipo_Agregado == kAgregadosDoBem) {
        DWORD quantidade = 0;
        if ((hrUltimo = m_servidores.Bens()->QuantidadeAgregados(bem.IdBem, &quantidade)) != S_OK)
            return false;
        if (quantidade == 0)
            return true;
        std::vector<ItemAgregado> itens(std::min(quantidade, inventario::kMaximoIds));
        if ((hrUltimo = m_servidores.Bens()->LeAgregados(static_cast<DWORD>(itens.size()), itens.data())) != S_OK)
            return false;
        for (const ItemAgregado& item : itens) {
            // Both records are new for each item, so nothing of one aggregated asset reaches the
            // next. Bands already printed for earlier items stay when a later one fails.
            RegValoresCalculados valores{};
            RegBem agregado{};
            if ((hrUltimo = m_linha.LeValores(item.IdBem, valores)) !=
                    S_OK ||
                (hrUltimo = m_servidores.Bens()->LeBem(item.IdBem, &agregado)) != S_OK)
                return false;
            if (const std::int32_t erro = PreencheBem(agregado, valores); erro != 0) {
                hrUltimo = erro;
                return false;
            }
            LocalSecundario(agregado);
            impressao.ImprimeFaixa(inventario::kFaixaAgregado, true, false, false, 0);
        }
    }
    return true;
}

bool CMAInventarioPlanta::ImprimeAdicoes()
{
    const RegBem& bem = m_linha.bem;
    // Only an asset whose Tipo has nothing above its low byte can have additions printed: 0x0003
    // >> 8 is 0 and goes on, 0x0100 >> 8 is 1 and returns at once, as a success.
    if ((bem.Tipo >> 8) != 0)
        return true;
    DWORD quantidade = 0;
    if ((hrUltimo = m_servidores.Bens()->QuantidadeAdicoes(bem.IdBem, &quantidade)) != S_OK)
        return false;
    if (quantidade == 0)
        return true;
    // One spare element is kept behind the ids and never offered to the server. A count of 3 makes
    // 4 elements, 3 are asked for, and pop_back leaves 3.
    std::vector<DWORD> ids(std::min(quantidade, inventario::kMaximoIds) + 1, 0);
    if ((hrUltimo = m_servidores.Bens()->LeIdsAdicoes(static_cast<DWORD>(ids.size() - 1), ids.data())) != S_OK)
        return false;
    ids.pop_back();
    for (DWORD id : ids) {
        RegBem adicao{};
        RegValoresCalculados valores{};
        if ((hrUltimo = m_servidores.Bens()->LeBem(id, &adicao)) != S_OK)
            return false;
        // An addition at another location is no part of this one.
        if (adicao.Local != bem.Local)
            continue;
        // The values are read only after the location test, so an addition held elsewhere costs a
        // single read.
        if ((hrUltimo = m_linha.LeValores(id, valores)) != S_OK)
            return false;
        if (const std::int32_t erro = PreencheBem(adicao, valores); erro != 0) {
            hrUltimo = erro;
            return false;
        }
        LocalSecundario(adicao);
        impressao.ImprimeFaixa(inventario::kFaixaAdicao, true, false, false, 0);
    }
    return true;
}

// Returns 0 when the start fails or a secondary asset fails, and 1 after the closing band.
std::int32_t CMAInventarioPlanta::Imprime()
{
    if (!inventario::Inicia(m_contexto, impressao, [this] { return AbreServidores(); },
                            [this] { LiberaServidores(); }))
        return 0;

    m_listaPropria = false;
    if (m_nRegistrosConta == 0 || !m_pRegistrosConta) {
        if (m_porLocal)
            CarregaLocais();
        else
            CarregaPlantas();
        m_listaPropria = true;
    } else {
        for (const DCP_REL_REGISTRO_CONTA& entrada : std::span(m_pRegistrosConta, m_nRegistrosConta)) {
            // The groups are appended, which relies on m_grupos being empty; both ends of a run
            // clear it. The new element starts zeroed, as CopiaCampo needs.
            ItemPlantaLocal& grupo = m_grupos.emplace_back();
            // Starts at 0, so Numero is 0 when the conversion writes nothing.
            USHORT codigo = 0;
            const std::string texto = inventario::Texto(entrada.Codigo, sizeof entrada.Codigo);
            TextoParaUShort(texto.c_str(), &codigo);
            grupo.Numero = codigo;
            // The request's classification lands in the group's Codigo, which is the field the
            // sort compares and the one returned for key kind 3.
            CopiaCampo(grupo.Codigo, entrada.Classificacao, sizeof entrada.Classificacao, 29);
            CopiaCampo(grupo.CodigoProprio, entrada.CodigoProprio, sizeof entrada.CodigoProprio, 12);
            CopiaCampo(grupo.Descricao, entrada.Nome, sizeof entrada.Nome, 50);
            grupo.Id = entrada.PosicaoCP;
        }
    }
    hrUltimo = m_servidores.Bens()->IniciaSelecao();
    // Groups with equal codes keep the order of the request or of the server.
    std::stable_sort(m_grupos.begin(), m_grupos.end(),
                     [](const auto& a, const auto& b) { return ComparaPlantaLocal(a, b) < 0; });

    m_linha.Prepara();
    hrUltimo = m_servidores.ArquivoInventario()->DefineFiltro(m_parametros.uFiltro);

    const auto falha = [&] {
        // The pages already written stay; the page in progress is not written. The failing
        // result stays the last COM result, whatever the release answers.
        const HRESULT resultado = hrUltimo;
        LiberaServidores();
        m_linha.Encerra();
        m_grupos.clear();
        hrUltimo = resultado;
        return 0;
    };

    bool anteriorComCabecalho = false;
    std::vector<DWORD> ids;
    for (const ItemPlantaLocal& grupo : m_grupos) {
        ids.clear();
        hrUltimo = m_servidores.ArquivoInventario()->Prepara();
        DWORD quantidade = 0;
        hrUltimo = m_servidores.ArquivoInventario()->Quantidade(ChaveDoGrupo(TipoChave(), grupo).c_str(), &quantidade);
        // A group without records is passed over whole and does not change the page-break decision
        // for the next one.
        if (quantidade == 0)
            continue;
        // A new page opens only when the last group with records printed its header and the first
        // flag is 0, so the first group never forces one.
        if (anteriorComCabecalho && m_flagsA[0] == 0)
            impressao.NovaPagina(false, 0);
        bool cabecalhoImpresso = false;
        ids.resize(std::min(quantidade, inventario::kMaximoIds));
        hrUltimo = m_servidores.ArquivoInventario()->LeIds(static_cast<DWORD>(ids.size()), ids.data());
        m_linha.NovoGrupo();
        for (DWORD id : ids) {
            // A record whose line was not printed gets no bands 5 and 6 either.
            if (!m_linha.Imprime(impressao, id, cabecalhoImpresso, [&] { ImprimeCabecalho(grupo); }))
                continue;
            // The order matters: aggregated assets come before additions, and the additions are
            // not tried once the first step has failed.
            if (!ImprimeAgregados() || !ImprimeAdicoes())
                return falha();
        }
        impressao.ImprimeFaixa(inventario::kFaixaRodape, true, false, false, 0);
        anteriorComCabecalho = cabecalhoImpresso;
    }
    impressao.ImprimeFaixa(inventario::kFaixaFinal, true, false, false, 0);

    // Leaves the list empty for a further run, which would otherwise append to these groups.
    m_grupos.clear();
    LiberaServidores();
    m_linha.Encerra();
    impressao.Finaliza();
    return 1;
}
