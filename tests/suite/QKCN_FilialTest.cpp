// The company/branch component and the branch access server over a small company.
#include "EmpresaTeste.h"

#include "idl/suite/IAcessoFiliais.h"
#include "idl/suite/IQKCN_Filial.h"

#include <array>
#include <vector>

namespace qk::test {
namespace {

// Checks the branch component and the branch access server over a company of three branches,
// seeded so that some lack optional rows. The first group reads lists, records and texts,
// comparing bytes at fixed offsets and guarding the end of the caller's buffers. The second group
// stores and reads which branches a user may see, with a flag array indexed by branch. A user with
// nothing stored gets all branches, while a stored empty choice gives none.
class Filiais : public EmpresaTeste {
protected:
    Filiais()
    {
        // Key and code agree for branches 1 and 2 but not for the third, with key 3 and code 30.
        // That row shows which of the two numbers an answer carries.
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES "
            "(1, 1, 'Matriz São Paulo'), (2, 2, 'Filial Campinas'), (3, 30, 'Filial Santos')");
        // Branch 2 gets no company row and branch 3 an empty TextoFilial. These are the two gaps
        // that make the text lookup fall back to the branch name.
        Sql("INSERT INTO RegEmpresa (Filial, Var885, CodigoFilial, TextoFilial, Var870, Var871, MesIntegracao) "
            "VALUES (1, 77, 1, 'Matriz - Av. Paulista', 'Indústrias Demo', 'DEMO', 2100), "
            "(3, 0, 30, '', 'Indústrias Demo', 'DEMO', 0)");
        Sql("INSERT INTO RegSelecaoEmpresa (ArquivoPropriedades) VALUES (1)");
        Sql("INSERT INTO DadosComplementaresFilial (Filial, Var863) VALUES (1, 'Inscrição 123.456')");
    }
};

TEST_F(Filiais, CountsAndListsTheBranchesInKeyOrderWithinTheCallersArray)
{
    auto filial = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    WORD n = 0;
    ASSERT_EQ(filial->QuantidadeFiliais(&n), S_OK);
    EXPECT_EQ(n, 3);

    std::array<RegFilial, 3> todas{};
    ASSERT_EQ(filial->LeFiliais(3, todas.data()), S_OK);
    EXPECT_EQ(Em<WORD>(&todas[0], 0), 1);
    EXPECT_EQ(TextoEm(&todas[0], 2), "Matriz São Paulo");
    // The record starts with the code, not the key: the third branch gives 30.
    EXPECT_EQ(Em<WORD>(&todas[2], 0), 30);
    EXPECT_EQ(TextoEm(&todas[2], 2), "Filial Santos");

    // Asked for fewer than there are: the first ones, and not one byte more.
    std::vector<std::uint8_t> buffer(2 * sizeof(RegFilial), 0xEE);
    // The buffer has room for two records but one is requested, so the first byte of the second
    // must keep its filling. The count passed in is the limit, not the number of branches that
    // exist.
    ASSERT_EQ(filial->LeFiliais(1, reinterpret_cast<RegFilial*>(buffer.data())), S_OK);
    EXPECT_EQ(TextoEm(buffer.data(), 2), "Matriz São Paulo");
    EXPECT_EQ(buffer[sizeof(RegFilial)], 0xEE);
}

TEST_F(Filiais, CompanyRecordOfABranchAndItsFieldsAtTheirOffsets)
{
    auto filial = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    RegEmpresa empresa{};
    ASSERT_EQ(filial->LeEmpresa(1, &empresa, 1), S_OK);
    EXPECT_EQ(Em<LONG>(&empresa, 0), 77);
    EXPECT_EQ(Em<WORD>(&empresa, 4), 1);
    EXPECT_EQ(TextoEm(&empresa, 372), "Matriz - Av. Paulista");
    EXPECT_EQ(TextoEm(&empresa, 442), "Indústrias Demo");
    EXPECT_EQ(TextoEm(&empresa, 462), "DEMO");
    EXPECT_EQ(Em<WORD>(&empresa, 3728), 2100);

    // Branch 2 exists without a company row and branch 9 does not exist at all. Both give E_FAIL,
    // so the result cannot tell a caller which case it met.
    EXPECT_EQ(filial->LeEmpresa(2, &empresa, 1), E_FAIL) << "branch without a company record";
    EXPECT_EQ(filial->LeEmpresa(9, &empresa, 1), E_FAIL);
}

TEST_F(Filiais, BranchTextForms)
{
    struct Caso {
        WORD filial;
        LONG forma;
        const char* texto;
    };
    const Caso casos[] = {
        {1, 1, "Matriz São Paulo"},       // form 1: the name
        {1, 0, "Matriz - Av. Paulista"},  // form 0: the second text
        {3, 0, "Filial Santos"},          // form 0 with an empty second text: the name
        {2, 0, "Filial Campinas"},        // form 0 without a company record: the name
    };
    auto filial = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        Bstr texto;
        ASSERT_EQ(filial->LeTextoFilial(caso.filial, &texto, caso.forma), S_OK);
        EXPECT_EQ(texto.ToLatin1(), caso.texto);
    }
    // A new string is needed here, since the one in the loop belongs to each round. It must still
    // be null after the failed call.
    Bstr texto;
    EXPECT_EQ(filial->LeTextoFilial(7, &texto, 1), E_FAIL);
    EXPECT_EQ(texto.get(), nullptr);
}

