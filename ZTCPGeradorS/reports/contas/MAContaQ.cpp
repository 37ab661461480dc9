/*
 * Merges two calculation queries, one over the last month and one over the whole period, into a
 * single record per account, then turns each record and the account's month sums into 28 values.
 * The run is sequential: connect the data layer, start printing, open the report's own component,
 * load the account table, index it, query, merge, sort and print. The index, the branch list and
 * the value-type flags are members that later steps read, so they must be filled before those
 * steps. Agrupa, Calcula and SomaGeral are pure arithmetic on their arguments, while Imprime and
 * ImprimeConta drive the stack of open levels in m_niveis.
 */
#include "ZTCPGeradorS/reports/contas/MAContaQ.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "framework/MoedaCircular.h"
#include "platform/win/Records.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

// The title setting and the grand-total band are both 2 but independent: the first goes into the
// print context's nFaixasTitulo, while the other constants are band numbers passed to the printing
// calls.
constexpr std::int32_t kFaixasTituloMAContaQ = 2;
constexpr std::int32_t kFaixaNivel = 1;
constexpr std::int32_t kFaixaTotalGeralMAContaQ = 2;
constexpr std::int32_t kFaixaFinalMAContaQ = 99;

constexpr char kFalhaFiliaisMAContaQ[] = "Erro na inicialização do componete de FILIAIS";

using servidores::Servidor;
namespace sv = servidores;

// The data layer's connections; the run stops at the first that fails.
constexpr CInterfaces::Conexao kConexoesMAContaQ[] = {
    CInterfaces::Conexao::Historico,        CInterfaces::Conexao::PlanoContabil, CInterfaces::Conexao::PlanoGerencial,
    CInterfaces::Conexao::Filial,           CInterfaces::Conexao::Permissoes,    CInterfaces::Conexao::PlanoPatrimonial,
    CInterfaces::Conexao::Bens,             CInterfaces::Conexao::Calculos,      CInterfaces::Conexao::CarregaFiliais,
};
// The report's own component (a failed creation ends the process: Chamada 0), then the
// branch list and the calculation files (Chamada 1).
constexpr sv::Passo kAberturaMAContaQ[] = {
    sv::Cria(Servidor::Filial).Segue(),
    sv::Chamada(0),
    sv::Abre(Servidor::Filial).Guarda(),
    sv::Chamada(1),
};
// The Chamada number is an index into the callback list passed along with this table, so 0 here is
// the disconnecting callback of FechaServidores and not the component check of the opening table.
constexpr sv::Passo kLiberacaoMAContaQ[] = {sv::Libera(Servidor::Filial), sv::Chamada(0)};

// Cells of the last-month answer that a merged record sums, and those it takes from every
// record of the period answer.
constexpr int kCelulasUltimoMes[] = {0, 1, 2, 4, 6, 7, 8, 11, 12};
// The two lists share no cell and together cover 0 to 13. A cell put in both would be counted
// twice in the merged record, and one left out of both would stay at zero there.
constexpr int kCelulasPeriodo[] = {3, 5, 9, 10, 13};

// Copies the whole fixed-width field byte for byte and adds no terminator, so a text that fills
// its field has none. The assertion stops fields of different widths from being paired.
template <std::size_t N, std::size_t M>
void CopiaTextoMAContaQ(char (&destino)[N], const char (&origem)[M])
{
    static_assert(N == M);
    std::memcpy(destino, origem, N);
}

// The leading run of digits of a classification once its dots are removed, without leading
// zeros: the number the account records are ordered by, kept as text so that any length
// compares.
std::string Digitos(std::string_view classificacao)
{
    // For example "01.02-3" gives "102": the first zero is dropped, the dots are skipped, the
    // inner zero stays because a digit precedes it, and the dash ends the reading.
    std::string digitos;
    for (char c : classificacao) {
        if (c == '.')
            continue;
        if (c < '0' || c > '9')
            break;
        // Zeros ahead of the first kept digit must go because ComparaClassificacao takes a longer
        // text as the larger number. A classification of zeros alone gives an empty text, the same
        // as one without digits.
        if (digitos.empty() && c == '0')
            continue;
        digitos += c;
    }
    return digitos;
}

}   // namespace

