/*
 * Prints an asset listing broken by managerial account, in one of three layouts. Imprime picks the
 * layout and ImprimeQuebra drives the run: it starts the output, opens the servers, settles and
 * sorts the accounts, sets the asset filter and walks the accounts. ImprimeConta selects one
 * account's assets and passes them through LeBemAntesDosFiltros and two filters before
 * ImprimeLinha fills the shared Memorias records and prints the bands. The species and the
 * principal's key travel between these methods in members, so one asset must be finished before
 * the next is read. Server results go to hrUltimo and mostly do not stop the run; a failed start
 * or server creation does.
 */
#include "ZTCPGeradorS/reports/bens/MAGerencialBem.h"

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
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>

namespace {

constexpr const char* kFonteMAGerencialBem = "MAGerencialBem.cpp";
// Lines of the fatal-error reports after the species client's calls.
constexpr int kLinhaConectaMAGerencialBem = 198;
constexpr int kLinhaLeEspecieMAGerencialBem = 702;
// Lines of the parallel-description reports.
constexpr int kLinhaContas = 377;
constexpr int kLinhaPrimeiroTeste = 955;
constexpr int kLinhaSegundoTeste = 1012;

// The answers of the parallel-description read that say the description exists.
constexpr HRESULT kParalelaEncontrada = 0;
// Accepted like a full success: TestaParalela reports an account for results other than this one
// and zero.
constexpr HRESULT kParalelaSemTexto = 16021;
// The code and the addition fill the two placeholders; CarregaContasGerenciais passes an empty
// code and 0 because it tests accounts, not assets.
constexpr char kTextoParalela[] = "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem: %s Adicao: %u .";
// The report errors of the two parallel tests of a line, by layout.
constexpr std::int16_t kErroContas = 124;
// The row is the layout and the column the test within ImprimeLinha: in layout 1 the first test
// reports 132 and the repeated one 135. The layout must stay within 0 to 2, as it indexes this
// table directly.
constexpr std::int16_t kErrosTeste[3][2] = {{131, 132}, {132, 135}, {136, 137}};

constexpr WORD kOrdemListagem = 31;
constexpr DWORD kSelecaoGerencial = 7;
constexpr DWORD kFiltroTransferencia = 32;
// Counts of the chart's accounts or of an account's assets beyond this are not allocated.
constexpr DWORD kMaximoIdsMAGerencialBem = 10'000'000;

// The view points into the field itself, so the field must outlive it. A text that fills the N
// characters has no terminator, which is why callers copy the view into a std::string before
// giving it to a C function.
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
    // The smallest of the three lengths wins: a 20-character text with a limit of 12 in a 16-byte
    // field copies 12. The N - 1 term keeps the last byte zero even if a caller passes a limit
    // larger than the field.
    std::memcpy(campo, texto.data(), std::min({texto.size(), limite, N - 1}));
}

// Both chart servers are opened with this block, and `plano` tells them apart: AbreServidores
// passes 'C' for one and 'G' for the other. The company is cut to the field's width, and a shorter
// one stays padded with the zeros of the initialisation.
BlocoAberturaPlano BlocoPlano(std::string_view empresa, WORD usuario, LONG secao, char plano)
{
    BlocoAberturaPlano bloco{};
    std::memcpy(bloco.Empresa, empresa.data(), std::min(empresa.size(), sizeof bloco.Empresa));
    bloco.Campo24 = usuario;
    bloco.Campo26 = static_cast<DWORD>(secao);
    bloco.Plano = plano;
    return bloco;
}

// The nature is the top two bits, so the result runs from 0 to 3: 0x80000000 gives 2. Zero means
// the record carries no nature, the case LeBemAntesDosFiltros treats apart.
unsigned NaturezaMAGerencialBem(DWORD atributos)
{
    return atributos >> 30;
}

}   // namespace

CMAGerencialBem::CMAGerencialBem() = default;

CMAGerencialBem::~CMAGerencialBem()
{
    // A request that ended inside the run (a server that could not be created) still lets
    // go of every server.
    LiberaServidores();
}

// ---- The run ----------------------------------------------------------------------------------

bool CMAGerencialBem::Imprime()
{
    m_falhou = false;
    // An order outside 0 to 2 prints nothing and still returns true, because m_falhou keeps the
    // value set just above.
    switch (m_parametros.ordem_quebra) {
    case 0: ImprimeQuebra0(); break;
    case 1: ImprimeQuebra1(); break;
    case 2: ImprimeQuebra2(); break;
    default: break;
    }
    return !m_falhou;
}

void CMAGerencialBem::ImprimeQuebra0()
{
    ImprimeQuebra(0);
}

void CMAGerencialBem::ImprimeQuebra1()
{
    ImprimeQuebra(1);
}

void CMAGerencialBem::ImprimeQuebra2()
{
    ImprimeQuebra(2);
}

