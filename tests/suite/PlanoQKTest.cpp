// The Plano QK server (charts 'C' and 'G') and the Plano Patrimonial server.
#include "EmpresaTeste.h"

#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"

#include <array>
#include <vector>

namespace qk::test {
namespace {

// Runs the chart server and the asset chart server against a small company seeded by the
// constructor before each test. A chart test opens an instance through AbrePlano with a letter,
// and that letter decides which rows of the shared account table it sees. Records are mostly
// checked at raw byte offsets rather than by member, so a shifted layout fails along with a wrong
// value. Tests that write read the account back afterwards, in one case through a second instance,
// to show it was stored.
class Planos : public EmpresaTeste {
protected:
    Planos()
    {
        // Ids 1 and 2 exist in both charts and id 3 in 'G' alone, so a lookup that ignored the
        // letter would return a wrong row. In 'G', id 2 is 01.002 and id 3 is 01.001: id order and
        // classification order differ on purpose, and the list test depends on that.
        Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, IdParceiro, Classificacao, Codigo, Descricao, Tipo, "
            "ChaveCurta, Indicadores) VALUES "
            "('C', 1, 0, 0, '1.2.3', '123', 'IMOBILIZADO', 'T', 'IMOB', 'NNNNNNNNNNN'), "
            "('C', 2, 1, 77, '1.2.3.01', '12301', 'Terrenos', 'A', 'TERR', 'SSNNNNNNNNN'), "
            "('G', 1, 0, 0, '01', '01', 'ADMINISTRATIVO', 'T', '', ''), "
            "('G', 2, 1, 0, '01.002', '01002', 'Financeiro', 'A', '', ''), "
            "('G', 3, 1, 0, '01.001', '01001', 'Diretoria', 'A', '', '')");
        Sql("INSERT INTO RegContaParalela (Plano, IdConta, Descricao1, Descricao2) VALUES "
            "('C', 2, 'Land', 'Terrenos e glebas')");
        // Account 5 goes in before 3, so ascending ids in the answer cannot come from insertion
        // order. Atributos 2147483650 is 0x80000002, too large for a signed 32-bit value, and
        // shows that the top bit survives the database.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil, Taxa1, Taxa2, Taxa3, Var1609) "
            "VALUES (5, 2147483650, 2, 4.0, 6.0, 8.0, 1.5), (3, 1, 2, 10.0, 15.0, 20.0, 0)");
    }

    // A refused open is recorded as a failure but does not stop the test, and the instance is
    // returned anyway. Use it with letters that must be accepted; the refusal test builds its own
    // block.
    com::ComPtr<IPlanoQK> AbrePlano(char letra, const char* empresa = kEmpresa)
    {
        auto plano = Cria<IPlanoQK>(CLSID_PlanoQK);
        BlocoAberturaPlano bloco{};
        // Copies at most 24 bytes and no terminator. A shorter name still ends in zero because the
        // block was zeroed; a 24-character one does not.
        std::memcpy(bloco.Empresa, empresa, std::min<std::size_t>(std::strlen(empresa), 24));
        bloco.Campo24 = 1;
        bloco.Campo26 = 0xFFFFFFFF;
        bloco.Plano = letra;
        bloco.Campo31 = 0x5A;   // left unset by one caller
        EXPECT_EQ(plano->Abre(bloco), S_OK);
        return plano;
    }
};

TEST_F(Planos, EachInstanceReadsTheChartOfItsLetter)
{
    // Both instances stay open while the reads alternate. If the letter were kept in state shared
    // between instances, the second open would change what the first one reads.
    auto contabil = AbrePlano('C');
    auto gerencial = AbrePlano('G');
    RegContaPlano conta{};
    ASSERT_EQ(contabil->LeConta(2, &conta), S_OK);
    EXPECT_EQ(Em<DWORD>(&conta, 0), 2u);
    EXPECT_EQ(Em<DWORD>(&conta, 4), 1u);
    EXPECT_EQ(Em<DWORD>(&conta, 8), 77u);
    EXPECT_EQ(TextoEm(&conta, 14), "1.2.3.01");
    EXPECT_EQ(TextoEm(&conta, 46), "12301");
    EXPECT_EQ(TextoEm(&conta, 58), "Terrenos");
    EXPECT_EQ(Em<char>(&conta, 110), 'A');
    EXPECT_EQ(TextoEm(&conta, 132), "TERR");
    // Read with an explicit length of 11, so the check does not depend on a terminator after the
    // flags.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&conta) + 164, 11), "SSNNNNNNNNN");

    ASSERT_EQ(gerencial->LeConta(2, &conta), S_OK);
    EXPECT_EQ(TextoEm(&conta, 58), "Financeiro");
    EXPECT_EQ(contabil->LeConta(3, &conta), E_FAIL) << "account 3 is only in chart 'G'";

    DWORD n = 0;
    ASSERT_EQ(gerencial->QuantidadeContas(&n), S_OK);
    EXPECT_EQ(n, 3u);
    ASSERT_EQ(contabil->QuantidadeContas(&n), S_OK);
    EXPECT_EQ(n, 2u);
}

