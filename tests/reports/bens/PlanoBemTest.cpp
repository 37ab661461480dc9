// The asset listings by chart account and by managerial account, run by a creator over a
// company of the tests and over the demo company: their three layouts, the account and species
// bands, the filters, the asset line's records, the transactions section and the managerial
// listing's parallel-description tests.
#include "CriadorListagem.h"
#include "ListagemDemo.h"
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/reports/bens/ListagemBens.h"
#include "ZTCPGeradorS/reports/bens/MAGerencialBem.h"
#include "ZTCPGeradorS/reports/bens/MALocalBem.h"
#include "ZTCPGeradorS/reports/bens/MAPlanoBem.h"
#include "ZTCPGeradorS/reports/bens/MAPlantaBem.h"
#include "ZTCPGeradorS/server/ServicosRoteiro.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/IPlanoQK.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "suite/ServidorSuite.h"
#include "suite/Servidores.h"
#include "tools/RelatoriosDemo.h"

#include <algorithm>

namespace qk::test {
namespace {

// Months are numbered from January 1848, which is 1, so December 2024 is 12 * 176 + 12 = 2124. The
// constant serves both as reference month in the database and as calculation month in the filter.
constexpr WORD kDezembro2024 = 12 * (2024 - 1848) + 12;

// Builds the day number the tables and the filter hold by first numbering the month as above: the
// 10th of March 2023 passes month 12 * 175 + 3 = 2103 to MaParaDma, with the day. It goes through
// WORD, so expected days and stored days compare as the same type.
WORD DiaPlanoBem(int dia, int mes, int ano)
{
    return MaParaDma(dia, static_cast<WORD>(12 * (ano - 1848) + mes));
}

// A money item that also keeps the break total of its band.
std::string ValorComQuebra(int codigo, int faixa, int coluna)
{
    // The item's name joins code and band (q1070_2), so one code used in two bands still gets two
    // names. The q keeps it apart from the plain money items, which start with v.
    std::string linha = demo::ItemValor(codigo, "q" + std::to_string(codigo) + "_" + std::to_string(faixa), "", faixa,
                                        coluna, 12);
    // The 16th field is the break-total flag.
    std::size_t posicao = 0;
    // Each pass moves just past the next '|', so sixteen passes leave the position behind the
    // sixteenth separator. A text with fewer separators would not stop the loop: npos + 1 wraps to
    // 0 and the search starts again from the beginning.
    for (int i = 0; i < 16; ++i)
        posicao = linha.find('|', posicao) + 1;
    // The flag is inserted, not written over what is there, so the place must be empty in the text
    // that ItemValor gives; otherwise the 1 would become a prefix of the existing value.
    return linha.insert(posicao, "1");
}

// Same width of 12 as the item with a break total, but without the flag, so its column stays empty
// in the subtotal lines.
std::string ValorPlanoBem(int codigo, int faixa, int coluna)
{
    return demo::ItemValor(codigo, "v" + std::to_string(codigo) + "_" + std::to_string(faixa), "", faixa, coluna, 12);
}

// Band 1 the account's classification; band 2 the asset's code, species code and values
// (1070 keeps a break total); band 3 the transaction's kind, amount and 1535; band 4 the
// species; bands 5 and 6 their marks.
std::string LayoutListagem()
{
    // Each item gives code, band and starting column, counted from 1, with its width last. The
    // expected lines follow from these numbers: 1070 starts at 16 and is 12 wide, so 100,00 is set
    // right and ends in column 27. Moving a column or changing a width here changes the expected
    // text of each test that uses this layout.
    return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 10) +
           ItemLayoutTeste(302, 1, 15, 11, 12) + TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 4) +
           ItemLayoutTeste(1101, 2, 9, 11, 6) + ValorComQuebra(1070, 2, 16) + ValorPlanoBem(1082, 2, 29) +
           ValorPlanoBem(1083, 2, 42) + ItemLayoutTeste(1005, 2, 55, 0, 3) + TextoLayoutTeste(3, "3>", 3, 1) +
           ItemLayoutTeste(1500, 3, 4, 11, 15) + ValorPlanoBem(1518, 3, 20) + ValorPlanoBem(1535, 3, 33) +
           ItemLayoutTeste(1513, 3, 46, 11, 20) + TextoLayoutTeste(4, "4>", 4, 1) + ItemLayoutTeste(1101, 4, 4, 11, 6) +
           TextoLayoutTeste(5, "5>", 5, 1) + TextoLayoutTeste(6, "6>", 6, 1);
}

