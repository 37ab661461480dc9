/*
 * Prints the asset listings grouped by account: for each account in classification order it
 * selects the assets, filters them and prints a heading, one line per asset with its transactions,
 * species breaks and a closing band. The profile given at construction supplies what differs
 * between listings, such as the server opening table, the selection kind and the account compared.
 * Imprime drives the run: output, servers, layout groups, accounts, asset filter, then one pass
 * per account. Servers must be open before anything is read, and the branch table, the ids and the
 * calculated values are shared through members, the last two matched by index. The release also
 * runs from the destructor.
 */
#include "ZTCPGeradorS/reports/bens/ListagemContaBem.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/base/GruposVariaveis.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "framework/DiaMesAno.h"
#include "framework/QKTrace.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>

namespace contabem {

using servidores::Servidor;
// Single-step tables for the servers that are created or released by callbacks, outside the plain
// steps of an opening table.
constexpr servidores::Passo kCriaFilial[] = {servidores::Cria(Servidor::Filial)};
constexpr servidores::Passo kCriaAcessoFiliais[] = {servidores::Cria(Servidor::AcessoFiliais)};
constexpr servidores::Passo kLiberaAcessoFiliais[] = {servidores::Libera(Servidor::AcessoFiliais)};
constexpr servidores::Passo kLiberaFilialSo[] = {servidores::Libera(Servidor::Filial)};

// The release of the listings by account, the same for both.
constexpr servidores::Passo kLiberacaoListagemConta[] = {
    servidores::LimpaFiltro(Servidor::Bens).Guarda(),
    servidores::Fecha(Servidor::Historicos).Guarda(),
    servidores::Libera(Servidor::Historicos),
    servidores::Libera(Servidor::PlanoGerencial),
    servidores::Libera(Servidor::AcessoFiliais),
    servidores::Chamada(listaconta::kLiberaFilial),
    servidores::Libera(Servidor::Requerentes),
    servidores::Chamada(listagem::kDesconectaEspecie),
    servidores::Fecha(Servidor::Bens).Guarda(),
    servidores::Libera(Servidor::Bens),
    servidores::Libera(Servidor::ValoresCalculados),
    servidores::Libera(Servidor::Transacoes),
    servidores::FechaLeitura(Servidor::Plantas).Guarda(),
    servidores::Libera(Servidor::Plantas),
    servidores::FechaLeitura(Servidor::Locais).Guarda(),
    servidores::Libera(Servidor::Locais),
    servidores::Libera(Servidor::PlanoContabil),
    servidores::FechaLeitura(Servidor::PlanoPatrimonial).Guarda(),
    servidores::Libera(Servidor::PlanoPatrimonial),
};

// Goes into TipoConsulta, while kSelecaoConta goes into Selecao; the two share the value 31 but
// are separate codes.
constexpr WORD kOrdemListagem = 31;
constexpr DWORD kFiltroTransferencia = 32;
constexpr DWORD kSelecaoCalculada = 5;
constexpr DWORD kSelecaoConta = 31;
// Counts of an account's assets beyond this are not allocated.
constexpr DWORD kMaximoIds = 10'000'000;

// Accepts any one-byte element type, so it serves char and unsigned byte fields alike. The view
// points into the record and ends at the field's width when there is no terminator.
template <std::size_t N, class T>
std::string_view Texto(const T (&campo)[N])
{
    static_assert(sizeof(T) == 1);
    const auto* texto = reinterpret_cast<const char*>(campo);
    return {texto, strnlen(texto, N)};
}

// A text into a fixed field, cut to `limite` characters and always terminated.
template <std::size_t N, class T>
void Copia(T (&campo)[N], std::string_view texto, std::size_t limite = N - 1)
{
    static_assert(sizeof(T) == 1);
    std::memset(campo, 0, N);
    std::memcpy(campo, texto.data(), std::min({texto.size(), limite, N - 1}));
}

BlocoAberturaPlano BlocoPlano(std::string_view empresa, WORD usuario, LONG secao, char plano)
{
    BlocoAberturaPlano bloco{};
    std::memcpy(bloco.Empresa, empresa.data(), std::min(empresa.size(), sizeof bloco.Empresa));
    bloco.Campo24 = usuario;
    bloco.Campo26 = static_cast<DWORD>(secao);
    bloco.Plano = plano;
    return bloco;
}

}   // namespace contabem