TEST_F(Filiais, SelectionAreaComplementaryDataAndOption)
{
    auto filial = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    // 20 bytes are offered and 15 are expected to be written: byte 0 is cleared, byte 14 receives
    // the stored flag and byte 15 stays as filled.
    std::array<std::uint8_t, 20> area{};
    area.fill(0xEE);
    ASSERT_EQ(filial->SelecionaEmpresa(reinterpret_cast<RegSelecaoEmpresa*>(area.data())), S_OK);
    EXPECT_EQ(area[14], 1);
    EXPECT_EQ(area[0], 0);
    EXPECT_EQ(area[15], 0xEE) << "15 bytes written, never more";

    DadosComplementaresFilial dados{};
    ASSERT_EQ(filial->LeDadosComplementares(1, &dados), S_OK);
    EXPECT_EQ(TextoEm(&dados, 0), "Inscrição 123.456");
    EXPECT_EQ(filial->LeDadosComplementares(2, &dados), E_FAIL);

    Bstr texto;
    EXPECT_EQ(filial->Opcao(1, &texto), S_OK);
    EXPECT_EQ(filial->LeRelacionamentoGerencial(100, nullptr), E_POINTER);
}

TEST_F(Filiais, ACompanyWithoutSelectionRowKeepsNoPropertiesFile)
{
    Sql("DELETE FROM RegSelecaoEmpresa");
    auto filial = Aberto<IQKCN_Filial>(CLSID_QKCN_Filial);
    RegSelecaoEmpresa area{};
    // Starts from a non-zero value, so the zero checked below has to be written by the call and
    // cannot be left over from initialisation.
    area.ArquivoPropriedades = 9;
    ASSERT_EQ(filial->SelecionaEmpresa(&area), S_OK);
    EXPECT_EQ(area.ArquivoPropriedades, 0);
}

// ---- Branch access -------------------------------------------------------------------------

com::ComPtr<IAcessoFiliais> AbreAcesso(const com::ComPtr<IAcessoFiliais>& acesso, const char* empresa)
{
    BlocoAberturaFiliais bloco{};
    // strncpy pads a short name with zeros but adds no terminator to one of 24 characters or more.
    std::strncpy(bloco.Empresa, empresa, 24);
    // Every access test opens as user 5, yet later calls pass 7, 8 or 3. The user given to the
    // read or write call decides whose choice is used, not the one in this block.
    bloco.Usuario = 5;
    EXPECT_EQ(acesso->Abre(bloco), S_OK);
    return acesso;
}

TEST_F(Filiais, AUserWithoutAChoiceSeesEveryBranch)
{
    auto acesso = AbreAcesso(Cria<IAcessoFiliais>(CLSID_AcessoFiliais), kEmpresa);
    DEF_FILIAIS_ATIVAS ativas{};
    ASSERT_EQ(acesso->LeFiliaisAtivas(5, &ativas), S_OK);
    EXPECT_EQ(ativas.iFilialUnica, 1);
    // Collects the indexes of all set flags among the 1000, so an extra flag fails the test as
    // much as a missing one. The array is indexed by key: Santos appears as 3, not as its code 30.
    std::vector<int> vistas;
    for (int i = 0; i < 1000; ++i)
        if (ativas.FiliaisAtivas[i] != 0)
            vistas.push_back(i);
    EXPECT_EQ(vistas, (std::vector<int>{1, 2, 3}));
}

TEST_F(Filiais, AChoiceWrittenPersistsAndIsSeenByOtherInstances)
{
    auto acesso = AbreAcesso(Cria<IAcessoFiliais>(CLSID_AcessoFiliais), kEmpresa);
    DEF_FILIAIS_ATIVAS escolha{};
    escolha.iFilialUnica = 2;
    escolha.FiliaisAtivas[2] = 1;
    // 999 is the last index of the array, and no branch has that key. It must come back too, which
    // shows that the choice is stored as given and not reduced to existing branches.
    escolha.FiliaisAtivas[999] = 1;
    ASSERT_EQ(acesso->GravaFiliaisAtivas(7, &escolha), S_OK);

    auto outro = AbreAcesso(Cria<IAcessoFiliais>(CLSID_AcessoFiliais), kEmpresa);
    DEF_FILIAIS_ATIVAS lida{};
    ASSERT_EQ(outro->LeFiliaisAtivas(7, &lida), S_OK);
    // Compares the whole structure byte by byte. Both sides start zeroed, so any flag changed on
    // the way makes them differ.
    EXPECT_EQ(std::memcmp(&lida, &escolha, sizeof lida), 0);

    // Another user keeps the default.
    ASSERT_EQ(outro->LeFiliaisAtivas(8, &lida), S_OK);
    // Branch 1 is not in the choice of user 7, so finding it set shows that the choice did not
    // leak to user 8.
    EXPECT_EQ(lida.FiliaisAtivas[1], 1);
}

TEST_F(Filiais, AUserWhoMaySeeNoBranchGetsNoFlag)
{
    DEF_FILIAIS_ATIVAS nenhuma{};
    auto acesso = AbreAcesso(Cria<IAcessoFiliais>(CLSID_AcessoFiliais), kEmpresa);
    // Writing an all-zero choice still stores one. Were it treated as no choice, the read below
    // would return all three branches.
    ASSERT_EQ(acesso->GravaFiliaisAtivas(3, &nenhuma), S_OK);
    DEF_FILIAIS_ATIVAS lida{};
    // Set beforehand so that the read has to clear it; a server that merely added flags would
    // leave it standing.
    lida.FiliaisAtivas[1] = 1;
    ASSERT_EQ(acesso->LeFiliaisAtivas(3, &lida), S_OK);
    EXPECT_EQ(std::memcmp(&lida, &nenhuma, sizeof lida), 0);
}

}   // namespace
}   // namespace qk::test