// Holds the small company the chart tests share. The constructor fills the master tables, the
// derived fixture adds assets, and a test then adjusts the filter, the hooks of criador_ and
// single rows before it calls Lista, which makes the run.
class PlanoBem : public RequisicaoTeste {
protected:
    PlanoBem()
    {
        // The services receive the creator's address, and the runs come later, so criador_ has to
        // be a member that lives as long as the test and not a local of the constructor.
        gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&criador_));
        // Assets store the branch position 2, while the listing prints the branch's number; that
        // is where the 42 at the end of the expected asset lines comes from.
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 42, 'Filial')");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial) VALUES (2, 42)");
        // Plan C holds the chart of accounts and plan G the managerial one. The ids 12, 13 and 14
        // are what the asset accounts inserted next point to through IdContaContabil, and the
        // classification in band 1 is read from here.
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 12, '1.2.01', 'M01', 'Moveis', 'A'), ('C', 13, '1.2.02', 'V01', 'Veiculos', 'A'), "
            "('C', 14, '1.1.01', 'CX', 'Caixa', 'A'), ('G', 2, '01.01', 'G21', 'Adm', 'A')");
        // Account 1 is a debit account, 2 a credit one, 3 a debit one without assets.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES "
            "(1, 2147483648, 12), (2, 1073741824, 13), (3, 2147483648, 14)");
        // The first species code is stored with two trailing blanks on purpose: the texts record
        // must join it as 0101-A1, which shows that the blanks are trimmed before the asset's code
        // is added.
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) VALUES "
            "(101, '0101  ', '01.01', 'Moveis'), (102, '0102', '01.02', 'Utensilios')");
        // The asterisk is the place where a transaction's complement goes: with the complement NF
        // 9 the history prints as Venda NF 9. A transaction with history 0 prints its complement
        // alone.
        Sql("INSERT INTO RegHistorico (Codigo, Texto, TextoCurto) VALUES (7, 'Venda *', 'HV07')");
        Sql("INSERT INTO RegPropriedades (MesReferencia) VALUES (" + std::to_string(kDezembro2024) + ")");
        filtro_.DT_CALCULO = kDezembro2024;
    }

    // An asset: id, code, first word, species, account, acquisition day, own value (whole
    // units; values 2 and 3 are a tenth and a fifth of it).
    void Bem(int id, const std::string& codigo, std::uint64_t atributos, int especie, int conta, WORD aquisicao,
             long long centavos, int vinculo = 0)
    {
        // Amounts are stored with four decimals, so 100 units become 1000000. With the tenth and
        // the fifth in values 2 and 3, an asset of 100 prints 100,00, then 100 + 10 = 110,00, then
        // 110 - 20 = 90,00. The account is written both as the present one and as the one at
        // inclusion.
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Especie, ContaPatrimonial, ContaPatrimonialInclusao, "
            "ContaGerencial, Filial, DataAquisicao, Descricao, Vinculo, ValoresProprios_0, ValoresProprios_2, "
            "ValoresProprios_3, IndicadorCredito) VALUES (" +
            std::to_string(id) + ", '" + codigo + "', " + std::to_string(atributos) + ", " + std::to_string(especie) +
            ", " + std::to_string(conta) + ", " + std::to_string(conta) + ", 2, 2, " + std::to_string(aquisicao) +
            ", 'Bem " + codigo + "', " + std::to_string(vinculo) + ", " + std::to_string(centavos * 10000) + ", " +
            std::to_string(centavos * 1000) + ", " + std::to_string(centavos * 2000) + ", 65535)");
    }

    // A transaction: id, asset, day, kind, flags beyond the kind, accounts, history, amount
    // (whole units).
    void Transacao(int id, int bem, WORD dia, int tipo, std::uint32_t bits, int origem, int destino,
                   int historico = 0, long long centavos = 10)
    {
        // Bit 0 is set on each transaction and the kind starts at bit 1. Kind 11 with the flag
        // 0x200 gives 1 + 22 + 512 = 535. The kind must fit below the flag passed in bits, or the
        // two would mix.
        const std::uint32_t atributos = 1u | (static_cast<std::uint32_t>(tipo) << 1) | bits;
        // Both branches are 2, so a transaction from here differs in its accounts and not in its
        // branch. The fixed complement NF 9 is what the history column shows at its end.
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
            "ContaPatrimonialDestino, FilialOrigem, FilialDestino, Historico, Complemento, Montantes_0) VALUES (" +
            std::to_string(id) + ", " + std::to_string(bem) + ", " + std::to_string(dia) + ", " +
            std::to_string(atributos) + ", " + std::to_string(origem) + ", " + std::to_string(destino) + ", 2, 2, " +
            std::to_string(historico) + ", 'NF 9', " + std::to_string(centavos * 10000) + ")");
    }

    // The listing in layout `ordem` over the request's filter; the marked lines it printed.
    std::vector<std::string> Lista(std::uint16_t ordem, const std::string& layout = LayoutListagem())
    {
        // The break order selects the listing's layout: 0, 1 or 2. It overwrites what a test put
        // in that field, so a test passes the order as an argument and sets the other filter
        // fields beforehand.
        filtro_.ordem_quebra = ordem;
        Relatorio(11, layout);
        // The whole result is kept in the member because the return value carries only the marked
        // lines; tests read the print flag and the error message from resultado_ after the call.
        // Each run replaces it.
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }

    // Creates the listing for a run and gives the tests their way in: antes receives the object
    // before it runs, depois receives it afterwards, semQuebraPagina turns the page breaks off,
    // and resultado keeps what the run returned.
    CriadorListagem<CMAPlanoBem> criador_;
    ResultadoRequisicao resultado_;
};

// Three assets of the debit account 1: a debit one, a credit one (its values turned round)
// and a debit one of the first species again; one asset of the credit account 2.
class PlanoBemComBens : public PlanoBem {
protected:
    PlanoBemComBens()
    {
        // The acquisition days are spread so that date filters can separate the assets: A1 lies in
        // 2023 and the others on the 10th, 11th and 12th of March 2024. The species alternate 101,
        // 102, 101 within account 1, which makes the species change twice.
        Bem(1, "A1", 2147483648u, 101, 1, DiaPlanoBem(10, 3, 2023), 100);
        Bem(2, "A2", 1073741824u, 102, 1, DiaPlanoBem(10, 3, 2024), 50);
        Bem(3, "A3", 2147483648u, 101, 1, DiaPlanoBem(11, 3, 2024), 30);
        Bem(4, "A4", 1073741824u, 102, 2, DiaPlanoBem(12, 3, 2024), 70);
    }
};

