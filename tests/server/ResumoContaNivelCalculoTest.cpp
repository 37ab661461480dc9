// The account summary's computation of one account and month (CMAResumoContaNivel): the
// summary block with and without a calculation record, the twenty totals of a month into the
// account's and the report's totals, and the movements of the loaded lists as CalculaMes sorts
// them into groups and lines over the asset server's stand-in for the attribute record.
#include "ZTCPGeradorS/reports/MAResumoContaNivel.h"

#include "EmpresaTeste.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IBens.h"

#include <functional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

using razao::Tripla;

// Also the month given to m_mes and to the calculation record, so the movements dated by the
// helper below fall inside the month under computation unless a case moves the date itself.
const WORD kMarResumoContaNivelCalculo = MaDeMesAno(3, 2024);

WORD DiaResumoContaNivelCalculo(int dia)
{
    return DmaDeDiaMesAno(dia, 3, 2024);
}

// ---- The summary tables -----------------------------------------------------------------

// Every input a value of its own: group x, field f (0 A, 1 D, 2 + i Mi); cell at offset o;
// entry amount k. Groups 6 and 7 are filled too: they must play no part.
std::int64_t GResumoContaNivelCalculo(int x, int f)
{
    // Fields stay below 14'000 and groups are a million apart, so a wrong group or field shows in
    // the sum. Group 2, M9 is f = 11 and gives 3'000'000 + 12'000 = 3'012'000.
    return (x + 1) * 1'000'000LL + (f + 1) * 1'000LL;
}
std::int64_t AResumoContaNivelCalculo(int x) { return GResumoContaNivelCalculo(x, 0); }
std::int64_t DResumoContaNivelCalculo(int x) { return GResumoContaNivelCalculo(x, 1); }
std::int64_t MResumoContaNivelCalculo(int x, int i) { return GResumoContaNivelCalculo(x, 2 + i); }
// The argument is a byte offset in the calculation record, not an index: offset 58 gives
// 900'000'406. These values lie far above those of the groups and the entries, which tells the
// three sources apart in a failed sum.
std::int64_t CResumoContaNivelCalculo(int offset) { return 900'000'000LL + offset * 7; }
std::int64_t EResumoContaNivelCalculo(int k) { return 50'000'000LL + k * 13; }
// S: groups 2 to 5; P: groups 4 and 5.
std::int64_t SA_(int f) { return GResumoContaNivelCalculo(2, f) + GResumoContaNivelCalculo(3, f) + GResumoContaNivelCalculo(4, f) + GResumoContaNivelCalculo(5, f); }
// i counts the M fields from 0 while SA_ counts from A, hence the shift by 2. M9 over groups 2 to
// 5 is 18'000'000 + 4 * 12'000 = 18'048'000.
std::int64_t SMResumoContaNivelCalculo(int i) { return SA_(2 + i); }
std::int64_t PMResumoContaNivelCalculo(int i) { return GResumoContaNivelCalculo(4, 2 + i) + GResumoContaNivelCalculo(5, 2 + i); }
// Group whose M1 the expected values add to the record's amount at offset 82 to form CM.
constexpr int kG8 = 8;

void Preenche(CMAResumoContaNivel& r)
{
    // Runs over every group, not just those summed for the balances, because CM also needs M1 of
    // group 8 and the unused groups must hold something that would spoil a wrong sum.
    for (int x = 0; x < static_cast<int>(CMAResumoContaNivel::kGrupos); ++x) {
        r.m_grupos[x].A = AResumoContaNivelCalculo(x);
        r.m_grupos[x].D = DResumoContaNivelCalculo(x);
        for (int i = 0; i < 12; ++i)
            r.m_grupos[x].M[i] = MResumoContaNivelCalculo(x, i);
    }
    for (int k = 0; k < 4; ++k)
        r.m_entradas[k] = EResumoContaNivelCalculo(k);
}