CListagemContaBem::CListagemContaBem(const PerfilListagemConta& perfil) : m_perfil(perfil) {}

// After a complete run ImprimeQuebra has already released the servers, so the release has to bear
// being run twice.
CListagemContaBem::~CListagemContaBem()
{
    // A request that ended inside the run (a server that could not be created) still lets
    // go of every server.
    LiberaServidores();
}

// ---- The run ----------------------------------------------------------------------------------

bool CListagemContaBem::Imprime()
{
    // The outcome travels in this member because ImprimeQuebra returns nothing. A break order
    // above 2 prints nothing and still counts as success; 0 to 2 are used directly as the layout
    // number.
    m_falhou = false;
    if (m_parametros.ordem_quebra <= 2)
        ImprimeQuebra(m_parametros.ordem_quebra);
    return !m_falhou;
}

// Runs one layout from start to end. The numbered steps depend on one another: the layout's groups
// decide whether the supplier client is opened, and the asset filter has to be set before the
// accounts are walked.
void CListagemContaBem::ImprimeQuebra(int layout)
{
    // 1. The output.
    m_contexto.nFaixasTitulo = 2;
    impressao.SetContexto(m_contexto);
    if (!impressao.Inicia(true)) {
        // Set only when the output cannot start; a failure to open the servers is reported through
        // m_falhou alone.
        nErroRelatorio = 1;
        m_falhou = true;
        return;
    }

    // 2. The servers.
    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    const std::string empresa(contabem::Texto(dialogo.sEmpresa));
    if (!AbreServidores(empresa.c_str(), dialogo.hUsuario, dialogo.nSecao)) {
        // An opening that stops halfway may leave some servers created, so they are released
        // before leaving.
        LiberaServidores();
        m_falhou = true;
        return;
    }

    // 3. What the layout asks for.
    MarcaGrupos();

    // 4. The accounts, in classification order.
    if (!m_pRegistrosConta || m_nRegistrosConta == 0)
        CarregaContas();
    hrUltimo = m_servidores.Bens()->IniciaSelecao();
    // Sorts the array in place, including one supplied from outside. Accounts with the same
    // classification keep the order they came in.
    std::stable_sort(m_pRegistrosConta, m_pRegistrosConta + m_nRegistrosConta,
                     [](const DCP_REL_REGISTRO_CONTA& a, const DCP_REL_REGISTRO_CONTA& b) {
                         return ComparaClassificacao(a, b) < 0;
                     });

    // 5. The value bases and the status of the selection.
    const DCP_REL_PARAMETROS& p = m_parametros;
    // Each value base has its own bit in the top four, so several can be combined: valori and
    // decret together give 0x90000000.
    RegFiltroBens mascaras{};
    if (p.valori)
        mascaras.BasesValor |= 0x10000000;
    if (p.adicao)
        mascaras.BasesValor |= 0x20000000;
    if (p.lautec)
        mascaras.BasesValor |= 0x40000000;
    if (p.decret)
        mascaras.BasesValor |= 0x80000000;
    if (p.coresp)
        mascaras.Situacao |= 1;
    // Two status bits are set whatever the request says, so Situacao is at least 6; with coresp
    // and BensAtivos as well it becomes 0x47.
    mascaras.Situacao |= 4 | 2;
    if (p.BensAtivos != 0)
        mascaras.Situacao |= 0x40;
    if (p.vlrsoc)
        mascaras.Opcoes |= 1;
    hrUltimo = m_servidores.Bens()->DefineFiltro(&mascaras);

    // 6. The supplier client; 7. the search over every branch.
    m_fornecedor = {};
    if (m_grupos.fornecedor)
        hrUltimo = m_fornecedores.Abre(empresa.c_str(), dialogo.hUsuario, static_cast<DWORD>(dialogo.nSecao));
    m_pesquisa.ATIVARFILIAIS = 1;

    // 8. The accounts.
    m_contaEmCache = 0;
    m_naturezaEmCache = 0;
    for (std::uint32_t i = 0; i < m_nRegistrosConta; ++i)
        ImprimeConta(m_pRegistrosConta[i], layout);

    // 9. The end.
    impressao.ImprimeFaixa(FAIXA_FIM, true, false, false, 0);
    m_ids.clear();
    m_valores.clear();
    // LiberaServidores does not reach the supplier client, which is released separately and only
    // if the layout made the run open it.
    LiberaServidores();
    if (m_grupos.fornecedor)
        m_fornecedores.LiberaServidores();
    impressao.Finaliza();
}

