/*
 * Prints the composition of values over a period, one line per pair of asset-chart account and
 * managerial account, with a total after each run of the same asset account and a grand total at
 * the end. ImprimeContas queries the calculation file, turns the matching records into items,
 * sorts them and walks them once, adding the records of a pair into one. CalculaValores then hands
 * that sum to Compoe, which asks back month by month for the movements and transfers and derives
 * the printed values. The filter lists and the month's transfers must be loaded before the first
 * line is computed. The walk relies on the order set by Precede, since it only detects changes
 * between neighbouring items.
 */
#include "ZTCPGeradorS/reports/contas/MAContaGerencial.h"

#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/QKTrace.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"
#include "idl/suite/IServidorPropriedades.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>
#include <tuple>

namespace {

constexpr std::int32_t kFaixaContaMAContaGerencial = 1;
constexpr std::int32_t kFaixaLinhaMAContaGerencial = 2;
constexpr std::int32_t kFaixaTotalGrupoMAContaGerencial = 3;
constexpr std::int32_t kFaixaTotalGeralMAContaGerencial = 4;

// Transfer flags.
constexpr DWORD kContaMudou = 0x200;
// Tested against Atributos to pick which of the three SomaTransf methods counts a transfer; one
// transfer may carry several of these flags.
constexpr DWORD kGerencialMudou = 0x400;
constexpr DWORD kFilialMudou = 0x10000;

// Cells of a monthly record that hold balances: a line takes them from its last month only.
constexpr bool kSaldo[NUM_VALORES_CALCULO] = {true,  true,  true,  false, false, false, false,
                                              true,  true,  false, false, true,  true,  true};

// Gives the raw 64-bit amount by reference, so that the moeda functions can work on it and the
// result can be assigned back.
std::int64_t& VMAContaGerencial(ValoresComposicao& v, int k) { return v.Valor[k].int64; }

}   // namespace

CMAContaGerencial::CMAContaGerencial() : CNucleoContaGerencial("MAContaGerencial") {}

CMAContaGerencial::~CMAContaGerencial() = default;

std::string CMAContaGerencial::ClassificacaoNivel(std::string_view classificacao, std::int32_t nivel)
{
    return contas::ClassificacaoNoNivel(classificacao, nivel);
}

// Adds one monthly record to the sum of its pair. Flow cells add up over the months, balance cells
// count only in ultimoMes. For three months with 100, 110, 120 in cell 0 and 5, 5, 5 in cell 3,
// the result is 120 and 15. Without a record in ultimoMes the balance cells stay zero.
void CMAContaGerencial::AcumulaCalculo(RegCalculoMensal& a, const RegCalculoMensal& r, WORD ultimoMes)
{
    for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
        if (!kSaldo[k] || r.Mes == ultimoMes)
            a.Valores[k].int64 = moeda::Soma(a.Valores[k].int64, r.Valores[k].int64);
    // The identifying fields are overwritten each time, so they end as those of the last record
    // added. The accounts are the same throughout a pair, but Filial and Mes are just the last
    // ones, although the amounts may cover several branches.
    a.Filial = r.Filial;
    a.Campo2 = r.Campo2;
    a.ContaPatrimonial = r.ContaPatrimonial;
    a.ContaGerencial = r.ContaGerencial;
    std::memcpy(a.Texto12, r.Texto12, sizeof a.Texto12);
    std::memcpy(a.Texto44, r.Texto44, sizeof a.Texto44);
    a.Mes = r.Mes;
}

