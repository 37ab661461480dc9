/*
 * Prints the assets of each plant or location, with optional break totals, movement totals and
 * totals by hierarchy level. The run connects the servers, sends the selection, loads the assets,
 * builds a full list with an index by code, and then takes the items one by one. For each item a
 * group of assets is loaded, converted and printed, and its values reach the bands through the
 * shared memories. The group's positions, records, calculated values and converted assets are
 * parallel arrays, so one index must name the same asset in all of them. The selection has to be
 * ready before the loader, and the full list before the first group.
 */
#include "ZTCPGeradorS/reports/plantas/MAPlantaBemNivel.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/plantas/ComumPlantaBemNivel.h"
#include "ZTCPGeradorS/reports/plantas/LinhaInventario.h"
#include "framework/BemPisCofins.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/TextoRelatorio.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>
#include <type_traits>

namespace {

using plantabem::ExpandeHistorico;
using plantabem::kFonteMAPlantaBemNivel;
using plantabem::V;

// Source lines of the fatal-error reports after the species client's reads of the breaks.
constexpr int kLinhaQuebraEspecie = 526;
// The constant above goes with a break met inside the asset loop and this one with the total after
// the last asset, so an error report tells the two reads apart.
constexpr int kLinhaUltimaQuebraEspecie = 981;

constexpr std::int32_t kFaixasTituloMAPlantaBemNivel = 2;
// PreparaSelecao stores this in the selection's TipoConsulta and PreparaCarga copies it from there
// to CHAVE_SORT, so the selection must be prepared before the loader.
constexpr WORD kOrdemCarga = 33;
constexpr DWORD kSelecaoPlanta = 21;
constexpr DWORD kSelecaoLocal = 22;
// Loader keys: the asset's location (RegBemCompleto +106) and plant (+104).
constexpr BYTE kChaveLocal = 7;
constexpr BYTE kChavePlanta = 8;
// List numbers for SetPonteiros, a separate set from the keys above, which go to ContaPorChave and
// BuscaPorChave. Locations are 7 in both sets, but 1, 3 and 6 are used here only as lists.
constexpr BYTE kListaContas = 1;
constexpr BYTE kListaGerenciais = 3;
constexpr BYTE kListaEspecies = 6;
constexpr BYTE kListaLocais = 7;
// The data layer's servers in the order the run connects them; it ends at the first that
// fails.
constexpr CInterfaces::Conexao kConexoesMAPlantaBemNivel[] = {
    CInterfaces::Conexao::Historico,  CInterfaces::Conexao::PlanoContabil, CInterfaces::Conexao::PlanoGerencial,
    CInterfaces::Conexao::Filial,     CInterfaces::Conexao::Permissoes,    CInterfaces::Conexao::Plantas,
    CInterfaces::Conexao::Locais,     CInterfaces::Conexao::PlanoPatrimonial, CInterfaces::Conexao::Bens,
    CInterfaces::Conexao::Especie,    CInterfaces::Conexao::Calculos,      CInterfaces::Conexao::Transacoes,
    CInterfaces::Conexao::Fornecedor, CInterfaces::Conexao::Requerentes,   CInterfaces::Conexao::Localizacoes,
    CInterfaces::Conexao::Municipios, CInterfaces::Conexao::CarregaFiliais,
};
// Properties: with no species chosen, every species is.
constexpr DWORD kTodasEspecies = 0x20000;

// The labels of the movement totals and of the transactions, by kind.
constexpr const char* kRotulosMovimentoMAPlantaBemNivel[] = {
    "*** Total de Venda total ",   "*** Total de Venda parcial ",  "*** Total de Baixa total ",
    "*** Total de Baixa parcial ", "*** Total de transf. saidas ", "*** Total de transf. entradas ",
};


}   // namespace

namespace {

// The properties server: created by the run (a failed creation ends it), released with the
// report.
constexpr servidores::Passo kCriacaoMAPlantaBemNivel[] = {
    servidores::Cria(servidores::Servidor::Propriedades),
};
constexpr servidores::Passo kLiberacaoMAPlantaBemNivel[] = {
    servidores::Libera(servidores::Servidor::Propriedades),
};

}   // namespace

CMAPlantaBemNivel::CMAPlantaBemNivel() = default;

CMAPlantaBemNivel::~CMAPlantaBemNivel()
{
    // The loader was handed interfaces and the address of the search record that belong to
    // m_interfaces, so it is destroyed before they are finalized.
    m_pCargaBens.reset();
    m_servidores.Executa(kLiberacaoMAPlantaBemNivel);
    m_interfaces.Finaliza();
}

// Orders index entries by code, then by the high byte of Tipo, then by Adicao. The low byte of
// Tipo takes no part: 0x0101 and 0x0102 compare as equal. The code must stay the first key,
// because SomaDependentes finds a code's records by a binary search and expects them side by side.
int CMAPlantaBemNivel::ComparaIndice(const IndiceBem& a, const IndiceBem& b)
{
    if (const int c = std::strncmp(a.CodBem, b.CodBem, sizeof a.CodBem); c != 0)
        return c;
    if ((a.Tipo >> 8) != (b.Tipo >> 8))
        return (a.Tipo >> 8) < (b.Tipo >> 8) ? -1 : 1;
    if (a.Adicao != b.Adicao)
        return a.Adicao < b.Adicao ? -1 : 1;
    return 0;
}

// Uses the same three keys as ComparaIndice, for the dependents gathered by SomaDependentes. Those
// share one code, so in practice the high byte of Tipo and Adicao decide the order.
int CMAPlantaBemNivel::ComparaDependente(const DependenteBem& a, const DependenteBem& b)
{
    if (const int c = std::strncmp(a.CodBem, b.CodBem, sizeof a.CodBem); c != 0)
        return c;
    if ((a.Tipo >> 8) != (b.Tipo >> 8))
        return (a.Tipo >> 8) < (b.Tipo >> 8) ? -1 : 1;
    if (a.Adicao != b.Adicao)
        return a.Adicao < b.Adicao ? -1 : 1;
    return 0;
}

IServidorPropriedades* CMAPlantaBemNivel::Propriedades() const
{
    return m_servidores.Propriedades();
}

std::string CMAPlantaBemNivel::Empresa() const
{
    return std::string(qk::FixedText(Contexto().rParametros.sEmpresa));
}

// ---- The run -------------------------------------------------------------------------------

bool CMAPlantaBemNivel::Conecta()
{
    // The properties server is created only once the whole table of connections has succeeded. A
    // false from either step makes Imprime return 0 before the print engine starts.
    if (!m_interfaces.Conecta(kConexoesMAPlantaBemNivel))
        return false;
    return m_servidores.Executa(kCriacaoMAPlantaBemNivel);
}

