/*
 * Prints a list of fixed assets grouped by asset account, in one of three layouts chosen by the
 * break order. One run starts the print engine, opens the servers, sorts the accounts, sets the
 * asset filter and then handles one account at a time: select, count, read the ids, filter, print.
 * Each asset that passes the filters goes through the shared Memorias records, which are filled
 * just before its band is printed, and its transactions follow. Call results are kept in hrUltimo
 * without stopping the run; the result turns false when printing cannot start or the servers
 * cannot be opened. LiberaServidores undoes AbreServidores on both the normal and the failing
 * path.
 */
#include "ZTCPGeradorS/reports/bens/MAPlanoBem.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/base/GruposVariaveis.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/bens/ListagemBens.h"
#include "framework/DiaMesAno.h"
#include "framework/QKTrace.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>

namespace {

constexpr const char* kFonteMAPlanoBem = "MAPlanoBem.cpp";
// Lines of the fatal-error reports after the species client's calls.
constexpr int kLinhaConectaMAPlanoBem = 212;
constexpr int kLinhaInicializaMAPlanoBem = 268;
constexpr int kLinhaLeEspecieMAPlanoBem = 611;

// This 31 goes into TipoConsulta, while the 31 of kSelecaoConta goes into Selecao; the two are
// separate values and must not be merged.
constexpr WORD kOrdemListagemMAPlanoBem = 31;
constexpr DWORD kSelecaoCalculada = 5;
constexpr DWORD kSelecaoConta = 31;
constexpr DWORD kFiltroTransferenciaMAPlanoBem = 32;
// Counts of the chart's accounts or of an account's assets beyond this are not allocated.
constexpr DWORD kMaximoIdsMAPlanoBem = 10'000'000;

// The view ends at the first zero byte or at the field's full size, so a completely filled field
// without terminator is read correctly. It borrows the field and may itself be unterminated, which
// is why callers build a std::string before they need c_str().
template <std::size_t N, class T>
std::string_view TextoMAPlanoBem(const T (&campo)[N])
{
    static_assert(sizeof(T) == 1);
    const auto* texto = reinterpret_cast<const char*>(campo);
    return {texto, strnlen(texto, N)};
}

// A text into a fixed field, cut to `limite` characters and always terminated.
template <std::size_t N, class T>
void CopiaMAPlanoBem(T (&campo)[N], std::string_view texto, std::size_t limite = N - 1)
{
    static_assert(sizeof(T) == 1);
    // Zeroing the whole field first supplies the terminator and leaves no rest of a longer earlier
    // text. At most N - 1 characters are then copied, so a limit of 12 on a 10-byte field still
    // copies 9.
    std::memset(campo, 0, N);
    std::memcpy(campo, texto.data(), std::min({texto.size(), limite, N - 1}));
}

// The company may fill its field completely, with no byte kept for a terminator; a shorter one is
// followed by the zeros of the initialised block. The last argument chooses the chart:
// AbreServidores passes 'C' for the accounting one and 'G' for the managerial one.
BlocoAberturaPlano BlocoPlanoMAPlanoBem(std::string_view empresa, WORD usuario, LONG secao, char plano)
{
    BlocoAberturaPlano bloco{};
    std::memcpy(bloco.Empresa, empresa.data(), std::min(empresa.size(), sizeof bloco.Empresa));
    bloco.Campo24 = usuario;
    bloco.Campo26 = static_cast<DWORD>(secao);
    bloco.Plano = plano;
    return bloco;
}

// The nature is the top two bits, giving 0 to 3: 0x80000000 gives 2, 0x40000000 gives 1, and
// anything below 0x40000000 gives 0.
unsigned NaturezaMAPlanoBem(DWORD atributos)
{
    return atributos >> 30;
}

}   // namespace

CMAPlanoBem::CMAPlanoBem() = default;

CMAPlanoBem::~CMAPlanoBem()
{
    // A request that ended inside the run (a server that could not be created) still lets
    // go of every server.
    LiberaServidores();
}

// ---- The run ----------------------------------------------------------------------------------

bool CMAPlanoBem::Imprime()
{
    // Cleared here so that an earlier failed run does not decide this one's result. A break order
    // other than 0, 1 or 2 prints nothing and still returns true.
    m_falhou = false;
    switch (m_parametros.ordem_quebra) {
    case 0: ImprimeQuebra0(); break;
    case 1: ImprimeQuebra1(); break;
    case 2: ImprimeQuebra2(); break;
    default: break;
    }
    return !m_falhou;
}

void CMAPlanoBem::ImprimeQuebra0()
{
    ImprimeQuebra(0);
}

void CMAPlanoBem::ImprimeQuebra1()
{
    ImprimeQuebra(1);
}

void CMAPlanoBem::ImprimeQuebra2()
{
    ImprimeQuebra(2);
}

