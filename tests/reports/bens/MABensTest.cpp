// The general asset listing (report 2) through whole requests over a small company: the band
// order per asset and per branch pass, the run errors by fault injection, the per-asset error
// texts, the listing and values records, the cached lookups, the special rates and the
// transaction lines.
#include "EstadoBens.h"
#include "RequisicaoTeste.h"

#include "ZTCPGeradorS/reports/bens/MABens.h"
#include "ZTCPGeradorS/server/MetodoAcesso.h"
#include "ZTCPGeradorS/server/ServicosRoteiro.h"
#include "framework/DiaMesAno.h"
#include "idl/suite/IBens.h"
#include "idl/suite/IHistoricos.h"
#include "idl/suite/ILocais.h"
#include "idl/suite/IPlanoPatrimonial.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IQKCN_Filial.h"
#include "idl/suite/ITransacoes.h"
#include "idl/suite/IValoresCalculados.h"
#include "platform/com/Activation.h"
#include "suite/ServidorSuite.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qk::test {
namespace {

constexpr WORD kMarco2024MABens = 12 * (2024 - 1848) + 3;

std::string DiaMABens(int dia, int mes, int ano)
{
    return std::to_string(MaParaDma(dia, static_cast<WORD>(12 * (ano - 1848) + mes)));
}

struct ErroVisto {
    std::int32_t numero;
    std::string texto;
};

// Sees each asset listing the dispatcher builds and gathers the error texts of its run.
class ObservadorErrosMABens final : public IObservadorDespacho {
public:
    explicit ObservadorErrosMABens(std::vector<ErroVisto>& erros) : erros_(erros) {}