// Runs the whole report and returns IMPRESSO only after the last band and the end of the print.
// The early exits return 0. The numbered steps depend on each other, since later ones read fields
// that earlier ones set.
std::int32_t CMAPlantaBemNivel::Imprime()
{
    // 1. The caches of the asset line start empty.
    m_chaveNatureza = m_chaveContaAtual = m_chaveContaInclusao = -1;
    m_chaveGerencialAtual = m_chaveGerencialInclusao = m_chavePlanta = m_chaveLocal = m_chaveEspecie = -1;
    // ProcessaItem reads a location only when its id differs from this one. A value kept from an
    // earlier run could make it skip the first read and leave the localization texts unset.
    m_ultimoLocalLido = -1;
    m_especieEmCache = -1;

    // What the data layer reads of the request.
    m_interfaces.SetParametros(m_parametros);
    // The copy comes before PreparaSelecao and PreparaCarga, which write ATIVARFILIAIS and
    // CHAVE_SORT into this same record. Copied later, it would overwrite both.
    m_interfaces.Pesquisa() = m_pesquisa;
    m_interfaces.SetDataCalculo(m_dataCalculo);
    m_especies.clear();
    // A null pointer leaves the list empty whatever the count says. An empty list is not an error:
    // step 10 may fill it, and otherwise ProcessaItem filters no species out.
    for (std::uint32_t i = 0; m_pPosicoesEspecies && i < m_nPosicoesEspecies; ++i)
        m_especies.push_back(static_cast<LONG>(m_pPosicoesEspecies[i].nPosicao));

    // 2. The servers.
    if (!Conecta())
        return 0;

    // 3. The print engine, with the captions of bands 1 and 2 on every page.
    m_somaDependentes = CY{};
    m_interfaces.SetSelecaoContas(m_pRegistrosConta, m_nRegistrosConta);
    m_impressao.SetFaixasTitulo(kFaixasTituloMAPlantaBemNivel);
    if (!m_impressao.Inicia(true))
        return 0;

    // 4. Error sink, mode and "*a" flags.
    m_interfaces.SetImpressao(&m_impressao);
    m_interfaces.SetModoPlantaLocal(m_modo);
    m_filaNiveisPlanta.nTipo = m_modo;
    m_filaNiveisPlanta.nOpcaoLayout1 = m_flagsA[0];
    m_filaNiveisPlanta.nOpcaoLayout2 = m_flagsA[1];

    // 5. The company's properties.
    const DEF_PARAMETROS_DIALOGO& dialogo = Contexto().rParametros;
    hrUltimo = Propriedades()->Abre(qk::Bstr(std::string_view(Empresa())), dialogo.hUsuario, dialogo.nSecao);
    // Cleared before the read because Atributos decides step 10 and MesReferencia may become the
    // calculation month. Neither may come from an earlier run.
    m_propriedades = {};
    hrUltimo = Propriedades()->LePropriedades(&m_propriedades);
    // PreparaCarga gives the address of this field to the loader's connection, and the run stops
    // right after it if the value is no longer 0.
    m_erro = 0;

    // 6. The items and the asset server's selection.
    PreparaSelecao();

    // 7. The readings of the asset chart and of the assets.
    if (FAILED(hrUltimo = m_interfaces.PlanoPatrimonial()->AbreLeitura()))
        return 0;
    // Only S_OK lets the run go on. Another success code, such as S_FALSE, ends it too, unlike the
    // FAILED tests of the neighbouring steps.
    if ((hrUltimo = m_interfaces.Bens()->IniciaSelecao()) != S_OK)
        return 0;

    // 8. The height of the level totals, for the crossing-out of a page.
    m_filaNiveisPlanta.nLinhasTotal = m_impressao.UltimaLinhaFaixa(FAIXA_TOTAL_NIVEL);
    m_filaNiveisPlanta.NomeiaTotais(m_impressao);

    // 9. Grouped: the records of one code follow each other.
    if (m_agrupa) {
        // Sent after the client's sort keys of PreparaSelecao, with 1 in the first key and zeros
        // in the rest. PassoAgrupado compares an asset only with the pending code, so codes
        // arriving as A, B, A would print three lines where two are wanted.
        BlocoOrdemBens ordem{};
        ordem.Chaves[0] = 1;
        if (FAILED(hrUltimo = m_interfaces.Bens()->DefineOrdem(ordem)))
            return 0;
    }

    // 10. No species chosen: every species, when the company says so.
    if (m_especies.empty() && (m_propriedades.Atributos & kTodasEspecies) != 0) {
        DWORD quantidade = 0;
        if (SUCCEEDED(m_interfaces.Especie().QuantidadeCodigos(&quantidade)) && quantidade > 0) {
            // The codes are read into a local list and moved over only when the read succeeds.
            // After a failure m_especies stays empty, which means no filter by species.
            std::vector<LONG> codigos(quantidade);
            if (SUCCEEDED(m_interfaces.Especie().LeCodigos(quantidade, codigos.data())))
                m_especies = std::move(codigos);
        }
    }

    // 11, 12. The loader.
    m_dependentes.clear();
    m_dependentes.reserve(20);
    PreparaCarga();
    if (m_erro != 0)
        return 0;

    // 13. The load.
    int erro = 0;
    DWORD carregados = 0;
    m_pCargaBens->CarregaBens(&erro, &carregados);
    // The loader reports a failure through this variable and its message buffer, not through
    // hrUltimo, so both are copied to where the caller of the report can find them.
    if (erro != 0) {
        char mensagem[CCargaBens::TAM_MENSAGEM]{};
        m_pCargaBens->GetMensagemErro(mensagem);
        // The target is zeroed and takes at most its size minus one byte, so the text ends in a
        // zero even when a longer message is cut. The strnlen bound covers a message that fills
        // its own buffer.
        std::memset(Memorias().sMsgErro, 0, sizeof Memorias().sMsgErro);
        std::memcpy(Memorias().sMsgErro, mensagem,
                    std::min(strnlen(mensagem, sizeof mensagem), sizeof Memorias().sMsgErro - 1));
        nErroRelatorio = static_cast<std::int16_t>(erro);
        return 0;
    }

    // 14, 15. The full list and its index.
    if (!CarregaLista())
        return 0;

    // 16. The items.
    const std::size_t itens = m_interfaces.TabelaPlantasLocais().size();
    // An item without assets returns true and the loop goes on. A false comes from a read that
    // failed and ends the whole run.
    for (std::size_t p = 0; p < itens; ++p)
        if (!ProcessaItem(p))
            return 0;

    // 17-19. The end of the items and of the levels.
    m_lista.clear();
    m_indice.clear();
    m_impressao.ImprimeFaixa(FAIXA_FIM_LISTA, true, false, false, 0);
    // No later item will close the levels still on the stack, so they are closed here. The loop
    // ends only because each call takes levels off, so FechaNivel must keep doing that.
    while (m_filaNiveisPlanta.Quantidade() > 0)
        FechaNivel();
    m_impressao.ImprimeFaixa(FAIXA_FIM_NIVEIS, true, false, false, 0);

    // 20. The asset server's selection ends.
    if (FAILED(hrUltimo = m_interfaces.Bens()->Fecha()))
        return 0;

    // 21.
    m_dependentes.clear();
    m_impressao.ImprimeFaixa(FAIXA_FIM, true, false, false, 0);
    m_impressao.Finaliza();
    return IMPRESSO;
}

