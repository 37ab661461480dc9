// The assets by account in foreign currency (reports 14 to 18): the conversion of a line's
// values, the set-up that fails before printing, and whole requests over a company of the
// tests with their groups, movement lines and totals.
#include "EstadoNiveis.h"
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/niveis/CMAContaBemME.h"
#include "ZTCPGeradorS/server/MetodoAcesso.h"
#include "ZTCPGeradorS/server/ServicosRoteiro.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IServidorPropriedades.h"
#include "platform/com/Activation.h"
#include "platform/win/Bstr.h"
#include "suite/ServidorSuite.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace qk::test {
namespace {

constexpr WORD kMarco2024ContaBemME = 12 * (2024 - 1848) + 3;
// The last day the conversion index is asked for without the override word, and the next.
constexpr WORD kDia31Dez1995 = 54057;
constexpr WORD kDia1Jan1996 = 54058;

// Hands the report the dispatcher built to the test's steps in place of its run.
class Passos : public IObservadorDespacho {
public:
    std::optional<std::int32_t> Observa(const RelatorioDespachado& relatorio, std::string_view) override
    {
        if (const auto* r = std::get_if<CCMAContaBemME*>(&relatorio); r && passos)
            return passos(**r);
        return std::nullopt;
    }

    std::function<std::int32_t(CCMAContaBemME&)> passos;
};

void Nome(std::uint8_t (&campo)[50], const char* nome)
{
    std::memset(campo, 0, sizeof campo);
    std::memcpy(campo, nome, std::strlen(nome));
}

class ContaBemME : public RequisicaoTeste {
protected:
    ContaBemME()
    {
        gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&passos_));
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 42, 'Filial Norte')");
        Sql("INSERT INTO RegContaPlano (Plano, Id, IdTitulo, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 10, 0, '1', 'AT', 'ATIVO', 'T'), ('C', 11, 10, '1.2', 'IM', 'IMOBILIZADO', 'T'), "
            "('C', 12, 11, '1.2.01', 'M01', 'Moveis', 'A'), ('C', 13, 11, '1.2.02', 'V01', 'Veiculos', 'A')");
        // Both accounts are debit accounts.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil) VALUES "
            "(1, 2147483648, 12), (2, 2147483648, 13)");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, CodigoFormatado, Descricao) VALUES "
            "(10, '0010', '00.10', 'Mesas'), (20, '0020', '00.20', 'Cadeiras')");
        Sql("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, CodigoProprio, Descricao, Id) VALUES "
            "(1, 1, 'L1', 'REC', 'Recepcao', 1), (1, 2, 'L2', 'OFI', 'Oficina', 2)");
        // A1 and A2 (species 10) and B3 (species 20) under account 1, in branches 1, 2, 2 and
        // locations 1, 2, 2; V4, a credit asset, under the debit account 2. Each carries the
        // flag of its movement kind (sale 17, write-off 18, split 12, transfer 22).
        const std::string d1 = std::to_string(kDia1Jan1996);
        const std::string d0 = std::to_string(kDia31Dez1995);
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Especie, ContaPatrimonial, Filial, Local, "
            "DataAquisicao, Descricao, ValoresProprios_0, ValoresProprios_1, ValoresProprios_5) VALUES "
            "(1, 'A1', 131072, 0, 10, 1, 1, 1, " + d1 + ", 'Mesa', 5000000, 1000000, 200000), "
            "(2, 'A2', 262144, 0, 10, 1, 2, 2, " + d0 + ", 'Mesa grande', 6000000, 2000000, 0), "
            "(3, 'B3', 4194304, 0, 20, 1, 2, 2, " + d1 + ", 'Cadeira', 700000, 500000, 100000), "
            "(4, 'V4', 1073745920, 0, 20, 2, 1, 1, " + d1 + ", 'Carro', 900000, 100000, 0)");
        // A sale of A1 (+332 30,0000, +412 6,0000), a write-off of A2, B3 transferred out of
        // account 1, a split of V4; all in March 2024.
        const std::string dia = std::to_string(MaParaDma(10, kMarco2024ContaBemME));
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
            "ContaPatrimonialDestino, Montantes_0, Montantes_1, Valores_6) VALUES "
            "(1, 1, " + dia + ", 15, 0, 0, 400000, 300000, 60000), (2, 2, " + dia + ", 11, 0, 0, 100000, 100000, 0), "
            "(3, 3, " + dia + ", 23, 1, 2, 200000, 200000, 0), (4, 4, " + dia + ", 19, 0, 0, 50000, 50000, 0)");
        Sql("INSERT INTO RegPropriedades (NomeIndiceUfir, MesReferencia) VALUES ('UFIR', " +
            std::to_string(kMarco2024ContaBemME) + ")");
        // The conversion index 1,0000 on the last day asked and 1,5000 the day after; the
        // dollar 2,0000 and the euro 4,0000 from day 54000.
        Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('UFIR', 54000, 9000), ('UFIR', " + d0 +
            ", 10000), ('UFIR', " + d1 + ", 15000), ('DOLAR', 54000, 20000), ('DOLAR', " + d0 +
            ", 20000), ('DOLAR', " + d1 + ", 20000), ('EURO', 54000, 40000), ('EURO', " + d0 +
            ", 40000), ('EURO', " + d1 + ", 40000)");
        filtro_.DT_CALCULO = kMarco2024ContaBemME;
        filtro_.valori = 1;
        filtro_.cLstaBensComVS = 's';
        filtro_.Nivel = 99;
        filtro_.datinit = MaParaDma(1, kMarco2024ContaBemME);
        filtro_.datfimt = MaParaDma(31, kMarco2024ContaBemME);
        filtro_.bemvto = filtro_.bembto = filtro_.bemtra = filtro_.bemdes = 1;
        filtro_.iQtdMoedas = 2;
        Nome(filtro_.moeda1, "DOLAR");
        Nome(filtro_.moeda2, "EURO");
    }

    // One request of report `numero`; the marked lines it printed. With `passos` they take
    // the place of the run.
    std::vector<std::string> Roda(std::int16_t numero, const std::string& itens,
                                  std::function<std::int32_t(CCMAContaBemME&)> passos = {})
    {
        passos_.passos = std::move(passos);
        Relatorio(numero, CabecalhoTeste() + itens);
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }

    Passos passos_;
    ResultadoRequisicao resultado_;
};

