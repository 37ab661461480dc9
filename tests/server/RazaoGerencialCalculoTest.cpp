// The managerial ledger's computation of one account and month (CMARazaoGerencial): the
// summary block with and without a calculation record under both transfer depreciation
// forms, the month's totals, and the movements of the loaded lists as CalculaMes sorts them
// into groups and lines over the asset server's stand-in for the attribute record.
#include "ZTCPGeradorS/reports/MARazaoGerencial.h"

#include "EmpresaTeste.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IBens.h"

#include <functional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

using razao::Tripla;

// The helper for days uses the same month and year, so the movements built with it fall inside the
// month being computed.
const WORD kMarRazaoGerencialCalculo = MaDeMesAno(3, 2024);

WORD DiaRazaoGerencialCalculo(int dia)
{
    return DmaDeDiaMesAno(dia, 3, 2024);
}

// ---- The summary tables -----------------------------------------------------------------

// Every input a value of its own: group x, field f (0 A, 1 D, 2 + i Mi); cell at offset o;
// entry amount k.
std::int64_t GRazaoGerencialCalculo(int x, int f)
{
    // Group and field occupy separate digits: group 2 with field 0 gives 3,001,000, group 1 with
    // field 7 gives 2,008,000. Fields go up to 13 and add at most 14,000, so no two pairs share a
    // value and a mixed-up group or field changes the sum.
    return (x + 1) * 1'000'000LL + (f + 1) * 1'000LL;
}
std::int64_t ARazaoGerencialCalculo(int x) { return GRazaoGerencialCalculo(x, 0); }
std::int64_t DRazaoGerencialCalculo(int x) { return GRazaoGerencialCalculo(x, 1); }
std::int64_t MRazaoGerencialCalculo(int x, int i) { return GRazaoGerencialCalculo(x, 2 + i); }
// The argument is the byte offset of the value in the calculation record. Offset 58 gives
// 900,000,406, far above the group amounts.
std::int64_t CRazaoGerencialCalculo(int offset) { return 900'000'000LL + offset * 7; }
std::int64_t ERazaoGerencialCalculo(int k) { return 50'000'000LL + k * 13; }
// S: groups 2 to 5; P: groups 4 and 5, field f.
std::int64_t S(int f) { return GRazaoGerencialCalculo(2, f) + GRazaoGerencialCalculo(3, f) + GRazaoGerencialCalculo(4, f) + GRazaoGerencialCalculo(5, f); }
// The same kind of sum over the last two groups. P(7), for example, is 5,008,000 + 6,008,000 =
// 11,016,000.
std::int64_t P(int f) { return GRazaoGerencialCalculo(4, f) + GRazaoGerencialCalculo(5, f); }
// The M values start at field 2, hence the shift: SM(9) adds field 11 of groups 2 to 5.
std::int64_t SM(int i) { return S(2 + i); }
std::int64_t PM(int i) { return P(2 + i); }

// Fills the accumulators directly, so the summary formulas are tested without any movements and
// without CalculaMes.
void Preenche(CMARazaoGerencial& r, int bruta)
{
    r.bDeprecTransfBruta = bruta;
    for (int x = 0; x < 6; ++x) {
        r.m_grupos[x].A = ARazaoGerencialCalculo(x);
        r.m_grupos[x].D = DRazaoGerencialCalculo(x);
        for (int i = 0; i < 12; ++i)
            r.m_grupos[x].M[i] = MRazaoGerencialCalculo(x, i);
    }
    for (int k = 0; k < 4; ++k)
        r.m_entradas[k] = ERazaoGerencialCalculo(k);
}

// Builds a record for the same month whose fourteen values carry their own offsets: k = 0 is
// offset 58 and k = 13 is 162. An expected C(82) therefore means Valores[3].
RegCalculoMensal CalculoRazaoGerencialCalculo()
{
    RegCalculoMensal c{};
    c.Mes = kMarRazaoGerencialCalculo;
    for (int k = 0; k < 14; ++k)
        c.Valores[k].int64 = CRazaoGerencialCalculo(58 + 8 * k);
    return c;
}