// The three layouts share this run. Layout 0 has no species band, layout 1 prints species
// subtotals, and layout 2 prints the species band without subtotals and reads a calculation record
// for each line.
void CMAPlanoBem::ImprimeQuebra(int layout)
{
    // 1. The output.
    m_contexto.nFaixasTitulo = 2;
    impressao.SetContexto(m_contexto);
    // Nothing has been opened yet when this fails, so there is no server to release.
    if (!impressao.Inicia(true)) {
        nErroRelatorio = 1;
        m_falhou = true;
        return;
    }

    // 2. The servers.
    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    const std::string empresa(TextoMAPlanoBem(dialogo.sEmpresa));
    // AbreServidores stops at the first server it cannot create and leaves the earlier ones alive,
    // so they are released here.
    if (!AbreServidores(empresa.c_str(), dialogo.hUsuario, dialogo.nSecao)) {
        LiberaServidores();
        m_falhou = true;
        return;
    }

    // 3. What the layout asks for.
    MarcaGrupos();

    // 4. The accounts, in classification order.
    if (!m_pRegistrosConta || m_nRegistrosConta == 0)
        CarregaContas();
    // The account list is complete by now: either the client's own array or the one CarregaContas
    // built, which needs the servers opened above.
    hrUltimo = m_pBens->IniciaSelecao();
    // Sorts the array in place, also when it is the client's. The sort is stable, so accounts with
    // equal classification keep the order in which they came.
    std::stable_sort(m_pRegistrosConta, m_pRegistrosConta + m_nRegistrosConta,
                     [](const DCP_REL_REGISTRO_CONTA& a, const DCP_REL_REGISTRO_CONTA& b) {
                         return ComparaClassificacao(a, b) < 0;
                     });

    // 5. The value bases and the status of the selection.
    const DCP_REL_PARAMETROS& p = m_parametros;
    // Each option turns on its own bit, so they combine freely: valori with lautec gives
    // 0x50000000 in BasesValor.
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
    // These two bits do not depend on the parameters, so Situacao is at least 6; with coresp and
    // BensAtivos it becomes 0x47.
    mascaras.Situacao |= 4 | 2;
    if (p.BensAtivos != 0)
        mascaras.Situacao |= 0x40;
    if (p.vlrsoc)
        mascaras.Opcoes |= 1;
    // Defined once, ahead of the account loop. LiberaServidores hands the server a zeroed filter
    // before closing it.
    hrUltimo = m_pBens->DefineFiltro(&mascaras);

    // 6. The supplier client; 7. the search over every branch.
    m_fornecedor = {};
    if (m_grupos.fornecedor)
        hrUltimo = m_fornecedores.Abre(empresa.c_str(), dialogo.hUsuario, static_cast<DWORD>(dialogo.nSecao));
    // Used by QuantidadePesquisa in ImprimeConta, so it must be set before the first account.
    m_pesquisa.ATIVARFILIAIS = 1;

    // 8. The accounts.
    m_contaEmCache = 0;
    // An account of 0 marks the cache as empty, which makes the first asset read its account again
    // instead of using a nature left by an earlier run.
    m_naturezaEmCache = 0;
    for (std::uint32_t i = 0; i < m_nRegistrosConta; ++i)
        ImprimeConta(m_pRegistrosConta[i], layout);

    // 9. The end.
    impressao.ImprimeFaixa(FAIXA_FIM, true, false, false, 0);
    m_ids.clear();
    m_valores.clear();
    LiberaServidores();
    // The supplier client was opened under this same condition, so it is released under it too.
    if (m_grupos.fornecedor)
        m_fornecedores.LiberaServidores();
    impressao.Finaliza();
}

// The table pairs each variable group with the flag it sets. ImprimeLinha then reads and publishes
// the optional records only for groups the layout uses, which saves server calls for each asset. A
// new group needs its row here and its reading there.
void CMAPlanoBem::MarcaGrupos()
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