// Derives the closing figures from the summed record, collects the period's movements through the
// callback, and works back from the closing to the opening figures. It returns all zeros when no
// month counts, which includes primeiro after ultimo.
ValoresComposicao CMAContaGerencial::Compoe(const RegCalculoMensal& a, WORD primeiro, WORD ultimo,
                                            const SomasDoMes& somas)
{
    std::int64_t c[NUM_VALORES_CALCULO];
    std::int64_t somaC = 0;
    for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k) {
        c[k] = a.Valores[k].int64;
        // Serves only as a test for an empty record; being a signed sum, it is also zero when the
        // cells cancel out.
        somaC = moeda::Soma(somaC, c[k]);
    }
    ValoresComposicao m{};
    std::int64_t baixadaNoMes = 0;
    std::int64_t saldo = 0;
    bool contado = false;
    // Declared outside the loop because value 9 needs the last month's result after the loop ends.
    // It is cleared each month, so earlier months do not leak into it.
    ResultadoSoma rc{};
    // The counter is wider than a WORD, so a step past 0xFFFF cannot wrap to 0 and loop forever.
    for (DWORD mes = primeiro; mes <= ultimo; ++mes) {
        ResultadoSoma ra{};
        ResultadoSoma rd{};
        rc = ResultadoSoma{};
        somas(static_cast<WORD>(mes), ra, rc, rd);
        // somaC does not depend on the month: once it is nonzero, no month is skipped, even one
        // without movements.
        if (contas::Soma66(ra) == 0 && contas::Soma66(rd) == 0 && somaC == 0)
            continue;
        contado = true;
        if (mes == primeiro)
            saldo = moeda::Soma(c[0], c[2]);
        using moeda::Oposto, moeda::Soma;
        // Total write-offs of the month are D less P, over cells 0 and 2. With D of 80 and 20 and
        // P of 30 and 0, this gives 70.
        const std::int64_t ta = moeda::Subtrai(Soma(ra.D[0].int64, ra.D[2].int64), Soma(ra.P[0].int64, ra.P[2].int64));
        const std::int64_t td = moeda::Subtrai(Soma(rd.D[0].int64, rd.D[2].int64), Soma(rd.P[0].int64, rd.P[2].int64));
        // The balance is the last month's record, which still holds what that month wrote
        // off (and no longer what earlier months did): only the last month's write-offs come
        // off it.
        if (mes == ultimo)
            saldo = moeda::Subtrai(saldo, ta == td ? ta : Soma(ta, td));
        VMAContaGerencial(m, 1) = moeda::Soma(VMAContaGerencial(m, 1), ra.T[0].int64, ra.T[2].int64, rd.T[0].int64, rd.T[2].int64);
        VMAContaGerencial(m, 2) = moeda::Soma(VMAContaGerencial(m, 2), ra.E[0].int64, ra.E[2].int64, rd.E[0].int64, rd.E[2].int64);
        VMAContaGerencial(m, 5) = moeda::Soma(VMAContaGerencial(m, 5), rd.D[0].int64, rd.D[2].int64, ra.D[0].int64, ra.D[2].int64);
        VMAContaGerencial(m, 6) = moeda::Soma(VMAContaGerencial(m, 6), rd.S[0].int64, rd.S[2].int64, ra.S[0].int64, ra.S[2].int64);
        // Assigned, not added: value 7 is a balance, and the last month counted leaves the final
        // one.
        VMAContaGerencial(m, 7) = saldo;
        VMAContaGerencial(m, 10) = moeda::Soma(VMAContaGerencial(m, 10), ra.E[7].int64, rd.E[7].int64, ra.E[9].int64, rd.E[9].int64);
        // The depreciation written off is every month's (value 11). The accumulated depreciation
        // is the last month's record, which no longer holds the depreciation of what earlier
        // months wrote off, nor that of the month's partial write-offs: only what the last
        // month's total write-offs took comes off it (value 13).
        VMAContaGerencial(m, 11) = moeda::Soma(VMAContaGerencial(m, 11), rd.D[9].int64, rd.D[7].int64);
        // Overwritten each month, unlike value 11 above it, so value 13 sees only the last month
        // counted.
        baixadaNoMes = moeda::Subtrai(Soma(rd.D[9].int64, rd.D[7].int64), Soma(rd.P[9].int64, rd.P[7].int64));
        // rc holds the account transfers of assets whose use began in the month of the transfer;
        // their share is taken out of the transferred depreciation here, and the last month's
        // share is added back in value 9.
        VMAContaGerencial(m, 12) = moeda::Soma(VMAContaGerencial(m, 12), ra.S[7].int64, Oposto(rc.S[7].int64), rd.S[7].int64, ra.S[9].int64, rd.S[9].int64);
        // Collects the partial write-offs' part from cell 9; the period's own cell 9 joins it
        // after the loop.
        VMAContaGerencial(m, 4) = moeda::Soma(VMAContaGerencial(m, 4), rd.P[9].int64);
        if (mes == 0xFFFF)
            break;
    }
    if (!contado)
        return ValoresComposicao{};
    using moeda::Oposto;
    VMAContaGerencial(m, 13) = moeda::Subtrai(c[7], baixadaNoMes);
    VMAContaGerencial(m, 3) = c[3];
    VMAContaGerencial(m, 4) = moeda::Soma(VMAContaGerencial(m, 4), c[9]);
    // The opening value is the closing balance with the period undone: plus what left (5, 6), less
    // what came in (1, 2, 3). With a closing balance of 900, 100 and 50 out, and 200, 0 and 30 in,
    // the opening value is 820. It must follow the assignments of all those values.
    VMAContaGerencial(m, 0) = moeda::Soma(VMAContaGerencial(m, 7), VMAContaGerencial(m, 5), VMAContaGerencial(m, 6),
                                          Oposto(VMAContaGerencial(m, 1)), Oposto(VMAContaGerencial(m, 2)),
                                          Oposto(VMAContaGerencial(m, 3)));
    // The depreciation at the start: at the end (13), less what the period brought in (10, 4,
    // c5), plus what left (11, the partial write-offs' share with it, and 12).
    VMAContaGerencial(m, 9) = moeda::Soma(VMAContaGerencial(m, 13), VMAContaGerencial(m, 12),
                                          Oposto(VMAContaGerencial(m, 10)), Oposto(VMAContaGerencial(m, 4)),
                                          Oposto(c[5]), VMAContaGerencial(m, 11), rc.S[7].int64);
    // The net closing value: balance less accumulated depreciation, both already final here.
    VMAContaGerencial(m, 8) = moeda::Subtrai(VMAContaGerencial(m, 7), VMAContaGerencial(m, 13));
    return m;
}