// Level headers (band 1), asset lines (2), movement lines (3), movement totals (4), group and
// level totals (5): the value 1071 and the dollar pair of 1851 and 1852.
std::string Valor(int codigo, int faixa, int coluna)
{
    return demo::ItemValor(codigo, "v" + std::to_string(codigo) + "_" + std::to_string(faixa), "", faixa, coluna, 9);
}

const std::string kLayout =
    TextoLayoutTeste(1, "H>", 1, 1) + ItemLayoutTeste(301, 1, 4, 11, 8) + TextoLayoutTeste(2, "B>", 2, 1) +
    ItemLayoutTeste(1000, 2, 4, 11, 4) + Valor(1071, 2, 9) + Valor(1851, 2, 19) + Valor(1852, 2, 29) +
    TextoLayoutTeste(3, "M>", 3, 1) + ItemLayoutTeste(1500, 3, 4, 11, 15) + Valor(1519, 3, 20) + Valor(1851, 3, 30) +
    Valor(1852, 3, 40) + TextoLayoutTeste(4, "T>", 4, 1) + ItemLayoutTeste(9, 4, 4, 11, 28) + Valor(1519, 4, 33) +
    TextoLayoutTeste(5, "G>", 5, 1) + ItemLayoutTeste(9, 5, 4, 11, 22) + ItemLayoutTeste(301, 5, 27, 11, 8) +
    Valor(1071, 5, 36) + Valor(1851, 5, 46) + Valor(1852, 5, 56);

// ---- Conversion -----------------------------------------------------------------------------

// The conversion cases: the dollar's first day is 54000; day 54030 has no value in any
// series; day 60001 is a dollar of 0 (each test adds that day).
struct CasoConversao {
    const char* nome;
    WORD dia;
    WORD forca;            // the override word of the properties
    std::int64_t x, y;
    std::int32_t moedas;   // iQtdMoedas
    CCMAContaBemME::Convertidos esperado;
};