    std::optional<std::int32_t> Observa(const RelatorioDespachado& relatorio, std::string_view) override
    {
        if (auto* const* listagem = std::get_if<CMABens*>(&relatorio))
            Estado(**listagem).observadorErros = [this](std::int32_t numero, const char* texto, std::int32_t) {
                erros_.push_back({numero, texto});
            };
        return std::nullopt;
    }

private:
    std::vector<ErroVisto>& erros_;
};

class MABensTeste : public RequisicaoTeste {
protected:
    MABensTeste()
    {
        Sql("INSERT INTO RegFilial (Filial, Codigo, Nome) VALUES (2, 42, 'Filial')");
        Sql("INSERT INTO RegEmpresa (Filial, CodigoFilial) VALUES (2, 42)");
        Sql("INSERT INTO RegContaPlano (Plano, Id, Classificacao, Codigo, Descricao, Tipo) VALUES "
            "('C', 10, '1.1', 'C10', 'Maquinas', 'A'), ('G', 3, '01.001', 'G1', 'Fabrica', 'A')");
        // Account 1 is a debit account.
        Sql("INSERT INTO RegContaPatrimonial (IdConta, Atributos, IdContaContabil, Taxa1, Taxa2) VALUES "
            "(1, 2147483648, 10, 10, 15)");
        Sql("INSERT INTO RegContaParalela (Plano, IdConta, Descricao1) VALUES ('C', 10, 'Maq'), ('G', 3, 'Fab')");
        Sql("INSERT INTO RegEspecie (CodigoEspecie, Codigo, Descricao) VALUES (101, '0101  ', 'Maquinas   ')");
        Sql("INSERT INTO RegHistorico (Codigo, Texto, TextoCurto) VALUES (1, 'Compra *', 'COMP')");
        Sql("INSERT INTO RegPropriedades (TipoChave) VALUES (0)");
        const std::string jan = DiaMABens(15, 1, 2024);
        // Active records (bit 0): A1 and A2 in branch 1, A3 in branch 2; A1 carries extra texts
        // and special rates (0x800000).
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Adicao, Especie, ContaPatrimonial, "
            "ContaPatrimonialInclusao, ContaGerencial, ContaGerencialInclusao, DataAquisicao, Filial, SegundaFilial, "
            "Historico, Complemento, Descricao, ChaveTextos, ValoresProprios_0, ValoresProprios_2, ValoresProprios_3) VALUES "
            "(1, 'A1', 8388609, 0, 0, 101, 1, 1, 3, 3, " + jan + ", 1, 2, 1, 'NF 1', 'Torno', 77, 100000, 20000, 5000), "
            "(2, 'A2', 1, 1, 0, 101, 1, 1, 3, 3, " + jan + ", 1, 0, 0, '', 'Fresa', 0, 200000, 0, 0), "
            "(3, 'A3', 1, 0, 0, 101, 1, 1, 3, 3, " + jan + ", 2, 0, 0, '', 'Prensa', 0, 300000, 0, 0)");
        Sql("INSERT INTO RegTextoBem (ChaveBem, Ordem, Texto) VALUES (77, 1, 'texto um'), (77, 2, 'texto dois')");
        Sql("INSERT INTO RegTaxaEspecial (IdTaxa, Mes, Atributos, IdDono, Taxa1, Taxa2) VALUES "
            "(1, " + std::to_string(kMarco2024MABens - 2) + ", 1024, 1, 12.5, 1), "
            "(2, " + std::to_string(kMarco2024MABens + 1) + ", 1024, 1, 99, 1)");
        // A1: a total write-off of kind 12 (no text) and a partial write-off with history 0.
        Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, Historico, Complemento, Montantes_0, "
            "Valores_0, Valores_5, Valores_7) VALUES "
            "(1, 1, " + DiaMABens(10, 2, 2024) + ", " + std::to_string((12 << 1) | 1) + ", 0, 'doze', 10000, 20000, 5000, 1000), "
            "(2, 1, " + DiaMABens(11, 2, 2024) + ", " + std::to_string((6 << 1) | 1) + ", 0, 'parcial', 0, 0, 0, 0)");
        filtro_.DT_CALCULO = kMarco2024MABens;
        filtro_.valori = 1;
        filtro_.adicao = 1;
        filtro_.cQuebrarBensPorFilial = 's';
        gerador_->DefineServicosRoteiro(CriaServicosRoteiroPadrao(&observador_));
    }

    using MABens = CMABens;

    // Band 1 the asset's code; band 20 the kind and the second derived amount; band 21 the
    // rate's month and rate 1; band 22 the text; band 2 the kind; bands 3, 4, 99 a mark each.
    std::vector<std::string> Linhas(const std::string& extra = "")
    {
        Relatorio(2, CabecalhoTeste() + TextoLayoutTeste(1, "B>", 1, 1) + ItemLayoutTeste(1000, 1, 4, 11, 3) + extra +
                         TextoLayoutTeste(2, "T>", 20, 1) + ItemLayoutTeste(1500, 20, 4, 11, 15) +
                         ItemLayoutTeste(1513, 20, 20, 11, 10) + demo::ItemValor(1536, "v1536", "", 20, 31, 9) +
                         TextoLayoutTeste(3, "X>", 21, 1) + ItemLayoutTeste(1420, 21, 4, 9, 5) +
                         demo::ItemNumero(1423, "v1423", "", 21, 10, 7, 6, 2) + TextoLayoutTeste(4, "E>", 22, 1) +
                         ItemLayoutTeste(2350, 22, 4, 11, 12) + TextoLayoutTeste(5, "P>", 2, 1) +
                         ItemLayoutTeste(1500, 2, 4, 11, 15) + TextoLayoutTeste(6, "R>", 3, 1) +
                         TextoLayoutTeste(7, "F>", 4, 1) + TextoLayoutTeste(8, "Z>", 99, 1));
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }

    std::vector<ErroVisto> erros_;
    ObservadorErrosMABens observador_{erros_};
    ResultadoRequisicao resultado_;
};

TEST_F(MABensTeste, EachAssetPrintsItsTextsRatesAndTransactionsAndEachBranchPassEndsWithBand3)
{
    EXPECT_EQ(Linhas(), (std::vector<std::string>{
                            "B> A1", "E> texto um", "E> texto dois", "X> 01/24  12,50",
                            // Kind 12 has no text: the kind variable keeps what it held. Its
                            // second amount: 1,00 + 2,00 - (0,50 + 0,10).
                            "T>                 doze            2,40", "T> Baixa Parcial   parcial         0,00",
                            "B> A2", "R>", "B> A3", "R>", "F>", "Z>"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(MABensTeste, OnePassPrintsEveryAssetWhateverItsBranchAndAnyOtherValueMakesEveryPassDoSo)
{
    filtro_.cQuebrarBensPorFilial = 'n';
    auto linhas = Linhas();
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "R>"), 1);
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const std::string& l) { return l.starts_with("B>"); }), 3);

    filtro_.cQuebrarBensPorFilial = 'x';
    linhas = Linhas();
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "R>"), 2);
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const std::string& l) { return l.starts_with("B>"); }), 6);
}

