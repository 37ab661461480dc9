// The inventory reconciliations by account (report 24) and by plant or location (25, 26),
// through whole requests over a company of the tests.
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/reports/plantas/LinhaInventario.h"
#include "ZTCPGeradorS/reports/plantas/MAInventarioGer.h"
#include "ZTCPGeradorS/reports/plantas/MAInventarioPlanta.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"
#include "idl/suite/IArquivoInventario.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/IServidorPropriedades.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"

namespace qk::test {
namespace {

// Month numbers and days of the tests: values of March 2024.
constexpr WORD kMarco2024Inventario = 12 * (2024 - 1848) + 3;

// Months count from 1848 in twelves, so January 2024 is 12 * 176 + 1 = 2113 and March 2024 is
// 2115. The packed day comes back as decimal text because the callers paste it straight into SQL.
std::string DiaInventario(int dia, int mes, int ano)
{
    return std::to_string(MaParaDma(dia, static_cast<WORD>(12 * (ano - 1848) + mes)));
}

// Fixture with one small company and one inventory file, "INV". The constructor fills the tables,
// a test adds its own collected records with Coletados, and Linhas or Conta runs a whole request
// and returns the printed lines. Expected values in the tests depend on these rows, so a changed
// asset or account shows up in several tests at once.
class Inventario : public RequisicaoTeste {
protected:
    Inventario()
    {
        // The assets' Filial column holds a position in the branch table, not a branch number:
        // asset 1 has position 2 and its line prints 42.
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 42, 'Filial')");
        // The ids run against the classifications on purpose: G2 has id 2 but sorts as 01.002,
        // after G1 with id 3 and 01.001. An order by id would therefore fail the tests by account.
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('G', 1, '01', '01', 'ADM', 'T'), ('G', 2, '01.002', 'G2', 'Dois', 'A'), "
            "('G', 3, '01.001', 'G1', 'Um', 'A'), ('G', 4, '01.003', 'G3', 'Tres', 'A'), "
            "('G', 5, '01.004', 'G4', 'Quatro', 'A'), ('G', 6, '01.005', 'G5', 'Cinco', 'A'), "
            "('C', 10, '1.1', 'C10', 'Caixa', 'A'), ('C', 11, '1.2', 'C11', 'Bens', 'A')");
        // Account 1 is a debit account, 2 a credit one.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES "
            "(1, 2147483648, 10), (2, 1073741824, 11)");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, Descricao) VALUES (101, '0101', 'Moveis')");
        // History 1 is the only one. Asset 6 refers to history 0 and so reads none, which the
        // failure test counts on.
        Sql("INSERT INTO RegHistorico (Codigo, Texto, TextoCurto) VALUES (1, 'Compra *', 'COMP')");
        // Money is stored times 10000: 10000000 prints as 1.000. The sum of a line is value 0 plus
        // value 2 minus value 3, so asset 1 gives 1.000 + 200 - 50 = 1.150.
        const std::string colunas =
            "INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Adicao, Especie, ContaPatrimonial, "
            "ContaPatrimonialInclusao, ContaGerencial, ContaGerencialInclusao, DataAquisicao, DataBaixa, "
            "IdPrincipal, Filial, SegundaFilial, Planta, Local, Historico, Complemento, ValoresProprios_0, "
            "ValoresProprios_2, ValoresProprios_3) VALUES ";
        // Acquired in month 2113 and calculated for month 2115, these assets show 2 months.
        const std::string jan = DiaInventario(15, 1, 2024);
        // Each asset carries one special case: 2 is written off in February, before the
        // calculation month; 3 has asset 1 as its principal; 4 is a credit asset on a debit
        // account and prints negated; 5 is acquired after the calculation month. Assets 6, 7 and 8
        // share the code A6 with additions 0, 1 and 2, and 8 lies in another location. Type 256
        // gives 9 and 10 the value base AD.
        Sql(colunas + "(1, 'A1', 0, 0, 0, 101, 1, 1, 3, 3, " + jan + ", 0, 0, 2, 7, 1, 1, 1, 'NF 1', 10000000, 2000000, 500000), "
            "(2, 'A2', 0, 0, 0, 101, 1, 1, 3, 3, " + jan + ", " + DiaInventario(1, 2, 2024) + ", 0, 1, 1, 1, 1, 1, '', 0, 0, 0), "
            "(3, 'A3', 0, 0, 0, 101, 1, 1, 3, 3, " + jan + ", 0, 1, 1, 1, 1, 1, 1, '', 30000, 0, 0), "
            "(4, 'A4', 1073741824, 0, 0, 101, 1, 1, 3, 3, " + jan + ", 0, 0, 1, 1, 1, 1, 1, '', 40000, 0, 0), "
            "(5, 'A5', 0, 0, 0, 101, 1, 1, 3, 3, " + DiaInventario(2, 5, 2024) + ", 0, 0, 0, 0, 2, 2, 1, '', 50000, 0, 0), "
            "(6, 'A6', 0, 0, 0, 101, 1, 1, 3, 3, " + jan + ", 0, 0, 1, 1, 1, 1, 0, '', 60000, 0, 0), "
            "(7, 'A6', 0, 0, 1, 101, 2, 2, 4, 4, " + jan + ", 0, 0, 1, 1, 1, 1, 1, '', 70000, 0, 0), "
            "(8, 'A6', 0, 0, 2, 101, 1, 1, 3, 3, " + jan + ", 0, 0, 1, 1, 1, 2, 1, '', 80000, 0, 0), "
            "(9, 'A9', 0, 256, 0, 101, 1, 1, 3, 3, " + jan + ", 0, 0, 1, 1, 1, 1, 1, '', 90000, 0, 0), "
            "(10, 'A9', 0, 256, 1, 101, 1, 1, 3, 3, " + jan + ", 0, 0, 1, 1, 1, 1, 1, '', 100000, 0, 0)");
        // The calculated values differ from the assets' own, 111 against 1.000 for asset 1, so a
        // line that took them by mistake would not match the expected text.
        for (int id : {1, 3, 6, 7, 8})
            Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070) VALUES (" + std::to_string(id) + ", " +
                std::to_string(kMarco2024Inventario) + ", " + std::to_string(id * 1110000) + ")");
        // P7 is inserted before P3, so the order of insertion differs from the order of
        // classification. Number, code and own code are different texts for each plant, which lets
        // a test tell which of them served as the key.
        Sql("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, CodigoProprio, Descricao, IdRequerente, Id) VALUES "
            "(0, 7, 'P7', 'SP', 'Unidade SP', 1, 7), (0, 3, 'P3', 'RJ', 'Unidade RJ', 2, 3), "
            "(1, 1, 'L1', 'REC', 'Recepção', 1, 1), (1, 2, 'L2', 'OFI', 'Oficina', 2, 2)");
        Sql("INSERT INTO RegRequerente (IdRequerente, Var1353) VALUES (1, 'Ana'), (2, 'Bruno')");
        // The columns are key, record id, status, asset id and text. Asset id 0 stands for a tag
        // without an asset, and status 7 has no text. The twelve letters of the first record print
        // as nine.
        Coletados("('G1', 1, 0, 1, 'ABCDEFGHIJKL'), ('G1', 2, 4, 3, 'x'), ('G1', 3, 7, 4, 'y'), "
                  "('G1', 4, 1, 0, 'PT-9'), ('G2', 5, 0, 2, 'baixado'), ('G3', 6, 3, 5, 'z'), "
                  "('G4', 7, 2, 1, 'w')");
        // This name must equal the one Coletados writes, or the report finds no records.
        CopyFixedText(filtro_.ArqInventario, "INV");
        filtro_.DT_CALCULO = kMarco2024Inventario;
        // Key kind 2 files records under the own code, which is why the tests by plant and
        // location use keys such as 'SP' and 'REC'. A test that needs another kind calls TipoChave
        // again.
        TipoChave(2);
    }

    // Adds rows to those already in the file "INV" and replaces none; the fuzz test deletes the
    // old ones itself. `valores` is a list of parenthesised rows without the file name, which the
    // SELECT puts in front of each.
    void Coletados(const std::string& valores)
    {
        Sql("INSERT INTO RegInventario (Arquivo, Chave, IdRegistro, Situacao, IdBem, Texto) SELECT 'INV', * FROM "
            "(VALUES " + valores + ")");
    }

    void TipoChave(int tipo)
    {
        // The old row goes first so that exactly one row of properties remains to be read.
        Sql("DELETE FROM RegPropriedades");
        Sql("INSERT INTO RegPropriedades (TipoChave) VALUES (" + std::to_string(tipo) + ")");
    }

    // Band 1 the group, band 2 the status, the collector's text, the asset's code, the
    // related asset, the months, the branch, the original value and the sum at 112; bands 3
    // and 4 a mark each; bands 5 and 6 the secondary asset's code and value.
    std::vector<std::string> Linhas(std::int16_t numero, const std::string& grupo, const std::string& opcoes = "")
    {
        // The third argument of an item is its column. The asset's code stands at column 41 of
        // band 2, and several tests cut it out with substr(40, 2), so moving that item breaks
        // them. `grupo` supplies the items of the band 1 header, and `opcoes` must come last
        // because it holds whole "*a" lines.
        Relatorio(numero, CabecalhoTeste() + TextoLayoutTeste(1, "C>", 1, 1) + grupo +
                              TextoLayoutTeste(2, "L>", 2, 1) + ItemLayoutTeste(1950, 2, 4, 11, 25) +
                              ItemLayoutTeste(1951, 2, 30, 11, 10) + ItemLayoutTeste(1000, 2, 41, 11, 3) +
                              ItemLayoutTeste(1004, 2, 45, 11, 3) + ItemLayoutTeste(1035, 2, 49, 0, 6) +
                              ItemLayoutTeste(1005, 2, 56, 0, 3) + ItemLayoutTeste(1070, 2, 60, 16, 9) +
                              ItemLayoutTeste(1083, 2, 70, 16, 9) + TextoLayoutTeste(3, "R>", 3, 1) +
                              TextoLayoutTeste(4, "F>", 4, 1) + TextoLayoutTeste(5, "A>", 5, 1) +
                              ItemLayoutTeste(1000, 5, 4, 11, 3) + ItemLayoutTeste(1070, 5, 8, 16, 9) +
                              TextoLayoutTeste(6, "D>", 6, 1) + ItemLayoutTeste(1000, 6, 4, 11, 3) +
                              ItemLayoutTeste(1070, 6, 8, 16, 9) + opcoes);
        // Kept in the member so that a test can check the outcome and the error text after it has
        // received only the lines.
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }

    std::vector<std::string> Conta(const std::string& opcoes = "")
    {
        // Item 301 heads each group with the classification of its account.
        return Linhas(24, ItemLayoutTeste(301, 1, 4, 11, 8), opcoes);
    }

    // Holds the last run made through Linhas or Conta. A test that calls Imprime directly leaves
    // it unchanged.
    ResultadoRequisicao resultado_;
};