const CasoConversao kCasosConversao[] = {
    {"the day after the last asked: 0,8287 unasked", kDia1Jan1996, 0, 1000000, 200000, 2,
     {414350, 82870, 207175, 41435, 0, 0, 0, 0, 0, 0}},
    {"the last day asked: the index's 1,0000", kDia31Dez1995, 0, 1000000, 200000, 2,
     {500000, 100000, 250000, 50000, 0, 0, 0, 0, 0, 0}},
    {"the override word asks on any day: 1,5000", kDia1Jan1996, 1, 1000000, 200000, 2,
     {750000, 150000, 375000, 75000, 0, 0, 0, 0, 0, 0}},
    {"before every series: 0,8287 kept and the index 1,0000", 53990, 1, 1000000, 200000, 1,
     {828700, 165740, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"a day without values: 0,8287 kept and the index 1,0000", 54030, 1, 1000000, 200000, 1,
     {828700, 165740, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"an index of 0 gives 0 and the run goes on", 60001, 1, 1000000, 200000, 2,
     {0, 0, 250000, 50000, 0, 0, 0, 0, 0, 0}},
    {"a first value of 0 gives no proportion", kDia1Jan1996, 0, 0, 200000, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"no currency", kDia1Jan1996, 0, 1000000, 200000, 0, {}},
    {"seven currencies act as five", kDia1Jan1996, 0, 1000000, 200000, 7,
     {414350, 82870, 207175, 41435, 414350, 82870, 207175, 41435, 414350, 82870}},
};

// The conversion index and the five slots (dollar, euro, dollar, euro, dollar) of a report
// that the test's step runs.
void PreparaConversao(CCMAContaBemME& r)
{
    // The currency index server reads the company a stand-in opened.
    EXPECT_TRUE(Estado(r).m_interfaces.ConectaBens());
    EXPECT_TRUE(r.CriaInterfaceUfir());
    r.SelecionaIndiceUfir();
    const char* nomes[] = {"DOLAR", "EURO", "DOLAR", "EURO", "DOLAR"};
    for (std::size_t slot = 1; slot <= CCMAContaBemME::MOEDAS; ++slot) {
        EXPECT_TRUE(r.CriaInterfaceMoeda(slot));
        Estado(r).m_indices[slot].Indices()->SelecionaIndice(Bstr(nomes[slot - 1]));
    }
}

TEST_F(ContaBemME, ConversionFollowsTheConversionIndexRuleAndEachSlotsIndex)
{
    Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('UFIR', 60001, 10000), ('DOLAR', 60001, 0), "
        "('EURO', 60001, 40000)");
    for (const CasoConversao& c : kCasosConversao) {
        SCOPED_TRACE(c.nome);
        std::optional<CCMAContaBemME::Convertidos> convertidos;
        Roda(14, kLayout, [&](CCMAContaBemME& r) -> std::int32_t {
            PreparaConversao(r);
            Estado(r).m_propriedades.ForcaIndice = c.forca;
            r.m_parametros.iQtdMoedas = c.moedas;
            convertidos = r.ConverteValores(c.x, c.y, c.dia);
            return 0;
        });
        ASSERT_TRUE(convertidos);
        EXPECT_EQ(*convertidos, c.esperado);
    }
}

// A run keeps each index value it asked for (by server, override word and day): every case
// again in one run, in both orders and twice, gives what a fresh run's reads gave, the
// defaults of days without a value included. A new selection of the conversion index or a
// new server forgets the kept values.
TEST_F(ContaBemME, KeptIndexValuesGiveWhatTheReadsGave)
{
    Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('UFIR', 60001, 10000), ('DOLAR', 60001, 0), "
        "('EURO', 60001, 40000)");
    std::vector<const CasoConversao*> ordem;
    for (const CasoConversao& c : kCasosConversao)
        ordem.push_back(&c);
    std::vector<const CasoConversao*> inversa(ordem.rbegin(), ordem.rend());
    ordem.insert(ordem.end(), inversa.begin(), inversa.end());
    ordem.insert(ordem.end(), inversa.begin(), inversa.end());
    Roda(14, kLayout, [&](CCMAContaBemME& r) -> std::int32_t {
        PreparaConversao(r);
        for (const CasoConversao* c : ordem) {
            SCOPED_TRACE(c->nome);
            Estado(r).m_propriedades.ForcaIndice = c->forca;
            r.m_parametros.iQtdMoedas = c->moedas;
            EXPECT_EQ(r.ConverteValores(c->x, c->y, c->dia), c->esperado);
        }
        // The conversion index doubled: new servers and the selection read it.
        Sql("UPDATE ValorIndiceMoeda SET Valor = 2 * Valor WHERE Indice = 'UFIR'");
        PreparaConversao(r);
        Estado(r).m_propriedades.ForcaIndice = 1;
        r.m_parametros.iQtdMoedas = 2;
        EXPECT_EQ(r.ConverteValores(1000000, 200000, kDia1Jan1996),
                  (CCMAContaBemME::Convertidos{1500000, 300000, 750000, 150000, 0, 0, 0, 0, 0, 0}))
            << "the index 3,0000 over the dollar 2,0000 and the euro 4,0000";
        EXPECT_EQ(r.ValorUfir(kDia1Jan1996), 30000);
        EXPECT_EQ(r.ValorUfir(53990), CCMAContaBemME::UFIR_PADRAO);
        EXPECT_EQ(r.ConverteMoeda(1, 54000), 20000);
        EXPECT_EQ(r.ConverteMoeda(2, 54000), 40000);
        EXPECT_EQ(r.ConverteMoeda(1, 53990), CCMAContaBemME::INDICE_PADRAO);
        EXPECT_EQ(r.ConverteMoeda(2, 54030), CCMAContaBemME::INDICE_PADRAO);
        EXPECT_EQ(r.ConverteMoeda(7, 54000), CCMAContaBemME::INDICE_PADRAO) << "no such slot";
        return 0;
    });
}