// Records which variable groups the layout uses, so that ImprimeLinha can skip the reads and
// records nobody prints. Unlike listagem::MarcaGrupos, the asset flag here follows its own group
// and is not set by just any item.
void CListagemContaBem::MarcaGrupos()
{
    using gruposvariaveis::Grupo;
    static constexpr std::pair<Grupo, bool Grupos::*> kCampos[] = {
        {Grupo::ContaGerencial, &Grupos::gerencial}, {Grupo::Registro494, &Grupos::textos},
        {Grupo::Fornecedor, &Grupos::fornecedor}, {Grupo::Bem, &Grupos::bem},
        {Grupo::Especie, &Grupos::especie}, {Grupo::Planta, &Grupos::planta},
        {Grupo::Local, &Grupos::local},
    };
    m_grupos = {};
    gruposvariaveis::Copia(gruposvariaveis::GruposDoLayout(m_contexto), m_grupos, kCampos);
}

// Handles one account: builds the selection, counts, loads the ids with their calculated values,
// then filters and prints asset by asset. The heading waits for the first asset that passes, so an
// account with none leaves no trace on the page.
void CListagemContaBem::ImprimeConta(const DCP_REL_REGISTRO_CONTA& conta, int layout)
{
    const DCP_REL_PARAMETROS& p = m_parametros;

    // 1. The account's selection.
    hrUltimo = m_servidores.Bens()->IniciaSelecao();
    RegConsultaBens selecao{};
    selecao.TipoConsulta = contabem::kOrdemListagem;
    selecao.Selecao = m_perfil.selecao;
    selecao.Qualificador = 0;
    // The transfer fields stay zero unless transfers are requested; with them the selection also
    // receives the transaction period and the two direction options.
    if (p.bemtra) {
        selecao.FiltroTransferencia = contabem::kFiltroTransferencia;
        selecao.DataInicial = p.datinit;
        selecao.DataFinal = p.datfimt;
        selecao.TransSaida = p.trans_saida;
        selecao.TransEntrada = p.trans_entrada;
    }
    selecao.Campo228 = 1;
    // The account travels as decimal text: position 1234 is sent as "1234".
    contabem::Copia(selecao.IdGrupo, std::to_string(static_cast<std::int32_t>(conta.PosicaoCP)));

    // 2. The kind the date mode asks for.
    const bool semMovimentos = !p.bemvto && !p.bembto && !p.bemvpa && !p.bembpa && !p.bemtra;
    // These date modes replace the profile's selection. Modes 1 and 5 do so in any case, mode 6
    // only when no sale, write-off or transfer is requested; the selection is then 5 with a
    // calculation and 31 without.
    if (m_perfil.selecaoPeloModoData && (p.reldat == 1 || p.reldat == 5 || (p.reldat == 6 && semMovimentos))) {
        selecao.Selecao = p.calcul ? contabem::kSelecaoCalculada : contabem::kSelecaoConta;
        selecao.Qualificador = 0;
    }

    // 3. The order: the client's twelve keys, the transfer options as one word, the level.
    m_ordem = {};
    std::memcpy(m_ordem.Chaves, p.mParam_Sort, sizeof p.mParam_Sort);
    // Exit goes in the low byte and entry in the high byte: both set to 1 give 0x0101, entry alone
    // gives 0x0100.
    m_ordem.Chaves[12] = static_cast<WORD>(p.trans_saida | (p.trans_entrada << 8));
    m_ordem.Chaves[13] = p.Nivel;
    hrUltimo = m_servidores.Bens()->DefineOrdem(m_ordem);

    // 4. The count, or the search.
    DWORD quantidade = 0;
    hrUltimo = m_servidores.Bens()->QuantidadeConsulta(&selecao, &quantidade);
    // When a search is active its count replaces the account's. In layout 0 an account that
    // counted no asset is not searched, unless the profile asks for that.
    if (p.pesquisa && (m_perfil.pesquisaEmContaVazia || layout != 0 || quantidade != 0)) {
        quantidade = 0;
        hrUltimo = m_servidores.Bens()->QuantidadePesquisa(&m_pesquisa, &quantidade);
    }

    // 5. The ids and their calculated values.
    if (quantidade == 0)
        return;
    // The count is above zero here, so the vector has at least one id, and the later uses of
    // front() and back() are valid.
    m_ids.assign(std::min(quantidade, contabem::kMaximoIds), 0);
    hrUltimo = m_servidores.Bens()->LeIdsSelecao(static_cast<DWORD>(m_ids.size()), m_ids.data());
    // Emptied for every account: without a calculation the vector stays empty, and ImprimeLinha
    // then takes the asset's own values.
    m_valores.clear();
    if (p.calcul == 1) {
        // Kept the same size and order as m_ids, so that entry i of one belongs to entry i of the
        // other.
        m_valores.assign(m_ids.size(), RegValoresCalculados{});
        const WORD mes = p.DT_CALCULO;
        hrUltimo = m_servidores.Valores()->LeValoresLista(static_cast<DWORD>(m_ids.size()), &mes, m_valores.data(), 4,
                                               m_ids.data(), m_ids.front(), m_ids.back());
    }

    // The species of comparison: the first selected asset's.
    if (layout != 0) {
        // Read only for the layouts that break by species. Starting from this species avoids a
        // subtotal band ahead of the first line when that asset is printed.
        RegBem primeiro{};
        hrUltimo = m_servidores.Bens()->LeBem(m_ids.front(), &primeiro);
        m_especieComparacao = primeiro.Especie;
    }

    // 6. The assets.
    bool impressa = false;
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        RegBem bem{};
        int sinal = 1;
        // This step reads the asset and may change its sign; false drops the asset before any
        // filter runs.
        if (!LeBemAntesDosFiltros(m_ids[i], bem, layout, sinal))
            continue;
        // The date test uses only the record in hand and comes first, so the transactions of an
        // asset outside the dates are not read.
        if (!listagem::FiltraDataBem(m_parametros, bem) || !FiltraTransacoesPeriodo(bem, sinal))
            continue;
        // The first asset to pass both filters brings out the account's heading. The same flag
        // later decides whether the closing band is due.
        if (!impressa) {
            m_contaContabil = {};
            contabem::Copia(m_contaContabil.Codigo, contabem::Texto(conta.Codigo), 12);
            contabem::Copia(m_contaContabil.Classificacao, contabem::Texto(conta.Classificacao), 32);
            contabem::Copia(m_contaContabil.Descricao, contabem::Texto(conta.Nome), 52);
            Memorias().SetConta(&m_contaContabil);
            if (m_perfil.contaAtualNoLayout0 && layout == 0)
                Memorias().nIdContaAtual = conta.PosicaoCP;
            impressao.ImprimeFaixa(FAIXA_CONTA, true, false, false, 0);
            impressa = true;
        }
        // Passes the index in m_ids, not a count of printed lines, because that index also finds
        // the calculated values; skipped assets must still advance it.
        ImprimeLinha(bem, sinal, conta, i, layout);
    }

    // 7. The account's end.
    if (!impressa)
        return;
    // The last species has no following asset to trigger its break, so its band is printed here.
    // For species A, A, B the band of A comes out when B arrives and the band of B at this point.
    if (layout != 0)
        ImprimeEspecie(layout);
    impressao.ImprimeFaixa(FAIXA_FIM_CONTA, true, false, false, 0);
    if (lSemQuebraPagina == 0)
        impressao.NovaPagina(false, 0);
}