// The layout changes little here; it is handed down to ImprimeConta, where it decides the species
// breaks, the sign rule, the error numbers and what follows an asset line.
void CMAGerencialBem::ImprimeQuebra(int layout)
{
    // 1. The output.
    m_contexto.nFaixasTitulo = 2;
    // The title band count goes into the context before the context is handed over and the output
    // started, so that the print engine starts with it.
    impressao.SetContexto(m_contexto);
    if (!impressao.Inicia(true)) {
        nErroRelatorio = 1;
        m_falhou = true;
        return;
    }

    // 2. The servers.
    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    // A copy is made because AbreServidores and the supplier client take a terminated text, which
    // the dialog field does not guarantee when it is full.
    const std::string empresa(Texto(dialogo.sEmpresa));
    // A creation may fail halfway through the list, leaving earlier servers alive; they are
    // released here at once.
    if (!AbreServidores(empresa.c_str(), dialogo.hUsuario, dialogo.nSecao)) {
        LiberaServidores();
        m_falhou = true;
        return;
    }

    // 3. What the layout asks for.
    MarcaGrupos();

    // 4. The accounts, in classification order.
    if (!m_pRegistrosConta || m_nRegistrosConta == 0)
        CarregaContasGerenciais();
    hrUltimo = m_pBens->IniciaSelecao();
    // The sort works in place, so a list handed in by the creator is reordered too. Being stable,
    // it keeps accounts with equal classifications in the order they came.
    std::stable_sort(m_pRegistrosConta, m_pRegistrosConta + m_nRegistrosConta,
                     [](const DCP_REL_REGISTRO_CONTA& a, const DCP_REL_REGISTRO_CONTA& b) {
                         return ComparaClassificacao(a, b) < 0;
                     });

    // 5. The value bases and the status of the selection.
    const DCP_REL_PARAMETROS& p = m_parametros;
    // Each option adds its own bit, so several value bases can be asked for together: valori with
    // adicao gives 0x30000000.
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
    // These two bits do not depend on an option. With coresp and BensAtivos also set the mask
    // becomes 1 + 6 + 0x40 = 0x47.
    mascaras.Situacao |= 4 | 2;
    if (p.BensAtivos != 0)
        mascaras.Situacao |= 0x40;
    if (p.vlrsoc)
        mascaras.Opcoes |= 1;
    // The filter stays on the asset server for the whole run, across the selections of the
    // accounts; LiberaServidores replaces it with a zeroed one before closing the server.
    hrUltimo = m_pBens->DefineFiltro(&mascaras);

    // 6. The supplier client; 7. the search over every branch.
    m_fornecedor = {};
    // The supplier client is opened outside AbreServidores because it depends on the layout's
    // groups, known after MarcaGrupos. The same flag guards its release at the end.
    if (m_grupos.fornecedor)
        hrUltimo = m_fornecedores.Abre(empresa.c_str(), dialogo.hUsuario, static_cast<DWORD>(dialogo.nSecao));
    m_pesquisa.ATIVARFILIAIS = 1;

    // 8. The accounts.
    for (std::uint32_t i = 0; i < m_nRegistrosConta; ++i)
        ImprimeConta(m_pRegistrosConta[i], layout);

    // 9. The end.
    impressao.ImprimeFaixa(FAIXA_FIM, true, false, false, 0);
    m_ids.clear();
    m_valores.clear();
    // This also drops an account list the report loaded for itself and nulls its pointer, so the
    // accounts must not be touched after this call and a further run loads them again.
    LiberaServidores();
    if (m_grupos.fornecedor)
        m_fornecedores.LiberaServidores();
    impressao.Finaliza();
}

// Finds out which groups of variables the layout uses. ImprimeLinha consults the flags to skip
// server reads and records that the layout would not show.
void CMAGerencialBem::MarcaGrupos()
{
    using gruposvariaveis::Grupo;
    // Ties each group to the member that receives its flag; a new group needs a line here as well
    // as a member, or its flag stays false.
    static constexpr std::pair<Grupo, bool Grupos::*> kCampos[] = {
        {Grupo::ContaGerencial, &Grupos::gerencial}, {Grupo::Registro494, &Grupos::textos},
        {Grupo::Fornecedor, &Grupos::fornecedor}, {Grupo::Bem, &Grupos::bem},
        {Grupo::Especie, &Grupos::especie}, {Grupo::Planta, &Grupos::planta},
        {Grupo::Local, &Grupos::local},
    };
    m_grupos = {};
    gruposvariaveis::Copia(gruposvariaveis::GruposDoLayout(m_contexto), m_grupos, kCampos);
}