TEST_F(ContaBemME, TheOperatorsRoundToFourPlacesAndDivideByZeroToZero)
{
    EXPECT_EQ(CCMAContaBemME::MultiplicaValor(1000000, 8287), 828700);
    EXPECT_EQ(CCMAContaBemME::DivideValor(828700, 20000), 414350);
    EXPECT_EQ(CCMAContaBemME::DivideValor(828700, 0), 0);
    EXPECT_EQ(CCMAContaBemME::AplicaPercentual(414350, 200000), 82870);
    EXPECT_EQ(CCMAContaBemME::DivideValor(10000, 30000), 3333);
}

// ---- Set-up ---------------------------------------------------------------------------------

TEST_F(ContaBemME, AFailingSetUpStepEndsTheRunBeforePrintingWithoutNumberOrText)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
    };
    const Caso casos[] = {
        {"history server", [] { com::InjectCreateFailure(CLSID_Historicos, 1, E_FAIL); }},
        {"conversion index server", [] { com::InjectCreateFailure(CLSID_IndicesMoeda, 1, E_FAIL); }},
        // The conversion index's query answers; the second currency's fails: not found.
        {"second currency's query", [] { suite::InjectCallFailureAt(CLSID_IndicesMoeda, 13, 2, 1, E_FAIL); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        Roda(14, kLayout);
        com::ClearCreateFailures();
        suite::ClearCallFailures();
        EXPECT_EQ(resultado_.lImpressaoOk, 0);
        EXPECT_EQ(resultado_.sMsgErro, "");
        EXPECT_EQ(nErroRelatorio, 0);
        EXPECT_EQ(resultado_.impresso, "");
    }
}

TEST_F(ContaBemME, AnUnknownCurrencyInAnySlotFailsTheRequestBeforeAnythingPrints)
{
    for (const auto& [moeda1, moeda2] : {std::pair{"IENE", "EURO"}, std::pair{"DOLAR", "IENE"}}) {
        SCOPED_TRACE(moeda2);
        Nome(filtro_.moeda1, moeda1);
        Nome(filtro_.moeda2, moeda2);
        Roda(14, kLayout);
        EXPECT_EQ(resultado_.lImpressaoOk, 0);
        EXPECT_EQ(resultado_.sMsgErro, "");
        EXPECT_EQ(nErroRelatorio, 0);
        EXPECT_EQ(resultado_.impresso, "");
    }
    // An unknown name beyond the count is not asked for.
    Nome(filtro_.moeda2, "IENE");
    filtro_.iQtdMoedas = 1;
    Roda(14, kLayout);
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(ContaBemME, WithoutPropertiesTheRunGoesOnAtTheDefaultConversionIndex)
{
    com::InjectCreateFailure(CLSID_ServidorPropriedades, 1, E_FAIL);
    const auto linhas = Roda(14, kLayout);
    com::ClearCreateFailures();
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
    // A2, of the last day asked, finds no value in the default series (none is selected):
    // 0,8287 stays, where the company's index has 1,0000.
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "B> A2      200,00     82,87      0,00"), linhas.end());
    EXPECT_EQ(std::find(linhas.begin(), linhas.end(), "B> A2      200,00    100,00      0,00"), linhas.end());
}

