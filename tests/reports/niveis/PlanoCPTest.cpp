// The asset-chart accounts with their posting links (report 7): the texts of a link's line,
// and whole requests over a company database made for each test.
#include "RequisicaoTeste.h"
#include "ZTCPGeradorS/reports/niveis/MAPlanoCP.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IVinculosContabeis.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <string>
#include <vector>

namespace qk::test {
namespace {

// ---- The line of a link ------------------------------------------------------------------

struct CasoTexto {
    std::uint8_t valor;
    const char* esperado;
};

TEST(LinhaPlanoCP, BaseFlagsTextTheLastSetBaseDecidesUnlessAll)
{
    const CasoTexto casos[] = {
        {0x03, "** "}, {0x0A, "DE "}, {0x20, "VS "}, {0x02, "VO "}, {0x06, "LT "},
        {0x30, "VS "}, {0x10, "CE "}, {0x00, ""},    {0x40, ""},    {0xFF, "** "},
    };
    for (const CasoTexto& c : casos)
        EXPECT_EQ(std::string(TextoBasesPlanoCP(c.valor)), c.esperado) << int(c.valor);
}

TEST(LinhaPlanoCP, ValueKindText)
{
    const CasoTexto casos[] = {
        {1, "Valor Original "}, {2, "Valor Original 96 "}, {3, "Valor do Mês "}, {4, "Baixas "}, {5, "Vendas "},
        {6, "Entrada por Transferência "}, {7, "Saída por Transferência "}, {0, ""}, {8, ""}, {255, ""},
    };
    for (const CasoTexto& c : casos)
        EXPECT_EQ(std::string(TextoTipoValorPlanoCP(c.valor)), c.esperado) << int(c.valor);
}

// Every account id not 0 is asked for, in pairs (+16, +44), (+20, +40), (+24, +48) ...; the
// code of +44 goes to text 10 and that of +40 to text 11.
TEST(LinhaPlanoCP, AccountsAreReadInPairsAndTextsTenAndElevenTakeFortyFourThenForty)
{
    RegVinculoContabil v{};
    v.Bases = 0x02;
    v.TipoValor = 3;
    std::memcpy(v.Codigo, "LK01", 4);
    for (DWORD i = 0; i < 6; ++i) {
        v.Contas1[i] = 16 + 4 * i;
        v.Contas2[i] = 40 + 4 * i;
    }
    std::vector<DWORD> lidas;
    const auto linha = CMAPlanoCP::LinhaPlanoCP(v, [&](DWORD id) {
        lidas.push_back(id);
        return "c" + std::to_string(id);
    });
    EXPECT_EQ(lidas, (std::vector<DWORD>{16, 44, 20, 40, 24, 48, 28, 52, 32, 56, 36, 60}));
    const std::array<std::string, 15> esperado = {"VO ", "Valor do Mês ", "LK01", "c16", "c20", "c24", "c28",
                                                  "c32", "c36", "c44", "c40", "c48", "c52", "c56", "c60"};
    EXPECT_EQ(linha, esperado);
}

// A link that names only +16 leaves the other eleven texts empty; ids 0 are not asked for.
TEST(LinhaPlanoCP, IdsZeroLeaveTheirTextsEmpty)
{
    RegVinculoContabil v{};
    v.Contas1[0] = 7;
    int chamadas = 0;
    const auto linha = CMAPlanoCP::LinhaPlanoCP(v, [&](DWORD) {
        ++chamadas;
        return std::string("X");
    });
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(linha[3], "X");
    for (std::size_t i = 4; i < 15; ++i)
        EXPECT_EQ(linha[i], "") << i;
}

// ---- Whole requests --------------------------------------------------------------------------

// Band 1: the account's classification, nature and parallel text; band 2: bases (1620), kind
// (1634), code (1621), the twelve codes (1622-1633), the branch (2157) and the value-base name
// (2159). 120 columns.
std::string LayoutPlanoCP()
{
    std::string layout = "*t|Teste\n*p|66|120|r|p|1\n*d|d|h\n*r|Rodapé\n" + TextoLayoutTeste(1, "1>", 1, 1) +
                         ItemLayoutTeste(301, 1, 4, 11, 10) + ItemLayoutTeste(1614, 1, 15, 11, 8) +
                         ItemLayoutTeste(306, 1, 24, 11, 10) + TextoLayoutTeste(2, "2>", 2, 1) +
                         ItemLayoutTeste(1620, 2, 4, 11, 2) + ItemLayoutTeste(1634, 2, 7, 11, 19) +
                         ItemLayoutTeste(1621, 2, 27, 11, 6);
    for (int i = 0; i < 12; ++i)
        layout += ItemLayoutTeste(1622 + i, 2, 34 + 4 * i, 11, 3);
    return layout + ItemLayoutTeste(2157, 2, 83, 4, 3) + ItemLayoutTeste(2159, 2, 88, 11, 16);
}

// Accounting accounts 4 to 8 with codes A4 .. A8; Plano Patrimonial accounts 10, 20 and 30 on
// 4, 5 and 6 (10 a debit account).
class PlanoCP : public RequisicaoTeste {
protected:
    PlanoCP()
    {
        Relatorio(7, LayoutPlanoCP());
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 4, '1.2.3.01', 'A4', 'Terrenos', 'A'), ('C', 5, '1.2.3.02', 'A5', 'Edificações', 'A'), "
            "('C', 6, '1.2.3.03', 'A6', 'Máquinas', 'A'), ('C', 7, '1.2.3.04', 'A7', 'Móveis', 'A'), "
            "('C', 8, '1.2.3.05', 'A8', 'Veículos', 'A')");
        Sql("INSERT INTO RegContaParalela (Plano, IdConta, Descricao1) VALUES ('C', 4, 'Land')");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES (10, 2147483648, 4), "
            "(20, 0, 5), (30, 0, 6)");
        // Account 10: a link of all bases naming +16, +40 and +44, then one of VO naming only
        // +16; account 30: one of kind 8 on branch 2 naming +60.
        Sql("INSERT INTO RegVinculoContabil (Ordem, Id, Opcoes, Bases, ContaPatrimonial, Codigo, Contas1_0, "
            "Contas1_1, Contas1_2, Contas1_3, Contas1_4, Contas1_5, Contas2_0, Contas2_1, Contas2_2, Contas2_3, "
            "Contas2_4, Contas2_5, TipoValor, Filial) VALUES "
            "(1, 51, 0, 3, 10, 'TODOS', 4, 5, 6, 7, 8, 4, 7, 8, 4, 5, 6, 7, 1, 0), "
            "(2, 52, 0, 2, 10, 'VO', 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0), "
            "(3, 53, 0, 10, 30, 'K8', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 2)");
    }

    std::vector<std::string> Linhas(std::int32_t esperado = 1)
    {
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, esperado) << r.sMsgErro;
        return Marcadas(r.impresso, 120);
    }
};