// Selects the account's assets, then reads and filters them one by one. The account band waits for
// the first asset that passes, so an account whose assets are all filtered out prints nothing and
// causes no page break.
void CMAPlanoBem::ImprimeConta(const DCP_REL_REGISTRO_CONTA& conta, int layout)
{
    const DCP_REL_PARAMETROS& p = m_parametros;

    // 1. The account's selection.
    hrUltimo = m_pBens->IniciaSelecao();
    RegConsultaBens selecao{};
    selecao.TipoConsulta = kOrdemListagemMAPlanoBem;
    selecao.Selecao = kSelecaoCalculada;
    selecao.Qualificador = 0;
    if (p.bemtra) {
        selecao.FiltroTransferencia = kFiltroTransferenciaMAPlanoBem;
        selecao.DataInicial = p.datinit;
        selecao.DataFinal = p.datfimt;
        selecao.TransSaida = p.trans_saida;
        selecao.TransEntrada = p.trans_entrada;
    }
    selecao.Campo228 = 1;
    // The account id travels as signed decimal text: 1234 becomes "1234", and an id of 0xFFFFFFFF
    // would become "-1".
    CopiaMAPlanoBem(selecao.IdGrupo, std::to_string(static_cast<std::int32_t>(conta.PosicaoCP)));

    // 2. The kind the date mode asks for.
    const bool semMovimentos = !p.bemvto && !p.bembto && !p.bemvpa && !p.bembpa && !p.bemtra;
    // Date modes 1 and 5 let calcul choose between the two kinds; mode 6 does so only when no
    // movement option is on. Mode 1 without calcul selects 31, while mode 6 with bemtra keeps the
    // 5 set above.
    if (p.reldat == 1 || p.reldat == 5 || (p.reldat == 6 && semMovimentos)) {
        selecao.Selecao = p.calcul ? kSelecaoCalculada : kSelecaoConta;
        selecao.Qualificador = 0;
    }

    // 3. The order: the client's twelve keys, the transfer options as one word, the level.
    m_ordem = {};
    std::memcpy(m_ordem.Chaves, p.mParam_Sort, sizeof p.mParam_Sort);
    // The outgoing option takes the low byte and the incoming one the high byte: 1 and 1 give
    // 0x0101, or 257.
    m_ordem.Chaves[12] = static_cast<WORD>(p.trans_saida | (p.trans_entrada << 8));
    m_ordem.Chaves[13] = p.Nivel;
    hrUltimo = m_pBens->DefineOrdem(m_ordem);

    // 4. The count, or the search.
    DWORD quantidade = 0;
    hrUltimo = m_pBens->QuantidadeConsulta(&selecao, &quantidade);
    // A search replaces the plain count. In layout 0 it is skipped when the account has no asset
    // at all; layouts 1 and 2 search in any case. The count is zeroed first so that the old number
    // cannot survive a search that writes nothing.
    if (p.pesquisa && (layout != 0 || quantidade != 0)) {
        quantidade = 0;
        hrUltimo = m_pBens->QuantidadePesquisa(&m_pesquisa, &quantidade);
    }

    // 5. The ids and their calculated values.
    if (quantidade == 0)
        return;
    // The list is not empty from here on, which the front() and back() calls below rely on. Its
    // size is capped before memory is reserved, and ids the server does not fill stay 0.
    m_ids.assign(std::min(quantidade, kMaximoIdsMAPlanoBem), 0);
    hrUltimo = m_pBens->LeIdsSelecao(static_cast<DWORD>(m_ids.size()), m_ids.data());
    m_valores.clear();
    if (p.calcul == 1) {
        // Runs parallel to m_ids: the values at position i belong to the id at position i. Without
        // calculation it stays empty, and ImprimeLinha then passes a null pointer for the values.
        m_valores.assign(m_ids.size(), RegValoresCalculados{});
        const WORD mes = p.DT_CALCULO;
        hrUltimo = m_pCalculos->LeValoresLista(static_cast<DWORD>(m_ids.size()), &mes, m_valores.data(), 4,
                                               m_ids.data(), m_ids.front(), m_ids.back());
    }

    // The species of comparison: the first selected asset's.
    if (layout != 0) {
        // Taken before the loop so that a first line of this species is not mistaken for a break.
        RegBem primeiro{};
        hrUltimo = m_pBens->LeBem(m_ids.front(), &primeiro);
        m_especieComparacao = primeiro.Especie;
    }

    // 6. The assets.
    bool impressa = false;
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        RegBem bem{};
        // Must come before the filters: it fills bem and m_especie and gives the sign they
        // receive.
        const int sinal = LeBemAntesDosFiltros(m_ids[i], bem);
        // The date test works on the record already read and comes first; only an asset that
        // passes it goes on to the test that can query the transactions server.
        if (!FiltraDataBem(bem, m_especie) || !FiltraTransacoesPeriodo(bem, m_especie, sinal, conta.PosicaoCP))
            continue;
        if (!impressa) {
            m_contaContabil = {};
            // The account band takes its texts from the listed account, cut to 12, 32 and 52
            // characters, and not from the asset's own account.
            CopiaMAPlanoBem(m_contaContabil.Codigo, TextoMAPlanoBem(conta.Codigo), 12);
            CopiaMAPlanoBem(m_contaContabil.Classificacao, TextoMAPlanoBem(conta.Classificacao), 32);
            CopiaMAPlanoBem(m_contaContabil.Descricao, TextoMAPlanoBem(conta.Nome), 52);
            Memorias().SetConta(&m_contaContabil);
            if (layout == 0)
                Memorias().nIdContaAtual = conta.PosicaoCP;
            impressao.ImprimeFaixa(FAIXA_CONTA, true, false, false, 0);
            impressa = true;
        }
        ImprimeLinha(bem, sinal, conta, i, layout);
    }

    // 7. The account's end.
    if (!impressa)
        return;
    // The last species has no following asset to trigger its break, so it is closed here. With
    // species 7, 7, 9 the band is printed before the 9 and once more at this point.
    if (layout != 0)
        ImprimeEspecie(layout);
    impressao.ImprimeFaixa(FAIXA_FIM_CONTA, true, false, false, 0);
    if (lSemQuebraPagina == 0)
        impressao.NovaPagina(false, 0);
}