void CMAPlantaBemNivel::FechaNivel()
{
    // The last argument is 1 when the request limits the levels and 0 when Nivel is 0. The item's
    // own total in ProcessaItem passes 1 in both cases.
    m_filaNiveisPlanta.ImprimeTotais(m_impressao, Contexto(), FAIXA_TOTAL_NIVEL, m_parametros.Nivel != 0 ? 1 : 0);
}

void CMAPlantaBemNivel::PreparaSelecao()
{
    // 1, 2. The data groups of the layout and the items, sorted by their code.
    m_interfaces.MarcaGruposDeCampos();
    m_interfaces.CarregaPlantasOuLocais(m_pRegistrosConta ? m_nRegistrosConta : 0);

    // 3. The value bases and the status of the selection.
    const DCP_REL_PARAMETROS& p = m_parametros;
    // The filter starts at zero and each option of the request adds its bit, so an option left off
    // adds nothing to the selection.
    RegFiltroBens filtro{};
    if (p.valori)
        filtro.BasesValor |= 0x10000000;
    if (p.lautec)
        filtro.BasesValor |= 0x40000000;
    if (p.decret)
        filtro.BasesValor |= 0x80000000;
    if (p.adicao)
        filtro.BasesValor |= 0x20000000;
    if (p.coresp)
        filtro.Situacao |= 1;
    // Bits 2 and 4 are set for every request. With coresp and BensAtivos on as well, the status
    // becomes 1 | 6 | 0x40 = 0x47.
    filtro.Situacao |= 4 | 2;
    if (p.BensAtivos != 0)
        filtro.Situacao |= 0x40;
    if (p.vlrsoc)
        filtro.Opcoes |= 1;
    // The loader takes the same filter as two words. The first holds BasesValor in its low half
    // and Situacao in its high half: 0x10000000 with a status of 6 gives 0x610000000. The cast to
    // 64 bits must come before the shift, or the status would be lost.
    m_mascaras[0] = filtro.BasesValor | (static_cast<std::uint64_t>(filtro.Situacao) << 32);
    m_mascaras[1] = filtro.Opcoes;
    hrUltimo = m_interfaces.Bens()->DefineFiltro(&filtro);

    // 4, 5.
    m_interfaces.Pesquisa().ATIVARFILIAIS = 1;
    m_selecao = {};
    m_selecao.TipoConsulta = kOrdemCarga;
    m_selecao.Selecao = m_modo == MODO_PLANTA ? kSelecaoPlanta : kSelecaoLocal;
    m_selecao.Qualificador = 0;

    // 6. The client's sort keys, the transfer options as one word and the level limit.
    BlocoOrdemBens ordem{};
    std::copy(std::begin(p.mParam_Sort), std::end(p.mParam_Sort), ordem.Chaves);
    // The two options share one word, trans_saida in the low byte and trans_entrada in the high
    // byte: both at 1 give 0x0101, and trans_entrada alone gives 0x0100. Keys 12 and 13 are
    // written after the copy so that the client's sort keys cannot replace them.
    ordem.Chaves[12] = static_cast<WORD>(p.trans_saida | (p.trans_entrada << 8));
    ordem.Chaves[13] = p.Nivel;
    hrUltimo = m_interfaces.Bens()->DefineOrdem(ordem);
}

void CMAPlantaBemNivel::PreparaCarga()
{
    // 1, 2.
    m_pCargaBens = std::make_unique<CCargaBens>();
    m_interfaces.Pesquisa().CHAVE_SORT = m_selecao.TipoConsulta;
    const DEF_PARAMETROS_DIALOGO& dialogo = Contexto().rParametros;
    // The loader receives the search record and the masks by address, so CHAVE_SORT and the words
    // built by PreparaSelecao must be in place before this call.
    m_pCargaBens->Conecta(&m_erro, Empresa().c_str(), dialogo.hUsuario, dialogo.nSecao, m_parametros,
                          &m_interfaces.Pesquisa(), m_mascaras);
    m_pCargaBens->SetInterfacePlanta(m_interfaces.Plantas());
    m_pCargaBens->SetInterfaceLocal(m_interfaces.Locais());
    m_pCargaBens->SetInterfacePlanoPatrimonial(m_interfaces.PlanoPatrimonial());
    m_pCargaBens->SetInterfacePlanoContabil(m_interfaces.PlanoContabil());
    m_pCargaBens->SetInterfacePlanoGerencial(m_interfaces.PlanoGerencial());

    // 3. The calculation month.
    const DCP_REL_PARAMETROS& p = m_parametros;
    // Month 0 means that no calculation was asked for. Otherwise the first value that is not zero
    // wins: DT_CALCULO, then the month of the day in datfimt, then the company's reference month.
    // DT_CALCULO is already a month and is not converted.
    WORD mes = 0;
    if (p.calcul != 0) {
        if (p.DT_CALCULO != 0) {
            mes = p.DT_CALCULO;
        } else if (p.datfimt != 0) {
            const WORD dia = p.datfimt;
            mes = DiaParaMes(&dia);
        } else {
            mes = m_propriedades.MesReferencia;
        }
    }
    m_pCargaBens->SetDataCalculo(mes);

    // 4.
    m_pCargaBens->SetOpcao(p.BensAtivos == 0 ? 1 : 0);

    // 5. The id lists. The plant report files its assets by their plant and lists no
    // location: a location list would keep only the assets whose location id equals a plant's.
    std::vector<DWORD> ids;
    for (const ItemConta& conta : m_interfaces.TabelaContas())
        ids.push_back(conta.Id);
    m_pCargaBens->SetPonteiros(kListaContas, static_cast<DWORD>(ids.size()), ids.data());
    ids.clear();
    for (const ItemConta& conta : m_interfaces.TabelaGerenciais())
        ids.push_back(conta.Id);
    m_pCargaBens->SetPonteiros(kListaGerenciais, static_cast<DWORD>(ids.size()), ids.data());
    ids.assign(m_especies.begin(), m_especies.end());
    m_pCargaBens->SetPonteiros(kListaEspecies, static_cast<DWORD>(ids.size()), ids.data());
    if (m_modo != MODO_PLANTA) {
        ids.clear();
        for (const ItemPlantaLocal& item : m_interfaces.TabelaPlantasLocais())
            ids.push_back(DWORD{item.Id});
        m_pCargaBens->SetPonteiros(kListaLocais, static_cast<DWORD>(ids.size()), ids.data());
    }
}

