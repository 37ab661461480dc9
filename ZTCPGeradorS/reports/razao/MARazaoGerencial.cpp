/*
 * Computes and prints a ledger per managerial account and month, taking the request's accounts or,
 * without any, the analytic accounts of the managerial chart. ImprimeFilial chooses the list and
 * hands it to ImprimeContas of the base class. For a month, CalculaMes adds the loaded movements
 * into m_grupos and m_entradas, a Resumo method turns those sums into m_resumo, and AcumulaTotais
 * adds the resulting increments to the account and report totals. That order matters, because each
 * step reads what the one before left in the shared run state.
 */
#include "ZTCPGeradorS/reports/razao/MARazaoGerencial.h"

#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstring>

using razao::MontanteA;
using razao::Vetor;
using razao::VetorDe;
using razao::SomaS;
using razao::SomaP;
using moeda::Soma;
using moeda::Subtrai;

namespace {

// A transfer counts when it changed the managerial account or the branch.
constexpr DWORD kTransfereGerencial = 0x400;
constexpr DWORD kEntreFiliaisMARazaoGerencial = 0x10000;

// Kinds of the movements.
constexpr unsigned kBaixaTotalMARazaoGerencial = 5;
// Compared only within the sales list: kind 7 goes to G3, while every other kind found there
// counts as a partial sale in G5. Write-offs split the same way, with 5 going to G2 and the rest
// to G4.
constexpr unsigned kVendaTotalMARazaoGerencial = 7;
constexpr unsigned kAglutinacao = 20;

// The analytic accounts of a chart, and the id bits of a chart list item.
constexpr char kContaAnalitica = 'A';
// Keeps the low 24 bits: an IdConta of 0x02000011 is read as account 0x11.
constexpr DWORD kMascaraId = 0xFFFFFF;

// The groups of the computation.
using enum razao::Grupo;


// The servers: created, opened on the managerial chart (no Prepara), released.
namespace passos_razao_gerencial {
using namespace servidores;
using enum servidores::Servidor;
// IndicesMoeda and ArquivoCalculo are created here but have no entry in the opening table below.
constexpr Passo kCriaRazaoGerencial[] = {Cria(IndicesMoeda),   Cria(AcessoFiliais),    Cria(Filial),
                                         Cria(PlanoGerencial), Cria(PlanoPatrimonial), Cria(Bens),
                                         Cria(Transacoes),     Cria(ArquivoCalculo)};
// The Plano Patrimonial is opened as the suite's servers expect, never read by this report.
constexpr Passo kAbreRazaoGerencial[] = {Abre(AcessoFiliais),    Abre(Filial), Abre(PlanoGerencial),
                                         Abre(PlanoPatrimonial), Abre(Bens),   Abre(Transacoes)};
// Names all eight servers of the creation table, including the two without an opening step. A
// server added there needs its entry here too.
constexpr Passo kLiberaRazaoGerencial[] = {Libera(IndicesMoeda),   Libera(ArquivoCalculo),   Libera(AcessoFiliais),
                                           Libera(Filial),         Libera(PlanoGerencial),   Libera(PlanoPatrimonial),
                                           Libera(Bens),           Libera(Transacoes)};
}   // namespace passos_razao_gerencial

// The managerial chart; bands 2 to 13: the previous balance as computed, the
// corrected value only when its first amount is not 0 and as it is, the month's depreciation
// by its first amount, no suffixes, no flag characters in the totals.
razao::FormaRazao FormaRazaoGerencial()
{
    razao::FormaRazao forma;
    forma.abertura = {passos_razao_gerencial::kCriaRazaoGerencial, passos_razao_gerencial::kAbreRazaoGerencial,
                      passos_razao_gerencial::kLiberaRazaoGerencial, 2};
    forma.chave = razao::ChaveConta::Gerencial;
    forma.faixas = {false, false, razao::FormaFaixas::Corrigido::NaoZero, false, false};
    return forma;
}

}   // namespace