// Prints one account with its assets. The account band waits for the first asset that passes the
// filters, so an account whose assets are all left out prints nothing, not even its closing band
// or page break.
void CMAGerencialBem::ImprimeConta(const DCP_REL_REGISTRO_CONTA& conta, int layout)
{
    const DCP_REL_PARAMETROS& p = m_parametros;

    // 1. The account's selection: its managerial account, whatever the date mode.
    hrUltimo = m_pBens->IniciaSelecao();
    RegConsultaBens selecao{};
    selecao.TipoConsulta = kOrdemListagem;
    selecao.Selecao = kSelecaoGerencial;
    selecao.Qualificador = 0;
    // The period and the two transfer directions go into the selection just for transfer listings;
    // otherwise these fields keep the zeros of the initialisation.
    if (p.bemtra) {
        selecao.FiltroTransferencia = kFiltroTransferencia;
        selecao.DataInicial = p.datinit;
        selecao.DataFinal = p.datfimt;
        selecao.TransSaida = p.trans_saida;
        selecao.TransEntrada = p.trans_entrada;
    }
    selecao.Campo228 = 1;
    // The server receives the account id as decimal text: PosicaoCP 1234 becomes "1234".
    Copia(selecao.IdGrupo, std::to_string(static_cast<std::int32_t>(conta.PosicaoCP)));

    // 3. The order: the client's twelve keys, the transfer options as one word, the level.
    m_ordem = {};
    std::memcpy(m_ordem.Chaves, p.mParam_Sort, sizeof p.mParam_Sort);
    // The outgoing option takes the low byte and the incoming one the high byte: with both at 1
    // the word is 0x0101, or 257.
    m_ordem.Chaves[12] = static_cast<WORD>(p.trans_saida | (p.trans_entrada << 8));
    m_ordem.Chaves[13] = p.Nivel;
    hrUltimo = m_pBens->DefineOrdem(m_ordem);

    // 4. The count, or the search in every layout.
    DWORD quantidade = 0;
    // This runs even when the search is on, since the search narrows the selection made here; just
    // its count is then replaced.
    hrUltimo = m_pBens->QuantidadeConsulta(&selecao, &quantidade);
    if (p.pesquisa) {
        // Cleared so that a search that fails without writing a count does not leave the wider
        // selection's count behind.
        quantidade = 0;
        hrUltimo = m_pBens->QuantidadePesquisa(&m_pesquisa, &quantidade);
    }

    // 5. The ids and their calculated values.
    if (quantidade == 0)
        return;
    // The size of this vector, not the server's count, rules everything below: both list reads ask
    // for it and the loop runs over it, so the cap holds throughout.
    m_ids.assign(std::min(quantidade, kMaximoIdsMAGerencialBem), 0);
    hrUltimo = m_pBens->LeIdsSelecao(static_cast<DWORD>(m_ids.size()), m_ids.data());
    m_valores.clear();
    if (p.calcul == 1) {
        // One value record for each id, at the same index. ImprimeConta passes that index to
        // ImprimeLinha, so ids must not be removed or reordered once the values are read.
        m_valores.assign(m_ids.size(), RegValoresCalculados{});
        const WORD mes = p.DT_CALCULO;
        hrUltimo = m_pCalculos->LeValoresLista(static_cast<DWORD>(m_ids.size()), &mes, m_valores.data(), 4,
                                               m_ids.data(), m_ids.front(), m_ids.back());
    }

    // The species of comparison: the first selected asset's.
    if (layout != 0) {
        RegBem primeiro{};
        hrUltimo = m_pBens->LeBem(m_ids.front(), &primeiro);
        // Sets the starting point for the break test in ImprimeLinha; without it the species left
        // by the preceding account would cause a break at the first line.
        m_especieComparacao = primeiro.Especie;
    }

    // 6. The assets.
    bool impressa = false;
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        RegBem bem{};
        int sinal = 1;
        // Must come before the filters: it fills the record and m_especie, and works out the sign
        // they are given.
        if (!LeBemAntesDosFiltros(m_ids[i], bem, layout, sinal))
            continue;
        // The cheap date test runs first; the transaction test, which may query the server, is
        // skipped when it fails.
        if (!FiltraDataBem(bem, m_especie) || !FiltraTransacoesPeriodo(bem, m_especie, sinal, conta.PosicaoCP))
            continue;
        if (!impressa) {
            m_contaContabil = {};
            // The managerial account is poured into an accounting account record, so the account
            // band reads it through the same Memorias slot the asset lines use for their own
            // account.
            Copia(m_contaContabil.Codigo, Texto(conta.Codigo), 12);
            Copia(m_contaContabil.Classificacao, Texto(conta.Classificacao), 32);
            Copia(m_contaContabil.Descricao, Texto(conta.Nome), 52);
            Memorias().SetConta(&m_contaContabil);
            impressao.ImprimeFaixa(FAIXA_CONTA, true, false, false, 0);
            impressa = true;
        }
        ImprimeLinha(bem, sinal, conta, i, layout);
    }

    // 7. The account's end.
    if (!impressa)
        return;
    // ImprimeLinha prints a species band when the species changes, which leaves the last species
    // of the account open; it is closed here.
    if (layout != 0)
        impressao.ImprimeFaixa(FAIXA_ESPECIE, true, false, false, 0);
    impressao.ImprimeFaixa(FAIXA_FIM_CONTA, true, false, false, 0);
    if (lSemQuebraPagina == 0)
        impressao.NovaPagina(false, 0);
}