TEST_F(PlanoBemComBens, LayoutZeroListsEachAccountOnItsOwnPagesAndEndsWithBandSix)
{
    // A2 is a credit asset in a debit account, so 50, 55 and 45 all print negative. A4 is a credit
    // asset too, but its account is a credit one, so its values keep their sign. Account 3 has no
    // assets and leaves no band. The page changes after each band 5, which puts band 6 on page 3.
    const std::vector<std::string> esperado = {
        "1> 1.2.01     Moveis",
        "2> A1   01.01        100,00       110,00        90,00 42",
        "2> A2   01.02        -50,00       -55,00       -45,00 42",
        "2> A3   01.01         30,00        33,00        27,00 42",
        "5>",
        "-- página 2",
        "1> 1.2.02     Veiculos",
        "2> A4   01.02         70,00        77,00        63,00 42",
        "5>",
        "-- página 3",
        "6>",
    };
    EXPECT_EQ(Lista(0), esperado);
    // The run's return value and the request's print flag are checked separately, since the
    // failure tests below deal with them separately as well.
    EXPECT_TRUE(criador_.resultado);
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

TEST_F(PlanoBemComBens, LayoutOnePrintsTheSpeciesSubtotalsInBandFour)
{
    criador_.semQuebraPagina = 1;
    // A subtotal closes a run of equal species, not a species as a whole: 01.01 appears twice in
    // account 1, with 100,00 and with 30,00, and is not summed to 130,00. The last run of an
    // account is closed before its band 5. The amount in band 4 comes from the break total of item
    // 1070.
    const std::vector<std::string> esperado = {
        "1> 1.2.01     Moveis",
        "2> A1   01.01        100,00       110,00        90,00 42",
        "4> 01.01             100,00",
        "2> A2   01.02        -50,00       -55,00       -45,00 42",
        "4> 01.02             -50,00",
        "2> A3   01.01         30,00        33,00        27,00 42",
        "4> 01.01              30,00",
        "5>",
        "1> 1.2.02     Veiculos",
        "2> A4   01.02         70,00        77,00        63,00 42",
        "4> 01.02              70,00",
        "5>",
        "6>",
    };
    EXPECT_EQ(Lista(1), esperado);
}

TEST_F(PlanoBemComBens, ASpeciesChangeAtTheFirstPrintedAssetPrintsBandFourRightAfterBandOne)
{
    // The account's first asset (A1, of 2023) fails the date filter; the first printed one is
    // of another species.
    criador_.semQuebraPagina = 1;
    // Date mode 1 compares the acquisition day. The final day stays at zero, which leaves the
    // period open at its end, so A2, A3 and A4 pass.
    filtro_.reldat = 1;
    filtro_.datini = DiaPlanoBem(1, 1, 2024);
    const std::vector<std::string> lista = Lista(2);
    // An assertion that stops the test, because the lines below index the list and a shorter one
    // would be read out of bounds.
    ASSERT_GE(lista.size(), 4u);
    EXPECT_EQ(lista[0], "1> 1.2.01     Moveis");
    // Just the band's mark is compared: what matters here is that a band 4 stands between the
    // account's heading and its first printed asset, not the text it carries.
    EXPECT_EQ(lista[1].substr(0, 2), "4>");
    EXPECT_EQ(lista[2].substr(0, 7), "2> A2  ");
}

TEST_F(PlanoBemComBens, AnAccountWhoseAssetsAllFailPrintsNoBandAndNoPageBreak)
{
    // Only the assets of 2024 up to the 11th of March: account 2's one asset fails.
    filtro_.reldat = 1;
    filtro_.datini = DiaPlanoBem(1, 1, 2024);
    filtro_.datfim = DiaPlanoBem(11, 3, 2024);
    // A1 of 2023 falls before the period and A4 of the 12th of March after it, while A3, bought on
    // the last day, passes: the final day is included. Account 2 then gives neither heading nor
    // band 5 nor page, so band 6 follows on page 2.
    const std::vector<std::string> esperado = {
        "1> 1.2.01     Moveis",
        "2> A2   01.02        -50,00       -55,00       -45,00 42",
        "2> A3   01.01         30,00        33,00        27,00 42",
        "5>",
        "-- página 2",
        "6>",
    };
    EXPECT_EQ(Lista(0), esperado);
}

TEST_F(PlanoBem, AnEmptyChartPrintsBandSixAlone)
{
    // The chart rows stay in place; it is the asset accounts that decide which accounts are
    // listed. With none, band 6 prints without a page break before it.
    Sql("DELETE FROM RegContaPatrimonial");
    EXPECT_EQ(Lista(0), std::vector<std::string>{"6>"});
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(PlanoBemComBens, ABreakOrderOutsideTheLayoutsPrintsNothingAndSucceeds)
{
    // Not even band 6 prints for order 3, and yet the run returns true: an unknown layout counts
    // as an empty listing and not as a failure.
    EXPECT_EQ(Lista(3), std::vector<std::string>{});
    EXPECT_TRUE(criador_.resultado);
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(PlanoBemComBens, TransfersReadOutOfTheListedAccountAndIntoIt)
{
    criador_.semQuebraPagina = 1;
    // bemtra asks for transferred assets, and datinit and datfimt bound the transactions' days;
    // they are separate from datini and datfim, which bound the asset's own date.
    filtro_.bemtra = 1;
    filtro_.datinit = DiaPlanoBem(1, 1, 2024);
    filtro_.datfimt = DiaPlanoBem(31, 12, 2024);
    Sql("UPDATE RegBem SET Atributos = Atributos | 4194304 WHERE IdBem IN (1, 4)");
    // A1 left account 1 for account 2 and came back; A4 came from account 1.
    Transacao(1, 1, DiaPlanoBem(5, 4, 2024), 11, 0x200, 1, 2, 7);
    // Both transactions run from account 1 to account 2, so the direction printed depends on the
    // account being listed: under account 1 the origin matches and it reads Saída, under account 2
    // the destination matches and it reads Entrada. This one has no history, so only its
    // complement prints.
    Transacao(2, 4, DiaPlanoBem(6, 4, 2024), 11, 0x200, 1, 2);
    // A2 and A3 are absent because they do not carry the transfer bit 4194304 (0x400000) set
    // above, although no date filter excludes them.
    const std::vector<std::string> esperado = {
        "1> 1.2.01     Moveis",
        "2> A1   01.01        100,00       110,00        90,00 42",
        "3> Saída Transf.          10,00        10,00 Venda NF 9",
        "5>",
        "1> 1.2.02     Veiculos",
        "2> A4   01.02         70,00        77,00        63,00 42",
        "3> Entrada Transf.        10,00        10,00 NF 9",
        "5>",
        "6>",
    };
    EXPECT_EQ(Lista(0), esperado);
}

TEST_F(PlanoBemComBens, AFailingHistoryReadEndsTheAssetsSectionOnly)
{
    criador_.semQuebraPagina = 1;
    filtro_.bembto = 1;
    filtro_.datinit = DiaPlanoBem(1, 1, 2024);
    filtro_.datfimt = DiaPlanoBem(31, 12, 2024);
    // 262144 is 0x40000, the bit the filter looks for when bembto asks for write-offs. A2 and A4
    // do not get it, so account 2 has nothing to list and prints no band.
    Sql("UPDATE RegBem SET Atributos = Atributos | 262144 WHERE IdBem IN (1, 3)");
    Transacao(1, 1, DiaPlanoBem(5, 4, 2024), 5, 0x200, 1, 0, 99);   // a history code the server lacks
    // It has no history and could print by itself. Its absence from the expected lines shows that
    // the failed read ends A1's section, instead of skipping one transaction.
    Transacao(2, 1, DiaPlanoBem(6, 4, 2024), 5, 0x200, 1, 0);
    // Belongs to the next asset, and must still print: the failure may not carry over from A1 to
    // A3.
    Transacao(3, 3, DiaPlanoBem(7, 4, 2024), 5, 0x200, 1, 0);
    // Kind 5 with a history lacking: A1's section ends at its first transaction.
    const std::vector<std::string> esperado = {
        "1> 1.2.01     Moveis",
        "2> A1   01.01        100,00       110,00        90,00 42",
        "2> A3   01.01         30,00        33,00        27,00 42",
        "3> Baixa Total            10,00        10,00 NF 9",
        "5>",
        "6>",
    };
    EXPECT_EQ(Lista(0), esperado);
}

// ---- The asset texts record -----------------------------------------------------------------

TEST_F(PlanoBem, TheTextsRecordCutsTheSpeciesAtFiftyTrimsItAndJoinsTheCodes)
{
    // Page breaks are off so that the expected lines hold nothing but the two printed lines of
    // each asset.
    criador_.semQuebraPagina = 1;
    // The species text's 49th and 50th characters are blanks: what is cut at 50 loses them.
    Sql("UPDATE RegEspecie SET Descricao = 'Utensilios domesticos e de cozinha do refeitorio  XYZ' WHERE "
        "CodigoEspecie = 102");
    // A value base of 6 and an encumbrance of 6 leave their fields empty.
    Bem(1, "A1", 2147483648u, 101, 1, DiaPlanoBem(10, 3, 2024), 10, 6);
    // The contrast to A1: an encumbrance of 3 prints Alienado, and its value base, which is not
    // set here, prints VO.
    Bem(2, "A2", 1073741824u, 102, 1, DiaPlanoBem(10, 3, 2024), 10, 3);
    // 1536 is 6 * 256, so the value base of 6 sits above the low eight bits of Tipo.
    Sql("UPDATE RegBem SET Tipo = 1536 WHERE IdBem = 1");
    const std::string itens = CabecalhoTeste() + TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(500, 2, 4, 11, 2) +
                              ItemLayoutTeste(502, 2, 7, 11, 10) + ItemLayoutTeste(503, 2, 18, 11, 2) +
                              ItemLayoutTeste(505, 2, 21, 11, 9) + demo::NaLinha(TextoLayoutTeste(3, "d>", 2, 1), 2) +
                              demo::NaLinha(ItemLayoutTeste(504, 2, 4, 11, 76), 2);
    // Reading the d> line of A2: the species text has 48 characters, then two blanks, then XYZ.
    // The cut at 50 drops XYZ, the trim drops the two blanks, and a single blank joins the asset's
    // description.
    const std::vector<std::string> esperado = {
        "2>               D  0101-A1",
        "d> Moveis Bem A1",
        "2> VO Alienado   C  0102-A2",
        "d> Utensilios domesticos e de cozinha do refeitorio Bem A2",
    };
    EXPECT_EQ(Lista(0, itens), esperado);
}

// ---- Failures -----------------------------------------------------------------------------

TEST_F(PlanoBemComBens, ACompanyComponentThatCannotBeCreatedEndsOnlyTheRequest)
{
    // The failure is set up in antes, just ahead of the run, so it strikes the company component
    // that this run creates.
    criador_.antes = [](CMAPlanoBem&) { com::InjectCreateFailure(CLSID_QKCN_Filial, 1, E_FAIL); };
    Lista(0);
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    EXPECT_EQ(resultado_.sMsgErro, "erro a iniciar a interface filial");
    // The hook is removed before the second run, which would otherwise set up the same failure
    // again. That run then succeeds on the same generator, which shows that nothing of the first
    // failure stayed behind.
    criador_.antes = nullptr;
    Lista(0);
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

TEST_F(PlanoBemComBens, AServerThatCannotBeCreatedEndsTheRunWithFalseAndReleasesTheOthers)
{
    // Failing the histories server, unlike the company component, makes the listing itself return
    // false; nothing is printed, not even band 6.
    criador_.antes = [](CMAPlanoBem&) { com::InjectCreateFailure(CLSID_Historicos, 1, E_FAIL); };
    // The listing's server pointers can be looked at only through the object, so the checks sit in
    // the hook that receives it after the run. All three must be empty although the failure hit
    // another server.
    criador_.depois = [](CMAPlanoBem& r) {
        EXPECT_FALSE(r.Bens());
        EXPECT_FALSE(r.Filial());
        EXPECT_FALSE(r.PlanoPatrimonial());
    };
    EXPECT_EQ(Lista(0), std::vector<std::string>{});
    EXPECT_FALSE(criador_.resultado);
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
}

TEST_F(PlanoBemComBens, AListingThatCannotStartPrintingFailsWithErrorNumberOne)
{
    // Without its variable memory the print engine cannot start.
    criador_.antes = [](CMAPlanoBem& r) { r.m_contexto.pMemorias = nullptr; };
    // The assets server must be released on this way out too, as it is when a server cannot be
    // created.
    criador_.depois = [](CMAPlanoBem& r) { EXPECT_FALSE(r.Bens()); };
    EXPECT_EQ(Lista(0), std::vector<std::string>{});
    EXPECT_FALSE(criador_.resultado);
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    // This failure leaves its number in the global nErroRelatorio, which tells it apart from the
    // other runs that return false.
    EXPECT_EQ(nErroRelatorio, 1);
}

// ---- Filters ------------------------------------------------------------------------------

TEST(FiltroListagem, TheDateFilterByDateMode)
{
    struct Caso {
        std::uint8_t reldat;
        std::uint8_t calcul;
        WORD aquisicao, inicioUso, garantia, manutencao, baixa;
        bool passa;
    };
    // d1 and d31 are the bounds of the period used below, so the rows that pass with them show
    // that both ends are included; fora lies one day after the end.
    const WORD d10 = DiaPlanoBem(10, 6, 2024), d1 = DiaPlanoBem(1, 1, 2024), d31 = DiaPlanoBem(31, 12, 2024), fora = DiaPlanoBem(1, 1, 2025);
    const WORD novembro = DiaPlanoBem(20, 11, 2024);
    // Modes 1, 5 and 6 compare the acquisition, 2 the start of use, 3 the warranty and 4 the
    // maintenance. Mode 0 compares no date, but with calcul set it drops an asset written off
    // before the calculation month: the 20th of November 2024 fails, the 3rd of December passes.
    // Modes 7 and 9 reject the asset whatever its dates are.
    const Caso casos[] = {
        {1, 0, d10, 0, 0, 0, 0, true},      {1, 0, fora, 0, 0, 0, 0, false},    {5, 0, d1, 0, 0, 0, 0, true},
        {6, 0, d31, 0, 0, 0, 0, true},      {2, 0, fora, d10, 0, 0, 0, true},   {2, 0, d10, fora, 0, 0, 0, false},
        {3, 0, fora, 0, d10, 0, 0, true},   {4, 0, d10, 0, 0, fora, 0, false},  {0, 0, fora, 0, 0, 0, novembro, true},
        {0, 1, fora, 0, 0, 0, 0, true},     {0, 1, fora, 0, 0, 0, novembro, false},
        {0, 1, fora, 0, 0, 0, DiaPlanoBem(3, 12, 2024), true},
        {7, 0, d10, d10, d10, d10, 0, false}, {9, 1, d10, 0, 0, 0, 0, false},
    };
    for (const Caso& c : casos) {
        // Parameters and asset are zeroed anew for each row, so no date or mode of one case
        // reaches the next.
        DCP_REL_PARAMETROS p{};
        p.reldat = c.reldat;
        p.calcul = c.calcul;
        p.datini = d1;
        p.datfim = d31;
        p.DT_CALCULO = kDezembro2024;
        RegBem bem{};
        bem.DataAquisicao = c.aquisicao;
        bem.DataInicioUso = c.inicioUso;
        bem.DataGarantia = c.garantia;
        bem.DataManutencao = c.manutencao;
        bem.DataBaixa = c.baixa;
        // The modes are widened to int because a uint8_t would be written to the stream as a
        // character.
        EXPECT_EQ(listagem::FiltraDataBem(p, bem), c.passa) << int{c.reldat} << " " << int{c.calcul};
    }
    // Open bounds.
    DCP_REL_PARAMETROS aberto{};
    // Both bounds are zero and mean no limit: the day that failed above in mode 1 now passes in
    // the same mode.
    aberto.reldat = 1;
    RegBem qualquer{};
    qualquer.DataAquisicao = fora;
    EXPECT_TRUE(listagem::FiltraDataBem(aberto, qualquer));
}

TEST(FiltroListagem, TheKindFilterAsksTheKindsTheAssetCarries)
{
    struct Caso {
        DWORD atributos;
        std::uint8_t bemvto, bembto, bemdes;
        WORD inicio;
        bool temTransacao;
        bool passa;
    };
    // The bits used are 0x20000 for a sale, 0x40000 for a write-off and 0x1000 for a split. An
    // asset passes when it carries one of the kinds asked. The splits are the exception: asked
    // alone they filter nothing, and they count as a kind once another is asked with them. A
    // period adds the demand for a transaction within it.
    const Caso casos[] = {
        {0, 0, 0, 0, 0, false, true},             // nothing asked: every asset
        {0x20000, 0, 1, 0, 0, false, false},      // a sale when write-offs are asked
        {0x40000, 0, 1, 0, 0, false, true},       // no period: the kind is enough
        {0x40000, 0, 1, 0, 1, false, false},      // a period: a transaction in it is needed
        {0x40000, 0, 1, 0, 1, true, true},
        {0x1000, 0, 0, 1, 0, false, true},        // only splits asked: every asset passes
        {0x1000, 1, 0, 1, 0, false, true},        // a split counts when splits are asked
        {0, 0, 0, 0, 1, true, false},             // a period, and no kind carried
    };
    for (const Caso& c : casos) {
        DCP_REL_PARAMETROS p{};
        p.bemvto = c.bemvto;
        p.bembto = c.bembto;
        p.bemdes = c.bemdes;
        p.datinit = c.inicio;
        // Rows with a start get the period 1 to 100, the others get zero at both ends, which means
        // no period.
        p.datfimt = c.inicio ? 100 : 0;
        RegBem bem{};
        bem.Atributos = c.atributos;
        // The filter asks a callable whether the asset has a transaction of a given kind, so the
        // test can answer from the table and needs no server. The answer ignores the kind it is
        // asked about.
        EXPECT_EQ(listagem::FiltraTransacoesPeriodo(p, bem, [&](int) { return c.temTransacao; }), c.passa)
            << std::hex << c.atributos;
    }
}

TEST(ValoresListagem, AnAssetOfTheOtherNatureHasEveryValueNegatedSumsIncluded)
{
    RegBem bem{};
    for (int i = 0; i < 8; ++i)
        bem.ValoresProprios[i].int64 = (i + 1) * 10000;
    // The last argument is the sign, 1 or -1, applied to the finished values. The null pointer
    // says that there are no calculated values, so the asset's own ones are used.
    const Registro576 positivo = listagem::ValoresBem(bem, nullptr, 1);
    const Registro576 negativo = listagem::ValoresBem(bem, nullptr, -1);
    // Own values run from 1,00 to 8,00. The first sum is value 0 plus value 2, 10000 + 30000 =
    // 40000; the second also takes off value 3 and ends at 0. These are the sums behind the second
    // and third amounts of the printed asset lines.
    EXPECT_EQ(positivo.Valores[ValorEm(104)].int64, 10000 + 30000);
    EXPECT_EQ(positivo.Valores[ValorEm(112)].int64, 10000 + 30000 - 40000);
    for (std::size_t i = 0; i < 15; ++i)
        EXPECT_EQ(negativo.Valores[i].int64, -positivo.Valores[i].int64) << i;
    EXPECT_EQ(positivo.Valores[ValorEm(40)].int64, 0);
    EXPECT_EQ(positivo.Valores[ValorEm(72)].int64, 0);   // only the calculated values fill 72 to 96

    RegValoresCalculados c{};
    c.Var1078.int64 = 7;
    c.Var1081.int64 = 9;
    // With a calculated record the values come from it: position 0 is 0 because the record's field
    // is, although the asset's own first value is 10000. The sign applies to calculated values as
    // well, so 7 and 9 come back negative.
    const Registro576 calculado = listagem::ValoresBem(bem, &c, -1);
    EXPECT_EQ(calculado.Valores[ValorEm(72)].int64, -7);
    EXPECT_EQ(calculado.Valores[ValorEm(96)].int64, -9);
    EXPECT_EQ(calculado.Valores[ValorEm(0)].int64, 0);
}

TEST(FiliaisListagem, BranchPositionsBecomeNumbersWithinTheTableOnly)
{
    const RegFilial tabela[] = {{11, "Matriz"}, {42, "Filial"}};
    // Positions count from 1: with two branches, 1 gives 11 and 2 gives 42. Zero, the first
    // position past the end and the largest WORD are left as they are, so a position outside the
    // table never indexes it.
    const std::pair<WORD, WORD> casos[] = {{0, 0}, {1, 11}, {2, 42}, {3, 3}, {65535, 65535}};
    for (const auto& [posicao, numero] : casos) {
        RegBem bem{};
        bem.Filial = posicao;
        bem.SegundaFilial = posicao;
        listagem::NumerosFiliais(bem, tabela);
        EXPECT_EQ(bem.Filial, numero);
        EXPECT_EQ(bem.SegundaFilial, numero);
    }
}


// ---- The demo company ---------------------------------------------------------------------

class PlanoBemDemo : public ListagemDemo {
protected:
    // Wires the creator in the same way as the fixture above, but adds no rows, since the data
    // come from the demo company.
    PlanoBemDemo() { gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&criador_)); }
    CriadorListagem<CMAPlanoBem> criador_;
};

TEST_F(PlanoBemDemo, PrintsTheDemoCompanyInEachLayout)
{
    // Layout 0: the assets moved between accounts of the chart in 2022 to 2024, with their
    // transfers, each account on its own pages.
    filtro_.bemtra = 1;
    // The period bounds the transfers and not the acquisition, so an asset bought long before 2022
    // is listed if it moved within these years.
    filtro_.datinit = DiaPlanoBem(1, 1, 2022);
    filtro_.datfimt = DiaPlanoBem(31, 12, 2024);
    ConfereDemo(demo::LayoutListagemPlanoBem(), 0, "ListagemPlanoBem0.txt");
    // Layouts 1 and 2: every asset, the accounts following each other; species subtotals in
    // layout 1, species breaks in layout 2.
    filtro_.bemtra = 0;
    // The period has to go together with the flag: as the filter table above shows, a period alone
    // still rejects an asset that carries no kind, and these layouts are to list them all.
    filtro_.datinit = filtro_.datfimt = 0;
    // Set only now because the comparison for layout 0 includes the page breaks.
    criador_.semQuebraPagina = 1;
    ConfereDemo(demo::LayoutListagemPlanoBem(), 1, "ListagemPlanoBem1.txt");
    ConfereDemo(demo::LayoutListagemPlanoBem(), 2, "ListagemPlanoBem2.txt");
}


// ---- The listing by managerial account ------------------------------------------------------

// The managerial chart of the stand-in, but for one account that reads as a synthetic one.
DWORD g_contaSintetica = 0;

// Passes each call on to the real chart and alters a single answer, the account type in LeConta.
// It is built by the class registration without arguments, so the account to alter reaches it
// through the global above.
class PlanoComSintetica final : public com::ComObject<PlanoComSintetica, IPlanoQK> {
public:
    // The real chart is made by its own creating function and not by class id: while this class is
    // registered under CLSID_PlanoQK, asking for that id would create another wrapper, which would
    // ask again.
    PlanoComSintetica() { suite::CriaPlanoQK(nullptr, IPlanoQK::iid, real_.ReleaseAndGetVoidAddress()); }
    HRESULT Abre(BlocoAberturaPlano bloco) override { return real_->Abre(bloco); }
    HRESULT LeConta(DWORD id, RegContaPlano* conta) override
    {
        // The real read comes first, since it fills the record and would overwrite a type set
        // before it. Its result is returned unchanged.
        const HRESULT hr = real_->LeConta(id, conta);
        // Just the low 24 bits of the id are compared, so what the top byte carries does not
        // prevent the match.
        if (conta && (id & 0xFFFFFF) == g_contaSintetica)
            conta->Tipo = 'S';
        return hr;
    }
    HRESULT GravaConta(const void* bloco) override { return real_->GravaConta(bloco); }
    HRESULT LeConfiguracao(ConfiguracaoPlanoQK* c) override { return real_->LeConfiguracao(c); }
    HRESULT BuscaOuCriaConta(BSTR c, DWORD* id) override { return real_->BuscaOuCriaConta(c, id); }
    HRESULT BuscaConta(BSTR c, DWORD* id) override { return real_->BuscaConta(c, id); }
    HRESULT QuantidadeContas(DWORD* q) override { return real_->QuantidadeContas(q); }
    HRESULT QuantidadeLista(BSTR l, DWORD r, DWORD* q) override { return real_->QuantidadeLista(l, r, q); }
    HRESULT LeLista(DWORD q, ItemListaPlano* itens) override { return real_->LeLista(q, itens); }
    HRESULT LeContaPorChave(BSTR c, DWORD* id, RegContaPlano* conta) override
    {
        return real_->LeContaPorChave(c, id, conta);
    }
    HRESULT CriaConta(BSTR c, DWORD* id) override { return real_->CriaConta(c, id); }
    HRESULT Prepara(DWORD a, DWORD b) override { return real_->Prepara(a, b); }
    // Passed on unaltered: the description of the account turned synthetic can still be read,
    // which the test of layout 0 relies on.
    HRESULT LeContaParalela(DWORD id, RegContaParalela* c) override { return real_->LeContaParalela(id, c); }
    HRESULT Inicia() override { return real_->Inicia(); }

private:
    com::ComPtr<IPlanoQK> real_;
};

// Managerial accounts 2 (with its parallel description), 3 (without) and 4; A1 and A2 under
// account 2, A3 under account 3, A4 under account 4.
class GerencialBem : public RequisicaoTeste {
protected:
    GerencialBem()
    {
        gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&criador_));
        // Account 1 of plan G is of type T and is the parent of the others by its classification;
        // it gets no heading in the expected listings, which show the accounts of type A.
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 12, '1.2.01', 'M01', 'Moveis', 'A'), ('G', 1, '01', 'GER', 'Gerencia', 'T'), "
            "('G', 2, '01.01', 'G21', 'Adm', 'A'), ('G', 3, '01.02', 'G22', 'Fab', 'A'), "
            "('G', 4, '01.03', 'G23', 'Loja', 'A')");
        // Account 3 is left out here, and that gap is what raises the parallel-description errors
        // in the tests below.
        Sql("INSERT INTO RegContaParalela (Plano, IdConta, Descricao1, Descricao2) VALUES "
            "('G', 2, 'Paralela adm', 'PA'), ('G', 4, 'Paralela loja', 'PL')");
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES (1, 2147483648, 12)");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) VALUES "
            "(101, '0101', '01.01', 'Moveis'), (102, '0102', '01.02', 'Utensilios')");
        const std::string jan = std::to_string(DiaPlanoBem(10, 1, 2024));
        // A2 has zero in Atributos, neither debit nor credit, for the tests on nature. A3 has
        // addition 7, so an error message naming it can be told from one that holds zeros.
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Especie, ContaPatrimonial, ContaGerencial, "
            "ContaGerencialInclusao, DataAquisicao, Adicao, ValoresProprios_0) VALUES "
            "(1, 'A1', 2147483648, 101, 1, 2, 2, " + jan + ", 0, 1000000), "
            "(2, 'A2', 0, 102, 1, 2, 2, " + jan + ", 0, 2000000), "
            "(3, 'A3', 2147483648, 101, 1, 3, 3, " + jan + ", 7, 3000000), "
            "(4, 'A4', 2147483648, 101, 1, 4, 4, " + jan + ", 0, 4000000)");
        filtro_.DT_CALCULO = kDezembro2024;
        criador_.semQuebraPagina = 1;
        // The error text belongs to the listing object, which the test does not hold after the
        // run, so the hook copies it to erro_ each time.
        criador_.depois = [this](CMAGerencialBem& r) { erro_ = r.UltimoErro(); };
    }

    // The account number and the class registration belong to the whole process. Both are put back
    // after each test, also after those that did not change them; otherwise a later test would
    // read the chart through the altering class.
    ~GerencialBem() override
    {
        g_contaSintetica = 0;
        com::RegisterBuiltInClass(CLSID_PlanoQK, &suite::CriaPlanoQK);
    }

    std::vector<std::string> Lista(std::uint16_t ordem, const std::string& layout)
    {
        filtro_.ordem_quebra = ordem;
        Relatorio(11, layout);
        // A run that succeeds need not write this global, so it is cleared first; otherwise a test
        // that runs several listings could read the number of the previous one.
        nErroRelatorio = 0;
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }

    // Band 1 the account's classification; band 2 the asset's code and value; band 3 a mark,
    // the kind of a transaction and its amount; band 4 the species; 5 and 6 their marks. With
    // `gerencial` band 2 also shows the managerial account's parallel description.
    static std::string Layout(bool gerencial)
    {
        // Band 3's mark includes a fixed 0,00 where the amount ends. Printed without a transaction
        // the band shows that text, and with one the amount takes its place, as in the line with
        // 5,00. The optional item 354 does more than add a column: its presence changes which
        // description tests are made.
        return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 10) +
               TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 4) + ValorPlanoBem(1070, 2, 9) +
               (gerencial ? ItemLayoutTeste(354, 2, 23, 11, 14) : std::string()) + TextoLayoutTeste(3, "3>                         0,00", 3, 1) +
               ItemLayoutTeste(1500, 3, 4, 11, 15) + ValorPlanoBem(1518, 3, 20) + TextoLayoutTeste(4, "4>", 4, 1) +
               ItemLayoutTeste(1101, 4, 4, 11, 6) + TextoLayoutTeste(5, "5>", 5, 1) + TextoLayoutTeste(6, "6>", 6, 1);
    }

    CriadorListagem<CMAGerencialBem> criador_;
    ResultadoRequisicao resultado_;
    std::string erro_;
};