// Loads what the filters and the line need: the asset, its principal's key, its age and its
// species. Returns 1 when the asset's nature equals its account's and -1 otherwise: nature 2 on
// both sides gives 1, while an asset of nature 1 in an account of nature 2 gives -1.
int CMAPlanoBem::LeBemAntesDosFiltros(DWORD id, RegBem& bem)
{
    // 1, 2. The record and its principal's key block.
    hrUltimo = m_pBens->LeBem(id, &bem);
    // Cleared for each asset, so one without a principal prints an empty principal code instead of
    // the previous asset's.
    m_chave = {};
    if (bem.IdPrincipal != 0)
        hrUltimo = m_pBens->LeChave(bem.IdPrincipal, &m_chave);

    // 3. The asset's age in months at the calculation day.
    const WORD calculo = Memorias().Trabalho.W9;
    const WORD aquisicao = bem.DataAquisicao;
    Memorias().nMesesBem = static_cast<WORD>(DiaParaCompetencia(&calculo) - DiaParaCompetencia(&aquisicao));

    // 4. The species.
    m_especie = {};
    especie.LeEspecie(bem.Especie, &m_especie);
    especie.VerificaErro(kFonteMAPlanoBem, kLinhaLeEspecieMAPlanoBem);

    // 5. The account's nature, read once for consecutive assets of one account.
    if (m_contaEmCache == 0 || m_contaEmCache != bem.ContaPatrimonial) {
        // Starts zeroed, so a read that writes nothing gives nature 0. An asset whose account is 0
        // leaves the cache marked empty, and the next asset reads again.
        RegContaPatrimonial conta{};
        hrUltimo = m_pPlanoPatrimonial->LeConta(bem.ContaPatrimonial, &conta);
        m_contaEmCache = bem.ContaPatrimonial;
        m_naturezaEmCache = NaturezaMAPlanoBem(conta.Atributos);
        hrUltimo = m_pPlanoContabil->LeConta(conta.IdContaContabil, &m_contaContabil);
    }

    // 6. An asset without nature bits does not take its account's here.
    return NaturezaMAPlanoBem(bem.Atributos) == m_naturezaEmCache ? 1 : -1;
}

// Goes from the asset account to its linked accounting account in two reads. The result is
// returned by value and leaves m_contaContabil alone, so a caller can hold the current and the
// inclusion accounts side by side.
RegContaPlano CMAPlanoBem::ContaContabilDe(DWORD idPatrimonial)
{
    RegContaPatrimonial patrimonial{};
    hrUltimo = m_pPlanoPatrimonial->LeConta(idPatrimonial, &patrimonial);
    RegContaPlano conta{};
    hrUltimo = m_pPlanoContabil->LeConta(patrimonial.IdContaContabil, &conta);
    return conta;
}

