/*
 * Prints an asset listing by accounting or managerial account, with asset lines, their
 * transactions in the period, break subtotals, movement totals and level totals. A run first goes
 * through PreparaExecucao, which connects the servers, sets filter and order and loads the assets;
 * the list then walks the account table, and TerminaExecucao empties the level stack and closes.
 * CarregaBensDaConta fills arrays for one account at a time, and the steps for its assets share
 * one index into them. Contabil() picks the variant throughout: after a failed read the accounting
 * run often reports and goes on where the managerial one ends.
 */
#include "ZTCPGeradorS/reports/niveis/MAPPlanoBemNivel.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/LayoutADR.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/niveis/ComumPlanoBemNivel.h"
#include "ZTCPGeradorS/reports/niveis/NiveisPlano.h"
#include "ZTCPGeradorS/reports/RelatorioIndisponivel.h"
#include "ZTCPGeradorS/reports/VocabularioBens.h"
#include "framework/Arredonda.h"
#include "framework/DiaMesAno.h"
#include "framework/TextoRelatorio.h"
#include "platform/com/TaskMemory.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

using planobem::GravaMoedaMAPPlanoBemNivel;
using planobem::kBitTaxasProprias;
using planobem::kBitTransferido;
using planobem::kFonteMAPPlanoBemNivel;
using planobem::kTextoContaPatrimonial;
using planobem::MoedaMAPPlanoBemNivel;
using planobem::Natureza;
using servidores::Servidor;

// The data layer's servers, in the order the runs connect them; a run ends at the first that
// fails. The transactions' summaries start between the two tables.
constexpr CInterfaces::Conexao kConexoesMAPPlanoBemNivel[] = {
    CInterfaces::Conexao::Historico,  CInterfaces::Conexao::PlanoContabil, CInterfaces::Conexao::PlanoGerencial,
    CInterfaces::Conexao::Filial,     CInterfaces::Conexao::Permissoes,    CInterfaces::Conexao::Plantas,
    CInterfaces::Conexao::Locais,     CInterfaces::Conexao::PlanoPatrimonial, CInterfaces::Conexao::Bens,
    CInterfaces::Conexao::Especie,    CInterfaces::Conexao::Calculos,      CInterfaces::Conexao::Transacoes,
};
// Connected after the whole first table has succeeded and, in the plain accounting run, after
// PreparaResumos. A failure here ends the preparation just as one in the first table does.
constexpr CInterfaces::Conexao kConexoesFinaisMAPPlanoBemNivel[] = {
    CInterfaces::Conexao::Fornecedor, CInterfaces::Conexao::Requerentes, CInterfaces::Conexao::CarregaFiliais};

// The report's own server: the properties server, created with the data layer's (not in the
// grouped runs), opened before or after its read, released at the end of the run.
constexpr servidores::Passo kCriacaoMAPPlanoBemNivel[] = {servidores::Cria(Servidor::Propriedades)};
constexpr servidores::Passo kAberturaMAPPlanoBemNivel[] = {servidores::Abre(Servidor::Propriedades).Guarda()};
// Executed by the normal end of a run and again by the destructor, so a run that left early
// through a failed step still gives the properties server back when the object goes.
constexpr servidores::Passo kLiberacaoMAPPlanoBemNivel[] = {servidores::Libera(Servidor::Propriedades)};

}   // namespace

CMAPPlanoBemNivel::CMAPPlanoBemNivel() = default;

// Many failure returns of the list leave without passing through TerminaExecucao, so whatever a
// run still holds at that point is given back here: the arrays, the loader, the data layer's
// connections and the rates object.
CMAPPlanoBemNivel::~CMAPPlanoBemNivel()
{
    m_registrosLista.clear();
    // The loader was connected with the addresses of the data layer's Pesquisa() block and of
    // m_filtroBens, so it is destroyed before m_interfaces is shut down.
    m_pCargaBens.reset();
    m_idsBens.clear();
    m_valoresCalculados.clear();
    m_bensDaConta.clear();
    m_interfaces.Finaliza();
    m_txEspecial.Libera();
    m_pSpedPisCofins.reset();
    m_pListaMovimentos.reset();
    m_servidores.Executa(kLiberacaoMAPPlanoBemNivel);
}

// ---- The runs -------------------------------------------------------------------------------

std::int32_t CMAPPlanoBemNivel::ImprimeContabil()
{
    // Sets no mode of its own: the shared body asks Contabil() at each fork, so the object must
    // already be in accounting mode when this is called. The managerial entry has the same body
    // and the opposite need.
    return ImprimeLista();
}

std::int32_t CMAPPlanoBemNivel::ImprimeContabilAgrupado()
{
    return ImprimeAgrupado();
}

std::int32_t CMAPPlanoBemNivel::ImprimeGerencial()
{
    return ImprimeLista();
}

std::int32_t CMAPPlanoBemNivel::ImprimeGerencialAgrupado()
{
    return ImprimeAgrupado();
}

// ---- Set-up ---------------------------------------------------------------------------------

void CMAPPlanoBemNivel::Reporta(std::int16_t numero, const char* texto, int linha, const RegBem* bem)
{
    // Without an explicit asset the message names m_bemAtual, which the list sets for each asset
    // before the checks that report; at a closing break it is the last asset walked. The text is a
    // printf format and must take a string and then an unsigned, in that order.
    const RegBem& atual = bem ? *bem : m_bemAtual;
    nErroRelatorio = numero;
    std::memset(m_sErro, 0, sizeof m_sErro);
    std::snprintf(m_sErro, sizeof m_sErro, texto, qk::FixedString(atual.CodBem).c_str(), static_cast<unsigned>(atual.Adicao));
    // The current hrUltimo is logged with the message, so a caller has to report right after the
    // failing call, or put the failing result back into hrUltimo first, as ImprimeQuebra does for
    // a species.
    m_impressao.GravaErro(numero, hrUltimo, m_sErro, linha, kFonteMAPPlanoBemNivel);
}

bool CMAPPlanoBemNivel::ConectaPropriedades()
{
    return m_servidores.Executa(kCriacaoMAPPlanoBemNivel);
}

// A null list selects nothing. The list therefore calls this only when m_nPosicoesEspecies is not
// zero; an empty selection there means no species filter at all.
bool CMAPPlanoBemNivel::EspecieSelecionada(WORD codigo) const
{
    if (!m_pPosicoesEspecies)
        return false;
    for (std::uint32_t i = 0; i < m_nPosicoesEspecies; ++i)
        if (m_pPosicoesEspecies[i].nPosicao == codigo)
            return true;
    return false;
}

void CMAPPlanoBemNivel::PreparaConsulta()
{
    // No selected positions means the whole chart is loaded. This runs after PreparaExecucao has
    // handed over the selected ids and settled m_nPosicoes, and before the loader is created,
    // because the loader receives the account ids, the filter words and the load order prepared
    // here.
    m_interfaces.MarcaGruposDeCampos();
    if (Contabil()) {
        if (m_nPosicoes == 0)
            m_interfaces.CarregaContasCP();
        else
            m_interfaces.CarregaContasCPSelecionadas(m_nPosicoes);
    } else {
        if (m_nPosicoes == 0)
            m_interfaces.CarregaGerenciais();
        else
            m_interfaces.CarregaGerenciaisSelecionados(m_nPosicoes);
    }

    // The asset server's filter: the value bases asked for (bits 28 to 31), special
    // correction (32), debit and credit assets (33, 34, always), active assets only (38);
    // the corporate value in bit 0 of the second word.
    std::uint64_t filtro = 0;
    // With valori and lautec set and the other switches off, bits 28 and 30 join the constant bits
    // 33 and 34, and the first word becomes 0x650000000.
    if (m_parametros.valori)
        filtro |= std::uint64_t{1} << 28;
    if (m_parametros.adicao)
        filtro |= std::uint64_t{1} << 29;
    if (m_parametros.lautec)
        filtro |= std::uint64_t{1} << 30;
    if (m_parametros.decret)
        filtro |= std::uint64_t{1} << 31;
    if (m_parametros.coresp)
        filtro |= std::uint64_t{1} << 32;
    filtro |= std::uint64_t{1} << 33;
    filtro |= std::uint64_t{1} << 34;
    if (m_parametros.BensAtivos != 0)
        filtro |= std::uint64_t{1} << 38;
    // Two 64-bit words that must have exactly the size of RegFiltroBens, since they are copied
    // over it byte by byte. They stay in a member because CriaCargaBens passes the same words to
    // the loader, so server and loader get one filter.
    m_filtroBens = {filtro, m_parametros.vlrsoc ? std::uint64_t{1} : 0};
    RegFiltroBens registro{};
    static_assert(sizeof registro == sizeof m_filtroBens);
    std::memcpy(&registro, m_filtroBens.data(), sizeof registro);
    if (IBens* bens = m_interfaces.Bens())
        hrUltimo = bens->DefineFiltro(&registro);

    m_ordemCarga = ORDEM_CHAVES_USUARIO;

    // The twelve sort keys, the word of trans_saida and trans_entrada, Nivel, then 0.
    static_assert(offsetof(DCP_REL_PARAMETROS, Nivel) - offsetof(DCP_REL_PARAMETROS, mParam_Sort) == 13 * 2);
    // The copy runs across neighbouring members of the parameter block: 14 words are 28 bytes, so
    // Nivel, 26 bytes after mParam_Sort, lands in m_ordem[13]. The assert holds that distance;
    // moving a field between the two would shift the keys.
    m_ordem = {};
    std::memcpy(m_ordem.data(), &m_parametros.mParam_Sort, 14 * sizeof(WORD));
    BlocoOrdemBens ordem{};
    std::copy(m_ordem.begin(), m_ordem.end(), ordem.Chaves);
    if (IBens* bens = m_interfaces.Bens())
        hrUltimo = bens->DefineOrdem(ordem);
}