// ---- Whole requests -------------------------------------------------------------------------

// Three assets of species 10, 10, 20 under account 1 and a credit asset under account 2: by
// species, branch and location the open group closes at a change of its key and at the end of
// the account, after the movement totals; kind 3 has no group lines. Asset and movement lines
// carry the dollar value and its proportional value; the credit asset's values and movements
// change sign, its converted values do not.
TEST_F(ContaBemME, EachGroupKindPrintsItsLinesAndTheAccountsTotals)
{
    struct Caso {
        WORD quebra;
        std::vector<std::string> linhas;
    };
    const Caso casos[] = {
        {1, {
                "H> 1.2.01",
                "B> A1      100,00     41,44      8,29",
                "M> Venda Total         30,00     12,43      2,49",
                "B> A2      200,00    100,00      0,00",
                "M> Baixa Total         10,00      5,00      0,00",
                "G> *** Total da Espécie   00.10       300,00    141,44      8,29",
                "B> B3       50,00     20,72      4,14",
                "M> Saída Transf.       20,00      8,29      0,00",
                "T> *** Total de Venda total         30,00",
                "T> *** Total de Baixa total         10,00",
                "T> *** Total de transf. saidas      20,00",
                "G> *** Total da Espécie   00.20        50,00     20,72      4,14",
                "G> *** Total da Conta     1.2.01      350,00    162,15     12,43",
                "H> 1.2.02",
                "B> V4      -10,00      4,14      0,00",
                "M> Desmembramento      -5,00     -2,07      0,00",
                "G> *** Total da Espécie   00.20       -10,00      4,14      0,00",
                "G> *** Total da Conta     1.2.02      -10,00      4,14      0,00",
                "G> *** Total da Conta     1.2         340,00    166,30     12,43",
                "G> *** Total da Conta     1           340,00    166,30     12,43"}},
        {2, {
                "H> 1.2.01",
                "B> A1      100,00     41,44      8,29",
                "M> Venda Total         30,00     12,43      2,49",
                "G> *** Total da Filial    1           100,00     41,44      8,29",
                "B> A2      200,00    100,00      0,00",
                "M> Baixa Total         10,00      5,00      0,00",
                "B> B3       50,00     20,72      4,14",
                "M> Saída Transf.       20,00      8,29      0,00",
                "T> *** Total de Venda total         30,00",
                "T> *** Total de Baixa total         10,00",
                "T> *** Total de transf. saidas      20,00",
                "G> *** Total da Filial    42          250,00    120,72      4,14",
                "G> *** Total da Conta     1.2.01      350,00    162,15     12,43",
                "H> 1.2.02",
                "B> V4      -10,00      4,14      0,00",
                "M> Desmembramento      -5,00     -2,07      0,00",
                "G> *** Total da Filial    1           -10,00      4,14      0,00",
                "G> *** Total da Conta     1.2.02      -10,00      4,14      0,00",
                "G> *** Total da Conta     1.2         340,00    166,30     12,43",
                "G> *** Total da Conta     1           340,00    166,30     12,43"}},
        {4, {
                "H> 1.2.01",
                "B> A1      100,00     41,44      8,29",
                "M> Venda Total         30,00     12,43      2,49",
                "G> *** Total do Local     L1          100,00     41,44      8,29",
                "B> A2      200,00    100,00      0,00",
                "M> Baixa Total         10,00      5,00      0,00",
                "B> B3       50,00     20,72      4,14",
                "M> Saída Transf.       20,00      8,29      0,00",
                "T> *** Total de Venda total         30,00",
                "T> *** Total de Baixa total         10,00",
                "T> *** Total de transf. saidas      20,00",
                "G> *** Total do Local     L2          250,00    120,72      4,14",
                "G> *** Total da Conta     1.2.01      350,00    162,15     12,43",
                "H> 1.2.02",
                "B> V4      -10,00      4,14      0,00",
                "M> Desmembramento      -5,00     -2,07      0,00",
                "G> *** Total do Local     L1          -10,00      4,14      0,00",
                "G> *** Total da Conta     1.2.02      -10,00      4,14      0,00",
                "G> *** Total da Conta     1.2         340,00    166,30     12,43",
                "G> *** Total da Conta     1           340,00    166,30     12,43"}},
        {3, {
                "H> 1.2.01",
                "B> A1      100,00     41,44      8,29",
                "M> Venda Total         30,00     12,43      2,49",
                "B> A2      200,00    100,00      0,00",
                "M> Baixa Total         10,00      5,00      0,00",
                "B> B3       50,00     20,72      4,14",
                "M> Saída Transf.       20,00      8,29      0,00",
                "T> *** Total de Venda total         30,00",
                "T> *** Total de Baixa total         10,00",
                "T> *** Total de transf. saidas      20,00",
                "G> *** Total da Conta     1.2.01      350,00    162,15     12,43",
                "H> 1.2.02",
                "B> V4      -10,00      4,14      0,00",
                "M> Desmembramento      -5,00     -2,07      0,00",
                "G> *** Total da Conta     1.2.02      -10,00      4,14      0,00",
                "G> *** Total da Conta     1.2         340,00    166,30     12,43",
                "G> *** Total da Conta     1           340,00    166,30     12,43"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quebra);
        filtro_.ordem_quebra = c.quebra;
        const auto linhas = Roda(14, kLayout + "*a|1|0\n");
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        EXPECT_EQ(linhas, c.linhas);
    }
}

// The level limit: with 2 no asset or movement line, and so no movement total, and only the
// titles' totals within it; with 0 the lines and each account's own total, and no title's
// total. The group lines print in both.
TEST_F(ContaBemME, TheLevelLimitKeepsAssetLinesOrTitleTotalsOut)
{
    struct Caso {
        WORD nivel;
        std::vector<std::string> linhas;
    };
    const Caso casos[] = {
        {2, {
                "G> *** Total da Espécie   00.20        50,00     20,72      4,14",
                "G> *** Total da Espécie   00.20       -10,00      4,14      0,00",
                "G> *** Total da Conta     1.2         340,00    166,30     12,43",
                "G> *** Total da Conta     1           340,00    166,30     12,43",
            }},
        {0, {
                "H> 1.2.01",
                "B> A1      100,00     41,44      8,29",
                "M> Venda Total         30,00     12,43      2,49",
                "B> A2      200,00    100,00      0,00",
                "M> Baixa Total         10,00      5,00      0,00",
                "B> B3       50,00     20,72      4,14",
                "M> Saída Transf.       20,00      8,29      0,00",
                "T> *** Total de Venda total         30,00",
                "T> *** Total de Baixa total         10,00",
                "T> *** Total de transf. saidas      20,00",
                "G> *** Total da Espécie   00.20        50,00     20,72      4,14",
                "G> *** Total da Conta     1.2.01      350,00    162,15     12,43",
                "H> 1.2.02",
                "B> V4      -10,00      4,14      0,00",
                "M> Desmembramento      -5,00     -2,07      0,00",
                "G> *** Total da Espécie   00.20       -10,00      4,14      0,00",
                "G> *** Total da Conta     1.2.02      -10,00      4,14      0,00",
            }},
    };
    filtro_.ordem_quebra = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nivel);
        filtro_.Nivel = c.nivel;
        const auto linhas = Roda(14, kLayout + "*a|1|0\n");
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        // The group of species 10 closes before B3 but its line is that of the first group.
        std::vector<std::string> esperadas = c.linhas;
        const std::string especie10 = "G> *** Total da Espécie   00.10       300,00    141,44      8,29";
        const auto b3 = std::find_if(esperadas.begin(), esperadas.end(),
                                     [](const std::string& l) { return l.starts_with("B> B3"); });
        esperadas.insert(b3 != esperadas.end() ? b3 : esperadas.begin(), especie10);
        EXPECT_EQ(linhas, esperadas);
    }
}