Tripla VCRazaoGerencialCalculo()
{
    // Each Tripla here holds three amounts of one kind in fixed order: the main value and two that
    // go with it. For the first, 900,000,406 + 900,000,518 less 3,001,000 and 4,001,000 gives
    // 1,792,998,924. Groups 4 and 5 enter the second and third amounts but not the first.
    return {CRazaoGerencialCalculo(58) + CRazaoGerencialCalculo(74) - ARazaoGerencialCalculo(2) - ARazaoGerencialCalculo(3), CRazaoGerencialCalculo(66) - DRazaoGerencialCalculo(2) - DRazaoGerencialCalculo(3) + DRazaoGerencialCalculo(4) + DRazaoGerencialCalculo(5),
            CRazaoGerencialCalculo(146) - MRazaoGerencialCalculo(2, 9) - MRazaoGerencialCalculo(3, 9) + MRazaoGerencialCalculo(4, 9) + MRazaoGerencialCalculo(5, 9)};
}
Tripla BDRazaoGerencialCalculo()
{
    // Pairs M5 with M7, M6 with M8 and M10 with M11, summed over groups 2 to 5. The formulas below
    // use the same pairing.
    return {SM(5) + SM(7), SM(6) + SM(8), SM(10) + SM(11)};
}
Tripla DARazaoGerencialCalculo()
{
    const Tripla bd = BDRazaoGerencialCalculo();
    // Starts from the stored values, takes BD off and adds the pairs of groups 4 and 5. BD covers
    // those two groups as well, so their share cancels out and the pairs of groups 2 and 3 are
    // what is deducted.
    return {CRazaoGerencialCalculo(114) - bd[0] + PM(5) + PM(7), CRazaoGerencialCalculo(122) - bd[1] + PM(6) + PM(8), CRazaoGerencialCalculo(154) - bd[2] + PM(10) + PM(11)};
}
Tripla DASem()
{
    const Tripla bd = BDRazaoGerencialCalculo();
    // No stored value to start from, and BD enters with a plus sign, so the pairs of groups 4 and
    // 5 count twice.
    return {bd[0] + PM(5) + PM(7), bd[1] + PM(6) + PM(8), bd[2] + PM(10) + PM(11)};
}
// For group 1, bruta decides whether M7, M8 and M11 are added to M5, M6 and M10. It does so for
// all three amounts.
Tripla DS(int bruta)
{
    if (bruta)
        return {MRazaoGerencialCalculo(1, 5) + MRazaoGerencialCalculo(1, 7), MRazaoGerencialCalculo(1, 6) + MRazaoGerencialCalculo(1, 8), MRazaoGerencialCalculo(1, 10) + MRazaoGerencialCalculo(1, 11)};
    return {MRazaoGerencialCalculo(1, 5), MRazaoGerencialCalculo(1, 6), MRazaoGerencialCalculo(1, 10)};
}
// For group 0 the flag changes the first amount alone. The second and third include M8 and M11 in
// both forms, so this is not DS with another group.
Tripla DERazaoGerencialCalculo(int bruta)
{
    if (bruta)
        return {MRazaoGerencialCalculo(0, 5) + MRazaoGerencialCalculo(0, 7), MRazaoGerencialCalculo(0, 6) + MRazaoGerencialCalculo(0, 8), MRazaoGerencialCalculo(0, 10) + MRazaoGerencialCalculo(0, 11)};
    return {MRazaoGerencialCalculo(0, 5), MRazaoGerencialCalculo(0, 6) + MRazaoGerencialCalculo(0, 8), MRazaoGerencialCalculo(0, 10) + MRazaoGerencialCalculo(0, 11)};
}
Tripla SaldoMovimentos()
{
    // Works back from the month's movements: groups 2 to 5 and group 1 are added, group 0 and the
    // entries are taken off. The first amount also takes M0 of both transfer groups and two of the
    // four entry amounts, E(0) and E(2).
    return {S(0) + ARazaoGerencialCalculo(1) + MRazaoGerencialCalculo(1, 0) - ARazaoGerencialCalculo(0) - MRazaoGerencialCalculo(0, 0) - ERazaoGerencialCalculo(0) - ERazaoGerencialCalculo(2), S(1) + DRazaoGerencialCalculo(1) - DRazaoGerencialCalculo(0) - ERazaoGerencialCalculo(1), SM(9) + MRazaoGerencialCalculo(1, 9) - MRazaoGerencialCalculo(0, 9) - ERazaoGerencialCalculo(3)};
}