CMARazaoGerencial::CMARazaoGerencial() : QuadroRazao(FormaRazaoGerencial()) {}

CMARazaoGerencial::~CMARazaoGerencial()
{
    // Runs while the account list members still exist. The base destructor could not reach this
    // override, since virtual calls made there no longer dispatch to the derived class.
    CMARazaoGerencial::LiberaRecursos();
}

// ---- The run ------------------------------------------------------------------------------

bool CMARazaoGerencial::Imprime()
{
    return ImprimeUmaVez();
}

// Builds the account list in three steps: ask the chart for its item count, read that many items,
// then read each account's full record and keep the analytic ones.
void CMARazaoGerencial::CarregaContas()
{
    m_contasProprias.clear();
    DWORD quantidade = 0;
    m_servidores.PlanoGerencial()->QuantidadeLista(qk::Bstr(std::string_view("X")), 0, &quantidade);
    // An empty chart leaves m_contasProprias empty, so ImprimeFilial passes on an empty list.
    if (quantidade == 0)
        return;
    // The count comes from the server, so the buffer is capped at one million items. LeLista
    // receives the capped size and not the original count, which keeps the request equal to the
    // room available.
    std::vector<ItemListaPlano> itens(std::min<DWORD>(quantidade, 1'000'000));
    m_servidores.PlanoGerencial()->LeLista(static_cast<DWORD>(itens.size()), itens.data());
    for (const ItemListaPlano& item : itens) {
        // Cleared for each item because the result of LeConta is not looked at: a record left
        // untouched has Tipo 0, differs from 'A' and is skipped.
        RegContaPlano conta{};
        m_servidores.PlanoGerencial()->LeConta(item.IdConta & kMascaraId, &conta);
        if (conta.Tipo != kContaAnalitica)
            continue;
        DCP_REL_REGISTRO_CONTA r{};
        razao::CopiaTexto(r.Codigo, conta.Codigo, 12);
        razao::CopiaTexto(r.Classificacao, conta.Classificacao, sizeof conta.Classificacao);
        razao::CopiaTexto(r.Nome, conta.Descricao, sizeof conta.Descricao);
        r.PosicaoCP = conta.Id;
        r.taxa = 0;
        m_contasProprias.push_back(r);
    }
}

void CMARazaoGerencial::ImprimeFilial()
{
    m_itemConta = RegContaPlano{};
    if (m_pRegistrosConta && m_nRegistrosConta > 0) {
        // A view of the request's own array, not a copy, so sorting the accounts reorders the
        // caller's data. The array must outlive the run.
        m_contas = std::span(m_pRegistrosConta, m_nRegistrosConta);
    } else {
        CarregaContas();
        // Also a view: m_contasProprias must not grow or be cleared while the accounts are
        // printed.
        m_contas = m_contasProprias;
    }
    ImprimeContas(m_contas);
    m_impressao.Finaliza();
}

void CMARazaoGerencial::ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta)
{
    m_impressao.SetGravaPaginas(true);
    // Cleared before the copies so that no field of the previous account remains in the ones not
    // set here.
    m_itemConta = RegContaPlano{};
    razao::CopiaCampo(m_itemConta.Classificacao, conta.Classificacao, 32);
    razao::CopiaCampo(m_itemConta.Codigo, conta.Codigo, 12);
    razao::CopiaCampo(m_itemConta.Descricao, conta.Nome, 52);
    if (CMemorias* memorias = Memorias()) {
        // Hands over the address of a member, not of a local, so the record still exists after
        // this method returns and while the band is printed.
        memorias->SetConta(&m_itemConta);
        memorias->Trabalho.W19 = 0;
        memorias->Trabalho.W20 = 0;
    }
    m_impressao.ImprimeFaixa(razao::kFaixaConta, true, false, false, 0);
}

