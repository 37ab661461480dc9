/*
 * Prints, for each managerial account, one line of values per accounting account paired with it,
 * then its total, and a grand total at the end. The run queries the calculation records, turns
 * them into items, sorts these by classification and merges neighbours into one record per line.
 * The line's values come from that merged record and from month sums that a callback supplies, so
 * the arithmetic itself needs no server. The order matters: account lists before the query, query
 * and transfers before the items, and the sort before the printing loops.
 */
#include "ZTCPGeradorS/reports/contas/MAGerencialConta.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kFonteMAGerencialConta[] = "MAGerencialConta";

constexpr std::int32_t kFaixaGerencial = 1;
constexpr std::int32_t kFaixaLinhaMAGerencialConta = 2;
constexpr std::int32_t kFaixaTotalGerencial = 3;
constexpr std::int32_t kFaixaTotalGeralMAGerencialConta = 4;

// Transfer flags: an active record, and what the transfer moved.
constexpr DWORD kAtiva = 0x1;
// Bits of Atributos, so one transfer can carry several: SomaTransferenciasContas requires the
// first, while ColetaItens accepts any of the three.
constexpr DWORD kContaMudouMAGerencialConta = 0x200;
constexpr DWORD kGerencialMudouMAGerencialConta = 0x400;
constexpr DWORD kFilialMudouMAGerencialConta = 0x10000;

std::int64_t& VMAGerencialConta(ValoresGerencialConta& v, int k) { return v.Valor[k].int64; }

// Stops at a terminator or after N characters, so a classification that fills its whole field
// without a terminator still compares correctly.
template <std::size_t N>
bool Iguais(const char (&a)[N], const char (&b)[N])
{
    return std::strncmp(a, b, N) == 0;
}

}   // namespace

CMAGerencialConta::CMAGerencialConta() : CNucleoContaGerencial(kFonteMAGerencialConta) {}

CMAGerencialConta::~CMAGerencialConta() = default;

// The values add up, but each item overwrites the identity, so the last one merged decides the
// branch and accounts that CalculaValoresConta uses for the month sums. The target must start
// cleared, as ImprimeContas does for each line.
void CMAGerencialConta::SomaCalculo(RegCalculoMensal& a, const RegCalculoMensal& r)
{
    for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
        a.Valores[k].int64 = moeda::Soma(a.Valores[k].int64, r.Valores[k].int64);
    a.Campo170 += r.Campo170;
    a.Campo174 += r.Campo174;
    a.Campo178 += r.Campo178;
    a.Filial = r.Filial;
    a.Campo2 = r.Campo2;
    a.ContaPatrimonial = r.ContaPatrimonial;
    a.ContaGerencial = r.ContaGerencial;
    std::memcpy(a.Texto12, r.Texto12, sizeof a.Texto12);
    std::memcpy(a.Texto44, r.Texto44, sizeof a.Texto44);
    a.Mes = r.Mes;
}

// Values are added with their signs: 500 and -500 give 0 and count as nothing, so Calcula may skip
// a month that has no sums either.
bool CMAGerencialConta::TemValoresCalculo(const RegCalculoMensal& a)
{
    std::int64_t soma = 0;
    for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
        soma = moeda::Soma(soma, a.Valores[k].int64);
    return soma != 0;
}

