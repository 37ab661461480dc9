// The asset listing by chart account, run by a creator over a company of the tests: its three
// layouts, the account and species bands, the filters, the asset line's records and the
// transactions section.
#include "CriadorListagem.h"
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/reports/ListagemBens.h"
#include "ZTCPGeradorS/reports/MAPlanoBem.h"
#include "ZTCPGeradorS/server/ServicosRoteiro.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/IQKCN_Filial.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"
#include "tests/support/ProgramasServidores.h"
#include "tools/RelatoriosDemo.h"

#include <chrono>
#include <sstream>

namespace qk::test {
namespace {

constexpr WORD kDezembro2024 = 12 * (2024 - 1848) + 12;

WORD Dia(int dia, int mes, int ano)
{
    return MaParaDma(dia, static_cast<WORD>(12 * (ano - 1848) + mes));
}

// A money item that also keeps the break total of its band.
std::string ValorComQuebra(int codigo, int faixa, int coluna)
{
    std::string linha = demo::ItemValor(codigo, "q" + std::to_string(codigo) + "_" + std::to_string(faixa), "", faixa,
                                        coluna, 12);
    // The 16th field is the break-total flag.
    std::size_t posicao = 0;
    for (int i = 0; i < 16; ++i)
        posicao = linha.find('|', posicao) + 1;
    return linha.insert(posicao, "1");
}

std::string Valor(int codigo, int faixa, int coluna)
{
    return demo::ItemValor(codigo, "v" + std::to_string(codigo) + "_" + std::to_string(faixa), "", faixa, coluna, 12);
}

// Band 1 the account's classification; band 2 the asset's code, species code and values
// (1070 keeps a break total); band 3 the transaction's kind, amount and 1535; band 4 the
// species; bands 5 and 6 their marks.
std::string LayoutListagem()
{
    return CabecalhoTeste() + TextoLayoutTeste(1, "1>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 10) +
           ItemLayoutTeste(302, 1, 15, 11, 12) + TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(1000, 2, 4, 11, 4) +
           ItemLayoutTeste(1101, 2, 9, 11, 6) + ValorComQuebra(1070, 2, 16) + Valor(1082, 2, 29) +
           Valor(1083, 2, 42) + ItemLayoutTeste(1005, 2, 55, 0, 3) + TextoLayoutTeste(3, "3>", 3, 1) +
           ItemLayoutTeste(1500, 3, 4, 11, 15) + Valor(1518, 3, 20) + Valor(1535, 3, 33) +
           ItemLayoutTeste(1513, 3, 46, 11, 20) + TextoLayoutTeste(4, "4>", 4, 1) + ItemLayoutTeste(1101, 4, 4, 11, 6) +
           TextoLayoutTeste(5, "5>", 5, 1) + TextoLayoutTeste(6, "6>", 6, 1);
}

class PlanoBem : public RequisicaoTeste {
protected:
    PlanoBem()
    {
        gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&criador_));
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 42, 'Filial')");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial) VALUES (2, 42)");
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 12, '1.2.01', 'M01', 'Moveis', 'A'), ('C', 13, '1.2.02', 'V01', 'Veiculos', 'A'), "
            "('C', 14, '1.1.01', 'CX', 'Caixa', 'A'), ('G', 2, '01.01', 'G21', 'Adm', 'A')");
        // Account 1 is a debit account, 2 a credit one, 3 a debit one without assets.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES "
            "(1, 2147483648, 12), (2, 1073741824, 13), (3, 2147483648, 14)");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) VALUES "
            "(101, '0101  ', '01.01', 'Moveis'), (102, '0102', '01.02', 'Utensilios')");
        Sql("INSERT INTO RegHistorico (Codigo, Texto, TextoCurto) VALUES (7, 'Venda *', 'HV07')");
        Sql("INSERT INTO RegPropriedades (MesReferencia) VALUES (" + std::to_string(kDezembro2024) + ")");
        filtro_.DT_CALCULO = kDezembro2024;
    }

    // An asset: id, code, first word, species, account, acquisition day, own value (whole
    // units; values 2 and 3 are a tenth and a fifth of it).
    void Bem(int id, const std::string& codigo, std::uint64_t atributos, int especie, int conta, WORD aquisicao,
             long long centavos, int vinculo = 0)
    {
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
        const std::uint32_t atributos = 1u | (static_cast<std::uint32_t>(tipo) << 1) | bits;
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
            "ContaPatrimonialDestino, FilialOrigem, FilialDestino, Historico, Complemento, Montantes_0) VALUES (" +
            std::to_string(id) + ", " + std::to_string(bem) + ", " + std::to_string(dia) + ", " +
            std::to_string(atributos) + ", " + std::to_string(origem) + ", " + std::to_string(destino) + ", 2, 2, " +
            std::to_string(historico) + ", 'NF 9', " + std::to_string(centavos * 10000) + ")");
    }

    // The listing in layout `ordem` over the request's filter; the marked lines it printed.
    std::vector<std::string> Lista(std::uint16_t ordem, const std::string& layout = LayoutListagem())
    {
        filtro_.ordem_quebra = ordem;
        Relatorio(11, layout);
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }

    CriadorListagem<CMAPlanoBem> criador_;
    ResultadoRequisicao resultado_;
};