void CMARazaoGerencial::LiberaRecursos()
{
    LiberaPeriodo();
    m_contasProprias.clear();
    // The span may point into the vector just cleared or into the request's array, so it is reset
    // together with them.
    m_contas = {};
    Libera();
}

// ---- One account and month ------------------------------------------------------------------

void CMARazaoGerencial::CalculaMes(DWORD conta)
{
    // The sums in m_grupos and m_entradas are only added to here, never cleared, so they must be
    // at zero before the call or the previous month is counted again.
    const auto chave = razao::ChaveConta::Gerencial;
    auto qualifica = [&](const RegTransacao& t) {
        return DWORD{t.ContaGerencialOrigem} == conta && FilialSelecionada(t.FilialOrigem) && razao::MesDe(t.Data) == m_mes;
    };
    // The asset's type is the high byte of Tipo: 0x0312 gives 3, which BaseMovimento checks
    // against the value types chosen for the report.
    auto base = [&](const ChaveBem& atributos) { return razao::BaseMovimento(m_tiposValor, WORD{atributos.Tipo} >> 8); };

    // 1. Entries.
    const auto& entradas = m_movimentos.entradas;
    // Starts at the position Inicio finds and stops at the first record of another account. This
    // needs the list ordered by managerial account; the write-off, sale and merge loops rely on
    // the same order.
    for (std::size_t i = razao::Inicio(entradas, conta, chave);
         i < entradas.size() && razao::ContaDe(entradas[i], chave) == conta; ++i) {
        const RegEntradaBem& e = entradas[i];
        if (!FilialSelecionada(e.Filial) || razao::MesDe(e.Data) != m_mes || !razao::BaseEntrada(m_tiposValor, WORD{e.Tipo} >> 8))
            continue;
        for (std::size_t k = 0; k < 4; ++k)
            m_entradas[k] = Soma(m_entradas[k], e.Valores[k].int64);
        // The line carries amounts 0, 1 and 3. Amount 2 goes only into m_entradas[2], which the
        // summary subtracts together with amount 0.
        Acumula(razao::kEntrada, e.Data, e.Valores[0].int64, e.Valores[1].int64, e.Valores[3].int64);
    }

    // 2.
    MarcaLeituraBens();

    // 3. Write-offs.
    const auto& baixas = m_movimentos.baixas;
    for (std::size_t i = razao::Inicio(baixas, conta, chave); i < baixas.size() && baixas[i].ContaGerencialOrigem == conta;
         ++i) {
        const RegTransacao& t = baixas[i];
        // The test order matters for cost: the asset is read only for records that already match
        // account, branch and month.
        if (!qualifica(t) || !base(LeChave(t.IdBem)))
            continue;
        const Vetor v = VetorDe(t, MontanteA::Em460);
        if (razao::Tipo(t) == kBaixaTotalMARazaoGerencial) {
            m_grupos[G2] += v;
            Acumula(razao::kBaixaTotal, t.Data, v.A, v.D, v.M[9]);
        } else {
            m_grupos[G4] += v;
            Acumula(razao::kBaixaParcial, t.Data, v.A, v.D, v.M[9]);
        }
    }

    // 4. Sales.
    const auto& vendas = m_movimentos.vendas;
    for (std::size_t i = razao::Inicio(vendas, conta, chave); i < vendas.size() && vendas[i].ContaGerencialOrigem == conta;
         ++i) {
        const RegTransacao& t = vendas[i];
        if (!qualifica(t) || !base(LeChave(t.IdBem)))
            continue;
        const Vetor v = VetorDe(t, MontanteA::Em460);
        if (razao::Tipo(t) == kVendaTotalMARazaoGerencial) {
            m_grupos[G3] += v;
            Acumula(razao::kVendaTotal, t.Data, v.A, v.D, v.M[9]);
        } else {
            m_grupos[G5] += v;
            Acumula(razao::kVendaParcial, t.Data, v.A, v.D, v.M[9]);
        }
    }

    // 5. Transfers: every record of the month, out and in. A record that cannot touch this
    // account is not read (its read would change nothing).
    for (const RegTransacao& t : m_movimentos.transferencias) {
        // The other loops stop on the origin account and would miss records where this account is
        // only the destination, so the whole list is walked.
        if (razao::MesDe(t.Data) != m_mes)
            continue;
        const DWORD origem = t.ContaGerencialOrigem;
        const DWORD destino = t.ContaGerencialDestino;
        if (origem != conta && destino != conta)
            continue;
        if (!base(LeChave(t.IdBem)))
            continue;
        const bool transfere = (t.Atributos & (kTransfereGerencial | kEntreFiliaisMARazaoGerencial)) != 0;
        if (!transfere)
            continue;
        const Vetor v = VetorDe(t, MontanteA::Em324);
        // Two readings of the same record: v, with its A amount taken by Em324, feeds the groups,
        // and linha, taken by Em460, feeds the printed line. They are not interchangeable.
        const Vetor linha = VetorDe(t, MontanteA::Em460);
        if (origem == conta && FilialSelecionada(t.FilialOrigem)) {
            m_grupos[G1] += v;
            Acumula(razao::kSaidaTransf, t.Data, linha.A, linha.D, linha.M[9]);
        }
        // Not an alternative to the test above. A transfer between two selected branches within
        // the same account enters both G1 and G0 and gives two lines; its amounts then cancel in
        // the previous balance.
        if (destino == conta && FilialSelecionada(t.FilialDestino)) {
            m_grupos[G0] += v;
            Acumula(razao::kEntradaTransf, t.Data, linha.A, linha.D, linha.M[9]);
        }
    }

    // 6. Merges: counted as movement of the month, never printed. 7. Splits take no part.
    const auto& aglutinacoes = m_movimentos.aglutinacoes;
    for (std::size_t i = razao::Inicio(aglutinacoes, conta, chave);
         i < aglutinacoes.size() && aglutinacoes[i].ContaGerencialOrigem == conta; ++i) {
        const RegTransacao& t = aglutinacoes[i];
        // No group receives a merge, so it leaves the summary and the totals derived from the
        // groups unchanged.
        if (!qualifica(t) || !base(LeChave(t.IdBem)) || razao::Tipo(t) != kAglutinacao)
            continue;
        const Vetor linha = VetorDe(t, MontanteA::Em460);
        Acumula(razao::kAglutinacao, t.Data, linha.A, linha.D, linha.M[9]);
    }
}