CMAContaQ::CMAContaQ() = default;

CMAContaQ::~CMAContaQ() = default;

// Without leading zeros the longer text is the larger number, and at equal length text order is
// numeric order. So "1.9" (19) comes before "1.10" (110), and "2.1" (21) comes before "1.1.1"
// (111). Classifications that give the same digits count as equal, and an empty result comes
// first.
bool CMAContaQ::ComparaClassificacao(std::string_view a, std::string_view b)
{
    const std::string da = Digitos(a);
    const std::string db = Digitos(b);
    if (da.size() != db.size())
        return da.size() < db.size();
    return da < db;
}

void CMAContaQ::SomaGeral(ValoresConta& geral, const ValoresConta& conta)
{
    for (int k = 0; k < 28; ++k)
        if (k != 16 && k != 17)
            geral.Valor[k].int64 = moeda::Soma(geral.Valor[k].int64, conta.Valor[k].int64);
    // Both differences read totals that the loop has just updated, so they must follow it. With 14
    // at 1000 and 26 at 300 after the account, 16 becomes 700 whatever it held before.
    geral.Valor[16].int64 = moeda::Subtrai(geral.Valor[14].int64, geral.Valor[26].int64);
    geral.Valor[17].int64 = moeda::Subtrai(geral.Valor[15].int64, geral.Valor[27].int64);
}