TEST_F(MABensTeste, NoLoadedAssetPrintsOnlyTheClosingBands)
{
    filtro_.valori = 0;
    filtro_.adicao = 0;
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"F>", "Z>"}));
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
}

TEST_F(MABensTeste, EachRunErrorEndsTheRequestWithItsNumber)
{
    struct Caso {
        const char* nome;
        std::function<void()> falha;
        int numero;
    };
    const Caso casos[] = {
        {"a server not created", [] { com::InjectCreateFailure(CLSID_Historicos, 1, E_FAIL); }, 100},
        // The request's filter description starts a selection of its own first.
        {"selection", [] { suite::InjectCallFailureAfter(CLSID_Bens, 7, 1, E_FAIL); }, 101},
        {"filter", [] { suite::InjectCallFailure(CLSID_Bens, 34, 1, E_FAIL); }, 102},
        {"order", [] { suite::InjectCallFailure(CLSID_Bens, 59, 1, E_FAIL); }, 103},
        {"calculated values", [] { suite::InjectCallFailure(CLSID_ValoresCalculados, 12, 1, E_FAIL); }, 107},
        {"company record", [] { suite::InjectCallFailureAfter(CLSID_QKCN_Filial, 9, 1, E_FAIL); }, 35015},
        {"branch text", [] { suite::InjectCallFailureAfter(CLSID_QKCN_Filial, 11, 1, E_FAIL); }, 36081},
    };
    filtro_.calcul = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        suite::ClearCallFailures();
        com::ClearCreateFailures();
        c.falha();
        Linhas();
        EXPECT_EQ(resultado_.lImpressaoOk, 0);
        EXPECT_EQ(resultado_.sMsgErro, "Erro na função: " + std::to_string(c.numero) + " \n");
    }
}

TEST_F(MABensTeste, TheLoadersNumberAndTextReachTheClient)
{
    suite::InjectCallFailure(CLSID_Bens, 145, 1, E_FAIL);
    Linhas();
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    ASSERT_FALSE(erros_.empty());
    EXPECT_EQ(erros_.back().numero, CCargaBens::ERRO_QUANTIDADE_BENS);
    const std::string esperado = "Erro na função: " + std::to_string(CCargaBens::ERRO_QUANTIDADE_BENS) + " \n";
    ASSERT_TRUE(resultado_.sMsgErro.starts_with(esperado)) << resultado_.sMsgErro;
    // The loader's text follows the number, and went to the error hook as "ERRO: %s.".
    EXPECT_EQ(erros_.back().texto, "ERRO: " + resultado_.sMsgErro.substr(esperado.size()) + ".");
}

TEST_F(MABensTeste, AFailedFullRecordReadMakesTheRunFalseWithoutANumber)
{
    suite::InjectCallFailure(CLSID_Bens, 178, 1, E_FAIL);
    Linhas();
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    // The number held from before, and no text of the run's own.
    EXPECT_TRUE(resultado_.sMsgErro.starts_with("Erro na função: ")) << resultado_.sMsgErro;
    EXPECT_TRUE(resultado_.sMsgErro.ends_with(" \n")) << resultado_.sMsgErro;
}