RegCalculoMensal CalculoResumoContaNivelCalculo()
{
    RegCalculoMensal c{};
    c.Mes = kMarResumoContaNivelCalculo;
    // Fourteen amounts of eight bytes each from offset 58 on: index k sits at 58 + 8 * k, so index
    // 7 is offset 114 and the last, index 13, is offset 162. An expected formula can thus name its
    // input by offset alone.
    for (int k = 0; k < 14; ++k)
        c.Valores[k].int64 = CResumoContaNivelCalculo(58 + 8 * k);
    return c;
}

Tripla VCResumoContaNivelCalculo()
{
    // The three columns take A, D and M9 of the groups in that order. Only groups 2 and 3 are
    // subtracted; 4 and 5 are not. The first column is 900'000'406 + 900'000'518 - 3'001'000 -
    // 4'001'000 = 1'792'998'924.
    return {CResumoContaNivelCalculo(58) + CResumoContaNivelCalculo(74) - AResumoContaNivelCalculo(2) - AResumoContaNivelCalculo(3), CResumoContaNivelCalculo(66) - DResumoContaNivelCalculo(2) - DResumoContaNivelCalculo(3), CResumoContaNivelCalculo(146) - MResumoContaNivelCalculo(2, 9) - MResumoContaNivelCalculo(3, 9)};
}
Tripla BDResumoContaNivelCalculo()
{
    // The M fields pair up by column: 5 with 7, 6 with 8, 10 with 11. The same pairing returns in
    // DA, DS and DE, so a change here has to be made in those formulas too.
    return {SMResumoContaNivelCalculo(5) + SMResumoContaNivelCalculo(7), SMResumoContaNivelCalculo(6) + SMResumoContaNivelCalculo(8), SMResumoContaNivelCalculo(10) + SMResumoContaNivelCalculo(11)};
}
Tripla DAResumoContaNivelCalculo()
{
    const Tripla bd = BDResumoContaNivelCalculo();
    // Taking away groups 2 to 5 and adding 4 and 5 back leaves only groups 2 and 3 subtracted. In
    // the first column that is 900'000'798 - 14'036'000 = 885'964'798.
    return {CResumoContaNivelCalculo(114) - bd[0] + PMResumoContaNivelCalculo(5) + PMResumoContaNivelCalculo(7), CResumoContaNivelCalculo(122) - bd[1] + PMResumoContaNivelCalculo(6) + PMResumoContaNivelCalculo(8), CResumoContaNivelCalculo(154) - bd[2] + PMResumoContaNivelCalculo(10) + PMResumoContaNivelCalculo(11)};
}
Tripla DASemResumoContaNivelCalculo()
{
    const Tripla bd = BDResumoContaNivelCalculo();
    // Without a record the sum of groups 2 to 5 enters with a plus sign, so groups 4 and 5 count
    // twice. The first column is 36'072'000 + 22'036'000 = 58'108'000.
    return {bd[0] + PMResumoContaNivelCalculo(5) + PMResumoContaNivelCalculo(7), bd[1] + PMResumoContaNivelCalculo(6) + PMResumoContaNivelCalculo(8), bd[2] + PMResumoContaNivelCalculo(10) + PMResumoContaNivelCalculo(11)};
}
// The movements' part of SA, alike with and without a calculation record.
Tripla SaldoMovimentosResumoContaNivelCalculo()
{
    // Group 1 and groups 2 to 5 are added, group 0 and the month's entries subtracted. In the
    // first column a transfer weighs A + M0 + M1, and the entries take off their first and third
    // amounts: 18'004'000 + 3'000'000 - 50'000'000 - 50'000'026 = -78'996'026.
    return {SA_(0) + AResumoContaNivelCalculo(1) + MResumoContaNivelCalculo(1, 0) + MResumoContaNivelCalculo(1, 1) - AResumoContaNivelCalculo(0) - MResumoContaNivelCalculo(0, 0) - MResumoContaNivelCalculo(0, 1) - EResumoContaNivelCalculo(0) - EResumoContaNivelCalculo(2), SA_(1) + DResumoContaNivelCalculo(1) - DResumoContaNivelCalculo(0) - EResumoContaNivelCalculo(1),
            SMResumoContaNivelCalculo(9) + MResumoContaNivelCalculo(1, 9) - MResumoContaNivelCalculo(0, 9) - EResumoContaNivelCalculo(3)};
}
Tripla Transf(int x)
{
    // One group's share in the pairing used for BD. M9 is absent because it belongs to the third
    // column of the balances, not to these sums. Group 1 gives DS and group 0 gives DE.
    return {MResumoContaNivelCalculo(x, 5) + MResumoContaNivelCalculo(x, 7), MResumoContaNivelCalculo(x, 6) + MResumoContaNivelCalculo(x, 8), MResumoContaNivelCalculo(x, 10) + MResumoContaNivelCalculo(x, 11)};
}