// Works in three stages: sums the month blocks, derives the period-end values from the record and
// the last month's block, then works back from those to values 0, 1, 18 and 19. With no month to
// visit the month terms stay at zero, so 14 and 15 are zero too, while 26 and 27 are simply cells
// 7 and 8.
ValoresConta CMAContaQ::Calcula(const RegCalculoMensal& registro, WORD primeiro, WORD ultimo, const SomasDoMes& somas)
{
    std::int64_t c[NUM_VALORES_CALCULO];
    for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
        c[k] = registro.Valores[k].int64;

    // Sums over the months and the terms of the last month (wrapping, as the amounts of a
    // damaged file may be anywhere in the 64-bit range).
    using moeda::Oposto;
    using moeda::Soma;
    using moeda::Subtrai;
    std::int64_t t02 = 0, t1 = 0, e02 = 0, e1 = 0, d02 = 0, d1 = 0, s02 = 0, s1 = 0, p9 = 0, p10 = 0;
    std::int64_t e79 = 0, e810 = 0, d79 = 0, d810 = 0, s79 = 0, s810 = 0;
    std::int64_t ultimo14 = 0, ultimo15 = 0, ultimo26 = 0, ultimo27 = 0;
    // A wide counter: a last month of 65535 still ends the loop.
    for (DWORD mes = primeiro; mes <= ultimo; ++mes) {
        // A new zeroed block for each month keeps one month's sums from leaking into the next,
        // since they are accumulated below.
        ResultadoSoma r{};
        somas(static_cast<WORD>(mes), r);
        const auto v = [](const CY* secao, int k) -> std::int64_t { return secao[k].int64; };
        t02 = Soma(t02, v(r.T, 0), v(r.T, 2));
        t1 = Soma(t1, v(r.T, 1));
        e02 = Soma(e02, v(r.E, 0), v(r.E, 2));
        e1 = Soma(e1, v(r.E, 1));
        d02 = Soma(d02, v(r.D, 0), v(r.D, 2));
        d1 = Soma(d1, v(r.D, 1));
        s02 = Soma(s02, v(r.S, 0), v(r.S, 2));
        s1 = Soma(s1, v(r.S, 1));
        p9 = Soma(p9, v(r.P, 9));
        p10 = Soma(p10, v(r.P, 10));
        e79 = Soma(e79, v(r.E, 7), v(r.E, 9));
        e810 = Soma(e810, v(r.E, 8), v(r.E, 10));
        d79 = Soma(d79, v(r.D, 7), v(r.D, 9));
        d810 = Soma(d810, v(r.D, 8), v(r.D, 10));
        s79 = Soma(s79, v(r.S, 7), v(r.S, 9));
        s810 = Soma(s810, v(r.S, 8), v(r.S, 10));
        // These four are assigned rather than accumulated, so the values of the last month visited
        // are the ones that remain. With c0 = 1000, c2 = 50, D0 = 200, P0 = 30 and the rest zero,
        // ultimo14 is 1000 + 50 - 200 + 30 = 880.
        ultimo14 = Soma(c[0], c[2], Oposto(v(r.D, 2)), Oposto(v(r.D, 0)), v(r.P, 2), v(r.P, 0));
        ultimo15 = Soma(c[1], Oposto(v(r.D, 1)), v(r.P, 1));
        // What sections D and P leave in cells 7 and 9 of the last month: D7 = 40 and P7 = 10 with
        // the others zero give 30, which is then taken off c7 to make value 26.
        ultimo26 = Soma(v(r.D, 9), v(r.D, 7), Oposto(v(r.P, 9)), Oposto(v(r.P, 7)));
        ultimo27 = Soma(v(r.D, 10), v(r.D, 8), Oposto(v(r.P, 10)), Oposto(v(r.P, 8)));
    }

    std::int64_t V[28]{};
    V[2] = t02;
    V[3] = t1;
    V[4] = e02;
    V[5] = e1;
    V[6] = c[3];
    // Value 6 has no counterpart in the second series. The slot stays at zero, and the formula of
    // value 1 therefore has one term fewer than that of value 0.
    V[7] = 0;
    V[8] = Soma(c[9], p9);
    V[9] = Soma(c[10], p10);
    V[10] = d02;
    V[11] = d1;
    V[12] = s02;
    V[13] = s1;
    V[14] = ultimo14;
    V[15] = ultimo15;
    V[20] = e79;
    V[21] = e810;
    V[22] = d79;
    V[23] = d810;
    V[24] = s79;
    V[25] = s810;
    // The accumulated depreciation at the period's end, in both currencies: the record's, which
    // already holds the month's transfers, less that of the last month's write-offs, as the
    // composition of the accounts takes it. (Less the value of the transfers out too, as it once
    // was, it printed an account that gave an asset away with that asset's value missing from
    // its depreciation.)
    V[26] = Soma(c[7], Oposto(ultimo26));
    V[27] = Soma(c[8], Oposto(ultimo27));
    // Worked backwards from value 14: what went out during the period is added and what came in is
    // taken off. With 14 = 880, 10 = 200, 12 = 0, 2 = 100, 4 = 50 and 6 = 30, the result is 900.
    // The terms on the right must already be set.
    V[0] = Soma(V[14], V[10], V[12], Oposto(V[2]), Oposto(V[4]), Oposto(V[6]));
    V[1] = Soma(V[15], V[11], V[13], Oposto(V[3]), Oposto(V[5]));
    V[16] = Subtrai(V[14], V[26]);
    V[17] = Subtrai(V[15], V[27]);
    // The same backward step from value 26, with the record's cell 5 taken off as well. Value 19
    // has no such cell, so the two formulas differ in length on purpose of their inputs and cannot
    // be folded into one loop as they stand.
    V[18] = Soma(V[26], V[22], V[24], Oposto(V[20]), Oposto(V[8]), Oposto(c[5]));
    V[19] = Soma(V[27], V[23], V[25], Oposto(V[21]), Oposto(V[9]));

    ValoresConta valores{};
    for (int k = 0; k < 28; ++k)
        valores.Valor[k].int64 = V[k];
    return valores;
}