TEST_F(GerencialBem, LayoutZeroListsTheAnalyticAccountsAndNotASyntheticOneWhoseDescriptionIsStillTested)
{
    // Account 4 reads as synthetic: its asset is not listed, but its description is read
    // while the list is built, and account 3's missing one is reported there (124).
    g_contaSintetica = 4;
    com::RegisterBuiltInClass(CLSID_PlanoQK, &com::CreateInstanceOf<PlanoComSintetica>);
    // With A3 moved, account 3 has no assets and no asset line meets the missing description. The
    // only report left is the one from building the list, so its number 124 is not replaced by a
    // later one.
    Sql("UPDATE RegBem SET ContaGerencial = 2 WHERE IdBem = 3");
    const std::vector<std::string> esperado = {
        "1> 01.01",
        "2> A1         100,00",
        "2> A2         200,00",
        "2> A3         300,00",
        "5>",
        "6>",
    };
    EXPECT_EQ(Lista(0, Layout(false)), esperado);
    EXPECT_EQ(nErroRelatorio, 124);
    // The asset's code is empty and the addition is 0 because no asset has been read yet when the
    // list is built.
    EXPECT_EQ(erro_, "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem:  Adicao: 0 .");
}

TEST_F(GerencialBem, TheLastFailingParallelTestGivesTheErrorNumberOfItsLayout)
{
    // Accounts come from the creator: no list is built. A3's account has no description.
    criador_.antes = [](CMAGerencialBem& r) {
        // The listing keeps a pointer to this record beyond the hook's end, so it has to be
        // static. It is zeroed at the start, and each run writes the same values into it again.
        static DCP_REL_REGISTRO_CONTA conta{};
        conta.PosicaoCP = 3;
        std::memcpy(conta.Classificacao, "01.02", 5);
        // Accounts handed over before the run make the listing skip building its own list, and
        // with it error 124. Pointer and count have to be set together.
        r.m_pRegistrosConta = &conta;
        r.m_nRegistrosConta = 1;
    };
    struct Caso {
        std::uint16_t ordem;
        bool gerencial;
        std::int16_t erro;
    };
    // With item 354 in the layout a further test fails after the first and leaves its own number,
    // for example 131 becomes 132 in layout 0. The number 132 also belongs to layout 1 without the
    // item, so a number alone does not identify the layout.
    for (const Caso& c : {Caso{0, false, 131}, Caso{0, true, 132}, Caso{1, false, 132}, Caso{1, true, 135},
                          Caso{2, false, 136}, Caso{2, true, 137}}) {
        Lista(c.ordem, Layout(c.gerencial));
        EXPECT_EQ(nErroRelatorio, c.erro) << c.ordem << " " << c.gerencial;
        EXPECT_EQ(erro_, "Conta Paralela QK não cadastrada, e ou Invalida! ->CodBem: A3 Adicao: 7 .");
        // A missing description is reported but does not stop the printing; the request still
        // succeeds.
        EXPECT_EQ(resultado_.lImpressaoOk, 1);
    }
}