struct CasoResumoResumoContaNivelCalculo {
    const char* simbolo;
    // Chooses between ResumoCalculado and ResumoSemCalculo in the test body. The same symbol
    // appears once with each value, so this flag is what tells two failures of one name apart.
    bool calculado;
    std::function<Tripla()> esperado;
    // Picks the triple to compare out of the computed block. Scalars such as CM, CDA and CDM are
    // packed into one triple by their row, so that one comparison serves the whole table.
    std::function<Tripla(const razao::Resumo&)> obtido;
};

// GoogleTest finds this by argument-dependent lookup and prints the symbol and the mode on a
// failure, so it has to stay in the namespace of the struct.
void PrintTo(const CasoResumoResumoContaNivelCalculo& c, std::ostream* os)
{
    *os << c.simbolo << (c.calculado ? " calculado" : " sem calculo");
}

const CasoResumoResumoContaNivelCalculo kCasosResumoResumoContaNivelCalculo[] = {
    // With a calculation record.
    {"VC", true, VCResumoContaNivelCalculo, [](const razao::Resumo& r) { return r.VC; }},
    {"SA", true,
     [] {
         const Tripla vc = VCResumoContaNivelCalculo();
         const Tripla m = SaldoMovimentosResumoContaNivelCalculo();
         // Only the first column also loses CM, that is the amount at offset 82 plus M1 of group
         // 8; the other two are VC plus the movements. The first column comes to 1'792'998'924 -
         // 900'000'574 - 9'004'000 - 78'996'026 = 804'998'324.
         return Tripla{vc[0] - CResumoContaNivelCalculo(82) - MResumoContaNivelCalculo(kG8, 1) + m[0], vc[1] + m[1], vc[2] + m[2]};
     },
     [](const razao::Resumo& r) { return r.SA; }},
    // CM with the splits' correction, CDA, and CDM never computed.
    {"CM CDA CDM", true, [] { return Tripla{CResumoContaNivelCalculo(82) + MResumoContaNivelCalculo(kG8, 1), CResumoContaNivelCalculo(90), 0}; },
     [](const razao::Resumo& r) { return Tripla{r.CM, r.CDA, r.CDM}; }},
    {"BD", true, BDResumoContaNivelCalculo, [](const razao::Resumo& r) { return r.BD; }},
    {"DA", true, DAResumoContaNivelCalculo, [](const razao::Resumo& r) { return r.DA; }},
    {"DS", true, [] { return Transf(1); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DE", true, [] { return Transf(0); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DM", true, [] { return Tripla{CResumoContaNivelCalculo(130) + PMResumoContaNivelCalculo(7), CResumoContaNivelCalculo(138) + PMResumoContaNivelCalculo(8), CResumoContaNivelCalculo(162) + PMResumoContaNivelCalculo(11)}; },
     [](const razao::Resumo& r) { return r.DM; }},
    {"VL", true,
     [] {
         const Tripla vc = VCResumoContaNivelCalculo();
         const Tripla da = DAResumoContaNivelCalculo();
         return Tripla{vc[0] - da[0], vc[1] - da[1], vc[2] - da[2]};
     },
     [](const razao::Resumo& r) { return r.VL; }},
    // Without one.
    {"VC", false, [] { return Tripla{}; }, [](const razao::Resumo& r) { return r.VC; }},
    {"SA", false, SaldoMovimentosResumoContaNivelCalculo, [](const razao::Resumo& r) { return r.SA; }},
    {"CM CDA CDM", false, [] { return Tripla{}; }, [](const razao::Resumo& r) { return Tripla{r.CM, r.CDA, r.CDM}; }},
    {"BD", false, BDResumoContaNivelCalculo, [](const razao::Resumo& r) { return r.BD; }},
    {"DA", false, DASemResumoContaNivelCalculo, [](const razao::Resumo& r) { return r.DA; }},
    {"DS", false, [] { return Transf(1); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DE", false, [] { return Transf(0); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DM", false, [] { return Tripla{PMResumoContaNivelCalculo(7), PMResumoContaNivelCalculo(8), PMResumoContaNivelCalculo(11)}; }, [](const razao::Resumo& r) { return r.DM; }},
    {"VL", false,
     [] {
         const Tripla da = DASemResumoContaNivelCalculo();
         // VC is zero without a record, so the difference VC - DA is just DA negated: -58'108'000
         // in the first column.
         return Tripla{-da[0], -da[1], -da[2]};
     },
     [](const razao::Resumo& r) { return r.VL; }},
};

class ResumoContaNivelTabela : public ::testing::TestWithParam<CasoResumoResumoContaNivelCalculo> {};

TEST_P(ResumoContaNivelTabela, EachSymbolFollowsItsRow)
{
    // Each row gets an object of its own, so the rows do not depend on their order.
    const CasoResumoResumoContaNivelCalculo& caso = GetParam();
    CMAResumoContaNivel r;
    Preenche(r);
    r.m_mes = kMarResumoContaNivelCalculo;
    // A block left from an earlier month must not leak into this one.
    r.m_resumo.VC = {1, 2, 3};
    // CDM is expected to be 0 in both modes although nothing computes it, so its row passes only
    // if the block is reset before it is filled.
    r.m_resumo.CDM = 4;
    if (caso.calculado)
        r.ResumoCalculado(CalculoResumoContaNivelCalculo());
    else
        r.ResumoSemCalculo();
    EXPECT_EQ(caso.obtido(r.m_resumo), caso.esperado());
}

INSTANTIATE_TEST_SUITE_P(Tabelas, ResumoContaNivelTabela, ::testing::ValuesIn(kCasosResumoResumoContaNivelCalculo));

// The twenty totals of a month, in the order of their variables; the report receives each
// month's increment, the account's totals start again with each account.
TEST(TotaisResumoContaNivel, EachTotalAddsItsRowAndTheReportTheSumOfTheMonths)
{
    CMAResumoContaNivel r;
    Preenche(r);
    r.ResumoCalculado(CalculoResumoContaNivelCalculo());
    // A reference to the live block, not a copy: the expected totals must be built from it before
    // the next summary call changes what it shows.
    const razao::Resumo& s = r.m_resumo;
    // The position is what counts, as the totals are compared index by index. Index 1 is A + M0 +
    // M1 of group 0: 1'001'000 + 1'003'000 + 1'004'000 = 3'008'000. The groups enter directly,
    // while the DE, DS, DM and BD entries come from the summary block, whose values the table
    // tests check.
    const razao::Incrementos esperado = {
        EResumoContaNivelCalculo(0),                           // 1801
        AResumoContaNivelCalculo(0) + MResumoContaNivelCalculo(0, 0) + MResumoContaNivelCalculo(0, 1),       // 1803
        s.DE[0],                        // 1805
        AResumoContaNivelCalculo(1) + MResumoContaNivelCalculo(1, 0) + MResumoContaNivelCalculo(1, 1),       // 1807
        s.DS[0],                        // 1809
        CResumoContaNivelCalculo(82) + MResumoContaNivelCalculo(kG8, 1),              // 1811
        s.DM[0],                        // 1813
        s.DM[1],                        // 1814
        SA_(0),                         // 1816
        s.BD[0],                        // 1818
        CResumoContaNivelCalculo(90),                          // 1820
        0,                              // 1822: never computed
        EResumoContaNivelCalculo(3),                           // 1823
        MResumoContaNivelCalculo(0, 9),                        // 1824
        s.DE[2],                        // 1825
        MResumoContaNivelCalculo(1, 9),                        // 1826
        s.DS[2],                        // 1827
        s.DM[2],                        // 1828
        SMResumoContaNivelCalculo(9),                          // 1829
        s.BD[2],                        // 1830
    };
    // An assertion that stops the test, since every later check builds on these increments.
    ASSERT_EQ(r.IncrementosMes(), esperado);
    r.AcumulaTotais();

    // A second month of the same account, without a calculation record.
    r.ResumoSemCalculo();
    // Taken before AcumulaTotais, from the block as it stands without a record. The groups are the
    // same as in the first month; CM and CDA have to drop to 0, and the rest is only checked
    // through the sums.
    const razao::Incrementos segundo = r.IncrementosMes();
    EXPECT_EQ(segundo[5], 0) << "CM";
    EXPECT_EQ(segundo[10], 0) << "CDA";
    r.AcumulaTotais();
    for (std::size_t i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(r.m_totaisConta.Valores[i], esperado[i] + segundo[i]) << i;

    // The next account: its totals start from zero, the report's run on.
    r.ZeraTotaisConta();
    // The first month is repeated as the new account's only month, so the account's totals equal
    // one set of increments while the report has received first, second and first again: 2 *
    // esperado + segundo.
    r.ResumoCalculado(CalculoResumoContaNivelCalculo());
    r.AcumulaTotais();
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        EXPECT_EQ(r.m_totaisConta.Valores[i], esperado[i]) << i;
        EXPECT_EQ(r.m_totaisRelatorio.Valores[i], 2 * esperado[i] + segundo[i]) << i;
    }
    // Ties labels 1 and 3 to the two transfer directions, in the same order in which totals 1 and
    // 3 take group 0 and group 1.
    const Registro720 registro = razao::RegistroTotais(r.m_totaisConta, false);
    EXPECT_STREQ(registro.Rotulos[1], "Entrada por Transferência");
    EXPECT_STREQ(registro.Rotulos[3], "Saída por Transferência");
}

// ---- The month's movements ----------------------------------------------------------------

RegTransacao TransacaoResumoContaNivelCalculo(DWORD bem, int dia, unsigned tipo, DWORD bits, WORD filialOrigem, DWORD contaOrigem,
                       WORD filialDestino = 0, DWORD contaDestino = 0)
{
    RegTransacao t{};
    t.Data = DiaResumoContaNivelCalculo(dia);
    // Bit 0 is set by default, the type sits directly above it and the caller's bits are added on
    // top. Type 11 with 0x10000 gives 1 | 22 | 0x10000 = 0x10017.
    t.Atributos = 1 | (tipo << 1) | bits;
    t.IdBem = bem;
    t.FilialOrigem = filialOrigem;
    t.ContaPatrimonialOrigem = contaOrigem;
    t.FilialDestino = filialDestino;
    t.ContaPatrimonialDestino = contaDestino;
    // Amounts are integers with four decimals, so 3240000 stands for 324. The A of transfers and
    // that of write-offs differ on purpose: a sum shows which of the two fields was read.
    t.Montantes[0].int64 = 3240000;      // A of transfers (324)
    t.Montantes[1].int64 = 3320000;      // D (332)
    for (int i = 0; i < 12; ++i)
        t.Valores[i].int64 = 10000 * (i + 1);   // M0 .. M11
    t.Valores[12].int64 = 4600000;       // A of write-offs and sales (460)
    return t;
}

RegEntradaBem EntradaResumoContaNivelCalculo(int dia, DWORD conta, WORD filial, unsigned base, DWORD atributos = 0)
{
    RegEntradaBem e{};
    e.Data = DiaResumoContaNivelCalculo(dia);
    // The base goes into the high byte of the type, as in the asset table, where base 7 is stored
    // as 7 * 256 = 1792.
    e.Tipo = static_cast<WORD>(base << 8);
    e.Filial = filial;
    e.ContaPatrimonial = conta;
    e.Atributos = atributos;
    // The four amounts are 10000, 20000, 30000 and 40000, so a total also shows how many entries
    // went into it.
    for (int k = 0; k < 4; ++k)
        e.Valores[k].int64 = 10000 * (k + 1);
    return e;
}

class MesResumoContaNivel : public EmpresaTeste {
protected:
    MesResumoContaNivel()
    {
        // Asset 1: base VO, may be transferred (bit 0); asset 2: the same without bit 0;
        // asset 4: base 7; asset 9 does not exist (its attribute read fails).
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo) VALUES (1, 'B1', 1, 0), (2, 'B2', 0, 0), "
            "(4, 'B4', 1, 1792)");
        r_.m_pBens = Aberto<IBens>(CLSID_Bens);
        // Branch 3 is left out, which lets a test turn a movement away by its branch alone.
        r_.m_filiais.Inclui(1);
        r_.m_filiais.Inclui(2);
        // One flag for each base from 0 to 5; only base 0 is selected here. Tests that want all
        // six replace the whole array and compute again.
        r_.m_tiposValor = {1, 0, 0, 0, 0, 0};
        r_.m_mes = kMarResumoContaNivelCalculo;
    }

    void Calcula(DWORD conta)
    {
        // Lists and accumulators start empty on each call while the loaded movements stay, so a
        // test can change the selection and compute again. Without this the second run over the
        // write-offs would find three times 4600000 in group 2 instead of two.
        r_.LimpaListas();
        r_.ZeraAcumuladores();
        r_.CalculaMes(conta);
    }

    std::size_t Linhas(razao::Lista lista) const { return r_.m_listas[lista].size(); }

    CMAResumoContaNivel r_;
};