// Reads what belongs to one asset, closes the species before it if needed, publishes the records
// and prints the line with its transactions. Several records are locals handed to Memorias by
// address, so the bands that use them have to be printed before this method returns.
void CMAPlanoBem::ImprimeLinha(RegBem bem, int sinal, const DCP_REL_REGISTRO_CONTA& conta, std::size_t posicao,
                               int layout)
{
    CMemorias& memorias = Memorias();

    // 1, 2. The current and the inclusion accounts.
    const RegContaPlano contaAtual = ContaContabilDe(bem.ContaPatrimonial);
    memorias.SetContaDestino(&contaAtual);
    const RegContaPlano contaInclusao = ContaContabilDe(bem.ContaPatrimonialInclusao);
    memorias.SetContaOrigem(&contaInclusao);

    // 3. The managerial accounts.
    hrUltimo = m_pPlanoGerencial->LeConta(bem.ContaGerencial, &m_contaGerencial);
    memorias.SetGerencialDestino(&m_contaGerencial);
    // Reuses the same member, which from here holds the inclusion account. Step 7 therefore reads
    // the current account back before it is published as the line's managerial account.
    hrUltimo = m_pPlanoGerencial->LeConta(bem.ContaGerencialInclusao, &m_contaGerencial);
    memorias.SetGerencialOrigem(&m_contaGerencial);

    // 4. The supplier.
    if (m_grupos.fornecedor) {
        m_fornecedor.Registro.Codigo = bem.Fornecedor;
        hrUltimo = m_fornecedores.Le(&m_fornecedor, 0);
    }

    // 6. Plant and location.
    if (m_grupos.planta)
        hrUltimo = m_pPlantas->LePlanta(bem.Planta, &m_planta);
    if (m_grupos.local)
        hrUltimo = m_pLocais->LeLocal(bem.Local, &m_local);

    // 7. The managerial account again.
    if (m_grupos.gerencial)
        hrUltimo = m_pPlanoGerencial->LeConta(bem.ContaGerencial, &m_contaGerencial);

    // 5, 8, 9. The texts and the values.
    Registro494 textos{};
    if (m_grupos.textos)
        textos = listagem::TextosBem(bem, m_especie, NaturezaMAPlanoBem(bem.Atributos));
    // Null means no calculated values: either the calculation is off or the position lies outside
    // the list.
    const RegValoresCalculados* calculados =
        m_parametros.calcul == 1 && posicao < m_valores.size() ? &m_valores[posicao] : nullptr;
    const Registro576 valores = listagem::ValoresBem(bem, calculados, sinal);

    // 10. The calculation record; the species break.
    if (layout == 2)
        LeRegistroCalculo(&bem);
    // The break is closed before this line is printed; otherwise, in layout 1, the line would be
    // added to the subtotal of the species before it.
    if (layout != 0 && bem.Especie != m_especieComparacao) {
        m_especieComparacao = bem.Especie;
        ImprimeEspecie(layout);
    }

    // 11, 12, 13.
    impressao.SetGravaPaginas(true);
    // Works from the branch table that CarregaFiliais loaded while the servers were being opened.
    listagem::NumerosFiliais(bem, m_filiais);
    memorias.SetRegistro576(&valores);

    // 14. The history.
    listagem::HistoricoBem(*m_pHistoricos, memorias, bem);

    // 15 to 22. The line's records.
    if (layout == 0 || m_grupos.bem) {
        // Layout 0 publishes the asset even when the layout names no asset group. The code is the
        // one in the principal's key block, empty when there is no principal.
        const std::string principal(TextoMAPlanoBem(m_chave.CodBem));
        memorias.SetTextoW1(principal.c_str());
        memorias.SetBem(&bem);
    }
    if (m_grupos.planta)
        memorias.SetPlanta(&m_planta);
    if (m_grupos.local) {
        memorias.SetLocal(&m_local);
        RegRequerente requerente{};
        // The requester is found through the location, so this must follow the LeLocal call made
        // under the same flag.
        hrUltimo = m_pRequerentes->LeRequerente(m_local.IdRequerente, &requerente);
        memorias.SetRequerente(&requerente);
    }
    // Replaces the listed account that ImprimeConta published for the account band; the line shows
    // the asset's current account.
    memorias.SetConta(&contaAtual);
    if (m_grupos.gerencial)
        memorias.SetContaGerencial(&m_contaGerencial);
    if (m_grupos.especie)
        memorias.SetEspecie(&m_especie);
    if (m_grupos.textos)
        memorias.SetRegistro494(&textos);
    if (m_grupos.fornecedor)
        memorias.SetFornecedor(&m_fornecedor);

    // 23. The line: layout 1 also adds it into the species subtotals of band 4.
    if (layout == 1)
        impressao.ImprimeFaixa(FAIXA_BEM, true, true, true, FAIXA_ESPECIE);
    else
        impressao.ImprimeFaixa(FAIXA_BEM, true, false, false, 0);

    // 24. Its transactions.
    ImprimeTransacoes(bem, m_especie, sinal, conta.PosicaoCP, bem.ContaPatrimonial);
}

void CMAPlanoBem::ImprimeEspecie(int layout)
{
    // This print engine keeps a break total on the detail band's item and prints it with the
    // band that closes the break: band 4 of layout 1 shows, under band 2's columns, the
    // species subtotal of the lines since the last break, and starts the next one.
    if (layout == 1)
        impressao.ImprimeFaixa(FAIXA_ESPECIE, true, false, true, FAIXA_BEM);
    else
        impressao.ImprimeFaixa(FAIXA_ESPECIE, true, false, false, 0);
}

bool CMAPlanoBem::LeRegistroCalculo(const RegBem* bem)
{
    Registro144 registro{};
    const HRESULT hr = m_pCalculos->LeMes(bem->IdBem, m_parametros.DT_CALCULO, &registro);
    hrUltimo = hr;
    // 1 is S_FALSE, a success code that a plain FAILED test would let through; here it counts as
    // no record, and nothing is published.
    if (hr < 0 || hr == 1)
        return false;
    Memorias().SetRegistro144(&registro);
    return true;
}

// ---- Filters ----------------------------------------------------------------------------------