// Relies on the last-month records of an account standing next to each other. If they were split,
// each run would make its own merged record, each would receive the full period sums, and Imprime
// would keep the last of them. An empty last-month answer gives an empty result.
std::vector<RegCalculoMensal> CMAContaQ::Agrupa(std::span<const RegCalculoMensal> ultimoMes,
                                                std::span<const RegCalculoMensal> periodo,
                                                std::span<const ItemConta> contas)
{
    // The period's cells per account, summed once: every merged record of the account adds
    // the same sums.
    struct CelulasPeriodo {
        std::int64_t valor[std::size(kCelulasPeriodo)]{};
    };
    // The texts of the first table entry of each account.
    std::unordered_map<DWORD, const ItemConta*> primeira;
    // try_emplace leaves an existing key alone, so the first entry of a repeated account wins. The
    // map holds pointers into `contas`, which must not change while this method runs.
    for (const ItemConta& item : contas)
        primeira.try_emplace(DWORD{item.PosicaoCP}, &item);
    // An amount that leaves the range names the account it was summed for.
    const auto naConta = [&primeira](DWORD id) {
        const auto achada = primeira.find(id);
        return achada != primeira.end()
                   ? NaConta(achada->second->Classificacao, sizeof achada->second->Classificacao)
                   : "na conta de id " + std::to_string(id);
    };
    std::unordered_map<DWORD, CelulasPeriodo> doPeriodo;
    for (const RegCalculoMensal& r : periodo) {
        // The object has to be a named local: it stays in force until the end of the iteration, so
        // the additions below it are covered by this account's text. An unnamed temporary would be
        // gone before the first addition.
        const OndeEstouro onde(naConta(r.ContaPatrimonial));
        CelulasPeriodo& soma = doPeriodo[DWORD{r.ContaPatrimonial}];
        for (std::size_t i = 0; i < std::size(kCelulasPeriodo); ++i)
            soma.valor[i] = moeda::Soma(soma.valor[i], r.Valores[kCelulasPeriodo[i]].int64);
    }

    std::vector<RegCalculoMensal> agrupados;
    for (std::size_t i = 0; i < ultimoMes.size(); ++i) {
        const RegCalculoMensal& r = ultimoMes[i];
        const OndeEstouro onde(naConta(r.ContaPatrimonial));
        // A change of account opens a new record, zeroed so that its sums start from nothing:
        // accounts 5, 5, 7 give two records. The reference to the back is taken after the
        // insertion, because growing the vector would invalidate an earlier one.
        if (i == 0 || ultimoMes[i - 1].ContaPatrimonial != r.ContaPatrimonial)
            agrupados.emplace_back();
        RegCalculoMensal& a = agrupados.back();
        a.Filial = r.Filial;
        a.Campo2 = r.Campo2;
        a.ContaPatrimonial = r.ContaPatrimonial;
        a.ContaGerencial = r.ContaGerencial;
        a.Mes = r.Mes;
        // An account that is not in the table keeps these blank texts; its amounts are merged all
        // the same.
        std::memset(a.Texto12, 0, sizeof a.Texto12);
        std::memset(a.Texto44, 0, sizeof a.Texto44);
        if (const auto achada = primeira.find(DWORD{r.ContaPatrimonial}); achada != primeira.end()) {
            CopiaTextoMAContaQ(a.Texto12, achada->second->Classificacao);
            CopiaTextoMAContaQ(a.Texto44, achada->second->Codigo);
        }
        for (int k : kCelulasUltimoMes)
            a.Valores[k].int64 = moeda::Soma(a.Valores[k].int64, r.Valores[k].int64);
        a.Campo170 += r.Campo170;
        a.Campo174 += r.Campo174;
        a.Campo178 += r.Campo178;
    }
    // The period sums are added after the runs are complete, once per merged record and not once
    // per source record. An account found in the period answer alone gets no merged record here,
    // and one without period records keeps zero in the period cells.
    for (RegCalculoMensal& a : agrupados) {
        const OndeEstouro onde(naConta(a.ContaPatrimonial));
        const auto achada = doPeriodo.find(DWORD{a.ContaPatrimonial});
        if (achada == doPeriodo.end())
            continue;
        for (std::size_t i = 0; i < std::size(kCelulasPeriodo); ++i)
            a.Valores[kCelulasPeriodo[i]].int64 =
                moeda::Soma(a.Valores[kCelulasPeriodo[i]].int64, achada->second.valor[i]);
    }
    return agrupados;
}