// Reads the asset, the key of its principal and its age in months, the last one placed straight
// into the report variables.
void CListagemContaBem::LeBemEChave(DWORD id, RegBem& bem)
{
    hrUltimo = m_servidores.Bens()->LeBem(id, &bem);
    // Emptied first so that an asset without a principal does not show the principal of the asset
    // before it.
    m_chave = {};
    if (bem.IdPrincipal != 0)
        hrUltimo = m_servidores.Bens()->LeChave(bem.IdPrincipal, &m_chave);
    const WORD calculo = Memorias().Trabalho.W9;
    const WORD aquisicao = bem.DataAquisicao;
    // Counts whole calendar months, whatever the days: an asset acquired in month 120 with the
    // date in W9 in month 126 gives 6.
    Memorias().nMesesBem = static_cast<WORD>(DiaParaCompetencia(&calculo) - DiaParaCompetencia(&aquisicao));
}

// The profile supplies the source name and line for the error check, so a failure is reported
// under the listing that is running and not under this shared code.
void CListagemContaBem::LeEspecieDoBem(const RegBem& bem)
{
    m_especie = {};
    especie.LeEspecie(bem.Especie, &m_especie);
    especie.VerificaErro(m_perfil.fonte, m_perfil.linhaLeEspecie);
}

// Goes from the Plano Patrimonial account to its linked chart account. Both records start zeroed,
// so a read that fills nothing gives an empty account.
RegContaPlano CListagemContaBem::ContaContabilDe(DWORD idPatrimonial)
{
    RegContaPatrimonial patrimonial{};
    hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(idPatrimonial, &patrimonial);
    RegContaPlano conta{};
    hrUltimo = m_servidores.PlanoContabil()->LeConta(patrimonial.IdContaContabil, &conta);
    return conta;
}

