#include "ZTCPGeradorS/reports/razao/MAResumoContaNivel.h"

#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"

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

// A transfer counts when it changed the account or the branch, of an asset whose attribute
// bit 0 lets its transfers count.
constexpr DWORD kEntreContasMAResumoContaNivel = 0x200;
constexpr DWORD kEntreFiliaisMAResumoContaNivel = 0x10000;
constexpr DWORD kTransfereContaMAResumoContaNivel = 0x1;

// Kinds of the movements.
constexpr unsigned kBaixaTotalMAResumoContaNivel = 5;
constexpr unsigned kVendaTotalMAResumoContaNivel = 7;
constexpr unsigned kDesmembramentoMAResumoContaNivel = 9;

// The groups of the computation.
using enum razao::Grupo;


// The accounting chart; bands 2 to 13: the previous balance plus 0.0001, itself raised and
// kept in variable 10001; the corrected value only when its first amount is not 0, plus
// 0.0001; the month's depreciation by its first amount; no suffixes, no flag characters in
// the totals.
razao::FormaRazao FormaResumoConta()
{
    razao::FormaRazao forma;
    forma.abertura = {razao::tabelas::kCriaOito, razao::tabelas::kAbreContabil, razao::tabelas::kLiberaOito, 2};
    forma.chave = razao::ChaveConta::Patrimonial;
    forma.faixas = {true, true, razao::FormaFaixas::Corrigido::NaoZeroMaisUm, false, false};
    return forma;
}

}   // namespace

CMAResumoContaNivel::CMAResumoContaNivel() : QuadroRazao(FormaResumoConta()) {}

CMAResumoContaNivel::~CMAResumoContaNivel()
{
    CMAResumoContaNivel::LiberaRecursos();
}

// ---- The run ------------------------------------------------------------------------------

bool CMAResumoContaNivel::Imprime()
{
    return ImprimeUmaVez();
}

void CMAResumoContaNivel::ImprimeFilial()
{
    m_itemConta = RegContaPlano{};
    if (m_registrosConta.empty())
        m_registrosConta = razao::ContasDoPlano(m_servidores.PlanoPatrimonial(), m_servidores.PlanoContabil());
    ImprimeContas(m_registrosConta);
    m_impressao.Finaliza();
}

void CMAResumoContaNivel::IniciaConta(const DCP_REL_REGISTRO_CONTA& conta)
{
    LeContaPatrimonial(conta.PosicaoCP);
}

void CMAResumoContaNivel::ImprimeCabecalho(const DCP_REL_REGISTRO_CONTA& conta)
{
    ImprimeCabecalhoPatrimonial(conta);
}

void CMAResumoContaNivel::LiberaRecursos()
{
    LiberaPeriodo();
    m_registrosConta.clear();
    Libera();
}

// ---- One account and month ------------------------------------------------------------------

void CMAResumoContaNivel::CarregouPeriodo()
{
    m_transferenciasPorConta = razao::TransferenciasPorConta(m_movimentos.transferencias, razao::ChaveConta::Patrimonial);
}

void CMAResumoContaNivel::CalculaMes(DWORD conta)
{
    CalculaMes(conta, razao::TransferenciasDoMes(m_movimentos.transferencias, conta, m_mes, razao::ChaveConta::Patrimonial));
}