// Strict order for std::sort. The classifications come first, so the listing follows the charts;
// the ids then separate accounts that share a classification at the chosen level, and records of
// one pair become neighbours, by branch and month.
bool CMAContaGerencial::Precede(const ItemContaGerencial& a, const ItemContaGerencial& b)
{
    if (const int r = contas::ComparaSemCaixa(contas::Texto(a.Contabil.Classificacao), contas::Texto(b.Contabil.Classificacao)); r != 0)
        return r < 0;
    if (const int r = contas::ComparaSemCaixa(contas::Texto(a.Gerencial.Classificacao), contas::Texto(b.Gerencial.Classificacao)); r != 0)
        return r < 0;
    // Packed fields: compared as values.
    const auto chave = [](const ItemContaGerencial& i) {
        return std::tuple<DWORD, DWORD, WORD, WORD>{DWORD{i.Registro.ContaPatrimonial},
                                                    DWORD{i.Registro.ContaGerencial}, WORD{i.Filial},
                                                    WORD{i.Registro.Mes}};
    };
    return chave(a) < chave(b);
}

bool CMAContaGerencial::Imprime()
{
    if (!Inicia(*this, true))
        return false;
    ImprimeContas();
    Termina();
    return true;
}

// Copies the user's six value choices to the query switches. Only exactly 1 turns a switch on; a 2
// gives 0. It has to run after m_consulta is cleared and before the search.
void CMAContaGerencial::MarcaTiposValor()
{
    const std::uint8_t tipos[6] = {m_parametros.valori, m_parametros.adicao, m_parametros.lautec,
                                   m_parametros.decret, m_parametros.coresp, m_parametros.vlrsoc};
    for (std::size_t k = 0; k < 6; ++k)
        m_consulta.TiposValor[k] = tipos[k] == 1 ? 1 : 0;
}

