// The managerial composition (report 10) through whole requests over a small company: the
// bands of both compositions, the nature sign, the calculated values, the transaction lines,
// the sort keys the report imposes on the loader and the account images of an empty table.
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/data/ZTCPMapSort.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IQKCN_Filial.h"
#include "platform/com/Activation.h"
#include "platform/win/Hooks.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"

#include <string>
#include <vector>

namespace qk::test {
namespace {

const WORD kMarco2024 = MaDeMesAno(3, 2024);

std::string Dia(int dia, int mes, int ano)
{
    return std::to_string(DmaDeDiaMesAno(dia, mes, ano));
}

// Band 1 and band 5 show 301 and 302 (band 5 also 351), bands 2 and 6 show 351 and 352; the
// asset line its code, the nature text (503), the original value (1070) and 1078; the
// transaction line the kind's text (1500) and its first amount (1518).
std::string LayoutComposicao()
{
    return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 8) +
           ItemLayoutTeste(302, 1, 13, 11, 10) + TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(351, 2, 4, 11, 8) +
           ItemLayoutTeste(352, 2, 13, 11, 10) + TextoLayoutTeste(3, "3>", 3, 1) + ItemLayoutTeste(1000, 3, 4, 11, 3) +
           ItemLayoutTeste(503, 3, 8, 11, 2) + demo::ItemValor(1070, "v1070", "", 3, 11, 10) +
           demo::ItemValor(1078, "v1078", "", 3, 22, 8) + TextoLayoutTeste(4, "4>", 4, 1) +
           ItemLayoutTeste(1500, 4, 4, 11, 23) + demo::ItemValor(1518, "v1518", "", 4, 28, 8) +
           TextoLayoutTeste(5, "5>", 5, 1) + ItemLayoutTeste(301, 5, 4, 11, 8) + ItemLayoutTeste(351, 5, 13, 11, 8) +
           TextoLayoutTeste(6, "6>", 6, 1) + ItemLayoutTeste(351, 6, 4, 11, 8) + ItemLayoutTeste(352, 6, 13, 11, 10) +
           TextoLayoutTeste(7, "7>", 7, 1) + TextoLayoutTeste(9, "Z>", 99, 1);
}

// Two debit accounts (Máquinas, Veículos), two managerial accounts (Diretoria, Financeiro) and
// three assets: A1 (Máquinas, Diretoria, nature bits 0), A2 (Máquinas, Financeiro, nature 1),
// A3 (Veículos, Financeiro, nature bits 0).
class CompGerencial : public RequisicaoTeste {
protected:
    CompGerencial()
    {
        Relatorio(10, LayoutComposicao());
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 4, '1.2.3.01', 'C4', 'Máquinas', 'A'), ('C', 5, '1.2.3.02', 'C5', 'Veículos', 'A'), "
            "('G', 1, '01', 'G1', 'Adm', 'T'), ('G', 2, '01.001', 'G2', 'Diretoria', 'A'), "
            "('G', 3, '01.002', 'G3', 'Financeiro', 'A')");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES "
            "(10, 2147483648, 4), (20, 2147483648, 5)");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, Descricao) VALUES (101, '0101', 'Maquinas')");
        Sql("INSERT INTO RegHistorico (Codigo, Texto, TextoCurto) VALUES (1, 'Compra *', 'COMP')");
        Sql("INSERT INTO RegPropriedades (TipoChave) VALUES (0)");
        const std::string jan = Dia(15, 1, 2024);
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Especie, ContaPatrimonial, ContaPatrimonialInclusao, "
            "ContaGerencial, ContaGerencialInclusao, DataAquisicao, Filial, ValoresProprios_0) VALUES "
            "(1, 'A1', 1, 0, 101, 10, 10, 2, 2, " + jan + ", 1, 100000), "
            "(2, 'A2', " + std::to_string(0x40000001) + ", 0, 101, 10, 10, 3, 3, " + jan + ", 1, 200000), "
            "(3, 'A3', 1, 0, 101, 20, 20, 3, 3, " + jan + ", 1, 300000)");
        filtro_.DT_CALCULO = kMarco2024;
        filtro_.valori = 1;
    }

    std::vector<std::string> Linhas(std::int32_t esperado = 1)
    {
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, esperado) << r.sMsgErro;
        return Marcadas(r.impresso);
    }
};