bool CMAPlanoBem::FiltraDataBem(RegBem bem, RegEspecie /*especie*/) const
{
    return listagem::FiltraDataBem(m_parametros, bem);
}

bool CMAPlanoBem::FiltraTransacoesPeriodo(RegBem bem, RegEspecie /*especie*/, int sinal, DWORD idConta)
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    // The shared filter receives a callback instead of the server, so it decides which transaction
    // types are looked up, and when.
    return listagem::FiltraTransacoesPeriodo(p, bem, [&](int tipo) {
        return TemTransacaoNoPeriodo(bem.IdBem, p.datinit, p.datfimt, tipo, sinal, idConta);
    });
}

bool CMAPlanoBem::TemTransacaoNoPeriodo(DWORD idBem, WORD primeiro, WORD ultimo, int tipo, int /*sinal*/,
                                        DWORD /*idConta*/)
{
    return listagem::TemTransacaoNoPeriodo(*m_pTransacoes, idBem, primeiro, ultimo, tipo,
                                           listagem::kTransacaoContaPatrimonial);
}

// ---- The transactions section ---------------------------------------------------------------

void CMAPlanoBem::ImprimeTransacoes(RegBem bem, RegEspecie /*especie*/, int sinal, DWORD idListado,
                                    DWORD /*idConta*/)
{
    // The period is the one used by the transfer selection and the transaction filter. The account
    // passed on is the listed one, not the asset's current one.
    ListaTransacoes(bem.IdBem, m_parametros.datinit, m_parametros.datfimt, sinal, idListado);
}

std::int32_t CMAPlanoBem::ListaTransacoes(DWORD idBem, WORD primeiro, WORD ultimo, int sinal, DWORD idListado)
{
    // Get() lends the pointers without passing ownership, so this structure is valid only while
    // the servers are open and must not be kept beyond the call.
    listagem::ServidoresTransacoes s;
    s.transacoes = m_pTransacoes.Get();
    s.patrimonial = m_pPlanoPatrimonial.Get();
    s.contabil = m_pPlanoContabil.Get();
    s.gerencial = m_pPlanoGerencial.Get();
    s.plantas = m_pPlantas.Get();
    s.locais = m_pLocais.Get();
    s.historicos = m_pHistoricos.Get();
    s.filial = m_pFilial.Get();
    listagem::OpcoesTransacoes opcoes;
    opcoes.conta = listagem::OpcoesTransacoes::Conta::Patrimonial;
    opcoes.idListado = idListado;
    opcoes.sinal = sinal;
    return listagem::ListaTransacoes(s, Memorias(), impressao, m_parametros, idBem, primeiro, ultimo, opcoes).hr;
}

// ---- Accounts and branches ------------------------------------------------------------------

int CMAPlanoBem::ComparaClassificacao(const DCP_REL_REGISTRO_CONTA& a, const DCP_REL_REGISTRO_CONTA& b)
{
    // The copies guarantee the terminator strcasecmp needs. The comparison is by character and
    // ignores case, so "1.10" comes before "1.2".
    const std::string x(TextoMAPlanoBem(a.Classificacao));
    const std::string y(TextoMAPlanoBem(b.Classificacao));
    return strcasecmp(x.c_str(), y.c_str());
}

// Builds the account list when the client sent none. The texts come from the linked accounting
// account, but PosicaoCP keeps the asset account's id, which the selection needs.
void CMAPlanoBem::CarregaContas()
{
    DWORD quantidade = 0;
    hrUltimo = m_pPlanoPatrimonial->Quantidade(&quantidade);
    m_contasProprias.clear();
    if (quantidade != 0) {
        std::vector<DWORD> ids(std::min(quantidade, kMaximoIdsMAPlanoBem));
        hrUltimo = m_pPlanoPatrimonial->LeIds(static_cast<DWORD>(ids.size()), ids.data());
        m_contasProprias.resize(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const RegContaPlano contabil = ContaContabilDe(ids[i]);
            DCP_REL_REGISTRO_CONTA& item = m_contasProprias[i];
            CopiaMAPlanoBem(item.Codigo, TextoMAPlanoBem(contabil.Codigo));
            CopiaMAPlanoBem(item.Classificacao, TextoMAPlanoBem(contabil.Classificacao));
            CopiaMAPlanoBem(item.Nome, TextoMAPlanoBem(contabil.Descricao));
            item.PosicaoCP = ids[i];
        }
    }
    // Points into the vector, so it must not grow or shrink while the list is in use. With no
    // accounts the count is 0 and the account loop does nothing.
    m_pRegistrosConta = m_contasProprias.data();
    m_nRegistrosConta = static_cast<std::uint32_t>(m_contasProprias.size());
    // Tells LiberaServidores that the list belongs to this object; a client's array is left
    // untouched there.
    lContasProprias = 1;
}