// Loads the data, builds and sorts the items, then walks them with two nested breaks: k1 for the
// asset account and k2 for the managerial account. With no items, only the closing bands are
// printed, with zero totals.
void CMAContaGerencial::ImprimeContas()
{
    const WORD primeiro = m_parametros.datini;
    const WORD ultimo = m_parametros.datfim;
    m_arquivo.PegaSituacao();
    m_soma.CarregaCalculos(primeiro, ultimo);
    m_soma.DefinePeriodo(primeiro, ultimo);
    m_ids1 = contas::Ids(m_registrosConta);
    m_ids2 = contas::Ids(m_registrosGerencial);
    m_consulta = ConsultaCalculo{};
    MarcaTiposValor();
    m_consulta.MesInicial = primeiro;
    m_consulta.MesFinal = ultimo;
    m_consulta.Moeda = -1;
    m_consulta.Variante = 0;
    m_arquivo.Pesquisa(m_consulta, m_ids1, m_ids2, m_filiais);

    m_impressao.SetGravaPaginas(true);
    CarregaTransferencias(primeiro, ultimo);

    // The work array: per permitted branch, managerial entry and asset-chart entry, the
    // records of the three in the server's order.
    const auto porChave = contas::IndiceCalculos(m_arquivo.Registros());
    contas::ContasPorClassificacao contabeis(*m_servidores.PlanoContabil());
    contas::ContasPorClassificacao gerenciais(*m_servidores.PlanoGerencial());
    std::vector<ItemContaGerencial> itens;
    for (WORD filial : m_filiais) {
        for (const DCP_REL_REGISTRO_CONTA& g : m_registrosGerencial) {
            for (const DCP_REL_REGISTRO_CONTA& a : m_registrosConta) {
                // Most selections are sparse, so a combination without records simply adds no item
                // and prints no line.
                const auto achados = porChave.find({filial, a.PosicaoCP, g.PosicaoCP});
                if (achados == porChave.end())
                    continue;
                for (const RegCalculoMensal* r : achados->second) {
                    ItemContaGerencial& item = itens.emplace_back();
                    item = ItemContaGerencial{};
                    // The accounts shown are taken at the report's levels, while Registro keeps
                    // the record's own ids. The breaks use those ids, so two asset accounts under
                    // one higher-level account still get separate lines.
                    item.Contabil = contabeis.NoNivel(contas::Texto(a.Classificacao), m_nivel);
                    item.Gerencial = gerenciais.NoNivel(contas::Texto(g.Classificacao), m_nivelG);
                    item.Filial = r->Filial;
                    item.Registro = *r;
                }
            }
        }
    }
    std::sort(itens.begin(), itens.end(), Precede);

    ValoresComposicao grupo{};
    ValoresComposicao geral{};
    const RegContaPlano contaVazia{};
    const RegContaParalela paralelaVazia{};
    CMemorias* memorias = Memorias();
    const std::size_t n = itens.size();
    std::size_t i = 0;
    DWORD k1 = n ? itens[0].Registro.ContaPatrimonial : 0;
    while (i < n) {
        RegContaParalela paralela{};
        m_servidores.PlanoContabil()->LeContaParalela(itens[i].Contabil.Id, &paralela);
        if (memorias) {
            memorias->SetConta(&itens[i].Contabil);
            memorias->SetContaParalela(&paralela);
            memorias->SetContaGerencial(&itens[i].Gerencial);
        }
        m_impressao.ImprimeFaixa(kFaixaContaMAContaGerencial, true, false, false, 0);

        bool fim = false;
        // fim must be tested first: after the last item i equals n, and itens[i] would be out of
        // range.
        while (!fim && itens[i].Registro.ContaPatrimonial == k1) {
            const DWORD k2 = itens[i].Registro.ContaGerencial;
            // substr(9) cuts the first nine characters of the managerial text, which must be at
            // least that long, or std::string throws.
            const OndeEstouro onde(NaConta(itens[i].Contabil.Classificacao, sizeof itens[i].Contabil.Classificacao) +
                                   " e na conta gerencial " +
                                   NaConta(itens[i].Gerencial.Classificacao, sizeof itens[i].Gerencial.Classificacao)
                                       .substr(9));
            RegCalculoMensal acumulado{};
            RegContaParalela paralelaG{};
            m_servidores.PlanoGerencial()->LeContaParalela(itens[i].Gerencial.Id, &paralelaG);
            if (memorias) {
                memorias->SetContaGerencial(&itens[i].Gerencial);
                memorias->SetContaParalela(&paralelaG);
            }
            // Sums the records of the pair and leaves i on the first item of the next one. On the
            // last item i is not advanced, so itens[i] stays valid, and fim ends the loops. With
            // three items of pairs A, A, B, the first pass stops at i = 2 and the second sets fim
            // there.
            while (itens[i].Registro.ContaPatrimonial == k1 && itens[i].Registro.ContaGerencial == k2) {
                AcumulaCalculo(acumulado, itens[i].Registro, ultimo);
                if (i + 1 == n) {
                    fim = true;
                    break;
                }
                ++i;
            }
            const ValoresComposicao linha = CalculaValores(acumulado);
            if (memorias)
                memorias->SetRegistro112_1(&linha);
            m_impressao.ImprimeFaixa(kFaixaLinhaMAContaGerencial, true, false, false, 0);
            contas::Acumula(grupo, linha);
            // Ends the outer loop too, now that the line no longer needs itens[i].
            if (fim)
                i = n;
        }

        // Group close: every group prints its total.
        if (memorias) {
            // The heading band is printed again with an empty accounting account, so the total
            // does not repeat the account's name.
            memorias->SetConta(&contaVazia);
            memorias->SetContaParalela(&paralelaVazia);
        }
        m_impressao.ImprimeFaixa(kFaixaContaMAContaGerencial, true, false, false, 0);
        if (memorias)
            memorias->SetRegistro112_2(&grupo);
        m_impressao.ImprimeFaixa(kFaixaTotalGrupoMAContaGerencial, true, false, false, 0);
        // The group must reach the grand total before it is cleared for the next one.
        contas::Acumula(geral, grupo);
        grupo = ValoresComposicao{};
        if (i < n)
            k1 = itens[i].Registro.ContaPatrimonial;
    }

    // The run uses up the selection: another call would need these lists filled again, or it would
    // find nothing.
    m_filiais.clear();
    m_ids1.clear();
    m_ids2.clear();
    m_registrosConta.clear();
    m_registrosGerencial.clear();
    if (memorias) {
        memorias->SetConta(&contaVazia);
        memorias->SetContaParalela(&paralelaVazia);
    }
    m_impressao.ImprimeFaixa(kFaixaContaMAContaGerencial, true, false, false, 0);
    if (memorias)
        memorias->SetRegistro112_3(&geral);
    m_impressao.ImprimeFaixa(kFaixaTotalGeralMAContaGerencial, true, false, false, 0);
}