bool CMAPlantaBemNivel::CarregaLista()
{
    DWORD quantidade = 0;
    if (FAILED(hrUltimo = m_interfaces.Bens()->QuantidadeLista(&quantidade)))
        return false;
    // This list is addressed by position, with position n at m_lista[n - 1], so it must keep the
    // server's order. Order by code exists only in m_indice. A count of zero gives an empty list
    // and index and still succeeds.
    m_lista.assign(quantidade, RegBemCompleto{});
    if (quantidade > 0 && FAILED(hrUltimo = m_interfaces.Bens()->LeLista(quantidade, m_lista.data())))
        return false;
    m_indice.resize(m_lista.size());
    for (std::size_t i = 0; i < m_lista.size(); ++i) {
        const RegBemCompleto& r = m_lista[i];
        IndiceBem& e = m_indice[i];
        e.Atributos = r.Atributos;
        std::memcpy(e.CodBem, r.CodBem, sizeof e.CodBem);
        e.Tipo = r.Tipo;
        e.Adicao = r.Adicao;
        // The asset's id serves as its position: an entry with 5 here leads back to m_lista[4].
        // This is the only link from the sorted index to the full record.
        e.Posicao = r.IdBem;
    }
    // The sort is stable, so records equal in all three keys stay in the order of the list.
    std::stable_sort(m_indice.begin(), m_indice.end(),
                     [](const IndiceBem& a, const IndiceBem& b) { return ComparaIndice(a, b) < 0; });
    return true;
}

// ---- One plant or location -------------------------------------------------------------------

bool CMAPlantaBemNivel::ProcessaItem(std::size_t p)
{
    // 1, 2.
    const std::size_t n = CarregaGrupo(m_modo == MODO_PLANTA ? kChavePlanta : kChaveLocal, p);
    // Leaving here comes before the page change, the headers and the totals, so an item without
    // assets leaves no trace on paper. Past this point the group has at least one asset, which
    // front() and back() below rely on.
    if (n == 0)
        return true;
    ConverteGrupo();
    m_valoresQuebra = {};
    m_movimentos = {};
    m_pendente = false;
    m_codigoPendente.clear();

    // 3. Each item on a page of its own, unless the layout asks otherwise.
    if (m_flagsA[0] == 0 && m_totaisImpressos)
        m_impressao.NovaPagina(false, 0);

    // 4, 5. The account's nature is cleared with its key, so that it is read again: a nature
    // cleared alone would turn the assets of an account already read round.
    m_grupoImpresso = false;
    m_naturezaConta = 0;
    m_chaveNatureza = -1;
    // The first asset supplies the starting break key. Without it the first comparison in the loop
    // would see a change and print a total for a group that does not exist.
    RegBem primeiro{};
    if (FAILED(hrUltimo = m_interfaces.Bens()->LeBemPorPosicao(m_posicoes.front(), &primeiro)))
        return false;
    // The key is the species, the branch or the chart account for an ordem_quebra of 1, 2 or 3.
    // For other values it is 0 and quebra is false, so no break total prints.
    const auto chaveQuebra = [this](const RegBem& bem) -> std::uint32_t {
        switch (m_parametros.ordem_quebra) {
        case 1: return bem.Especie;
        case 2: return bem.Filial;
        case 3: return bem.ContaPatrimonial;
        default: return 0;
        }
    };
    m_quebraAnterior = chaveQuebra(primeiro);
    const bool quebra = m_parametros.ordem_quebra >= 1 && m_parametros.ordem_quebra <= 3;
    const bool porEspecie = m_parametros.ordem_quebra == 1;

    // 6. The assets.
    for (std::size_t j = 0; j < m_bensGrupo.size(); ++j) {
        const RegBem bem = m_bensGrupo[j];

        // 6.1 The localization of a location not read yet.
        if (bem.Local != 0 && bem.Local != m_ultimoLocalLido) {
            // Neighbouring assets of one location share a single read: locations 4, 4, 7 cause
            // two. The id is stored before the read, so a location that fails is not tried again
            // for the next asset. Location 0 is not read.
            m_ultimoLocalLido = bem.Local;
            ItemPlantaLocal local{};
            hrUltimo = m_interfaces.Locais()->LeLocal(bem.Local, &local);
            Memorias().SetLocal(&local);
            RegLocalizacao localizacao{};
            if (local.IdLocalizacao != 0) {
                hrUltimo = m_interfaces.Localizacoes()->LeLocalizacao(static_cast<DWORD>(local.IdLocalizacao),
                                                                       &localizacao);
                Memorias().SetLocalizacao(&localizacao);
            }
            RegMunicipio municipio{};
            hrUltimo = m_interfaces.Municipios()->LeMunicipio(localizacao.Municipio, &municipio);
            const std::string nome(qk::FixedText(municipio.Nome));
            const std::string uf(qk::FixedText(municipio.Uf));
            Memorias().SetTexto(&AreaTrabalho::W16, nome.c_str());
            Memorias().SetTexto(&AreaTrabalho::W17, uf.c_str());
            Memorias().Trabalho.W18 = static_cast<std::int32_t>(municipio.Numero);
        }

        // 6.2, 6.3 Species not chosen; acquired after the calculation month (a month of 0
        // is no calculation month: nothing is left out).
        if (porEspecie && !m_especies.empty() && !EspecieSelecionada(bem.Especie))
            continue;
        // The acquisition day is reduced to its month before the comparison, and only a later
        // month is left out. An asset acquired on the last day of the calculation month therefore
        // stays.
        if (m_dataCalculo != 0 && DmaParaMa(bem.DataAquisicao) > m_dataCalculo)
            continue;

        // 6.4 The break.
        if (quebra) {
            // A species that was not chosen gets no total, so the break restarts at the current
            // asset. With only species 3 chosen and a first asset of species 2, the key moves from
            // 2 to 3 and no empty total prints for 2.
            if (porEspecie && !EspecieDaQuebra(static_cast<LONG>(m_quebraAnterior)))
                m_quebraAnterior = bem.Especie;
            if (chaveQuebra(bem) != m_quebraAnterior) {
                // A grouped line still pending belongs to the group that ends: it prints, and
                // adds to the totals, before that group's total.
                if (m_agrupa && m_pendente) {
                    ImprimeBem(m_agrupado, m_indicePrincipal, p);
                    m_pendente = false;
                }
                // The total prints under the old key, and ImprimeQuebra also zeroes the sums. Both
                // must happen before the key moves on and before the current asset adds its
                // values.
                if (!ImprimeQuebra(m_quebraAnterior, kLinhaQuebraEspecie))
                    return false;
                m_quebraAnterior = chaveQuebra(bem);
                m_impressao.PulaLinha();
            }
        }

        // 6.5, 6.6
        Memorias().SetBem(&bem);
        if (!LeContaNatureza(bem.ContaPatrimonial))
            return false;

        // 6.7
        if (m_agrupa) {
            if (!PassoAgrupado(j, p))
                return false;
        } else {
            // Both days are converted to month numbers before the subtraction, so the result is a
            // count of months and not of days. It is set just before ImprimeBem so that it belongs
            // to the asset being printed.
            const WORD aquisicao = bem.DataAquisicao;
            const WORD calculo = Memorias().Trabalho.W9;
            Memorias().nMesesBem =
                static_cast<WORD>(DiaParaCompetencia(&calculo) - DiaParaCompetencia(&aquisicao));
            ImprimeBem(bem, j, p);
        }
    }

    // 7. The last grouped line.
    if (m_agrupa && m_pendente) {
        // PassoAgrupado prints a line only when another code arrives. The last code of the item
        // has no successor, so its line is printed here, before the movement and break totals.
        ImprimeBem(m_agrupado, m_indicePrincipal, p);
        m_pendente = false;
    }

    // 8. The movement totals.
    if (!ImprimeMovimentos())
        return false;

    // 9. The last break total; a species not chosen ends the item here.
    if (quebra) {
        if (porEspecie && !EspecieDaQuebra(static_cast<LONG>(m_quebraAnterior)))
            return true;
        if (!ImprimeQuebra(m_quebraAnterior, kLinhaUltimaQuebraEspecie))
            return false;
    }

    // 10. The item's own level total.
    Memorias().SetBem(&m_bensGrupo.back());
    // Cleared at the start of the item, the flag must have been set since for the level total to
    // print. Once a total has printed, m_totaisImpressos lets the next item with assets start on a
    // new page.
    if (m_grupoImpresso) {
        m_filaNiveisPlanta.ImprimeTotais(m_impressao, Contexto(), FAIXA_TOTAL_NIVEL, 1);
        m_totaisImpressos = true;
    }

    // 11.
    m_bensGrupo.clear();
    return true;
}

