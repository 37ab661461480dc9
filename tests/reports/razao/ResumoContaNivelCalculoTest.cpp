// The account summary's computation of one account and month (CMAResumoContaNivel): the
// summary block with and without a calculation record, the twenty totals of a month into the
// account's and the report's totals, and the movements of the loaded lists as CalculaMes sorts
// them into groups and lines over the asset server's stand-in for the attribute record.
#include "ZTCPGeradorS/reports/razao/MAResumoContaNivel.h"

#include "RazaoCalculoTeste.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IBens.h"

#include <functional>
#include <string>
#include <vector>

namespace qk::test::calculo_resumo_conta_nivel {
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
using razaocalculo::Transacao;
using razaocalculo::Entrada;
using razaocalculo::MesDoRazao;

using razao::Tripla;

constexpr int kG8 = 8;

// ---- The summary tables -----------------------------------------------------------------

// Groups 6 and 7 are filled too: they must play no part.
void Preenche(CMAResumoContaNivel& r)
{
    for (int x = 0; x < static_cast<int>(EstadoResumoConta::kGrupos); ++x) {
        r.Estado().m_grupos[x].A = A(x);
        r.Estado().m_grupos[x].D = D(x);
        for (int i = 0; i < 12; ++i)
            r.Estado().m_grupos[x].M[i] = M(x, i);
    }
    for (int k = 0; k < 4; ++k)
        r.Estado().m_entradas[k] = E(k);
}

Tripla VC()
{
    return {C(58) + C(74) - A(2) - A(3), C(66) - D(2) - D(3), C(146) - M(2, 9) - M(3, 9)};
}
// The movements' part of SA, alike with and without a calculation record.
Tripla SaldoMovimentos()
{
    return {S(0) + A(1) + M(1, 0) + M(1, 1) - A(0) - M(0, 0) - M(0, 1) - E(0) - E(2), S(1) + D(1) - D(0) - E(1),
            SM(9) + M(1, 9) - M(0, 9) - E(3)};
}
Tripla Transf(int x)
{
    return {M(x, 5) + M(x, 7), M(x, 6) + M(x, 8), M(x, 10) + M(x, 11)};
}

struct CasoResumo {
    const char* simbolo;
    bool calculado;
    std::function<Tripla()> esperado;
    std::function<Tripla(const razao::Resumo&)> obtido;
};

void PrintTo(const CasoResumo& c, std::ostream* os)
{
    *os << c.simbolo << (c.calculado ? " calculado" : " sem calculo");
}

const CasoResumo kCasosResumo[] = {
    // With a calculation record.
    {"VC", true, VC, [](const razao::Resumo& r) { return r.VC; }},
    {"SA", true,
     [] {
         const Tripla vc = VC();
         const Tripla m = SaldoMovimentos();
         return Tripla{vc[0] - C(82) - M(kG8, 1) + m[0], vc[1] + m[1], vc[2] + m[2]};
     },
     [](const razao::Resumo& r) { return r.SA; }},
    // CM with the splits' correction, CDA, and CDM never computed.
    {"CM CDA CDM", true, [] { return Tripla{C(82) + M(kG8, 1), C(90), 0}; },
     [](const razao::Resumo& r) { return Tripla{r.CM, r.CDA, r.CDM}; }},
    {"BD", true, BD, [](const razao::Resumo& r) { return r.BD; }},
    {"DA", true, DA, [](const razao::Resumo& r) { return r.DA; }},
    {"DS", true, [] { return Transf(1); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DE", true, [] { return Transf(0); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DM", true, [] { return Tripla{C(130) + PM(7), C(138) + PM(8), C(162) + PM(11)}; },
     [](const razao::Resumo& r) { return r.DM; }},
    {"VL", true,
     [] {
         const Tripla vc = VC();
         const Tripla da = DA();
         return Tripla{vc[0] - da[0], vc[1] - da[1], vc[2] - da[2]};
     },
     [](const razao::Resumo& r) { return r.VL; }},
    // Without one.
    {"VC", false, [] { return Tripla{}; }, [](const razao::Resumo& r) { return r.VC; }},
    {"SA", false, SaldoMovimentos, [](const razao::Resumo& r) { return r.SA; }},
    {"CM CDA CDM", false, [] { return Tripla{}; }, [](const razao::Resumo& r) { return Tripla{r.CM, r.CDA, r.CDM}; }},
    {"BD", false, BD, [](const razao::Resumo& r) { return r.BD; }},
    {"DA", false, DASem, [](const razao::Resumo& r) { return r.DA; }},
    {"DS", false, [] { return Transf(1); }, [](const razao::Resumo& r) { return r.DS; }},
    {"DE", false, [] { return Transf(0); }, [](const razao::Resumo& r) { return r.DE; }},
    {"DM", false, [] { return Tripla{PM(7), PM(8), PM(11)}; }, [](const razao::Resumo& r) { return r.DM; }},
    {"VL", false,
     [] {
         const Tripla da = DASem();
         return Tripla{-da[0], -da[1], -da[2]};
     },
     [](const razao::Resumo& r) { return r.VL; }},
};

class ResumoContaNivelTabela : public ::testing::TestWithParam<CasoResumo> {};

TEST_P(ResumoContaNivelTabela, EachSymbolFollowsItsRow)
{
    const CasoResumo& caso = GetParam();
    CMAResumoContaNivel r;
    Preenche(r);
    r.Estado().m_mes = kMar;
    // A block left from an earlier month must not leak into this one.
    r.Estado().m_resumo.VC = {1, 2, 3};
    r.Estado().m_resumo.CDM = 4;
    if (caso.calculado)
        r.ResumoCalculado(Calculo());
    else
        r.ResumoSemCalculo();
    EXPECT_EQ(caso.obtido(r.Estado().m_resumo), caso.esperado());
}

INSTANTIATE_TEST_SUITE_P(Tabelas, ResumoContaNivelTabela, ::testing::ValuesIn(kCasosResumo));

// The twenty totals of a month, in the order of their variables; the report receives each
// month's increment, the account's totals start again with each account.
TEST(TotaisResumoContaNivel, EachTotalAddsItsRowAndTheReportTheSumOfTheMonths)
{
    CMAResumoContaNivel r;
    Preenche(r);
    r.ResumoCalculado(Calculo());
    const razao::Resumo& s = r.Estado().m_resumo;
    const razao::Incrementos esperado = {
        E(0),                           // 1801
        A(0) + M(0, 0) + M(0, 1),       // 1803
        s.DE[0],                        // 1805
        A(1) + M(1, 0) + M(1, 1),       // 1807
        s.DS[0],                        // 1809
        C(82) + M(kG8, 1),              // 1811
        s.DM[0],                        // 1813
        s.DM[1],                        // 1814
        S(0),                         // 1816
        s.BD[0],                        // 1818
        C(90),                          // 1820
        0,                              // 1822: never computed
        E(3),                           // 1823
        M(0, 9),                        // 1824
        s.DE[2],                        // 1825
        M(1, 9),                        // 1826
        s.DS[2],                        // 1827
        s.DM[2],                        // 1828
        SM(9),                          // 1829
        s.BD[2],                        // 1830
    };
    ASSERT_EQ(r.IncrementosMes(), esperado);
    r.AcumulaTotais();

    // A second month of the same account, without a calculation record.
    r.ResumoSemCalculo();
    const razao::Incrementos segundo = r.IncrementosMes();
    EXPECT_EQ(segundo[5], 0) << "CM";
    EXPECT_EQ(segundo[10], 0) << "CDA";
    r.AcumulaTotais();
    for (std::size_t i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(r.Estado().m_totaisConta.Valores[i], esperado[i] + segundo[i]) << i;

    // The next account: its totals start from zero, the report's run on.
    r.ZeraTotaisConta();
    r.ResumoCalculado(Calculo());
    r.AcumulaTotais();
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        EXPECT_EQ(r.Estado().m_totaisConta.Valores[i], esperado[i]) << i;
        EXPECT_EQ(r.Estado().m_totaisFilial.Valores[i], 2 * esperado[i] + segundo[i]) << i;
    }
    const Registro720 registro = razao::RegistroTotais(r.Estado().m_totaisConta, false);
    EXPECT_STREQ(registro.Rotulos[1], "Entrada por Transferência");
    EXPECT_STREQ(registro.Rotulos[3], "Saída por Transferência");
}

// ---- The month's movements ----------------------------------------------------------------

// Asset 1: base VO, may be transferred (bit 0); asset 2: the same without bit 0;
// asset 4: base 7; asset 9 does not exist (its attribute read fails).
class MesResumoContaNivel : public MesDoRazao<CMAResumoContaNivel> {
protected:
    MesResumoContaNivel()
        : MesDoRazao("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo) VALUES (1, 'B1', 1, 0), (2, 'B2', 0, 0), "
              "(4, 'B4', 1, 1792)")
    {}
};

// A transfer of the month and the account it is computed for; how often it counts out (G1,
// "Saída por Transferência") and in (G0, "Entrada por Transferência"). Branches 1 and 2 are
// selected, 3 is not.
struct CasoTransferencia {
    const char* nome;
    RegTransacao transacao;
    DWORD conta;
    int saidas;
    int entradas;
};

void PrintTo(const CasoTransferencia& c, std::ostream* os)
{
    *os << c.nome;
}

const CasoTransferencia kTransferencias[] = {
    {"inside the account between two branches", Transacao(1, 10, 11, 0x10000, 1, 5, 2, 0), 5, 1, 1},
    {"inside the account, same branch", Transacao(1, 10, 11, 0x10000, 1, 5, 1, 0), 5, 1, 0},
    {"origin branch not selected: in only", Transacao(1, 10, 11, 0x10000, 3, 5, 1, 5), 5, 0, 1},
    {"origin branch not selected, destination account 0: in only", Transacao(1, 10, 11, 0x10000, 3, 5, 1, 0), 5, 0, 1},
    {"destination branch not selected: out only", Transacao(1, 10, 11, 0x10000, 1, 5, 3, 5), 5, 1, 0},
    {"destination branch not selected, destination account 0: out only", Transacao(1, 10, 11, 0x10000, 2, 5, 3, 0), 5, 1,
     0},
    {"to another account, seen from the origin", Transacao(1, 10, 11, 0x200, 1, 5, 1, 6), 5, 1, 0},
    {"to another account, seen from the destination", Transacao(1, 10, 11, 0x200, 1, 5, 1, 6), 6, 0, 1},
    {"to another account, seen from a third", Transacao(1, 10, 11, 0x200, 1, 5, 1, 6), 7, 0, 0},
    {"destination account 0 seen from another account", Transacao(1, 10, 11, 0x10000, 1, 5, 2, 0), 6, 0, 0},
    {"neither the account nor the branch bit", Transacao(1, 10, 11, 0x400, 1, 5, 2, 5), 5, 0, 0},
    {"an asset without its transfer bit", Transacao(2, 10, 11, 0x10000, 1, 5, 2, 5), 5, 0, 0},
    {"an asset whose attributes cannot be read", Transacao(9, 10, 11, 0x10000, 1, 5, 2, 5), 5, 0, 0},
    {"another month", [] {
         RegTransacao t = Transacao(1, 10, 11, 0x10000, 1, 5, 2, 5);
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
    r_.Estado().m_movimentos.transferencias = {Transacao(1, 9, 11, 0x10000, 1, 8, 2, 8), caso.transacao};
    const RegTransacao antes = caso.transacao;
    Calcula(caso.conta);
    EXPECT_EQ(r_.Estado().m_grupos[1].A, caso.saidas * 3240000);
    EXPECT_EQ(r_.Estado().m_grupos[0].A, caso.entradas * 3240000);
    EXPECT_EQ(r_.Estado().m_grupos[1].M[5], caso.saidas * 60000);
    ASSERT_EQ(Linhas(razao::kSaidaTransf), static_cast<std::size_t>(caso.saidas));
    ASSERT_EQ(Linhas(razao::kEntradaTransf), static_cast<std::size_t>(caso.entradas));
    for (const auto lista : {razao::kSaidaTransf, razao::kEntradaTransf})
        for (const razao::LinhaMovimento& linha : r_.Estado().m_listas[lista]) {
            EXPECT_EQ(linha.Dia, Dia(10));
            EXPECT_EQ(linha.Valores, (Tripla{4600000, 3320000, 100000}));
        }
    EXPECT_EQ(std::memcmp(&r_.Estado().m_movimentos.transferencias[1], &antes, sizeof antes), 0) << "the record is unchanged";
}

INSTANTIATE_TEST_SUITE_P(Casos, TransferenciaResumoContaNivel, ::testing::ValuesIn(kTransferencias));

TEST_F(MesResumoContaNivel, EntriesCountWhateverBitsTwoAndThreeAndOneLineADay)
{
    r_.Estado().m_movimentos.entradas = {Entrada(3, 0, 1, 0),       Entrada(3, 5, 1, 0, 4 | 8), Entrada(3, 5, 2, 0, 4),
                                Entrada(4, 5, 3, 0),       Entrada(5, 5, 1, 1),        Entrada(6, 5, 1, 7),
                                Entrada(7, 6, 1, 0)};
    Calcula(5);
    ASSERT_EQ(Linhas(razao::kEntrada), 1u);
    EXPECT_EQ(r_.Estado().m_listas[razao::kEntrada][0].Dia, Dia(3));
    // The amounts at 14, 22 and 38 of three entries.
    EXPECT_EQ(r_.Estado().m_listas[razao::kEntrada][0].Valores, (Tripla{30000, 60000, 120000}));
    EXPECT_EQ(r_.Estado().m_entradas, (std::array<std::int64_t, 4>{30000, 60000, 90000, 120000}));

    // All six bases: an entry of base 7 still never counts; that of base AD now does.
    r_.Estado().m_tiposValor = {1, 1, 1, 1, 1, 1};
    Calcula(5);
    ASSERT_EQ(Linhas(razao::kEntrada), 2u);
    EXPECT_EQ(r_.Estado().m_listas[razao::kEntrada][1].Dia, Dia(5));
}

TEST_F(MesResumoContaNivel, WriteOffsCountWithoutTheirAttributesAndSalesWhateverBitZero)
{
    r_.Estado().m_movimentos.baixas = {Transacao(9, 3, 5, 0, 1, 5), Transacao(1, 4, 6, 0, 1, 5), Transacao(4, 5, 5, 0, 1, 5),
                              Transacao(1, 6, 6, 0, 3, 5)};
    r_.Estado().m_movimentos.vendas = {Transacao(1, 6, 7, 0, 1, 5), Transacao(1, 7, 8, 0, 1, 5)};
    r_.Estado().m_movimentos.vendas[0].Atributos &= ~1u;
    r_.Estado().m_movimentos.vendas[1].Atributos &= ~1u;
    Calcula(5);
    // The write-off of asset 9 counts as base VO; that of base 7 is not selected; branch 3 neither.
    ASSERT_EQ(Linhas(razao::kBaixaTotal), 1u);
    EXPECT_EQ(r_.Estado().m_listas[razao::kBaixaTotal][0].Dia, Dia(3));
    EXPECT_EQ(Linhas(razao::kBaixaParcial), 1u);
    EXPECT_EQ(Linhas(razao::kVendaTotal), 1u);
    EXPECT_EQ(Linhas(razao::kVendaParcial), 1u);
    EXPECT_EQ(r_.Estado().m_grupos[2].A, 4600000);
    EXPECT_EQ(r_.Estado().m_grupos[3].A, 4600000);
    EXPECT_EQ(r_.Estado().m_grupos[4].A, 4600000);
    EXPECT_EQ(r_.Estado().m_grupos[5].A, 4600000);

    // All six bases: a movement of an asset whose base is outside 0 to 5 counts.
    r_.Estado().m_tiposValor = {1, 1, 1, 1, 1, 1};
    Calcula(5);
    EXPECT_EQ(r_.Estado().m_grupos[2].A, 2 * 4600000);
    EXPECT_EQ(Linhas(razao::kBaixaTotal), 2u);
}

}   // namespace
}   // namespace qk::test::calculo_resumo_conta_nivel