// Reads an asset and what the filters and the line need about it, and returns false to leave it
// out. The sign is set once the asset has passed the month and state tests, so it means nothing
// after a false result.
bool CMAGerencialBem::LeBemAntesDosFiltros(DWORD id, RegBem& bem, int layout, int& sinal)
{
    const DCP_REL_PARAMETROS& p = m_parametros;

    // The record and its principal's key block; the asset's age in months.
    hrUltimo = m_pBens->LeBem(id, &bem);
    // Cleared first, so an asset without a principal does not show the key of the one read before
    // it.
    m_chave = {};
    if (bem.IdPrincipal != 0)
        hrUltimo = m_pBens->LeChave(bem.IdPrincipal, &m_chave);
    const WORD calculo = Memorias().Trabalho.W9;
    const WORD aquisicao = bem.DataAquisicao;
    // The age is the difference of two month numbers, so days within the month do not count. Both
    // dates are copied to locals because the conversion takes an address.
    Memorias().nMesesBem = static_cast<WORD>(DiaParaCompetencia(&calculo) - DiaParaCompetencia(&aquisicao));

    // 1. Calculated values: an asset counted from a month after the calculation month is out.
    if (p.calcul && DiaParaCompetencia(&aquisicao) > p.DT_CALCULO)
        return false;

    // 2. The state bits the date modes ask for.
    const bool bit4 = (bem.Atributos & 0x4) != 0;
    const bool bit8 = (bem.Atributos & 0x8) != 0;
    // Mode 1 wants both bits clear, mode 5 wants 0x4 and mode 6 wants 0x8; other modes do not look
    // at them. An asset with just 0x8 set passes mode 6 and fails modes 1 and 5.
    if ((p.reldat == 1 && (bit4 || bit8)) || (p.reldat == 5 && !bit4) || (p.reldat == 6 && !bit8))
        return false;

    // 3. The nature of the asset's Plano Patrimonial account, read for every asset; an asset
    // without nature bits takes it, except in layout 2.
    RegContaPatrimonial conta{};
    hrUltimo = m_pPlanoPatrimonial->LeConta(bem.ContaPatrimonial, &conta);
    const unsigned naturezaConta = NaturezaMAGerencialBem(conta.Atributos);
    unsigned naturezaBem = NaturezaMAGerencialBem(bem.Atributos);
    // With no bits on the asset and nature 2 on the account, layouts 0 and 1 take 2 and the sign
    // is 1; layout 2 keeps 0, which differs from 2, and the sign is -1.
    if (naturezaBem == 0 && layout != 2)
        naturezaBem = naturezaConta;
    sinal = naturezaBem == naturezaConta ? 1 : -1;

    // 4. The species.
    m_especie = {};
    // Left for last so that assets already dropped cost no species read. The result stays in
    // m_especie for the filters and for ImprimeLinha.
    especie.LeEspecie(bem.Especie, &m_especie);
    especie.VerificaErro(kFonteMAGerencialBem, kLinhaLeEspecieMAGerencialBem);
    return true;
}

void CMAGerencialBem::TestaParalela(DWORD idConta, std::int16_t erro, std::string_view codigo, unsigned adicao,
                                    int linha)
{
    // Cleared so that a failed read publishes an empty description below instead of the one of the
    // account tested before.
    m_descricaoParalela = {};
    const HRESULT hr = m_pPlanoGerencial->LeContaParalela(idConta, &m_descricaoParalela);
    hrUltimo = hr;
    if (hr != kParalelaEncontrada && hr != kParalelaSemTexto) {
        nErroRelatorio = erro;
        // The view may lack a terminator, which %s needs; the copy supplies it.
        const std::string texto(codigo);
        std::snprintf(m_sErro, sizeof m_sErro, kTextoParalela, texto.c_str(), adicao);
        impressao.GravaErro(erro, hr, m_sErro, linha, kFonteMAGerencialBem);
    }
    // Published after a failure too: the listing goes on and its bands read this record.
    Memorias().SetDescricaoParalelaGerencial(&m_descricaoParalela);
}

// Goes from the asset's account to the accounting one in two reads: the first record supplies the
// id for the second.
RegContaPlano CMAGerencialBem::ContaContabilDe(DWORD idPatrimonial)
{
    RegContaPatrimonial patrimonial{};
    hrUltimo = m_pPlanoPatrimonial->LeConta(idPatrimonial, &patrimonial);
    RegContaPlano conta{};
    hrUltimo = m_pPlanoContabil->LeConta(patrimonial.IdContaContabil, &conta);
    return conta;
}

