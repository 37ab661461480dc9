/*
 * Checks the product table and the library version. The table is read by number, and searched the
 * other way by code, name or alternative number. A miss looks different in each direction: reading
 * an unknown number gives empty texts and zeros, while a search gives -1.
 */
#include "framework/QKLibraryVersion.h"
#include "framework/QKProduct.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

TEST(QKProduct, RowsByNumber)
{
    // 0, 28 and -5 lie outside the rows 1 to 27. Their texts must be empty and not null, since
    // EXPECT_STREQ tells the two apart.
    struct Caso {
        int numero;
        const char* codigo;
        const char* nome;
        int outroNumero;
        int ano;
    } casos[] = {
        {1, "DF", "Quarel Empresarial", 3, 1999},
        {6, "EF", "ZT Fiscal", 6, 1999},
        {15, "CP", "ZT Patrimonial", 5, 1999},
        {17, "LL", "ZT Livros Legais", 0, 1999},
        {23, "NF", "ZT NF-e", 27, 2012},
        {27, "CE", "ZT Controle de Estoque", 31, 2013},
        {0, "", "", 0, 0},
        {28, "", "", 0, 0},
        {-5, "", "", 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_STREQ(QKGetProductCode(c.numero), c.codigo);
        EXPECT_STREQ(QKGetProductName(c.numero), c.nome);
        EXPECT_EQ(QKGetProductAltNumber(c.numero), c.outroNumero);
        EXPECT_EQ(QKGetProductYear(c.numero), c.ano);
    }
}

TEST(QKProduct, EveryRowHasAnUpperCaseCodeAndADistinctName)
{
    // Sets drop duplicates, so 27 entries after 27 rows mean that no code or name occurs twice.
    std::set<std::string> codigos, nomes;
    for (int n = 1; n <= 27; ++n) {
        SCOPED_TRACE(n);
        const std::string codigo = QKGetProductCode(n);
        // Stops here on a wrong length, because the next check reads both characters.
        ASSERT_EQ(codigo.size(), 2u);
        // isupper is undefined for negative values, which a plain char may hold; hence the casts.
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(codigo[0])) && std::isupper(static_cast<unsigned char>(codigo[1])));
        const std::string nome = QKGetProductName(n);
        EXPECT_FALSE(nome.empty());
        EXPECT_LE(nome.size(), 49u);
        codigos.insert(codigo);
        nomes.insert(nome);
        EXPECT_GE(QKGetProductYear(n), 1999);
        EXPECT_LE(QKGetProductYear(n), 2013);
    }
    EXPECT_EQ(codigos.size(), 27u);
    EXPECT_EQ(nomes.size(), 27u);
}

TEST(QKProduct, FindIgnoresCase)
{
    // Case is ignored but the whole text must match: "C", "CPX" and a name with a space at its end
    // find nothing. Each text goes through both searches, so a code is never found as a name.
    struct Caso {
        const char* texto;
        int porCodigo;
        int porNome;
    } casos[] = {
        {"cp", 15, -1},
        {"CP", 15, -1},
        {"dF", 1, -1},
        {"XX", -1, -1},
        {"C", -1, -1},
        {"CPX", -1, -1},
        {"", -1, -1},
        {"zt patrimonial", -1, 15},
        {"QUAREL EMPRESARIAL", -1, 1},
        {"ZT ORÇAMENTO", -1, 8},   // Latin-1 letters fold too
        {"ZT Patrimonial ", -1, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(QKFindProductByCode(c.texto), c.porCodigo);
        EXPECT_EQ(QKFindProductByName(c.texto), c.porNome);
    }
    EXPECT_EQ(QKFindProductByCode(nullptr), -1);
    EXPECT_EQ(QKFindProductByName(nullptr), -1);
}

TEST(QKProduct, FindByAltNumberGivesTheFirstRow)
{
    // 0 is searched like any other value: product 17 has it as its alternative number, so it is
    // found.
    struct Caso {
        int numero;
        int produto;
    } casos[] = {{0, 17}, {5, 15}, {3, 1}, {31, 27}, {1, -1}, {-1, -1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(QKFindProductByAltNumber(c.numero), c.produto);
    }
}

TEST(QKProduct, ModuleCodeOfTheReportServer)
{
    EXPECT_STREQ(CodigoModulo(kProdutoPatrimonial), "CP");
    for (int n = 1; n <= 22; ++n)
        EXPECT_STREQ(CodigoModulo(n), QKGetProductCode(n)) << n;
    // Product 23 has the code NF in the table, but the module code stops after 22.
    EXPECT_STREQ(CodigoModulo(23), "");
    EXPECT_STREQ(CodigoModulo(0), "");
}

TEST(QKLibraryVersion, NumberAndText)
{
    // The number is the major version times 100 plus the minor one: 5 * 100 + 27 = 527.
    EXPECT_EQ(QKLibraryVersion(), 527);
    EXPECT_STREQ(QKLibraryVersionText(), "5.27");
}