bool CMAPlantaBemNivel::ImprimeMovimentos()
{
    // The slot number also picks the label, so m_movimentos must keep the order of
    // kRotulosMovimentoMAPlantaBemNivel and have no more entries than it.
    for (std::size_t k = 0; k < m_movimentos.size(); ++k) {
        Movimento& movimento = m_movimentos[k];
        if (!movimento.ativo)
            continue;
        RegTransacao& acumulado = movimento.acumulado;
        // A history code of 0 has no text to look up, so the movement prints with the complement
        // it already has. A code that cannot be read ends the run.
        if (acumulado.Historico != 0) {
            RegHistorico historico{};
            if (FAILED(hrUltimo = m_interfaces.Historicos()->LeHistorico(acumulado.Historico, &historico)))
                return false;
            ExpandeHistorico(historico, acumulado.Complemento, sizeof acumulado.Complemento, Memorias().Trabalho.W15);
        }
        Memorias().SetTransacao(&acumulado);
        Memorias().SetTexto(&AreaTrabalho::W4, kRotulosMovimentoMAPlantaBemNivel[k]);
        m_impressao.ImprimeFaixa(FAIXA_MOVIMENTO, true, false, false, 0);
        // Cleared only after the band has printed, because SetTransacao was given the address of
        // this same record.
        acumulado = {};
    }
    for (Movimento& movimento : m_movimentos)
        movimento.ativo = false;
    return true;
}

bool CMAPlantaBemNivel::ImprimeQuebra(std::uint32_t chave, int linhaEspecie)
{
    CMemorias& memorias = Memorias();

    // 1. The break's values.
    RegBem branco{};
    // The eight sums from index V(120) on are placed in the own values of a blank asset, so the
    // total band finds them in the fields where an asset line has its values.
    for (std::size_t i = 0; i < 8; ++i)
        branco.ValoresProprios[i].int64 = m_valoresQuebra[V(120) + i];
    memorias.SetBem(&branco);
    memorias.SetRegistro576(m_valoresQuebra.data());
    // The next group starts from zero. This comes before the label is read, so the sums are
    // cleared even when that read fails and the method returns false.
    m_valoresQuebra = {};

    // 2. The label, in a location record.
    ItemPlantaLocal rotulo{};
    const char* texto = "";
    switch (m_parametros.ordem_quebra) {
    case 1: {
        RegEspecie especie{};
        const HRESULT hr = m_interfaces.Especie().LeEspecie(static_cast<LONG>(chave), &especie);
        // The result is kept in hr so that the species client can report its error, with the
        // caller's line number, before the method gives up.
        m_interfaces.Especie().VerificaErro(kFonteMAPlantaBemNivel, linhaEspecie);
        if (FAILED(hr))
            return false;
        qk::PutFixedText(rotulo.CodigoProprio, qk::FixedText(especie.Codigo), 10);
        qk::PutFixedText(rotulo.Codigo, qk::FixedText(especie.CodigoFormatado), 12);
        qk::PutFixedText(rotulo.Descricao, qk::FixedText(especie.Descricao), 50);
        texto = "*** Total da Espécie ";
        break;
    }
    case 2: {
        // The branch number in decimal as short code and code text, its name as description; a
        // position outside the branch table shows as read, without a name.
        const auto filiais = m_interfaces.TabelaFiliais();
        // Branch keys count from 1: key 3 reads filiais[2]. The lower bound matters as much as the
        // upper one, since key 0 would otherwise wrap round to a huge index.
        const bool valida = chave >= 1 && chave <= filiais.size();
        const std::string numero = std::to_string(valida ? filiais[chave - 1].Codigo : chave);
        qk::PutFixedText(rotulo.CodigoProprio, numero, 10);
        qk::PutFixedText(rotulo.Codigo, numero, 12);
        qk::PutFixedText(rotulo.Descricao, valida ? qk::FixedText(filiais[chave - 1].Nome) : std::string_view(), 50);
        texto = "*** Total da Filial ";
        break;
    }
    default: {
        // The key names an account of the asset chart, while the label shows the accounting
        // account, so two reads are needed: the first gives IdContaContabil and the second its
        // code and description. Only an ordem_quebra of 3 arrives here, because ProcessaItem asks
        // for breaks on 1 to 3 alone.
        RegContaPatrimonial patrimonial{};
        if (FAILED(hrUltimo = m_interfaces.PlanoPatrimonial()->LeConta(chave, &patrimonial)))
            return false;
        RegContaPlano conta{};
        if (FAILED(hrUltimo = m_interfaces.PlanoContabil()->LeConta(patrimonial.IdContaContabil, &conta)))
            return false;
        qk::PutFixedText(rotulo.CodigoProprio, qk::FixedText(conta.Codigo), 10);
        qk::PutFixedText(rotulo.Codigo, qk::FixedText(conta.Classificacao), 12);
        qk::PutFixedText(rotulo.Descricao, qk::FixedText(conta.Descricao), 50);
        texto = "*** Total da Conta ";
        break;
    }
    }
    memorias.SetLocal(&rotulo);

    // 3.
    memorias.SetTexto(&AreaTrabalho::W4, texto);
    m_impressao.ImprimeFaixa(FAIXA_QUEBRA, true, false, false, 0);
    // After an account total the label, the asset and the sums in the memories are replaced by
    // blank ones, so that a later band does not show them. m_valoresQuebra is already zero at this
    // point.
    if (m_parametros.ordem_quebra == 3) {
        const ItemPlantaLocal local{};
        memorias.SetLocal(&local);
        const RegBem vazio{};
        memorias.SetBem(&vazio);
        memorias.SetRegistro576(m_valoresQuebra.data());
    }
    return true;
}