// The first option byte 0: a new page after every account that opened its levels, the last
// one too; an account whose assets the filters all leave out prints only its closing group
// line (keys of its first asset, zero totals), no level and no page.
TEST_F(ContaBemME, APageAfterEachAccountAndAFilteredAccountPrintsOnlyItsGroupLine)
{
    Sql("UPDATE RegBem SET Atributos = 1073741824 WHERE IdBem = 4");   // no movement: filtered out
    filtro_.ordem_quebra = 2;
    const auto linhas = Roda(14, kLayout + "*a|0|0\n");
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "H> 1.2.01",
                          "B> A1      100,00     41,44      8,29",
                          "M> Venda Total         30,00     12,43      2,49",
                          "G> *** Total da Filial    1           100,00     41,44      8,29",
                          "B> A2      200,00    100,00      0,00",
                          "M> Baixa Total         10,00      5,00      0,00",
                          "B> B3       50,00     20,72      4,14",
                          "M> Saída Transf.       20,00      8,29      0,00",
                          "T> *** Total de Venda total         30,00",
                          "T> *** Total de Baixa total         10,00",
                          "T> *** Total de transf. saidas      20,00",
                          "G> *** Total da Filial    42          250,00    120,72      4,14",
                          "G> *** Total da Conta     1.2.01      350,00    162,15     12,43",
                          "-- página 2",
                          "G> *** Total da Filial    1             0,00      0,00      0,00",
                          "G> *** Total da Conta     1.2         350,00    162,15     12,43",
                          "G> *** Total da Conta     1           350,00    162,15     12,43",
                      }));
}