TEST_F(GerencialBem, LayoutsOneAndTwoPrintBandThreeAfterEveryLineAndTheSpeciesBreaks)
{
    // A2 has no nature bits: layout 1 gives it its account's, layout 2 keeps none.
    for (std::uint16_t ordem : {1, 2}) {
        // The leading blank gives both texts the same length, so the rest of the expected line
        // keeps its columns. In layout 2 an asset without nature does not match its debit account
        // and is turned negative.
        const std::string valorA2 = ordem == 1 ? " 200,00" : "-200,00";
        // No transactions are asked for, so band 3 shows its fixed 0,00 after each asset. Band 4
        // has the species alone, because item 1070 keeps no break total in this layout. A3 has no
        // parallel description and its line simply ends after the amount.
        const std::vector<std::string> esperado = {
            "1> 01.01",
            "2> A1         100,00  Paralela adm",
            "3>                         0,00",
            "4> 01.01",
            "2> A2        " + valorA2 + "  Paralela adm",
            "3>                         0,00",
            "4> 01.02",
            "5>",
            "1> 01.02",
            "2> A3         300,00",
            "3>                         0,00",
            "4> 01.01",
            "5>",
            "1> 01.03",
            "2> A4         400,00  Paralela loja",
            "3>                         0,00",
            "4> 01.01",
            "5>",
            "6>",
        };
        EXPECT_EQ(Lista(ordem, Layout(true)), esperado) << ordem;
    }
}