TEST_F(MABensTeste, ALookupThatFailsLeavesItsTextAndTheAssetStillPrints)
{
    Sql("DELETE FROM RegContaPatrimonial");
    Sql("UPDATE RegBem SET Especie = 55 WHERE IdBem = 2");
    const auto linhas = Linhas(ItemLayoutTeste(301, 1, 10, 11, 4) + ItemLayoutTeste(1302, 1, 20, 11, 4));
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const std::string& l) { return l.starts_with("B>"); }), 3);
    EXPECT_EQ(resultado_.lImpressaoOk, 1) << "per-asset errors do not fail the run";
    std::vector<std::pair<std::int32_t, std::string>> vistos;
    for (const ErroVisto& e : erros_)
        vistos.emplace_back(e.numero, e.texto);
    const std::pair<std::int32_t, std::string> esperados[] = {
        {114, "Conta CP não cadastrada, e ou Invalida! ->CodBem: A1 Adicao: 0 ."},
        {120, "PLANTA não cadastrada, e ou Invalida! ->CodBem: A1 Adicao: 0 ."},
        {121, "Conta CP não cadastrada, e ou Invalida! ->CodBem: A1 Adicao: 0 ."},
        {111, "ESPECIE não cadastrada ou invalida! ->CodBem: A2 Adicao: 0 ."},
    };
    for (const auto& e : esperados)
        EXPECT_NE(std::find(vistos.begin(), vistos.end(), e), vistos.end()) << e.first << " " << e.second;
}

TEST_F(MABensTeste, TheListingAndValuesRecordsOfAnAsset)
{
    filtro_.cQuebrarBensPorFilial = 'n';
    // Codes 500, 501, 503, 504, 505; the original value, 104 and 112 of the values record.
    const auto linhas = Linhas(ItemLayoutTeste(500, 1, 8, 11, 2) + ItemLayoutTeste(501, 1, 11, 11, 15) +
                               ItemLayoutTeste(503, 1, 27, 11, 1) + ItemLayoutTeste(504, 1, 29, 11, 16) +
                               ItemLayoutTeste(505, 1, 46, 11, 8) + demo::ItemValor(1070, "v1070", "", 1, 55, 8) +
                               demo::ItemValor(1082, "v1082", "", 1, 64, 8) + demo::ItemValor(1083, "v1083", "", 1, 73, 7));
    ASSERT_GE(linhas.size(), 2u);
    // The species description without its trailing blanks, the code without them, "-", the
    // asset code; 1082 is 1070 + 1072 and 1083 that less 1073.
    EXPECT_EQ(linhas[0], "B> A1  VO Imobilizado     D Maquinas Torno   0101-A1     10,00    12,00   11,50");
    const auto a2 = std::find_if(linhas.begin(), linhas.end(), [](const std::string& l) { return l.starts_with("B> A2"); });
    ASSERT_NE(a2, linhas.end());
    EXPECT_EQ(*a2, "B> A2  VO Não Imobilizado D Maquinas Fresa   0101-A2     20,00    20,00   20,00");
}

// A line that prints the value, the accumulated depreciation and the residual adds up as printed
// in both listings (2 and 22): each figure rounded from four decimals to the cent on its own
// would print 10,01 - 3,00 = 7,00 (the residual 7,0020 rounded); the residual is the printed
// value less the printed depreciation.
TEST_F(MABensTeste, TheResidualIsThePrintedValueLessThePrintedDepreciation)
{
    filtro_.cQuebrarBensPorFilial = 'n';
    struct Caso {
        std::int64_t valor, depreciacao;   // ten-thousandths
        const char* linha;
    };
    const Caso casos[] = {
        {100060, 30040, "B> A2     10,01     3,00     7,01"},
        {100040, 30060, "B> A2     10,00     3,01     6,99"},
        {100000, 30000, "B> A2     10,00     3,00     7,00"},
        {-100060, -30040, "B> A2    -10,01    -3,00    -7,01"},
    };
    for (const std::int16_t relatorio : {2, 22}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::to_string(relatorio) + ": " + c.linha);
            Sql("UPDATE RegBem SET ValoresProprios_0 = " + std::to_string(c.valor) +
                ", ValoresProprios_3 = " + std::to_string(c.depreciacao) + " WHERE IdBem = 2");
            Relatorio(relatorio, CabecalhoTeste() + TextoLayoutTeste(1, "B>", 1, 1) + ItemLayoutTeste(1000, 1, 4, 11, 3) +
                                     demo::ItemValor(1070, "v1070", "", 1, 7, 9) +
                                     demo::ItemValor(1073, "v1073", "", 1, 16, 9) +
                                     demo::ItemValor(1083, "v1083", "", 1, 25, 9) + TextoLayoutTeste(8, "Z>", 99, 1));
            resultado_ = Imprime();
            EXPECT_EQ(resultado_.lImpressaoOk, 1);
            const auto linhas = Marcadas(resultado_.impresso);
            EXPECT_NE(std::find(linhas.begin(), linhas.end(), c.linha), linhas.end()) << ::testing::PrintToString(linhas);
        }
    }
}