// Prints one asset that passed the filters. It relies on m_chave and m_especie as
// LeBemAntesDosFiltros left them, so no other asset may be read between the two calls.
void CMAGerencialBem::ImprimeLinha(RegBem bem, int sinal, const DCP_REL_REGISTRO_CONTA& conta, std::size_t posicao,
                                   int layout)
{
    CMemorias& memorias = Memorias();
    const std::string codigo(Texto(bem.CodBem));

    // 1, 2. The current and the inclusion accounts.
    const RegContaPlano contaAtual = ContaContabilDe(bem.ContaPatrimonial);
    memorias.SetContaDestino(&contaAtual);
    const RegContaPlano contaInclusao = ContaContabilDe(bem.ContaPatrimonialInclusao);
    // The account at inclusion is the origin and the current one the destination; the managerial
    // pair below follows the same rule.
    memorias.SetContaOrigem(&contaInclusao);

    // 3. The managerial accounts; the current one's parallel description is tested.
    hrUltimo = m_pPlanoGerencial->LeConta(bem.ContaGerencial, &m_contaGerencial);
    memorias.SetGerencialDestino(&m_contaGerencial);
    TestaParalela(bem.ContaGerencial, kErrosTeste[layout][0], codigo, bem.Adicao, kLinhaPrimeiroTeste);
    hrUltimo = m_pPlanoGerencial->LeConta(bem.ContaGerencialInclusao, &m_contaGerencial);
    memorias.SetGerencialOrigem(&m_contaGerencial);

    // 4. The supplier.
    if (m_grupos.fornecedor) {
        // The code placed in the record is the key of the read that follows, which fills the same
        // record.
        m_fornecedor.Registro.Codigo = bem.Fornecedor;
        hrUltimo = m_fornecedores.Le(&m_fornecedor, 0);
    }

    // 6. Plant and location.
    if (m_grupos.planta)
        hrUltimo = m_pPlantas->LePlanta(bem.Planta, &m_planta);
    if (m_grupos.local)
        hrUltimo = m_pLocais->LeLocal(bem.Local, &m_local);

    // 7. The managerial account again, and its parallel description.
    if (m_grupos.gerencial) {
        // Needed because m_contaGerencial now holds the inclusion account; without this read
        // SetContaGerencial would publish that one instead of the current account.
        hrUltimo = m_pPlanoGerencial->LeConta(bem.ContaGerencial, &m_contaGerencial);
        TestaParalela(bem.ContaGerencial, kErrosTeste[layout][1], codigo, bem.Adicao, kLinhaSegundoTeste);
    }

    // 5, 8, 9. The texts and the values.
    Registro494 textos{};
    if (m_grupos.textos)
        textos = listagem::TextosBem(bem, m_especie, NaturezaMAGerencialBem(bem.Atributos));
    // Null tells ValoresBem that there are no calculated values, either because they were not
    // asked for or because the position has none.
    const RegValoresCalculados* calculados =
        m_parametros.calcul == 1 && posicao < m_valores.size() ? &m_valores[posicao] : nullptr;
    const Registro576 valores = listagem::ValoresBem(bem, calculados, sinal);

    // 10. The species break.
    if (layout != 0 && bem.Especie != m_especieComparacao) {
        // If the first selected asset is of species 5 and the next printed one of species 7, the
        // band comes out before the second asset's line and 7 becomes the value to compare with.
        m_especieComparacao = bem.Especie;
        impressao.ImprimeFaixa(FAIXA_ESPECIE, true, false, false, 0);
    }

    // 11, 12, 13.
    impressao.SetGravaPaginas(true);
    listagem::NumerosFiliais(bem, m_filiais);
    memorias.SetRegistro576(&valores);

    // 14. The history.
    listagem::HistoricoBem(*m_pHistoricos, memorias, bem);

    // 15 to 22. The line's records.
    if (m_grupos.bem) {
        // The principal's code, or an empty text when the asset has no principal, since the key
        // block was cleared.
        const std::string principal(Texto(m_chave.CodBem));
        memorias.SetTextoW1(principal.c_str());
        memorias.SetBem(&bem);
    }
    if (m_grupos.planta)
        memorias.SetPlanta(&m_planta);
    if (m_grupos.local) {
        memorias.SetLocal(&m_local);
        RegRequerente requerente{};
        // The requester is found through the location, so it depends on the location read above;
        // the same flag guards both.
        hrUltimo = m_pRequerentes->LeRequerente(m_local.IdRequerente, &requerente);
        memorias.SetRequerente(&requerente);
    }
    // Replaces the managerial account that ImprimeConta put in this slot for the account band: the
    // asset line shows the asset's accounting account.
    memorias.SetConta(&contaAtual);
    if (m_grupos.gerencial)
        memorias.SetContaGerencial(&m_contaGerencial);
    if (m_grupos.especie)
        memorias.SetEspecie(&m_especie);
    if (m_grupos.textos)
        memorias.SetRegistro494(&textos);
    if (m_grupos.fornecedor)
        memorias.SetFornecedor(&m_fornecedor);

    // 23. The line; layouts 1 and 2 print band 3 right after it and no transactions.
    impressao.ImprimeFaixa(FAIXA_BEM, true, false, false, 0);
    if (layout != 0) {
        impressao.ImprimeFaixa(FAIXA_TRANSACAO, true, false, false, 0);
        return;
    }

    // 24. Its transactions that touch the listed managerial account.
    ImprimeTransacoes(bem, m_especie, sinal, conta.PosicaoCP, bem.ContaPatrimonial);
}