// Completes and prints one asset line. The asset is taken by value because NumerosFiliais
// overwrites its branch fields on the way, and the caller's record has to stay as it was read.
void CListagemContaBem::ImprimeLinha(RegBem bem, int sinal, const DCP_REL_REGISTRO_CONTA& conta, std::size_t posicao,
                                     int layout)
{
    CMemorias& memorias = Memorias();

    // 1, 2. The current and the inclusion accounts.
    const RegContaPlano contaAtual = ContaContabilDe(bem.ContaPatrimonial);
    // The current account takes the destination variables and the inclusion account the origin
    // ones. The transfers of a transactions section write over the same variables, so they have to
    // be set again for each line.
    memorias.SetContaDestino(&contaAtual);
    const RegContaPlano contaInclusao = ContaContabilDe(bem.ContaPatrimonialInclusao);
    memorias.SetContaOrigem(&contaInclusao);

    // 3. The managerial accounts.
    hrUltimo = m_servidores.PlanoGerencial()->LeConta(bem.ContaGerencial, &m_contaGerencial);
    memorias.SetGerencialDestino(&m_contaGerencial);
    // This read puts the inclusion account into m_contaGerencial over the current one, which is
    // why step 7 reads the current account once more before it is handed to SetContaGerencial.
    hrUltimo = m_servidores.PlanoGerencial()->LeConta(bem.ContaGerencialInclusao, &m_contaGerencial);
    memorias.SetGerencialOrigem(&m_contaGerencial);
    GerencialLido(bem, layout, 0);

    // 4. The supplier.
    if (m_grupos.fornecedor) {
        // The record carries its own key: the supplier's code is put in before the read that uses
        // it.
        m_fornecedor.Registro.Codigo = bem.Fornecedor;
        hrUltimo = m_fornecedores.Le(&m_fornecedor, 0);
    }

    // 6. Plant and location.
    if (m_grupos.planta)
        hrUltimo = m_servidores.Plantas()->LePlanta(bem.Planta, &m_planta);
    if (m_grupos.local)
        hrUltimo = m_servidores.Locais()->LeLocal(bem.Local, &m_local);

    // 7. The managerial account again.
    if (m_grupos.gerencial) {
        hrUltimo = m_servidores.PlanoGerencial()->LeConta(bem.ContaGerencial, &m_contaGerencial);
        GerencialLido(bem, layout, 1);
    }

    // 5, 8, 9. The texts and the values.
    Registro494 textos{};
    if (m_grupos.textos)
        textos = listagem::TextosBem(bem, m_especie, Natureza(bem.Atributos));
    // A null pointer makes ValoresBem fall back to the asset's own values; this happens without a
    // calculation or when the index lies outside the loaded list.
    const RegValoresCalculados* calculados =
        m_parametros.calcul == 1 && posicao < m_valores.size() ? &m_valores[posicao] : nullptr;
    const Registro576 valores = listagem::ValoresBem(bem, calculados, sinal);

    // 10. The calculation record; the species break.
    if (m_perfil.registroCalculoNoLayout2 && layout == 2)
        LeRegistroCalculo(bem);
    // Compared against the species of the previous line, so it relies on the assets arriving
    // grouped by species. The band goes out before this asset's values are handed over, and
    // therefore closes the previous group.
    if (layout != 0 && bem.Especie != m_especieComparacao) {
        m_especieComparacao = bem.Especie;
        ImprimeEspecie(layout);
    }

    // 11, 12, 13.
    impressao.SetGravaPaginas(true);
    // Comes after the steps that receive the asset with branch positions; from here on the copy
    // holds branch numbers, which is what the line prints.
    listagem::NumerosFiliais(bem, m_filiais);
    memorias.SetRegistro576(&valores);

    // 14. The history.
    listagem::HistoricoBem(*m_servidores.Historicos(), memorias, bem);

    // 15 to 22. The line's records.
    if ((m_perfil.bemSempreNoLayout0 && layout == 0) || m_grupos.bem) {
        // The principal's code goes to W1 from the key that LeBemEChave fills, which is empty for
        // an asset without a principal.
        const std::string principal(contabem::Texto(m_chave.CodBem));
        memorias.SetTextoW1(principal.c_str());
        memorias.SetBem(&bem);
    }
    if (m_grupos.planta)
        memorias.SetPlanta(&m_planta);
    if (m_grupos.local) {
        memorias.SetLocal(&m_local);
        RegRequerente requerente{};
        // Depends on the location read earlier in this method, because the id of the Requerente
        // comes from that record.
        hrUltimo = m_servidores.Requerentes()->LeRequerente(m_local.IdRequerente, &requerente);
        memorias.SetRequerente(&requerente);
    }
    // From here the account variables describe the asset's current account and no longer the
    // listed one that ImprimeConta set for the heading.
    memorias.SetConta(&contaAtual);
    if (m_grupos.gerencial)
        memorias.SetContaGerencial(&m_contaGerencial);
    if (m_grupos.especie)
        memorias.SetEspecie(&m_especie);
    if (m_grupos.textos)
        memorias.SetRegistro494(&textos);
    if (m_grupos.fornecedor)
        memorias.SetFornecedor(&m_fornecedor);

    // 23. The line: with species subtotals layout 1 also adds it into band 4's. Where the
    // transactions are only layout 0's, layouts 1 and 2 print band 3 once right after it.
    if (m_perfil.subtotaisEspecie && layout == 1)
        impressao.ImprimeFaixa(FAIXA_BEM, true, true, true, FAIXA_ESPECIE);
    else
        impressao.ImprimeFaixa(FAIXA_BEM, true, false, false, 0);
    if (m_perfil.transacoesSoNoLayout0 && layout != 0) {
        impressao.ImprimeFaixa(FAIXA_TRANSACAO, true, false, false, 0);
        return;
    }

    // 24. Its transactions.
    ListaTransacoes(bem.IdBem, sinal, conta.PosicaoCP);
}