// Walks the months once, accumulating the movements in m and keeping the balance in saldo, then
// works back from the closing figures to indexes 0 and 9. When primeiro is after ultimo the loop
// does not run and the values come back zero.
ValoresGerencialConta CMAGerencialConta::Calcula(const RegCalculoMensal& a, WORD primeiro, WORD ultimo,
                                                 const SomasDoMes& somas)
{
    const auto c = [&](int k) -> std::int64_t { return a.Valores[k].int64; };
    const bool calculo = TemValoresCalculo(a);
    ValoresGerencialConta m{};
    std::int64_t saldo = 0;
    std::int64_t depreciacaoUltimoMes = 0;   // of what the last month wrote off
    bool contado = false;
    // A wide counter: a last month of 65535 still ends the loop.
    for (DWORD mes = primeiro; mes <= ultimo; ++mes) {
        ResultadoSoma A{};
        ResultadoSoma G{};
        somas(static_cast<WORD>(mes), A, G);
        // A record with values keeps every month in play, so the first month sets the balance even
        // without movement. Without such values, a skipped first month leaves the balance starting
        // from zero.
        if (!TemValores(A) && !TemValores(G) && !calculo)
            continue;
        contado = true;
        if (mes == primeiro)
            saldo = moeda::Soma(c(0), c(2));
        using moeda::Oposto;
        // The balance is the period's last month, which still holds what that month wrote off
        // (and no longer what earlier months did): only the last month's write-offs come off.
        if (mes == ultimo) {
            // With a balance of 1000, G.D[0] of 200 and G.P[0] of 50, the result is 1000 - 200 +
            // 50 = 850. In a one-month period this follows the assignment above in the same pass.
            saldo = moeda::Soma(saldo, Oposto(G.D[0].int64), Oposto(G.D[2].int64), G.P[0].int64, G.P[2].int64);
            // The month's partial write-offs' depreciation already left the record (D - P).
            depreciacaoUltimoMes = moeda::Subtrai(moeda::Soma(G.D[7].int64, G.D[9].int64),
                                                  moeda::Soma(G.P[7].int64, G.P[9].int64));
        }
        VMAGerencialConta(m, 1) = moeda::Soma(VMAGerencialConta(m, 1), G.T[0].int64, G.T[2].int64);
        VMAGerencialConta(m, 2) = moeda::Soma(VMAGerencialConta(m, 2), A.E[0].int64, A.E[2].int64, G.E[0].int64, G.E[2].int64);
        VMAGerencialConta(m, 5) = moeda::Soma(VMAGerencialConta(m, 5), G.D[0].int64, G.D[2].int64);
        VMAGerencialConta(m, 6) = moeda::Soma(VMAGerencialConta(m, 6), A.S[0].int64, A.S[2].int64, G.S[0].int64, G.S[2].int64);
        // Assigned, not added like the movements around it: a balance stands, and the last month
        // counted leaves the one that prints.
        VMAGerencialConta(m, 7) = saldo;
        VMAGerencialConta(m, 10) = moeda::Soma(VMAGerencialConta(m, 10), A.E[7].int64, A.E[9].int64, G.E[7].int64, G.E[9].int64);
        VMAGerencialConta(m, 11) = moeda::Soma(VMAGerencialConta(m, 11), G.D[7].int64, G.D[9].int64);
        VMAGerencialConta(m, 12) = moeda::Soma(VMAGerencialConta(m, 12), A.S[7].int64, A.S[9].int64, G.S[7].int64, G.S[9].int64);
    }
    // Here the record's values cancel out and no month has sums, so the line is returned all zero
    // instead of showing the amounts that cancelled.
    if (!contado)
        return ValoresGerencialConta{};
    // Likewise the last month's accumulated depreciation still holds that of what the month
    // wrote off: it comes off, as it does in the report by account.
    VMAGerencialConta(m, 13) = moeda::Subtrai(c(7), depreciacaoUltimoMes);
    VMAGerencialConta(m, 3) = c(3);
    VMAGerencialConta(m, 4) = c(9);
    using moeda::Oposto;
    // Works back from the closing balance: indexes 5 and 6 are added again and 1, 2 and 3 taken
    // off. With 850 at index 7, 200 at index 5, 100 at index 1 and zero elsewhere, this gives 850
    // + 200 - 100 = 950. It needs the totals of the whole period, so it stays after the loop.
    VMAGerencialConta(m, 0) = moeda::Soma(VMAGerencialConta(m, 7), VMAGerencialConta(m, 5), VMAGerencialConta(m, 6),
                                          Oposto(VMAGerencialConta(m, 1)), Oposto(VMAGerencialConta(m, 2)),
                                          Oposto(VMAGerencialConta(m, 3)));
    VMAGerencialConta(m, 9) = moeda::Soma(VMAGerencialConta(m, 13), VMAGerencialConta(m, 11), VMAGerencialConta(m, 12),
                                          Oposto(VMAGerencialConta(m, 10)), Oposto(VMAGerencialConta(m, 4)), Oposto(c(5)));
    VMAGerencialConta(m, 8) = moeda::Subtrai(VMAGerencialConta(m, 7), VMAGerencialConta(m, 13));
    return m;
}