// ---- Filters ----------------------------------------------------------------------------------

bool CMAGerencialBem::FiltraDataBem(RegBem bem, RegEspecie /*especie*/) const
{
    return listagem::FiltraDataBem(m_parametros, bem);
}

// The shared filter decides which kinds of transaction matter for the chosen options; the lambda
// lets it ask, kind by kind, whether this asset has one in the period.
bool CMAGerencialBem::FiltraTransacoesPeriodo(RegBem bem, RegEspecie /*especie*/, int sinal, DWORD idConta)
{
    const DCP_REL_PARAMETROS& p = m_parametros;
    return listagem::FiltraTransacoesPeriodo(p, bem, [&](int tipo) {
        return TemTransacaoNoPeriodo(bem.IdBem, p.datinit, p.datfimt, tipo, sinal, idConta);
    });
}

bool CMAGerencialBem::TemTransacaoNoPeriodo(DWORD idBem, WORD primeiro, WORD ultimo, int tipo, int /*sinal*/,
                                        DWORD /*idConta*/)
{
    // The last argument limits the search to transactions of the managerial account kind.
    return listagem::TemTransacaoNoPeriodo(*m_pTransacoes, idBem, primeiro, ultimo, tipo,
                                           listagem::kTransacaoContaGerencial);
}

// ---- The transactions section ---------------------------------------------------------------

void CMAGerencialBem::ImprimeTransacoes(RegBem bem, RegEspecie /*especie*/, int sinal, DWORD idListado,
                                    DWORD /*idConta*/)
{
    ListaTransacoes(bem.IdBem, m_parametros.datinit, m_parametros.datfimt, sinal, idListado);
}

// Gathers the servers and the options for the shared transaction listing, which does the printing.
// The pointers are lent for the call; this object keeps ownership.
std::int32_t CMAGerencialBem::ListaTransacoes(DWORD idBem, WORD primeiro, WORD ultimo, int sinal, DWORD idListado)
{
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
    // The listed account is a managerial one: it is compared with the transaction's managerial
    // accounts. This listing's copy of the record starts zeroed for every transaction.
    opcoes.conta = listagem::OpcoesTransacoes::Conta::Gerencial;
    opcoes.idListado = idListado;
    opcoes.sinal = sinal;
    opcoes.zeraRegistro = true;
    return listagem::ListaTransacoes(s, Memorias(), impressao, m_parametros, idBem, primeiro, ultimo, opcoes).hr;
}

// ---- Accounts and branches ------------------------------------------------------------------

int CMAGerencialBem::ComparaClassificacao(const DCP_REL_REGISTRO_CONTA& a, const DCP_REL_REGISTRO_CONTA& b)
{
    // Copies are made because strcasecmp needs terminated texts. The comparison is by character
    // and ignores case, so "1.10" comes before "1.2".
    const std::string x(Texto(a.Classificacao));
    const std::string y(Texto(b.Classificacao));
    return strcasecmp(x.c_str(), y.c_str());
}