// Prints the species band, both at a change of species and at the end of an account. Its condition
// has to match the one on the asset line in ImprimeLinha: there the line is added into this band,
// here the subtotal is shown and restarted.
void CListagemContaBem::ImprimeEspecie(int layout)
{
    // This print engine keeps a break total on the detail band's item and prints it with the
    // band that closes the break: band 4 of layout 1 shows, under band 2's columns, the
    // species subtotal of the lines since the last break, and starts the next one.
    if (m_perfil.subtotaisEspecie && layout == 1)
        impressao.ImprimeFaixa(FAIXA_ESPECIE, true, false, true, FAIXA_BEM);
    else
        impressao.ImprimeFaixa(FAIXA_ESPECIE, true, false, false, 0);
}

bool CListagemContaBem::LeRegistroCalculo(const RegBem& bem)
{
    Registro144 registro{};
    const HRESULT hr = m_servidores.Valores()->LeMes(bem.IdBem, m_parametros.DT_CALCULO, &registro);
    hrUltimo = hr;
    // A result of 1 is a success code that still counts as no record here, so both it and a
    // failure leave the calculation variables untouched.
    if (hr < 0 || hr == 1)
        return false;
    Memorias().SetRegistro144(&registro);
    return true;
}

// ---- Filters and transactions -----------------------------------------------------------------

bool CListagemContaBem::FiltraTransacoesPeriodo(const RegBem& bem, int /*sinal*/)
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    return listagem::FiltraTransacoesPeriodo(p, bem, [&](int tipo) {
        return listagem::TemTransacaoNoPeriodo(*m_servidores.Transacoes(), bem.IdBem, p.datinit, p.datfimt, tipo,
                                               m_perfil.tipoContaPeriodo);
    });
}