// Supplies Compoe with the movements of one pair. For each month, ra receives the account
// transfers, rc those of assets first used in that month, and rd everything else: movement items,
// managerial and branch transfers, and calculations.
ValoresComposicao CMAContaGerencial::CalculaValores(const RegCalculoMensal& a)
{
    const WORD primeiro = m_parametros.datini;
    const WORD ultimo = m_parametros.datfim;
    const DWORD gerencial = a.ContaGerencial;
    m_soma.SetPeriodoCarga(primeiro, ultimo);
    m_soma.CarregaMovimentos();
    return Compoe(a, primeiro, ultimo, [&](WORD mes, ResultadoSoma& ra, ResultadoSoma& rc, ResultadoSoma& rd) {
        m_mes = mes;
        // The filter covers a single month and a single managerial account. It points at the local
        // gerencial, which outlives the callback because Compoe calls it before returning.
        const FiltroSoma b{mes, mes, -1, -1, &gerencial, 1, static_cast<LONG>(a.ContaPatrimonial)};
        // The month's partial write-offs and sales of the pair come from its movement items (the
        // month's record already holds what stays after them): into D and P, so that the balance
        // takes off D - P (the total ones) and the write-offs count them once.
        m_soma.SomaDepreciacaoGerencial(CSomaConta::Faixa(b.MesInicial, b.MesFinal), b.Moeda, b.Terceiro, b.Contas,
                                        b.Quantidade, b.Filtro, &rd);
        SomaTransfGerenciais(rd, a, mes);
        SomaTransfContas(ra, a, mes, rc);
        SomaTransfFiliais(rd, a, mes);
        m_soma.SomaCalculosGerenciais(CSomaConta::Faixa(b.MesInicial, b.MesFinal), b.Moeda, b.Terceiro, b.Contas,
                                      b.Quantidade, b.Filtro, &rd, mes);
        // The members keep the results of the last month processed only.
        m_ra = ra;
        m_rc = rc;
        m_rd = rd;
    });
}