bool CMAContaQ::Imprime()
{
    const DEF_PARAMETROS_DIALOGO& p = m_contexto.rParametros;
    const std::string empresa(p.sEmpresa, strnlen(p.sEmpresa, sizeof p.sEmpresa));

    m_interfaces.SetContexto(m_contextoDados);
    m_interfaces.SetParametros(m_parametrosDados);
    // The member list is rebuilt on each run, and a null pointer leaves it empty whatever the
    // count says. An empty list later selects the loader of all accounts. The data layer receives
    // the vector's address, and the list is not changed again during the run.
    m_selecionadas.clear();
    if (m_pPosicoesConta)
        for (std::uint32_t i = 0; i < m_nPosicoesConta; ++i)
            m_selecionadas.push_back(m_pPosicoesConta[i].nPosicao);
    m_interfaces.SetContasCPSelecionadas(m_selecionadas.data(), m_selecionadas.size());
    if (!m_interfaces.Conecta(kConexoesMAContaQ))
        return false;

    m_contexto.nFaixasTitulo = kFaixasTituloMAContaQ;
    m_impressao.SetContexto(m_contexto);
    // This is the one failure that sets nErroRelatorio. The other early exits return false without
    // touching it.
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        return false;
    }
    m_interfaces.SetImpressao(&m_impressao);

    if (!AbreServidores(empresa, p.hUsuario, p.nSecao))
        return false;
    // The flags go into m_consulta, which both queries below use, so they must be set before
    // either is run.
    MarcaTiposDeValor();
    m_interfaces.MarcaGruposDeCampos();

    // The loaders' results are not looked at: the run goes on with the table as loaded.
    if (m_selecionadas.empty())
        m_interfaces.CarregaContasCP();
    else
        m_interfaces.CarregaContasCPSelecionadas(static_cast<std::uint32_t>(m_selecionadas.size()));
    const std::span<const ItemConta> contas = m_interfaces.TabelaContas();
    // Sorts table positions and not the table itself, whose order still decides the order of equal
    // lines. Entrada does a binary search over this index and depends on the sort by PosicaoCP;
    // stability makes it find the first table entry of a repeated id.
    m_indiceEntradas.resize(contas.size());
    for (std::size_t i = 0; i < contas.size(); ++i)
        m_indiceEntradas[i] = i;
    std::stable_sort(m_indiceEntradas.begin(), m_indiceEntradas.end(), [&](std::size_t a, std::size_t b) {
        return contas[a].PosicaoCP < contas[b].PosicaoCP;
    });

    ValoresConta geral{};
    const WORD primeiro = m_parametros.datini;
    const WORD ultimo = m_parametros.datfim;
    m_soma.CarregaCalculos(primeiro, ultimo);
    m_soma.DefinePeriodo(primeiro, ultimo);

    m_ids.clear();
    for (const ItemConta& item : contas)
        m_ids.push_back(DWORD{item.PosicaoCP});
    // One query block serves both searches. The first covers `primeiro` to `ultimo`; moving the
    // start month to `ultimo` narrows the second to the last month, and the start is put back
    // afterwards. For months 10 to 12 the searches cover 10-12 and then 12-12.
    m_consulta.MesInicial = primeiro;
    m_consulta.MesFinal = ultimo;
    m_consulta.Moeda = -1;
    m_periodo.PesquisaEx(m_consulta, m_ids, m_filiais);
    m_consulta.MesInicial = ultimo;
    m_ultimoMes.PesquisaEx(m_consulta, m_ids, m_filiais);
    m_consulta.MesInicial = primeiro;

    m_niveis.nTipoPlano = 1;
    m_niveis.nLinhasTotal = m_impressao.UltimaLinhaFaixa(kFaixaNivel);
    // Needs both answers and the loaded table, so it cannot move above the searches.
    AgrupaCalculos();

    // One record per table entry, replaced by the last merged record of its account.
    std::unordered_map<DWORD, std::size_t> ultimoAgrupado;
    for (std::size_t i = 0; i < m_agrupados.size(); ++i)
        ultimoAgrupado[DWORD{m_agrupados[i].ContaPatrimonial}] = i;
    // Starting from the table and not from the merged records gives an account without
    // calculations a line as well. Its record has zero cells, but its month sums are still taken
    // and may give it values. When a merged record exists it replaces the whole entry, texts
    // included.
    std::vector<RegCalculoMensal> registros(contas.size());
    for (std::size_t i = 0; i < contas.size(); ++i) {
        RegCalculoMensal& r = registros[i];
        r.ContaPatrimonial = contas[i].PosicaoCP;
        CopiaTextoMAContaQ(r.Texto12, contas[i].Classificacao);
        CopiaTextoMAContaQ(r.Texto44, contas[i].Codigo);
        if (const auto achado = ultimoAgrupado.find(DWORD{contas[i].PosicaoCP}); achado != ultimoAgrupado.end())
            r = m_agrupados[achado->second];
    }
    // Accounts whose classifications give the same digits keep their table order, because the sort
    // is stable.
    std::stable_sort(registros.begin(), registros.end(), [](const RegCalculoMensal& a, const RegCalculoMensal& b) {
        return ComparaClassificacao(qk::FixedText(a.Texto12), qk::FixedText(b.Texto12));
    });

    CMemorias* memorias = Memorias();
    const bool imprimeNiveis = m_parametros.Nivel != 0;
    for (const RegCalculoMensal& registro : registros) {
        const OndeEstouro onde(NaConta(registro.Texto12, sizeof registro.Texto12));
        // The values are worked out and handed to the print memory before ImprimeConta opens the
        // account's level, so they are in place when its line is printed.
        const ValoresConta valores = CalculaValoresConta(registro);
        if (memorias)
            memorias->SetRegistro224_2(&valores);
        const ItemConta* entrada = Entrada(registro.ContaPatrimonial);
        const float taxa = entrada ? entrada->Taxa : 0.0f;
        ImprimeConta(registro.ContaPatrimonial, taxa);
        NoNivelCQ soma{};
        for (int k = 0; k < 28; ++k)
            soma.Totais[k] = valores.Valor[k].int64;
        // The sum must wait for ImprimeConta, which may first close levels of the previous account
        // and then enters the new one. Added earlier, the amounts would reach a level that does
        // not belong to this account.
        m_niveis.SomaTopo(soma);
        // ImprimeConta writes this field only when it closes levels, so it is set here for each
        // account before its line is printed.
        if (memorias)
            memorias->Trabalho.W19 = taxa;
        SomaGeral(geral, valores);
        m_niveis.ImprimeTotais(m_impressao, m_contexto, kFaixaNivel, 1, 0);
    }
    // The innermost title still open (the last account's) prints; the levels below it print
    // only when a level limit was asked for.
    m_niveis.ImprimeTotais(m_impressao, m_contexto, kFaixaNivel, 1, 0);
    m_filiais.clear();
    m_ids.clear();
    registros.clear();
    // The loop ends because it relies on each call taking a level off the stack, whether or not
    // that level is printed.
    while (m_niveis.Quantidade() > 0)
        m_niveis.ImprimeTotais(m_impressao, m_contexto, kFaixaNivel, imprimeNiveis ? 1 : 0, 0);

    m_impressao.PulaLinha();
    // The grand total is complete only now, and the band printed next reads the print memory, so
    // it is handed over first.
    if (memorias)
        memorias->SetRegistro224_1(&geral);
    m_impressao.ImprimeFaixa(kFaixaTotalGeralMAContaQ, true, false, false, 0);
    m_impressao.ImprimeFaixa(kFaixaFinalMAContaQ, true, false, false, 0);
    m_impressao.Finaliza();
    FechaServidores();
    m_agrupados.clear();
    return true;
}

