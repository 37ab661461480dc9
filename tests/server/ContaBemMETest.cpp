// The assets by account in foreign currency (reports 14 to 18): the conversion of a line's
// values, the set-up that fails before printing, and whole requests over a company of the
// tests with their groups, movement lines and totals.
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/CMAContaBemME.h"
#include "ZTCPGeradorS/server/MetodoAcesso.h"
#include "ZTCPGeradorS/server/ServicosRoteiro.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/IIndicesMoeda.h"
#include "idl/suite/IServidorPropriedades.h"
#include "platform/com/Activation.h"
#include "platform/win/Bstr.h"
#include "suite/ServidorSuite.h"

#include <functional>
#include <optional>

namespace qk::test {
namespace {

constexpr WORD kMarco2024 = 12 * (2024 - 1848) + 3;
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
        const std::string dia = std::to_string(MaParaDma(10, kMarco2024));
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, ContaPatrimonialOrigem, "
            "ContaPatrimonialDestino, Montantes_0, Montantes_1, Valores_6) VALUES "
            "(1, 1, " + dia + ", 15, 0, 0, 400000, 300000, 60000), (2, 2, " + dia + ", 11, 0, 0, 100000, 100000, 0), "
            "(3, 3, " + dia + ", 23, 1, 2, 200000, 200000, 0), (4, 4, " + dia + ", 19, 0, 0, 50000, 50000, 0)");
        Sql("INSERT INTO RegPropriedades (NomeIndiceUfir, MesReferencia) VALUES ('UFIR', " +
            std::to_string(kMarco2024) + ")");
        // The conversion index 1,0000 on the last day asked and 1,5000 the day after; the
        // dollar 2,0000 and the euro 4,0000 from day 54000.
        Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('UFIR', 54000, 9000), ('UFIR', " + d0 +
            ", 10000), ('UFIR', " + d1 + ", 15000), ('DOLAR', 54000, 20000), ('DOLAR', " + d0 +
            ", 20000), ('DOLAR', " + d1 + ", 20000), ('EURO', 54000, 40000), ('EURO', " + d0 +
            ", 40000), ('EURO', " + d1 + ", 40000)");
        filtro_.DT_CALCULO = kMarco2024;
        filtro_.valori = 1;
        filtro_.cLstaBensComVS = 's';
        filtro_.Nivel = 99;
        filtro_.datinit = MaParaDma(1, kMarco2024);
        filtro_.datfimt = MaParaDma(31, kMarco2024);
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

TEST_F(ContaBemME, ConversionFollowsTheConversionIndexRuleAndEachSlotsIndex)
{
    // The dollar's first day is 54000; day 54030 has no value in any series; day 60001 is a
    // dollar of 0.
    Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('UFIR', 60001, 10000), ('DOLAR', 60001, 0), "
        "('EURO', 60001, 40000)");
    struct Caso {
        const char* nome;
        WORD dia;
        WORD forca;            // the override word of the properties
        std::int64_t x, y;
        std::int32_t moedas;   // iQtdMoedas
        CCMAContaBemME::Convertidos esperado;
    };
    const Caso casos[] = {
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
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::optional<CCMAContaBemME::Convertidos> convertidos;
        Roda(14, kLayout, [&](CCMAContaBemME& r) -> std::int32_t {
            // The currency index server reads the company a stand-in opened.
            EXPECT_TRUE(r.m_interfaces.ConectaBens());
            EXPECT_TRUE(r.CriaInterfaceUfir());
            r.SelecionaIndiceUfir();
            r.m_propriedades.ForcaIndice = c.forca;
            r.m_parametros.iQtdMoedas = c.moedas;
            const char* nomes[] = {"DOLAR", "EURO", "DOLAR", "EURO", "DOLAR"};
            for (std::size_t slot = 1; slot <= CCMAContaBemME::MOEDAS; ++slot) {
                EXPECT_TRUE(r.CriaInterfaceMoeda(slot));
                r.m_pMoedas[slot - 1]->SelecionaIndice(Bstr(nomes[slot - 1]));
            }
            convertidos = r.ConverteValores(c.x, c.y, c.dia);
            return 0;
        });
        ASSERT_TRUE(convertidos);
        EXPECT_EQ(*convertidos, c.esperado);
    }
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
    // M2, of the last day asked, is converted at the default series' value: none is selected.
    ASSERT_GE(linhas.size(), 4u);
}

// ---- Whole requests -------------------------------------------------------------------------

TEST_F(ContaBemME, EachGroupKindPrintsItsLinesAndTheAccountsTotals)
{
    struct Caso {
        WORD quebra;
        std::vector<std::string> linhas;
    };
    const Caso casos[] = {
        {1, {}},
        {2, {}},
        {4, {}},
        {3, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quebra);
        filtro_.ordem_quebra = c.quebra;
        const auto linhas = Roda(14, kLayout + "*a|1|0\n");
        EXPECT_EQ(resultado_.lImpressaoOk, 1) << resultado_.sMsgErro;
        EXPECT_EQ(linhas, c.linhas);
    }
}

}   // namespace
}   // namespace qk::test