// Variable 66: the last day of the month that (1071 - 1075) / 1087 of the calculation month's
// values, raised to a whole number, lands on after the calculation month (March 2024). A
// tiny monthly amount gives a count beyond any month: it is held at 1e9 months either way,
// then the month wraps as a 16-bit month number, as on the asset card: 2115 + 1e9 is month
// 53827 (July, two-digit year 33) and 2115 - 1e9 is month 15939 (March, year 76).
TEST_F(MABensTeste, TheDepreciationEndOfATinyMonthlyAmountIsHeldWithinReach)
{
    filtro_.cQuebrarBensPorFilial = 'n';
    filtro_.calcul = 1;
    struct Caso {
        const char* nome;
        std::int64_t depreciavel, depreciado, cota;
        const char* linha;
    };
    const Caso casos[] = {
        {"1000 - 400 over 250: 3 months", 10000000, 4000000, 2500000, "B> A1  30/06/24"},
        {"an exact quotient: 2 months", 10000000, 5000000, 2500000, "B> A1  31/05/24"},
        {"no monthly amount", 10000000, 0, 0, "B> A1  00/00/00"},
        {"a tiny monthly amount", 9000000000000000000, 0, 1, "B> A1  31/07/33"},
        {"a huge amount and a tiny one", 9000000000000000000, 0, 3, "B> A1  31/07/33"},
        {"a tiny amount, over depreciated", 0, 9000000000000000000, 1, "B> A1  31/03/76"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("DELETE FROM RegValoresCalculados");
        Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1071, Var1075, Var1087) VALUES (1, " +
            std::to_string(kMarco2024MABens) + ", " + std::to_string(c.depreciavel) + ", " + std::to_string(c.depreciado) +
            ", " + std::to_string(c.cota) + "), (2, " + std::to_string(kMarco2024MABens) + ", 0, 0, 0), (3, " +
            std::to_string(kMarco2024MABens) + ", 0, 0, 0)");
        const auto linhas = Linhas(ItemLayoutTeste(66, 1, 8, 8, 10));
        ASSERT_FALSE(linhas.empty());
        EXPECT_EQ(linhas[0], c.linha);
    }
}

// With bensdrep 1 an asset is left out when 1070 + 1072 of its calculated values is above 0
// and above 1073. A sum beyond the 64-bit range is a fault of the damaged company's data, not
// a wrapped amount (2^63 - 1 plus 1 read as -2^63, not above 0, listed the asset): the request
// ends as not printed, naming the asset.
TEST_F(MABensTeste, TheFullyDepreciatedFilterSumsAsTheRecordsDo)
{
    filtro_.cQuebrarBensPorFilial = 'n';
    filtro_.calcul = 1;
    filtro_.bensdrep = 1;
    constexpr std::int64_t kMaximo = INT64_MAX;
    constexpr std::int64_t kMinimo = INT64_MIN;
    constexpr std::int64_t k2a62 = std::int64_t{1} << 62;
    struct Caso {
        std::int64_t v1070, v1072, v1073;
        bool impresso;
        bool estoura;
    };
    const Caso casos[] = {
        {1000000, 500000, 1000000, false, false},   // 150,00 above 100,00
        {1000000, 500000, 1500000, true, false},    // reached
        {0, 0, -5, true, false},                    // nothing to depreciate
        {k2a62, k2a62 - 1, 0, false, false},        // 2^63 - 1: the largest sum, above 0
        {k2a62, k2a62 - 1, kMaximo, true, false},
        {kMaximo, 1, 0, false, true},               // beyond the range
        {kMaximo, kMaximo, kMinimo, false, true},
        {kMinimo, kMinimo, kMinimo, false, true},
        {kMinimo, -1, kMinimo, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.v1070) + " " + std::to_string(c.v1072) + " " + std::to_string(c.v1073));
        Sql("DELETE FROM RegValoresCalculados");
        const std::string mes = std::to_string(kMarco2024MABens);
        Sql("INSERT INTO RegValoresCalculados (IdBem, Mes, Var1070, Var1072, Var1073) VALUES (1, " + mes + ", " +
            std::to_string(c.v1070) + ", " + std::to_string(c.v1072) + ", " + std::to_string(c.v1073) + "), (2, " +
            mes + ", 0, 0, 0), (3, " + mes + ", 0, 0, 0)");
        const auto linhas = Linhas();
        if (c.estoura) {
            EXPECT_EQ(resultado_.lImpressaoOk, 0);
            EXPECT_EQ(resultado_.sMsgErro, "Erro nos dados da empresa: o relatório não foi emitido.\n\nO valor corrigido "
                                           "do bem A1 passa do maior valor que um relatório soma.");
            continue;
        }
        EXPECT_EQ(resultado_.lImpressaoOk, 1);
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "B> A1"), c.impresso ? 1 : 0);
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "B> A2"), 1);
    }
}