TEST_F(GerencialBem, AnAssetWithoutNatureTakesItsAccountsExceptInLayoutTwo)
{
    // A2 has no nature bits; account 1 is a debit one.
    const std::string layout = CabecalhoTeste() + TextoLayoutTeste(2, "2>", 2, 1) +
                               ItemLayoutTeste(1000, 2, 4, 11, 4) + ValorPlanoBem(1070, 2, 9);
    // Runs the whole listing for an order and picks A2's line. If the asset was not printed it
    // returns an empty text, so the comparison fails and shows that the line is missing.
    const auto linhaA2 = [&](std::uint16_t ordem) {
        for (const std::string& linha : Lista(ordem, layout))
            if (linha.starts_with("2> A2"))
                return linha;
        return std::string();
    };
    EXPECT_EQ(linhaA2(0), "2> A2         200,00");
    EXPECT_EQ(linhaA2(1), "2> A2         200,00");
    EXPECT_EQ(linhaA2(2), "2> A2        -200,00");
}

TEST_F(GerencialBem, LayoutZeroPrintsTheTransfersOfTheListedManagerialAccount)
{
    // Asking for transfers makes layout 0 print band 3 once for each transaction found, and leaves
    // out A2 and A4, which do not get the transfer bit below.
    filtro_.bemtra = 1;
    filtro_.datinit = DiaPlanoBem(1, 1, 2024);
    filtro_.datfimt = DiaPlanoBem(31, 12, 2024);
    Sql("UPDATE RegBem SET Atributos = Atributos | 4194304 WHERE IdBem IN (1, 3)");
    // A1 went from managerial account 2 to 3; A3 came into 3 from 2. Their asset-chart
    // accounts did not change.
    const std::uint32_t transferencia = 1u | (11u << 1) | 0x400;
    // Both moves run from managerial account 2 to 3 while the asset account is 1 on both sides, so
    // a direction taken from the asset accounts could not tell them apart. A1 is still filed under
    // account 2 and reads Saída; A3 under account 3 reads Entrada.
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
        "ContaPatrimonialDestino, ContaGerencialOrigem, ContaGerencialDestino, Montantes_0) VALUES "
        "(1, 1, " + std::to_string(DiaPlanoBem(5, 4, 2024)) + ", " + std::to_string(transferencia) + ", 1, 1, 2, 3, 50000), "
        "(2, 3, " + std::to_string(DiaPlanoBem(6, 4, 2024)) + ", " + std::to_string(transferencia) + ", 1, 1, 2, 3, 60000)");
    const std::vector<std::string> esperado = {
        "1> 01.01",
        "2> A1         100,00",
        "3> Saída Transf.           5,00",
        "5>",
        "1> 01.02",
        "2> A3         300,00",
        "3> Entrada Transf.         6,00",
        "5>",
        "6>",
    };
    EXPECT_EQ(Lista(0, Layout(false)), esperado);
}