void CMAContaGerencial::SomaTransfGerenciais(ResultadoSoma& r, const RegCalculoMensal& a, WORD mes)
{
    if (!m_soma.FilialSelecionada(a.Filial))
        return;
    for (const RegTransacao& t : TransferenciasDoMes(mes)) {
        if (!(t.Atributos & 1) || DmaParaMa(t.Data) != mes || !(t.Atributos & kGerencialMudou) ||
            !m_soma.FilialSelecionada(t.FilialOrigem))
            continue;
        if (t.ContaPatrimonialOrigem == a.ContaPatrimonial && t.ContaGerencialOrigem == a.ContaGerencial)
            CSomaConta::AcumulaTransacao(t, 'S', r);
        else if (t.ContaPatrimonialOrigem == a.ContaPatrimonial && t.ContaGerencialDestino == a.ContaGerencial)
            CSomaConta::AcumulaTransacao(t, 'E', r);
    }
}

void CMAContaGerencial::SomaTransfContas(ResultadoSoma& r, const RegCalculoMensal& a, WORD mes, ResultadoSoma& r2)
{
    if (!m_soma.FilialSelecionada(a.Filial))
        return;
    for (const RegTransacao& t : TransferenciasDoMes(mes)) {
        if (!(t.Atributos & 1) || DmaParaMa(t.Data) != mes || !(t.Atributos & kContaMudou) ||
            !m_soma.FilialSelecionada(t.FilialOrigem))
            continue;
        char secao = 0;
        if (t.ContaPatrimonialOrigem == a.ContaPatrimonial && t.ContaGerencialOrigem == a.ContaGerencial)
            secao = 'S';
        else if (t.ContaPatrimonialDestino == a.ContaPatrimonial && t.ContaGerencialOrigem == a.ContaGerencial)
            secao = 'E';
        if (!secao)
            continue;
        CSomaConta::AcumulaTransacao(t, secao, r);
        // Cleared before each read, so that without the asset server the previous asset's start
        // date is not used.
        m_bem = RegBem{};
        if (IBens* bens = m_interfaces.Bens())
            bens->LeBem(t.IdBem, &m_bem);
        if (DmaParaMa(m_bem.DataInicioUso) == DmaParaMa(t.Data))
            CSomaConta::AcumulaTransacao(t, secao, r2);
    }
}

// Counts transfers that change only the branch. Both sides concern the same line, because it joins
// the selected branches.
void CMAContaGerencial::SomaTransfFiliais(ResultadoSoma& r, const RegCalculoMensal& a, WORD mes)
{
    if (!m_soma.FilialSelecionada(a.Filial))
        return;
    for (const RegTransacao& t : TransferenciasDoMes(mes)) {
        // A transfer that also changes the managerial account or the account leaves this pair
        // for another: SomaTransfGerenciais and SomaTransfContas count it on both.
        if (!(t.Atributos & 1) || DmaParaMa(t.Data) != mes || !(t.Atributos & kFilialMudou) ||
            (t.Atributos & (kGerencialMudou | kContaMudou)) || t.ContaPatrimonialOrigem != a.ContaPatrimonial ||
            t.ContaGerencialOrigem != a.ContaGerencial)
            continue;
        // The two tests are independent: with both branches selected the transfer goes out and in
        // on this line, with only the destination selected it just comes in.
        if (m_soma.FilialSelecionada(t.FilialOrigem))
            CSomaConta::AcumulaTransacao(t, 'S', r);
        if (m_soma.FilialSelecionada(t.FilialDestino))
            CSomaConta::AcumulaTransacao(t, 'E', r);
    }
}