// The outcome travels through *erro, which PreparaExecucao tests; the returned bool is true in
// each case. The properties must have been read before where the run uses them, because their
// reference month is the last choice for the calculation month.
bool CMAPPlanoBemNivel::CriaCargaBens(int* erro)
{
    *erro = 0;
    m_pCargaBens = std::make_unique<CCargaBens>();
    // Set before Conecta, which is given the address of this same block.
    m_interfaces.Pesquisa().CHAVE_SORT = m_ordemCarga;
    const DEF_PARAMETROS_DIALOGO& dialogo = Contexto().rParametros;
    const std::string empresa = qk::FixedString(dialogo.sEmpresa);
    m_pCargaBens->Conecta(erro, empresa.c_str(), dialogo.hUsuario, dialogo.nSecao, m_parametros,
                          &m_interfaces.Pesquisa(), m_filtroBens.data());

    // The month: DT_CALCULO, else datfimt's (a month number as sent, or a day's month),
    // else the properties' reference month.
    WORD mes = m_parametros.DT_CALCULO;
    // A value up to 9999 is taken as a month number and used unchanged, so 1213 stays 1213; 40000
    // is a day and goes through DmaParaMa. If the result is still 0, the next test falls back to
    // the properties.
    if (mes == 0 && m_parametros.datfimt != 0)
        mes = m_parametros.datfimt <= 9999 ? m_parametros.datfimt : DmaParaMa(m_parametros.datfimt);
    if (mes == 0)
        mes = m_propriedades.MesReferencia;
    m_pCargaBens->SetDataCalculo(mes);
    // The reverse of filter bit 38: option 0 when the user asked for active assets alone, option 1
    // otherwise.
    m_pCargaBens->SetOpcao(m_parametros.BensAtivos == 0 ? 1 : 0);

    // One vector is refilled for each id list. The kinds 1 for accounting and 3 for managerial
    // accounts are the numbers CarregaBensDaConta later asks the loader by, so both places must
    // agree. An empty list is not sent at all.
    std::vector<DWORD> ids;
    for (const ItemConta& conta : m_interfaces.TabelaContas())
        ids.push_back(conta.PosicaoCP);
    if (!ids.empty())
        m_pCargaBens->SetPonteiros(1, static_cast<DWORD>(ids.size()), ids.data());
    ids.clear();
    for (const ItemConta& conta : m_interfaces.TabelaGerenciais())
        ids.push_back(conta.Id);
    if (!ids.empty())
        m_pCargaBens->SetPonteiros(3, static_cast<DWORD>(ids.size()), ids.data());
    if (m_pPosicoesEspecies && m_nPosicoesEspecies != 0) {
        ids.assign(m_nPosicoesEspecies, 0);
        for (std::uint32_t i = 0; i < m_nPosicoesEspecies; ++i)
            ids[i] = m_pPosicoesEspecies[i].nPosicao;
        m_pCargaBens->SetPonteiros(6, static_cast<DWORD>(ids.size()), ids.data());
    }
    return true;
}

CMAPPlanoBemNivel::Preparo CMAPPlanoBemNivel::PreparaExecucao(bool agrupado)
{
    // Answers how the run goes on: Falhou ends it, PisCofins turns it into the credit listing, and
    // Bens means the assets are loaded. The PisCofins answer comes before the loader is created,
    // so that path must not count on m_pCargaBens.
    const bool contabil = Contabil();
    CInterfaces& d = m_interfaces;
    d.SetParametros(m_parametros);
    d.Pesquisa() = m_pesquisa;
    d.SetDataCalculo(m_dataCalculo);

    // 1. The data layer's servers.
    if (!d.Conecta(kConexoesMAPPlanoBemNivel))
        return Preparo::Falhou;
    // Started in the plain accounting run alone; its counterpart is EncerraResumos in
    // TerminaExecucao.
    if (!agrupado && contabil && d.Transacoes())
        d.Transacoes()->PreparaResumos();
    // The grouped runs show the requesters of the locations too: they connect that server as
    // well, but have no use for the properties.
    if (!d.Conecta(kConexoesFinaisMAPPlanoBemNivel) || (!agrupado && !ConectaPropriedades()))
        return Preparo::Falhou;

    // 2. The positions are the data layer's selection.
    m_idsSelecionados.clear();
    if (m_pPosicoes)
        for (std::uint32_t i = 0; i < m_nPosicoes; ++i)
            m_idsSelecionados.push_back(m_pPosicoes[i].nPosicao);
    if (contabil)
        d.SetContasCPSelecionadas(m_idsSelecionados.data(), m_idsSelecionados.size());
    else
        d.SetGerenciaisSelecionados(m_idsSelecionados.data(), m_idsSelecionados.size());
    // Happens when m_pPosicoes is null but the count is not zero: the id list is empty, the count
    // drops to 0 and PreparaConsulta loads the whole chart. Without this it would ask for a
    // selection that has no ids.
    if (m_idsSelecionados.size() < m_nPosicoes)
        m_nPosicoes = static_cast<std::uint32_t>(m_idsSelecionados.size());

    // 3. The captions of bands 1 and 2 head each page.
    DEF_CONTEXTO_RELATORIO contexto = Contexto();
    // Changed in a local copy. The calls that later take Contexto() itself, such as those printing
    // level headers and totals, do not see this number.
    contexto.nFaixasTitulo = 2;
    d.SetContexto(contexto);
    m_impressao.SetContexto(contexto);
    if (!m_impressao.Inicia(true))
        return Preparo::Falhou;
    d.SetImpressao(&m_impressao);

    // 4.
    PreparaConsulta();

    // 5. The readings of the asset chart and of the assets: the plain accounting run wants 0
    // exactly, the others any success.
    const bool exato = contabil && !agrupado;
    // The two tests differ on success codes other than S_OK. S_FALSE, for example, passes FAILED,
    // so the managerial and grouped runs go on with it, while the plain accounting run ends.
    const HRESULT leitura = d.PlanoPatrimonial()->AbreLeitura();
    hrUltimo = leitura;
    if (exato ? leitura != S_OK : FAILED(leitura))
        return Preparo::Falhou;
    const HRESULT selecao = d.Bens()->IniciaSelecao();
    hrUltimo = selecao;
    if (exato ? selecao != S_OK : FAILED(selecao))
        return Preparo::Falhou;

    // 6. Properties (not in the grouped runs): the managerial run needs both calls.
    const servidores::Abertura abertura = servidores::AberturaDe(Contexto().rParametros);
    // Used in the plain runs alone, since the grouped ones did not create this server. The
    // accounting run opens it first and goes on even after a failed read; the managerial run reads
    // first and ends on failure.
    IServidorPropriedades* propriedades = m_servidores.Propriedades();
    if (!agrupado && contabil) {
        m_servidores.Executa(kAberturaMAPPlanoBemNivel, abertura);
        hrUltimo = propriedades->LePropriedades(&m_propriedades);
    } else if (!agrupado) {
        hrUltimo = propriedades->LePropriedades(&m_propriedades);
        if (FAILED(hrUltimo))
            return Preparo::Falhou;
        m_servidores.Executa(kAberturaMAPPlanoBemNivel, abertura);
        if (FAILED(hrUltimo))
            return Preparo::Falhou;
    }

    // 7. The level stack: the "*a" flags are the first and the third option byte; the
    // third makes title levels print their headers.
    m_opcoes = {m_flagsA[0], 0, m_flagsA[1]};
    m_filaNiveis.nTipoPlano = m_modo;
    // The first option byte goes in the low half and the second in the high half. As the second is
    // 0, flags {1, 1} give nOpcaoLayout1 = 1 and nOpcaoLayout2 = 1. The first byte has one more
    // effect in FechaConta, where 0 starts a new page after an account.
    m_filaNiveis.nOpcaoLayout1 = static_cast<std::int16_t>(m_opcoes[0] | (m_opcoes[1] << 8));
    m_filaNiveis.nOpcaoLayout2 = m_opcoes[2];
    m_filaNiveis.nLinhasTotal = m_impressao.UltimaLinhaFaixa(FAIXA_TOTAL_NIVEL);
    m_filaNiveis.NomeiaTotais(m_impressao);

    // The grouped runs group the records of a code: the asset server sorts by code alone.
    if (agrupado) {
        // Replaces the order PreparaConsulta set a few steps earlier, so it has to come after that
        // call. Key 1 stands alone, with zeros behind it.
        m_ordem = {};
        m_ordem[0] = 1;
        BlocoOrdemBens ordem{};
        std::copy(m_ordem.begin(), m_ordem.end(), ordem.Chaves);
        hrUltimo = d.Bens()->DefineOrdem(ordem);
    }

    // 8. Special rates: the rates object holds its servers for the run and lets them go at
    // its end. The grouped runs go on without them.
    if (!m_txEspecial.Inicializa(abertura.empresa, abertura.usuario, abertura.secao) && !agrupado)
        return Preparo::Falhou;

    // 9. The layout: variable 2130, the values, the PIS/COFINS credit bands (the grouped runs
    // use only the values).
    bool pisCofins = false;
    // Both switches change more than the printing. Variable 2130 in the layout makes the
    // accounting list drop each asset that VerificaBaixasVendas refuses, and a field from 1070 to
    // 1099 is one of the conditions for reading calculated values, without which the
    // fully-depreciated filter does not run.
    m_usaVariavel2130 = 0;
    m_usaValores = false;
    // A null field table leaves the three switches off, so the run is an ordinary listing.
    for (std::int32_t i = 0; Contexto().pCampos && i < Contexto().nCampos; ++i) {
        const DEF_CAMPO_RELATORIO& campo = Contexto().pCampos[i];
        if (campo.nCodigo == 2130 && !agrupado)
            m_usaVariavel2130 = 1;
        if (campo.nCodigo >= 1070 && campo.nCodigo <= 1099)
            m_usaValores = true;
        if (!pisCofins && !agrupado && (campo.nFaixa == FAIXA_PIS_COFINS_1 || campo.nFaixa == FAIXA_PIS_COFINS_2))
            pisCofins = true;
    }
    // One field placed in either credit band turns the whole run into the credit listing; no
    // assets are loaded for it.
    if (pisCofins)
        return Preparo::PisCofins;

    // 10. The loader.
    int erro = 0;
    CriaCargaBens(&erro);
    m_resultadoCarga = erro;
    if (erro != 0)
        return Preparo::Falhou;

    // 11. The load: its failure is the report's, with the loader's text and code.
    m_registrosLista.clear();
    DWORD quantidade = 0;
    m_pCargaBens->CarregaBens(&erro, &quantidade);
    m_resultadoCarga = erro;
    if (erro != 0) {
        char texto[CCargaBens::TAM_MENSAGEM]{};
        m_pCargaBens->GetMensagemErro(texto);
        CMemorias& memorias = Memorias();
        // The loader's text goes through "%s" so that a percent sign inside it is printed and not
        // read as a format.
        std::snprintf(memorias.sMsgErro, sizeof memorias.sMsgErro, "%s", texto);
        nErroRelatorio = static_cast<std::int16_t>(erro);
        return Preparo::Falhou;
    }
    // Zero loaded assets is no failure. The list then skips its account loop and still prints the
    // closing bands.
    m_quantidadeCarregada = quantidade;
    return Preparo::Bens;
}