// Band 1 items for report 25. Item 1301 prints the plant's code, such as P7.
const std::string kPlanta = ItemLayoutTeste(1301, 1, 4, 11, 4);
// Band 1 items for report 26: the location's code at column 4 and its requester's name at column
// 9.
const std::string kLocal = ItemLayoutTeste(1351, 1, 4, 11, 4) + ItemLayoutTeste(1353, 1, 9, 11, 6);

TEST(TextoSituacao, EachStatusTextKeepsItsBlanksAndCodesAbove4HaveNone)
{
    // The blanks at both ends belong to the texts, so a printed line shows two spaces between "L>"
    // and "OK". Entries 5 and 6 check the first codes past the last text.
    const char* esperados[] = {" OK ", " Plaqueta não localizada ", " Bem não coletado ", " Depto errado ",
                               " Plaqueta trocadas ", "", ""};
    for (unsigned codigo = 0; codigo < std::size(esperados); ++codigo)
        EXPECT_STREQ(inventario::TextoSituacao(codigo), esperados[codigo]) << codigo;
    // The largest value of a byte must give an empty text too, since the status is read from
    // collected data.
    EXPECT_STREQ(inventario::TextoSituacao(255), "");
}

TEST_F(Inventario, ByAccountEveryAnalyticManagerialAccountInClassificationOrder)
{
    // G1: statuses, the cut text, a related asset, a negated asset, a tag of no asset; G2: all
    // its records skipped (band 3 alone, and no page break after it); G3: an acquisition
    // after the calculation date; G4 after G3's header on a new page; G5 without records.
    // G2 has records, so the page breaks before it; it prints band 3 alone and G3 follows
    // it on the same page. The unreadable asset's line shows a cleared record (its months
    // counted from day 0); A5's months are -2 in 16 bits.
    EXPECT_EQ(Conta(), (std::vector<std::string>{
                           "C> 01.001",
                           "L>  OK                       ABCDEFGHI  A1      2      42  1.000     1.150",
                           "L>  Plaqueta trocadas        x          A3  A1  2      1   3         3",
                           "L>                           y          A4      2      1   -4        -4",
                           "L>  Plaqueta não localizada  PT-9               2115   0   0         0",
                           "R>",
                           "-- página 2",
                           "R>",
                           "C> 01.003",
                           "L>  Depto errado             z          A5      -2     0   5         5",
                           "R>",
                           "-- página 3",
                           "C> 01.004",
                           "L>  Bem não coletado         w          A1      2      42  1.000     1.150",
                           "R>",
                           "F>",
                       }));
    // A tag without an asset and a skipped record are ordinary input: the request still counts as
    // printed.
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

TEST_F(Inventario, TheFirstAFlagKeepsEveryAccountOnTheSamePages)
{
    const auto linhas = Conta("*a|1\n");
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "-- página 2"), 0);
    // Three headers, for G1, G3 and G4: the only record of G2 is skipped and G5 has none, so
    // neither gets a header.
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const std::string& l) { return l.starts_with("C>"); }), 3);
}

