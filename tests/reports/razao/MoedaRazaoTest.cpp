// The ledgers' currency sums at the edge of the 64-bit range: amounts read from a damaged
// company file wrap around instead of overflowing (the sanitizer build ends any signed
// overflow), in the shared sums and in each ledger's summary block.
#include "ZTCPGeradorS/reports/razao/MARazao.h"
#include "ZTCPGeradorS/reports/razao/MARazaoGerencial.h"
#include "ZTCPGeradorS/reports/razao/MAResumoContaNivel.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace qk::test::moeda_razao {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct CasoBorda {
    const char* nome;
    std::function<std::int64_t()> calcula;
    std::int64_t esperado;
};

void PrintTo(const CasoBorda& c, std::ostream* os)
{
    *os << c.nome;
}

// A vector with M5 and M7 at the values given.
razao::Vetor ComM5M7(std::int64_t m5, std::int64_t m7)
{
    razao::Vetor v;
    v.M[5] = m5;
    v.M[7] = m7;
    return v;
}

// A calculation record with cell `indice` (Valores) at `valor`, the others 0.
RegCalculoMensal Calculo(std::size_t indice, std::int64_t valor)
{
    RegCalculoMensal c{};
    c.Valores[indice].int64 = valor;
    return c;
}

const CasoBorda kCasos[] = {
    // The shared sums: max + 1 = min, min - 1 = max, max + max = -2.
    {"M5 + M7", [] { return razao::Depreciacoes(ComM5M7(kMax, 1))[0]; }, kMin},
    {"VC - DA", [] { return razao::Diferenca({kMin, 0, 0}, {1, 0, 0})[0]; }, kMax},
    {"BD + P", [] { return razao::SomaTriplas({0, kMax, 0}, {0, 2, 0})[1]; }, kMin + 1},
    {"C114 - BD0", [] { return razao::DepreciacaoAcumulada(razao::Celulas(Calculo(7, kMin)), {1, 0, 0}, {})[0]; }, kMax},
    {"a line of the same day",
     [] {
         std::vector<razao::LinhaMovimento> lista;
         razao::AcumulaLinha(lista, 5, kMax, 0, 0);
         razao::AcumulaLinha(lista, 5, 1, 0, 0);
         return lista.at(0).Valores[0];
     },
     kMin},
    {"the totals",
     [] {
         razao::Totais t;
         razao::Incrementos i{};
         i[3] = kMax;
         t.Soma(i);
         t.Soma(i);
         return t.Valores[3];
     },
     -2},
    // The ledgers' own sums. Account summary: VC0 = C58 + C74 = max + 1.
    {"summary VC0",
     [] {
         CMAResumoContaNivel r;
         RegCalculoMensal c = Calculo(0, kMax);
         c.Valores[2].int64 = 1;
         r.ResumoCalculado(c);
         return r.Estado().m_resumo.VC[0];
     },
     kMin},
    // Account summary: CM = C82 + M1 of the splits = max + max.
    {"summary CM",
     [] {
         CMAResumoContaNivel r;
         r.Estado().m_grupos[razao::G8].M[1] = kMax;
         r.ResumoCalculado(Calculo(3, kMax));
         return r.Estado().m_resumo.CM;
     },
     -2},
    // Accounting ledger without a record: DM0 = P.M7 - G10.M7 = 0 - min, which is min again.
    {"ledger DM0",
     [] {
         CMARazao r;
         r.Estado().m_grupos[razao::G10].M[7] = kMin;
         r.ResumoSemCalculo();
         return r.Estado().m_resumo.DM[0];
     },
     kMin},
    // Accounting ledger: the running value R1 = C122 - C138 = min - 1.
    {"ledger R1",
     [] {
         CMARazao r;
         r.m_parametros.dcalde = 7;
         r.m_parametros.dcalat = 7;
         RegCalculoMensal c = Calculo(8, kMin);
         c.Valores[10].int64 = 1;
         r.ResumoCalculado(c);
         return r.Estado().m_correntes[1];
     },
     kMax},
    // Managerial ledger without a record: VL0 = -DA0 with DA0 = BD0 = M5 of a total
    // write-off = min; its opposite is min.
    {"managerial VL0",
     [] {
         CMARazaoGerencial r;
         r.Estado().m_grupos[razao::G2].M[5] = kMin;
         r.ResumoSemCalculo();
         return r.Estado().m_resumo.VL[0];
     },
     kMin},
    // Managerial ledger without a record: SA0 = -E0 - E2 = -min - 1.
    {"managerial SA0",
     [] {
         CMARazaoGerencial r;
         r.Estado().m_entradas[0] = kMin;
         r.Estado().m_entradas[2] = 1;
         r.ResumoSemCalculo();
         return r.Estado().m_resumo.SA[0];
     },
     kMax},
};

class BordaMoeda : public ::testing::TestWithParam<CasoBorda> {};

TEST_P(BordaMoeda, SumsWrapAroundAtTheEdgeOfTheRange)
{
    EXPECT_EQ(GetParam().calcula(), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(Somas, BordaMoeda, ::testing::ValuesIn(kCasos));

}   // namespace
}   // namespace qk::test::moeda_razao