TEST_F(MABensTeste, TwoAssetsOnTheSameAccountsReadThemOnce)
{
    filtro_.cQuebrarBensPorFilial = 'n';
    Sql("DELETE FROM RegTransacao");
    // The first asset's four chart reads (account, inclusion, managerial, managerial inclusion)
    // succeed; any later read would fail and leave its error text.
    suite::InjectCallFailureAfter(CLSID_PlanoQK, 4, 4, E_FAIL);
    Linhas();
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
    for (const ErroVisto& e : erros_)
        ADD_FAILURE() << e.numero << " " << e.texto;
}

// Transfers print their branches by code, their account and their location. What many
// transfers name is read once a run (later reads that would fail are not made); a read that
// fails is asked again by the next transfer that names it.
TEST_F(MABensTeste, TransfersReadWhatTheyNameOnceARunAndAFailedReadAgain)
{
    filtro_.cQuebrarBensPorFilial = 'n';
    Sql("DELETE FROM RegTransacao");
    Sql("INSERT INTO ItemPlantaLocal (Tipo, Numero, Codigo, Descricao) VALUES (1, 5, 'L5', 'Oficina')");
    // Two transfers of A1 and one of A2, from branch 2 (code 42) to branch 2, from account 1
    // (accounting 1.1) and location 5.
    const std::string tipo = std::to_string((11 << 1) | 1);
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos, Historico, Complemento, FilialOrigem, "
        "FilialDestino, ContaPatrimonialOrigem, LocalOrigem) VALUES "
        "(1, 1, " + DiaMABens(10, 2, 2024) + ", " + tipo + ", 1, 'um', 2, 2, 1, 5), "
        "(2, 1, " + DiaMABens(11, 2, 2024) + ", " + tipo + ", 1, 'dois', 2, 2, 1, 5), "
        "(3, 2, " + DiaMABens(12, 2, 2024) + ", " + tipo + ", 1, 'tres', 2, 2, 1, 5)");
    // Band 20 also prints: origin branch (col 42), destination branch (46), origin account's
    // classification (50), origin location (55).
    const std::string extra = demo::ItemNumero(1501, "fo", "", 20, 42, 0, 3, 0) +
                              demo::ItemNumero(1506, "fd", "", 20, 46, 0, 3, 0) + ItemLayoutTeste(1502, 20, 50, 11, 4) +
                              ItemLayoutTeste(1546, 20, 55, 11, 8);
    // Each transfer line from column 42: origin, destination, account, location.
    const auto transferencias = [&] {
        std::vector<std::string> vistas;
        for (const std::string& linha : Linhas(extra))
            if (linha.starts_with("T>"))
                vistas.push_back(linha.size() > 41 ? linha.substr(41) : "");
        return vistas;
    };
    const std::string inteira = " 42  42 1.1  Oficina";
    struct Caso {
        const char* nome;
        std::function<void()> falha;
        std::vector<std::string> linhas;
        std::size_t erros;
    };
    const Caso casos[] = {
        {"no failure", [] {}, {inteira, inteira, inteira}, 0},
        // The request reads the company record twice before the assets; the first transfer's
        // reads succeed.
        {"every later read fails",
         [] {
             suite::InjectCallFailureAfter(CLSID_Locais, 16, 1, E_FAIL);
             suite::InjectCallFailureAfter(CLSID_QKCN_Filial, 9, 3, E_FAIL);
         },
         {inteira, inteira, inteira}, 0},
        // The origin branch of the first transfer keeps its number; its destination is read.
        {"one branch read fails", [] { suite::InjectCallFailureAt(CLSID_QKCN_Filial, 9, 2, 1, E_FAIL); },
         {"  2  42 1.1  Oficina", inteira, inteira}, 0},
        // A1's first transfer ends A1's transactions (its error and the asset's); A2's reads
        // the location again.
        {"one location read fails", [] { suite::InjectCallFailure(CLSID_Locais, 16, 1, E_FAIL); }, {inteira}, 2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        erros_.clear();
        suite::ClearCallFailures();
        caso.falha();
        const auto vistas = transferencias();
        suite::ClearCallFailures();
        EXPECT_EQ(resultado_.lImpressaoOk, 1);
        std::vector<std::string> aparadas;
        for (std::string l : vistas)
            aparadas.push_back(l.substr(0, l.find_last_not_of(' ') + 1));
        EXPECT_EQ(aparadas, caso.linhas);
        ASSERT_EQ(erros_.size(), caso.erros);
        if (!erros_.empty()) {
            EXPECT_NE(erros_.front().texto.find("LOCAL"), std::string::npos) << erros_.front().texto;
        }
    }
}