TEST_F(Inventario, TheRequestsAccountsAreSortedAndOnlyTheyPrint)
{
    // The classifications are given here and not read from the chart, and the headers print them
    // as given. "B" and "a" are chosen because a comparison by bytes would put 'B' (66) before 'a'
    // (97), while the expected order is "a", "B".
    DCP_REL_REGISTRO_CONTA contas[2]{};
    CopyFixedText(contas[0].Codigo, "G4");
    CopyFixedText(contas[0].Classificacao, "B");
    CopyFixedText(contas[1].Codigo, "G3");
    CopyFixedText(contas[1].Classificacao, "a");
    // The selection has to reach the generator before Conta runs the request. G1 has records but
    // is not selected, so it must not appear.
    ASSERT_EQ(gerador_->SetRegistroConta(2, contas), S_OK);
    const auto linhas = Conta("*a|1\n");
    std::vector<std::string> cabecalhos;
    for (const auto& l : linhas)
        if (l.starts_with("C>"))
            cabecalhos.push_back(l);
    EXPECT_EQ(cabecalhos, (std::vector<std::string>{"C> a", "C> B"}));
}

TEST_F(Inventario, EachKeyKindFilesTheGroupsRecordsUnderItsKey)
{
    // Five records of the same asset, differing in key and text, so the text on the line tells
    // which key was asked. '007' must never be found: kind 1 makes the key "7", without leading
    // zeros.
    Coletados("('SP', 20, 0, 1, 'proprio'), ('7', 21, 0, 1, 'codigo'), ('P7', 22, 0, 1, 'classif'), "
              "('', 23, 0, 1, 'vazio'), ('007', 24, 0, 1, 'zeros')");
    struct Caso {
        int tipo;
        const char* texto;
    };
    // Kinds 1 to 3 take the number, the own code and the classification. Kinds 0 and 4 lie outside
    // that range and give the empty key.
    for (const Caso& c : {Caso{1, "codigo"}, Caso{2, "proprio"}, Caso{3, "classif"}, Caso{0, "vazio"},
                          Caso{4, "vazio"}}) {
        SCOPED_TRACE(c.tipo);
        TipoChave(c.tipo);
        const auto linhas = Linhas(25, kPlanta, "*a|1\n");
        // Stops the test here when nothing printed, because the next checks index the first two
        // lines.
        ASSERT_GE(linhas.size(), 2u);
        // The plants in classification order: P3, then P7.
        EXPECT_EQ(linhas[0], c.tipo >= 1 && c.tipo <= 3 ? "C> P7" : "C> P3");
        EXPECT_NE(linhas[1].find(c.texto), std::string::npos) << linhas[1];
        // Every plant asks the same empty key: both print it.
        const auto cabecalhos =
            std::count_if(linhas.begin(), linhas.end(), [](const std::string& l) { return l.starts_with("C>"); });
        EXPECT_EQ(cabecalhos, c.tipo == 1 || c.tipo == 2 || c.tipo == 3 ? 1 : 2);
    }
}

