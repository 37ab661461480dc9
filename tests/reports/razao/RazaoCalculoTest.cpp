// The accounting ledger's computation of one account and month (CMARazao): the summary block
// with and without a calculation record, the month's totals, and the movements of the
// loaded lists as CalculaMes sorts them into groups and lines, over the asset server's
// stand-in for the attribute and dates records.
#include "ZTCPGeradorS/reports/razao/MARazao.h"

#include "RazaoCalculoTeste.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IBens.h"

#include <functional>
#include <string>
#include <vector>

namespace qk::test::calculo_razao {
namespace {

using razaocalculo::kMar;
using razaocalculo::Dia;
using razaocalculo::G;
using razaocalculo::A;
using razaocalculo::D;
using razaocalculo::M;
using razaocalculo::C;
using razaocalculo::E;
using razaocalculo::Calculo;
using razaocalculo::Transacao;
using razaocalculo::Entrada;
using razaocalculo::MesDoRazao;

using razao::Tripla;
using razao::Vetor;

// ---- The summary tables -----------------------------------------------------------------

void Preenche(CMARazao& r, int bruta)
{
    r.Estado().bDeprecTransfBruta = bruta;
    for (int x = 0; x < 12; ++x) {
        if (x == 6 || x == 7)
            continue;
        r.Estado().m_grupos[x].A = A(x);
        r.Estado().m_grupos[x].D = D(x);
        for (int i = 0; i < 12; ++i)
            r.Estado().m_grupos[x].M[i] = M(x, i);
    }
    for (int k = 0; k < 4; ++k)
        r.Estado().m_entradas[k] = E(k);
}

struct CasoResumo {
    const char* simbolo;
    bool calculado;
    int bruta;   // -1: either
    std::function<Tripla()> esperado;
    std::function<Tripla(const razao::Resumo&)> obtido;
};

void PrintTo(const CasoResumo& c, std::ostream* os)
{
    *os << c.simbolo << (c.calculado ? " calculado" : " sem calculo") << " bruta " << c.bruta;
}

std::int64_t Todos5(int f)
{
    return G(2, f) + G(3, f) + G(4, f) + G(5, f) + G(9, f);
}
std::int64_t Quatro(int f)
{
    return G(2, f) + G(3, f) + G(4, f) + G(5, f);
}
std::int64_t Dois(int a, int b, int f)
{
    return G(a, f) + G(b, f);
}

Tripla BD()
{
    return {Quatro(2 + 5) + Quatro(2 + 7), Quatro(2 + 6) + Quatro(2 + 8), Quatro(2 + 10) + Quatro(2 + 11)};
}
Tripla DS()
{
    return {M(1, 5) + M(1, 7), M(1, 6) + M(1, 8), M(1, 10) + M(1, 11)};
}
Tripla DE(int bruta)
{
    Tripla de = {M(0, 5) + M(0, 7), M(0, 6) + M(0, 8), M(0, 10) + M(0, 11)};
    if (bruta == 0)
        de = {de[0] - M(11, 7), de[1] - M(11, 8), de[2] - M(11, 11)};
    return de;
}
Tripla VC()
{
    return {C(58) + C(74) - A(2) - A(3), C(66) - D(2) - D(3), C(146) - M(2, 9) - M(3, 9)};
}
Tripla DA()
{
    const Tripla bd = BD();
    return {C(114) - bd[0] + Dois(4, 5, 2 + 5) + Dois(4, 5, 2 + 7), C(122) - bd[1] + Dois(4, 5, 2 + 6) + Dois(4, 5, 2 + 8),
            C(154) - bd[2] + Dois(4, 5, 2 + 10) + Dois(4, 5, 2 + 11)};
}

const CasoResumo kCasosResumo[] = {
    // With a calculation record.
    {"VC", true, -1, VC, [](const razao::Resumo& r) { return r.VC; }},
    {"SA", true, -1,
     [] {
         const Tripla vc = VC();
         return Tripla{vc[0] - C(82) - M(8, 1) + Todos5(0) + A(1) + M(1, 0) + M(1, 1) - A(0) - M(0, 0) - E(0),
                       vc[1] + Todos5(1) + D(1) - D(0) - E(1), vc[2] + Quatro(2 + 9) + M(1, 9) - M(0, 9) - E(3)};
     },
     [](const razao::Resumo& r) { return r.SA; }},
    {"CM", true, -1, [] { return Tripla{C(82) + M(8, 1), 0, 0}; }, [](const razao::Resumo& r) { return Tripla{r.CM, 0, 0}; }},
    {"BD", true, -1, BD, [](const razao::Resumo& r) { return r.BD; }},
    {"DA", true, -1, DA, [](const razao::Resumo& r) { return r.DA; }},
    {"DS", true, -1, DS, [](const razao::Resumo& r) { return r.DS; }},
    {"DE", true, 1, [] { return DE(1); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DE", true, 0, [] { return DE(0); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DM", true, -1,
     [] { return Tripla{C(130) + Dois(4, 5, 2 + 7), C(138) + Dois(4, 5, 2 + 8) - M(10, 8), C(162) + Dois(4, 5, 2 + 11)}; },
     [](const razao::Resumo& r) { return r.DM; }},
    {"CDA", true, -1, [] { return Tripla{C(90), 0, 0}; }, [](const razao::Resumo& r) { return Tripla{r.CDA, r.CDM, 0}; }},
    {"VL", true, -1,
     [] {
         const Tripla vc = VC();
         const Tripla da = DA();
         return Tripla{vc[0] - da[0], vc[1] - da[1], vc[2] - da[2]};
     },
     [](const razao::Resumo& r) { return r.VL; }},
    // Without one.
    {"VC", false, -1, [] { return Tripla{}; }, [](const razao::Resumo& r) { return r.VC; }},
    {"SA", false, -1,
     [] {
         return Tripla{Todos5(0) + A(1) + M(1, 0) + M(1, 1) - A(0) - M(0, 0) - M(0, 1) - E(0) - E(2),
                       Todos5(1) + D(1) - D(0) - E(1), Quatro(2 + 9) + M(1, 9) - M(0, 9)};
     },
     [](const razao::Resumo& r) { return r.SA; }},
    {"CM", false, -1, [] { return Tripla{}; }, [](const razao::Resumo& r) { return Tripla{r.CM, r.CDA, r.CDM}; }},
    {"BD", false, -1, BD, [](const razao::Resumo& r) { return r.BD; }},
    {"DA", false, -1,
     [] {
         const Tripla bd = BD();
         return Tripla{Dois(2, 3, 2 + 5) + Dois(2, 3, 2 + 7) - M(10, 7), bd[1] + Dois(4, 5, 2 + 6) + Dois(4, 5, 2 + 8) - M(10, 8),
                       bd[2] + Dois(4, 5, 2 + 10) + Dois(4, 5, 2 + 11)};
     },
     [](const razao::Resumo& r) { return r.DA; }},
    {"DS", false, -1, DS, [](const razao::Resumo& r) { return r.DS; }},
    {"DE", false, 1, [] { return DE(1); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DE", false, 0, [] { return DE(0); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DM", false, -1,
     [] { return Tripla{Dois(4, 5, 2 + 7) - M(10, 7), Dois(4, 5, 2 + 8) - M(10, 8), Dois(4, 5, 2 + 11)}; },
     [](const razao::Resumo& r) { return r.DM; }},
    {"VL", false, -1,
     [] {
         const Tripla bd = BD();
         return Tripla{-(Dois(2, 3, 2 + 5) + Dois(2, 3, 2 + 7) - M(10, 7)),
                       -(bd[1] + Dois(4, 5, 2 + 6) + Dois(4, 5, 2 + 8) - M(10, 8)),
                       -(bd[2] + Dois(4, 5, 2 + 10) + Dois(4, 5, 2 + 11))};
     },
     [](const razao::Resumo& r) { return r.VL; }},
};

class ResumoRazao : public ::testing::TestWithParam<CasoResumo> {};

TEST_P(ResumoRazao, EachSymbolFollowsItsRow)
{
    const CasoResumo& caso = GetParam();
    for (int bruta : {0, 1}) {
        if (caso.bruta != -1 && caso.bruta != bruta)
            continue;
        SCOPED_TRACE(bruta);
        CMARazao r;
        Preenche(r, bruta);
        r.Estado().m_mes = kMar;
        if (caso.calculado)
            r.ResumoCalculado(Calculo());
        else
            r.ResumoSemCalculo();
        EXPECT_EQ(caso.obtido(r.Estado().m_resumo), caso.esperado());
    }
}

INSTANTIATE_TEST_SUITE_P(Tabelas, ResumoRazao, ::testing::ValuesIn(kCasosResumo));

// The twenty totals of a month, in the order of their variables.
TEST(TotaisRazao, EachTotalAddsItsRowOfTheMonth)
{
    for (int bruta : {0, 1}) {
        SCOPED_TRACE(bruta);
        CMARazao r;
        Preenche(r, bruta);
        r.ResumoCalculado(Calculo());
        const razao::Resumo& s = r.Estado().m_resumo;
        const razao::Incrementos esperado = {
            E(0),                                // 1801
            A(0) + M(0, 0) + M(0, 1),            // 1803
            s.DE[0],                             // 1805
            A(1) + M(1, 0) + M(1, 1),            // 1807
            s.DS[0],                             // 1809
            s.CM,                                // 1811
            s.DM[0],                             // 1813
            s.DM[1],                             // 1814
            Quatro(0),                           // 1816
            s.BD[0],                             // 1818
            s.CDA,                               // 1820
            0,                                   // 1822: never computed
            E(3),                                // 1823
            M(0, 9),                             // 1824
            s.DE[2],                             // 1825
            M(1, 9),                             // 1826
            s.DS[2],                             // 1827
            s.DM[2],                             // 1828
            Quatro(2 + 9),                       // 1829
            s.BD[2],                             // 1830
        };
        EXPECT_EQ(r.IncrementosMes(), esperado);
        EXPECT_EQ(s.DE, DE(bruta));
    }
}

// The branch totals receive each printed month once: after two months they are the sum of
// the two months, whatever the account's running totals were.
TEST(TotaisRazao, TheBranchTotalsAreTheSumOfTheMonthsAndTheFlagsFollowTheGroups)
{
    CMARazao r;
    Preenche(r, 1);
    r.ResumoCalculado(Calculo());
    const razao::Incrementos primeiro = r.IncrementosMes();
    r.AcumulaTotais();
    r.Estado().m_grupos[0].Marcas[1] = 's';    // a transfer in between branches
    r.Estado().m_grupos[10].Marcas[2] = 's';   // an out transfer in its start month
    r.Estado().m_entradas[0] += 5;
    r.ResumoCalculado(Calculo());
    const razao::Incrementos segundo = r.IncrementosMes();
    r.AcumulaTotais();
    for (std::size_t i = 0; i < primeiro.size(); ++i) {
        EXPECT_EQ(r.Estado().m_totaisConta.Valores[i], primeiro[i] + segundo[i]) << i;
        EXPECT_EQ(r.Estado().m_totaisFilial.Valores[i], primeiro[i] + segundo[i]) << i;
    }
    const std::array<char, 4> marcas = {'n', 's', 's', 'n'};
    EXPECT_EQ(r.Estado().m_totaisConta.Marcas, marcas);
    EXPECT_EQ(r.Estado().m_totaisFilial.Marcas, marcas);
    const Registro720 registro = razao::RegistroTotais(r.Estado().m_totaisConta, true);
    EXPECT_STREQ(registro.Rotulos[1], "Entrada por Transferência /de Filial ");
    EXPECT_STREQ(registro.Rotulos[3], "Saída por Transferência /de Filial ");
    EXPECT_EQ(registro.Totais[11].int64, 0);
}

// The running values: R0 and R1 in the first month of dcalde (or always when dcalde equals
// dcalat), R2 from R0 in that month and the month's own terms always; into 11001 to 11003.
TEST(TotaisRazao, TheRunningValuesFollowDcaldeAndReachTheAccumulators)
{
    CMemorias memorias;
    memorias.AlocaAcumuladores();
    CMARazao r;
    r.m_contexto.pMemorias = &memorias;
    Preenche(r, 1);
    r.m_parametros.dcalde = kMar;
    r.m_parametros.dcalat = kMar + 1;
    r.Estado().m_mes = kMar;
    r.ResumoCalculado(Calculo());
    const razao::Resumo& s = r.Estado().m_resumo;
    const std::int64_t r0 = C(114) - C(130) + M(4, 5) - M(0, 5) + M(1, 5);
    const std::int64_t r1 = C(122) - C(138);
    const std::int64_t r2 = r0 + M(0, 1) - M(1, 1) - s.BD[0] - M(1, 5) + M(0, 5) + s.DM[0];
    EXPECT_EQ(r.Estado().m_correntes, (std::array<std::int64_t, 3>{r0, r1, r2}));
    EXPECT_DOUBLE_EQ(memorias.Acumulador10001()[1000], r0 / 10000.0);
    EXPECT_DOUBLE_EQ(memorias.Acumulador10001()[1002], r2 / 10000.0);

    // A later month: R0 and R1 stay, R2 takes the month's terms only.
    RegCalculoMensal abril = Calculo();
    abril.Mes = kMar + 1;
    r.Estado().m_mes = kMar + 1;
    r.ResumoCalculado(abril);
    EXPECT_EQ(r.Estado().m_correntes[0], r0);
    EXPECT_EQ(r.Estado().m_correntes[2], r2 + M(0, 1) - M(1, 1) - s.BD[0] - M(1, 5) + M(0, 5) + s.DM[0]);
}

// ---- The month's movements ----------------------------------------------------------------

// Asset 1: transfers count (bit 0), base VO. Asset 2: no bit 0. Asset 3: late-transfer
// state. Asset 4: base 7. Asset 5: started its use in March. Asset 6: credit nature.
class MesRazao : public MesDoRazao<CMARazao> {
protected:
    MesRazao()
        : MesDoRazao("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, DataInicioUso) VALUES "
              "(1, 'B1', 1, 0, 0), (2, 'B2', 0, 0, 0), (3, 'B3', 1048577, 0, 0), (4, 'B4', 1, 1792, 0), "
              "(5, 'B5', 1, 0, " + std::to_string(Dia(2)) + "), (6, 'B6', 1073741825, 0, 0)")
    {
        r_.Estado().m_nNatureza = 2;
    }
};

TEST_F(MesRazao, AnEntryOfAccountZeroCountsForEveryAccountAndExcludedOrOtherBaseEntriesNever)
{
    r_.Estado().m_movimentos.entradas = {Entrada(3, 0, 1, 0), Entrada(4, 0, 1, 0, 0x8), Entrada(5, 0, 1, 7),
                                Entrada(6, 1, 1, 0), Entrada(7, 2, 3, 0), Entrada(8, 2, 1, 0, 0x4)};
    r_.Estado().m_tiposValor = {1, 1, 1, 1, 1, 1};
    Calcula(1);
    ASSERT_EQ(r_.Estado().m_listas[razao::kEntrada].size(), 2u);
    EXPECT_EQ(r_.Estado().m_listas[razao::kEntrada][0].Dia, Dia(3));
    EXPECT_EQ(r_.Estado().m_listas[razao::kEntrada][1].Dia, Dia(6));
    EXPECT_EQ(r_.Estado().m_listas[razao::kEntrada][1].Valores, (Tripla{10000, 20000, 40000}));
    EXPECT_EQ(r_.Estado().m_entradas, (std::array<std::int64_t, 4>{20000, 40000, 60000, 80000}));
    Calcula(2);
    ASSERT_EQ(r_.Estado().m_listas[razao::kEntrada].size(), 1u) << "branch 3 is not selected, bit 2 excludes";
    EXPECT_EQ(r_.Estado().m_listas[razao::kEntrada][0].Dia, Dia(3));
    Calcula(3);
    EXPECT_EQ(r_.Estado().m_listas[razao::kEntrada].size(), 1u);
}

TEST_F(MesRazao, MovementsOfOneDayMakeOneLineWithTheSuffixesOfAnyOfThem)
{
    r_.Estado().m_movimentos.transferencias = {Transacao(1, 10, 11, 0x200, 1, 1, 1, 2), Transacao(1, 10, 11, 0x10000, 1, 1, 2, 2),
                                      Transacao(1, 12, 11, 0x10000, 1, 1, 2, 2)};
    Calcula(1);
    const auto& saidas = r_.Estado().m_listas[razao::kSaidaTransf];
    ASSERT_EQ(saidas.size(), 2u);
    EXPECT_EQ(saidas[0].Dia, Dia(10));
    EXPECT_EQ(saidas[0].Valores, (Tripla{2 * 4600000, 2 * 3320000, 2 * 100000}));
    EXPECT_EQ(saidas[0].Marcas, (std::array<char, 2>{'s', 's'}));
    EXPECT_EQ(saidas[1].Marcas, (std::array<char, 2>{'n', 's'}));
    EXPECT_EQ(r_.Estado().m_grupos[1].A, 3 * 3240000);
    EXPECT_EQ(r_.Estado().m_grupos[1].Marcas, (std::array<char, 4>{0, 0, 's', 's'}));
    Calcula(2);
    ASSERT_EQ(r_.Estado().m_listas[razao::kEntradaTransf].size(), 2u);
    EXPECT_EQ(r_.Estado().m_grupos[0].Marcas, (std::array<char, 4>{'s', 's', 0, 0}));
}

TEST_F(MesRazao, SalesWithoutBitZeroAndTransfersOfAssetsWithoutAttributeBitZeroNeverCount)
{
    RegTransacao venda = Transacao(1, 5, 7, 0, 1, 1);
    venda.Atributos &= ~DWORD{1};
    r_.Estado().m_movimentos.vendas = {venda, Transacao(1, 6, 8, 0, 1, 1)};
    r_.Estado().m_movimentos.transferencias = {Transacao(2, 7, 11, 0x200, 1, 1, 1, 2)};
    Calcula(1);
    EXPECT_TRUE(r_.Estado().m_listas[razao::kVendaTotal].empty());
    ASSERT_EQ(r_.Estado().m_listas[razao::kVendaParcial].size(), 1u);
    EXPECT_EQ(r_.Estado().m_grupos[5].A, 4600000);
    EXPECT_EQ(r_.Estado().m_grupos[3].A, 0);
    EXPECT_TRUE(r_.Estado().m_listas[razao::kSaidaTransf].empty());
    EXPECT_EQ(r_.Estado().m_grupos[1].A, 0);
}

TEST_F(MesRazao, ATransferBetweenBranchesInsideOneAccountCountsOutAndIn)
{
    r_.Estado().m_movimentos.transferencias = {Transacao(1, 9, 11, 0x10000, 1, 1, 2, 0), Transacao(1, 11, 11, 0x10000, 1, 1, 1, 0)};
    Calcula(1);
    EXPECT_EQ(r_.Estado().m_grupos[1].A, 2 * 3240000) << "both go out";
    EXPECT_EQ(r_.Estado().m_grupos[0].A, 3240000) << "only the one between two branches comes in";
    EXPECT_EQ(r_.Estado().m_listas[razao::kEntradaTransf].size(), 1u);
    // Without bit 0x200 or 0x10000 a transfer counts nowhere.
    r_.Estado().m_movimentos.transferencias = {Transacao(1, 9, 11, 0x400, 1, 1, 2, 2)};
    Calcula(1);
    EXPECT_EQ(r_.Estado().m_grupos[1].A, 0);
}

TEST_F(MesRazao, AWriteOffFollowedByATransferBetweenAccountsGoesToTheLateTransferGroup)
{
    r_.Estado().m_movimentos.baixas = {Transacao(3, 5, 6, 0, 1, 1), Transacao(1, 5, 6, 0, 1, 1)};
    r_.Estado().m_movimentos.transferencias = {Transacao(3, 20, 11, 0x200, 1, 1, 1, 2), Transacao(1, 2, 11, 0x200, 1, 1, 1, 2)};
    Calcula(1);
    EXPECT_EQ(r_.Estado().m_grupos[9].A, 4600000) << "asset 3: its transfer comes after the write-off";
    EXPECT_EQ(r_.Estado().m_grupos[4].A, 4600000) << "asset 1 has no late-transfer attribute";
    EXPECT_EQ(r_.Estado().m_listas[razao::kBaixaParcial].size(), 1u);
    EXPECT_EQ(r_.Estado().m_listas[razao::kBaixaParcial][0].Valores[0], 2 * 4600000);
    EXPECT_TRUE(r_.ColetaTransacoes(3, kMar));
    EXPECT_FALSE(r_.ColetaTransacoes(3, kMar + 1));
}

TEST_F(MesRazao, AMovementOfABaseOutsideZeroToFiveCountsOnlyWithAllSixFlags)
{
    r_.Estado().m_movimentos.baixas = {Transacao(4, 5, 5, 0, 1, 1)};
    Calcula(1);
    EXPECT_EQ(r_.Estado().m_grupos[2].A, 0);
    r_.Estado().m_tiposValor = {1, 1, 1, 1, 1, 1};
    Calcula(1);
    EXPECT_EQ(r_.Estado().m_grupos[2].A, 4600000);
    EXPECT_EQ(r_.Estado().m_listas[razao::kBaixaTotal].size(), 1u);
}

TEST_F(MesRazao, AWriteOffWhoseAttributesCannotBeReadIsSkippedAndANatureOfItsOwnIsNegated)
{
    r_.Estado().m_movimentos.baixas = {Transacao(99, 5, 5, 0, 1, 1), Transacao(6, 6, 5, 0, 1, 1)};
    Calcula(1);
    ASSERT_EQ(r_.Estado().m_listas[razao::kBaixaTotal].size(), 1u);
    EXPECT_EQ(r_.Estado().m_grupos[2].A, -4600000) << "asset 6 is of credit nature in a debit account";
    EXPECT_EQ(r_.Estado().m_listas[razao::kBaixaTotal][0].Valores[0], -4600000);
}

TEST_F(MesRazao, AnOutTransferInItsStartMonthFillsG10AndZeroesItsDepreciationForTheDestination)
{
    r_.Estado().bDeprecTransfBruta = 0;
    r_.Estado().m_movimentos.transferencias = {Transacao(5, 9, 11, 0x200, 1, 1, 1, 2)};
    Calcula(1);
    EXPECT_EQ(r_.Estado().m_grupos[10].A, 4600000);
    EXPECT_EQ(r_.Estado().m_grupos[10].M[7], 80000);
    EXPECT_EQ(r_.Estado().m_grupos[1].M[7], 0);
    EXPECT_EQ(r_.Estado().m_grupos[1].M[5], 60000);
    EXPECT_EQ(r_.Estado().m_grupos[10].Marcas[2], 's');
    Calcula(2);
    EXPECT_EQ(r_.Estado().m_grupos[0].M[7], 0) << "zeroed in the loaded list";
    EXPECT_EQ(r_.Estado().m_grupos[11].M[7], 0);
    EXPECT_EQ(r_.Estado().m_grupos[11].A, 4600000);
    EXPECT_EQ(r_.Estado().m_grupos[11].Marcas[0], 's');

    // Gross transfer depreciation: neither G10 nor G11.
    r_.Estado().bDeprecTransfBruta = 1;
    r_.Estado().m_movimentos.transferencias = {Transacao(5, 9, 11, 0x200, 1, 1, 1, 2)};
    Calcula(1);
    EXPECT_EQ(r_.Estado().m_grupos[10].A, 0);
    EXPECT_EQ(r_.Estado().m_grupos[1].M[7], 80000);
}

TEST_F(MesRazao, SplitsOfKindNineGoToG8AndMovementsOfOtherMonthsOrBranchesNever)
{
    r_.Estado().m_movimentos.desmembramentos = {Transacao(1, 4, 9, 0, 1, 1), Transacao(1, 4, 21, 0, 1, 1)};
    RegTransacao abril = Transacao(1, 4, 5, 0, 1, 1);
    abril.Data = DmaDeDiaMesAno(4, 4, 2024);
    r_.Estado().m_movimentos.baixas = {abril, Transacao(1, 4, 5, 0, 3, 1)};
    Calcula(1);
    EXPECT_EQ(r_.Estado().m_grupos[8].A, 3240000);
    EXPECT_EQ(r_.Estado().m_grupos[8].M[1], 20000);
    EXPECT_EQ(r_.Estado().m_grupos[2].A, 0);
    EXPECT_FALSE(razao::TemLinhas(r_.Estado().m_listas));
}

}   // namespace
}   // namespace qk::test::calculo_razao