// The order is the end-of-list band, the level totals still open, then the closing of the servers.
// The grouped runs leave after closing the print, without the last band and without a properties
// server to release. In an accounting run a Fecha result other than S_OK makes the answer false
// before the last band.
bool CMAPPlanoBemNivel::TerminaExecucao(bool faixa7, bool agrupado)
{
    if (faixa7)
        m_impressao.ImprimeFaixa(FAIXA_FIM_LISTA, true, false, false, 0);
    // Each call must take at least one level off the stack, since the loop has no other way to
    // end.
    while (m_filaNiveis.Quantidade() > 0)
        m_filaNiveis.ImprimeTotais(m_impressao, Contexto(), FAIXA_TOTAL_NIVEL, m_parametros.Nivel != 0);
    // Kept apart from hrUltimo because EncerraResumos overwrites that one before the result of
    // Fecha is judged.
    const HRESULT fecha = m_interfaces.Bens() ? m_interfaces.Bens()->Fecha() : S_OK;
    hrUltimo = fecha;
    if (agrupado) {
        m_idsBens.clear();
        m_valoresCalculados.clear();
        m_impressao.Finaliza();
        return true;
    }
    if (Contabil()) {
        if (m_interfaces.Transacoes())
            hrUltimo = m_interfaces.Transacoes()->EncerraResumos();
        if (fecha != S_OK)
            return false;
    }
    m_idsBens.clear();
    m_valoresCalculados.clear();
    m_impressao.ImprimeFaixa(FAIXA_FIM, true, false, false, 0);
    m_impressao.Finaliza();
    m_servidores.Executa(kLiberacaoMAPPlanoBemNivel);
    return true;
}

DWORD CMAPPlanoBemNivel::CarregaBensDaConta(BYTE tipo, std::int32_t indice)
{
    // Fills the working arrays of one account and returns how many assets to walk. 0 covers a bad
    // index, no loader, no assets, a failed fetch and a filter that kept none, and the list skips
    // the account in each case. After the filter m_registrosLista is still complete while the
    // other arrays are shorter, so indexes into it no longer match theirs.
    m_idsBens.clear();
    // The type picks the table while Contabil() picks the key field, PosicaoCP or Id. Callers must
    // pass 1 in the accounting run and 3 in the managerial one so that table and key belong
    // together.
    const auto tabela = tipo == 1 ? m_interfaces.TabelaContas() : m_interfaces.TabelaGerenciais();
    if (indice < 0 || static_cast<std::size_t>(indice) >= tabela.size() || !m_pCargaBens)
        return 0;
    const ItemConta& conta = tabela[static_cast<std::size_t>(indice)];
    m_idContaAtual = Contabil() ? conta.PosicaoCP : conta.Id;

    DWORD n = m_pCargaBens->ContaPorChave(tipo, m_idContaAtual);
    m_registrosLista.clear();
    if (n == 0)
        return 0;
    // The account's arrays take the largest account's size when they first grow: grown account
    // by account, each larger account would leave the last blocks behind, kept for the next
    // request on top of what this one holds.
    if (n > m_registrosLista.capacity()) {
        // With accounts of 10, 400 and 50 assets, the first finds capacity 0, the scan raises 10
        // to 400, and the two later accounts fit without growing.
        std::size_t maior = n;
        for (const ItemConta& outra : tabela) {
            const DWORD chave = Contabil() ? outra.PosicaoCP : outra.Id;
            maior = std::max<std::size_t>(maior, m_pCargaBens->ContaPorChave(tipo, chave));
        }
        m_registrosLista.reserve(maior);
        m_bensDaConta.reserve(maior);
        if (m_parametros.calcul == 1 && m_usaValores && m_interfaces.Calculos())
            m_valoresCalculados.reserve(maior);
    }
    m_registrosLista.assign(n, RegBemCompleto{});
    if (!m_pCargaBens->BuscaPorChave(tipo, m_idContaAtual, static_cast<int>(n), m_registrosLista.data()))
        return 0;

    IBens* bens = m_interfaces.Bens();
    // The first account of the object passes 1 and the later ones 0, by the flag set right after.
    hrUltimo = bens->Prepara(m_servidorBensIniciado ? 0 : 1);
    m_servidorBensIniciado = 1;

    m_idsBens.resize(n);
    m_bensDaConta.assign(n, RegBem{});
    for (DWORD i = 0; i < n; ++i) {
        // The asset's id is the first four bytes of the loaded record; ChavesDoPrimeiroBem reads
        // it in the same way. Both depend on that layout.
        std::memcpy(&m_idsBens[i], &m_registrosLista[i], sizeof(DWORD));
        // An asset whose record the server did not build is listed from a zeroed one.
        m_pCargaBens->VerificaCiap(m_registrosLista[i], &m_bensDaConta[i]);
    }

    // Fully-depreciated filter: the calculated values of the account's assets are read only
    // for it, and kept for the values. The list records stay as filed: the break keys come
    // from the first of them.
    m_valoresCalculados.clear();
    if (m_parametros.calcul == 1 && m_usaValores && m_interfaces.Calculos()) {
        m_valoresCalculados.assign(n, RegValoresCalculados{});
        const WORD mes = m_parametros.DT_CALCULO;
        // front() and back() need at least one id, which the earlier return on n == 0 guarantees.
        hrUltimo = m_interfaces.Calculos()->LeValoresLista(n, &mes, m_valoresCalculados.data(), 4, m_idsBens.data(),
                                                            m_idsBens.front(), m_idsBens.back());
        if (m_parametros.bensdrep == 1) {
            DWORD mantidos = 0;
            for (DWORD i = 0; i < n; ++i) {
                const RegValoresCalculados& v = m_valoresCalculados[i];
                // Keeps an asset when the values at +10 and +50 add up exactly to the one at +58
                // and are above zero. Raw values 60000 and 40000 against 100000 keep it; against
                // 99999 it is dropped, and so is an asset with all three at 0.
                const std::int64_t soma = moeda::Soma(MoedaMAPPlanoBemNivel(&v, 10), MoedaMAPPlanoBemNivel(&v, 50));
                if (soma > 0 && soma == MoedaMAPPlanoBemNivel(&v, 58)) {
                    // Packs the kept entries to the front in place. mantidos cannot pass i, so no
                    // entry is overwritten before it has been read. Ids and values must move
                    // together because they share their index.
                    m_valoresCalculados[mantidos] = v;
                    m_idsBens[mantidos] = m_idsBens[i];
                    ++mantidos;
                }
            }
            m_valoresCalculados.resize(mantidos);
            m_idsBens.resize(mantidos);
            // The kept assets are read again by id, so that m_bensDaConta lines up with the packed
            // ids. If none was kept, n becomes 0 and the account prints no header or totals.
            m_bensDaConta.assign(mantidos, RegBem{});
            for (DWORD i = 0; i < mantidos; ++i)
                hrUltimo = bens->LeBemPorPosicao(m_idsBens[i], &m_bensDaConta[i]);
            n = mantidos;
        }
    }
    return n;
}