// A transfer of the month and the account it is computed for; how often it counts out (G1,
// "Saída por Transferência") and in (G0, "Entrada por Transferência"). Branches 1 and 2 are
// selected, 3 is not.
struct CasoTransferencia {
    const char* nome;
    RegTransacao transacao;
    DWORD conta;
    // Either 0 or 1. The test multiplies the amounts of one transfer by it and also expects that
    // many lines in the list.
    int saidas;
    int entradas;
};

void PrintTo(const CasoTransferencia& c, std::ostream* os)
{
    *os << c.nome;
}

// The bits decide whether a transfer counts at all: 0x10000 goes with a move between branches,
// 0x200 with one between accounts, and 0x400 alone counts for nothing. A destination account of 0
// means the origin's own account. Inside one account and one branch the transfer still counts out,
// but not in.
const CasoTransferencia kTransferencias[] = {
    {"inside the account between two branches", TransacaoResumoContaNivelCalculo(1, 10, 11, 0x10000, 1, 5, 2, 0), 5, 1, 1},
    {"inside the account, same branch", TransacaoResumoContaNivelCalculo(1, 10, 11, 0x10000, 1, 5, 1, 0), 5, 1, 0},
    {"origin branch not selected: in only", TransacaoResumoContaNivelCalculo(1, 10, 11, 0x10000, 3, 5, 1, 5), 5, 0, 1},
    {"origin branch not selected, destination account 0: in only", TransacaoResumoContaNivelCalculo(1, 10, 11, 0x10000, 3, 5, 1, 0), 5, 0, 1},
    {"destination branch not selected: out only", TransacaoResumoContaNivelCalculo(1, 10, 11, 0x10000, 1, 5, 3, 5), 5, 1, 0},
    {"destination branch not selected, destination account 0: out only", TransacaoResumoContaNivelCalculo(1, 10, 11, 0x10000, 2, 5, 3, 0), 5, 1,
     0},
    {"to another account, seen from the origin", TransacaoResumoContaNivelCalculo(1, 10, 11, 0x200, 1, 5, 1, 6), 5, 1, 0},
    {"to another account, seen from the destination", TransacaoResumoContaNivelCalculo(1, 10, 11, 0x200, 1, 5, 1, 6), 6, 0, 1},
    {"to another account, seen from a third", TransacaoResumoContaNivelCalculo(1, 10, 11, 0x200, 1, 5, 1, 6), 7, 0, 0},
    {"destination account 0 seen from another account", TransacaoResumoContaNivelCalculo(1, 10, 11, 0x10000, 1, 5, 2, 0), 6, 0, 0},
    {"neither the account nor the branch bit", TransacaoResumoContaNivelCalculo(1, 10, 11, 0x400, 1, 5, 2, 5), 5, 0, 0},
    {"an asset without its transfer bit", TransacaoResumoContaNivelCalculo(2, 10, 11, 0x10000, 1, 5, 2, 5), 5, 0, 0},
    {"an asset whose attributes cannot be read", TransacaoResumoContaNivelCalculo(9, 10, 11, 0x10000, 1, 5, 2, 5), 5, 0, 0},
    {"another month", [] {
         // The date is changed after building because the helper only makes days of March 2024.
         // Everything else would count, so the month alone keeps this transfer out.
         RegTransacao t = TransacaoResumoContaNivelCalculo(1, 10, 11, 0x10000, 1, 5, 2, 5);
         t.Data = DmaDeDiaMesAno(10, 4, 2024);
         return t;
     }(), 5, 0, 0},
};