// ---- Group loading -------------------------------------------------------------------------

std::size_t CMAPlantaBemNivel::CarregaGrupo(BYTE tipoChave, std::size_t p)
{
    m_completosGrupo.clear();
    m_posicoes.clear();
    m_valoresGrupo.clear();
    const ItemPlantaLocal& item = m_interfaces.TabelaPlantasLocais()[p];

    // 1-3.
    const DWORD quantidade = m_pCargaBens->ContaPorChave(tipoChave, item.Id);
    if (quantidade == 0)
        return 0;
    // The group's arrays take the largest group's size when they first grow: grown group by
    // group, each larger group would leave the last blocks behind, kept for the next request on
    // top of what this one holds.
    if (quantidade > m_completosGrupo.capacity()) {
        // If the first group has 40 assets and the largest 300, all three arrays reserve 300 now
        // and later groups no longer enter this branch. The price is one more count for each item.
        std::size_t maior = quantidade;
        for (const ItemPlantaLocal& outro : m_interfaces.TabelaPlantasLocais())
            maior = std::max<std::size_t>(maior, m_pCargaBens->ContaPorChave(tipoChave, outro.Id));
        m_completosGrupo.reserve(maior);
        m_valoresGrupo.reserve(maior);
        m_bensGrupo.reserve(maior);
    }
    // The array must have its full size before the search, which writes straight into it. A search
    // that fails counts as an empty group: the item is skipped and the run goes on.
    m_completosGrupo.assign(quantidade, RegBemCompleto{});
    if (!m_pCargaBens->BuscaPorChave(tipoChave, item.Id, static_cast<int>(quantidade), m_completosGrupo.data())) {
        m_completosGrupo.clear();
        return 0;
    }
    for (const RegBemCompleto& r : m_completosGrupo)
        m_posicoes.push_back(DWORD{r.IdBem});
    // One zeroed record for each asset, even when nothing is calculated, keeps this array in step
    // with the positions.
    m_valoresGrupo.assign(quantidade, RegValoresCalculados{});

    // 4. The calculated values with the dependent sums.
    if (m_parametros.calcul == 1 && m_interfaces.Grupos().lGrupo1070) {
        DCP_REL_PARAMETROS& parametros = m_interfaces.Parametros();
        parametros.BEM_INI = m_posicoes.front();
        parametros.BEM_FIM = m_posicoes.back();
        const WORD mes = m_dataCalculo;
        hrUltimo = m_interfaces.Calculos()->LeValoresLista(quantidade, &mes, m_valoresGrupo.data(), 4, m_posicoes.data(),
                                                           parametros.BEM_INI, parametros.BEM_FIM);
        // The dependent sum goes in after the server has filled these records, or the read could
        // overwrite it. It needs m_lista and m_indice, which CarregaLista builds before the first
        // item.
        for (std::size_t j = 0; j < m_posicoes.size(); ++j)
            m_valoresGrupo[j].Campo246 = SomaDependentes(m_posicoes[j]);

        // Only the fully depreciated assets, with a depreciable total above zero.
        if (m_parametros.bensdrep == 1) {
            // The kept assets move to the front of the same arrays. mantidos is never above j, so
            // no entry is overwritten before it is read. Keeping assets 0 and 2 of three moves 2
            // to place 1 and cuts the size to 2. The three arrays must move together.
            std::size_t mantidos = 0;
            for (std::size_t j = 0; j < m_posicoes.size(); ++j) {
                const RegValoresCalculados& v = m_valoresGrupo[j];
                // With 900 and 100 the total is 1000: the asset stays when Var1073 is 1000 and
                // goes out at 999. A total of zero goes out even though Var1073 would equal it.
                const std::int64_t total = moeda::Soma(v.Var1070.int64, v.Var1072.int64);
                if (total > 0 && v.Var1073.int64 != 0 && v.Var1073.int64 == total) {
                    m_posicoes[mantidos] = m_posicoes[j];
                    m_valoresGrupo[mantidos] = m_valoresGrupo[j];
                    m_completosGrupo[mantidos] = m_completosGrupo[j];
                    ++mantidos;
                }
            }
            m_posicoes.resize(mantidos);
            m_valoresGrupo.resize(mantidos);
            m_completosGrupo.resize(mantidos);
        }
    }
    // The count is taken after the filter, so it can be 0 for an item that did have assets.
    // ProcessaItem then skips that item.
    return m_posicoes.size();
}

void CMAPlantaBemNivel::ConverteGrupo()
{
    // Rebuilt from the positions that survived the filter, so index j here matches index j in
    // m_posicoes and m_valoresGrupo.
    m_bensGrupo.assign(m_posicoes.size(), RegBem{});
    for (std::size_t j = 0; j < m_posicoes.size(); ++j) {
        // The record of the full list at that position; the loader's copy when the list has
        // no such record.
        const DWORD posicao = m_posicoes[j];
        const bool naLista = posicao >= 1 && posicao <= m_lista.size() && m_lista[posicao - 1].IdBem == posicao;
        m_pCargaBens->VerificaCiap(naLista ? m_lista[posicao - 1] : m_completosGrupo[j], &m_bensGrupo[j]);
    }
}