bool CMAContaQ::AbreServidores(const std::string& empresa, WORD usuario, LONG secao)
{
    return m_servidores.Executa(kAberturaMAContaQ, sv::Abertura{empresa, usuario, secao},
                                {[this] {
                                     if (!m_servidores.Filial()) {
                                         AfxMessageBox(kFalhaFiliaisMAContaQ, MB_OK);
                                         qk::platform::EndProcess(1);
                                     }
                                     return S_OK;
                                 },
                                 [&] {
                                     // The branch list is filled here because both searches in
                                     // Imprime receive it. Each query object is connected before
                                     // it is opened for the company.
                                     CarregaFiliaisPermitidas(empresa, usuario, secao);
                                     m_ultimoMes.Conecta();
                                     m_ultimoMes.Abre(empresa);
                                     m_soma.Inicializa(empresa, usuario, secao);
                                     m_periodo.Conecta();
                                     m_periodo.Abre(empresa);
                                     return S_OK;
                                 }});
}

void CMAContaQ::CarregaFiliaisPermitidas(const std::string& empresa, WORD usuario, LONG secao)
{
    // The company's branch count is asked as the system does; the list holds every flagged
    // branch whatever that count says.
    WORD quantidade = 0;
    if (IQKCN_Filial* filial = m_servidores.Filial())
        hrUltimo = filial->QuantidadeFiliais(&quantidade);
    m_filiais = contas::FiliaisPermitidas(empresa, usuario, secao);
}