void CMAResumoContaNivel::CalculaMes(DWORD conta, std::span<const std::uint32_t> transferencias)
{
    const auto chave = razao::ChaveConta::Patrimonial;
    auto qualifica = [&](const RegTransacao& t) {
        return DWORD{t.ContaPatrimonialOrigem} == conta && FilialSelecionada(t.FilialOrigem) && razao::MesDe(t.Data) == m_mes;
    };
    auto base = [&](const ChaveBem& atributos) { return razao::BaseMovimento(m_tiposValor, WORD{atributos.Tipo} >> 8); };

    // 1. Entries: those of account 0 count for every account.
    CalculaEntradasPatrimoniais(conta, 0);

    // 2.
    MarcaLeituraBens();

    // 4. Write-offs: a failed read leaves the cleared record (the account's nature, VO).
    const auto& baixas = m_movimentos.baixas;
    for (std::size_t i = razao::Inicio(baixas, conta, chave); i < baixas.size() && baixas[i].ContaPatrimonialOrigem == conta;
         ++i) {
        const RegTransacao& t = baixas[i];
        if (!qualifica(t))
            continue;
        const ChaveBem atributos = LeChave(t.IdBem);
        if (!base(atributos))
            continue;
        const Vetor v = ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
        if (razao::Tipo(t) == kBaixaTotalMAResumoContaNivel) {
            m_grupos[G2] += v;
            Acumula(razao::kBaixaTotal, t.Data, v.A, v.D, v.M[9]);
        } else {
            m_grupos[G4] += v;
            Acumula(razao::kBaixaParcial, t.Data, v.A, v.D, v.M[9]);
        }
    }

    // 5. Sales, whatever bit 0 of their flags.
    const auto& vendas = m_movimentos.vendas;
    for (std::size_t i = razao::Inicio(vendas, conta, chave); i < vendas.size() && vendas[i].ContaPatrimonialOrigem == conta;
         ++i) {
        const RegTransacao& t = vendas[i];
        if (!qualifica(t))
            continue;
        const ChaveBem atributos = LeChave(t.IdBem);
        if (!base(atributos))
            continue;
        const Vetor v = ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
        if (razao::Tipo(t) == kVendaTotalMAResumoContaNivel) {
            m_grupos[G3] += v;
            Acumula(razao::kVendaTotal, t.Data, v.A, v.D, v.M[9]);
        } else {
            m_grupos[G5] += v;
            Acumula(razao::kVendaParcial, t.Data, v.A, v.D, v.M[9]);
        }
    }

    // 6. Transfers: every record of the month; no amount of a loaded record is changed. A
    // record that cannot touch this account is not read (its read would change nothing): the
    // month's records of the account (from or to it) are the positions given, in list order.
    for (const std::uint32_t posicao : transferencias) {
        const RegTransacao& t = m_movimentos.transferencias[posicao];
        const DWORD origem = t.ContaPatrimonialOrigem;
        const DWORD destino = t.ContaPatrimonialDestino;
        if (origem != conta && destino != conta)
            continue;
        const ChaveBem atributos = LeChave(t.IdBem);
        if (!base(atributos) || !(atributos.Atributos & kTransfereContaMAResumoContaNivel))
            continue;
        if (!(t.Atributos & (kEntreContasMAResumoContaNivel | kEntreFiliaisMAResumoContaNivel)))
            continue;
        const Vetor v = ComNatureza(VetorDe(t, MontanteA::Em324), atributos.Atributos);
        const Vetor linha = ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
        if (origem == conta && FilialSelecionada(t.FilialOrigem)) {
            m_grupos[G1] += v;
            Acumula(razao::kSaidaTransf, t.Data, linha.A, linha.D, linha.M[9]);
        }
        const bool entra = destino == conta ||
                           (destino == 0 && origem == conta && WORD{t.FilialOrigem} != WORD{t.FilialDestino});
        if (entra && FilialSelecionada(t.FilialDestino)) {
            m_grupos[G0] += v;
            Acumula(razao::kEntradaTransf, t.Data, linha.A, linha.D, linha.M[9]);
        }
    }

    // 7. The fourth list takes no part. 8. Splits.
    const auto& desmembramentos = m_movimentos.desmembramentos;
    for (std::size_t i = razao::Inicio(desmembramentos, conta, chave);
         i < desmembramentos.size() && desmembramentos[i].ContaPatrimonialOrigem == conta; ++i) {
        const RegTransacao& t = desmembramentos[i];
        if (!qualifica(t) || razao::Tipo(t) != kDesmembramentoMAResumoContaNivel)
            continue;
        const ChaveBem atributos = LeChave(t.IdBem);
        if (!base(atributos))
            continue;
        m_grupos[G8] += ComNatureza(VetorDe(t, MontanteA::Em324), atributos.Atributos);
    }
}

