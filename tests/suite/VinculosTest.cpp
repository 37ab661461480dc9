// The stand-ins of the bindings and posting links: the account binding server, the accounting
// link server, the integration entries of a link and the parts of an asset.
#include "EmpresaTeste.h"

#include "idl/suite/IBens.h"
#include "idl/suite/IIntegracaoContabil.h"
#include "idl/suite/IVinculosContabeis.h"
#include "idl/suite/IVinculosGerenciais.h"
#include "suite/ServidorSuite.h"

#include <array>
#include <vector>

namespace qk::test {
namespace {

class Vinculos : public EmpresaTeste {
protected:
    Vinculos()
    {
        // Id 8 is inserted first but has Ordem 2, so the list must come back as 9, 8. 4294967295
        // is the largest DWORD and has to pass through the database unchanged.
        Sql("INSERT INTO RegVinculoGerencial (Ordem, Id, ContaPatrimonial, ContaGerencial2, ContaGerencial1) VALUES "
            "(2, 8, 10, 3, 7), (1, 9, 4294967295, 0, 5)");
        // Ordem 3, 1, 2 turns Ids 21, 22, 23 into 22, 23, 21, which neither insertion order nor Id
        // order would give. Ids 21 and 23 share account 10.
        Sql("INSERT INTO RegVinculoContabil (Ordem, Id, Opcoes, Bases, ContaPatrimonial, Codigo, Contas1_0, "
            "Contas1_5, Contas2_0, Contas2_3, TipoValor, Filial, Indicador) VALUES "
            "(3, 21, 6, 3, 10, 'VO-10', 4, 9, 5, 11, 1, 2, 1), (1, 22, 0, 32, 20, 'VS-20', 0, 0, 0, 0, 7, 0, 0), "
            "(2, 23, 2, 1, 10, 'TOD', 0, 0, 0, 0, 3, 0, 0)");
        // The entry under TOD must stay out of what VO-10 returns.
        Sql("INSERT INTO RegEntradaIntegracao (Codigo, Ordem, Valor, Forma, Usa) VALUES "
            "('VO-10', 2, 77, 0, 0), ('VO-10', 1, 41, 6, 1), ('TOD', 1, 5, 0, 1)");
        Sql("INSERT INTO RegParcelaBem (Ordem, Id, IdBem, Conta, Valor) VALUES "
            "(2, 31, 4, 6, 250000), (1, 32, 4, 5, 750000), (1, 33, 5, 7, 10000)");
    }
};

// The bindings in the server's order; +4, +8 and +12 as stored.
TEST_F(Vinculos, TheBindingServerListsItsBindingsInOrder)
{
    auto vinculos = Aberto<IVinculosGerenciais>(CLSID_VinculosGerenciais);
    EXPECT_EQ(vinculos->AbreItens(), S_OK);
    DWORD n = 0;
    ASSERT_EQ(vinculos->Quantidade(&n), S_OK);
    ASSERT_EQ(n, 2u);
    std::array<DWORD, 2> ids{};
    ASSERT_EQ(vinculos->LeIds(2, ids.data()), S_OK);
    EXPECT_EQ(ids, (std::array<DWORD, 2>{9, 8}));
    RegVinculoGerencial v{};
    ASSERT_EQ(vinculos->LeVinculo(8, &v), S_OK);
    EXPECT_EQ(Em<DWORD>(&v, 4), 10u);
    EXPECT_EQ(Em<DWORD>(&v, 8), 3u);
    EXPECT_EQ(Em<DWORD>(&v, 12), 7u);
    ASSERT_EQ(vinculos->LeVinculo(9, &v), S_OK);
    EXPECT_EQ(Em<DWORD>(&v, 4), 4294967295u);
    // 1 occurs as an Ordem but not as an Id, so the failure shows that the lookup goes by Id.
    EXPECT_EQ(vinculos->LeVinculo(1, &v), E_FAIL);
    EXPECT_EQ(vinculos->FechaItens(), S_OK);
}

// All links (slot 13) or one account's (slot 18), in the server's order; the record's fields.
TEST_F(Vinculos, TheLinkServerSelectsAllLinksOrOneAccounts)
{
    auto vinculos = Aberto<IVinculosContabeis>(CLSID_VinculosContabeis);
    EXPECT_EQ(vinculos->AbreLeitura(), S_OK);
    DWORD n = 0;
    ASSERT_EQ(vinculos->Quantidade(&n), S_OK);
    ASSERT_EQ(n, 3u);
    std::array<DWORD, 3> todos{};
    ASSERT_EQ(vinculos->LeIds(3, todos.data()), S_OK);
    EXPECT_EQ(todos, (std::array<DWORD, 3>{22, 23, 21}));
    // The account's count replaces the earlier selection without reopening: the next LeIds gives
    // 23 and 21, Ordem 2 and 3, and leaves out 22, which belongs to account 20.
    ASSERT_EQ(vinculos->QuantidadeDaConta(10, &n), S_OK);
    ASSERT_EQ(n, 2u);
    std::array<DWORD, 2> daConta{};
    ASSERT_EQ(vinculos->LeIds(2, daConta.data()), S_OK);
    EXPECT_EQ(daConta, (std::array<DWORD, 2>{23, 21}));

    RegVinculoContabil v{};
    ASSERT_EQ(vinculos->LeVinculo(21, &v), S_OK);
    EXPECT_EQ(Em<BYTE>(&v, 0), 6);
    EXPECT_EQ(Em<BYTE>(&v, 1), 3);
    // The account starts at byte 2, so the record is packed with no padding before its DWORDs.
    EXPECT_EQ(Em<DWORD>(&v, 2), 10u);
    EXPECT_EQ(TextoEm(&v, 6), "VO-10");
    EXPECT_EQ(Em<DWORD>(&v, 16), 4u);
    // Contas1 starts at 16 with four bytes an element, so element 5 is at 16 + 5 * 4 = 36. Contas2
    // follows at 40, and its element 3 is at 52.
    EXPECT_EQ(Em<DWORD>(&v, 36), 9u);
    EXPECT_EQ(Em<DWORD>(&v, 40), 5u);
    EXPECT_EQ(Em<DWORD>(&v, 52), 11u);
    EXPECT_EQ(Em<BYTE>(&v, 68), 1);
    EXPECT_EQ(Em<WORD>(&v, 70), 2);
    EXPECT_EQ(Em<BYTE>(&v, 72), 1);
    EXPECT_EQ(vinculos->LeVinculo(99, &v), E_FAIL);
    EXPECT_EQ(vinculos->Fecha(), S_OK);
}

// A link's entries in their order, at most the maximum; a code without entries gives none.
TEST_F(Vinculos, TheIntegrationServerGivesTheEntriesOfALink)
{
    auto integracao = Cria<IIntegracaoContabil>(CLSID_IntegracaoContabil);
    Bstr empresa(kEmpresa);
    EXPECT_EQ(integracao->Prepara(empresa, 1, 0), S_OK);
    ASSERT_EQ(integracao->Abre(empresa, 1, 0), S_OK);
    std::array<RegEntradaIntegracao, kMaximoEntradasIntegracao> entradas{};
    // valor starts at 9 so that the 0 expected below proves the call wrote it.
    WORD valor = 9, n = 0;
    ResumoIntegracao resumo{};
    ASSERT_EQ(integracao->LeEntradas(Bstr("VO-10"), 3, &valor, &resumo, kMaximoEntradasIntegracao, &n,
                                     entradas.data()),
              S_OK);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(valor, 0);
    EXPECT_EQ(Em<WORD>(&entradas[0], 10), 41);
    EXPECT_EQ(Em<BYTE>(&entradas[0], 17), 6);
    EXPECT_EQ(Em<BYTE>(&entradas[0], 18), 1);
    EXPECT_EQ(Em<WORD>(&entradas[1], 10), 77);

    // Without this reset the 77 of the previous read would still be in the second element, and the
    // check for 0 could not tell whether the call wrote past its maximum.
    entradas = {};
    ASSERT_EQ(integracao->LeEntradas(Bstr("VO-10"), 3, &valor, &resumo, 1, &n, entradas.data()), S_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(Em<WORD>(&entradas[1], 10), 0) << "nothing beyond the maximum";
    ASSERT_EQ(integracao->LeEntradas(Bstr("NADA"), 3, &valor, &resumo, kMaximoEntradasIntegracao, &n,
                                     entradas.data()),
              S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(integracao->Fecha(), S_OK);
}

// The parts of an asset: slot 132 counts them and makes them slot 21's selection; slot 133
// reads one.
TEST_F(Vinculos, TheAssetServerGivesTheAssetsParts)
{
    auto bens = Aberto<IBens>(CLSID_Bens);
    DWORD n = 0;
    ASSERT_EQ(bens->QuantidadeParcelas(4, &n), S_OK);
    ASSERT_EQ(n, 2u);
    std::array<DWORD, 2> ids{};
    ASSERT_EQ(bens->LeIds(2, ids.data()), S_OK);
    // Part 32 has Ordem 1 and part 31 Ordem 2; part 33 belongs to asset 5 and stays out.
    EXPECT_EQ(ids, (std::array<DWORD, 2>{32, 31}));
    RegParcelaBem parcela{};
    ASSERT_EQ(bens->LeParcela(31, &parcela), S_OK);
    EXPECT_EQ(Em<DWORD>(&parcela, 8), 6u);
    EXPECT_EQ(Em<std::int64_t>(&parcela, 12), 250000);
    EXPECT_EQ(bens->LeParcela(99, &parcela), E_FAIL);
    // An asset without parts is a success with count 0, unlike an unknown part Id, which fails.
    ASSERT_EQ(bens->QuantidadeParcelas(77, &n), S_OK);
    EXPECT_EQ(n, 0u);
}

}   // namespace
}   // namespace qk::test
