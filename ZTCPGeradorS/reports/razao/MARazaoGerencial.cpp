#include "ZTCPGeradorS/reports/razao/MARazaoGerencial.h"

#include "framework/DiaMesAno.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstring>

using razao::MontanteA;
using razao::Vetor;
using razao::VetorDe;

namespace {

// A transfer counts when it changed the managerial account or the branch.
constexpr DWORD kTransfereGerencial = 0x400;
constexpr DWORD kEntreFiliaisMARazaoGerencial = 0x10000;

// Kinds of the movements.
constexpr unsigned kBaixaTotalMARazaoGerencial = 5;
constexpr unsigned kVendaTotalMARazaoGerencial = 7;
constexpr unsigned kAglutinacao = 20;

// The analytic accounts of a chart, and the id bits of a chart list item.
constexpr char kContaAnalitica = 'A';
constexpr DWORD kMascaraId = 0xFFFFFF;

// The groups of the computation.
using enum razao::Grupo;

// The servers, in their creation order.
constexpr razao::Servidor kServidoresRazaoGerencial[] = {
    razao::Servidor::Indices, razao::Servidor::Acesso,      razao::Servidor::Filial,     razao::Servidor::Plano,
    razao::Servidor::Patrimonial, razao::Servidor::Bens, razao::Servidor::Transacoes, razao::Servidor::Arquivo};

// The managerial chart (no Prepara); bands 2 to 13: the previous balance as computed, the
// corrected value only when its first amount is not 0 and as it is, the month's depreciation
// by its first amount, no suffixes, no flag characters in the totals.
razao::FormaRazao FormaRazaoGerencial()
{
    razao::FormaRazao forma;
    forma.abertura = {kServidoresRazaoGerencial, 2, 'G', false, nullptr};
    forma.chave = razao::ChaveConta::Gerencial;
    forma.faixas = {false, false, razao::FormaFaixas::Corrigido::NaoZero, false, false};
    return forma;
}

WORD MesDeMARazaoGerencial(WORD dia)
{
    return DiaParaCompetencia(&dia);
}

}   // namespace

CMARazaoGerencial::CMARazaoGerencial() : QuadroRazao(FormaRazaoGerencial()) {}

CMARazaoGerencial::~CMARazaoGerencial()
{
    CMARazaoGerencial::LiberaRecursos();
}

// ---- The run ------------------------------------------------------------------------------

bool CMARazaoGerencial::Imprime()
{
    return ImprimeUmaVez();
}

void CMARazaoGerencial::CarregaContas()
{
    m_contasProprias.clear();
    DWORD quantidade = 0;
    m_servidores.plano->QuantidadeLista(qk::Bstr(std::string_view("X")), 0, &quantidade);
    if (quantidade == 0)
        return;
    std::vector<ItemListaPlano> itens(std::min<DWORD>(quantidade, 1'000'000));
    m_servidores.plano->LeLista(static_cast<DWORD>(itens.size()), itens.data());
    for (const ItemListaPlano& item : itens) {
        RegContaPlano conta{};
        m_servidores.plano->LeConta(item.IdConta & kMascaraId, &conta);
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
        m_contas = std::span(m_pRegistrosConta, m_nRegistrosConta);
    } else {
        CarregaContas();
        m_contas = m_contasProprias;
    }
    ImprimeContas(m_contas);
    m_impressao.Finaliza();
}