TEST_F(MABensTeste, APeriodPrintsTheSelectedKindsInItInBand2)
{
    filtro_.datinit = static_cast<WORD>(std::stoi(DiaMABens(1, 2, 2024)));
    filtro_.datfimt = static_cast<WORD>(std::stoi(DiaMABens(29, 2, 2024)));
    filtro_.bembpa = 1;
    filtro_.cQuebrarBensPorFilial = 'n';
    // Only A1 has a selected transaction in the period.
    EXPECT_EQ(Linhas(), (std::vector<std::string>{"B> A1", "E> texto um", "E> texto dois", "X> 01/24  12,50",
                                                  "P> Baixa Parcial", "R>", "F>", "Z>"}));
}

// ---- The simple listing (report 22) ------------------------------------------------------------

class SimplesTeste : public MABensTeste {
protected:
    SimplesTeste()
    {
        // A1 has an addition (AD) and a technical appraisal (LT) record after its VO record.
        Sql("INSERT INTO RegBem (IdBem, CodBem, Atributos, Tipo, Adicao, Especie, ContaPatrimonial, ContaGerencial, "
            "DataAquisicao, Filial, ValoresProprios_0) VALUES "
            "(4, 'A1', 1, 256, 1, 101, 1, 3, " + DiaMABens(15, 3, 2024) + ", 1, 5000), "
            "(5, 'A1', 1, 512, 0, 101, 1, 3, " + DiaMABens(15, 3, 2024) + ", 1, 1000)");
        filtro_.lautec = 1;
    }

    // Band 1 the summed original value and the code (of the last VO record looked up); band 2
    // the kind.
    std::vector<std::string> Simples()
    {
        Relatorio(22, CabecalhoTeste() + TextoLayoutTeste(1, "S>", 1, 1) + demo::ItemValor(1070, "v1070", "", 1, 4, 9) +
                          ItemLayoutTeste(1000, 1, 14, 11, 3) + TextoLayoutTeste(5, "P>", 2, 1) +
                          ItemLayoutTeste(1500, 2, 4, 11, 15) + TextoLayoutTeste(6, "R>", 3, 1) +
                          TextoLayoutTeste(7, "F>", 4, 1) + TextoLayoutTeste(8, "Z>", 99, 1));
        resultado_ = Imprime();
        return Marcadas(resultado_.impresso);
    }
};

