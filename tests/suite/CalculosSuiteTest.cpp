// The stand-ins' records of the account sums: the asset server's month calculation records
// (slots 35, 21, 36, 37), the special rates server's movement items (26, 12, 13), the
// type-'G' transactions (39, 40) and the calculation file server's open and queries.
#include "EmpresaTeste.h"

#include "idl/suite/IArquivoCalculo.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/ITaxasEspeciais.h"
#include "idl/suite/ITransacoes.h"

#include <vector>

namespace qk::test {
namespace {

class CalculosSuite : public EmpresaTeste {
protected:
    CalculosSuite()
    {
        Sql("INSERT INTO RegCalculoBem (IdCalculo, Atributos, Mes, ContaPatrimonial, Valores_0, IdBem) VALUES "
            "(1, 1, 2100, 3, 11, 7), (2, 1, 2101, 3, 22, 7), (3, 1, 2102, 4, 33, 8)");
        Sql("INSERT INTO RegMovimentoBem (IdMovimento, Mes, Atributos, IdBem, ContaPatrimonial) VALUES "
            "(5, 2101, 5, 8, 4), (4, 2101, 5, 7, 3), (6, 2103, 5, 7, 3)");
    }
};

TEST_F(CalculosSuite, MonthCalculationRecordsAreSelectedByMonthAndReadById)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    const FaixaMeses meses{2101, 2102};
    DWORD n = 0;
    ASSERT_EQ(bens->QuantidadeMeses(&meses, &n), S_OK);
    ASSERT_EQ(n, 2u);
    std::vector<DWORD> ids(n);
    ASSERT_EQ(bens->LeIds(n, ids.data()), S_OK);
    EXPECT_EQ(ids, (std::vector<DWORD>{2, 3}));
    RegCalculoBem calculo{};
    ASSERT_EQ(bens->LeCalculo(3, &calculo), S_OK);
    EXPECT_EQ(calculo.Valores[0].int64 + 0, 33);
    EXPECT_EQ(calculo.IdBem + 0, 8u);
    EXPECT_EQ(bens->LeCalculo(99, &calculo), E_FAIL);
    EXPECT_EQ(bens->QuantidadeMeses(nullptr, &n), E_POINTER);

    double antes = 0;
    double depois = 0;
    ASSERT_EQ(bens->LeCarimboCalculo(&antes), S_OK);
    Sql("INSERT INTO RegCalculoBem (IdCalculo, Mes) VALUES (4, 2101)");
    ASSERT_EQ(bens->LeCarimboCalculo(&depois), S_OK);
    EXPECT_NE(antes, depois);
}

TEST_F(CalculosSuite, MovementItemsAreSelectedByMonthInMonthAndAssetOrder)
{
    auto taxas = Cria<ITaxasEspeciais>(CLSID_TaxasEspeciais);
    ASSERT_EQ(taxas->Abre(Bstr(kEmpresa), 1), S_OK);
    EXPECT_EQ(taxas->Inicia(), S_OK);
    DWORD n = 0;
    ASSERT_EQ(taxas->QuantidadeMovimentos(2100, 2102, &n), S_OK);
    ASSERT_EQ(n, 2u);
    std::vector<DWORD> ids(n);
    ASSERT_EQ(taxas->LeIdsMovimentos(n, ids.data()), S_OK);
    EXPECT_EQ(ids, (std::vector<DWORD>{4, 5}));
    RegMovimentoBem item{};
    ASSERT_EQ(taxas->LeMovimento(5, &item), S_OK);
    EXPECT_EQ(item.IdBem + 0, 8u);
    EXPECT_EQ(taxas->LeMovimento(77, &item), E_FAIL);
    EXPECT_EQ(taxas->Fecha(), S_OK);
}

TEST_F(CalculosSuite, TypeGTransactionsAreTheActiveManagerialTransfers)
{
    Sql("INSERT INTO RegTransacao (IdTransacao, Data, Atributos, IdBem) VALUES "
        "(1, 60000, " + std::to_string(1 | (11 << 1) | 0x400) + ", 7), "
        "(2, 60001, " + std::to_string((11 << 1) | 0x400) + ", 7), "
        "(3, 60002, " + std::to_string(1 | (11 << 1) | 0x200) + ", 7)");
    auto transacoes = Aberto<ITransacoes>(CLSID_Transacoes);
    BYTE chave[10]{'G'};
    BYTE bloco[36]{};
    ASSERT_EQ(transacoes->QuantidadeTipoG(chave, bloco, 0, 0), S_OK);
    EXPECT_EQ(Em<DWORD>(bloco, 24), 1u);
    RegTransacao lidas[2]{};
    ASSERT_EQ(transacoes->LeTipoG('G', 2, lidas), S_OK);
    EXPECT_EQ(lidas[0].IdTransacao + 0, 1u);
    EXPECT_EQ(lidas[1].IdTransacao + 0, 0u);
    chave[0] = 'X';
    ASSERT_EQ(transacoes->QuantidadeTipoG(chave, bloco, 0, 0), S_OK);
    EXPECT_EQ(Em<DWORD>(bloco, 24), 0u);
}

TEST_F(CalculosSuite, TheCalculationFileAnswersNothingBeforeItIsOpened)
{
    auto arquivo = Cria<IArquivoCalculo>(CLSID_ArquivoCalculo);
    ConsultaCalculo consulta{};
    DWORD n = 7;
    EXPECT_EQ(arquivo->Pesquisa(consulta, 0, 0, 0, nullptr, nullptr, nullptr, &n), E_UNEXPECTED);
    WORD situacao = 9;
    ASSERT_EQ(arquivo->Abre(&situacao, Bstr(kEmpresa)), S_OK);
    EXPECT_EQ(situacao, 0);
    // A count without its list is refused, not read.
    EXPECT_EQ(arquivo->Pesquisa(consulta, 3, 0, 0, nullptr, nullptr, nullptr, &n), E_POINTER);
    EXPECT_EQ(arquivo->Fecha(&situacao), S_OK);
}

TEST_F(CalculosSuite, TheCurrencyIndexServerLeavesAnUnpositionedValueAlone)
{
    auto indices = Cria<IIndicesMoeda>(CLSID_IndicesMoeda);
    ASSERT_TRUE(indices);
    CY valor{};
    valor.int64 = 8287;
    EXPECT_EQ(indices->LeValor(&valor), S_OK);
    EXPECT_EQ(valor.int64, 8287);
}

}   // namespace
}   // namespace qk::test