// Fills the server table and the options, then runs the shared section. The options not set here
// keep their defaults, so a failed history read ends the section and its result is returned.
std::int32_t CListagemContaBem::ListaTransacoes(DWORD idBem, int sinal, DWORD idListado)
{
    listagem::ServidoresTransacoes s;
    s.transacoes = m_servidores.Transacoes();
    s.patrimonial = m_servidores.PlanoPatrimonial();
    s.contabil = m_servidores.PlanoContabil();
    s.gerencial = m_servidores.PlanoGerencial();
    s.plantas = m_servidores.Plantas();
    s.locais = m_servidores.Locais();
    s.historicos = m_servidores.Historicos();
    s.filial = m_servidores.Filial();
    listagem::OpcoesTransacoes opcoes;
    opcoes.conta = m_perfil.conta;
    opcoes.idListado = idListado;
    opcoes.sinal = sinal;
    opcoes.zeraRegistro = m_perfil.zeraRegistroTransacao;
    const DCP_REL_PARAMETROS& p = m_parametros;
    return listagem::ListaTransacoes(s, Memorias(), impressao, p, idBem, p.datinit, p.datfimt, opcoes).hr;
}

// ---- Accounts and branches ------------------------------------------------------------------

int CListagemContaBem::ComparaClassificacao(const DCP_REL_REGISTRO_CONTA& a, const DCP_REL_REGISTRO_CONTA& b)
{
    // Compares as text without regard to case, not as numbers: "1.10" sorts before "1.2". The
    // copies give strcasecmp the terminator that a full field may lack.
    const std::string x(contabem::Texto(a.Classificacao));
    const std::string y(contabem::Texto(b.Classificacao));
    return strcasecmp(x.c_str(), y.c_str());
}

// Each text is cut to the width of its target field; the chart's Descricao lands in Nome, which
// the heading prints later.
void CListagemContaBem::CopiaConta(DCP_REL_REGISTRO_CONTA& item, const RegContaPlano& conta)
{
    contabem::Copia(item.Codigo, contabem::Texto(conta.Codigo));
    contabem::Copia(item.Classificacao, contabem::Texto(conta.Classificacao));
    contabem::Copia(item.Nome, contabem::Texto(conta.Descricao));
}

// Points the run at the object's own vector. Call it only after the vector is complete, since
// adding to it could move its storage, and the flag set here tells LiberaServidores to free it.
void CListagemContaBem::UsaContasProprias()
{
    m_pRegistrosConta = m_contasProprias.data();
    m_nRegistrosConta = static_cast<std::uint32_t>(m_contasProprias.size());
    lContasProprias = 1;
}

// Loads the branches the user may see and the company's whole branch table. The Filial server must
// already be connected; the access server is created and released inside this method.
void CListagemContaBem::CarregaFiliais(WORD usuario)
{
    // 1. The user's branch flags.
    ConectaPermissoes();
    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    BlocoAberturaFiliais bloco{};
    const std::string_view empresa = contabem::Texto(dialogo.sEmpresa);
    std::memcpy(bloco.Empresa, empresa.data(), std::min<std::size_t>(empresa.size(), 24));
    bloco.Usuario = dialogo.hUsuario;
    bloco.Secao = dialogo.nSecao;
    hrUltimo = m_servidores.AcessoFiliais()->Abre(bloco);
    // Zeroed beforehand, so flags that the read does not fill leave no branch visible.
    DEF_FILIAIS_ATIVAS flags{};
    hrUltimo = m_servidores.AcessoFiliais()->LeFiliaisAtivas(usuario, &flags);

    // 2, 3. The visible branches among 0 to 499.
    WORD quantidade = 0;
    hrUltimo = m_servidores.Filial()->QuantidadeFiliais(&quantidade);
    m_nFiliaisVisiveis = 0;
    m_filiaisVisiveis = {};
    // Packs the flagged branch numbers to the front, with the count doubling as the next free
    // index: flags on 0 and 3 give entries 0 and 3 and a count of 2.
    for (std::size_t filial = 0; filial < MAX_FILIAIS; ++filial)
        if (flags.FiliaisAtivas[filial] != 0)
            m_filiaisVisiveis[static_cast<std::size_t>(m_nFiliaisVisiveis++)] = static_cast<WORD>(filial);

    // 4. The branch table.
    m_servidores.Executa(contabem::kLiberaAcessoFiliais);
    // Holds every branch in the server's order, not just the visible ones. NumerosFiliais treats
    // an asset's branch field as a 1-based position in this table, so filtering or sorting it
    // would give assets the wrong branch numbers.
    m_filiais.assign(quantidade, RegFilial{});
    if (quantidade != 0)
        hrUltimo = m_servidores.Filial()->LeFiliais(quantidade, m_filiais.data());
}

