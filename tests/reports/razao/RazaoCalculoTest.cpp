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
    Tripla esperado;
    std::function<Tripla(const razao::Resumo&)> obtido;
};

void PrintTo(const CasoResumo& c, std::ostream* os)
{
    *os << c.simbolo << (c.calculado ? " calculado" : " sem calculo") << " bruta " << c.bruta;
}

// The expected values worked out from the fixture's numbers: Gx.f = (x + 1) 000 000 + (f + 1)
// 000 with f = 0 for A, 1 for D and 2 + i for Mi (so A2 = 3 001 000, M1.5 = 2 008 000);
// cell Co = 900 000 000 + 7 o (C58 = 900 000 406); entry Ek = 50 000 000 + 13 k. A sum over
// groups 2 to 5 of field f is 18 000 000 + 4 (f + 1) 000, over groups 2, 3, 4, 5 and 9 it is
// 28 000 000 + 5 (f + 1) 000, over groups 4 and 5 it is 11 000 000 + 2 (f + 1) 000.
const CasoResumo kCasosResumo[] = {
    // With a calculation record.
    // VC: C58 + C74 - A2 - A3 = 900 000 406 + 900 000 518 - 3 001 000 - 4 001 000;
    //     C66 - D2 - D3 = 900 000 462 - 3 002 000 - 4 002 000;
    //     C146 - M2.9 - M3.9 = 900 001 022 - 3 012 000 - 4 012 000.
    {"VC", true, -1, {1'792'998'924, 892'996'462, 892'977'022}, [](const razao::Resumo& r) { return r.VC; }},
    // SA: VC0 - C82 - M8.1 + A(2,3,4,5,9) + A1 + M1.0 + M1.1 - A0 - M0.0 - E0 = 1 792 998 924
    //     - 900 000 574 - 9 004 000 + 28 005 000 + 2 001 000 + 2 003 000 + 2 004 000 - 1 001 000
    //     - 1 003 000 - 50 000 000;
    //     VC1 + D(2,3,4,5,9) + D1 - D0 - E1 = 892 996 462 + 28 010 000 + 2 002 000 - 1 002 000
    //     - 50 000 013;
    //     VC2 + M.9(2..5) + M1.9 - M0.9 - E3 = 892 977 022 + 18 048 000 + 2 012 000 - 1 012 000
    //     - 50 000 039.
    {"SA", true, -1, {866'003'350, 872'006'449, 862'024'983}, [](const razao::Resumo& r) { return r.SA; }},
    // CM: C82 + M8.1 = 900 000 574 + 9 004 000.
    {"CM", true, -1, {909'004'574, 0, 0}, [](const razao::Resumo& r) { return Tripla{r.CM, 0, 0}; }},
    // BD over groups 2 to 5: M.5 + M.7 = 18 032 000 + 18 040 000; M.6 + M.8 = 18 036 000
    //     + 18 044 000; M.10 + M.11 = 18 052 000 + 18 056 000.
    {"BD", true, -1, {36'072'000, 36'080'000, 36'108'000}, [](const razao::Resumo& r) { return r.BD; }},
    // DA: C114 - BD0 + M.5(4,5) + M.7(4,5) = 900 000 798 - 36 072 000 + 11 016 000 + 11 020 000;
    //     C122 - BD1 + M.6(4,5) + M.8(4,5) = 900 000 854 - 36 080 000 + 11 018 000 + 11 022 000;
    //     C154 - BD2 + M.10(4,5) + M.11(4,5) = 900 001 078 - 36 108 000 + 11 026 000 + 11 028 000.
    {"DA", true, -1, {885'964'798, 885'960'854, 885'947'078}, [](const razao::Resumo& r) { return r.DA; }},
    // DS: M1.5 + M1.7 = 2 008 000 + 2 010 000; M1.6 + M1.8 = 2 009 000 + 2 011 000;
    //     M1.10 + M1.11 = 2 013 000 + 2 014 000.
    {"DS", true, -1, {4'018'000, 4'020'000, 4'027'000}, [](const razao::Resumo& r) { return r.DS; }},
    // DE, gross: M0.5 + M0.7 = 1 008 000 + 1 010 000; M0.6 + M0.8 = 1 009 000 + 1 011 000;
    //     M0.10 + M0.11 = 1 013 000 + 1 014 000.
    {"DE", true, 1, {2'018'000, 2'020'000, 2'027'000}, [](const razao::Resumo& r) { return r.DE; }},
    // DE, not gross: the same less M11.7 = 12 010 000, M11.8 = 12 011 000, M11.11 = 12 014 000.
    {"DE", true, 0, {-9'992'000, -9'991'000, -9'987'000}, [](const razao::Resumo& r) { return r.DE; }},
    // DM: C130 + M.7(4,5) = 900 000 910 + 11 020 000; C138 + M.8(4,5) - M10.8 = 900 000 966
    //     + 11 022 000 - 11 011 000; C162 + M.11(4,5) = 900 001 134 + 11 028 000.
    {"DM", true, -1, {911'020'910, 900'011'966, 911'029'134}, [](const razao::Resumo& r) { return r.DM; }},
    // CDA: C90; CDM: never computed.
    {"CDA", true, -1, {900'000'630, 0, 0}, [](const razao::Resumo& r) { return Tripla{r.CDA, r.CDM, 0}; }},
    // VL: VC - DA = 1 792 998 924 - 885 964 798; 892 996 462 - 885 960 854;
    //     892 977 022 - 885 947 078.
    {"VL", true, -1, {907'034'126, 7'035'608, 7'029'944}, [](const razao::Resumo& r) { return r.VL; }},
    // Without one.
    {"VC", false, -1, {0, 0, 0}, [](const razao::Resumo& r) { return r.VC; }},
    // SA: A(2,3,4,5,9) + A1 + M1.0 + M1.1 - A0 - M0.0 - M0.1 - E0 - E2 = 28 005 000 + 2 001 000
    //     + 2 003 000 + 2 004 000 - 1 001 000 - 1 003 000 - 1 004 000 - 50 000 000 - 50 000 026;
    //     D(2,3,4,5,9) + D1 - D0 - E1 = 28 010 000 + 2 002 000 - 1 002 000 - 50 000 013;
    //     M.9(2..5) + M1.9 - M0.9 = 18 048 000 + 2 012 000 - 1 012 000.
    {"SA", false, -1, {-68'995'026, -20'990'013, 19'048'000}, [](const razao::Resumo& r) { return r.SA; }},
    {"CM", false, -1, {0, 0, 0}, [](const razao::Resumo& r) { return Tripla{r.CM, r.CDA, r.CDM}; }},
    // BD as with a record.
    {"BD", false, -1, {36'072'000, 36'080'000, 36'108'000}, [](const razao::Resumo& r) { return r.BD; }},
    // DA: M.5(2,3) + M.7(2,3) - M10.7 = 7 016 000 + 7 020 000 - 11 010 000;
    //     BD1 + M.6(4,5) + M.8(4,5) - M10.8 = 36 080 000 + 11 018 000 + 11 022 000 - 11 011 000;
    //     BD2 + M.10(4,5) + M.11(4,5) = 36 108 000 + 11 026 000 + 11 028 000.
    {"DA", false, -1, {3'026'000, 47'109'000, 58'162'000}, [](const razao::Resumo& r) { return r.DA; }},
    {"DS", false, -1, {4'018'000, 4'020'000, 4'027'000}, [](const razao::Resumo& r) { return r.DS; }},
    {"DE", false, 1, {2'018'000, 2'020'000, 2'027'000}, [](const razao::Resumo& r) { return r.DE; }},
    {"DE", false, 0, {-9'992'000, -9'991'000, -9'987'000}, [](const razao::Resumo& r) { return r.DE; }},
    // DM: M.7(4,5) - M10.7 = 11 020 000 - 11 010 000; M.8(4,5) - M10.8 = 11 022 000 - 11 011 000;
    //     M.11(4,5) = 11 028 000.
    {"DM", false, -1, {10'000, 11'000, 11'028'000}, [](const razao::Resumo& r) { return r.DM; }},
    // VL: VC - DA with VC 0.
    {"VL", false, -1, {-3'026'000, -47'109'000, -58'162'000}, [](const razao::Resumo& r) { return r.VL; }},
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
        EXPECT_EQ(caso.obtido(r.Estado().m_resumo), caso.esperado);
    }
}

INSTANTIATE_TEST_SUITE_P(Tabelas, ResumoRazao, ::testing::ValuesIn(kCasosResumo));

// The twenty totals of a month with a calculation record, in the order of their variables
// (values as worked out above for the summary table).
TEST(TotaisRazao, EachTotalAddsItsRowOfTheMonth)
{
    for (int bruta : {0, 1}) {
        SCOPED_TRACE(bruta);
        CMARazao r;
        Preenche(r, bruta);
        r.ResumoCalculado(Calculo());
        const razao::Resumo& s = r.Estado().m_resumo;
        const razao::Incrementos esperado = {
            50'000'000,                          // 1801: E0
            3'008'000,                           // 1803: A0 + M0.0 + M0.1 = 1 001 000 + 1 003 000 + 1 004 000
            bruta ? 2'018'000 : -9'992'000,      // 1805: DE0
            6'008'000,                           // 1807: A1 + M1.0 + M1.1 = 2 001 000 + 2 003 000 + 2 004 000
            4'018'000,                           // 1809: DS0
            909'004'574,                         // 1811: CM
            911'020'910,                         // 1813: DM0
            900'011'966,                         // 1814: DM1
            18'004'000,                          // 1816: A of groups 2 to 5 = 18 000 000 + 4 x 1 000
            36'072'000,                          // 1818: BD0
            900'000'630,                         // 1820: CDA = C90
            0,                                   // 1822: never computed
            50'000'039,                          // 1823: E3
            1'012'000,                           // 1824: M0.9
            bruta ? 2'027'000 : -9'987'000,      // 1825: DE2
            2'012'000,                           // 1826: M1.9
            4'027'000,                           // 1827: DS2
            911'029'134,                         // 1828: DM2
            18'048'000,                          // 1829: M.9 of groups 2 to 5 = 18 000 000 + 4 x 12 000
            36'108'000,                          // 1830: BD2
        };
        EXPECT_EQ(r.IncrementosMes(), esperado);
        const Tripla de = bruta ? Tripla{2'018'000, 2'020'000, 2'027'000} : Tripla{-9'992'000, -9'991'000, -9'987'000};
        EXPECT_EQ(s.DE, de);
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
    // R0: C114 - C130 + M4.5 - M0.5 + M1.5 = 900 000 798 - 900 000 910 + 5 008 000 - 1 008 000
    //     + 2 008 000. R1: C122 - C138 = 900 000 854 - 900 000 966. The month's own terms of R2:
    //     M0.1 - M1.1 - BD0 - M1.5 + M0.5 + DM0 = 1 004 000 - 2 004 000 - 36 072 000 - 2 008 000
    //     + 1 008 000 + 911 020 910 = 872 948 910; R2 = R0 + 872 948 910.
    const std::int64_t r0 = 6'007'888;
    const std::int64_t r1 = -112;
    const std::int64_t r2 = 878'956'798;
    EXPECT_EQ(r.Estado().m_correntes, (std::array<std::int64_t, 3>{r0, r1, r2}));
    EXPECT_DOUBLE_EQ(memorias.Acumulador10001()[1000], r0 / 10000.0);
    EXPECT_DOUBLE_EQ(memorias.Acumulador10001()[1002], r2 / 10000.0);

    // A later month: R0 and R1 stay, R2 takes the month's terms only.
    RegCalculoMensal abril = Calculo();
    abril.Mes = kMar + 1;
    r.Estado().m_mes = kMar + 1;
    r.ResumoCalculado(abril);
    EXPECT_EQ(r.Estado().m_correntes[0], r0);
    EXPECT_EQ(r.Estado().m_correntes[2], 1'751'905'708) << "878 956 798 + 872 948 910";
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
