// The stand-ins of the two list register servers, of the plan item server and of the movement
// list server.
#include "EmpresaTeste.h"
#include "idl/suite/IListaMovimentos.h"
#include "idl/suite/IRegistrosLista.h"
#include "platform/com/TaskMemory.h"

#include <string>
#include <vector>

namespace qk::test {
namespace {

// Fills the register tables with SQL, then reads them back through the COM interfaces and compares
// ids, counts and raw bytes with the inserted values. Aberto gives an interface ready for reading,
// while Cria gives one on which Abre has yet to be called. Callers of the register interfaces size
// their own id buffer from Quantidade before LeIds; LeItens instead hands back a block that the
// caller must free. Fields are read by byte offset, so a change in a record's layout fails here
// even when the names still compile.
class RegistrosListaSuite : public EmpresaTeste {};

// The three registers give their records in the register's order (Ordem), by id.
TEST_F(RegistrosListaSuite, TheRegistersInTheirOrderAndOneRecordById)
{
    // Ordem runs against Id: Id 9 has Ordem 1 and Id 7 has Ordem 2, so the expected list 9, 7
    // can't come from sorting by id.
    Sql("INSERT INTO RegListaGerencial (Ordem, Id, ContaGerencial, Numero2, Numero1) VALUES "
        "(2, 7, 3, -5, 1234), (1, 9, 4, 0, 1)");
    Sql("INSERT INTO RegGerencialContabil (Ordem, Id, ContaGerencial, ContaContabil) VALUES (1, 4, 2, 6)");
    Sql("INSERT INTO RegItemPlano (Ordem, Id, ContaPatrimonial, ContaContabil, Valor) VALUES "
        "(3, 1, 8, 13, 123456), (1, 2, 8, 9, 1), (2, 3, 2, 5, 2)");

    auto lista = Aberto<IListaGerencial>(CLSID_ListaGerencial);
    ASSERT_EQ(lista->Prepara(), S_OK);
    DWORD n = 0;
    ASSERT_EQ(lista->Quantidade(&n), S_OK);
    std::vector<DWORD> ids(n);
    ASSERT_EQ(lista->LeIds(n, ids.data()), S_OK);
    EXPECT_EQ(ids, (std::vector<DWORD>{9, 7}));
    RegListaGerencial registro{};
    // The argument is the Id, not the position: 7 is second in the list. Id 8 was never inserted,
    // hence the E_FAIL below.
    ASSERT_EQ(lista->LeRegistro(7, &registro), S_OK);
    EXPECT_EQ(Em<DWORD>(&registro, 4), 3u);
    // Numero2 comes before Numero1 in the record: -5 at offset 8, 1234 at offset 12.
    EXPECT_EQ(Em<LONG>(&registro, 8), -5);
    EXPECT_EQ(Em<LONG>(&registro, 12), 1234);
    EXPECT_EQ(lista->LeRegistro(8, &registro), E_FAIL);

    auto pares = Aberto<IGerencialContabil>(CLSID_GerencialContabil);
    ASSERT_EQ(pares->Quantidade(&n), S_OK);
    ASSERT_EQ(n, 1u);
    RegGerencialContabil par{};
    ASSERT_EQ(pares->LeRegistro(4, &par), S_OK);
    EXPECT_EQ(Em<DWORD>(&par, 4), 2u);
    EXPECT_EQ(Em<DWORD>(&par, 8), 6u);

    auto itens = Aberto<IItensPlano>(CLSID_ItensPlano);
    ASSERT_EQ(itens->Prepara(), S_OK);
    ASSERT_EQ(itens->Quantidade(&n), S_OK);
    ids.assign(n, 0);
    ASSERT_EQ(itens->LeIds(n, ids.data()), S_OK);
    EXPECT_EQ(ids, (std::vector<DWORD>{2, 3, 1}));
    RegItemPlano item{};
    ASSERT_EQ(itens->LeItem(1, &item), S_OK);
    EXPECT_EQ(Em<DWORD>(&item, 4), 8u);
    EXPECT_EQ(Em<DWORD>(&item, 8), 13u);
    // The 64-bit value directly follows the account at offset 8, so it starts at 12, which is not
    // a multiple of 8; default alignment would move it.
    EXPECT_EQ(Em<std::int64_t>(&item, 12), 123456);
    EXPECT_EQ(itens->Fecha(), S_OK);
}

// Before an open nothing is read.
TEST_F(RegistrosListaSuite, NothingBeforeTheOpen)
{
    auto lista = Cria<IListaGerencial>(CLSID_ListaGerencial);
    DWORD n = 0;
    // Any negative HRESULT passes, so the exact failure code is left open.
    EXPECT_LT(lista->Quantidade(&n), 0);
    auto movimentos = Cria<IListaMovimentos>(CLSID_ListaMovimentos);
    ItemMovimento* itens = nullptr;
    EXPECT_LT(movimentos->LeItens(0, 0xFFFF, 0, nullptr, &n, &itens), 0);
    EXPECT_EQ(itens, nullptr);
}

class ListaMovimentosSuite : public EmpresaTeste {
protected:
    ListaMovimentosSuite()
    {
        // Location 5 listed before location 3 in the table; in location 3 the register's order.
        Sql("INSERT INTO ItemMovimento (Ordem, Id, Local, Grupo, CodBem, Dia, Hora, Numero, Letra, DiaRetorno, "
            "Texto1, Texto2) VALUES "
            "(1, 1, 5, 2, '000001', 100, 3661, -7, 'S', 110, 'abcd', 'efghij'), "
            "(2, 2, 3, 9, '000002', 200, 0, 0, 'N', 0, '', ''), "
            "(1, 3, 3, 4, '000003', 300, 0, 0, 'N', 0, '', ''), "
            "(3, 4, 3, 4, '000004', 400, 0, 0, 'N', 0, '', '')");
        movimentos_ = Cria<IListaMovimentos>(CLSID_ListaMovimentos);
        EXPECT_EQ(movimentos_->Abre(kEmpresa, 1, 0), S_OK);
    }