// ---- Level feeds ----------------------------------------------------------------------------

void CMAPPlanoBemNivel::FechaNiveis(const ItemConta& conta)
{
    planobem::FechaNiveis(m_filaNiveis, m_impressao, Contexto(), m_parametros.Nivel != 0, conta);
}

void CMAPPlanoBemNivel::EmpilhaTitulos(const ItemConta& conta, IPlanoQK* plano, float taxa, std::int16_t erro,
                                       const char* texto)
{
    // The callback logs the same source line for both charts; the error number, 327 for accounting
    // and 326 for managerial titles, tells them apart.
    planobem::EmpilhaTitulos(m_filaNiveis, conta.IdTitulo, taxa, m_parametros.Nivel, plano,
                             [&] { Reporta(erro, texto, __LINE__); });
}

void CMAPPlanoBemNivel::EmpilhaContaContabil(std::int32_t indice, float taxa)
{
    // The order matters: levels the new account ends are closed first, then the account and its
    // titles are stacked, and the headers print last, once the report memory holds the parallel
    // account. An index outside the table changes nothing.
    const auto tabela = m_interfaces.TabelaContas();
    if (indice < 0 || static_cast<std::size_t>(indice) >= tabela.size())
        return;
    const ItemConta& conta = tabela[static_cast<std::size_t>(indice)];
    FechaNiveis(conta);

    planobem::AbreConta(m_filaNiveis, conta, taxa);

    RegContaParalela paralela{};
    IPlanoQK* plano = m_interfaces.PlanoContabil();
    hrUltimo = plano ? plano->LeContaParalela(conta.Id, &paralela) : E_POINTER;
    // The record starts zeroed, so without a plan server the headers show an empty parallel
    // account and not the one of the account before.
    Memorias().SetContaParalela(&paralela);

    EmpilhaTitulos(conta, plano, taxa, 327, "Conta QK Titulo não encontrado ! ->CodBem: %s Adicao: %u .");
    m_filaNiveis.ImprimeCabecalhos(m_impressao, Contexto(), FAIXA_CABECALHO);
}

void CMAPPlanoBemNivel::EmpilhaContaGerencial(std::int32_t indice)
{
    const auto tabela = m_interfaces.TabelaGerenciais();
    if (indice < 0 || static_cast<std::size_t>(indice) >= tabela.size())
        return;
    const ItemConta& conta = tabela[static_cast<std::size_t>(indice)];
    FechaNiveis(conta);

    planobem::AbreConta(m_filaNiveis, conta, 0.0f);

    IPlanoQK* plano = m_interfaces.PlanoGerencial();
    // Called before and after the titles are stacked, so that whatever the title walk does, the
    // headers print with the account's own parallel record. It refills the member that
    // AbreNiveisDaConta had filled from the first asset.
    const auto paralela = [&] {
        hrUltimo = plano ? plano->LeContaParalela(conta.Id, &m_paralelaGerencial) : E_POINTER;
        Memorias().SetDescricaoParalelaGerencial(&m_paralelaGerencial);
    };
    paralela();
    EmpilhaTitulos(conta, plano, 0.0f, 326, "Gerencial Titulo não encontrado ! ->CodBem: %s Adicao: %u .");
    paralela();
    m_filaNiveis.ImprimeCabecalhos(m_impressao, Contexto(), FAIXA_CABECALHO);
}

// ---- The transactions of an asset -----------------------------------------------------------

namespace {

// Frees a summary array that the loader handed over in task memory.
struct LiberaTarefaMAPPlanoBemNivel {
    // The array is task memory, so it must go back through CoTaskMemFree and not through delete.
    void operator()(RegTransacaoCompleto* p) const { CoTaskMemFree(p); }
};

using planobem::kMontantesTransacao;
// SomaTransacao addresses both amounts by the raw offsets 324 and 364, so a change in the record
// layout has to stop the build here.
static_assert(offsetof(RegTransacao, Montantes) == 324 && offsetof(RegTransacao, Valores) == 364);

using planobem::kRotulosMovimento;

// The transfer texts, by the first flag bit set: "Entrada" when the asset's field equals the
// transaction's destination.
struct TextoTransferenciaMAPPlanoBemNivel {
    DWORD bit;
    const char* entrada;
    const char* saida;
};
// The row order must match the entradas array in TextoTransferencia: managerial account, asset
// account, location, plant, branch. It is also the precedence: a transaction with 0x400 and
// 0x10000 set gets the managerial text.
constexpr TextoTransferenciaMAPPlanoBemNivel kTransferenciasMAPPlanoBemNivel[] = {
    {0x400, "Entrada Transf. Gerencial", "Saída Transf. Gerencial"},
    {0x200, "Entrada Transf. Conta", "Saída Transf. Conta"},
    {0x40000, "Entrada Transf. Local", "Saída Transf. Local"},
    {0x20000, "Entrada Transf. Planta", "Saída Transf. Planta"},
    {0x10000, "Entrada Transf. Filial", "Saída Transf. Filial"},
};

}   // namespace