// Adds up the first own value of the active dependents that share the asset's code. A position
// outside the full list, or one that is itself a dependent, gives zero. Each call replaces the
// content of m_dependentes, so nothing in it outlives the next asset.
CY CMAPlantaBemNivel::SomaDependentes(DWORD posicao)
{
    // 1. A dependent record has no dependents of its own.
    CY soma{};
    m_dependentes.clear();
    if (posicao < 1 || posicao > m_lista.size())
        return soma;
    const RegBemCompleto& registro = m_lista[posicao - 1];
    if ((registro.Tipo >> 8) != 0)
        return soma;

    // 2, 3. The active records of the code with another value base, from the code's first
    // entry in the index.
    IndiceBem chave{};
    std::memcpy(chave.CodBem, registro.CodBem, sizeof chave.CodBem);
    // The comparison looks at the code alone, so the search lands on the first entry of that code
    // whatever its Tipo and Adicao. This agrees with the sort because ComparaIndice puts the code
    // first.
    auto it = std::lower_bound(m_indice.begin(), m_indice.end(), chave, [](const IndiceBem& a, const IndiceBem& b) {
        return std::strncmp(a.CodBem, b.CodBem, sizeof a.CodBem) < 0;
    });
    for (; it != m_indice.end() && std::strncmp(it->CodBem, registro.CodBem, sizeof it->CodBem) == 0; ++it) {
        // Bit 1 of Atributos marks an active record, and a zero high byte of Tipo marks the main
        // one. Inactive records and the main record itself stay out of the sum.
        if ((it->Atributos & 1) == 0 || (it->Tipo >> 8) == 0)
            continue;
        DependenteBem& d = m_dependentes.emplace_back();
        d = {};
        d.Posicao = it->Posicao;
        std::memcpy(d.CodBem, it->CodBem, sizeof it->CodBem);
        // When the position lies outside the list, Especie, Tipo and Adicao stay zero. The entry
        // is still kept, and its value is read from the server below.
        if (it->Posicao >= 1 && it->Posicao <= m_lista.size()) {
            const RegBemCompleto& dependente = m_lista[it->Posicao - 1];
            d.Especie = dependente.Especie;
            d.Tipo = dependente.Tipo;
            d.Adicao = dependente.Adicao;
        }
    }

    // 4. Their original values, as the asset server reads them.
    std::stable_sort(m_dependentes.begin(), m_dependentes.end(),
                     [](const DependenteBem& a, const DependenteBem& b) { return ComparaDependente(a, b) < 0; });
    // A dependent that cannot be read adds nothing, and the others are still summed.
    for (const DependenteBem& d : m_dependentes) {
        RegBem bem{};
        if (SUCCEEDED(hrUltimo = m_interfaces.Bens()->LeBemPorPosicao(d.Posicao, &bem)))
            soma.int64 = moeda::Soma(soma.int64, bem.ValoresProprios[0].int64);
    }
    m_somaDependentes = soma;
    return soma;
}

// Finds the record a grouped line is built on and copies it to principal. The first record of the
// code with a zero high byte of Tipo wins, even after dependents: types 0x0100 and 0x0000 at
// places 4 and 5 give 5. Without a main record the first dependent stands in. An unknown code
// returns the group's size and leaves principal untouched.
std::size_t CMAPlantaBemNivel::BuscaPrincipal(const char* codigo, RegBem& principal) const
{
    std::size_t primeiro = m_bensGrupo.size();
    for (std::size_t j = 0; j < m_bensGrupo.size(); ++j) {
        if (std::strncmp(m_bensGrupo[j].CodBem, codigo, sizeof m_bensGrupo[j].CodBem) != 0)
            continue;
        if ((m_bensGrupo[j].Tipo >> 8) == 0) {
            principal = m_bensGrupo[j];
            return j;
        }
        // The group's size stands for nothing found yet, so only the first dependent is
        // remembered.
        if (primeiro == m_bensGrupo.size())
            primeiro = j;
    }
    if (primeiro < m_bensGrupo.size())
        principal = m_bensGrupo[primeiro];
    return primeiro;
}

// Takes one asset of the group into the pending line. For codes A, A, B the first A opens a line,
// the second adds to it, and B prints the line of A and opens its own, which ProcessaItem prints
// later. It returns false only when the main record is missing or unreadable.
bool CMAPlantaBemNivel::PassoAgrupado(std::size_t j, std::size_t p)
{
    const RegBem& bem = m_bensGrupo[j];
    const std::string codigo(qk::FixedText(bem.CodBem));

    // 1, 2. A new code prints the pending one's line and becomes the pending code.
    bool inicio = false;
    if (!m_pendente) {
        m_pendente = true;
        m_codigoPendente = codigo;
        inicio = true;
    } else if (codigo != m_codigoPendente) {
        // m_agrupado and m_indicePrincipal still describe the finished code here. BuscaPrincipal
        // overwrites both just below, so the line must print first.
        ImprimeBem(m_agrupado, m_indicePrincipal, p);
        m_codigoPendente = codigo;
        inicio = true;
    }
    if (inicio)
        m_indicePrincipal = BuscaPrincipal(bem.CodBem, m_agrupado);

    // 3. The main record must be readable.
    RegBem principal{};
    // The range test comes first because an index equal to the group's size means that nothing was
    // found, and m_posicoes must not be read there. Only the success of the read counts; the
    // record itself is not used again.
    if (m_indicePrincipal >= m_posicoes.size() ||
        FAILED(hrUltimo = m_interfaces.Bens()->LeBemPorPosicao(m_posicoes[m_indicePrincipal], &principal)))
        return false;

    // 4. A dependent record's values go into the grouped line.
    if (m_interfaces.Grupos().lGrupo1070 && (bem.Tipo >> 8) != 0 && j != m_indicePrincipal) {
        // The condition above leaves out the record on which the line is built. When a code has
        // only dependents, the first of them is that record, and adding it to itself would double
        // its values.
        if (m_parametros.calcul == 1) {
            // The calculated values a grouped line shows, and the dependent sum at 246.
            constexpr std::size_t kCampos[] = {10, 18, 50, 58, 66, 82, 90, 98, 106, 122, 130, 138, 246};
            // The fields are reached by byte offset, and offsets such as 10 and 18 are not
            // multiples of 8. Copying through memcpy avoids reading a 64-bit value at an unaligned
            // address. The sums stay in the main asset's entry of m_valoresGrupo, so a new field
            // of the line needs its offset in kCampos.
            auto* destino = reinterpret_cast<std::uint8_t*>(&m_valoresGrupo[m_indicePrincipal]);
            const auto* origem = reinterpret_cast<const std::uint8_t*>(&m_valoresGrupo[j]);
            for (const std::size_t campo : kCampos) {
                std::int64_t a = 0;
                std::int64_t b = 0;
                std::memcpy(&a, destino + campo, sizeof a);
                std::memcpy(&b, origem + campo, sizeof b);
                a = moeda::Soma(a, b);
                std::memcpy(destino + campo, &a, sizeof a);
            }
        } else {
            // Without calculation the own values add up in m_agrupado, which is a copy, so the
            // assets in m_bensGrupo keep their own figures.
            for (std::size_t i = 0; i < 8; ++i)
                m_agrupado.ValoresProprios[i].int64 =
                    moeda::Soma(m_agrupado.ValoresProprios[i].int64, bem.ValoresProprios[i].int64);
        }
    }
    return true;
}