TEST_F(Inventario, AggregateOptionOnePrintsTheRelatedAssetOptionTwoTheAggregatedOnes)
{
    // Asset 3 has asset 1 as its principal, so the same pair of records serves both directions:
    // option 1 goes from 3 up to 1, option 2 from 1 down to 3.
    Coletados("('SP', 30, 0, 1, 'p'), ('SP', 31, 0, 3, 'a')");
    struct Caso {
        char opcao;
        std::vector<std::string> bandas5;
    };
    // "after A3" is built by the test from the line before the band 5 line, to prove under which
    // asset it printed.
    for (const Caso& c : {Caso{0, {}}, Caso{1, {"A> A1  1.000 after A3"}}, Caso{2, {"A> A3  3 after A1"}}}) {
        SCOPED_TRACE(static_cast<int>(c.opcao));
        filtro_.cInvent_Tipo_Agregado = c.opcao;
        const auto linhas = Linhas(25, kPlanta);
        std::vector<std::string> bandas5;
        // Starts at 1 because each match looks at the line before it. That line must be a band 2
        // line, long enough for substr(40, 2).
        for (std::size_t i = 1; i < linhas.size(); ++i)
            if (linhas[i].starts_with("A>"))
                bandas5.push_back(linhas[i] + " after " + linhas[i - 1].substr(40, 2));
        EXPECT_EQ(bandas5, c.bandas5);
        EXPECT_EQ(resultado_.lImpressaoOk, 1);
    }
}

TEST_F(Inventario, AdditionsOnlyAfterAValueBaseZeroAssetAndOnlyInItsLocation)
{
    // Asset 6 is of value base VO with addition 0, asset 9 of base AD. Both have a further
    // addition under the same code, so only the value base explains why asset 9 prints no band 6.
    Coletados("('SP', 40, 0, 6, 'vo'), ('SP', 41, 0, 9, 'ad')");
    const auto linhas = Linhas(25, kPlanta);
    std::vector<std::string> depois;
    for (const auto& l : linhas)
        if (l.starts_with("L>") || l.starts_with("D>"))
            depois.push_back(l.starts_with("D>") ? l : l.substr(0, 2) + l.substr(40, 2));
    // Asset 6's addition 7 is in its location, 8 is not; asset 9 is of value base AD.
    EXPECT_EQ(depois, (std::vector<std::string>{"L>A6", "D> A6  7", "L>A9"}));
}