// The species positions choose the assets of the species groups only; reports 15 to 18 print
// what 14 prints, and the request's lists are spent by the run.
TEST_F(ContaBemME, SpeciesPositionsOnlyForSpeciesGroupsAndEveryNumberPrintsTheSame)
{
    _RegPosicao especie{20};
    _RegPosicao conta{1};
    const auto roda = [&](std::int16_t numero, WORD quebra) {
        filtro_.ordem_quebra = quebra;
        EXPECT_EQ(gerador_->SetPosicoesEspecies(1, &especie), S_OK);
        EXPECT_EQ(gerador_->SetRegistroPosicoes(1, &conta), S_OK);
        auto linhas = Roda(numero, kLayout + "*a|1|0\n");
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        EXPECT_EQ(gerador_->Contagem(ContagemLista::Especies), 0u);
        EXPECT_EQ(gerador_->Contagem(ContagemLista::Contas), 0u);
        return linhas;
    };
    const auto porEspecie = roda(14, 1);
    // The open group is that of the account's first asset, which the list leaves out: it
    // closes empty at B3.
    EXPECT_EQ(porEspecie, (std::vector<std::string>{
                              "H> 1.2.01",
                              "G> *** Total da Espécie   00.10         0,00      0,00      0,00",
                              "B> B3       50,00     20,72      4,14",
                              "M> Saída Transf.       20,00      8,29      0,00",
                              "T> *** Total de transf. saidas      20,00",
                              "G> *** Total da Espécie   00.20        50,00     20,72      4,14",
                              "G> *** Total da Conta     1.2.01       50,00     20,72      4,14",
                              "G> *** Total da Conta     1.2          50,00     20,72      4,14",
                              "G> *** Total da Conta     1            50,00     20,72      4,14",
                          }));
    for (std::int16_t numero = 15; numero <= 18; ++numero) {
        SCOPED_TRACE(numero);
        EXPECT_EQ(roda(numero, 1), porEspecie);
    }
    // By branch the list is not applied: the account's three assets.
    const auto porFilial = roda(14, 2);
    EXPECT_EQ(std::count_if(porFilial.begin(), porFilial.end(), [](const std::string& l) { return l.starts_with("B>"); }),
              3);
}

// The line's texts: the asset's own account, or its origin account when it has one; the
// nature letter of the asset's own bits (A1 has none, A2 debit, V4 credit); the species code
// and the asset code. Each account ends its page (first option byte 0).
TEST_F(ContaBemME, TheLineShowsTheOriginAccountAndTheAssetsOwnNature)
{
    Sql("UPDATE RegBem SET ContaPatrimonialInclusao = 2 WHERE IdBem = 1");
    Sql("UPDATE RegBem SET Atributos = Atributos | 2147483648 WHERE IdBem = 2");
    filtro_.ordem_quebra = 3;
    const std::string layout = TextoLayoutTeste(1, "B>", 2, 1) + ItemLayoutTeste(301, 2, 4, 11, 8) +
                               ItemLayoutTeste(503, 2, 13, 11, 2) + ItemLayoutTeste(505, 2, 16, 11, 40);
    const auto linhas = Roda(14, layout);
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "B> 1.2.02   C  0010-A1",
                          "B> 1.2.01   D  0010-A2",
                          "B> 1.2.01   C  0020-B3",
                          "-- página 2",
                          "B> 1.2.02   C  0020-V4",
                      }));
}

}   // namespace
}   // namespace qk::test
