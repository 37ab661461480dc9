// The managerial ledger's computation of one account and month (CMARazaoGerencial): the
// summary block with and without a calculation record under both transfer depreciation
// forms, the month's totals, and the movements of the loaded lists as CalculaMes sorts them
// into groups and lines over the asset server's stand-in for the attribute record.
#include "ZTCPGeradorS/reports/razao/MARazaoGerencial.h"

#include "RazaoCalculoTeste.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IBens.h"

#include <functional>
#include <string>
#include <vector>

namespace qk::test::calculo_razao_gerencial {
namespace {

using razaocalculo::kMar;
using razaocalculo::Dia;
using razaocalculo::A;
using razaocalculo::D;
using razaocalculo::M;
using razaocalculo::C;
using razaocalculo::E;
using razaocalculo::S;
using razaocalculo::SM;
using razaocalculo::PM;
using razaocalculo::Calculo;
using razaocalculo::BD;
using razaocalculo::DA;
using razaocalculo::DASem;
using razaocalculo::TransacaoGerencial;
using razaocalculo::EntradaGerencial;
using razaocalculo::MesDoRazao;

using razao::Tripla;

// ---- The summary tables -----------------------------------------------------------------

void Preenche(CMARazaoGerencial& r, int bruta)
{
    // The flag has to be set before a summary runs, because it alone decides which of the two DS
    // and DE forms below is expected.
    r.Estado().bDeprecTransfBruta = bruta;
    for (int x = 0; x < 6; ++x) {
        r.Estado().m_grupos[x].A = A(x);
        r.Estado().m_grupos[x].D = D(x);
        for (int i = 0; i < 12; ++i)
            r.Estado().m_grupos[x].M[i] = M(x, i);
    }
    // The four entry sums sit outside the six groups, so a case that reads E(k) depends on this
    // loop and not on the one above.
    for (int k = 0; k < 4; ++k)
        r.Estado().m_entradas[k] = E(k);
}

// Groups 2 and 3 come off all three values, while groups 4 and 5 are added back only in the second
// and third. The first value therefore has two record terms and no positive group term.
Tripla VC()
{
    return {C(58) + C(74) - A(2) - A(3), C(66) - D(2) - D(3) + D(4) + D(5),
            C(146) - M(2, 9) - M(3, 9) + M(4, 9) + M(5, 9)};
}
// With the flag set, indexes 7, 8 and 11 of group 1 join 5, 6 and 10; with it clear they stay out
// of all three values. The same three indexes come back in the DM rows.
Tripla DS(int bruta)
{
    if (bruta)
        return {M(1, 5) + M(1, 7), M(1, 6) + M(1, 8), M(1, 10) + M(1, 11)};
    return {M(1, 5), M(1, 6), M(1, 10)};
}
// Not the mirror of DS: for group 0 the flag changes only the first value. Indexes 8 and 11 count
// under both forms, and only index 7 depends on it.
Tripla DE(int bruta)
{
    if (bruta)
        return {M(0, 5) + M(0, 7), M(0, 6) + M(0, 8), M(0, 10) + M(0, 11)};
    return {M(0, 5), M(0, 6) + M(0, 8), M(0, 10) + M(0, 11)};
}
// Works back from the closing figure to the opening one: what left through group 1 is added, and
// what came in through group 0 and the entries is taken off. Entry sums 0 and 2 both go into the
// first value, 1 into the second and 3 into the third.
Tripla SaldoMovimentos()
{
    return {S(0) + A(1) + M(1, 0) - A(0) - M(0, 0) - E(0) - E(2), S(1) + D(1) - D(0) - E(1), SM(9) + M(1, 9) - M(0, 9) - E(3)};
}

// One row checks one symbol in one situation. The expected value is a function, so it is worked
// out when the case runs and not while the table is being initialised.
struct CasoResumo {
    const char* simbolo;
    bool calculado;
    int bruta;   // -1: either
    std::function<Tripla()> esperado;
    std::function<Tripla(const razao::Resumo&)> obtido;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoResumo. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const CasoResumo& c, std::ostream* os)
{
    *os << c.simbolo << (c.calculado ? " calculado" : " sem calculo") << " bruta " << c.bruta;
}

const CasoResumo kCasosResumo[] = {
    // With a calculation record.
    {"VC", true, -1, VC, [](const razao::Resumo& r) { return r.VC; }},
    {"SA", true, -1,
     [] {
         // The opening balance is VC plus the month's movements undone. C(82), the figure the CM
         // row expects first, comes off the first value only.
         const Tripla vc = VC();
         const Tripla m = SaldoMovimentos();
         return Tripla{vc[0] - C(82) + m[0], vc[1] + m[1], vc[2] + m[2]};
     },
     [](const razao::Resumo& r) { return r.SA; }},
    {"CM", true, -1, [] { return Tripla{C(82), C(90), 0}; }, [](const razao::Resumo& r) { return Tripla{r.CM, r.CDA, r.CDM}; }},
    {"BD", true, -1, BD, [](const razao::Resumo& r) { return r.BD; }},
    {"DA", true, -1, DA, [](const razao::Resumo& r) { return r.DA; }},
    {"DS", true, 1, [] { return DS(1); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DS", true, 0, [] { return DS(0); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DE", true, 1, [] { return DE(1); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DE", true, 0, [] { return DE(0); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DM", true, -1, [] { return Tripla{C(130) + PM(7), C(138) + PM(8), C(162) + PM(11)}; },
     [](const razao::Resumo& r) { return r.DM; }},
    {"VL", true, -1,
     [] {
         // Built from the two expected tables and not from the computed VC and DA, so an error in
         // either of those cannot cancel out here.
         const Tripla vc = VC();
         const Tripla da = DA();
         return Tripla{vc[0] - da[0], vc[1] - da[1], vc[2] - da[2]};
     },
     [](const razao::Resumo& r) { return r.VL; }},
    // Without one.
    {"VC", false, -1, [] { return Tripla{}; }, [](const razao::Resumo& r) { return r.VC; }},
    {"SA", false, -1, SaldoMovimentos, [](const razao::Resumo& r) { return r.SA; }},
    {"CM", false, -1, [] { return Tripla{}; }, [](const razao::Resumo& r) { return Tripla{r.CM, r.CDA, r.CDM}; }},
    {"BD", false, -1, BD, [](const razao::Resumo& r) { return r.BD; }},
    {"DA", false, -1, DASem, [](const razao::Resumo& r) { return r.DA; }},
    {"DS", false, 1, [] { return DS(1); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DS", false, 0, [] { return DS(0); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DE", false, 1, [] { return DE(1); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DE", false, 0, [] { return DE(0); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DM", false, 1,
     [] { return Tripla{M(1, 7) - M(0, 7) + PM(7), M(1, 8) - M(0, 8) + PM(8), M(1, 11) - M(0, 11) + PM(11)}; },
     [](const razao::Resumo& r) { return r.DM; }},
    {"DM", false, 0, [] { return Tripla{PM(7), PM(8), PM(11)}; }, [](const razao::Resumo& r) { return r.DM; }},
    {"VL", false, -1,
     [] {
         // With no record VC is expected to be zero, so 0 - DA leaves the plain negative of each
         // value.
         const Tripla da = DASem();
         return Tripla{-da[0], -da[1], -da[2]};
     },
     [](const razao::Resumo& r) { return r.VL; }},
};

class ResumoRazaoGerencial : public ::testing::TestWithParam<CasoResumo> {};

TEST_P(ResumoRazaoGerencial, EachSymbolFollowsItsRow)
{
    const CasoResumo& caso = GetParam();
    // A row with bruta -1 runs under both forms and must give the same result in each; a row with
    // 0 or 1 skips the other pass.
    for (int bruta : {0, 1}) {
        if (caso.bruta != -1 && caso.bruta != bruta)
            continue;
        SCOPED_TRACE(bruta);
        // A new report for each pass, so nothing from the form tried before can reach this
        // summary.
        CMARazaoGerencial r;
        Preenche(r, bruta);
        r.Estado().m_mes = kMar;
        if (caso.calculado)
            r.ResumoCalculado(Calculo());
        else
            r.ResumoSemCalculo();
        EXPECT_EQ(caso.obtido(r.Estado().m_resumo), caso.esperado());
    }
}

INSTANTIATE_TEST_SUITE_P(Tabelas, ResumoRazaoGerencial, ::testing::ValuesIn(kCasosResumo));

// The twenty totals of a month, in the order of their variables; the report receives each
// month's increment.
TEST(TotaisRazaoGerencial, EachTotalAddsItsRowAndTheReportTheSumOfTheMonths)
{
    for (int bruta : {0, 1}) {
        SCOPED_TRACE(bruta);
        CMARazaoGerencial r;
        Preenche(r, bruta);
        r.ResumoCalculado(Calculo());
        // A reference, not a copy: the summary without a record further down overwrites what it
        // shows. The expected array copies the values now and so keeps those of the first month.
        const razao::Resumo& s = r.Estado().m_resumo;
        const razao::Incrementos esperado = {
            E(0),                 // 1801
            A(0) + M(0, 0),       // 1803
            s.DE[0],              // 1805
            A(1) + M(1, 0),       // 1807
            s.DS[0],              // 1809
            C(82),                // 1811
            s.DM[0],              // 1813
            s.DM[1],              // 1814
            S(0),                 // 1816
            s.BD[0],              // 1818
            C(90),                // 1820
            0,                    // 1822: never computed
            E(3),                 // 1823
            M(0, 9),              // 1824
            s.DE[2],              // 1825
            M(1, 9),              // 1826
            s.DS[2],              // 1827
            s.DM[2],              // 1828
            SM(9),                // 1829
            s.BD[2],              // 1830
        };
        // Rows taken from s only prove that the increment copies the summary. The two checks after
        // this one tie DE and DS back to the tables above.
        EXPECT_EQ(r.IncrementosMes(), esperado);
        EXPECT_EQ(s.DE, DE(bruta));
        EXPECT_EQ(s.DS, DS(bruta));

        // Adds the month whose summary is current, so it must run before the next summary replaces
        // it.
        r.AcumulaTotais();
        r.ResumoSemCalculo();
        // The second month has no calculation record. Its increments come from the report itself,
        // since only the adding is tested here.
        const razao::Incrementos segundo = r.IncrementosMes();
        r.AcumulaTotais();
        // Account and branch totals start together and receive the same two months, so each
        // position must hold first plus second in both.
        for (std::size_t i = 0; i < esperado.size(); ++i) {
            EXPECT_EQ(r.Estado().m_totaisConta.Valores[i], esperado[i] + segundo[i]) << i;
            EXPECT_EQ(r.Estado().m_totaisFilial.Valores[i], esperado[i] + segundo[i]) << i;
        }
        // With false as second argument the second label is expected without the "/de Filial"
        // ending.
        const Registro720 registro = razao::RegistroTotais(r.Estado().m_totaisConta, false);
        EXPECT_STREQ(registro.Rotulos[1], "Entrada por Transferência");
        // The length is given because the four flags are null characters, and a plain C string
        // comparison would stop at the first one.
        EXPECT_EQ(std::string(registro.Marcas, 4), std::string(4, '\0'));
    }
}

// ---- The month's movements ----------------------------------------------------------------

// Asset 1: base VO; asset 2: base AD; asset 4: base 7.
class MesRazaoGerencial : public MesDoRazao<CMARazaoGerencial> {
protected:
    // Tipo holds the base from bit 8 upwards: 256 is 1 << 8 and 1792 is 7 << 8.
    MesRazaoGerencial()
        : MesDoRazao("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo) VALUES (1, 'B1', 0, 0), (2, 'B2', 0, 256), "
              "(4, 'B4', 0, 1792)")
    {}
};

TEST_F(MesRazaoGerencial, EntriesOfTheAccountBranchMonthAndBaseMakeOneLineADay)
{
    // For account 5 only the two entries of day 3, in branches 1 and 2, remain. Branch 3 is not
    // selected, the entry of day 5 has another base, and the last two belong to accounts 6 and 0.
    r_.Estado().m_movimentos.entradas = {EntradaGerencial(3, 5, 1, 0), EntradaGerencial(3, 5, 2, 0), EntradaGerencial(4, 5, 3, 0),
                                EntradaGerencial(5, 5, 1, 1), EntradaGerencial(6, 6, 1, 0), EntradaGerencial(7, 0, 1, 0)};
    // Loaded by account: those of account 0 come first and belong to no managerial account.
    std::stable_sort(r_.Estado().m_movimentos.entradas.begin(), r_.Estado().m_movimentos.entradas.end(),
                     [](const auto& a, const auto& b) { return a.ContaGerencial < b.ContaGerencial; });
    Calcula(5);
    ASSERT_EQ(Linhas(razao::kEntrada), 1u);
    // The line shows entry sums 0, 1 and 3; the third sum, 60000, is kept in m_entradas but not
    // printed in the line.
    EXPECT_EQ(r_.Estado().m_listas[razao::kEntrada][0].Valores, (Tripla{20000, 40000, 80000}));
    EXPECT_EQ(r_.Estado().m_entradas, (std::array<std::int64_t, 4>{20000, 40000, 60000, 80000}));
}

TEST_F(MesRazaoGerencial, ATransferBetweenBothAccountsOfTheReportCountsOnceOutAndOnceIn)
{
    // Account 5 is both origin and destination, branch 1 to branch 2, so the same transaction has
    // to be tested for each side separately.
    r_.Estado().m_movimentos.transferencias = {TransacaoGerencial(1, 10, 11, 0x400, 1, 5, 2, 5)};
    Calcula(5);
    EXPECT_EQ(r_.Estado().m_grupos[1].A, 3240000);
    EXPECT_EQ(r_.Estado().m_grupos[0].A, 3240000);
    ASSERT_EQ(Linhas(razao::kSaidaTransf), 1u);
    ASSERT_EQ(Linhas(razao::kEntradaTransf), 1u);
    // The line carries 4600000 while the group's A holds 3240000, so for a transfer the other
    // 1360000 is kept outside A.
    EXPECT_EQ(r_.Estado().m_listas[razao::kSaidaTransf][0].Valores, (Tripla{4600000, 3320000, 100000}));
}

TEST_F(MesRazaoGerencial, ATransferCountsOnlyWithTheManagerialOrBranchBitAndSelectedBranches)
{
    // The first row goes from account 5 to account 6 and still counts nowhere: the flag bits
    // decide, not a comparison of the two accounts.
    r_.Estado().m_movimentos.transferencias = {
        TransacaoGerencial(1, 10, 11, 0x200, 1, 5, 1, 6),    // neither bit
        TransacaoGerencial(1, 11, 11, 0x10000, 3, 5, 1, 5),  // origin branch not selected: in only
        TransacaoGerencial(1, 12, 11, 0x400, 1, 5, 3, 6),    // to another account: out only
    };
    Calcula(5);
    ASSERT_EQ(Linhas(razao::kSaidaTransf), 1u);
    EXPECT_EQ(r_.Estado().m_listas[razao::kSaidaTransf][0].Dia, Dia(12));
    ASSERT_EQ(Linhas(razao::kEntradaTransf), 1u);
    EXPECT_EQ(r_.Estado().m_listas[razao::kEntradaTransf][0].Dia, Dia(11));
    // The second run on the same report must also drop the incoming line left by account 5.
    Calcula(6);
    EXPECT_EQ(Linhas(razao::kEntradaTransf), 0u) << "branch 3 is not selected";
}

TEST_F(MesRazaoGerencial, WriteOffsSalesAndMergesByKindAndBaseAndSplitsNever)
{
    // The third write-off is of asset 2, whose base is not selected yet, so just one total and one
    // partial remain.
    r_.Estado().m_movimentos.baixas = {TransacaoGerencial(1, 3, 5, 0, 1, 5), TransacaoGerencial(1, 4, 6, 0, 1, 5), TransacaoGerencial(2, 5, 5, 0, 1, 5)};
    r_.Estado().m_movimentos.vendas = {TransacaoGerencial(1, 6, 7, 0, 1, 5), TransacaoGerencial(1, 7, 8, 0, 1, 5)};
    // The two merges fall on different days and would make two lines if both counted; one line is
    // expected, so the kind filters one out.
    r_.Estado().m_movimentos.aglutinacoes = {TransacaoGerencial(1, 8, 20, 0, 1, 5), TransacaoGerencial(1, 9, 10, 0, 1, 5)};
    r_.Estado().m_movimentos.desmembramentos = {TransacaoGerencial(1, 9, 9, 0, 1, 5)};
    // The first sale without bit 0 of its flags still counts.
    r_.Estado().m_movimentos.vendas[0].Atributos &= ~1u;
    Calcula(5);
    EXPECT_EQ(Linhas(razao::kBaixaTotal), 1u);
    EXPECT_EQ(Linhas(razao::kBaixaParcial), 1u);
    EXPECT_EQ(Linhas(razao::kVendaTotal), 1u);
    EXPECT_EQ(Linhas(razao::kVendaParcial), 1u);
    EXPECT_EQ(Linhas(razao::kAglutinacao), 1u);
    EXPECT_EQ(r_.Estado().m_grupos[2].A, 4600000);
    EXPECT_EQ(r_.Estado().m_grupos[4].A, 4600000);
    EXPECT_EQ(r_.Estado().m_grupos[3].A, 4600000);
    EXPECT_EQ(r_.Estado().m_grupos[5].A, 4600000);
    // None of these movements may reach the transfer groups.
    EXPECT_EQ(r_.Estado().m_grupos[0].A + r_.Estado().m_grupos[1].A, 0);

    // All six bases: the AD write-off counts too; an asset of base 7 as well.
    r_.Estado().m_tiposValor = {1, 1, 1, 1, 1, 1};
    // Falls on day 3 but is added after the write-off of day 5, and still has to join the line of
    // day 3.
    r_.Estado().m_movimentos.baixas.push_back(TransacaoGerencial(4, 3, 5, 0, 1, 5));
    Calcula(5);
    // Assets 1, 2 and 4 give 13800000. A fourth share would mean the first run's sum had not been
    // cleared.
    EXPECT_EQ(r_.Estado().m_grupos[2].A, 3 * 4600000);
    EXPECT_EQ(Linhas(razao::kBaixaTotal), 2u) << "two days";
}

}   // namespace
}   // namespace qk::test::calculo_razao_gerencial