TEST_F(GerencialBem, AManagerialChartWithoutAnalyticAccountsPrintsBandSixAlone)
{
    // The account of type T remains, so the chart is not empty; it just has no account that can be
    // listed.
    Sql("DELETE FROM RegContaPlano WHERE Plano = 'G' AND Tipo = 'A'");
    EXPECT_EQ(Lista(0, Layout(false)), std::vector<std::string>{"6>"});
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(GerencialBem, TheCalculationMonthAndTheStateBitsLeaveAssetsOutBeforeTheFilters)
{
    struct Caso {
        std::uint8_t calcul;
        std::uint8_t reldat;
        std::uint32_t bits;
        WORD aquisicao;
        bool listado;
    };
    const WORD janeiro = DiaPlanoBem(10, 1, 2024), depois = DiaPlanoBem(2, 1, 2025);
    // With calcul set, an asset bought after the calculation month is left out: the 2nd of January
    // 2025 against December 2024. In date mode 1 either state bit excludes the asset, mode 5
    // admits 0x4 and mode 6 admits 0x8. The date bounds are zero, so the dates themselves exclude
    // nothing in these modes.
    const Caso casos[] = {
        {1, 0, 0, janeiro, true}, {1, 0, 0, depois, false}, {0, 0, 0, depois, true},
        {0, 1, 0, janeiro, true}, {0, 1, 0x4, janeiro, false}, {0, 1, 0x8, janeiro, false},
        {0, 5, 0x4, janeiro, true}, {0, 5, 0x8, janeiro, false}, {0, 6, 0x8, janeiro, true},
        {0, 6, 0x4, janeiro, false},
    };
    const std::string layout = CabecalhoTeste() + TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 4);
    for (const Caso& c : casos) {
        // The whole attribute field of A1 is rewritten for each case, so bits of the previous one
        // do not remain. The debit bit is put back each time.
        Sql("UPDATE RegBem SET Atributos = " + std::to_string(2147483648u | c.bits) +
            ", DataAquisicao = " + std::to_string(c.aquisicao) + " WHERE IdBem = 1");
        filtro_.calcul = c.calcul;
        filtro_.reldat = c.reldat;
        const std::vector<std::string> linhas = Lista(0, layout);
        // Compares the whole line, which works because this layout prints nothing beside the
        // asset's code.
        const bool listado = std::find(linhas.begin(), linhas.end(), "2> A1") != linhas.end();
        EXPECT_EQ(listado, c.listado) << int{c.calcul} << " " << int{c.reldat} << " " << c.bits;
    }
}