TEST_F(Inventario, TheAccountOfEveryLineIsTheAssetsCurrentOneNeverItsInclusionAccount)
{
    // Asset 11 is on account 1 as asset 1, its inclusion account is 2 (linked to C11).
    Sql("INSERT INTO RegBem (IdBem, CodBem, ContaPatrimonial, ContaPatrimonialInclusao) VALUES (11, 'B1', 1, 2)");
    // Asset 1 comes again after asset 11, so an account carried over from the line before would
    // show too.
    Coletados("('SP', 70, 0, 1, 'a'), ('SP', 71, 0, 11, 'b'), ('SP', 72, 0, 1, 'c')");
    // This test needs the account on the asset line, so it builds its own layout with item 301 in
    // band 2 instead of using Linhas.
    Relatorio(25, CabecalhoTeste() + TextoLayoutTeste(2, "L>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 3) +
                      ItemLayoutTeste(301, 2, 8, 11, 3));
    std::vector<std::string> contas = Marcadas(Imprime().impresso);
    // The classification of the current account's linked account, not C11's "1.2".
    EXPECT_EQ(contas, (std::vector<std::string>{"L> A1  1.1", "L> B1  1.1", "L> A1  1.1"}));
}

TEST_F(Inventario, ByLocationTheHeaderShowsTheLocationAndItsRequester)
{
    // Keys of kind 2 again, now the own codes of the locations. The order of the headers follows
    // the codes L1 and L2.
    Coletados("('REC', 50, 0, 1, 'r'), ('OFI', 51, 0, 5, 'o')");
    const auto linhas = Linhas(26, kLocal, "*a|1\n");
    std::vector<std::string> cabecalhos;
    for (const auto& l : linhas)
        if (l.starts_with("C>"))
            cabecalhos.push_back(l);
    EXPECT_EQ(cabecalhos, (std::vector<std::string>{"C> L1   Ana", "C> L2   Bruno"}));
}

TEST_F(Inventario, EachFailureOfTheSecondaryAssetBlockEndsTheRunWithItsNumber)
{
    // Asset 6's line reads the asset chart 4 times, the charts 5 times and no history; then
    // its addition 7 goes through the secondary block.
    Coletados("('SP', 60, 0, 6, 'vo')");
    // A case names a server, the slot of one of its methods, the number of calls to let through
    // and the error number expected. With `antes` 4 the fifth call fails.
    struct Caso {
        const CLSID* clsid;
        int slot;
        int antes;
        HRESULT numero;
    };
    // The counts follow the order of calls in the report: one more read of a chart before or
    // inside the block shifts them, and a case then reports a neighbour's number. The history case
    // lets no call through because asset 6 has history 0, so the first read is the one for
    // addition 7.
    const Caso casos[] = {
        {&CLSID_PlanoPatrimonial, 16, 4, 35015}, {&CLSID_PlanoQK, 4, 5, 35016},
        {&CLSID_PlanoPatrimonial, 16, 5, 35017}, {&CLSID_PlanoQK, 4, 6, 35018},
        {&CLSID_PlanoQK, 4, 7, 35019},           {&CLSID_PlanoQK, 4, 8, 35020},
        {&CLSID_Historicos, 22, 0, 35022},       {&CLSID_PlanoPatrimonial, 16, 6, 35023},
        {&CLSID_PlanoQK, 4, 9, 35024},           {&CLSID_PlanoQK, 4, 10, 35025},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        suite::InjectCallFailureAfter(*c.clsid, c.slot, c.antes, E_FAIL);
        const auto linhas = Linhas(25, kPlanta);
        // Cleared before the checks, so that a failure the run never reached cannot strike in the
        // next case.
        suite::ClearCallFailures();
        EXPECT_EQ(resultado_.lImpressaoOk, 0);
        // hrUltimo keeps the number of the step that failed, which tells apart failures of the
        // same method at different calls.
        EXPECT_EQ(hrUltimo, c.numero);
    }
    // Without a failure the addition prints.
    const auto linhas = Linhas(25, kPlanta);
    // The control run: it shows that the request reaches the secondary block and prints it, so the
    // failures above come from the injected errors alone.
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "D> A6  7"), linhas.end());
}

TEST_F(Inventario, PropertiesThatCannotBeReadShowTheirBoxAndFailTheRun)
{
    std::vector<std::string> caixas;
    // The hook records the text and answers OK itself, so no box waits for a user during the run.
    platform::SetMessageBoxHook([&](const std::string&, const std::string& texto, UINT) {
        caixas.push_back(texto);
        return IDOK;
    });
    // Only the next creation fails. The second run gets past this point and fails at the first
    // call instead, which has a text of its own.
    com::InjectCreateFailure(CLSID_ServidorPropriedades, 1, E_FAIL);
    Linhas(25, kPlanta);
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    suite::InjectCallFailure(CLSID_ServidorPropriedades, 3, 1, E_FAIL);
    Linhas(26, kLocal);
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    EXPECT_EQ(caixas, (std::vector<std::string>{"Erro ao instanciar a interface de propriedades",
                                                "Erro ao iniciar a interface de propriedades"}));
}