// ---- The summary block --------------------------------------------------------------------

namespace {

// BD, DS and DE, alike with and without a calculation record.
void Transferencias(razao::Resumo& r, const std::array<Vetor, EstadoRazaoGerencial::kGrupos>& g, std::int32_t bruta)
{
    r.BD = razao::Depreciacoes(SomaS(g));
    if (bruta) {
        r.DS = razao::Depreciacoes(g[G1]);
        r.DE = razao::Depreciacoes(g[G0]);
    } else {
        r.DS = {g[G1].M[5], g[G1].M[6], g[G1].M[10]};
        r.DE = {g[G0].M[5], Soma(g[G0].M[6], g[G0].M[8]), Soma(g[G0].M[10], g[G0].M[11])};
    }
}

}   // namespace

void CMARazaoGerencial::ResumoCalculado(const RegCalculoMensal& registro)
{
    const razao::Celulas c(registro);
    const auto& g = m_grupos;
    const auto& e = m_entradas;
    const Vetor s = SomaS(g);
    const Vetor p = SomaP(g);
    razao::Resumo& r = m_resumo;

    // The closing value is the calculated one less total write-offs and sales; the second and
    // third amounts add the partial ones back. With C66 = 1000, G2.D = 200, G4.D = 50 and the
    // others 0, VC[1] is 850.
    r.VC = {Subtrai(Soma(c.C58, c.C74), Soma(g[G2].A, g[G3].A)), Soma(Subtrai(c.C66, Soma(g[G2].D, g[G3].D)), g[G4].D, g[G5].D),
            Soma(Subtrai(c.C146, Soma(g[G2].M[9], g[G3].M[9])), g[G4].M[9], g[G5].M[9])};
    // The previous balance is worked backwards from VC, so VC must be set first: what left is
    // added, what came in is subtracted. With VC[1] = 850, s.D = 250, G0.D = 100, e[1] = 300 and
    // G1.D = 0, SA[1] is 700.
    r.SA = {Subtrai(Soma(r.VC[0], s.A, g[G1].A, g[G1].M[0]), Soma(c.C82, g[G0].A, g[G0].M[0], e[0], e[2])),
            Subtrai(Soma(r.VC[1], s.D, g[G1].D), Soma(g[G0].D, e[1])),
            Subtrai(Soma(r.VC[2], s.M[9], g[G1].M[9]), Soma(g[G0].M[9], e[3]))};
    r.CM = c.C82;
    // Must precede DA, which takes the BD set here; VL in turn needs both VC and DA.
    Transferencias(r, g, bDeprecTransfBruta);
    r.DA = razao::DepreciacaoAcumulada(c, r.BD, p);
    r.DM = {Soma(c.C130, p.M[7]), Soma(c.C138, p.M[8]), Soma(c.C162, p.M[11])};
    r.CDA = c.C90;
    r.CDM = 0;
    r.VL = razao::Diferenca(r.VC, r.DA);
}