const char* CMAPPlanoBemNivel::TextoTransferencia(const RegBem& bem, const RegTransacao& t, const char* texto)
{
    // Loads both sides of a transfer into the report memory and picks its text. A side that cannot
    // be read is reported and shown empty, without ending the run. If none of the five flag bits
    // is set, the caller's text comes back unchanged.
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    // Each buffer is cleared before its read: a failed read shows an empty record.
    // The asset-chart account of a side, then its accounting account.
    const auto contaDoLado = [&](DWORD id, std::int16_t erro, const char* mensagem) {
        RegContaPatrimonial patrimonial{};
        hrUltimo = d.PlanoPatrimonial() ? d.PlanoPatrimonial()->LeConta(id, &patrimonial) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(erro, mensagem, __LINE__);
        // After a failed first read the account id looked up here is 0, from the zeroed record.
        // hrUltimo leaves the lambda as the result of this second read, and that is what the check
        // after the destination account tests.
        RegContaPlano conta{};
        hrUltimo = d.PlanoContabil() ? d.PlanoContabil()->LeConta(patrimonial.IdContaContabil, &conta)
                                     : E_POINTER;
        return conta;
    };
    const RegContaPlano origem = contaDoLado(
        t.ContaPatrimonialOrigem, 315,
        "Transação - Conta da Adm Plano Patrimonial não encontrado ! ->CodBem: %s Adicao: %u .");
    memorias.SetContaOrigem(&origem);
    const RegContaPlano destino = contaDoLado(
        t.ContaPatrimonialDestino, 316,
        "Transação - Conta Destino Adm Plano Patrimonial não encontrado ! ->CodBem: %s Adicao: %u .");
    // The destination's accounting account reports under 315 again.
    if (FAILED(hrUltimo))
        Reporta(315, "Conta do Plano QK não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
    memorias.SetContaDestino(&destino);
    const auto gerencial = [&](DWORD id, std::int16_t erro, const char* mensagem) {
        RegContaPlano conta{};
        hrUltimo = d.PlanoGerencial() ? d.PlanoGerencial()->LeConta(id, &conta) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(erro, mensagem, __LINE__);
        return conta;
    };
    const RegContaPlano gerencialOrigem = gerencial(
        t.ContaGerencialOrigem, 318, "Transação - Gerencial não encontrado ! ->CodBem: %s Adicao: %u .");
    memorias.SetGerencialOrigem(&gerencialOrigem);
    const RegContaPlano gerencialDestino = gerencial(
        t.ContaGerencialDestino, 319, "Transação - Gerencial Destino não encontrado ! ->CodBem: %s Adicao: %u .");
    memorias.SetGerencialDestino(&gerencialDestino);
    const auto planta = [&](WORD numero, std::int16_t erro, const char* mensagem) {
        ItemPlantaLocal item{};
        hrUltimo = d.Plantas() ? d.Plantas()->LePlanta(numero, &item) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(erro, mensagem, __LINE__);
        return item;
    };
    const ItemPlantaLocal plantaOrigem =
        planta(t.PlantaOrigem, 320, "Transação -Planta não encontrado ! ->CodBem: %s Adicao: %u .");
    memorias.SetPlantaOrigem(&plantaOrigem);
    const ItemPlantaLocal plantaDestino =
        planta(t.PlantaDestino, 321, "Transação - Planta Destino não encontrado ! ->CodBem: %s Adicao: %u .");
    memorias.SetPlantaDestino(&plantaDestino);
    const auto local = [&](WORD numero, std::int16_t erro, const char* mensagem) {
        ItemPlantaLocal item{};
        hrUltimo = d.Locais() ? d.Locais()->LeLocal(numero, &item) : E_POINTER;
        if (FAILED(hrUltimo))
            Reporta(erro, mensagem, __LINE__);
        return item;
    };
    const ItemPlantaLocal localOrigem =
        local(t.LocalOrigem, 322, "Transação - Local não encontrado ! ->CodBem: %s Adicao: %u .");
    memorias.SetLocalOrigem(&localOrigem);
    const ItemPlantaLocal localDestino =
        local(t.LocalDestino, 323, "Transação - Local Destino não encontrado ! ->CodBem: %s Adicao: %u .");
    memorias.SetLocalDestino(&localDestino);

    // A plant or branch transfer says "Entrada" when the asset's plant or branch is
    // the destination, as the other kinds do.
    const bool entradas[] = {
        bem.ContaGerencial == t.ContaGerencialDestino, bem.ContaPatrimonial == t.ContaPatrimonialDestino,
        bem.Local == t.LocalDestino, bem.Planta == t.PlantaDestino, bem.Filial == t.FilialDestino};
    // With 0x40000 as the first bit found, an asset whose Local equals LocalDestino gets "Entrada
    // Transf. Local", and any other gets "Saída Transf. Local". The comparison needs the stored
    // numbers, so it runs before HistoricoDaTransacao rewrites the branches.
    for (std::size_t j = 0; j < std::size(kTransferenciasMAPPlanoBemNivel); ++j)
        if (t.Atributos & kTransferenciasMAPPlanoBemNivel[j].bit) {
            texto = entradas[j] ? kTransferenciasMAPPlanoBemNivel[j].entrada : kTransferenciasMAPPlanoBemNivel[j].saida;
            break;
        }
    return texto;
}

void CMAPPlanoBemNivel::SomaTransacao(RegTransacao& t, unsigned tipo, std::int32_t sinal, DWORD idContaListada)
{
    // Changes t in place, so it runs before SetTransacao passes the record to the print. With +324
    // at 1000, +364 at 200, +404 at 300 and +420 at 50, a404 becomes 350 and the two computed
    // values 1200 and 850, before the sign is applied.
    CMemorias& memorias = Memorias();
    // Amounts: +404 takes +420 before the two computed ones.
    const std::int64_t a404 = moeda::Soma(MoedaMAPPlanoBemNivel(&t, 404), MoedaMAPPlanoBemNivel(&t, 420));
    GravaMoedaMAPPlanoBemNivel(&t, 404, a404);
    const std::int64_t base = moeda::Soma(MoedaMAPPlanoBemNivel(&t, 324), MoedaMAPPlanoBemNivel(&t, 364));
    std::int64_t v1535 = base;
    std::int64_t v1536 = moeda::Soma(base, moeda::Oposto(a404));
    const auto assina = [sinal](std::int64_t v) { return moeda::ComSinal(v, sinal); };
    v1535 = assina(v1535);
    v1536 = assina(v1536);
    for (const std::size_t posicao : kMontantesTransacao)
        GravaMoedaMAPPlanoBemNivel(&t, posicao, assina(MoedaMAPPlanoBemNivel(&t, posicao)));
    memorias.cyValoresTransacao[4].int64 = v1535;
    memorias.cyValoresTransacao[5].int64 = v1536;

    // Totals: sales, write-offs and transfers by the listed account's side.
    int indice = -1;
    // The index selects the slot in m_totaisMovimento and the caption in kRotulosMovimento, so the
    // three must stay in step. A transfer goes to slot 4 when the listed account is its origin and
    // to 5 otherwise. Kinds outside this list are printed but not totalled.
    switch (tipo) {
    case 7: indice = 0; break;
    case 8: indice = 1; break;
    case 5: indice = 2; break;
    case 6: indice = 3; break;
    case 11: {
        const DWORD origem = Contabil() ? t.ContaPatrimonialOrigem : t.ContaGerencialOrigem;
        indice = origem == idContaListada ? 4 : 5;
        break;
    }
    default: break;
    }
    if (indice >= 0) {
        m_temMovimento[static_cast<std::size_t>(indice)] = 1;
        // The amounts have already taken their sign in the loop above, so opposite signs offset
        // each other in the total.
        RegTransacao& total = m_totaisMovimento[static_cast<std::size_t>(indice)];
        for (const std::size_t posicao : kMontantesTransacao)
            GravaMoedaMAPPlanoBemNivel(&total, posicao, moeda::Soma(MoedaMAPPlanoBemNivel(&total, posicao), MoedaMAPPlanoBemNivel(&t, posicao)));
    }
}

void CMAPPlanoBemNivel::HistoricoDaTransacao(RegTransacao& t)
{
    // Works on the caller's copy, just before it is printed. With a history code the stored
    // template is expanded with the first 186 characters of the complement; with code 0 the
    // complement itself is shown and the branch numbers stay as stored.
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    // History: the expanded template and its code, and the branches shown.
    memorias.SetTexto(&AreaTrabalho::W15, "");
    if (t.Historico != 0) {
        RegHistorico historico{};
        hrUltimo = d.Historicos() ? d.Historicos()->LeHistorico(t.Historico, &historico) : E_POINTER;
        const std::string linhas = qk::FixedString(t.Complemento, 186);
        char expandido[256]{};
        ExpandeTextoRelatorio(qk::FixedString(historico.Texto).c_str(), linhas.c_str(), expandido);
        memorias.SetTexto(&AreaTrabalho::W15, expandido);
        std::memcpy(memorias.Trabalho.W13, historico.TextoCurto, sizeof memorias.Trabalho.W13);
        const auto filial = [&](WORD& numero, std::int16_t erro, const char* mensagem) {
            RegEmpresa empresa{};
            hrUltimo = d.Filial() ? d.Filial()->LeEmpresa(numero, &empresa, 1) : E_POINTER;
            if (FAILED(hrUltimo)) {
                Reporta(erro, mensagem, __LINE__);
                return;   // the number stays as stored
            }
            // Replaces the stored number by the branch's code in the record to be printed.
            // Anything that compares FilialOrigem or FilialDestino with an asset's branch has to
            // run before this.
            numero = empresa.CodigoFilial;
        };
        filial(t.FilialOrigem, 324, "Transação - Filial não encontrado ! ->CodBem: %s Adicao: %u .");
        filial(t.FilialDestino, 325, "Transação - Filial Destino não encontrado ! ->CodBem: %s Adicao: %u .");
    } else {
        memorias.SetTexto(&AreaTrabalho::W15, qk::FixedString(t.Complemento).c_str());
    }
}

void CMAPPlanoBemNivel::ImprimeTransacoes(RegBem bem, std::int32_t sinal, DWORD idContaListada, DWORD /*idContaBem*/)
{
    // Prints one band 3 line for each listed transaction of the asset. The steps for a transaction
    // have a fixed order: transfer text from the stored numbers, then signs and totals, then
    // history and branch codes, then the print. A start date of 0 means no transactions were asked
    // for.
    const DCP_REL_PARAMETROS& p = m_parametros;
    if (p.datinit == 0 || !m_pCargaBens)
        return;
    DWORD quantidade = 0;
    RegTransacaoCompleto* bruto = nullptr;
    m_pCargaBens->BuscaTransacoes(bem.IdBem, &quantidade, &bruto);
    // Takes ownership right after the call, so the array is freed on the early return below as
    // well.
    const std::unique_ptr<RegTransacaoCompleto, LiberaTarefaMAPPlanoBemNivel> resumos(bruto);
    if (quantidade == 0 || !resumos)
        return;

    CMemorias& memorias = Memorias();
    for (DWORD i = 0; i < quantidade; ++i) {
        // The summary holds the transaction's day and kinds as its record does: one of
        // another period, or of a kind not listed, is not read.
        const RegTransacaoCompleto& resumo = resumos.get()[i];
        if (resumo.Data < p.datinit || resumo.Data > p.datfimt || !vocabulario::TextoTipoListado(p, (resumo.Atributos >> 1) & 0xFF))
            continue;
        RegTransacao t{};
        m_pCargaBens->ChamaTransacoes47(&resumos.get()[i], &t);
        // The kind sits in bits 1 to 8. Attributes 0x416 shifted right by one give 0x20B, and the
        // mask leaves 11, a transfer; the bit 0x400 outside the mask then marks it as a managerial
        // one.
        const unsigned tipo = (t.Atributos >> 1) & 0xFF;
        // Date and kind are tested again on the full record, since that is the one printed and
        // totalled.
        if (t.Data < p.datinit || t.Data > p.datfimt)
            continue;
        const char* texto = vocabulario::TextoTipoListado(p, tipo);
        if (!texto)
            continue;

        if (tipo == 11)
            texto = TextoTransferencia(bem, t, texto);
        memorias.SetTexto(&AreaTrabalho::W3, texto);

        SomaTransacao(t, tipo, sinal, idContaListada);
        HistoricoDaTransacao(t);

        memorias.SetTransacao(&t);
        m_impressao.ImprimeFaixa(3, true, false, false, 0);
        // Both texts are cleared after the line so that the next band does not repeat this
        // transaction's history.
        memorias.SetTexto(&AreaTrabalho::W13, "");
        memorias.SetTexto(&AreaTrabalho::W15, "");
    }
}

bool CMAPPlanoBemNivel::VerificaBaixasVendas(DWORD idBem)
{
    // True when some transaction of any kind falls in the calculation month and the asset has at
    // least two of kinds 5 to 8 on any date. A sale this month plus an earlier write-off passes; a
    // single sale does not; two old sales plus a transfer this month pass. The count stays in the
    // report memory even when the answer is false.
    CMemorias& memorias = Memorias();
    memorias.SetValor(0.0);
    ITransacoes* transacoes = m_interfaces.Transacoes();
    if (!transacoes)
        return false;
    DWORD quantidade = 0;
    DWORD reservado = 0;
    hrUltimo = transacoes->QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (hrUltimo != S_OK || quantidade == 0)
        return false;
    std::vector<DWORD> ids(quantidade);
    hrUltimo = transacoes->LeIds(quantidade, ids.data());
    if (hrUltimo != S_OK)
        return false;
    std::vector<RegTransacao> registros(quantidade + 1);
    for (DWORD i = 0; i < quantidade; ++i) {
        hrUltimo = transacoes->LeTransacao(ids[i], &registros[i]);
        if (FAILED(hrUltimo)) {
            // A failed read may have filled part of the record. Zeroed, it has kind 0 and adds
            // nothing to the count.
            registros[i] = {};
            Reporta(365, "Erro ao buscar a transação do Bem ! ->CodBem: %s Adicao: %u .", __LINE__);
        }
    }
    bool noMes = false;
    double contagem = 0;
    for (DWORD i = 0; i < quantidade; ++i) {
        const RegTransacao& t = registros[i];
        if (DiaParaCompetencia(&t.Data) == m_parametros.DT_CALCULO)
            noMes = true;
        const unsigned tipo = (t.Atributos >> 1) & 0xFF;
        if (tipo >= 5 && tipo <= 8)
            SomaArredondado(&contagem, 1.0, 2);
    }
    memorias.SetValor(contagem);
    return noMes && contagem >= 2;
}

// ---- The listing ----------------------------------------------------------------------------

bool CMAPPlanoBemNivel::ImprimeQuebra(const ChavesQuebra& chaves, bool fechamento)
{
    const bool contabil = Contabil();
    // The callback decides whether a failed lookup ends the run, and a false answer does. That
    // happens for a location in the managerial run alone. A missing species is reported just at
    // the closing break of the accounting run. The error numbers differ by moment, for example 306
    // for a break inside the account and 310 for its closing one.
    return LinhaQuebra(m_parametros.ordem_quebra, chaves, m_extensao, false, [&](WORD tipo, HRESULT resultado) {
        if (tipo == QUEBRA_ESPECIE) {
            if (fechamento && contabil && FAILED(resultado)) {
                hrUltimo = resultado;
                Reporta(309, "Espécie não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
            }
            return true;
        }
        if (!FAILED(resultado))
            return true;
        if (contabil) {
            Reporta(fechamento ? 310 : 306, "Local não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
            return true;
        }
        Reporta(fechamento ? 355 : 353, "Local Fisico não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
        return false;
    });
}

void CMAPPlanoBemNivel::ImprimeTotalQuebra(WORD tipo, const ChaveBem& extensao, std::int16_t erroLocal)
{
    // Prints the group under the keys held so far, even when its value is zero, and goes on after
    // a failed lookup. The key is moved forward after that; done earlier, the total would carry
    // the name of the next group. The other kinds keep their keys, as each is closed by its own
    // call.
    LinhaQuebra(tipo, m_chavesGuardadas, extensao, true, [&](WORD lido, HRESULT resultado) {
        if (lido == QUEBRA_LOCAL && FAILED(resultado))
            Reporta(erroLocal, "Local Fisico não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
        return true;
    });
    switch (tipo) {
    case QUEBRA_ESPECIE: m_chavesGuardadas.especie = m_chavesNovas.especie; break;
    case QUEBRA_FILIAL: m_chavesGuardadas.filial = m_chavesNovas.filial; break;
    case QUEBRA_MES: m_chavesGuardadas.mes = m_chavesNovas.mes; break;
    case QUEBRA_LOCAL: m_chavesGuardadas.local = m_chavesNovas.local; break;
    default: break;
    }
}

bool CMAPPlanoBemNivel::LinhaQuebra(WORD tipo, const ChavesQuebra& chaves, const ChaveBem& extensao, bool sempre,
                                    const std::function<bool(WORD, HRESULT)>& falhou)
{
    // A kind outside the range prints nothing and leaves the accumulators alone, which is how a
    // listing without breaks passes through here.
    if (tipo < QUEBRA_ESPECIE || tipo > QUEBRA_LOCAL)
        return true;
    CMemorias& memorias = Memorias();

    // The group's eight own values ride in a blank asset.
    RegBem vazio{};
    static_assert(offsetof(RegBem, Var1040) == 866);
    // Accumulators 15 to 22 go to bytes 866 to 929 of the blank asset, eight bytes each, so the
    // band can print them as if they were an asset's fields. The assert holds the start of that
    // block.
    for (std::size_t i = 0; i < 8; ++i)
        std::memcpy(reinterpret_cast<unsigned char*>(&vazio) + 866 + 8 * i, &m_acumulador[15 + i], 8);
    // Suppresses the band of a species or location whose Var1041 is zero, unless the caller asked
    // for each total. Branch and month totals do not look at it and print in any case.
    const bool temValor = sempre || vazio.Var1041.int64 != 0;
    memorias.SetTexto(&AreaTrabalho::W1, qk::FixedString(extensao.CodBem).c_str());
    memorias.SetBem(&vazio);
    memorias.SetRegistro576(m_acumulador.data());

    RegContaPlano rotulo{};
    const char* texto = "";
    bool imprime = true;
    // The branch total is the one without a blank line after it. A species or location total still
    // skips a line when its band is suppressed.
    bool pula = true;
    switch (tipo) {
    case QUEBRA_ESPECIE: {
        RegEspecie especie{};
        const HRESULT hr = m_interfaces.Especie().LeEspecie(chaves.especie, &especie);
        m_interfaces.Especie().VerificaErro(kFonteMAPPlanoBemNivel, __LINE__);
        if (!falhou(tipo, hr))
            return false;
        qk::PutFixedText(rotulo.Codigo, qk::FixedString(especie.Codigo), 10);
        qk::PutFixedText(rotulo.Classificacao, qk::FixedString(especie.CodigoFormatado), 12);
        qk::PutFixedText(rotulo.Descricao, qk::FixedString(especie.Descricao), 50);
        texto = "*** Total da Espécie ";
        imprime = temValor;
        break;
    }
    case QUEBRA_FILIAL: {
        // A branch without an entry of the branch table shows its number and no name.
        const auto filiais = m_interfaces.TabelaFiliais();
        std::string numero = std::to_string(chaves.filial);
        std::string nome;
        // Branch numbers count from 1: branch 3 is entry 2 of the table. The number 0 and one past
        // the end of the table keep the plain number as their text.
        if (chaves.filial != 0 && chaves.filial <= filiais.size()) {
            const RegFilial& filial = filiais[chaves.filial - 1u];
            numero = std::to_string(filial.Codigo);
            nome = qk::FixedString(filial.Nome);
        }
        qk::PutFixedText(rotulo.Codigo, numero);
        qk::PutFixedText(rotulo.Classificacao, numero);
        qk::PutFixedText(rotulo.Descricao, nome, 40);
        texto = "*** Total da Filial ";
        pula = false;
        break;
    }
    case QUEBRA_MES: {
        char mes[16]{};
        TextoMa(&chaves.mes, mes);
        qk::PutFixedText(rotulo.Codigo, mes);
        qk::PutFixedText(rotulo.Classificacao, mes);
        qk::PutFixedText(rotulo.Descricao, mes, 20);
        texto = "*** Total do Mês ";
        break;
    }
    case QUEBRA_LOCAL: {
        ItemPlantaLocal local{};
        hrUltimo = m_interfaces.Locais() ? m_interfaces.Locais()->LeLocal(chaves.local, &local) : E_POINTER;
        const HRESULT hr = hrUltimo;
        if (!falhou(tipo, hr))
            return false;
        // A location not found shows no texts.
        if (FAILED(hr))
            local = {};
        qk::PutFixedText(rotulo.Codigo, qk::FixedString(local.CodigoProprio), 10);
        qk::PutFixedText(rotulo.Classificacao, qk::FixedString(local.Codigo), 30);
        qk::PutFixedText(rotulo.Descricao, qk::FixedString(local.Descricao), 50);
        texto = "*** Total do Local ";
        imprime = temValor;
        break;
    }
    default: break;
    }
    // Cleared whether or not the band prints, so the next group starts from zero. A lookup failure
    // that ends the run returns before this.
    m_acumulador.fill(0);
    memorias.SetConta(&rotulo);
    memorias.SetTexto(&AreaTrabalho::W4, texto);
    if (imprime)
        m_impressao.ImprimeFaixa(6, true, false, false, 0);
    if (pula)
        m_impressao.PulaLinha();
    return true;
}

void CMAPPlanoBemNivel::ImprimeMovimentos(bool qualquerHistorico)
{
    // Prints the slots SomaTransacao marked for this account and empties them, so that the next
    // account's totals start from zero. It must run once for each walked account, even if no asset
    // line was printed.
    CMemorias& memorias = Memorias();
    for (std::size_t j = 0; j < m_temMovimento.size(); ++j) {
        if (!m_temMovimento[j])
            continue;
        RegTransacao& total = m_totaisMovimento[j];
        // The narrower test reads the code as a signed 16-bit number: 40000 becomes negative and
        // is not looked up, while with qualquerHistorico any code but 0 is.
        if (qualquerHistorico ? total.Historico != 0 : static_cast<std::int16_t>(total.Historico) > 0) {
            RegHistorico historico{};
            hrUltimo = m_interfaces.Historicos() ? m_interfaces.Historicos()->LeHistorico(total.Historico, &historico)
                                                 : E_POINTER;
            char expandido[256]{};
            ExpandeTextoRelatorio(qk::FixedString(historico.Texto).c_str(), qk::FixedString(total.Complemento, 186).c_str(), expandido);
            memorias.SetTexto(&AreaTrabalho::W15, expandido);
        }
        memorias.SetTransacao(&total);
        memorias.SetTexto(&AreaTrabalho::W4, kRotulosMovimento[j]);
        m_impressao.ImprimeFaixa(4, true, false, false, 0);
        total = {};
    }
    m_temMovimento.fill(0);
}

std::int32_t CMAPPlanoBemNivel::ListaPisCofins()
{
    m_pSpedPisCofins = std::make_unique<CCPSpedPisCofins>();
    WORD codigo = 0;
    const WORD mes = m_parametros.DT_CALCULO;
    DEF_CONTEXTO_RELATORIO contexto = Contexto();
    // The lister gets the first day of the calculation month and shares this run's data layer and
    // print object, so it is destroyed before either of them is closed.
    bool feito = m_pSpedPisCofins->Inicia(&codigo, DiaDoMesEmDma(1, &mes), &m_interfaces, &m_impressao, &contexto);
    if (feito && codigo == 0)
        feito = m_pSpedPisCofins->Processa(&codigo, FAIXA_PIS_COFINS_1, FAIXA_PIS_COFINS_2);
    m_pSpedPisCofins.reset();
    // A listing that failed is no listing: the run ends false with the lister's code, after
    // closing its output.
    if (!feito || codigo != 0) {
        m_impressao.Finaliza();
        m_servidores.Executa(kLiberacaoMAPPlanoBemNivel);
        // A lister that fails without giving a code is reported as 1, because error 0 would look
        // like success.
        nErroRelatorio = static_cast<std::int16_t>(codigo != 0 ? codigo : 1);
        CMemorias& memorias = Memorias();
        std::snprintf(memorias.sMsgErro, sizeof memorias.sMsgErro, "Erro %u na listagem de créditos de PIS/COFINS.",
                      static_cast<unsigned>(nErroRelatorio));
        return 0;
    }
    // After a good listing the end-of-list band is printed in the managerial run alone.
    return TerminaExecucao(!Contabil()) ? 1 : 0;
}

// Needs a non-empty m_registrosLista, so it is called after CarregaBensDaConta has returned more
// than 0. The accounting run reads the asset afresh and fails with that read; the managerial run
// builds it from the loaded record and goes on.
bool CMAPPlanoBemNivel::ChavesDoPrimeiroBem(ChavesQuebra& chaves)
{
    // The keys of the first asset filed under the account, so that no break fires before it.
    RegBem primeiro{};
    DWORD idPrimeiro = 0;
    std::memcpy(&idPrimeiro, &m_registrosLista.front(), sizeof idPrimeiro);
    if (Contabil()) {
        hrUltimo = m_interfaces.Bens()->LeBemPorPosicao(idPrimeiro, &primeiro);
        if (FAILED(hrUltimo))
            return false;
    } else {
        m_pCargaBens->VerificaCiap(m_registrosLista.front(), &primeiro);
    }
    chaves = {primeiro.Especie, primeiro.Filial, DiaParaCompetencia(&primeiro.DataAquisicao), primeiro.Local};
    return true;
}

bool CMAPPlanoBemNivel::LeFilialDoBem(const RegBem& bem, RegEmpresa& empresa, std::string& nomeFilial)
{
    // On a failed read the accounting run reports and continues with an empty branch or name,
    // while the managerial run returns false and so ends. The caller keeps empresa between assets
    // and compares its code to decide whether a managerial asset needs a new read.
    empresa = {};
    hrUltimo = m_interfaces.Filial()->LeEmpresa(bem.Filial, &empresa, 1);
    if (FAILED(hrUltimo)) {
        if (Contabil()) {
            Reporta(300, "Filial não cadastradas ! ->CodBem: %s Adicao: %u .", __LINE__);
        } else {
            Reporta(351, "Filial não encontrado ! ->CodBem: %s Adicao: %u .", __LINE__);
            return false;
        }
    }
    Memorias().SetEmpresa(&empresa);
    qk::Bstr nome;
    hrUltimo = m_interfaces.Filial()->LeTextoFilial(bem.Filial, &nome, 1);
    if (FAILED(hrUltimo)) {
        if (Contabil()) {
            Reporta(301, "Erro ao buscar o Nome da Filial ! ->CodBem: %s Adicao: %u .", __LINE__);
        } else {
            Reporta(352, "Erro ao buscar nome da Filial não encontrado ! ->CodBem: %s Adicao: %u .",
                    __LINE__);
            return false;
        }
    }
    nomeFilial = nome.ToLatin1();
    return true;
}

void CMAPPlanoBemNivel::AbreNiveisDaConta(const RegBem& bem, std::int32_t indice)
{
    if (Contabil()) {
        RegContaPatrimonial listada{};
        hrUltimo = m_interfaces.PlanoPatrimonial()->LeConta(m_idContaAtual, &listada);
        if (FAILED(hrUltimo))
            Reporta(304, kTextoContaPatrimonial, __LINE__);
        // After a failed read the record is still zeroed, and the levels open with rate 0.
        EmpilhaContaContabil(indice, listada.Taxa1);
    } else {
        // 16021 is the server's "found" too; a missing parallel record does not
        // end the managerial run.
        hrUltimo = m_interfaces.PlanoGerencial()->LeContaParalela(bem.ContaGerencial, &m_paralelaGerencial);
        if (hrUltimo != S_OK && hrUltimo != 16021)
            Reporta(366, "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .",
                    __LINE__);
        Memorias().SetDescricaoParalelaGerencial(&m_paralelaGerencial);
        EmpilhaContaGerencial(indice);
    }
}

bool CMAPPlanoBemNivel::QuebraDoBem(ChavesQuebra& chaves, const RegBem& bem)
{
    // Held at species 4, another asset of 4 changes nothing; one of species 7 prints the total of
    // 4 and then holds 7. The key moves after the print, which still needs the old one. The list
    // calls this before computing the new asset's values, so they cannot fall into the finished
    // group. Other break kinds leave held null and cause no break.
    WORD* held = nullptr;
    WORD atual = 0;
    switch (m_parametros.ordem_quebra) {
    case QUEBRA_ESPECIE: held = &chaves.especie, atual = bem.Especie; break;
    case QUEBRA_FILIAL: held = &chaves.filial, atual = bem.Filial; break;
    case QUEBRA_MES: held = &chaves.mes, atual = DiaParaCompetencia(&bem.DataAquisicao); break;
    case QUEBRA_LOCAL: held = &chaves.local, atual = bem.Local; break;
    default: break;
    }
    if (held && *held != atual) {
        if (!ImprimeQuebra(chaves, false))
            return false;
        *held = atual;
    }
    return true;
}

bool CMAPPlanoBemNivel::FechaConta(const ChavesQuebra& chaves, bool impressa, bool ultima)
{
    // End of the account: movement totals, the closing break, the level total.
    ImprimeMovimentos();
    // Runs even for an account whose assets were all filtered out, while the level total and the
    // page break below depend on impressa, because without a listed asset no levels were opened.
    if (!ImprimeQuebra(chaves, true))
        return false;
    if (impressa) {
        m_filaNiveis.ImprimeTotais(m_impressao, Contexto(), FAIXA_TOTAL_NIVEL, 1);
        // ultima means the last place in the account table. No page is started after it, so the
        // closing bands follow on the same page.
        if (m_opcoes[0] == 0 && !ultima)
            m_impressao.NovaPagina(false, 0);
    }
    return true;
}

std::int32_t CMAPPlanoBemNivel::ImprimeLista()
{
    // A return of 0 from here or from inside the walk skips TerminaExecucao, and the destructor
    // then gives back what is still held.
    switch (PreparaExecucao()) {
    case Preparo::Falhou: return 0;
    case Preparo::PisCofins: return ListaPisCofins();
    case Preparo::Bens: break;
    }
    const bool contabil = Contabil();
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    const DCP_REL_PARAMETROS& p = m_parametros;
    const auto tabela = contabil ? d.TabelaContas() : d.TabelaGerenciais();
    const BYTE tipoChave = contabil ? 1 : 3;
    const WORD mesCalculo = p.DT_CALCULO;
    const WORD fimCalculo = DiaDoMesEmDma(31, &mesCalculo);
    std::int32_t marcaTransferencia = 999;
    RegEmpresa empresa{};
    // Stands for no branch read yet, so that the first managerial asset does not match it and
    // reads its branch.
    empresa.CodigoFilial = 9999;
    std::string nomeFilial;

    for (std::size_t k = 0; k < tabela.size() && m_quantidadeCarregada != 0; ++k) {
        const auto indice = static_cast<std::int32_t>(k);
        bool impressa = false;
        const DWORD n = CarregaBensDaConta(tipoChave, indice);
        if (n == 0)
            continue;

        ChavesQuebra chaves{};
        if (!ChavesDoPrimeiroBem(chaves))
            return 0;

        RegContaPatrimonial conta{};
        bool contaLida = false;
        std::int32_t naturezaConta = 0;
        for (DWORD i = 0; i < n && i < m_bensDaConta.size(); ++i) {
            RegBem bem = m_bensDaConta[i];
            // 1. The extension record.
            m_extensao = {};
            // The signed comparison treats 0 and ids with the top bit set as no extension:
            // 0xFFFFFFFF is -1 and is not read. A failed read ends the accounting run; the
            // managerial one goes on.
            if (static_cast<LONG>(bem.IdPrincipal) > 0) {
                hrUltimo = d.Bens()->LeChave(bem.IdPrincipal, &m_extensao);
                if (FAILED(hrUltimo) && contabil)
                    return 0;
            }
            // 2. The asset's age in months.
            memorias.nMesesBem = static_cast<WORD>(DiaParaCompetencia(&fimCalculo) - DiaParaCompetencia(&bem.DataAquisicao));
            // 3. The current asset, refreshed with its PIS/COFINS set in the accounting run.
            m_bemAtual = bem;
            // The refreshed asset is written to m_bemAtual, to its place in m_bensDaConta and to
            // bem, because later steps take different copies: messages use the first,
            // CalculaValoresBem gets the index as well as the last. Negative results end the run.
            if (contabil) {
                if (m_pCargaBens->LeBem(bem.IdBem, &m_bemAtual) < 0)
                    return 0;
                if (m_pCargaBens->MontaDadosPisCofins(p.DT_CALCULO, &m_bemAtual) < 0)
                    return 0;
                m_bensDaConta[i] = m_bemAtual;
                bem = m_bemAtual;
            }
            d.SetBem(m_bemAtual);
            // 4. Assets acquired after the calculation month.
            if (p.calcul && DiaParaCompetencia(&bem.DataAquisicao) > p.DT_CALCULO)
                continue;
            // 5. Write-offs and sales, special rates.
            if (contabil) {
                // Reset for each asset, since with m_usaVariavel2130 off VerificaBaixasVendas,
                // which resets it too, is not called.
                memorias.SetValor(0.0);
                if (m_usaVariavel2130 && !VerificaBaixasVendas(bem.IdBem))
                    continue;
                // An asset with its own rates depreciates at the one in force in the
                // calculation month: the line shows it.
                m_txEspecial.SetBem(bem);
                if (bem.Atributos & kBitTaxasProprias) {
                    // Starts from the asset's stored rate, which therefore stands if PegaTaxa
                    // writes nothing. The result goes to the three copies of the asset to keep
                    // them equal.
                    float taxa = m_bensDaConta[i].Taxa;
                    m_txEspecial.PegaTaxa(p.DT_CALCULO, &taxa, nullptr, nullptr, nullptr);
                    m_bensDaConta[i].Taxa = taxa;
                    bem.Taxa = taxa;
                    m_bemAtual.Taxa = taxa;
                }
            }
            // 6. The date kind.
            const bool aglutinado = (bem.Atributos & 0x4) != 0;
            const bool desmembrado = (bem.Atributos & 0x8) != 0;
            // Kind 5 keeps the assets with bit 0x4, kind 6 those with bit 0x8, and kind 1 in the
            // managerial run those with neither. An asset with just 0x8 is thus listed under 6,
            // dropped under 5, and dropped under 1 in the managerial run.
            if ((m_reldat == 5 && !aglutinado) || (m_reldat == 6 && !desmembrado) ||
                (!contabil && m_reldat == 1 && (aglutinado || desmembrado)))
                continue;
            // 7. The species list.
            if (!contabil && m_nPosicoesEspecies != 0 && !EspecieSelecionada(bem.Especie))
                continue;
            // 8. The branch.
            if ((contabil || bem.Filial != empresa.CodigoFilial) && !LeFilialDoBem(bem, empresa, nomeFilial))
                return 0;
            memorias.SetTextoFilial(nomeFilial.c_str());
            // 9. The account.
            const auto leConta = [&](DWORD id, std::int16_t erro) {
                // A failed read returns true in the accounting run, which goes on after reporting
                // erro, and false in the managerial run, which reports 354 whatever number was
                // passed.
                hrUltimo = d.PlanoPatrimonial()->LeConta(id, &conta);
                if (FAILED(hrUltimo)) {
                    Reporta(contabil ? erro : 354, kTextoContaPatrimonial, __LINE__);
                    return contabil;
                }
                return true;
            };
            // In the accounting run the assets share the listed account, so this first read is
            // done once per account. Under a managerial account each asset can have a different
            // asset-chart account, so it is read for each one.
            if (!contabil || !contaLida) {
                if (!leConta(contabil ? m_idContaAtual : bem.ContaPatrimonial, 302))
                    return 0;
                contaLida = true;
            }
            memorias.SetAtributosConta(&conta);
            naturezaConta = Natureza(conta.Atributos);
            // 10. The asset's nature.
            std::int32_t naturezaBem = Natureza(bem.Atributos) != 0 ? Natureza(bem.Atributos) : naturezaConta;
            // An asset without a nature of its own takes the account's. With account nature 2, an
            // asset of 0 or 2 gets +1 and one of 1 gets -1.
            std::int32_t sinal = naturezaBem == naturezaConta ? 1 : -1;
            // 11. The date and movement filters, or the transfer after the reference month.
            if (!contabil) {
                if (!d.FiltraDataBem(bem) || !d.FiltraTransacoesPeriodo(bem, &sinal))
                    continue;
            } else {
                // Leaves out an asset marked as transferred, in a permitted branch, when it has a
                // transaction of kind 11 after the calculation month. The search starts on the day
                // after fimCalculo and has an open end, 65535 being the largest WORD.
                const auto permitidas = d.FiliaisPermitidas();
                const bool permitida = std::find(permitidas.begin(), permitidas.end(), bem.Filial) != permitidas.end();
                if (permitida && (bem.Atributos & kBitTransferido) &&
                    d.TemTransacaoNoPeriodo(bem.IdBem, static_cast<WORD>(fimCalculo + 1), 65535, 11,
                                            &marcaTransferencia))
                    continue;
            }
            // 12. The first asset listed opens the account's levels.
            if (!impressa) {
                // Set after the filters, so an account whose assets are all dropped opens no
                // levels; FechaConta reads the same flag to know whether there are levels to
                // total.
                impressa = true;
                AbreNiveisDaConta(bem, indice);
            }
            // 13. The break of the chosen kind.
            if (!QuebraDoBem(chaves, bem))
                return 0;
            // 14.
            MontaLinhaBem(bem);
            // 15. The account again, and both natures.
            if (!leConta(contabil ? m_idContaAtual : bem.ContaPatrimonial, 307))
                return 0;
            memorias.SetAtributosConta(&conta);
            naturezaConta = Natureza(conta.Atributos);
            naturezaBem = Natureza(bem.Atributos) != 0 ? Natureza(bem.Atributos) : naturezaConta;
            // 16, 17.
            CalculaValoresBem(bem, static_cast<std::int32_t>(i), naturezaConta, naturezaBem);
            // Other levels list totals alone: the asset's values are computed all the same, but
            // neither its line nor its transactions are printed, and so those transactions do not
            // reach the movement totals.
            if (p.Nivel == 0 || p.Nivel == 99) {
                m_impressao.ImprimeFaixa(FAIXA_BEM, true, false, false, 0);
                ImprimeTransacoes(bem, 1, m_idContaAtual, contabil ? bem.ContaPatrimonial : bem.ContaGerencial);
            }
        }

        if (!FechaConta(chaves, impressa, k + 1 == tabela.size()))
            return 0;
    }
    return TerminaExecucao(true) ? 1 : 0;
}