TEST_F(GerencialBem, ACompanyComponentThatCannotBeCreatedEndsOnlyTheRequest)
{
    criador_.antes = [](CMAGerencialBem&) { com::InjectCreateFailure(CLSID_QKCN_Filial, 1, E_FAIL); };
    Lista(0, Layout(false));
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    EXPECT_EQ(resultado_.sMsgErro, "erro a iniciar a interface filial");
    // Replaces the first hook, so now the company component is created and the transactions server
    // fails. This time the listing itself returns false, as it does in the chart listing when its
    // histories server fails.
    criador_.antes = [](CMAGerencialBem&) { com::InjectCreateFailure(CLSID_Transacoes, 1, E_FAIL); };
    Lista(0, Layout(false));
    EXPECT_FALSE(criador_.resultado);
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
}

class GerencialBemDemo : public ListagemDemo {
protected:
    // The same wiring as for the chart listing of the demo company, with the managerial listing as
    // the one created.
    GerencialBemDemo() { gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&criador_)); }
    CriadorListagem<CMAGerencialBem> criador_;
};

TEST_F(GerencialBemDemo, PrintsTheDemoCompanyInEachLayout)
{
    // Layout 0: the assets moved between managerial accounts in 2022 to 2024, with their
    // transfers, each account on its own pages.
    filtro_.bemtra = 1;
    filtro_.datinit = DiaPlanoBem(1, 1, 2022);
    filtro_.datfimt = DiaPlanoBem(31, 12, 2024);
    ConfereDemo(demo::LayoutListagemGerencialBem(), 0, "ListagemGerencialBem0.txt");
    // Layouts 1 and 2: every asset, the accounts following each other, with species breaks and
    // band 3 under each line.
    filtro_.bemtra = 0;
    // Cleared for the same reason as in the chart listing: a period left behind would drop the
    // assets that carry no transaction kind.
    filtro_.datinit = filtro_.datfimt = 0;
    criador_.semQuebraPagina = 1;
    // Orders 1 and 2 use another layout text than order 0, one made for the species breaks and for
    // band 3 under each line.
    ConfereDemo(demo::LayoutListagemGerencialBemEspecies(), 1, "ListagemGerencialBem1.txt");
    ConfereDemo(demo::LayoutListagemGerencialBemEspecies(), 2, "ListagemGerencialBem2.txt");
}

// A listing deleted without a run holds no server: its release calls nothing and leaves the
// last server result, which the request's error message shows, as it was.
template <class Listagem>
void ConfereLiberacaoSemServidores(const char* nome)
{
    // The checks are shared by four listing types, so a failure needs the name to tell which one
    // it came from.
    SCOPED_TRACE(nome);
    // A recognisable value other than success: a release that called a server and stored its
    // result would replace it.
    hrUltimo = 0x1234;
    {
        // The inner block ends the object's life before the check, so the destructor has already
        // run when hrUltimo is read.
        Listagem listagem;
    }
    EXPECT_EQ(hrUltimo, 0x1234);
}

TEST(ListagensSemServidores, DeletingAListingThatHoldsNoServerLeavesTheLastServerResult)
{
    ConfereLiberacaoSemServidores<CMAPlanoBem>("asset chart");
    ConfereLiberacaoSemServidores<CMAGerencialBem>("managerial chart");
    ConfereLiberacaoSemServidores<CMAPlantaBem>("plants");
    ConfereLiberacaoSemServidores<CMALocalBem>("locations");
    // The global is set back to zero so that the marker value does not show up as a server result
    // in tests that run later.
    hrUltimo = 0;
}

}   // namespace
}   // namespace qk::test