// A bounded fuzz run: collected records and assets of arbitrary bytes (status codes, texts
// without their end, branch positions, type and encumbrance codes, dates) print or are
// skipped, and the run ends normally.
TEST_F(Inventario, ArbitraryRecordsNeverStopTheRun)
{
    // The fixed start value yields the same sequence of numbers in each run. The arithmetic wraps
    // at 32 bits by design, and the low 8 bits are dropped because they repeat after short periods
    // in such a generator.
    std::uint32_t semente = 12345;
    const auto proximo = [&] {
        semente = semente * 1103515245u + 12345u;
        return semente >> 8;
    };
    for (int rodada = 0; rodada < 8; ++rodada) {
        SCOPED_TRACE(rodada);
        // The fixture's records go as well, so G1 holds only the generated ones. Assets below 100
        // stay, and a random principal from 0 to 199 may hit one of them, a generated asset or
        // nothing.
        Sql("DELETE FROM RegInventario");
        Sql("DELETE FROM RegBem WHERE IdBem >= 100");
        std::string coletados;
        for (int i = 0; i < 6; ++i) {
            const int bem = 100 + i;
            std::string texto;
            // Fourteen letters are more than the nine the report shows of a collected text.
            for (int c = 0; c < 14; ++c)
                texto += static_cast<char>('A' + proximo() % 26);
            // The ranges mix valid and invalid references: accounts 0 to 3 where only 1 and 2
            // exist, histories 0 to 2 where only 1 exists, and branch positions over the whole 16
            // bits.
            Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Vinculo, Especie, ContaPatrimonial, Filial, "
                "SegundaFilial, DataAquisicao, IdPrincipal, Historico, Complemento) VALUES (" +
                std::to_string(bem) + ", 'F" + std::to_string(i) + "', " + std::to_string(proximo()) + ", " +
                std::to_string(proximo() % 65536) + ", " + std::to_string(proximo() % 65536) + ", 101, " +
                std::to_string(proximo() % 4) + ", " + std::to_string(proximo() % 65536) + ", " +
                std::to_string(proximo() % 65536) + ", " + std::to_string(proximo() % 65536) + ", " +
                std::to_string(proximo() % 200) + ", " + std::to_string(proximo() % 3) + ", '" + texto + "*')");
            // The status covers all 256 values of a byte, of which only 0 to 4 have a text. The
            // separator is left out before the first row.
            coletados += std::string(i ? ", " : "") + "('G1', " + std::to_string(i + 1) + ", " +
                         std::to_string(proximo() % 256) + ", " + std::to_string(bem) + ", '" + texto + "')";
        }
        Coletados(coletados);
        const auto linhas = Conta();
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        // Band 4 closes the report, so its mark proves that the run went through to the end.
        EXPECT_NE(std::find(linhas.begin(), linhas.end(), "F>"), linhas.end());
    }
}

// ---- The asset line's helpers --------------------------------------------------------------

class PecasDaLinha : public ::testing::Test {
protected:
    // The servers, the context and the parameters are declared before `linha_` because it is built
    // from them and members are constructed in order of declaration. It sees later changes: tests
    // set `calcul` or the branch table afterwards and the next call uses them.
    inventario::ServidoresInventario servidores_;
    DEF_CONTEXTO_RELATORIO contexto_{};
    DCP_REL_PARAMETROS parametros_{};
    inventario::CLinhaInventario linha_{servidores_, contexto_, parametros_, false, "teste"};
};

TEST_F(PecasDaLinha, CodesWithoutATextLeaveTheirFieldsEmpty)
{
    // For example, type 0x0501 splits into value base 5, "VS", and asset type 1, "Não
    // Imobilizado". In 0x0603 neither byte has a text.
    struct Caso {
        WORD tipo;      // low byte asset type, high byte value base
        WORD vinculo;
        // Of the values tried, only 2 gives "D "; 0, 1 and 3 give "C ", so this field is never
        // empty.
        unsigned natureza;
        const char* tipoValor;
        const char* tipoBem;
        const char* textoVinculo;
        const char* textoNatureza;
    };
    const Caso casos[] = {
        {0x0000, 0, 2, "VO", "Imobilizado", "Sem vínculo", "D "},
        {0x0501, 5, 1, "VS", "Não Imobilizado", "Leasing", "C "},
        {0x0202, 7, 0, "LT", "Capital", "Incentivado", "C "},
        {0x0603, 6, 3, "", "", "", "C "},
        {0xFF09, 8, 2, "", "", "", "D "},
        {0x0100, 0x0104, 2, "AD", "Imobilizado", "Disponível", "D "},   // the encumbrance's low byte
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        RegBem bem{};
        bem.Tipo = c.tipo;
        bem.Vinculo = c.vinculo;
        // Starts as zeros, so a field that gets no text reads as an empty string.
        inventario::RegTextos494 textos{};
        inventario::CLinhaInventario::TextosComuns(textos, bem, c.natureza);
        EXPECT_STREQ(textos.TipoValor, c.tipoValor);
        EXPECT_STREQ(textos.TipoBem, c.tipoBem);
        EXPECT_STREQ(textos.Vinculo, c.textoVinculo);
        EXPECT_STREQ(textos.Natureza, c.textoNatureza);
    }
}