// A transfer from asset account 10 to 20 under managerial account 7 counts as 'S' on the line of
// 10 and 7 and as 'E' on the line of 20 and 7. The managerial account tested is the origin's, so a
// line of 20 and 8 gets nothing. One transfer enters a line at most once.
void CMAGerencialConta::SomaTransferenciasContas(ResultadoSoma& conta, const RegCalculoMensal& a, WORD mes,
                                                 std::span<const RegTransacao> transferencias,
                                                 const std::function<bool(WORD)>& filialSelecionada)
{
    if (!filialSelecionada(a.Filial))
        return;
    for (const RegTransacao& t : transferencias) {
        if (!(t.Atributos & kAtiva) || !(t.Atributos & kContaMudouMAGerencialConta) || !filialSelecionada(t.FilialOrigem) ||
            DmaParaMa(t.Data) != mes)
            continue;
        if (t.ContaGerencialOrigem != a.ContaGerencial)
            continue;
        if (t.ContaPatrimonialOrigem == a.ContaPatrimonial)
            CSomaConta::AcumulaTransacao(t, 'S', conta);
        else if (t.ContaPatrimonialDestino == a.ContaPatrimonial)
            CSomaConta::AcumulaTransacao(t, 'E', conta);
    }
}

// ImprimeContas forms its groups by comparing neighbours, so this order must bring the items of
// one pair side by side.
bool CMAGerencialConta::ComparaItem(const ItemGerencialConta& a, const ItemGerencialConta& b)
{
    if (const int r = contas::ComparaSemCaixa(contas::Texto(a.Gerencial.Classificacao),
                                              contas::Texto(b.Gerencial.Classificacao));
        r != 0)
        return r < 0;
    return contas::ComparaSemCaixa(contas::Texto(a.Contabil.Classificacao), contas::Texto(b.Contabil.Classificacao)) < 0;
}

// When Inicia fails nothing is printed and Termina is not called.
bool CMAGerencialConta::Imprime()
{
    if (!Inicia(*this, false))
        return false;
    ImprimeContas();
    Termina();
    return true;
}

void CMAGerencialConta::CarregaContasPatrimoniais()
{
    m_registrosConta = contas::ContasPatrimoniais(*m_servidores.PlanoPatrimonial(), *m_servidores.PlanoContabil());
}

void CMAGerencialConta::CarregaContasGerenciais()
{
    m_registrosGerencial = contas::ContasGerenciais(*m_servidores.PlanoGerencial(), true);
}

void CMAGerencialConta::MarcaTiposDeValor()
{
    // The order of this list decides the query slot of each type. A type is on only when its
    // parameter is exactly 1; another nonzero value leaves it off.
    const std::uint8_t tipos[6] = {m_parametros.valori, m_parametros.adicao, m_parametros.lautec,
                                   m_parametros.decret, m_parametros.coresp, m_parametros.vlrsoc};
    for (std::size_t k = 0; k < 6; ++k)
        m_consulta.TiposValor[k] = tipos[k] == 1 ? 1 : 0;
}

// Indexes the query's answer by branch, asset account and managerial account, then looks up each
// combination instead of scanning the answer again. The branches, both account lists, the answer
// and the transfers must be loaded before the call.
std::vector<ItemGerencialConta> CMAGerencialConta::ColetaItens(bool comTransferencias)
{
    contas::ContasPorClassificacao contabeis(*m_servidores.PlanoContabil());
    contas::ContasPorClassificacao gerenciais(*m_servidores.PlanoGerencial());
    const auto porChave = contas::IndiceCalculos(m_arquivo.Registros(), m_filiais);
    std::vector<ItemGerencialConta> itens;
    for (WORD filial : m_filiais) {
        for (const DCP_REL_REGISTRO_CONTA& a : m_registrosConta) {
            // Most accounts have no record at a branch: the managerial list is not gone
            // through for them.
            const auto primeiro = porChave.lower_bound({filial, a.PosicaoCP, 0});
            // The zero in the key finds the first entry at or after this branch and account, which
            // may already belong to another one. With keys (1, 5, 3) and (1, 8, 2), account 6
            // lands on (1, 8, 2) and is passed over.
            if (primeiro == porChave.end() || std::get<0>(primeiro->first) != filial ||
                std::get<1>(primeiro->first) != a.PosicaoCP)
                continue;
            for (const DCP_REL_REGISTRO_CONTA& g : m_registrosGerencial) {
                const auto achados = porChave.find({filial, a.PosicaoCP, g.PosicaoCP});
                if (achados == porChave.end())
                    continue;
                // Several detailed accounts can be cut to the same classification; their items
                // stay apart here and are merged only when printing.
                const RegContaPlano& contabil = contabeis.NoNivel(contas::Texto(a.Classificacao), m_nivel);
                const RegContaPlano& gerencial = gerenciais.NoNivel(contas::Texto(g.Classificacao), m_nivelG);
                for (const RegCalculoMensal* r : achados->second) {
                    ItemGerencialConta& item = itens.emplace_back();
                    item = ItemGerencialConta{};
                    item.Contabil = contabil;
                    item.Gerencial = gerencial;
                    item.Filial = r->Filial;
                    item.Registro = *r;
                }
            }
        }
    }
    if (!comTransferencias)
        return itens;

    // Transfers that moved an asset between asset-chart accounts, managerial accounts or
    // branches, under the accounts they left. Their branch is not tested against the allowed
    // ones.
    for (const RegTransacao& t : m_transferencias) {
        if (!(t.Atributos & kAtiva) || !(t.Atributos & (kFilialMudouMAGerencialConta | kGerencialMudouMAGerencialConta | kContaMudouMAGerencialConta)))
            continue;
        ItemGerencialConta& item = itens.emplace_back();
        item = ItemGerencialConta{};
        // The asset account leads to the accounting account through IdContaContabil, so the reads
        // keep this order. Their results are not tested; the structures start cleared for each
        // transfer, so nothing is carried over from the previous one.
        RegContaPatrimonial patrimonial{};
        hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(t.ContaPatrimonialOrigem, &patrimonial);
        RegContaPlano contabil{};
        hrUltimo = m_servidores.PlanoContabil()->LeConta(patrimonial.IdContaContabil, &contabil);
        item.Contabil = contabeis.NoNivel(contas::Texto(contabil.Classificacao), m_nivel);
        RegContaPlano gerencial{};
        hrUltimo = m_servidores.PlanoGerencial()->LeConta(t.ContaGerencialOrigem, &gerencial);
        item.Gerencial = gerenciais.NoNivel(contas::Texto(gerencial.Classificacao), m_nivelG);
        // Only the identity is filled: the item adds zero to the merged values, but it makes a
        // line exist for its pair and gives the month sums their accounts.
        item.Registro.Filial = t.FilialOrigem;
        item.Registro.ContaPatrimonial = t.ContaPatrimonialOrigem;
        item.Registro.ContaGerencial = t.ContaGerencialOrigem;
        item.Filial = t.FilialOrigem;
        item.Origem = 1;
    }
    return itens;
}