void CMARazaoGerencial::ResumoSemCalculo()
{
    const auto& g = m_grupos;
    const auto& e = m_entradas;
    const Vetor s = SomaS(g);
    const Vetor p = SomaP(g);
    razao::Resumo& r = m_resumo;

    r.VC = {0, 0, 0};
    // The same backward calculation as with a record, with VC and the correction at 0. Entries of
    // 300 and no other movement give SA[1] = -300.
    r.SA = {Subtrai(Soma(s.A, g[G1].A, g[G1].M[0]), Soma(g[G0].A, g[G0].M[0], e[0], e[2])),
            Subtrai(Soma(s.D, g[G1].D), Soma(g[G0].D, e[1])), Subtrai(Soma(s.M[9], g[G1].M[9]), Soma(g[G0].M[9], e[3]))};
    r.CM = 0;
    Transferencias(r, g, bDeprecTransfBruta);
    r.DA = razao::SomaTriplas(r.BD, razao::Depreciacoes(p));
    if (bDeprecTransfBruta)
        r.DM = {Soma(Subtrai(g[G1].M[7], g[G0].M[7]), p.M[7]), Soma(Subtrai(g[G1].M[8], g[G0].M[8]), p.M[8]),
                Soma(Subtrai(g[G1].M[11], g[G0].M[11]), p.M[11])};
    else
        r.DM = {p.M[7], p.M[8], p.M[11]};
    r.CDA = 0;
    r.CDM = 0;
    // With VC at 0 the net value is just the accumulated depreciation negated: DA[0] = 120 gives
    // -120.
    r.VL = {moeda::Oposto(r.DA[0]), moeda::Oposto(r.DA[1]), moeda::Oposto(r.DA[2])};
}

razao::Incrementos CMARazaoGerencial::IncrementosMes() const
{
    const auto& g = m_grupos;
    // Transfers are passed as A plus M[0], the same sums that SA uses. m_resumo must already hold
    // this month's summary.
    return razao::IncrementosDoMes(m_resumo, m_entradas, Soma(g[G0].A, g[G0].M[0]), Soma(g[G1].A, g[G1].M[0]), g[G0], g[G1], SomaS(g));
}

void CMARazaoGerencial::AcumulaTotais()
{
    const razao::Incrementos incrementos = IncrementosMes();
    m_totaisConta.Soma(incrementos);
    // The report receives the month's increment: the account's running totals would count
    // every month again in each later month of a longer period.
    m_totaisFilial.Soma(incrementos);
}