// Builds the account list when the creator supplied none or an empty one. It needs the managerial
// chart server open, so it runs after AbreServidores.
void CMAGerencialBem::CarregaContasGerenciais()
{
    // 1. The entries of the analytic account list.
    DWORD quantidade = 0;
    hrUltimo = m_pPlanoGerencial->QuantidadeLista(qk::Bstr(std::string_view("X")), 0, &quantidade);
    std::vector<ItemListaPlano> entradas(std::min(quantidade, kMaximoIdsMAGerencialBem));
    if (!entradas.empty())
        hrUltimo = m_pPlanoGerencial->LeLista(static_cast<DWORD>(entradas.size()), entradas.data());

    // 2, 3. Each account with its parallel description tested; the analytic ones listed. No
    // asset is at hand: the message names none.
    m_contasProprias.clear();
    for (const ItemListaPlano& entrada : entradas) {
        RegContaPlano conta{};
        // Keeps the low 24 bits of the entry's id: 0x05000123 reads account 0x123. The ids stored
        // in the list are cut the same way.
        hrUltimo = m_pPlanoGerencial->LeConta(entrada.IdConta & 0xFFFFFF, &conta);
        // Placed before the type test so that accounts which will not be listed have their
        // description tested as well.
        TestaParalela(entrada.IdConta, kErroContas, "", 0, kLinhaContas);
        if (conta.Tipo != 'A')
            continue;
        DCP_REL_REGISTRO_CONTA& item = m_contasProprias.emplace_back();
        Copia(item.Codigo, Texto(conta.Codigo));
        Copia(item.Classificacao, Texto(conta.Classificacao));
        Copia(item.Nome, Texto(conta.Descricao));
        item.PosicaoCP = conta.Id & 0xFFFFFF;
    }
    // Taken after the loop, because the vector may move its records while it grows and an earlier
    // pointer would be left dangling.
    m_pRegistrosConta = m_contasProprias.data();
    m_nRegistrosConta = static_cast<std::uint32_t>(m_contasProprias.size());
    // Marks the list as the report's own, so LiberaServidores frees it; a list from the creator is
    // left alone.
    lContasProprias = 1;
}

// Loads the branches the user may see and the branch table. It calls the branch server, so
// AbreServidores runs it once that server is open.
bool CMAGerencialBem::CarregaFiliais(BSTR /*empresa*/, WORD usuario)
{
    // 1. The user's branch flags.
    ConectaPermissoes();
    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    BlocoAberturaFiliais bloco{};
    const std::string_view empresa = Texto(dialogo.sEmpresa);
    std::memcpy(bloco.Empresa, empresa.data(), std::min<std::size_t>(empresa.size(), 24));
    bloco.Usuario = dialogo.hUsuario;
    bloco.Secao = dialogo.nSecao;
    hrUltimo = m_pPermissoes->Abre(bloco);
    DEF_FILIAIS_ATIVAS flags{};
    // The flags start at zero, so if the read fills nothing no branch counts as visible.
    hrUltimo = m_pPermissoes->LeFiliaisAtivas(usuario, &flags);

    // 2, 3. The visible branches among 0 to 499.
    WORD quantidade = 0;
    hrUltimo = m_pFilial->QuantidadeFiliais(&quantidade);
    m_nFiliaisVisiveis = 0;
    m_filiaisVisiveis = {};
    // Packs the numbers of the flagged branches at the front: flags at 0, 3 and 7 give the numbers
    // 0, 3, 7 and a count of 3.
    for (std::size_t filial = 0; filial < MAX_FILIAIS; ++filial)
        if (flags.FiliaisAtivas[filial] != 0)
            m_filiaisVisiveis[static_cast<std::size_t>(m_nFiliaisVisiveis++)] = static_cast<WORD>(filial);

    // 4. The branch table.
    m_pPermissoes.Release();
    m_filiais.assign(quantidade, RegFilial{});
    if (quantidade != 0)
        hrUltimo = m_pFilial->LeFiliais(quantidade, m_filiais.data());
    return true;
}

// ---- Servers ------------------------------------------------------------------------------

bool CMAGerencialBem::ConectaBens()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_Bens, m_pBens, m_pServerInfo));
}

bool CMAGerencialBem::ConectaEspecie()
{
    // The species client keeps its own state: the outcome is checked through its error report and
    // then asked from it, not taken from a returned result.
    especie.Conecta(TRUE);
    especie.VerificaErro(kFonteMAGerencialBem, kLinhaConectaMAGerencialBem);
    return especie.Conectado();
}

bool CMAGerencialBem::ConectaCalculos()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_ValoresCalculados, m_pCalculos, m_pServerInfo));
}

bool CMAGerencialBem::ConectaTransacoes()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_Transacoes, m_pTransacoes));
}

bool CMAGerencialBem::ConectaPlantas()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_Plantas, m_pPlantas));
}

bool CMAGerencialBem::ConectaLocais()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_Locais, m_pLocais));
}

bool CMAGerencialBem::ConectaPlanoContabil()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_PlanoQK, m_pPlanoContabil, m_pServerInfo));
}

bool CMAGerencialBem::ConectaPlanoGerencial()
{
    // The same server class as the accounting chart, in a separate object; the letter given at the
    // opening makes it the managerial one.
    return SUCCEEDED(qk::com::CreateServer(CLSID_PlanoQK, m_pPlanoGerencial, m_pServerInfo));
}

bool CMAGerencialBem::ConectaPlanoPatrimonial()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_PlanoPatrimonial, m_pPlanoPatrimonial, m_pServerInfo));
}

bool CMAGerencialBem::ConectaRequerentes()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_Requerentes, m_pRequerentes, m_pServerInfo));
}

bool CMAGerencialBem::ConectaHistorico()
{
    return SUCCEEDED(qk::com::CreateServer(CLSID_Historicos, m_pHistoricos, m_pServerInfo));
}