void CMAContaQ::FechaServidores()
{
    m_servidores.Executa(kLiberacaoMAContaQ, {}, {[this] {
                             m_ultimoMes.Desconecta();
                             m_periodo.Desconecta();
                             return S_OK;
                         }});
}

void CMAContaQ::MarcaTiposDeValor()
{
    // The position in this array is the index in TiposValor, so the order of the six fields
    // matters. Only an exact 1 switches a type on; a setting of 2, for example, counts as off.
    const std::uint8_t tipos[6] = {m_parametros.valori, m_parametros.adicao, m_parametros.lautec,
                                   m_parametros.decret, m_parametros.coresp, m_parametros.vlrsoc};
    for (std::size_t k = 0; k < 6; ++k)
        m_consulta.TiposValor[k] = tipos[k] == 1 ? 1 : 0;
}

void CMAContaQ::AgrupaCalculos()
{
    m_agrupados = Agrupa(m_ultimoMes.Registros(), m_periodo.Registros(), m_interfaces.TabelaContas());
}

ValoresConta CMAContaQ::CalculaValoresConta(const RegCalculoMensal& registro)
{
    // The sums take a list of ids, so the single account is wrapped in an array of one. Calcula
    // calls the function while this method is still running, which is what lets it capture the
    // array by reference.
    const DWORD conta[1] = {registro.ContaPatrimonial};
    return Calcula(registro, m_parametros.datini, m_parametros.datfim, [&](WORD mes, ResultadoSoma& soma) {
        m_mes = mes;
        // The range starts and ends in the same month, so the block holds that month alone. Both
        // sums are given the same block, and a copy of the last month's stays in m_somaMes.
        const DWORD faixa = CSomaConta::Faixa(mes, mes);
        m_soma.SomaContas(faixa, -1, -1, conta, 1, -1, &soma);
        m_soma.SomaCalculos(faixa, -1, -1, conta, 1, -1, &soma);
        m_somaMes = soma;
    });
}

const ItemConta* CMAContaQ::Entrada(DWORD idPatrimonial) const
{
    const std::span<const ItemConta> contas = m_interfaces.TabelaContas();
    // An index of another size does not belong to the current table, for example before it has
    // been built, and its positions could lie outside the table.
    if (m_indiceEntradas.size() != contas.size())
        return nullptr;
    // The first entry in table order: the index is stable over equal ids.
    const auto achada = std::lower_bound(m_indiceEntradas.begin(), m_indiceEntradas.end(), idPatrimonial,
                                         [&](std::size_t i, DWORD id) { return contas[i].PosicaoCP < id; });
    if (achada == m_indiceEntradas.end() || contas[*achada].PosicaoCP != idPatrimonial)
        return nullptr;
    return &contas[*achada];
}