// ---- The hierarchy ---------------------------------------------------------------------------

HRESULT CMAPlantaBemNivel::BuscaPai(const char* codigo, DWORD* pai)
{
    *pai = 0;
    // The length is bounded by the size of the field, since a code that fills it may have no
    // closing zero. The parent was set to 0 beforehand, the value that callers take as having
    // none.
    const qk::Bstr texto(std::string_view(codigo, strnlen(codigo, sizeof ItemPlantaLocal::Codigo)));
    return m_modo == MODO_PLANTA ? m_interfaces.Plantas()->BuscaPai(texto, pai)
                                 : m_interfaces.Locais()->BuscaPai(texto, pai);
}

// The mode picks the server, as in BuscaPai. Both must choose alike, because MontaNiveis passes
// the id found by one to the other.
HRESULT CMAPlantaBemNivel::LeItem(DWORD id, ItemPlantaLocal* item)
{
    return m_modo == MODO_PLANTA ? m_interfaces.Plantas()->LePlanta(id, item)
                                 : m_interfaces.Locais()->LeLocal(id, item);
}

// Builds the entry that the level stack keeps for an item or an ancestor. MontaNiveis passes 'A'
// for the item itself and 'T' for the levels above it.
NoNivelPlanta CMAPlantaBemNivel::No(const ItemPlantaLocal& item, const RegRequerente& requerente, char tipo) const
{
    NoNivelPlanta no;
    no.Numero = item.Numero;
    niveis::CopiaCampo(no.Codigo, item.CodigoProprio, sizeof item.CodigoProprio);
    niveis::CopiaCampo(no.Classificacao, item.Codigo, sizeof item.Codigo);
    no.Tipo = tipo;
    niveis::CopiaCampo(no.Descricao, item.Descricao, sizeof item.Descricao);
    niveis::CopiaCampo(no.TextoPessoa1, requerente.Var1353, sizeof requerente.Var1353);
    // Var1357 feeds the second text and Var1354 the third, so the fields do not follow their
    // numbers.
    niveis::CopiaCampo(no.TextoPessoa2, requerente.Var1357, sizeof requerente.Var1357);
    niveis::CopiaCampo(no.TextoPessoa3, requerente.Var1354, sizeof requerente.Var1354);
    no.Valor = item.IdLocalizacao;
    no.Chave = static_cast<std::int32_t>(item.Id);
    return no;
}

// Brings the level stack in line with the item: it closes the levels that do not lead to it,
// accumulates the item, stacks its ancestors and prints the headers. It relies on nUltimoPai left
// by the item before.
void CMAPlantaBemNivel::MontaNiveis(std::size_t p)
{
    CFilaNiveisPlanta& fila = m_filaNiveisPlanta;
    const ItemPlantaLocal& item = m_interfaces.TabelaPlantasLocais()[p];
    const auto requerentes = m_interfaces.TabelaRequerentes();
    // The table of requesters runs parallel to the items, so the same index serves both. An item
    // beyond its end gets a blank record.
    const RegRequerente requerente = p < requerentes.size() ? requerentes[p] : RegRequerente{};
    const std::string codigo(qk::FixedText(item.Codigo));

    // 1. Another parent: levels close down to an ancestor of the item.
    if (fila.nUltimoPai > 0) {
        DWORD pai = 0;
        hrUltimo = BuscaPai(item.Codigo, &pai);
        if (static_cast<WORD>(pai) != static_cast<WORD>(fila.nUltimoPai)) {
            // At least one level closes before the first test. Closing then goes on until the top
            // level's code is a prefix of the item's: for item 0102 a top of 03 is closed and a
            // top of 01 stops the loop.
            for (;;) {
                FechaNivel();
                if (fila.Quantidade() == 0) {
                    // With no ancestor left the stack starts afresh and lInsercaoOrdenada is 0.
                    // When a common ancestor remains it is 1, so the flag tells whether the new
                    // levels join an existing branch.
                    fila.Esvazia();
                    fila.lInsercaoOrdenada = 0;
                    break;
                }
                const std::string_view topo(qk::FixedText(fila.Topo()->Classificacao));
                if (codigo.compare(0, topo.size(), topo) == 0) {
                    fila.lInsercaoOrdenada = 1;
                    break;
                }
            }
        }
    }

    // 2, 3.
    fila.Acumula(No(item, requerente, 'A'));
    DWORD pai = 0;
    hrUltimo = BuscaPai(item.Codigo, &pai);
    // Kept for the next item, which compares its own parent with this one to decide whether levels
    // have to close.
    fila.nUltimoPai = static_cast<std::int32_t>(pai);

    // 4. The ancestors, up to a root, a self-parent or an id seen before.
    if (pai != 0) {
        fila.nNivelLimite = m_parametros.Nivel;
        // The item and its parent count as seen from the start. If item 5 has parent 3 and 3 names
        // 5 as its parent, 3 is stacked once and the walk ends instead of going round for ever.
        std::set<DWORD> vistos{item.Id, pai};
        DWORD atual = pai;
        for (;;) {
            ItemPlantaLocal ancestral{};
            hrUltimo = LeItem(atual, &ancestral);
            RegRequerente seu{};
            hrUltimo = m_interfaces.ServidorRequerentes()->LeRequerente(ancestral.IdRequerente, &seu);
            // Ancestors are stacked from the nearest one up: for item 9 under 4 under 1, first 4
            // and then 1. The last one is stacked before the test below, so the root is included.
            fila.Empilha(No(ancestral, seu, 'T'));
            DWORD proximo = 0;
            hrUltimo = BuscaPai(ancestral.Codigo, &proximo);
            if (proximo == 0 || proximo == ancestral.Id || !vistos.insert(proximo).second)
                break;
            atual = proximo;
        }
    }

    // 5.
    fila.ImprimeCabecalhos(m_impressao, Contexto(), FAIXA_CABECALHO);
}