TEST_F(Planos, IdsAreReadInTheirLow24Bits)
{
    auto contabil = AbrePlano('C');
    RegContaPlano conta{};
    // 0x7F000002 masked with 0x00FFFFFF leaves 2, so the high byte must not take part in the
    // lookup. The parallel account below follows the same rule with 0x01000002.
    ASSERT_EQ(contabil->LeConta(0x7F000002, &conta), S_OK);
    EXPECT_EQ(Em<DWORD>(&conta, 0), 2u);
    RegContaParalela paralela{};
    ASSERT_EQ(contabil->LeContaParalela(0x01000002, &paralela), S_OK);
    EXPECT_EQ(TextoEm(&paralela, 0), "Land");
    EXPECT_EQ(TextoEm(&paralela, 50), "Terrenos e glebas");
    // Account 1 exists in chart 'C' but has no parallel row, which counts as a failure rather than
    // an empty record.
    EXPECT_EQ(contabil->LeContaParalela(1, &paralela), E_FAIL);
}

TEST_F(Planos, ACompanyOf24CharactersArrivesWithoutTerminator)
{
    const std::string longa = "EMPRESA COM VINTE E QUAT";   // 24 characters
    ASSERT_EQ(longa.size(), 24u);
    // Registers the long name with the test's own folder, so opening it reaches the seeded data
    // and the count is again 3. A server that searched for a terminator would read beyond the name
    // and look for another company.
    GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\" + longa, "CP", Pasta().string());
    auto plano = AbrePlano('G', longa.c_str());
    DWORD n = 0;
    EXPECT_EQ(plano->QuantidadeContas(&n), S_OK);
    EXPECT_EQ(n, 3u);
}

TEST_F(Planos, OpenBlockWithoutAChartLetterIsRefused)
{
    auto plano = Cria<IPlanoQK>(CLSID_PlanoQK);
    BlocoAberturaPlano bloco{};
    std::strcpy(bloco.Empresa, kEmpresa);
    bloco.Plano = 'X';
    EXPECT_EQ(plano->Abre(bloco), E_INVALIDARG);
    // The same instance is opened again after the refusal: a failed open leaves it usable, and a
    // lowercase letter is accepted.
    bloco.Plano = 'g';
    EXPECT_EQ(plano->Abre(bloco), S_OK);
    EXPECT_EQ(plano->Prepara(0, 0), S_OK);
    EXPECT_EQ(plano->Inicia(), S_OK);
}

TEST_F(Planos, ClassificationLookupFindsOrCreatesAnAnalyticAccountAfterTheLastId)
{
    auto gerencial = AbrePlano('G');
    DWORD id = 0;
    // An existing classification returns its id and adds nothing. The id 4 handed out further down
    // confirms it, since a stray row here would have taken that number.
    ASSERT_EQ(gerencial->BuscaOuCriaConta(Bstr("01.001"), &id), S_OK);
    EXPECT_EQ(id, 3u);
    ASSERT_EQ(gerencial->BuscaConta(Bstr("01"), &id), S_OK);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(gerencial->BuscaConta(Bstr("01.003"), &id), E_FAIL);

    ASSERT_EQ(gerencial->BuscaOuCriaConta(Bstr("01.003"), &id), S_OK);
    EXPECT_EQ(id, 4u) << "managerial accounts stay numbered 1..n";
    auto outra = AbrePlano('G');
    RegContaPlano conta{};
    ASSERT_EQ(outra->LeConta(4, &conta), S_OK) << "the new account persists";
    EXPECT_EQ(TextoEm(&conta, 14), "01.003");
    EXPECT_EQ(conta.Tipo, 'A');
}

TEST_F(Planos, AnalyticListInClassificationOrder)
{
    auto gerencial = AbrePlano('G');
    DWORD n = 0;
    // Counts first, then reads with that count. Title account 1 is left out, so the answer is 2 of
    // the 3 accounts.
    ASSERT_EQ(gerencial->QuantidadeLista(Bstr("X"), 0, &n), S_OK);
    ASSERT_EQ(n, 2u);
    std::array<ItemListaPlano, 3> itens{};
    // Marks the element past the requested count; it must still hold this value after the read.
    itens[2].IdConta = 0xDEAD;
    ASSERT_EQ(gerencial->LeLista(n, itens.data()), S_OK);
    EXPECT_EQ(Em<DWORD>(&itens[0], 0), 3u);   // 01.001 Diretoria
    EXPECT_EQ(Em<DWORD>(&itens[1], 0), 2u);   // 01.002 Financeiro
    EXPECT_EQ(itens[2].IdConta, 0xDEADu);
}