TEST_F(SimplesTeste, ConsecutiveRecordsOfOneCodeMakeOneLine)
{
    struct Caso {
        const char* nome;
        std::function<void(DCP_REL_PARAMETROS&)> prepara;
        std::vector<std::string> linhas;
    };
    const Caso casos[] = {
        {"one code over VO, AD and LT", [](DCP_REL_PARAMETROS&) {},
         {"S>     10,60", "S>     20,00", "S>     30,00", "R>", "Z>"}},
        // reldat 5 skips the VO records without the flag 0x4: their AD and LT stay in the sum.
        {"skipped VO records", [](DCP_REL_PARAMETROS& p) { p.reldat = 5; },
         {"S>      0,60", "S>      0,00", "S>      0,00", "R>", "Z>"}},
        // By acquisition date: A1's VO (January), A2 (January), then A1's AD and LT (March);
        // A3 in the second branch's pass.
        {"one code split by another", [](DCP_REL_PARAMETROS& p) { p.mParam_Sort[0] = 10; },
         {"S>     10,00", "S>     20,00", "S>      0,60", "S>     30,00", "R>", "Z>"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        filtro_ = {};
        filtro_.DT_CALCULO = kMarco2024MABens;
        filtro_.valori = filtro_.adicao = filtro_.lautec = 1;
        c.prepara(filtro_);
        // The values only: the code column shows the last VO record looked up.
        std::vector<std::string> valores;
        for (const std::string& linha : Simples())
            valores.push_back(linha.substr(0, 12));
        EXPECT_EQ(valores, c.linhas);
        EXPECT_EQ(resultado_.lImpressaoOk, 1);
    }
    // The last VO record of each group gives its line the asset's variables.
    filtro_.mParam_Sort[0] = 0;
    EXPECT_EQ(Simples(), (std::vector<std::string>{"S>     10,60 A1", "S>     20,00 A2", "S>     30,00 A3", "R>", "Z>"}));
}

TEST_F(SimplesTeste, TransactionLinesPrintBeforeTheirCodesLine)
{
    filtro_.datinit = static_cast<WORD>(std::stoi(DiaMABens(1, 2, 2024)));
    filtro_.datfimt = static_cast<WORD>(std::stoi(DiaMABens(29, 2, 2024)));
    filtro_.bembpa = 1;
    EXPECT_EQ(Simples(), (std::vector<std::string>{"P> Baixa Parcial", "S>     10,60 A1", "S>     20,00 A2",
                                                   "S>     30,00 A3", "R>", "Z>"}));
}

TEST_F(SimplesTeste, ManagerialLookupsLeaveTheirTextsAndAFalseRunItsNumberAlone)
{
    Sql("DELETE FROM RegContaParalela");
    Sql("DELETE FROM RegContaPlano WHERE Plano = 'G'");
    Relatorio(22, CabecalhoTeste() + TextoLayoutTeste(1, "S>", 1, 1) + ItemLayoutTeste(351, 1, 4, 11, 4));
    resultado_ = Imprime();
    EXPECT_EQ(resultado_.lImpressaoOk, 1);
    std::vector<std::int32_t> numeros;
    for (const ErroVisto& e : erros_)
        numeros.push_back(e.numero);
    for (const std::int32_t n : {320, 321, 322})
        EXPECT_NE(std::find(numeros.begin(), numeros.end(), n), numeros.end()) << n;
    EXPECT_EQ(erros_.front().texto, "Descrição Paralela ->GERENCIAL não cadastrada! ->CodBem: A1 Adicao: 0 .");

    // The company group's failure ends the run; the client reads "Erro na função: %i".
    suite::InjectCallFailure(CLSID_QKCN_Filial, 11, 100, E_FAIL);
    Relatorio(22, CabecalhoTeste() + TextoLayoutTeste(1, "S>", 1, 1) + ItemLayoutTeste(888, 1, 4, 11, 4));
    resultado_ = Imprime();
    EXPECT_EQ(resultado_.lImpressaoOk, 0);
    EXPECT_EQ(resultado_.sMsgErro, "Erro na função: 36081");
}

}   // namespace
}   // namespace qk::test