class TransferenciaResumoContaNivel : public MesResumoContaNivel,
                                      public ::testing::WithParamInterface<CasoTransferencia> {};

TEST_P(TransferenciaResumoContaNivel, CountsOutAndInByItsAccountsBranchesAndBits)
{
    const CasoTransferencia& caso = GetParam();
    // Another transfer of the month before it: the walk does not stop at the first record.
    r_.m_movimentos.transferencias = {TransacaoResumoContaNivelCalculo(1, 9, 11, 0x10000, 1, 8, 2, 8), caso.transacao};
    // Kept for the byte comparison at the end: the computation may only read the loaded record,
    // which sits at index 1 behind the other transfer.
    const RegTransacao antes = caso.transacao;
    Calcula(caso.conta);
    // The extra transfer belongs to account 8, which no case computes, so the groups hold the
    // amounts of the case's own transfer or zero.
    EXPECT_EQ(r_.m_grupos[1].A, caso.saidas * 3240000);
    EXPECT_EQ(r_.m_grupos[0].A, caso.entradas * 3240000);
    EXPECT_EQ(r_.m_grupos[1].M[5], caso.saidas * 60000);
    ASSERT_EQ(Linhas(razao::kSaidaTransf), static_cast<std::size_t>(caso.saidas));
    ASSERT_EQ(Linhas(razao::kEntradaTransf), static_cast<std::size_t>(caso.entradas));
    for (const auto lista : {razao::kSaidaTransf, razao::kEntradaTransf})
        for (const razao::LinhaMovimento& linha : r_.m_listas[lista]) {
            // The extra transfer is dated the 9th, so a line of the 10th can only come from the
            // case's record.
            EXPECT_EQ(linha.Dia, DiaResumoContaNivelCalculo(10));
            // The line does not repeat the group's A: its first column is the amount at
            // Valores[12], 4600000, where the group takes 3240000. The other two are D and M9,
            // 10000 * 10 = 100000.
            EXPECT_EQ(linha.Valores, (Tripla{4600000, 3320000, 100000}));
        }
    EXPECT_EQ(std::memcmp(&r_.m_movimentos.transferencias[1], &antes, sizeof antes), 0) << "the record is unchanged";
}