// ---- Servers ------------------------------------------------------------------------------

bool CListagemContaBem::ConectaFilial()
{
    const bool criado = m_servidores.Executa(contabem::kCriaFilial);
    Trace("QKCN_Filial", m_perfil.fonte, __LINE__);
    if (!criado) {
        // Without the branches no listing can be printed: the request ends here.
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1);
    }
    return true;
}

// Ends the process when the access server cannot be created, as ConectaFilial does for the
// branches, so CarregaFiliais need not check the result.
bool CListagemContaBem::ConectaPermissoes()
{
    if (!m_servidores.Executa(contabem::kCriaAcessoFiliais)) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1);
    }
    return true;
}

// Builds the callbacks that the opening and release tables call by index. They keep this object
// and the raw company pointer, so the list must be used while that text is alive and not stored
// for later.
std::vector<servidores::ChamadaServidores> CListagemContaBem::Chamadas(const char* empresa, WORD usuario, LONG secao)
{
    std::vector<servidores::ChamadaServidores> chamadas(listaconta::kQuantidadeChamadas);
    chamadas[listagem::kConectaEspecie] = [this] {
        especie.Conecta(TRUE);
        especie.VerificaErro(m_perfil.fonte, m_perfil.linhaConectaEspecie);
        // The connection reports no status of its own, so its state is turned into a result that
        // the step runner can act on.
        return especie.Conectado() ? S_OK : E_FAIL;
    };
    chamadas[listagem::kConectaFilial] = [this] { return ConectaFilial() ? S_OK : E_FAIL; };
    chamadas[listagem::kInicializaEspecie] = [this, empresa, usuario, secao] {
        especie.Inicializa(empresa, usuario, secao);
        // A profile line of 0 means this listing does not check the initialisation for errors.
        if (m_perfil.linhaInicializaEspecie != 0)
            especie.VerificaErro(m_perfil.fonte, m_perfil.linhaInicializaEspecie);
        return S_OK;
    };
    chamadas[listagem::kCarregaFiliais] = [this, usuario] {
        CarregaFiliais(usuario);
        return S_OK;
    };
    chamadas[listagem::kDesconectaEspecie] = [this] {
        especie.Desconecta();
        return S_OK;
    };
    chamadas[listaconta::kLiberaFilial] = [this] {
        // Makes the release harmless when the server was never created or is already gone.
        if (m_servidores.Filial()) {
            m_servidores.Executa(contabem::kLiberaFilialSo);
            Trace("~QKCN_Filial", m_perfil.fonte, __LINE__);
        }
        return S_OK;
    };
    return chamadas;
}

// Runs the profile's opening table with the callbacks above. The server information has to be set
// first, as the creations follow. On false the caller must release what was already opened.
bool CListagemContaBem::AbreServidores(const char* empresa, WORD usuario, LONG secao)
{
    // The creations and the opens, in the listing's order; the readings.
    m_servidores.SetServerInfo(m_pServerInfo);
    const servidores::Abertura abertura{empresa, usuario, secao};
    const auto chamadas = Chamadas(empresa, usuario, secao);
    return m_servidores.Executa(m_perfil.abertura, abertura, chamadas);
}

void CListagemContaBem::LiberaServidores()
{
    // The release steps use neither the company, the user nor the section, so empty values are
    // enough.
    const auto chamadas = Chamadas("", 0, 0);
    listagem::LiberaMantidos(m_servidores, contabem::kLiberacaoListagemConta, chamadas);
    // Only accounts loaded by the object itself are dropped; an array supplied from outside keeps
    // its pointer and count. Clearing the pointer also makes the next run load the accounts again
    // instead of using freed memory.
    if (lContasProprias) {
        m_contasProprias.clear();
        m_contasProprias.shrink_to_fit();
        m_pRegistrosConta = nullptr;
        m_nRegistrosConta = 0;
        lContasProprias = 0;
    }
    m_filiais.clear();
}