// An account change prints band 6 and band 5 before the new bands 1 and 2, even with the same
// managerial account; the closing bands 6, 5, 7, 99 show what the last line left.
TEST_F(CompGerencial, ByAccountGolden)
{
    filtro_.composicao_conta = 0;
    EXPECT_EQ(Linhas(), (std::vector<std::string>{
                            "1> 1.2.3.01 Máquinas", "2> 01.001   Diretoria", "3> A1  C       10,00     0,00",
                            "6> 01.001   Diretoria", "2> 01.002   Financeiro", "3> A2  C      -20,00     0,00",
                            "6> 01.002   Financeiro", "5> 1.2.3.01 01.002", "1> 1.2.3.02 Veículos",
                            "2> 01.002   Financeiro", "3> A3  C       30,00     0,00", "6> 01.002   Financeiro",
                            "5> 1.2.3.02 01.002", "7>", "Z>"}));
}

// A managerial change prints band 5 and band 6, then bands 1 and 2; an account change inside
// the managerial group band 5 and band 2; the closing bands 5, 6, 7 (no 99).
TEST_F(CompGerencial, ByManagerialAccountGolden)
{
    filtro_.composicao_conta = 1;
    EXPECT_EQ(Linhas(), (std::vector<std::string>{
                            "1> 01.001   Diretoria", "2> 1.2.3.01 Máquinas", "3> A1  C       10,00     0,00",
                            "5> 1.2.3.01 1.2.3.01", "6> 01.001   Diretoria", "1> 01.002   Financeiro",
                            "2> 1.2.3.01 Máquinas", "3> A2  C      -20,00     0,00", "5> 1.2.3.01 1.2.3.01",
                            "2> 1.2.3.02 Veículos", "3> A3  C       30,00     0,00", "5> 1.2.3.02 01.002",
                            "6> 01.002   Financeiro", "7>"}));
}

// The first five sort keys are the report's, the others the client's.
TEST_F(CompGerencial, TheReportsSortKeysReachTheLoader)
{
    const WORD cliente[12] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13};
    std::copy(std::begin(cliente), std::end(cliente), filtro_.mParam_Sort);
    for (const auto& [composicao, primeira, segunda] : {std::tuple{0, 15, 16}, std::tuple{1, 16, 15}}) {
        filtro_.composicao_conta = static_cast<std::uint8_t>(composicao);
        Linhas();
        const auto& chaves = ChavesSortBem();
        EXPECT_EQ(std::vector<std::uint16_t>(chaves.begin(), chaves.begin() + 12),
                  (std::vector<std::uint16_t>{static_cast<std::uint16_t>(primeira), static_cast<std::uint16_t>(segunda),
                                              1, 3, 4, 7, 8, 9, 10, 11, 12, 13}))
            << composicao;
    }
}

// With calcul 0 the values come from the asset record and 1078 to 1081 are 0; with calcul 1
// from the calculated values of the month (A2 negated).
TEST_F(CompGerencial, CalculatedValuesOnlyWithCalcul)
{
    Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070, Var1078) VALUES "
        "(1, " + std::to_string(kMarco2024) + ", 110000, 1500), (2, " + std::to_string(kMarco2024) + ", 220000, 2500), "
        "(3, " + std::to_string(kMarco2024) + ", 330000, 3500)");
    std::vector<std::string> linhas;
    for (const std::string& l : Linhas())
        if (l.starts_with("3>"))
            linhas.push_back(l);
    EXPECT_EQ(linhas, (std::vector<std::string>{"3> A1  C       10,00     0,00", "3> A2  C      -20,00     0,00",
                                                "3> A3  C       30,00     0,00"}));
    filtro_.calcul = 1;
    linhas.clear();
    for (const std::string& l : Linhas())
        if (l.starts_with("3>"))
            linhas.push_back(l);
    EXPECT_EQ(linhas, (std::vector<std::string>{"3> A1  C       11,00     0,15", "3> A2  C      -22,00    -0,25",
                                                "3> A3  C       33,00     0,35"}));
}