TEST_F(Planos, AccountByShortKeyOrClassification)
{
    auto contabil = AbrePlano('C');
    DWORD id = 0;
    RegContaPlano conta{};
    ASSERT_EQ(contabil->LeContaPorChave(Bstr("TERR"), &id, &conta), S_OK);
    EXPECT_EQ(id, 2u);
    // "1.2.3" is no account's short key, so this match comes from the classification.
    ASSERT_EQ(contabil->LeContaPorChave(Bstr("1.2.3"), &id, &conta), S_OK);
    EXPECT_EQ(id, 1u);
    // S_FALSE passes the SUCCEEDED macro, so a caller has to compare with S_OK to know that an
    // account was found.
    EXPECT_EQ(contabil->LeContaPorChave(Bstr("NADA"), &id, &conta), S_FALSE) << "a positive answer: not found";
}

TEST_F(Planos, ThePartyClientCreatesAndWritesAccounts)
{
    auto contabil = AbrePlano('C');
    DWORD id = 0;
    EXPECT_EQ(contabil->CriaConta(Bstr("1.2.3.9"), &id), E_FAIL) << "the parent 1.2.3 is a title account";
    EXPECT_EQ(contabil->CriaConta(Bstr("1.9"), &id), E_FAIL) << "no parent";
    ASSERT_EQ(contabil->CriaConta(Bstr("1.2.3.01.5"), &id), S_OK);
    EXPECT_EQ(id, 3u);
    RegContaPlano conta{};
    ASSERT_EQ(contabil->LeConta(3, &conta), S_OK);
    EXPECT_EQ(conta.Tipo, 'S');
    EXPECT_EQ(Em<DWORD>(&conta, 4), 2u) << "under its parent";

    // 16 bytes are the 15 characters plus the terminator. The flags below are copied as exactly 11
    // bytes, without one.
    std::memcpy(conta.Descricao, "Fornecedor Novo", 16);
    conta.IdParceiro = 44;
    std::memcpy(conta.Indicadores, "NNNSNNNSNNN", 11);
    // GravaConta takes a raw block, and the account to write is identified by the id inside it.
    // That is why the record is read first, changed and copied whole: parent and classification
    // travel back with the edited members.
    std::array<BYTE, 204> bloco{};
    std::memcpy(bloco.data(), &conta, bloco.size());
    ASSERT_EQ(contabil->GravaConta(bloco.data()), S_OK);
    RegContaPlano lida{};
    ASSERT_EQ(contabil->LeConta(3, &lida), S_OK);
    EXPECT_EQ(TextoEm(&lida, 58), "Fornecedor Novo");
    EXPECT_EQ(Em<DWORD>(&lida, 8), 44u);
    EXPECT_EQ(std::string(lida.Indicadores, 11), "NNNSNNNSNNN");
    EXPECT_EQ(TextoEm(&lida, 14), "1.2.3.01.5");

    bloco.fill(0);
    EXPECT_EQ(contabil->GravaConta(bloco.data()), E_INVALIDARG) << "an account block without id";
}

TEST_F(Planos, AssetChartCountIdsAndRecords)
{
    auto patrimonial = Aberto<IPlanoPatrimonial>(CLSID_PlanoPatrimonial);
    EXPECT_EQ(patrimonial->AbreLeitura(), S_OK);
    DWORD n = 0;
    ASSERT_EQ(patrimonial->Quantidade(&n), S_OK);
    ASSERT_EQ(n, 2u);
    std::array<DWORD, 2> ids{};
    ASSERT_EQ(patrimonial->LeIds(n, ids.data()), S_OK);
    EXPECT_EQ(ids, (std::array<DWORD, 2>{3, 5}));

    RegContaPatrimonial conta{};
    ASSERT_EQ(patrimonial->LeConta(5, &conta), S_OK);
    EXPECT_EQ(Em<DWORD>(&conta, 0), 0x80000002u);
    EXPECT_EQ(Em<DWORD>(&conta, 4), 2u);
    // Offsets 22, 34, 38 and 58 are not multiples of four, so these floats lie unaligned in a
    // packed record. Padding added to the structure would break these checks.
    EXPECT_EQ(Em<float>(&conta, 22), 4.0f);
    EXPECT_EQ(Em<float>(&conta, 34), 6.0f);
    EXPECT_EQ(Em<float>(&conta, 38), 8.0f);
    EXPECT_EQ(Em<float>(&conta, 58), 1.5f);
    EXPECT_EQ(patrimonial->FechaLeitura(), S_OK);
    EXPECT_EQ(patrimonial->LeConta(4, &conta), E_FAIL);
}

}   // namespace
}   // namespace qk::test