TEST_F(PecasDaLinha, ValuesFromTheCalculatedRecordOrTheAssetNegatedBeforeTheSums)
{
    RegBem bem{};
    RegValoresCalculados calculados{};
    // Eight own values, 1000 to 8000, are laid from offset 794 on. They are copied with memcpy
    // because the offsets are not multiples of 8.
    std::int64_t proprio = 1000;
    for (std::size_t o = 794; o < 858; o += 8, proprio += 1000)
        std::memcpy(reinterpret_cast<std::uint8_t*>(&bem) + o, &proprio, 8);
    // Each value is a distinct power of two, so a result shows exactly which fields went into it:
    // 5 can only be 1 + 4.
    std::int64_t calculado = 1;
    for (std::size_t o : {10, 18, 50, 58, 66, 82, 90, 98, 106, 122, 130, 138})
        std::memcpy(reinterpret_cast<std::uint8_t*>(&calculados) + o, &calculado, 8), calculado *= 2;
    const auto em = [](const inventario::RegValores576& v, std::size_t o) { return Em<std::int64_t>(v.data(), o); };

    // With `calcul` at 0 the asset's own values are taken. The sum at 104 is 1000 + 3000 = 4000,
    // and at 112 the fourth value comes off: 4000 - 4000 = 0.
    const auto deBem = linha_.Valores(bem, calculados, false);
    EXPECT_EQ(em(deBem, 0), 1000);
    EXPECT_EQ(em(deBem, 16), 3000);
    EXPECT_EQ(em(deBem, 40), 0) << "bytes 40-47 stay zero";
    EXPECT_EQ(em(deBem, 48), 6000);
    EXPECT_EQ(em(deBem, 64), 8000);
    EXPECT_EQ(em(deBem, 72), 0) << "72 to 103 only from the calculated values";
    EXPECT_EQ(em(deBem, 96), 0);
    EXPECT_EQ(em(deBem, 104), 4000);
    EXPECT_EQ(em(deBem, 112), 0);

    // The signs change before the sums are built, so 104 adds -1000 and -3000. Negating the sums
    // again afterwards would turn it back to 4000.
    const auto negativo = linha_.Valores(bem, calculados, true);
    EXPECT_EQ(em(negativo, 0), -1000);
    EXPECT_EQ(em(negativo, 104), -4000);
    EXPECT_EQ(em(negativo, 112), -4000 + 4000);

    // From here the same line object takes the calculated record instead of the asset's own
    // values.
    parametros_.calcul = 1;
    const auto calculadosLidos = linha_.Valores(bem, calculados, false);
    // From 10, 18, 50, 58, 66, (zero), 82, 122, 130, 90, 98, 106 and 138.
    const std::int64_t esperados[] = {1, 2, 4, 8, 16, 0, 32, 512, 1024, 64, 128, 256, 2048};
    for (std::size_t i = 0; i < std::size(esperados); ++i)
        EXPECT_EQ(em(calculadosLidos, i * 8), esperados[i]) << i * 8;
    // The values at 0 and 16 make the sum at 104, 1 + 4 = 5; the one at 24, 8, comes off for 112,
    // giving -3.
    EXPECT_EQ(em(calculadosLidos, 104), 1 + 4);
    EXPECT_EQ(em(calculadosLidos, 112), 1 + 4 - 8);
}

TEST_F(PecasDaLinha, BranchPositionsBecomeBranchNumbersWithinTheTableOnly)
{
    // Positions count from 1: position 1 is the first entry, branch 11. Position 0 and those past
    // the second entry have no branch and must come back unchanged, without a read outside the
    // table.
    servidores_.filiais = {RegFilial{11, {}}, RegFilial{42, {}}};
    struct Caso {
        WORD posicao;
        WORD numero;
    };
    for (const Caso& c : {Caso{1, 11}, Caso{2, 42}, Caso{0, 0}, Caso{3, 3}, Caso{0xFFFF, 0xFFFF}}) {
        RegBem bem{};
        bem.Filial = c.posicao;
        bem.SegundaFilial = c.posicao;
        linha_.TrocaFiliais(bem);
        EXPECT_EQ(bem.Filial, c.numero) << c.posicao;
        EXPECT_EQ(bem.SegundaFilial, c.numero) << c.posicao;
    }
}