void CMARazaoGerencial::ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta)
{
    m_impressao.SetGravaPaginas(true);
    m_itemConta = RegContaPlano{};
    razao::CopiaCampo(m_itemConta.Classificacao, conta.Classificacao, 32);
    razao::CopiaCampo(m_itemConta.Codigo, conta.Codigo, 12);
    razao::CopiaCampo(m_itemConta.Descricao, conta.Nome, 52);
    if (CMemorias* memorias = Memorias()) {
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
    m_contas = {};
    Libera();
}

// ---- One account and month ------------------------------------------------------------------

void CMARazaoGerencial::CalculaMes(DWORD conta)
{
    const auto chave = razao::ChaveConta::Gerencial;
    auto qualifica = [&](const RegTransacao& t) {
        return DWORD{t.ContaGerencialOrigem} == conta && FilialSelecionada(t.FilialOrigem) && MesDeMARazaoGerencial(t.Data) == m_mes;
    };
    auto base = [&](const ChaveBem& atributos) { return razao::BaseMovimento(m_tiposValor, WORD{atributos.Tipo} >> 8); };

    // 1. Entries.
    const auto& entradas = m_movimentos.entradas;
    for (std::size_t i = razao::Inicio(entradas, conta, chave);
         i < entradas.size() && razao::ContaDe(entradas[i], chave) == conta; ++i) {
        const RegEntradaBem& e = entradas[i];
        if (!FilialSelecionada(e.Filial) || MesDeMARazaoGerencial(e.Data) != m_mes || !razao::BaseEntrada(m_tiposValor, WORD{e.Tipo} >> 8))
            continue;
        for (std::size_t k = 0; k < 4; ++k)
            m_entradas[k] += e.Valores[k].int64;
        Acumula(razao::kEntrada, e.Data, e.Valores[0].int64, e.Valores[1].int64, e.Valores[3].int64);
    }

    // 2.
    MarcaLeituraBens();

    // 3. Write-offs.
    const auto& baixas = m_movimentos.baixas;
    for (std::size_t i = razao::Inicio(baixas, conta, chave); i < baixas.size() && baixas[i].ContaGerencialOrigem == conta;
         ++i) {
        const RegTransacao& t = baixas[i];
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
        if (MesDeMARazaoGerencial(t.Data) != m_mes)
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
        const Vetor linha = VetorDe(t, MontanteA::Em460);
        if (origem == conta && FilialSelecionada(t.FilialOrigem)) {
            m_grupos[G1] += v;
            Acumula(razao::kSaidaTransf, t.Data, linha.A, linha.D, linha.M[9]);
        }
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
        if (!qualifica(t) || !base(LeChave(t.IdBem)) || razao::Tipo(t) != kAglutinacao)
            continue;
        const Vetor linha = VetorDe(t, MontanteA::Em460);
        Acumula(razao::kAglutinacao, t.Data, linha.A, linha.D, linha.M[9]);
    }
}

// ---- The summary block --------------------------------------------------------------------

namespace {

// S: every write-off and sale; P: the partial ones.
Vetor SomaS(const std::array<Vetor, EstadoRazaoGerencial::kGrupos>& g)
{
    Vetor s = g[G2];
    s += g[G3];
    s += g[G4];
    s += g[G5];
    return s;
}

Vetor SomaP(const std::array<Vetor, EstadoRazaoGerencial::kGrupos>& g)
{
    Vetor p = g[G4];
    p += g[G5];
    return p;
}

// BD, DS and DE, alike with and without a calculation record.
void Transferencias(razao::Resumo& r, const std::array<Vetor, EstadoRazaoGerencial::kGrupos>& g, std::int32_t bruta)
{
    const Vetor s = SomaS(g);
    r.BD = {s.M[5] + s.M[7], s.M[6] + s.M[8], s.M[10] + s.M[11]};
    if (bruta) {
        r.DS = {g[G1].M[5] + g[G1].M[7], g[G1].M[6] + g[G1].M[8], g[G1].M[10] + g[G1].M[11]};
        r.DE = {g[G0].M[5] + g[G0].M[7], g[G0].M[6] + g[G0].M[8], g[G0].M[10] + g[G0].M[11]};
    } else {
        r.DS = {g[G1].M[5], g[G1].M[6], g[G1].M[10]};
        r.DE = {g[G0].M[5], g[G0].M[6] + g[G0].M[8], g[G0].M[10] + g[G0].M[11]};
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

    r.VC = {c.C58 + c.C74 - g[G2].A - g[G3].A, c.C66 - g[G2].D - g[G3].D + g[G4].D + g[G5].D,
            c.C146 - g[G2].M[9] - g[G3].M[9] + g[G4].M[9] + g[G5].M[9]};
    r.SA = {r.VC[0] - c.C82 + s.A + g[G1].A + g[G1].M[0] - g[G0].A - g[G0].M[0] - e[0] - e[2],
            r.VC[1] + s.D + g[G1].D - g[G0].D - e[1], r.VC[2] + s.M[9] + g[G1].M[9] - g[G0].M[9] - e[3]};
    r.CM = c.C82;
    Transferencias(r, g, bDeprecTransfBruta);
    r.DA = {c.C114 - r.BD[0] + p.M[5] + p.M[7], c.C122 - r.BD[1] + p.M[6] + p.M[8],
            c.C154 - r.BD[2] + p.M[10] + p.M[11]};
    r.DM = {c.C130 + p.M[7], c.C138 + p.M[8], c.C162 + p.M[11]};
    r.CDA = c.C90;
    r.CDM = 0;
    r.VL = {r.VC[0] - r.DA[0], r.VC[1] - r.DA[1], r.VC[2] - r.DA[2]};
}

void CMARazaoGerencial::ResumoSemCalculo()
{
    const auto& g = m_grupos;
    const auto& e = m_entradas;
    const Vetor s = SomaS(g);
    const Vetor p = SomaP(g);
    razao::Resumo& r = m_resumo;

    r.VC = {0, 0, 0};
    r.SA = {s.A + g[G1].A + g[G1].M[0] - g[G0].A - g[G0].M[0] - e[0] - e[2], s.D + g[G1].D - g[G0].D - e[1],
            s.M[9] + g[G1].M[9] - g[G0].M[9] - e[3]};
    r.CM = 0;
    Transferencias(r, g, bDeprecTransfBruta);
    r.DA = {r.BD[0] + p.M[5] + p.M[7], r.BD[1] + p.M[6] + p.M[8], r.BD[2] + p.M[10] + p.M[11]};
    if (bDeprecTransfBruta)
        r.DM = {g[G1].M[7] - g[G0].M[7] + p.M[7], g[G1].M[8] - g[G0].M[8] + p.M[8], g[G1].M[11] - g[G0].M[11] + p.M[11]};
    else
        r.DM = {p.M[7], p.M[8], p.M[11]};
    r.CDA = 0;
    r.CDM = 0;
    r.VL = {-r.DA[0], -r.DA[1], -r.DA[2]};
}

razao::Incrementos CMARazaoGerencial::IncrementosMes() const
{
    const auto& g = m_grupos;
    const auto& r = m_resumo;
    const Vetor s = SomaS(g);
    return {m_entradas[0],
            g[G0].A + g[G0].M[0],
            r.DE[0],
            g[G1].A + g[G1].M[0],
            r.DS[0],
            r.CM,
            r.DM[0],
            r.DM[1],
            s.A,
            r.BD[0],
            r.CDA,
            r.CDM,
            m_entradas[3],
            g[G0].M[9],
            r.DE[2],
            g[G1].M[9],
            r.DS[2],
            r.DM[2],
            s.M[9],
            r.BD[2]};
}

void CMARazaoGerencial::AcumulaTotais()
{
    const razao::Incrementos incrementos = IncrementosMes();
    m_totaisConta.Soma(incrementos);
    // The report receives the month's increment: the account's running totals would count
    // every month again in each later month of a longer period.
    m_totaisFilial.Soma(incrementos);
}