// Works on a copy of the table entry. An account missing from the table becomes a blank entry with
// title 0, which still enters a level but leaves before the title walk.
void CMAContaQ::ImprimeConta(DWORD idPatrimonial, float taxa)
{
    const ItemConta* achada = Entrada(idPatrimonial);
    const ItemConta entrada = achada ? *achada : ItemConta{};
    CMemorias* memorias = Memorias();
    const std::uint8_t imprimeNiveis = m_parametros.Nivel != 0 ? 1 : 0;
    const auto pai = static_cast<std::int32_t>(entrada.IdTitulo);

    // Close the levels the account is not inside of.
    if (m_niveis.nUltimoPai > 0 && m_niveis.nUltimoPai != pai) {
        if (memorias)
            memorias->Trabalho.W19 = entrada.Taxa;
        const std::string_view classificacao = qk::FixedText(entrada.Classificacao);
        for (;;) {
            m_niveis.ImprimeTotais(m_impressao, m_contexto, kFaixaNivel, imprimeNiveis, 0);
            const NoNivelCQ* topo = m_niveis.Topo();
            if (!topo) {
                m_niveis.lInsercaoOrdenada = 0;
                break;
            }
            const std::string_view doTopo = qk::FixedText(topo->Classificacao);
            if (classificacao.substr(0, doTopo.size()) == doTopo) {
                m_niveis.lInsercaoOrdenada = 1;
                break;
            }
        }
    }

    NoNivelCQ nivel{};
    nivel.Chave = static_cast<std::int32_t>(entrada.Id);
    nivel.Reservado = pai;
    CopiaTextoMAContaQ(nivel.Classificacao, entrada.Classificacao);
    CopiaTextoMAContaQ(nivel.Codigo, entrada.Codigo);
    CopiaTextoMAContaQ(nivel.Descricao, entrada.Descricao);
    nivel.Tipo = 'A';
    nivel.Taxa = taxa;
    m_niveis.Acumula(nivel);
    // Set after the comparison above, so that the next account is compared with this one's title.
    m_niveis.nUltimoPai = pai;

    IPlanoQK* plano = m_interfaces.PlanoContabil();
    // The block starts at zero and is handed over even when no chart is available, so the previous
    // account's parallel account does not remain in the print memory.
    RegContaParalela paralela{};
    if (plano)
        hrUltimo = plano->LeContaParalela(entrada.Id, &paralela);
    if (memorias)
        memorias->SetContaParalela(&paralela);

    // The title id was converted to a signed number, so besides 0 an id of 2147483648 or more also
    // counts as having no title.
    if (pai <= 0 || !plano)
        return;
    m_niveis.nNivelLimite = m_parametros.Nivel;
    // The titles above the account, up to the chart's top. An unreadable title is handed over
    // empty with id 0 and ends the walk; so does a title already met (a cycle in the chart).
    std::unordered_set<DWORD> vistos;
    // Climbs from the nearest title outwards: if title 30 points to 12, 12 to 1 and 1 to 0, then
    // 30, 12 and 1 are handed over in that order. Titles still open from the previous account are
    // handed over again, as nothing here filters them.
    for (DWORD id = entrada.IdTitulo; id != 0 && vistos.insert(id).second;) {
        RegContaPlano titulo{};
        hrUltimo = plano->LeConta(id, &titulo);
        NoNivelCQ no{};
        no.Chave = static_cast<std::int32_t>(titulo.Id);
        CopiaTextoMAContaQ(no.Classificacao, titulo.Classificacao);
        CopiaTextoMAContaQ(no.Codigo, titulo.Codigo);
        CopiaTextoMAContaQ(no.Descricao, titulo.Descricao);
        no.Tipo = 'T';
        m_niveis.Empilha(no);
        const DWORD proximo = titulo.IdTitulo;
        if (proximo == id)
            break;
        id = proximo;
    }
}