    std::vector<DWORD> Ids(WORD primeiro, WORD ultimo, std::vector<DWORD> locais = {})
    {
        // Starts at 99 so that a count of zero can only come from the call writing it.
        DWORD n = 99;
        ItemMovimento* itens = nullptr;
        EXPECT_EQ(movimentos_->LeItens(primeiro, ultimo, static_cast<DWORD>(locais.size()), locais.data(), &n, &itens),
                  S_OK);
        std::vector<DWORD> ids;
        for (DWORD i = 0; i < n; ++i)
            ids.push_back(itens[i].Id);
        if (n == 0) {
            EXPECT_EQ(itens, nullptr);
        }
        // The ids are already copied out of the block; for an empty result the pointer is null,
        // which CoTaskMemFree accepts.
        CoTaskMemFree(itens);
        return ids;
    }

    com::ComPtr<IListaMovimentos> movimentos_;
};

// Grouped by location in ascending ids; within one, the register's order.
TEST_F(ListaMovimentosSuite, GroupedByLocationInTheRegistersOrder)
{
    // Location 3 gives Ids 3, 2, 4 for Ordem 1, 2, 3, then location 5 gives Id 1. Their days are
    // 300, 200, 400, so the order is not by date.
    EXPECT_EQ(Ids(0, 0xFFFF), (std::vector<DWORD>{3, 2, 4, 1}));
}

TEST_F(ListaMovimentosSuite, ThePeriodAndTheChosenLocations)
{
    // Both ends of the period count: days 200 and 300 are in, 100 and 400 out.
    EXPECT_EQ(Ids(200, 300), (std::vector<DWORD>{3, 2}));
    EXPECT_EQ(Ids(0, 0xFFFF, {5}), (std::vector<DWORD>{1}));
    EXPECT_EQ(Ids(0, 0xFFFF, {7}), std::vector<DWORD>{});
}

TEST_F(ListaMovimentosSuite, TheItemsFieldsAtTheirOffsets)
{
    DWORD n = 0;
    ItemMovimento* itens = nullptr;
    const DWORD local = 5;
    ASSERT_EQ(movimentos_->LeItens(0, 0xFFFF, 1, &local, &n, &itens), S_OK);
    ASSERT_EQ(n, 1u);
    const ItemMovimento& item = itens[0];
    EXPECT_EQ(Em<DWORD>(&item, 4), 5u);
    EXPECT_EQ(Em<DWORD>(&item, 8), 2u);
    EXPECT_EQ(TextoEm(&item, 12, 24), "000001");
    EXPECT_EQ(Em<WORD>(&item, 72), 100);
    EXPECT_EQ(Em<WORD>(&item, 74), 3661);
    EXPECT_EQ(Em<LONG>(&item, 76), -7);
    EXPECT_EQ(Em<char>(&item, 80), 'S');
    EXPECT_EQ(Em<WORD>(&item, 82), 110);
    EXPECT_EQ(TextoEm(&item, 96, 5), "abcd");
    // Texto1 takes 5 bytes from 96, so Texto2 begins at 101; each sample text fills its field but
    // for the terminator.
    EXPECT_EQ(TextoEm(&item, 101, 7), "efghij");
    // item refers into this block, so it is freed only after the last field is read.
    CoTaskMemFree(itens);
}

}   // namespace
}   // namespace qk::test