struct CasoResumoRazaoGerencialCalculo {
    const char* simbolo;
    bool calculado;
    // Rows with -1 are run under both forms and must give the same result, which shows that the
    // symbol does not depend on the flag.
    int bruta;   // -1: either
    std::function<Tripla()> esperado;
    // Picks the amounts out of the summary, so values kept in separate fields, such as CM, CDA and
    // CDM, can be compared as one Tripla.
    std::function<Tripla(const razao::Resumo&)> obtido;
};

// GoogleTest finds this overload by the type of its argument and uses it to name the case in its
// messages.
void PrintTo(const CasoResumoRazaoGerencialCalculo& c, std::ostream* os)
{
    *os << c.simbolo << (c.calculado ? " calculado" : " sem calculo") << " bruta " << c.bruta;
}

// One row for each symbol, record state and, where it matters, depreciation form. DS and DE are
// split by form throughout, DM just without a record, where the gross form adds the difference of
// groups 1 and 0.
const CasoResumoRazaoGerencialCalculo kCasosResumoRazaoGerencialCalculo[] = {
    // With a calculation record.
    {"VC", true, -1, VCRazaoGerencialCalculo, [](const razao::Resumo& r) { return r.VC; }},
    {"SA", true, -1,
     [] {
         // The opening balance is VC plus the movements worked back. Only the first amount also
         // loses the value at offset 82.
         const Tripla vc = VCRazaoGerencialCalculo();
         const Tripla m = SaldoMovimentos();
         return Tripla{vc[0] - CRazaoGerencialCalculo(82) + m[0], vc[1] + m[1], vc[2] + m[2]};
     },
     [](const razao::Resumo& r) { return r.SA; }},
    {"CM", true, -1, [] { return Tripla{CRazaoGerencialCalculo(82), CRazaoGerencialCalculo(90), 0}; }, [](const razao::Resumo& r) { return Tripla{r.CM, r.CDA, r.CDM}; }},
    {"BD", true, -1, BDRazaoGerencialCalculo, [](const razao::Resumo& r) { return r.BD; }},
    {"DA", true, -1, DARazaoGerencialCalculo, [](const razao::Resumo& r) { return r.DA; }},
    {"DS", true, 1, [] { return DS(1); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DS", true, 0, [] { return DS(0); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DE", true, 1, [] { return DERazaoGerencialCalculo(1); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DE", true, 0, [] { return DERazaoGerencialCalculo(0); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DM", true, -1, [] { return Tripla{CRazaoGerencialCalculo(130) + PM(7), CRazaoGerencialCalculo(138) + PM(8), CRazaoGerencialCalculo(162) + PM(11)}; },
     [](const razao::Resumo& r) { return r.DM; }},
    {"VL", true, -1,
     [] {
         // With a record, VL is VC less DA, amount by amount.
         const Tripla vc = VCRazaoGerencialCalculo();
         const Tripla da = DARazaoGerencialCalculo();
         return Tripla{vc[0] - da[0], vc[1] - da[1], vc[2] - da[2]};
     },
     [](const razao::Resumo& r) { return r.VL; }},
    // Without one.
    {"VC", false, -1, [] { return Tripla{}; }, [](const razao::Resumo& r) { return r.VC; }},
    {"SA", false, -1, SaldoMovimentos, [](const razao::Resumo& r) { return r.SA; }},
    {"CM", false, -1, [] { return Tripla{}; }, [](const razao::Resumo& r) { return Tripla{r.CM, r.CDA, r.CDM}; }},
    {"BD", false, -1, BDRazaoGerencialCalculo, [](const razao::Resumo& r) { return r.BD; }},
    {"DA", false, -1, DASem, [](const razao::Resumo& r) { return r.DA; }},
    {"DS", false, 1, [] { return DS(1); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DS", false, 0, [] { return DS(0); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DE", false, 1, [] { return DERazaoGerencialCalculo(1); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DE", false, 0, [] { return DERazaoGerencialCalculo(0); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DM", false, 1,
     [] { return Tripla{MRazaoGerencialCalculo(1, 7) - MRazaoGerencialCalculo(0, 7) + PM(7), MRazaoGerencialCalculo(1, 8) - MRazaoGerencialCalculo(0, 8) + PM(8), MRazaoGerencialCalculo(1, 11) - MRazaoGerencialCalculo(0, 11) + PM(11)}; },
     [](const razao::Resumo& r) { return r.DM; }},
    {"DM", false, 0, [] { return Tripla{PM(7), PM(8), PM(11)}; }, [](const razao::Resumo& r) { return r.DM; }},
    {"VL", false, -1,
     [] {
         // VC is zero without a record, so VL comes out as DA with its sign turned.
         const Tripla da = DASem();
         return Tripla{-da[0], -da[1], -da[2]};
     },
     [](const razao::Resumo& r) { return r.VL; }},
};

class ResumoRazaoGerencial : public ::testing::TestWithParam<CasoResumoRazaoGerencialCalculo> {};

TEST_P(ResumoRazaoGerencial, EachSymbolFollowsItsRow)
{
    const CasoResumoRazaoGerencialCalculo& caso = GetParam();
    for (int bruta : {0, 1}) {
        // Rows that name one form are skipped under the other. Their expected values would not
        // apply there.
        if (caso.bruta != -1 && caso.bruta != bruta)
            continue;
        SCOPED_TRACE(bruta);
        // A new object for each form, so no summary is left from the round before.
        CMARazaoGerencial r;
        Preenche(r, bruta);
        r.m_mes = kMarRazaoGerencialCalculo;
        if (caso.calculado)
            r.ResumoCalculado(CalculoRazaoGerencialCalculo());
        else
            r.ResumoSemCalculo();
        EXPECT_EQ(caso.obtido(r.m_resumo), caso.esperado());
    }
}

INSTANTIATE_TEST_SUITE_P(Tabelas, ResumoRazaoGerencial, ::testing::ValuesIn(kCasosResumoRazaoGerencialCalculo));

// The twenty totals of a month, in the order of their variables; the report receives each
// month's increment.
TEST(TotaisRazaoGerencial, EachTotalAddsItsRowAndTheReportTheSumOfTheMonths)
{
    for (int bruta : {0, 1}) {
        SCOPED_TRACE(bruta);
        CMARazaoGerencial r;
        Preenche(r, bruta);
        r.ResumoCalculado(CalculoRazaoGerencialCalculo());
        // A reference to the live summary, which the second computation below overwrites. The
        // expected values are therefore copied and compared before that call.
        const razao::Resumo& s = r.m_resumo;
        // Several values are taken from the summary itself, so this checks which amount goes to
        // which total. DE and DS are compared with their formulas further down, and the table of
        // symbols covers the rest.
        const razao::Incrementos esperado = {
            ERazaoGerencialCalculo(0),                 // 1801
            ARazaoGerencialCalculo(0) + MRazaoGerencialCalculo(0, 0),       // 1803
            s.DE[0],              // 1805
            ARazaoGerencialCalculo(1) + MRazaoGerencialCalculo(1, 0),       // 1807
            s.DS[0],              // 1809
            CRazaoGerencialCalculo(82),                // 1811
            s.DM[0],              // 1813
            s.DM[1],              // 1814
            S(0),                 // 1816
            s.BD[0],              // 1818
            CRazaoGerencialCalculo(90),                // 1820
            0,                    // 1822: never computed
            ERazaoGerencialCalculo(3),                 // 1823
            MRazaoGerencialCalculo(0, 9),              // 1824
            s.DE[2],              // 1825
            MRazaoGerencialCalculo(1, 9),              // 1826
            s.DS[2],              // 1827
            s.DM[2],              // 1828
            SM(9),                // 1829
            s.BD[2],              // 1830
        };
        EXPECT_EQ(r.IncrementosMes(), esperado);
        EXPECT_EQ(s.DE, DERazaoGerencialCalculo(bruta));
        EXPECT_EQ(s.DS, DS(bruta));

        // Adds the first month to the totals of the account and of the report. Both start at zero
        // in the new object.
        r.AcumulaTotais();
        // The second month uses the same groups without a record, so its increments differ from
        // the first and a total that kept just one of them would be noticed.
        r.ResumoSemCalculo();
        const razao::Incrementos segundo = r.IncrementosMes();
        r.AcumulaTotais();
        for (std::size_t i = 0; i < esperado.size(); ++i) {
            // The account's totals are not cleared between the months, so they must equal those of
            // the report.
            EXPECT_EQ(r.m_totaisConta.Valores[i], esperado[i] + segundo[i]) << i;
            EXPECT_EQ(r.m_totaisRelatorio.Valores[i], esperado[i] + segundo[i]) << i;
        }
        const Registro720 registro = razao::RegistroTotais(r.m_totaisConta, false);
        EXPECT_STREQ(registro.Rotulos[1], "Entrada por Transferência");
        // Compared with an explicit length of 4, since the bytes are zeros and would end an
        // ordinary C string at once.
        EXPECT_EQ(std::string(registro.Marcas, 4), std::string(4, '\0'));
    }
}

// ---- The month's movements ----------------------------------------------------------------

RegTransacao TransacaoRazaoGerencialCalculo(DWORD bem, int dia, unsigned tipo, DWORD bits, WORD filialOrigem, DWORD contaOrigem,
                       WORD filialDestino = 0, DWORD contaDestino = 0)
{
    RegTransacao t{};
    t.Data = DiaRazaoGerencialCalculo(dia);
    // Bit 0 is set and the type starts at bit 1. Type 11 with 0x400 gives 1 + 22 + 1024 = 1047.
    t.Atributos = 1 | (tipo << 1) | bits;
    t.IdBem = bem;
    t.FilialOrigem = filialOrigem;
    t.ContaGerencialOrigem = contaOrigem;
    t.FilialDestino = filialDestino;
    t.ContaGerencialDestino = contaDestino;
    t.Montantes[0].int64 = 3240000;      // A of transfers (324)
    t.Montantes[1].int64 = 3320000;      // D (332)
    // Gives each M a distinct amount, from 10000 for M0 to 120000 for M11, so M9 is 100000.
    for (int i = 0; i < 12; ++i)
        t.Valores[i].int64 = 10000 * (i + 1);   // M0 .. M11
    t.Valores[12].int64 = 4600000;       // A of write-offs and sales (460)
    return t;
}

RegEntradaBem EntradaRazaoGerencialCalculo(int dia, DWORD conta, WORD filial, unsigned base)
{
    RegEntradaBem e{};
    e.Data = DiaRazaoGerencialCalculo(dia);
    // The base sits in the high byte: base 1 gives 256. The assets of the fixture are stored in
    // the same way, with 256 for base 1 and 1792 for base 7.
    e.Tipo = static_cast<WORD>(base << 8);
    e.Filial = filial;
    e.ContaGerencial = conta;
    // The four amounts are 10000, 20000, 30000 and 40000, so a sum shows which of them were taken
    // and how often.
    for (int k = 0; k < 4; ++k)
        e.Valores[k].int64 = 10000 * (k + 1);
    return e;
}

// Sets up a ledger with three assets, branches 1 and 2 selected and base 0 as the single value
// type, so branch 3 and the other bases serve as cases to be left out.
class MesRazaoGerencial : public EmpresaTeste {
protected:
    MesRazaoGerencial()
    {
        // Asset 1: base VO; asset 2: base AD; asset 4: base 7.
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo) VALUES (1, 'B1', 0, 0), (2, 'B2', 0, 256), "
            "(4, 'B4', 0, 1792)");
        // CalculaMes needs the base of an asset to judge its movements, and it reads that from
        // this server.
        r_.m_pBens = Aberto<IBens>(CLSID_Bens);
        r_.m_filiais.Inclui(1);
        r_.m_filiais.Inclui(2);
        // One switch for each of six bases. With the first alone, asset 1 counts while assets 2
        // and 4 do not.
        r_.m_tiposValor = {1, 0, 0, 0, 0, 0};
        r_.m_mes = kMarRazaoGerencialCalculo;
    }

    // Clears lines and sums first, so a test can compute again with other settings. The loaded
    // movements are kept.
    void Calcula(DWORD conta)
    {
        r_.LimpaListas();
        r_.ZeraAcumuladores();
        r_.CalculaMes(conta);
    }

    std::size_t Linhas(razao::Lista lista) const { return r_.m_listas[lista].size(); }

    CMARazaoGerencial r_;
};

TEST_F(MesRazaoGerencial, EntriesOfTheAccountBranchMonthAndBaseMakeOneLineADay)
{
    // The first two entries count. The others fail on one condition each: branch 3, base 1,
    // account 6 and account 0.
    r_.m_movimentos.entradas = {EntradaRazaoGerencialCalculo(3, 5, 1, 0), EntradaRazaoGerencialCalculo(3, 5, 2, 0), EntradaRazaoGerencialCalculo(4, 5, 3, 0),
                                EntradaRazaoGerencialCalculo(5, 5, 1, 1), EntradaRazaoGerencialCalculo(6, 6, 1, 0), EntradaRazaoGerencialCalculo(7, 0, 1, 0)};
    // Loaded by account: those of account 0 come first and belong to no managerial account.
    std::stable_sort(r_.m_movimentos.entradas.begin(), r_.m_movimentos.entradas.end(),
                     [](const auto& a, const auto& b) { return a.ContaGerencial < b.ContaGerencial; });
    Calcula(5);
    ASSERT_EQ(Linhas(razao::kEntrada), 1u);
    // Both entries fall on day 3 and share one line. It shows the first, second and fourth amounts
    // doubled, leaving out the third, 60000.
    EXPECT_EQ(r_.m_listas[razao::kEntrada][0].Valores, (Tripla{20000, 40000, 80000}));
    // The accumulators keep all four amounts, the third included.
    EXPECT_EQ(r_.m_entradas, (std::array<std::int64_t, 4>{20000, 40000, 60000, 80000}));
}

TEST_F(MesRazaoGerencial, ATransferBetweenBothAccountsOfTheReportCountsOnceOutAndOnceIn)
{
    // The same account on both sides, moving from branch 1 to branch 2. Both branches are
    // selected, so each side is counted for itself.
    r_.m_movimentos.transferencias = {TransacaoRazaoGerencialCalculo(1, 10, 11, 0x400, 1, 5, 2, 5)};
    Calcula(5);
    EXPECT_EQ(r_.m_grupos[1].A, 3240000);
    EXPECT_EQ(r_.m_grupos[0].A, 3240000);
    ASSERT_EQ(Linhas(razao::kSaidaTransf), 1u);
    ASSERT_EQ(Linhas(razao::kEntradaTransf), 1u);
    // The line takes its first amount from Valores[12], 4600000, while the group was given 3240000
    // from Montantes[0]. The others are D and M9.
    EXPECT_EQ(r_.m_listas[razao::kSaidaTransf][0].Valores, (Tripla{4600000, 3320000, 100000}));
}

TEST_F(MesRazaoGerencial, ATransferCountsOnlyWithTheManagerialOrBranchBitAndSelectedBranches)
{
    // Each side of a transfer is judged by its own account and branch, so one transfer can count
    // out, in, both ways or not at all.
    r_.m_movimentos.transferencias = {
        TransacaoRazaoGerencialCalculo(1, 10, 11, 0x200, 1, 5, 1, 6),    // neither bit
        TransacaoRazaoGerencialCalculo(1, 11, 11, 0x10000, 3, 5, 1, 5),  // origin branch not selected: in only
        TransacaoRazaoGerencialCalculo(1, 12, 11, 0x400, 1, 5, 3, 6),    // to another account: out only
    };
    Calcula(5);
    ASSERT_EQ(Linhas(razao::kSaidaTransf), 1u);
    EXPECT_EQ(r_.m_listas[razao::kSaidaTransf][0].Dia, DiaRazaoGerencialCalculo(12));
    ASSERT_EQ(Linhas(razao::kEntradaTransf), 1u);
    EXPECT_EQ(r_.m_listas[razao::kEntradaTransf][0].Dia, DiaRazaoGerencialCalculo(11));
    // For account 6 the first transfer has the right branch but neither bit, and the third has the
    // bit but goes to branch 3. No line remains.
    Calcula(6);
    EXPECT_EQ(Linhas(razao::kEntradaTransf), 0u) << "branch 3 is not selected";
}

TEST_F(MesRazaoGerencial, WriteOffsSalesAndMergesByKindAndBaseAndSplitsNever)
{
    // Types 5 and 6 go to the total and partial write-offs. The third one belongs to asset 2,
    // whose base is not selected, so it is left out for now.
    r_.m_movimentos.baixas = {TransacaoRazaoGerencialCalculo(1, 3, 5, 0, 1, 5), TransacaoRazaoGerencialCalculo(1, 4, 6, 0, 1, 5), TransacaoRazaoGerencialCalculo(2, 5, 5, 0, 1, 5)};
    r_.m_movimentos.vendas = {TransacaoRazaoGerencialCalculo(1, 6, 7, 0, 1, 5), TransacaoRazaoGerencialCalculo(1, 7, 8, 0, 1, 5)};
    // Two merges of different types are loaded and one line is expected, so the type decides which
    // of them counts.
    r_.m_movimentos.aglutinacoes = {TransacaoRazaoGerencialCalculo(1, 8, 20, 0, 1, 5), TransacaoRazaoGerencialCalculo(1, 9, 10, 0, 1, 5)};
    // A split of asset 1 in the right account and branch, which would count if splits were treated
    // like the other movements.
    r_.m_movimentos.desmembramentos = {TransacaoRazaoGerencialCalculo(1, 9, 9, 0, 1, 5)};
    // The first sale without bit 0 of its flags still counts.
    r_.m_movimentos.vendas[0].Atributos &= ~1u;
    Calcula(5);
    EXPECT_EQ(Linhas(razao::kBaixaTotal), 1u);
    EXPECT_EQ(Linhas(razao::kBaixaParcial), 1u);
    EXPECT_EQ(Linhas(razao::kVendaTotal), 1u);
    EXPECT_EQ(Linhas(razao::kVendaParcial), 1u);
    EXPECT_EQ(Linhas(razao::kAglutinacao), 1u);
    // Groups 2 to 5 hold one amount each, so the total and partial write-offs and the two kinds of
    // sale are not added together. The line of the merge brings no fifth amount into these sums.
    EXPECT_EQ(r_.m_grupos[2].A, 4600000);
    EXPECT_EQ(r_.m_grupos[4].A, 4600000);
    EXPECT_EQ(r_.m_grupos[3].A, 4600000);
    EXPECT_EQ(r_.m_grupos[5].A, 4600000);
    // Write-offs, sales and merges must leave the two transfer groups untouched.
    EXPECT_EQ(r_.m_grupos[0].A + r_.m_grupos[1].A, 0);

    // All six bases: the AD write-off counts too; an asset of base 7 as well.
    r_.m_tiposValor = {1, 1, 1, 1, 1, 1};
    // On day 3, the same day as the write-off of asset 1, so it adds to the sum but brings no new
    // line.
    r_.m_movimentos.baixas.push_back(TransacaoRazaoGerencialCalculo(4, 3, 5, 0, 1, 5));
    Calcula(5);
    // The three total write-offs of assets 1, 2 and 4 now count, which makes 13,800,000. Their
    // lines fall on days 3 and 5.
    EXPECT_EQ(r_.m_grupos[2].A, 3 * 4600000);
    EXPECT_EQ(Linhas(razao::kBaixaTotal), 2u) << "two days";
}

}   // namespace
}   // namespace qk::test