bool CMAPlanoBem::CarregaFiliais(BSTR /*empresa*/, WORD usuario)
{
    // 1. The user's branch flags.
    ConectaPermissoes();
    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    BlocoAberturaFiliais bloco{};
    const std::string_view empresa = TextoMAPlanoBem(dialogo.sEmpresa);
    std::memcpy(bloco.Empresa, empresa.data(), std::min<std::size_t>(empresa.size(), 24));
    bloco.Usuario = dialogo.hUsuario;
    bloco.Secao = dialogo.nSecao;
    // No null test is needed before this call: ConectaPermissoes ends the process when the server
    // cannot be created.
    hrUltimo = m_pPermissoes->Abre(bloco);
    DEF_FILIAIS_ATIVAS flags{};
    hrUltimo = m_pPermissoes->LeFiliaisAtivas(usuario, &flags);

    // 2, 3. The visible branches among 0 to 499.
    WORD quantidade = 0;
    hrUltimo = m_pFilial->QuantidadeFiliais(&quantidade);
    m_nFiliaisVisiveis = 0;
    m_filiaisVisiveis = {};
    // Packs the numbers of the flagged branches at the front of the list: flags at 0, 3 and 7 give
    // 0, 3, 7 and a count of 3.
    for (std::size_t filial = 0; filial < MAX_FILIAIS; ++filial)
        if (flags.FiliaisAtivas[filial] != 0)
            m_filiaisVisiveis[static_cast<std::size_t>(m_nFiliaisVisiveis++)] = static_cast<WORD>(filial);

    // 4. The branch table.
    m_pPermissoes.Release();
    // The table is sized by the branch server's own count and is not limited to the visible
    // branches. The permissions server is no longer needed by then.
    m_filiais.assign(quantidade, RegFilial{});
    if (quantidade != 0)
        hrUltimo = m_pFilial->LeFiliais(quantidade, m_filiais.data());
    return true;
}

// ---- Servers ------------------------------------------------------------------------------

bool CMAPlanoBem::ConectaBens()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_Bens, m_pBens, m_pServerInfo));
}

bool CMAPlanoBem::ConectaEspecie()
{
    especie.Conecta(TRUE);
    // The species client reports its own failures through VerificaErro; the result comes from its
    // connection state, not from an HRESULT.
    especie.VerificaErro(kFonteMAPlanoBem, kLinhaConectaMAPlanoBem);
    return especie.Conectado();
}

bool CMAPlanoBem::ConectaCalculos()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_ValoresCalculados, m_pCalculos, m_pServerInfo));
}

bool CMAPlanoBem::ConectaTransacoes()
{
    // Created without m_pServerInfo, as are the plant, location and two branch servers; the other
    // servers created through CreateServer receive it.
    return SUCCEEDED(qk::com::CreateServer(CLSID_Transacoes, m_pTransacoes));
}

bool CMAPlanoBem::ConectaPlantas()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_Plantas, m_pPlantas));
}

bool CMAPlanoBem::ConectaLocais()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_Locais, m_pLocais));
}

bool CMAPlanoBem::ConectaPlanoContabil()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_PlanoQK, m_pPlanoContabil, m_pServerInfo));
}

bool CMAPlanoBem::ConectaPlanoGerencial()
{
    // The same class as the accounting chart, in a second instance. They differ only by the chart
    // letter given at opening, so one cannot stand in for the other.
    return SUCCEEDED(qk::com::CreateServer(CLSID_PlanoQK, m_pPlanoGerencial, m_pServerInfo));
}

bool CMAPlanoBem::ConectaPlanoPatrimonial()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_PlanoPatrimonial, m_pPlanoPatrimonial, m_pServerInfo));
}

bool CMAPlanoBem::ConectaRequerentes()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_Requerentes, m_pRequerentes, m_pServerInfo));
}

bool CMAPlanoBem::ConectaHistorico()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_Historicos, m_pHistoricos, m_pServerInfo));
}

bool CMAPlanoBem::ConectaFilial()
{
    const HRESULT hr = qk::com::CreateServer(CLSID_QKCN_Filial, m_pFilial);
    // Traced before the result is tested, so a failed creation leaves its mark too.
    Trace("QKCN_Filial", kFonteMAPlanoBem, __LINE__);
    if (FAILED(hr)) {
        // Without the branches no listing can be printed: the request ends here.
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1);
    }
    return true;
}

bool CMAPlanoBem::ConectaPermissoes()
{
    if (FAILED(qk::com::CreateServer(CLSID_AcessoFiliais, m_pPermissoes))) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1);
    }
    return true;
}