bool CMAGerencialBem::ConectaFilial()
{
    const HRESULT hr = qk::com::CreateServer(CLSID_QKCN_Filial, m_pFilial);
    Trace("QKCN_Filial", kFonteMAGerencialBem, __LINE__);
    if (FAILED(hr)) {
        // Without the branches no listing can be printed: the request ends here.
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1);
    }
    return true;
}

// Not part of the list in AbreServidores: this server is needed just for the user's branch flags,
// so CarregaFiliais creates it, uses it and lets it go.
bool CMAGerencialBem::ConectaPermissoes()
{
    if (FAILED(qk::com::CreateServer(CLSID_AcessoFiliais, m_pPermissoes))) {
        AfxMessageBox(TEXTO_FALHA_INTERFACE_FILIAL, MB_OK);
        qk::platform::EndProcess(1);
    }
    return true;
}

// Returns false at the first creation that fails, leaving the caller to release the earlier ones.
// The results of the openings are kept in hrUltimo and do not end the sequence.
bool CMAGerencialBem::AbreServidores(const char* empresa, WORD usuario, LONG secao)
{
    // 1. The creations, in their order.
    bool (CMAGerencialBem::*const conexoes[])() = {
        &CMAGerencialBem::ConectaBens,          &CMAGerencialBem::ConectaEspecie,
        &CMAGerencialBem::ConectaCalculos,      &CMAGerencialBem::ConectaTransacoes,
        &CMAGerencialBem::ConectaPlantas,       &CMAGerencialBem::ConectaLocais,
        &CMAGerencialBem::ConectaPlanoPatrimonial, &CMAGerencialBem::ConectaPlanoContabil,
        &CMAGerencialBem::ConectaPlanoGerencial, &CMAGerencialBem::ConectaFilial,
        &CMAGerencialBem::ConectaHistorico,     &CMAGerencialBem::ConectaRequerentes,
    };
    for (auto conecta : conexoes)
        if (!(this->*conecta)())
            return false;

    // 2. The opens (the species client's is not checked here).
    const std::string_view nome(empresa);
    const qk::Bstr bstr{nome};
    hrUltimo = m_pBens->Abre(bstr, usuario, secao);
    especie.Inicializa(empresa, usuario, secao);
    hrUltimo = m_pCalculos->Abre(bstr, usuario, 0, 1);
    hrUltimo = m_pTransacoes->Abre(bstr, usuario, secao);
    hrUltimo = m_pPlanoContabil->Abre(BlocoPlano(nome, usuario, secao, 'C'));
    hrUltimo = m_pPlanoGerencial->Abre(BlocoPlano(nome, usuario, secao, 'G'));
    hrUltimo = m_pPlantas->Abre(bstr, usuario, secao);
    hrUltimo = m_pLocais->Abre(bstr, usuario, secao);
    hrUltimo = m_pPlanoPatrimonial->Abre(bstr, usuario, secao);
    hrUltimo = m_pFilial->Abre(bstr, usuario, secao);
    hrUltimo = m_pHistoricos->Abre(bstr, usuario, secao);
    // The history needs this second opening before HistoricoBem can read from it.
    hrUltimo = m_pHistoricos->AbreLeitura();
    BlocoAberturaRequerente requerente{};
    requerente.Usuario = usuario;
    requerente.Secao = secao;
    // One byte is held back so that the zeroed block still ends the name, however long the company
    // is.
    std::memcpy(requerente.Empresa, nome.data(), std::min(nome.size(), sizeof requerente.Empresa - 1));
    hrUltimo = m_pRequerentes->Abre(requerente);
    CarregaFiliais(bstr, usuario);

    // 3. The readings.
    hrUltimo = m_pPlanoPatrimonial->AbreLeitura();
    // These reading modes have a matching FechaLeitura in LiberaServidores; a new one here needs
    // its pair there.
    hrUltimo = m_pPlantas->AbreLeitura();
    hrUltimo = m_pLocais->AbreLeitura();
    return true;
}

// Runs after a partial opening, at the end of a run and again from the destructor, so it must cope
// with servers that were not created or are already gone. Interfaces that need a last call are
// tested before it.
void CMAGerencialBem::LiberaServidores()
{
    if (m_pBens) {
        const RegFiltroBens zeros{};
        // Takes the listing's masks off while the server is still open; it is closed further down.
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
        Trace("~QKCN_Filial", kFonteMAGerencialBem, __LINE__);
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
    if (lContasProprias) {
        // The records go together with the pointer and the count, so nothing is left pointing into
        // freed memory and the next run sees that it has no list.
        m_contasProprias.clear();
        m_contasProprias.shrink_to_fit();
        m_pRegistrosConta = nullptr;
        m_nRegistrosConta = 0;
        lContasProprias = 0;
    }
    m_filiais.clear();
}