// Texts 1 and 2 go into variables of two and twenty bytes, which keep what fits.
const std::vector<std::string> kTodas = {
    "1> 1.2.3.01   Débito   Land",
    "2> *  Valor Original      TODOS  A4  A5  A6  A7  A8  A4  A8  A7  A4  A5  A6  A7   0    Valor Original",
    "2> V  Entrada por Transfe VO     A5                                               0    Valor Original",
    "1> 1.2.3.02   Crédito",
    "1> 1.2.3.03   Crédito",
    "2> D                      K8                                                 A8   2    Valor Original",
};

// No account list: every account of the chart in the server's order; an account without
// links prints band 1 only; each link's texts start empty.
TEST_F(PlanoCP, EveryAccountWithItsLinksWhenTheRequestChoseNone)
{
    EXPECT_EQ(Linhas(), kTodas);
}

// The request's three accounts, in its order, and the list stays the request's.
TEST_F(PlanoCP, TheRequestsAccountsInItsOrderAndTheListStays)
{
    std::vector<_RegPosicao> posicoes = {{30}, {10}, {20}};
    ASSERT_EQ(gerador_->SetRegistroPosicoes(3, posicoes.data()), S_OK);
    const std::vector<std::string> esperado = {kTodas[4], kTodas[5], kTodas[0], kTodas[1], kTodas[2], kTodas[3]};
    EXPECT_EQ(Linhas(), esperado);
    EXPECT_EQ(gerador_->PosicoesConta().Utilizaveis(), 3u);
    EXPECT_EQ(Linhas(), esperado) << "the next request uses the list again";
}

// A chart without accounts: nothing between header and footer, true.
TEST_F(PlanoCP, AnEmptyChartPrintsNoBandAndIsTrue)
{
    Sql("DELETE FROM RegContaPatrimonial");
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 1);
    EXPECT_EQ(Marcadas(r.impresso, 120), std::vector<std::string>{});
    EXPECT_NE(r.impresso.find("Rodapé"), std::string::npos);
}

// An account the chart lacks prints band 1 with empty fields; the run goes on.
TEST_F(PlanoCP, AnAccountThatCannotBeReadPrintsEmptyFields)
{
    std::vector<_RegPosicao> posicoes = {{10}, {99}, {20}};
    ASSERT_EQ(gerador_->SetRegistroPosicoes(3, posicoes.data()), S_OK);
    EXPECT_EQ(Linhas(), (std::vector<std::string>{kTodas[0], kTodas[1], kTodas[2], "1>            Crédito", kTodas[3]}));
}

// An account is read again for every occurrence: a read that fails (the third of slot 4: the
// request's active filter reads account 10's accounting account, band 1 reads it, then the
// first link's +16) empties only that text, and the same account's later occurrences show it.
TEST_F(PlanoCP, EveryOccurrenceOfAnAccountIsReadAgain)
{
    std::vector<_RegPosicao> posicoes = {{10}};
    ASSERT_EQ(gerador_->SetRegistroPosicoes(1, posicoes.data()), S_OK);
    suite::InjectCallFailureAt(CLSID_PlanoQK, 4, 2, 1, E_FAIL);
    const auto linhas = Linhas();
    suite::ClearCallFailures();
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[1], "2> *  Valor Original      TODOS      A5  A6  A7  A8  A4  A8  A7  A4  A5  A6  A7   0    Valor Original");
}

// A link that cannot be read prints empty texts; the other links print.
TEST_F(PlanoCP, ALinkThatCannotBeReadPrintsEmptyTexts)
{
    std::vector<_RegPosicao> posicoes = {{10}};
    ASSERT_EQ(gerador_->SetRegistroPosicoes(1, posicoes.data()), S_OK);
    suite::InjectCallFailure(CLSID_VinculosContabeis, 10, 1, E_FAIL);
    const auto linhas = Linhas();
    suite::ClearCallFailures();
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[2], kTodas[2]);
}

// A server that cannot be created: false, no report error number (every creation of the
// class in the request fails: the request's active filter creates the charts too).
TEST_F(PlanoCP, AServerThatCannotBeCreatedIsFalse)
{
    for (const CLSID* clsid : {&CLSID_PlanoQK, &CLSID_PlanoPatrimonial, &CLSID_VinculosContabeis}) {
        com::InjectCreateFailure(*clsid, 10, REGDB_E_CLASSNOTREG);
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 0);
        EXPECT_EQ(nErroRelatorio, 0);
        com::ClearCreateFailures();
    }
}

}   // namespace
}   // namespace qk::test