INSTANTIATE_TEST_SUITE_P(Casos, TransferenciaResumoContaNivel, ::testing::ValuesIn(kTransferencias));

TEST_F(MesResumoContaNivel, EntriesCountWhateverBitsTwoAndThreeAndOneLineADay)
{
    // The first three count for account 5: one has account 0, the other two differ in bits 2 and 3
    // and in branch. The rest each fail on one point: branch 3, base 1, base 7 and account 6.
    r_.m_movimentos.entradas = {EntradaResumoContaNivelCalculo(3, 0, 1, 0),       EntradaResumoContaNivelCalculo(3, 5, 1, 0, 4 | 8), EntradaResumoContaNivelCalculo(3, 5, 2, 0, 4),
                                EntradaResumoContaNivelCalculo(4, 5, 3, 0),       EntradaResumoContaNivelCalculo(5, 5, 1, 1),        EntradaResumoContaNivelCalculo(6, 5, 1, 7),
                                EntradaResumoContaNivelCalculo(7, 6, 1, 0)};
    Calcula(5);
    ASSERT_EQ(Linhas(razao::kEntrada), 1u);
    EXPECT_EQ(r_.m_listas[razao::kEntrada][0].Dia, DiaResumoContaNivelCalculo(3));
    // The amounts at 14, 22 and 38 of three entries.
    EXPECT_EQ(r_.m_listas[razao::kEntrada][0].Valores, (Tripla{30000, 60000, 120000}));
    // The accumulator keeps all four amounts, the third included, which the line leaves out.
    EXPECT_EQ(r_.m_entradas, (std::array<std::int64_t, 4>{30000, 60000, 90000, 120000}));

    // All six bases: an entry of base 7 still never counts; that of base AD now does.
    r_.m_tiposValor = {1, 1, 1, 1, 1, 1};
    Calcula(5);
    ASSERT_EQ(Linhas(razao::kEntrada), 2u);
    // The added line is the base 1 entry of the 5th. The base 7 entry of the 6th stays out even
    // with every flag set, unlike a write-off of a base 7 asset.
    EXPECT_EQ(r_.m_listas[razao::kEntrada][1].Dia, DiaResumoContaNivelCalculo(5));
}