// Three assets of the debit account 1: a debit one, a credit one (its values turned round)
// and a debit one of the first species again; one asset of the credit account 2.
class PlanoBemComBens : public PlanoBem {
protected:
    PlanoBemComBens()
    {
        Bem(1, "A1", 2147483648u, 101, 1, Dia(10, 3, 2023), 100);
        Bem(2, "A2", 1073741824u, 102, 1, Dia(10, 3, 2024), 50);
        Bem(3, "A3", 2147483648u, 101, 1, Dia(11, 3, 2024), 30);
        Bem(4, "A4", 1073741824u, 102, 2, Dia(12, 3, 2024), 70);
    }
};

TEST_F(PlanoBemComBens, LayoutZeroListsEachAccountOnItsOwnPagesAndEndsWithBandSix)
{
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
    EXPECT_TRUE(criador_.resultado);
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

TEST_F(PlanoBemComBens, LayoutOnePrintsTheSpeciesSubtotalsInBandFour)
{
    criador_.semQuebraPagina = 1;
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
    filtro_.reldat = 1;
    filtro_.datini = Dia(1, 1, 2024);
    const std::vector<std::string> lista = Lista(2);
    ASSERT_GE(lista.size(), 4u);
    EXPECT_EQ(lista[0], "1> 1.2.01     Moveis");
    EXPECT_EQ(lista[1].substr(0, 2), "4>");
    EXPECT_EQ(lista[2].substr(0, 7), "2> A2  ");
}

TEST_F(PlanoBemComBens, AnAccountWhoseAssetsAllFailPrintsNoBandAndNoPageBreak)
{
    // Only the assets of 2024 up to the 11th of March: account 2's one asset fails.
    filtro_.reldat = 1;
    filtro_.datini = Dia(1, 1, 2024);
    filtro_.datfim = Dia(11, 3, 2024);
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
    Sql("DELETE FROM RegContaPatrimonial");
    EXPECT_EQ(Lista(0), std::vector<std::string>{"6>"});
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(PlanoBemComBens, ABreakOrderOutsideTheLayoutsPrintsNothingAndSucceeds)
{
    EXPECT_EQ(Lista(3), std::vector<std::string>{});
    EXPECT_TRUE(criador_.resultado);
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(PlanoBemComBens, TransfersReadOutOfTheListedAccountAndIntoIt)
{
    criador_.semQuebraPagina = 1;
    filtro_.bemtra = 1;
    filtro_.datinit = Dia(1, 1, 2024);
    filtro_.datfimt = Dia(31, 12, 2024);
    Sql("UPDATE RegBem SET Atributos = Atributos | 4194304 WHERE IdBem IN (1, 4)");
    // A1 left account 1 for account 2 and came back; A4 came from account 1.
    Transacao(1, 1, Dia(5, 4, 2024), 11, 0x200, 1, 2, 7);
    Transacao(2, 4, Dia(6, 4, 2024), 11, 0x200, 1, 2);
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
    filtro_.datinit = Dia(1, 1, 2024);
    filtro_.datfimt = Dia(31, 12, 2024);
    Sql("UPDATE RegBem SET Atributos = Atributos | 262144 WHERE IdBem IN (1, 3)");
    Transacao(1, 1, Dia(5, 4, 2024), 5, 0x200, 1, 0, 99);   // a history code the server lacks
    Transacao(2, 1, Dia(6, 4, 2024), 5, 0x200, 1, 0);
    Transacao(3, 3, Dia(7, 4, 2024), 5, 0x200, 1, 0);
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
    criador_.semQuebraPagina = 1;
    // The species text's 49th and 50th characters are blanks: what is cut at 50 loses them.
    Sql("UPDATE RegEspecie SET Descricao = 'Utensilios domesticos e de cozinha do refeitorio  XYZ' WHERE "
        "CodigoEspecie = 102");
    // A value base of 6 and an encumbrance of 6 leave their fields empty.
    Bem(1, "A1", 2147483648u, 101, 1, Dia(10, 3, 2024), 10, 6);
    Bem(2, "A2", 1073741824u, 102, 1, Dia(10, 3, 2024), 10, 3);
    Sql("UPDATE RegBem SET Tipo = 1536 WHERE IdBem = 1");
    const std::string itens = CabecalhoTeste() + TextoLayoutTeste(2, "2>", 2, 1) + ItemLayoutTeste(500, 2, 4, 11, 2) +
                              ItemLayoutTeste(502, 2, 7, 11, 10) + ItemLayoutTeste(503, 2, 18, 11, 2) +
                              ItemLayoutTeste(505, 2, 21, 11, 9) + demo::NaLinha(TextoLayoutTeste(3, "d>", 2, 1), 2) +
                              demo::NaLinha(ItemLayoutTeste(504, 2, 4, 11, 76), 2);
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
    criador_.antes = [](CMAPlanoBem&) { com::InjectCreateFailure(CLSID_QKCN_Filial, 1, E_FAIL); };
    Lista(0);
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    EXPECT_EQ(resultado_.sMsgErro, "erro a iniciar a interface filial");
    criador_.antes = nullptr;
    Lista(0);
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
}

TEST_F(PlanoBemComBens, AServerThatCannotBeCreatedEndsTheRunWithFalseAndReleasesTheOthers)
{
    criador_.antes = [](CMAPlanoBem&) { com::InjectCreateFailure(CLSID_Historicos, 1, E_FAIL); };
    criador_.depois = [](CMAPlanoBem& r) {
        EXPECT_FALSE(r.m_pBens);
        EXPECT_FALSE(r.m_pFilial);
        EXPECT_FALSE(r.m_pPlanoPatrimonial);
    };
    EXPECT_EQ(Lista(0), std::vector<std::string>{});
    EXPECT_FALSE(criador_.resultado);
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
}

TEST_F(PlanoBemComBens, AListingThatCannotStartPrintingFailsWithErrorNumberOne)
{
    // Without its variable memory the print engine cannot start.
    criador_.antes = [](CMAPlanoBem& r) { r.m_contexto.pMemorias = nullptr; };
    criador_.depois = [](CMAPlanoBem& r) { EXPECT_FALSE(r.m_pBens); };
    EXPECT_EQ(Lista(0), std::vector<std::string>{});
    EXPECT_FALSE(criador_.resultado);
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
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
    const WORD d10 = Dia(10, 6, 2024), d1 = Dia(1, 1, 2024), d31 = Dia(31, 12, 2024), fora = Dia(1, 1, 2025);
    const WORD novembro = Dia(20, 11, 2024);
    const Caso casos[] = {
        {1, 0, d10, 0, 0, 0, 0, true},      {1, 0, fora, 0, 0, 0, 0, false},    {5, 0, d1, 0, 0, 0, 0, true},
        {6, 0, d31, 0, 0, 0, 0, true},      {2, 0, fora, d10, 0, 0, 0, true},   {2, 0, d10, fora, 0, 0, 0, false},
        {3, 0, fora, 0, d10, 0, 0, true},   {4, 0, d10, 0, 0, fora, 0, false},  {0, 0, fora, 0, 0, 0, novembro, true},
        {0, 1, fora, 0, 0, 0, 0, true},     {0, 1, fora, 0, 0, 0, novembro, false},
        {0, 1, fora, 0, 0, 0, Dia(3, 12, 2024), true},
        {7, 0, d10, d10, d10, d10, 0, false}, {9, 1, d10, 0, 0, 0, 0, false},
    };
    for (const Caso& c : casos) {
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
        EXPECT_EQ(listagem::FiltraDataBem(p, bem), c.passa) << int{c.reldat} << " " << int{c.calcul};
    }
    // Open bounds.
    DCP_REL_PARAMETROS aberto{};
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
        p.datfimt = c.inicio ? 100 : 0;
        RegBem bem{};
        bem.Atributos = c.atributos;
        EXPECT_EQ(listagem::FiltraTransacoesPeriodo(p, bem, [&](int) { return c.temTransacao; }), c.passa)
            << std::hex << c.atributos;
    }
}

TEST(ValoresListagem, AnAssetOfTheOtherNatureHasEveryValueNegatedSumsIncluded)
{
    RegBem bem{};
    for (int i = 0; i < 8; ++i)
        bem.ValoresProprios[i].int64 = (i + 1) * 10000;
    const Registro576 positivo = listagem::ValoresBem(bem, nullptr, 1);
    const Registro576 negativo = listagem::ValoresBem(bem, nullptr, -1);
    EXPECT_EQ(positivo.Valores[ValorEm(104)].int64, 10000 + 30000);
    EXPECT_EQ(positivo.Valores[ValorEm(112)].int64, 10000 + 30000 - 40000);
    for (std::size_t i = 0; i < 15; ++i)
        EXPECT_EQ(negativo.Valores[i].int64, -positivo.Valores[i].int64) << i;
    EXPECT_EQ(positivo.Valores[ValorEm(40)].int64, 0);
    EXPECT_EQ(positivo.Valores[ValorEm(72)].int64, 0);   // only the calculated values fill 72 to 96

    RegValoresCalculados c{};
    c.Var1078.int64 = 7;
    c.Var1081.int64 = 9;
    const Registro576 calculado = listagem::ValoresBem(bem, &c, -1);
    EXPECT_EQ(calculado.Valores[ValorEm(72)].int64, -7);
    EXPECT_EQ(calculado.Valores[ValorEm(96)].int64, -9);
    EXPECT_EQ(calculado.Valores[ValorEm(0)].int64, 0);
}

TEST(FiliaisListagem, BranchPositionsBecomeNumbersWithinTheTableOnly)
{
    const RegFilial tabela[] = {{11, "Matriz"}, {42, "Filial"}};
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

// The demo company seeded into a folder of the test, the request's company.
class ListagemDemo : public RequisicaoTeste {
protected:
    ListagemDemo()
    {
        EXPECT_EQ(ExecutaPrograma(QK_SEED_DEMO, {demo_.str()}, std::chrono::seconds(120)), 0);
        GravaRegistro("SOFTWARE\\QK Sistemas\\Empresas\\DEMO", "CP", demo_.str());
        CopyFixedText(parametros_.sEmpresa, "DEMO");
        // The values of December 2024 calculated, the value bases VO and AD.
        filtro_.DT_CALCULO = 12 * (2024 - 1848) + 12;
        filtro_.calcul = 1;
        filtro_.valori = 1;
        filtro_.adicao = 1;
    }

    // The printed pages in UTF-8, each line without its trailing blanks.
    static std::string Paginas(const std::string& impresso)
    {
        std::istringstream linhas(platform::Latin1ToUtf8(impresso));
        std::string texto;
        for (std::string linha; std::getline(linhas, linha);) {
            linha.erase(linha.find_last_not_of(' ') + 1);
            texto += linha + "\n";
        }
        return texto;
    }

    // The listing of `layout` with the request so far, against the golden pages `arquivo`.
    void ConfereDemo(const std::string& texto, std::uint16_t ordem, const std::string& arquivo)
    {
        filtro_.ordem_quebra = ordem;
        Relatorio(11, texto);
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 1) << r.sMsgErro;
        const std::string obtido = Paginas(r.impresso);
        if (const char* pasta = std::getenv("QK_GRAVA_PAGINAS"))
            WriteFile(std::filesystem::path(pasta) / arquivo, obtido);
        EXPECT_EQ(obtido, ReadFile(std::filesystem::path(QK_TEST_DATA_DIR) / arquivo)) << arquivo;
    }

    TempDir demo_;
};

class PlanoBemDemo : public ListagemDemo {
protected:
    PlanoBemDemo() { gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&criador_)); }
    CriadorListagem<CMAPlanoBem> criador_;
};

TEST_F(PlanoBemDemo, PrintsTheDemoCompanyInEachLayout)
{
    // Layout 0: the assets moved between accounts of the chart in 2022 to 2024, with their
    // transfers, each account on its own pages.
    filtro_.bemtra = 1;
    filtro_.datinit = Dia(1, 1, 2022);
    filtro_.datfimt = Dia(31, 12, 2024);
    ConfereDemo(demo::LayoutListagemPlanoBem(), 0, "ListagemPlanoBem0.txt");
    // Layouts 1 and 2: every asset, the accounts following each other; species subtotals in
    // layout 1, species breaks in layout 2.
    filtro_.bemtra = 0;
    filtro_.datinit = filtro_.datfimt = 0;
    criador_.semQuebraPagina = 1;
    ConfereDemo(demo::LayoutListagemPlanoBem(), 1, "ListagemPlanoBem1.txt");
    ConfereDemo(demo::LayoutListagemPlanoBem(), 2, "ListagemPlanoBem2.txt");
}

}   // namespace
}   // namespace qk::test