// ---- The summary block --------------------------------------------------------------------

namespace {

using Grupos = std::array<Vetor, EstadoResumoConta::kGrupos>;

// BD, DS, DE, the movements' part of SA and the month's depreciation of the partial
// movements, alike with and without a calculation record.
void Comuns(razao::Resumo& r, const Grupos& g, const std::array<std::int64_t, 4>& e)
{
    const Vetor s = SomaS(g);
    r.BD = razao::Depreciacoes(s);
    r.DS = razao::Depreciacoes(g[G1]);
    r.DE = razao::Depreciacoes(g[G0]);
    r.SA = {Subtrai(Soma(s.A, g[G1].A, g[G1].M[0], g[G1].M[1]), Soma(g[G0].A, g[G0].M[0], g[G0].M[1], e[0], e[2])),
            Subtrai(Soma(s.D, g[G1].D), Soma(g[G0].D, e[1])), Subtrai(Soma(s.M[9], g[G1].M[9]), Soma(g[G0].M[9], e[3]))};
}

}   // namespace

void CMAResumoContaNivel::ResumoCalculado(const RegCalculoMensal& registro)
{
    const razao::Celulas c(registro);
    const auto& g = m_grupos;
    const Vetor p = SomaP(g);
    razao::Resumo& r = m_resumo;

    Comuns(r, g, m_entradas);
    r.VC = {Subtrai(Soma(c.C58, c.C74), Soma(g[G2].A, g[G3].A)), Subtrai(c.C66, Soma(g[G2].D, g[G3].D)),
            Subtrai(c.C146, Soma(g[G2].M[9], g[G3].M[9]))};
    r.SA = {Soma(Subtrai(r.VC[0], Soma(c.C82, g[G8].M[1])), r.SA[0]), Soma(r.VC[1], r.SA[1]), Soma(r.VC[2], r.SA[2])};
    r.CM = Soma(c.C82, g[G8].M[1]);
    r.DA = razao::DepreciacaoAcumulada(c, r.BD, p);
    r.DM = {Soma(c.C130, p.M[7]), Soma(c.C138, p.M[8]), Soma(c.C162, p.M[11])};
    r.CDA = c.C90;
    r.CDM = 0;
    r.VL = razao::Diferenca(r.VC, r.DA);
}

void CMAResumoContaNivel::ResumoSemCalculo()
{
    const auto& g = m_grupos;
    const Vetor p = SomaP(g);
    razao::Resumo& r = m_resumo;

    Comuns(r, g, m_entradas);
    r.VC = {0, 0, 0};
    r.CM = 0;
    r.DA = razao::SomaTriplas(r.BD, razao::Depreciacoes(p));
    r.DM = {p.M[7], p.M[8], p.M[11]};
    r.CDA = 0;
    r.CDM = 0;
    r.VL = razao::Diferenca(r.VC, r.DA);
}

razao::Incrementos CMAResumoContaNivel::IncrementosMes() const
{
    const auto& g = m_grupos;
    return razao::IncrementosDoMes(m_resumo, m_entradas, Soma(g[G0].A, g[G0].M[0], g[G0].M[1]), Soma(g[G1].A, g[G1].M[0], g[G1].M[1]), g[G0], g[G1], SomaS(g));
}

void CMAResumoContaNivel::AcumulaTotais()
{
    const razao::Incrementos incrementos = IncrementosMes();
    m_totaisConta.Soma(incrementos);
    // The report receives the month's increment: the account's running totals would count
    // every month again in each later month of a longer period.
    m_totaisFilial.Soma(incrementos);
}