TEST_F(MesResumoContaNivel, WriteOffsCountWithoutTheirAttributesAndSalesWhateverBitZero)
{
    // Types 5 and 6 are the total and the partial write-off, 7 and 8 the same for sales. Asset 9,
    // whose attributes cannot be read, is kept here, whereas a transfer of it is dropped.
    r_.m_movimentos.baixas = {TransacaoResumoContaNivelCalculo(9, 3, 5, 0, 1, 5), TransacaoResumoContaNivelCalculo(1, 4, 6, 0, 1, 5), TransacaoResumoContaNivelCalculo(4, 5, 5, 0, 1, 5),
                              TransacaoResumoContaNivelCalculo(1, 6, 6, 0, 3, 5)};
    r_.m_movimentos.vendas = {TransacaoResumoContaNivelCalculo(1, 6, 7, 0, 1, 5), TransacaoResumoContaNivelCalculo(1, 7, 8, 0, 1, 5)};
    // The helper sets bit 0 on every transaction, so it has to be cleared here to show that sales
    // do not depend on it.
    r_.m_movimentos.vendas[0].Atributos &= ~1u;
    r_.m_movimentos.vendas[1].Atributos &= ~1u;
    Calcula(5);
    // The write-off of asset 9 counts as base VO; that of base 7 is not selected; branch 3 neither.
    ASSERT_EQ(Linhas(razao::kBaixaTotal), 1u);
    EXPECT_EQ(r_.m_listas[razao::kBaixaTotal][0].Dia, DiaResumoContaNivelCalculo(3));
    EXPECT_EQ(Linhas(razao::kBaixaParcial), 1u);
    EXPECT_EQ(Linhas(razao::kVendaTotal), 1u);
    EXPECT_EQ(Linhas(razao::kVendaParcial), 1u);
    // Each of the four groups receives exactly one movement, with its A taken from Valores[12] and
    // not from the field that transfers use.
    EXPECT_EQ(r_.m_grupos[2].A, 4600000);
    EXPECT_EQ(r_.m_grupos[3].A, 4600000);
    EXPECT_EQ(r_.m_grupos[4].A, 4600000);
    EXPECT_EQ(r_.m_grupos[5].A, 4600000);

    // All six bases: a movement of an asset whose base is outside 0 to 5 counts.
    r_.m_tiposValor = {1, 1, 1, 1, 1, 1};
    Calcula(5);
    // The write-off of asset 4 on the 5th joins that of asset 9 on the 3rd. Two different days
    // make two lines, and the group holds both amounts.
    EXPECT_EQ(r_.m_grupos[2].A, 2 * 4600000);
    EXPECT_EQ(Linhas(razao::kBaixaTotal), 2u);
}

}   // namespace
}   // namespace qk::test