void CMAGerencialConta::ImprimeContas()
{
    const WORD primeiro = m_parametros.datini;
    const WORD ultimo = m_parametros.datfim;
    m_arquivo.PegaSituacao();
    m_soma.CarregaCalculos(primeiro, ultimo);
    m_soma.DefinePeriodo(primeiro, ultimo);
    if (m_registrosConta.empty())
        CarregaContasPatrimoniais();
    // Only when the chart has no analytic managerial account is list 2 still empty here: then
    // the transfers make items of their own.
    bool comTransferencias = false;
    if (m_registrosGerencial.empty()) {
        CarregaContasGerenciais();
        comTransferencias = true;
    }
    m_ids1 = contas::Ids(m_registrosConta);
    m_ids2 = contas::Ids(m_registrosGerencial);
    m_consulta = ConsultaCalculo{};
    m_consulta.MesInicial = primeiro;
    m_consulta.MesFinal = ultimo;
    m_consulta.Moeda = -1;
    MarcaTiposDeValor();
    m_consulta.Variante = 1;
    m_arquivo.Pesquisa(m_consulta, m_ids1, m_ids2, m_filiais);
    CarregaTransferencias(primeiro, ultimo);

    std::vector<ItemGerencialConta> itens = ColetaItens(comTransferencias);
    std::stable_sort(itens.begin(), itens.end(), ComparaItem);

    ValoresGerencialConta totalGerencial{};
    ValoresGerencialConta geral{};
    const RegContaPlano contaVazia{};
    const RegContaParalela paralelaVazia{};
    CMemorias* memorias = Memorias();
    const auto imprime = [&](std::int32_t faixa) { m_impressao.ImprimeFaixa(faixa, true, false, false, 0); };
    const std::size_t n = itens.size();
    std::size_t i = 0;
    // The three nested loops share i and only the innermost moves it. A group starts with an item
    // that matches itself, so each pass consumes at least one and the loops end. Items (1.1, A),
    // (1.1, A), (1.1, B) and (2.1, A) give header 1.1 with lines A and B and a total, then header
    // 2.1 with line A and a total.
    while (i < n) {
        // The managerial account's header.
        RegContaParalela paralelaG{};
        hrUltimo = m_servidores.PlanoGerencial()->LeContaParalela(itens[i].Gerencial.Id, &paralelaG);
        if (memorias) {
            memorias->SetContaGerencial(&itens[i].Gerencial);
            memorias->SetContaParalela(&paralelaG);
            memorias->SetConta(&itens[i].Contabil);
        }
        const RegContaPlano gerencial = itens[i].Gerencial;
        imprime(kFaixaGerencial);

        // One line per accounting account under it.
        while (i < n && Iguais(itens[i].Gerencial.Classificacao, gerencial.Classificacao)) {
            const RegContaPlano contabil = itens[i].Contabil;
            RegContaParalela paralela{};
            hrUltimo = m_servidores.PlanoContabil()->LeContaParalela(contabil.Id, &paralela);
            if (memorias) {
                memorias->SetConta(&contabil);
                memorias->SetContaParalela(&paralela);
            }
            // The managerial text loses its first nine characters, as its lead-in is already
            // written here. NaConta must return at least nine, or substr throws.
            const OndeEstouro onde(NaConta(contabil.Classificacao, sizeof contabil.Classificacao) +
                                   " e na conta gerencial " +
                                   NaConta(gerencial.Classificacao, sizeof gerencial.Classificacao).substr(9));
            RegCalculoMensal agrupado{};
            while (i < n && Iguais(itens[i].Contabil.Classificacao, contabil.Classificacao) &&
                   Iguais(itens[i].Gerencial.Classificacao, gerencial.Classificacao)) {
                SomaCalculo(agrupado, itens[i].Registro);
                ++i;
            }
            const ValoresGerencialConta linha = CalculaValoresConta(agrupado);
            if (memorias)
                memorias->SetRegistro112_1(&linha);
            imprime(kFaixaLinhaMAGerencialConta);
            contas::Acumula(totalGerencial, linha);
        }

        // The managerial account's total.
        if (memorias) {
            memorias->SetContaGerencial(&contaVazia);
            memorias->SetContaParalela(&paralelaVazia);
        }
        imprime(kFaixaGerencial);
        if (memorias)
            memorias->SetRegistro112_2(&totalGerencial);
        imprime(kFaixaTotalGerencial);
        // Added to the grand total before it is cleared. With group totals of 100 and 250, leaving
        // out the reset would print 350 for the second group and 450 at the end instead of 350.
        contas::Acumula(geral, totalGerencial);
        totalGerencial = ValoresGerencialConta{};
    }

    // Emptied only after the items and month sums are done, so that this run's branches and
    // accounts do not stay behind in the object.
    m_filiais.clear();
    m_ids1.clear();
    m_ids2.clear();
    m_registrosConta.clear();
    m_registrosGerencial.clear();
    if (memorias) {
        memorias->SetContaGerencial(&contaVazia);
        memorias->SetContaParalela(&paralelaVazia);
    }
    // Reached even when there are no items, in which case the grand total prints as zeros.
    imprime(kFaixaGerencial);
    if (memorias)
        memorias->SetRegistro112_3(&geral);
    imprime(kFaixaTotalGeralMAGerencialConta);
}