// False means that a server could not be created. The results of the opens only go to hrUltimo,
// each replacing the one before, and do not change the return value.
bool CMAPlanoBem::AbreServidores(const char* empresa, WORD usuario, LONG secao)
{
    // 1. The creations, in their order.
    bool (CMAPlanoBem::*const conexoes[])() = {
        &CMAPlanoBem::ConectaBens,          &CMAPlanoBem::ConectaEspecie,      &CMAPlanoBem::ConectaCalculos,
        &CMAPlanoBem::ConectaTransacoes,    &CMAPlanoBem::ConectaPlantas,      &CMAPlanoBem::ConectaLocais,
        &CMAPlanoBem::ConectaPlanoPatrimonial, &CMAPlanoBem::ConectaPlanoContabil, &CMAPlanoBem::ConectaPlanoGerencial,
        &CMAPlanoBem::ConectaRequerentes,   &CMAPlanoBem::ConectaFilial,       &CMAPlanoBem::ConectaHistorico,
    };
    // Stops at the first failure; the servers already created stay for the caller to release.
    for (auto conecta : conexoes)
        if (!(this->*conecta)())
            return false;

    // 2. The opens.
    const std::string_view nome(empresa);
    const qk::Bstr bstr{nome};
    hrUltimo = m_pBens->Abre(bstr, usuario, secao);
    especie.Inicializa(empresa, usuario, secao);
    especie.VerificaErro(kFonteMAPlanoBem, kLinhaInicializaMAPlanoBem);
    hrUltimo = m_pCalculos->Abre(bstr, usuario, 0, 1);
    hrUltimo = m_pTransacoes->Abre(bstr, usuario, secao);
    hrUltimo = m_pPlanoContabil->Abre(BlocoPlanoMAPlanoBem(nome, usuario, secao, 'C'));
    hrUltimo = m_pPlanoGerencial->Abre(BlocoPlanoMAPlanoBem(nome, usuario, secao, 'G'));
    BlocoAberturaRequerente requerente{};
    requerente.Usuario = usuario;
    requerente.Secao = secao;
    // One byte is kept for the terminator here, unlike in the block for the charts, where the
    // company may fill the whole field.
    std::memcpy(requerente.Empresa, nome.data(), std::min(nome.size(), sizeof requerente.Empresa - 1));
    hrUltimo = m_pRequerentes->Abre(requerente);
    hrUltimo = m_pPlantas->Abre(bstr, usuario, secao);
    hrUltimo = m_pLocais->Abre(bstr, usuario, secao);
    hrUltimo = m_pPlanoPatrimonial->Abre(bstr, usuario, secao);
    hrUltimo = m_pFilial->Abre(bstr, usuario, secao);
    // Has to follow the opening of the branch server, which it asks for the number of branches and
    // their table.
    CarregaFiliais(bstr, usuario);
    hrUltimo = m_pHistoricos->Abre(bstr, usuario, secao);
    hrUltimo = m_pHistoricos->AbreLeitura();

    // 3. The readings.
    hrUltimo = m_pPlanoPatrimonial->AbreLeitura();
    hrUltimo = m_pPlantas->AbreLeitura();
    hrUltimo = m_pLocais->AbreLeitura();
    return true;
}

// Can run on a half-created set and again from the destructor after a normal end, since each
// pointer is tested before a method is called through it. Closing comes before releasing, because
// no call can be made through a released pointer.
void CMAPlanoBem::LiberaServidores()
{
    if (m_pBens) {
        const RegFiltroBens zeros{};
        hrUltimo = m_pBens->DefineFiltro(&zeros);
    }
    if (m_pHistoricos) {
        hrUltimo = m_pHistoricos->Fecha();
        m_pHistoricos.Release();
    }
    m_pPlanoGerencial.Release();
    m_pPermissoes.Release();
    if (m_pFilial) {
        m_pFilial.Release();
        Trace("~QKCN_Filial", kFonteMAPlanoBem, __LINE__);
    }
    m_pRequerentes.Release();
    especie.Desconecta();
    if (m_pBens) {
        hrUltimo = m_pBens->Fecha();
        m_pBens.Release();
    }
    m_pCalculos.Release();
    m_pTransacoes.Release();
    if (m_pPlantas) {
        hrUltimo = m_pPlantas->FechaLeitura();
        m_pPlantas.Release();
    }
    if (m_pLocais) {
        hrUltimo = m_pLocais->FechaLeitura();
        m_pLocais.Release();
    }
    m_pPlanoContabil.Release();
    if (m_pPlanoPatrimonial) {
        hrUltimo = m_pPlanoPatrimonial->FechaLeitura();
        m_pPlanoPatrimonial.Release();
    }
    // Only a list built by CarregaContas is dropped. The pointer and count are reset with it, so
    // nothing points into freed memory and the next run loads the accounts again.
    if (lContasProprias) {
        m_contasProprias.clear();
        m_contasProprias.shrink_to_fit();
        m_pRegistrosConta = nullptr;
        m_nRegistrosConta = 0;
        lContasProprias = 0;
    }
    m_filiais.clear();
}