TEST(GruposInventario, TheLayoutsCodesMarkTheirGroups)
{
    std::vector<DEF_CAMPO_RELATORIO> campos(4);
    campos[0].nCodigo = 350;
    campos[1].nCodigo = 1199;
    campos[2].nCodigo = 1950;
    campos[3].nCodigo = 1300;
    DEF_CONTEXTO_RELATORIO contexto{};
    // The context only points into `campos`, so the vector must outlive the call and must not grow
    // after this line.
    contexto.pCampos = campos.data();
    contexto.nCampos = static_cast<std::int32_t>(campos.size());
    const auto g = inventario::MarcaGrupos(contexto);
    EXPECT_TRUE(g.gerencial);
    EXPECT_TRUE(g.especie);
    EXPECT_TRUE(g.planta);
    // The groups no field asks for stay unmarked, so marks are not set by default.
    EXPECT_FALSE(g.local);
    EXPECT_FALSE(g.textos);
    EXPECT_FALSE(g.fornecedor);
    EXPECT_FALSE(g.bem);
}

TEST(ChaveInventario, KeyKindsAndOrderWithoutRegardToCase)
{
    ItemPlantaLocal grupo{};
    grupo.Numero = 7;
    std::strcpy(grupo.Codigo, "01.02");
    std::strcpy(grupo.CodigoProprio, "SP-USI");
    EXPECT_EQ(CMAInventarioPlanta::ChaveDoGrupo(1, grupo), "7") << "no leading zeros";
    EXPECT_EQ(CMAInventarioPlanta::ChaveDoGrupo(2, grupo), "SP-USI");
    EXPECT_EQ(CMAInventarioPlanta::ChaveDoGrupo(3, grupo), "01.02");
    EXPECT_EQ(CMAInventarioPlanta::ChaveDoGrupo(0, grupo), "");
    EXPECT_EQ(CMAInventarioPlanta::ChaveDoGrupo(4, grupo), "");

    ItemPlantaLocal outro{};
    std::strcpy(outro.Codigo, "01.02");
    // The numbers differ, 7 against 0, and the result is still 0: only the code decides the order.
    EXPECT_EQ(CMAInventarioPlanta::ComparaPlantaLocal(grupo, outro), 0);
    std::strcpy(outro.Codigo, "01.02.A");
    // A code that is the beginning of another sorts before it, so a parent comes before its
    // children.
    EXPECT_LT(CMAInventarioPlanta::ComparaPlantaLocal(grupo, outro), 0);
    DCP_REL_REGISTRO_CONTA a{}, b{};
    CopyFixedText(a.Classificacao, "abc");
    CopyFixedText(b.Classificacao, "ABD");
    // By bytes 'a' would come after 'A'; ignoring case, the third letter decides, and c comes
    // before d.
    EXPECT_LT(CMAInventarioGer::ComparaClassificacao(a, b), 0);
    CopyFixedText(b.Classificacao, "ABC");
    EXPECT_EQ(CMAInventarioGer::ComparaClassificacao(a, b), 0);
}

// The company/branch component fails only when the report creates it (armed by the creation
// of the inventory file server, which the report creates first).
bool armado = false;
// Creates the real server and sets the flag as a side effect.
HRESULT CriaInventarioArmando(IUnknown* externo, REFIID iid, void** objeto)
{
    armado = true;
    return suite::CriaArquivoInventario(externo, iid, objeto);
}
// Fails once: the flag is cleared before the error is returned, so later creations reach the real
// component.
HRESULT CriaFilialArmada(IUnknown* externo, REFIID iid, void** objeto)
{
    if (armado) {
        armado = false;
        return E_FAIL;
    }
    return suite::CriaQKCN_Filial(externo, iid, objeto);
}

TEST_F(Inventario, ACompanyComponentThatCannotBeCreatedEndsOnlyTheRequest)
{
    // Both factories have to be replaced before the request. The first sets the flag that makes
    // the second fail.
    com::RegisterBuiltInClass(CLSID_ArquivoInventario, &CriaInventarioArmando);
    com::RegisterBuiltInClass(CLSID_QKCN_Filial, &CriaFilialArmada);
    Conta();
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    EXPECT_NE(resultado_.sMsgErro.find("erro a iniciar a interface filial"), std::string::npos) << resultado_.sMsgErro;
    // With the real factory back nothing sets the flag again, so the company factory, still
    // replaced, passes each creation on. The second request prints, which shows that the failure
    // ended only the first.
    com::RegisterBuiltInClass(CLSID_ArquivoInventario, &suite::CriaArquivoInventario);
    Conta();
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
    // Registers the suite's own classes again, so that the tests that follow do not run with the
    // replaced company factory.
    suite::RegistraServidores();
}

}   // namespace
}   // namespace qk::test