// The transactions of the selected kinds in the period, in the order 9, 10, 5, 6, 7, 8, 11; a
// transfer names the first of its bits; A2's amounts are negated. The loader keeps only the
// assets with a selected transaction in the period.
TEST_F(CompGerencial, TransactionLinesPerKindWithTheAssetsSign)
{
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, Montantes_0, ContaPatrimonialOrigem, "
        "ContaPatrimonialDestino, ContaGerencialOrigem, ContaGerencialDestino) VALUES "
        "(1, 1, " + Dia(5, 2, 2024) + ", " + std::to_string((11 << 1) | 1 | 0x400 | 0x10000) + ", 1000, 10, 10, 2, 2), "
        "(2, 1, " + Dia(6, 2, 2024) + ", " + std::to_string((6 << 1) | 1) + ", 2000, 0, 0, 0, 0), "
        "(3, 2, " + Dia(7, 2, 2024) + ", " + std::to_string((5 << 1) | 1) + ", 3000, 0, 0, 0, 0), "
        "(4, 1, " + Dia(8, 5, 2024) + ", " + std::to_string((6 << 1) | 1) + ", 4000, 0, 0, 0, 0)");
    filtro_.datinit = static_cast<WORD>(DmaDeDiaMesAno(1, 2, 2024));
    filtro_.datfimt = static_cast<WORD>(DmaDeDiaMesAno(29, 2, 2024));
    filtro_.bembto = 1;
    filtro_.bembpa = 1;
    filtro_.bemtra = 1;
    std::vector<std::string> linhas;
    for (const std::string& l : Linhas())
        if (l.starts_with("3>") || l.starts_with("4>"))
            linhas.push_back(l);
    EXPECT_EQ(linhas, (std::vector<std::string>{"3> A1  C       10,00     0,00",
                                                "4> Baixa Parcial               0,20",
                                                "4> Transferência Gerencial     0,10",
                                                "3> A2  C      -20,00     0,00",
                                                "4> Baixa Total                -0,30"}));
}

// A damaged amount at the bottom of the 64-bit range on A2, whose amounts take the opposite
// sign: the opposite is beyond the range, a fault of the data rather than the amount wrapped
// back to itself; the request ends as not printed, naming the asset.
TEST_F(CompGerencial, AnAmountAtTheBottomOfTheRangeWithTheOppositeSignEndsTheRequest)
{
    Sql("UPDATE RegBem SET ValoresProprios_0 = -9223372036854775808 WHERE IdBem = 2");
    const ResultadoRequisicao r = Imprime();
    EXPECT_EQ(r.lImpressaoOk, 0);
    EXPECT_EQ(r.sMsgErro, "Erro nos dados da empresa: o relatório não foi emitido.\n\nUm valor do bem A2 passa do "
                          "maior valor que um relatório soma.");
}

// An empty managerial table (no analytic account in the chart) gives zeroed managerial images.
TEST_F(CompGerencial, AnEmptyManagerialTableGivesAZeroedImage)
{
    Sql("UPDATE RegContaPlano SET Tipo = 'T' WHERE Plano = 'G'");
    const std::vector<std::string> linhas = Linhas();
    ASSERT_GE(linhas.size(), 2u);
    EXPECT_EQ(linhas[0], "1> 1.2.3.01 Máquinas");
    EXPECT_EQ(linhas[1], "2>");
}

// A creation factory that fails the n-th creation of its class in a request and counts them.
struct FalhaNaCriacao {
    static inline int criacoes = 0;
    static inline int falhaNa = 0;
    static HRESULT Cria(IUnknown* externo, REFIID iid, void** objeto)
    {
        if (++criacoes == falhaNa)
            return REGDB_E_CLASSNOTREG;
        return suite::CriaQKCN_Filial(externo, iid, objeto);
    }
};

// The report's company/branch component (the last one a run creates) that cannot be created
// ends the request with the system's text; the next request prints.
TEST_F(CompGerencial, NoBranchComponentEndsTheRequestAndTheNextOnePrints)
{
    com::RegisterBuiltInClass(CLSID_QKCN_Filial, &FalhaNaCriacao::Cria);
    FalhaNaCriacao::criacoes = 0;
    FalhaNaCriacao::falhaNa = 0;
    ASSERT_EQ(Imprime().lImpressaoOk, 1);
    FalhaNaCriacao::falhaNa = FalhaNaCriacao::criacoes;
    FalhaNaCriacao::criacoes = 0;
    const ResultadoRequisicao falha = Imprime();
    EXPECT_EQ(falha.lImpressaoOk, 0);
    EXPECT_EQ(falha.sMsgErro, "erro a iniciar a interface filial");
    FalhaNaCriacao::falhaNa = 0;
    EXPECT_EQ(Imprime().lImpressaoOk, 1);
    suite::RegistraServidores();
}

}   // namespace
}   // namespace qk::test