// Loads the period's movements for the line, then lets Calcula ask for each month's sums. The
// callback refers to locals of this method, so it must not be kept beyond the call.
ValoresGerencialConta CMAGerencialConta::CalculaValoresConta(const RegCalculoMensal& agrupado)
{
    const WORD primeiro = m_parametros.datini;
    const WORD ultimo = m_parametros.datfim;
    m_soma.SetPeriodoCarga(primeiro, ultimo);
    m_soma.CarregaMovimentos();
    const DWORD gerencial[1] = {agrupado.ContaGerencial};
    const LONG conta = static_cast<LONG>(agrupado.ContaPatrimonial);
    const auto filialSelecionada = [this](WORD filial) { return m_soma.FilialSelecionada(filial) != 0; };
    return Calcula(agrupado, primeiro, ultimo, [&](WORD mes, ResultadoSoma& somaConta, ResultadoSoma& somaGerencial) {
        m_mes = mes;
        const DWORD faixa = CSomaConta::Faixa(mes, mes);
        // The sums of the line's managerial account within its asset-chart account: the
        // movement items of the month, then its calculation records.
        m_soma.SomaContasGerenciais(faixa, -1, -1, gerencial, 1, conta, &somaGerencial);
        m_soma.SomaCalculosGerenciais(faixa, -1, -1, gerencial, 1, conta, &somaGerencial, mes);
        // Transfers go to a block of their own because Calcula counts them in indexes 2, 6, 10 and
        // 12 but leaves the balance alone.
        SomaTransferenciasContas(somaConta, agrupado, mes, TransferenciasDoMes(mes), filialSelecionada);
        m_somaConta = somaConta;
        m_somaGerencial = somaGerencial;
    });
}
